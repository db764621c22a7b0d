#pragma once
// One character cell of a sixteen-segment display, with a dot and a colon dot
// to the right of the character, drawn in a lit and an unlit colour and
// scaled by a whole number.
//
// Use:
//   auto* seg = new TzSegment(parent);      // 19 x 29 pixels, black, all unlit
//   seg->setObjectName("MainSegment");
//   seg->move(x, y);                        // or SetBounds(x, y, w, h)
//   seg->SetChar('1');                      // lights the pattern of "1"
//   seg->SetSize(2);                        // 38 x 58 pixels
//   seg->SetPunktur(TzSegment::spColon);    // adds both dots
//
// The widget's size always follows Size: it is fixed at 19 x Size by
// 29 x Size pixels. Writing Width or Height (SetWidth, SetHeight, SetBounds)
// chooses the Size that fits (value / 19 or value / 29, at least 1, at most
// 15); QWidget::resize cannot change it. Char takes a Windows-1252 code from
// 32 to 255; codes below 32 show nothing lit. Char and Punktur both write the
// two dot bits of the pattern: whichever was set last decides.
// Unlit segments are always drawn in UnLitColor; Transparent only leaves out
// the background fill in Color.
#include <QColor>
#include <QPolygon>
#include <QWidget>

class TzSegment : public QWidget {
    Q_OBJECT
public:
    // A character code, Windows-1252, 32 to 255.
    using zChar = unsigned char;
    // The scale, 1 to 15.
    using zSegSize = int;
    enum zSegPunktur { spPunktum, spColon, spNone };
    Q_ENUM(zSegPunktur)

    // The cell at Size 1, in pixels.
    static constexpr int kCellWidth = 19;
    static constexpr int kCellHeight = 29;
    static constexpr zSegSize kMinSize = 1;
    static constexpr zSegSize kMaxSize = 15;
    // Number of drawn segments; segment k (1..16) is lit when bit k of the
    // mask is set.
    static constexpr int kSegments = 16;
    static constexpr quint32 kMiddleDot = 0x8000;    // segment 15
    static constexpr quint32 kBottomDot = 0x10000;   // segment 16

    explicit TzSegment(QWidget* parent = nullptr);

    zChar Char() const { return FChar; }
    void SetChar(zChar c);
    zSegSize Size() const { return FSize; }
    void SetSize(zSegSize s);
    QColor LitColor() const { return FLitColor; }
    void SetLitColor(const QColor& c);
    QColor UnLitColor() const { return FUnLitColor; }
    void SetUnLitColor(const QColor& c);
    // The background.
    QColor Color() const { return FColor; }
    void SetColor(const QColor& c);
    zSegPunktur Punktur() const { return FPunktur; }
    void SetPunktur(zSegPunktur p);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool on);

    // Read: the control's size. Written: a new Size (see above).
    int Width() const { return width(); }
    void SetWidth(int w);
    int Height() const { return height(); }
    void SetHeight(int h);
    // Moves the control, then writes Width and Height.
    void SetBounds(int left, int top, int width, int height);

    // The lit segments now: bit k for segment k.
    quint32 SegmentMask() const { return FMask; }

    // The font: the segment mask of a character code (0 below 32).
    static quint32 FontMask(zChar c);
    // The corners of segment 1..16 at a given size, in pixels from the
    // top-left corner of the cell.
    static QPolygon SegmentPolygon(int segment, zSegSize size);

    // Fixes the widget at 19 x Size by 29 x Size and repaints.
    virtual void ResizeToSegmentSize();
    // Emits OnPaint.
    virtual void NotifyPaint();

signals:
    // After every paint.
    void OnPaint();
    void OnClick();
    void OnDblClick();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    QSize sizeHint() const override { return {kCellWidth * FSize, kCellHeight * FSize}; }

private:
    zChar FChar = ' ';
    zSegSize FSize = 1;
    QColor FLitColor;
    QColor FUnLitColor;
    QColor FColor;
    zSegPunktur FPunktur = spNone;
    bool FTransparent = false;
    quint32 FMask = 0;
};
