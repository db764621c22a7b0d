#pragma once
// The flat, colour-schemed push button of the configuration pages: a face
// filled flat or with a vertical gradient, a one-pixel border, an optional
// inner highlight, an optional glyph beside the caption and a focus
// rectangle; four looks (normal, over, down, disabled), twelve built-in
// colour schemes and a custom one.
#include "framework/controls/skin/colorref.h"
#include "framework/controls/skin/skinbutton.h"

#include <QColor>
#include <QImage>

class TXiButton : public SkinButtonBase {
    Q_OBJECT
public:
    enum TColorScheme {
        csNeoDesert, csNeoSky, csNeoGrass, csNeoSilver, csNeoRose, csNeoSun,
        csDesert, csGrass, csSky, csSun, csRose, csSilver, csCustom
    };
    Q_ENUM(TColorScheme)
    enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
    Q_ENUM(TButtonLayout)

    // The 25 colours, by index; the named accessors below use these.
    enum ColorIndex {
        ciColorFace, ciColorGrad, ciColorDark, ciColorLight, ciColorBorder, ciColorText,
        ciOverColorFace, ciOverColorGrad, ciOverColorDark, ciOverColorLight, ciOverColorBorder, ciOverColorText,
        ciDownColorFace, ciDownColorGrad, ciDownColorDark, ciDownColorLight, ciDownColorBorder, ciDownColorText,
        ciDisabledColorFace, ciDisabledColorGrad, ciDisabledColorDark, ciDisabledColorLight,
        ciDisabledColorBorder, ciDisabledColorText,
        ciColorFocusRect,
        ColorCount
    };
    // Offsets of one look's colours from its first (Face) index.
    enum ColorRole { crFace, crGrad, crDark, crLight, crBorder, crText };
    enum DrawStates { dsNormal = 0, dsOver = 1, dsDown = 2 };

    explicit TXiButton(QWidget* parent = nullptr);

    QColor GetColor(int index) const { return m_colors[index]; }
    // Stores the colour, switches ColorScheme to csCustom, repaints later.
    void SetColor(int index, const QColor& colour);

#define VOK_XI_COLOR(Name) \
    QColor Name() const { return m_colors[ci##Name]; } \
    void Set##Name(const QColor& c) { SetColor(ci##Name, c); }
    VOK_XI_COLOR(ColorFace) VOK_XI_COLOR(ColorGrad) VOK_XI_COLOR(ColorDark)
    VOK_XI_COLOR(ColorLight) VOK_XI_COLOR(ColorBorder) VOK_XI_COLOR(ColorText)
    VOK_XI_COLOR(OverColorFace) VOK_XI_COLOR(OverColorGrad) VOK_XI_COLOR(OverColorDark)
    VOK_XI_COLOR(OverColorLight) VOK_XI_COLOR(OverColorBorder) VOK_XI_COLOR(OverColorText)
    VOK_XI_COLOR(DownColorFace) VOK_XI_COLOR(DownColorGrad) VOK_XI_COLOR(DownColorDark)
    VOK_XI_COLOR(DownColorLight) VOK_XI_COLOR(DownColorBorder) VOK_XI_COLOR(DownColorText)
    VOK_XI_COLOR(DisabledColorFace) VOK_XI_COLOR(DisabledColorGrad) VOK_XI_COLOR(DisabledColorDark)
    VOK_XI_COLOR(DisabledColorLight) VOK_XI_COLOR(DisabledColorBorder) VOK_XI_COLOR(DisabledColorText)
    VOK_XI_COLOR(ColorFocusRect)
#undef VOK_XI_COLOR

    TColorScheme ColorScheme() const { return m_scheme; }
    // A built-in scheme overwrites its colours and sets Gradient (on for the
    // Neo schemes); csCustom changes nothing.
    void SetColorScheme(TColorScheme scheme);

    bool Ctl3D() const { return m_ctl3d; }
    void SetCtl3D(bool on) { m_ctl3d = on; update(); }
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout l) { m_layout = l; update(); }
    int Spacing() const { return m_spacing; }
    void SetSpacing(int s) { m_spacing = s; update(); }
    bool TransparentGlyph() const { return m_transparentGlyph; }
    void SetTransparentGlyph(bool on) { m_transparentGlyph = on; update(); }
    bool Gradient() const { return m_gradient; }
    void SetGradient(bool on) { m_gradient = on; update(); }
    const QImage& Glyph() const { return m_glyph; }
    void SetGlyph(const QImage& glyph) { m_glyph = glyph; update(); }
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool on) { m_hotTrack = on; }

    int DrawState() const { return m_drawState; }
    bool IsMousePressed() const { return m_mousePressed; }
    bool HasFocus() const { return m_hasFocus; }

    bool WantsDialogKey(int key, Qt::KeyboardModifiers modifiers) const override;
    void Click() override;

    QSize sizeHint() const override { return QSize(75, 25); }

    // The colour table of a built-in scheme as 0x00BBGGRR values, by colour
    // index; kKeep for colours the scheme leaves as they are.
    static constexpr quint32 kKeep = 0xFFFFFFFFu;
    static const quint32* SchemeTable(TColorScheme scheme);
    static bool SchemeHasGradient(TColorScheme scheme) { return scheme <= csNeoSun; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void changeEvent(QEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    // The state changes paint at once, property changes lazily.
    void PaintNow() { repaint(); }

    QColor m_colors[ColorCount];
    TColorScheme m_scheme = csNeoDesert;
    bool m_ctl3d = true;
    TButtonLayout m_layout = blGlyphLeft;
    QImage m_glyph;
    bool m_transparentGlyph = true;
    bool m_gradient = false;
    int m_spacing = 4;
    bool m_hotTrack = true;
    bool m_hasFocus = false;
    bool m_mousePressed = false;
    int m_drawState = dsNormal;
};
