/*
 * Draws a push button from per-look pictures and runs its press, release, key and hover state.
 * CurrentLook picks one of four looks; Repaint applies that look's outline region as size and mask
 * and asks for a paint; paintEvent draws the look's glyph with the key colour cut out, then the
 * caption in the look's rectangle. m_down, m_mousePressed and m_clickArmed follow a press by mouse
 * or Space until Click resets them and hands over to ClickDone. Until Loaded runs, at the latest
 * on first show, the look stays Focused and no outline applies.
 */
#include "framework/controls/skin/zcfancybutton.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

TzcTextSize& TzcTextSize::operator=(const TzcTextSize& o)
{
    m_left = o.m_left;
    m_top = o.m_top;
    m_width = o.m_width;
    m_height = o.m_height;
    // Firing here is what lets SetTextSize repaint the button.
    Changed();
    return *this;
}

TzcBmpOffset& TzcBmpOffset::operator=(const TzcBmpOffset& o)
{
    m_left = o.m_left;
    m_top = o.m_top;
    Changed();
    return *this;
}

TzcFancyButton::TzcFancyButton(QWidget* parent)
    : SkinButtonBase(parent)
{
    // Down's rectangle sits one pixel right and down of the others, so the caption looks pressed
    // in.
    m_textSize[lkFocused] = m_textSize[lkDisabled] = m_textSize[lkUp] = TzcTextSize(2, 2, 84, 28);
    m_textSize[lkDown] = TzcTextSize(3, 3, 84, 28);
    for (int i = 0; i < 4; ++i) {
        // Every write to an owned rectangle or offset, even of equal values, repaints the button.
        m_textSize[i].OnChange = [this](TzcTextSize*) { update(); };
        m_offset[i].OnChange = [this](TzcBmpOffset*) { update(); };
    }
    m_color = QApplication::palette().color(QPalette::Base);
    // Opaque painting matches the opaque default colour; SetColor turns it off for a colour that
    // is not.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(89, 33);
}

void TzcFancyButton::SetGlyph(Look look, const QImage& glyph)
{
    m_glyph[look] = glyph;
    update();
}

void TzcFancyButton::SetBtnRgn(Look look, const TzcRgn* region)
{
    m_rgn[look].Assign(region);
    // A new region can change the button's size and mask, not only its pixels.
    Repaint();
}

void TzcFancyButton::SetTextSize(Look look, const TzcTextSize& size)
{
    m_textSize[look] = size; // fires the owned object's OnChange: repaint
}

void TzcFancyButton::SetOffsetGlyph(Look look, const TzcBmpOffset& offset)
{
    m_offset[look] = offset;
}

void TzcFancyButton::SetDefaultLook(TzcFanceDefLook v)
{
    if (v == m_defaultLook)
        return;
    m_defaultLook = v;
    update();
}

void TzcFancyButton::SetAlignment(TAlignment v)
{
    if (v == m_alignment)
        return;
    m_alignment = v;
    update();
}

void TzcFancyButton::Loaded()
{
    m_hover = false;
    UpdateHover();
    m_loaded = true;
    Repaint();
}

TzcFancyButton::Look TzcFancyButton::CurrentLook() const
{
    // Disabled wins over Down and Down over Focused, so a focused button held down shows Down.
    if (!m_loaded)
        return lkFocused;
    if (!isEnabled())
        return lkDisabled;
    if (m_down)
        return lkDown;
    if (hasFocus())
        return lkFocused;
    return lkUp;
}

// A look without a region of its own takes the Up region; with neither, or before Loaded, there is
// no outline.
const TzcRgn* TzcFancyButton::LookRegion(Look look) const
{
    if (!m_loaded)
        return nullptr;
    if (m_rgn[look].HasRegion())
        return &m_rgn[look];
    if (m_rgn[lkUp].HasRegion())
        return &m_rgn[lkUp];
    return nullptr;
}

void TzcFancyButton::Repaint()
{
    // The outline follows the look: a Down region of another size resizes the
    // button while it is held.
    if (const TzcRgn* rgn = LookRegion(CurrentLook())) {
        const QRegion region = rgn->CreateRegion();
        if (!region.isEmpty()) {
            const QRect box = region.boundingRect();
            if (size() != box.size())
                resize(box.size());
            setMask(region);
        } else {
            clearMask();
        }
    } else if (!mask().isEmpty()) {
        clearMask();
    }
    update();
}

