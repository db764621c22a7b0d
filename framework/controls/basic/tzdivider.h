#pragma once
// An etched divider: two one-pixel lines, light over dark (raised) or dark
// over light, across the control (horizontal) or down its left edge
// (vertical). Never smaller than 2 pixels either way; the parent shows
// around the lines.
#include <QColor>
#include <QWidget>

class TzDivider : public QWidget {
    Q_OBJECT
public:
    enum doType { doHorz, doVert };

    explicit TzDivider(QWidget* parent = nullptr);

    doType Orientation() const { return m_orientation; }
    void SetOrientation(doType v);
    bool Raised() const { return m_raised; }
    void SetRaised(bool v);
    // Sizes below 2 become 2.
    void SetWidth(int w);
    void SetHeight(int h);

    // The button highlight and shadow the lines are drawn in.
    static QColor Highlight() { return QColor(255, 255, 255); }
    static QColor Shadow() { return QColor(160, 160, 160); }

signals:
    void painted();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    doType m_orientation = doHorz;
    bool m_raised = false;
};
