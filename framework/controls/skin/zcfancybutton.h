#pragma once
// The push button of every skinned window. It draws itself from pictures: for
// each of four looks (Disabled, Down, Up, Focused) a glyph with an offset, a
// caption rectangle and an outline region. Towards the keyboard and the
// dialog it behaves like a standard push button (Enter, Esc, Space,
// accelerator, Default, Cancel, ModalResult).
#include "framework/controls/skin/colorref.h"
#include "framework/controls/skin/skinbutton.h"
#include "framework/controls/skin/zcrgn.h"

#include <QImage>
#include <functional>

// A caption rectangle. Every write stores the value and fires OnChange, also
// when the value did not change.
class TzcTextSize {
public:
    TzcTextSize(int left = 0, int top = 0, int width = 0, int height = 0)
        : m_left(left), m_top(top), m_width(width), m_height(height) {}
    TzcTextSize(const TzcTextSize& o) : m_left(o.m_left), m_top(o.m_top), m_width(o.m_width), m_height(o.m_height) {}
    // Copies the values only; the OnChange of this object stays.
    TzcTextSize& operator=(const TzcTextSize& o);

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLeft(int v) { m_left = v; Changed(); }
    void SetTop(int v) { m_top = v; Changed(); }
    void SetWidth(int v) { m_width = v; Changed(); }
    void SetHeight(int v) { m_height = v; Changed(); }
    QRect Rect() const { return QRect(m_left, m_top, m_width, m_height); }

    std::function<void(TzcTextSize*)> OnChange;

private:
    void Changed() { if (OnChange) OnChange(this); }
    int m_left, m_top, m_width, m_height;
};

// Where a look's glyph is drawn. Writes fire OnChange as for TzcTextSize.
class TzcBmpOffset {
public:
    TzcBmpOffset(int left = 0, int top = 0) : m_left(left), m_top(top) {}
    TzcBmpOffset(const TzcBmpOffset& o) : m_left(o.m_left), m_top(o.m_top) {}
    TzcBmpOffset& operator=(const TzcBmpOffset& o);

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    void SetLeft(int v) { m_left = v; Changed(); }
    void SetTop(int v) { m_top = v; Changed(); }
    QPoint Point() const { return QPoint(m_left, m_top); }

    std::function<void(TzcBmpOffset*)> OnChange;

private:
    void Changed() { if (OnChange) OnChange(this); }
    int m_left, m_top;
};

class TzcFancyButton : public SkinButtonBase {
    Q_OBJECT
public:
    enum TzcFanceDefLook { dlfBold, dlfNone };
    enum zbHorzAlign { zbha_Center, zbha_Top, zbha_Bottom };
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    enum Look { lkFocused, lkDisabled, lkUp, lkDown };

    explicit TzcFancyButton(QWidget* parent = nullptr);

    // Glyphs: the getters give the button's own picture (drawing on it shows
    // at the next paint); the setters copy the given picture and repaint.
    QImage& Glyph(Look look) { return m_glyph[look]; }
    const QImage& Glyph(Look look) const { return m_glyph[look]; }
    void SetGlyph(Look look, const QImage& glyph);
    QImage& GlyphUp() { return m_glyph[lkUp]; }
    QImage& GlyphDown() { return m_glyph[lkDown]; }
    QImage& GlyphFocused() { return m_glyph[lkFocused]; }
    QImage& GlyphDisabled() { return m_glyph[lkDisabled]; }
    void SetGlyphUp(const QImage& g) { SetGlyph(lkUp, g); }
    void SetGlyphDown(const QImage& g) { SetGlyph(lkDown, g); }
    void SetGlyphFocused(const QImage& g) { SetGlyph(lkFocused, g); }
    void SetGlyphDisabled(const QImage& g) { SetGlyph(lkDisabled, g); }

    // Outline regions per look (copied in; empty means "fall back").
    TzcRgn& BtnRgn(Look look) { return m_rgn[look]; }
    void SetBtnRgn(Look look, const TzcRgn* region);
    TzcRgn& BtnRgnUp() { return m_rgn[lkUp]; }
    TzcRgn& BtnRgnDown() { return m_rgn[lkDown]; }
    TzcRgn& BtnRgnFocused() { return m_rgn[lkFocused]; }
    TzcRgn& BtnRgnDisabled() { return m_rgn[lkDisabled]; }

    TzcTextSize& TextSize(Look look) { return m_textSize[look]; }
    void SetTextSize(Look look, const TzcTextSize& size);
    TzcBmpOffset& OffsetGlyph(Look look) { return m_offset[look]; }
    void SetOffsetGlyph(Look look, const TzcBmpOffset& offset);

    TColorRef TransparentColor() const { return m_transparentColor; }
    void SetTransparentColor(TColorRef c) { m_transparentColor = c & 0xFFFFFF; update(); }
    QColor Color() const { return m_color; }
    // Qt::transparent: the button fills nothing; its clear pixels show what lies under it.
    void SetColor(const QColor& c)
    {
        m_color = c;
        setAttribute(Qt::WA_OpaquePaintEvent, c.alpha() == 255);
        update();
    }
    TzcFanceDefLook DefaultLook() const { return m_defaultLook; }
    void SetDefaultLook(TzcFanceDefLook v);
    zbHorzAlign HorzAlign() const { return m_horzAlign; }
    void SetHorzAlign(zbHorzAlign v) { m_horzAlign = v; update(); }
    bool MultipleLines() const { return m_multipleLines; }
    void SetMultipleLines(bool v) { m_multipleLines = v; update(); }
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool v) { m_wordWrap = v; update(); }
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment v);

    // The form finished building the button: from now on the look follows
    // the state. Runs by itself when the button is first shown.
    void Loaded();

    // The look the next paint shows, and whether the button is drawn down.
    Look CurrentLook() const;
    bool IsDown() const { return m_down; }
    bool IsMousePressed() const { return m_mousePressed; }
    bool IsHover() const { return m_hover; }
    // Enter clicks this button: it has the focus, or it is Default and the
    // focus is on no skinned button.
    bool IsActive() const;

    bool WantsDialogKey(int key, Qt::KeyboardModifiers modifiers) const override;
    void Click() override;

    QSize sizeHint() const override { return QSize(89, 33); }

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseEnter();
    void mouseLeave();
    void doubleClicked();
    void painted();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void changeEvent(QEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void UpdateHover();
    void MouseEntered();
    void MouseLeft();
    // Applies the current look's outline (size and mask) and repaints.
    void Repaint();
    const TzcRgn* LookRegion(Look look) const;

    QImage m_glyph[4];
    TzcRgn m_rgn[4];
    TzcTextSize m_textSize[4];
    TzcBmpOffset m_offset[4];
    TColorRef m_transparentColor = 0;
    QColor m_color;
    TzcFanceDefLook m_defaultLook = dlfBold;
    zbHorzAlign m_horzAlign = zbha_Center;
    bool m_multipleLines = false;
    bool m_wordWrap = false;
    TAlignment m_alignment = taCenter;

    bool m_loaded = false;
    bool m_down = false;
    bool m_mousePressed = false;
    bool m_hover = false;
    // The press that may end in a click (not the second press of a double click).
    bool m_clickArmed = false;
};