bool TzcFancyButton::IsActive() const
{
    if (hasFocus())
        return true;
    // With the focus on a widget that is not a skinned button, such as an edit box, the Default
    // button takes Enter; focus on another skinned button takes it away.
    QWidget* focus = window()->focusWidget();
    return Default() && !qobject_cast<TzcFancyButton*>(focus);
}

bool TzcFancyButton::WantsDialogKey(int key, Qt::KeyboardModifiers modifiers) const
{
    // Any of Shift, Ctrl or Alt leaves the key to the dialog; Esc is wanted only by a Cancel
    // button.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (!CanFocus())
        return false;
    return (key == Qt::Key_Return && IsActive()) || (key == Qt::Key_Escape && Cancel());
}

void TzcFancyButton::Click()
{
    m_hover = false;
    UpdateHover();
    m_down = false;
    m_mousePressed = false;
    m_clickArmed = false;
    // State is reset and repainted before ClickDone, because callers check a QPointer afterwards:
    // the button may be gone.
    Repaint();
    ClickDone();
}

void TzcFancyButton::paintEvent(QPaintEvent*)
{
    const Look look = CurrentLook();
    QPainter p(this);
    // A see-through button (Color fully transparent) paints nothing of its
    // own there: what lies under it shows.
    const bool seeThrough = m_color.alpha() == 0;
    if (!seeThrough)
        p.fillRect(rect(), m_color);

    // Glyph of the look, falling back to the Up picture; pixels of the
    // transparent colour show the button's colour, and so do those the
    // picture itself leaves clear; the picture's soft edges blend into it.
    const QImage* glyph = &m_glyph[look];
    if (look != lkUp && glyph->isNull())
        glyph = &m_glyph[lkUp];
    if (!glyph->isNull()) {
        // Only the part of the glyph that fits the button is drawn; the key colour is matched on
        // RGB alone.
        QImage part = glyph->copy(0, 0, qMin(width(), glyph->width()), qMin(height(), glyph->height()))
                          .convertToFormat(QImage::Format_ARGB32);
        const QRgb key = ColorFromRef(m_transparentColor).rgb() & 0xFFFFFF;
        for (int y = 0; y < part.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key || qAlpha(line[x]) == 0)
                    line[x] = 0;
        }
        p.drawImage(m_offset[look].Point(), part);
    }

    QFont f = font();
    if (m_defaultLook == dlfBold)
        f.setBold(hasFocus() || Default());
    p.setFont(f);

    int flags = Qt::TextShowMnemonic;
    // m_horzAlign gives the caption's vertical placement, m_alignment its horizontal one.
    switch (m_horzAlign) {
    case zbha_Center: flags |= Qt::AlignVCenter; break;
    case zbha_Top: flags |= Qt::AlignTop; break;
    case zbha_Bottom: flags |= Qt::AlignBottom; break;
    }
    switch (m_alignment) {
    case taLeftJustify: flags |= Qt::AlignLeft; break;
    case taRightJustify: flags |= Qt::AlignRight; break;
    case taCenter: flags |= Qt::AlignHCenter; break;
    }
    if (!m_multipleLines)
        flags |= Qt::TextSingleLine;
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;

    const QRect textRect = m_textSize[look].Rect();
    if (look == lkDisabled) {
        // Engraved: white one pixel lower right, grey on top.
        p.setPen(Qt::white);
        p.drawText(textRect.translated(1, 1), flags, Caption());
        p.setPen(QColor(128, 128, 128));
        p.drawText(textRect, flags, Caption());
    } else {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(textRect, flags, Caption());
    }
    p.end();
    emit painted();
}

void TzcFancyButton::mousePressEvent(QMouseEvent* e)
{
    emit mouseDown(e->button(), e->modifiers(), e->position().toPoint());
    if (e->button() != Qt::LeftButton)
        return;
    if (isEnabled() && rect().contains(e->position().toPoint()) && !m_down) {
        if (focusPolicy() != Qt::NoFocus)
            setFocus(Qt::MouseFocusReason);
        m_down = true;
        Repaint();
    }
    m_mousePressed = true;
    m_clickArmed = true;
}

void TzcFancyButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click shows the Down look but its release
    // gives no click: one click and one double click in all.
    if (e->button() == Qt::LeftButton)
        emit doubleClicked();
    mousePressEvent(e);
    // Cleared after the press, so this press's release makes no Click.
    m_clickArmed = false;
}

void TzcFancyButton::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_hover)
        UpdateHover();
    const QPoint pos = e->position().toPoint();
    // While held, dragging out of the outline raises the look and dragging back lowers it again.
    if (m_mousePressed) {
        const bool inside = mask().isEmpty() ? rect().contains(pos) : mask().contains(pos);
        if (inside != m_down) {
            m_down = inside;
            Repaint();
        }
    }
    emit mouseMove(e->buttons(), e->modifiers(), pos);
}

void TzcFancyButton::mouseReleaseEvent(QMouseEvent* e)
{
    QPointer<TzcFancyButton> self(this);
    const QPoint pos = e->position().toPoint();
    // A click needs a release inside the rectangle of an armed press.
    if (e->button() == Qt::LeftButton && m_clickArmed && rect().contains(pos))
        Click();
    if (!self)
        return;
    if (e->button() == Qt::LeftButton)
        m_clickArmed = false;
    emit mouseUp(e->button(), e->modifiers(), pos);
    if (!self)
        return;
    // UpdateHover runs with m_mousePressed cleared, so a hover kept through the drag can end now.
    if (e->button() == Qt::LeftButton && m_mousePressed) {
        m_down = false;
        m_mousePressed = false;
        Repaint();
        UpdateHover();
    }
}

void TzcFancyButton::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Space:
        // Space presses without m_mousePressed, so its own release clicks; auto-repeats are
        // ignored.
        if (!e->isAutoRepeat() && !m_down) {
            setFocus(Qt::OtherFocusReason);
            UpdateHover();
            m_mousePressed = false;
            m_down = true;
            Repaint();
        }
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            Click();
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

void TzcFancyButton::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space) {
        // A button held by the mouse is not clicked by Space, since m_mousePressed is set.
        if (!e->isAutoRepeat() && m_down && !m_mousePressed) {
            QPointer<TzcFancyButton> self(this);
            Click();
            if (!self)
                return;
            m_down = false;
            UpdateHover();
            Repaint();
        }
        e->accept();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void TzcFancyButton::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    UpdateHover();
    Repaint();
}

void TzcFancyButton::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    // Losing the focus cancels a press without a click.
    m_down = false;
    m_mousePressed = false;
    UpdateHover();
    Repaint();
}

void TzcFancyButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    switch (e->type()) {
    case QEvent::EnabledChange:
        if (!isEnabled()) {
            m_down = false;
            m_mousePressed = false;
            m_clickArmed = false;
        }
        UpdateHover();
        Repaint();
        break;
    case QEvent::FontChange:
    case QEvent::PaletteChange:
        update();
        break;
    default:
        break;
    }
}

// Reads the cursor now instead of waiting for an enter or leave event; a disabled button keeps its
// hover flag unchanged.
void TzcFancyButton::UpdateHover()
{
    if (!isEnabled())
        return;
    const QPoint p = mapFromGlobal(QCursor::pos());
    const bool inside = mask().isEmpty() ? rect().contains(p) : mask().contains(p);
    if (inside)
        MouseEntered();
    else
        MouseLeft();
}

void TzcFancyButton::MouseEntered()
{
    if (!m_hover && isEnabled() && m_loaded) {
        m_hover = true;
        update();
        emit mouseEnter();
    }
}

void TzcFancyButton::MouseLeft()
{
    // A hover lasts through a held press, even with the cursor outside.
    if (m_hover && !m_mousePressed) {
        m_hover = false;
        update();
        emit mouseLeave();
    }
}

void TzcFancyButton::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    MouseEntered();
}

void TzcFancyButton::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    MouseLeft();
}

void TzcFancyButton::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_loaded)
        Loaded();
}
