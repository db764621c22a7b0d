#pragma once
// The gradient progress bar of the HVK-31 control set: horizontal or
// vertical, an optional bevel around the control and around the filled
// part, five fill styles (solid, blocks, colour gradient, gradient blocks,
// tiled picture) and an optional centred text with the percentage or the
// position, written downwards in a vertical bar. It paints through an
// off-screen picture and repaints only the band a position change touches.
#include "framework/controls/skin/colorref.h"
#include "panels/hvk31/controls/ctlart.h"

#include <QImage>
#include <QWidget>

enum TdxfBevelOuter { bvNone, bvLowered, bvRaised };
enum TdxfPBOrientation { orVertical, orHorizontal };
enum TdxfShowTextStyle { stsPercent, stsPosition };
enum TdxfPBStyle { sSolid, sRectangles, sExSolid, sExRectangles, sPictures };

namespace dxfbar {

using hvkctl::TRect;

// Blend of c1 towards c2 at step i of n, byte by byte (0x00BBGGRR values).
TColorRef GradientColor(TColorRef c1, TColorRef c2, int i, int n);
// The filled part of bar area r (the area inside the bevel); empty when
// nothing is filled. With max equal to min nothing is filled.
TRect BarExtent(const TRect& r, TdxfPBOrientation o, int position, int min, int max);
// Length of one block along the bar for a bar area r (the cross size's two
// thirds plus the two-pixel gap).
int BlockLength(const TRect& r, TdxfPBOrientation o);
// The text shown: the position, or the rounded percentage and " %".
QString BarText(TdxfShowTextStyle style, int position, int min, int max);
// The band of client rectangle c that a move from oldPos to position
// repaints; unit is the block or tile length for the block and picture
// styles (0 otherwise). Empty when there is nothing to repaint.
TRect PositionBand(const TRect& c, TdxfPBOrientation o, int oldPos, int position, int min, int max, int unit);

} // namespace dxfbar

class TdxfProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TdxfProgressBar(QWidget* parent = nullptr);

    TdxfBevelOuter BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TdxfBevelOuter b);
    TdxfBevelOuter BarBevelOuter() const { return m_barBevelOuter; }
    void SetBarBevelOuter(TdxfBevelOuter b);
    TdxfPBOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TdxfPBOrientation o);
    int Max() const { return m_max; }
    void SetMax(int v);
    int Min() const { return m_min; }
    void SetMin(int v);
    int Position() const { return m_position; }
    void SetPosition(int v);
    bool ShowText() const { return m_showText; }
    void SetShowText(bool on);
    TdxfShowTextStyle ShowTextStyle() const { return m_textStyle; }
    void SetShowTextStyle(TdxfShowTextStyle s);
    TColorRef BeginColor() const { return m_beginColor; }
    void SetBeginColor(TColorRef c);
    TColorRef EndColor() const { return m_endColor; }
    void SetEndColor(TColorRef c);
    TdxfPBStyle Style() const { return m_style; }
    void SetStyle(TdxfPBStyle s);
    const QImage& Glyph() const { return m_glyph; }
    void SetGlyph(const QImage& glyph);
    int Step() const { return m_step; }
    void SetStep(int s) { m_step = s; }
    bool TransparentGlyph() const { return m_transparentGlyph; }
    void SetTransparentGlyph(bool on);
    // The background, as a 0x00BBGGRR value.
    TColorRef Color() const { return m_color; }
    void SetColor(TColorRef c);

    void StepIt();
    void StepBy(int delta);
    void InvalidatePosition(int oldPos);
    void invalidateText();

    // The whole control as it paints.
    QImage Render() const;
    // Everything repainted since the last call.
    QRegion TakePaintedRegion();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void DrawBarBevel(QPainter& p, const hvkctl::TRect& r) const;
    QImage GlyphToDraw() const;

    TdxfBevelOuter m_bevelOuter = bvLowered;
    TdxfBevelOuter m_barBevelOuter = bvNone;
    TdxfPBOrientation m_orientation = orHorizontal;
    int m_max = 100;
    int m_min = 0;
    int m_position = 0;
    bool m_showText = false;
    TdxfShowTextStyle m_textStyle = stsPercent;
    TColorRef m_beginColor = 0x800000;
    TColorRef m_endColor = 0xFFFFFF;
    TdxfPBStyle m_style = sRectangles;
    QImage m_glyph;
    int m_step = 10;
    bool m_transparentGlyph = true;
    TColorRef m_color = 0xC8D0D4;
    QRegion m_painted;
};
