#pragma once
// One straight line inside the control's rectangle: along an edge or a
// diagonal, in a chosen colour, width and pen style, over a transparent or
// filled background. The tone generator's dividers are of this kind.
#include <QColor>
#include <QLine>
#include <QWidget>

class TzcHairLine : public QWidget {
    Q_OBJECT
public:
    explicit TzcHairLine(QWidget* parent = nullptr);

    QColor LineColor() const { return FLineColor; }
    void SetLineColor(const QColor& c);
    int Size() const { return FSize; }
    void SetSize(int s);
    Qt::PenStyle PenStyle() const { return FPenStyle; }
    void SetPenStyle(Qt::PenStyle s);
    bool Diagonal() const { return FDiagonal; }
    void SetDiagonal(bool on);
    bool Vertical() const { return FVertical; }
    void SetVertical(bool on);
    bool LineStart() const { return FLineStart; }
    void SetLineStart(bool on);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool on);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& c);

    // As QWidget::setGeometry, but a width or height below 1 becomes 1.
    void SetBounds(int left, int top, int width, int height);
    // The line drawn now, from P1 to P2 in the control's coordinates.
    QLine Line() const;

signals:
    void OnPaint();

protected:
    void paintEvent(QPaintEvent*) override;
    QSize sizeHint() const override { return {40, 40}; }

private:
    QColor FLineColor;
    int FSize = 1;
    Qt::PenStyle FPenStyle = Qt::SolidLine;
    bool FDiagonal = true;
    bool FVertical = false;
    bool FLineStart = false;
    bool FTransparent = true;
    QColor FColor;
};
