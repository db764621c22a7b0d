#pragma once
// A label for texts of any length (no 255-character limit on measuring), that
// reports the mouse coming over it and leaving it.
//
// A text that does not fit a label of fixed size is not cut at the edge: the
// label shows the lines that fit and ends the last one with "…"; its tool tip
// then shows the whole text (unless a tool tip of its own is set). text()
// always gives the whole text.
#include <QLabel>

class TzBigLabel : public QLabel {
    Q_OBJECT
    // What is painted and what the tool tip shows, for checks that look at
    // the window from outside.
    Q_PROPERTY(QString shownText READ ShownText)
    Q_PROPERTY(QString shownToolTip READ ShownToolTip)
public:
    explicit TzBigLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool on) { m_showAccelChar = on; AdjustBounds(); update(); }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on) { m_transparent = on; update(); }
    // Left, right or centre (Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter).
    void SetAlignment(Qt::Alignment a) { QLabel::setAlignment(a); AdjustBounds(); update(); }

    // With AutoSize, sizes the label to its text; a right-aligned label keeps
    // its right edge, any other its left edge.
    void AdjustBounds();

    // The text as painted: the whole text when it fits the label, else the
    // lines that fit with "…" at the end of the last.
    QString ShownText() const;
    bool Elided() const;
    // The label's own tool tip, else the whole text when it is elided.
    QString ShownToolTip() const;

signals:
    void mouseEnter();
    void mouseLeave();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent*) override;
    bool event(QEvent*) override;

private:
    int TextFlags(bool measuring) const;

    bool m_autoSize = true;
    bool m_wordWrap = false;
    bool m_showAccelChar = true;
    bool m_transparent = false;
};

// A tool tip that shows the text as written: Qt reads a tip that looks like
// markup as rich text, so one from a unit, a file or the network goes
// through here.
QString PlainToolTip(const QString& text);
