/*
 * Paints and drives a flat push button whose look comes from a table of 25 colours, six per look
 * (normal, over, down, disabled) plus one focus colour. The mouse, keyboard, focus and hover
 * handlers set m_drawState and repaint at once through PaintNow. paintEvent reads m_drawState to
 * pick the look's six colours. Property and colour changes only schedule a repaint. SetColor
 * always marks the scheme custom, so SetColorScheme restores the scheme name after filling the
 * table.
 */
#include "framework/controls/xibutton/xibutton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

TXiButton::TXiButton(QWidget* parent)
    : SkinButtonBase(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(75, 25);
    SetColorScheme(csNeoDesert);
    // White gradient ends for the over, down and disabled looks; written
    // straight into the table so the button still counts as csNeoDesert.
    m_colors[ciOverColorGrad] = m_colors[ciDownColorGrad] = m_colors[ciDisabledColorGrad] = QColor(Qt::white);
}

void TXiButton::SetColor(int index, const QColor& colour)
{
    // Out-of-range indices are ignored. Any in-range call switches to csCustom, even when the
    // colour is unchanged.
    if (index < 0 || index >= ColorCount)
        return;
    m_colors[index] = colour;
    m_scheme = csCustom;
    update();
}

void TXiButton::SetColorScheme(TColorScheme scheme)
{
    m_scheme = scheme;
    // With no table for the scheme, the colours and m_gradient keep their values. kKeep entries
    // also leave their colour as it is.
    if (const quint32* table = SchemeTable(scheme)) {
        for (int i = 0; i < ColorCount; ++i)
            if (table[i] != kKeep)
                SetColor(i, ColorFromRef(table[i]));
        m_gradient = SchemeHasGradient(scheme);
    }
    update();
    // The colour setters switched to csCustom on the way.
    m_scheme = scheme;
}

bool TXiButton::WantsDialogKey(int key, Qt::KeyboardModifiers modifiers) const
{
    // Escape is claimed only when unmodified and Cancel() is set. Return is claimed when focused
    // and unmodified, and by a Default button with any modifiers.
    if (!CanFocus())
        return false;
    const bool plain = !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (plain && ((key == Qt::Key_Return && hasFocus()) || (key == Qt::Key_Escape && Cancel())))
        return true;
    return Default() && key == Qt::Key_Return;
}

void TXiButton::Click()
{
    // Drawing the normal look synchronously puts the released button on screen before ClickDone
    // runs.
    m_drawState = dsNormal;
    PaintNow();
    ClickDone();
}

void TXiButton::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    // first is the look's Face index, and the roles are offsets from it; for example dsOver gives
    // 6 + crBorder (4) = 10, ciOverColorBorder. Disabled wins over the mouse state.
    int first = ciColorFace;
    if (!isEnabled())
        first = ciDisabledColorFace;
    else if (m_drawState == dsOver)
        first = ciOverColorFace;
    else if (m_drawState == dsDown)
        first = ciDownColorFace;
    const QColor face = m_colors[first + crFace];
    const QColor grad = m_colors[first + crGrad];

    QPainter p(this);
    p.fillRect(rect(), face);

    // Example: a face red of 0, a gradient red of 255 and h = 25 give row 10 a red of 0 + 255 * 10
    // / 25 = 102.
    if (m_gradient && h > 0) {
        // Row y blends face to gradient by y / h, each component rounded to
        // nearest (halves to even).
        auto blend = [h](int a, int b, int y) { return int(std::nearbyint(a + double(b - a) * y / h)); };
        for (int y = 0; y <= h; ++y) {
            p.setPen(QColor(blend(face.red(), grad.red(), y), blend(face.green(), grad.green(), y),
                            blend(face.blue(), grad.blue(), y)));
            p.drawLine(0, y, w - 1, y);
        }
    }

    p.setFont(font());
    const QFontMetrics fm(font());
    const QString shown = StripAccelerator(Caption());
    const int tw = shown.isEmpty() ? 0 : fm.horizontalAdvance(shown);
    const int th = fm.height();
    // These values centre the caption box; the layout cases below push the glyph and the text
    // apart from this centre.
    int tx = (w - tw) / 2;
    int ty = (h - th) / 2;

    if (!m_glyph.isNull()) {
        const int gw = m_glyph.width();
        const int gh = m_glyph.height();
        const int s = m_spacing;
        const bool text = !Caption().isEmpty();
        int gx = 0, gy = 0;
        switch (m_layout) {
        // Example: w = 75, tw = 30, gw = 16, s = 4 gives tx = 22, then gx = 14 - 2 = 12 and tx =
        // 30 + 2 = 32. The glyph ends at 28, leaving exactly s between glyph and text. An odd s is
        // split 3 and 2.
        case blGlyphLeft:
            gy = (h - gh) / 2;
            gx = tx - gw / 2;
            tx = tx + gw / 2;
            if (text) {
                gx -= s - s / 2;
                tx += s / 2;
            }
            break;
        case blGlyphRight:
            gy = (h - gh) / 2;
            gx = tx + tw - gw / 2;
            tx = tx - gw / 2;
            if (text) {
                gx += s - s / 2;
                tx -= s / 2;
            }
            break;
        case blGlyphTop:
            gx = (w - gw) / 2;
            gy = ty - (gh - gh / 2);
            ty = ty + gh / 2;
            if (text) {
                gy -= s - s / 2;
                ty += s / 2;
            }
            break;
        case blGlyphBottom:
            gx = (w - gw) / 2;
            gy = ty + th - gh / 2;
            ty = ty - gh / 2;
            if (text) {
                gy += s - s / 2;
                ty -= s / 2;
            }
            break;
        }
        // A one-pixel shift right and down makes the content look pressed.
        if (m_drawState == dsDown) {
            ++gx;
            ++gy;
        }
        // The conversion works on a copy, so m_glyph keeps its key-coloured pixels; this repeats
        // on every paint.
        QImage g = m_glyph.convertToFormat(QImage::Format_ARGB32);
        if (m_transparentGlyph) {
            // The top-left pixel names the glyph's transparent colour.
            const QRgb key = g.pixel(0, 0) & 0xFFFFFF;
            for (int y = 0; y < g.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(g.scanLine(y));
                // The comparison ignores alpha, and a matching pixel becomes fully transparent.
                for (int x = 0; x < g.width(); ++x)
                    if ((line[x] & 0xFFFFFF) == key)
                        line[x] = 0;
            }
        }
        p.drawImage(gx, gy, g);
    }

    if (m_drawState == dsDown) {
        ++tx;
        ++ty;
    }
    if (!Caption().isEmpty()) {
        p.setPen(m_colors[first + crText]);
        // tw was measured without the accelerator marker, while TextShowMnemonic draws the marked
        // letter underlined. TextDontClip lets the text run past its box.
        p.drawText(QRect(tx, ty, tw, th),
                   Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextDontClip, Caption());
    }

    p.setBrush(Qt::NoBrush);
    p.setPen(m_colors[first + crBorder]);
    p.drawRect(0, 0, w - 1, h - 1);

    if (m_ctl3d) {
        // Light along the left and top, dark along the right and bottom, one
        // pixel inside the border.
        p.setPen(m_colors[first + crLight]);
        p.drawLine(1, h - 2, 1, 2);
        p.drawLine(1, 1, w - 2, 1);
        p.setPen(m_colors[first + crDark]);
        p.drawLine(w - 2, 1, w - 2, h - 3);
        p.drawLine(w - 2, h - 2, 2, h - 2);
    }

    if (m_hasFocus) {
        p.setPen(m_colors[ciColorFocusRect]);
        p.drawRect(3, 3, w - 7, h - 7);
    }
}

void TXiButton::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    m_mousePressed = true;
    m_drawState = dsDown;
    // Focus is taken by mouse only when the focus policy includes tab focus.
    if (focusPolicy() & Qt::TabFocus)
        setFocus(Qt::MouseFocusReason);
    PaintNow();
}

void TXiButton::mouseReleaseEvent(QMouseEvent* e)
{
    // If Click leads to this button being deleted, self becomes null and no member is touched
    // afterwards.
    QPointer<TXiButton> self(this);
    const QPoint pos = e->position().toPoint();
    const bool wasPressed = m_mousePressed;
    if (e->button() == Qt::LeftButton && wasPressed && rect().contains(pos))
        Click();
    if (!self)
        return;
    QWidget::mouseReleaseEvent(e);
    m_mousePressed = false;
    // Only a release strictly inside the edges resets the look, to over with HotTrack or to
    // normal; elsewhere the look stays as it was.
    if (pos.x() > 0 && pos.x() < width() && pos.y() > 0 && pos.y() < height())
        m_drawState = m_hotTrack ? dsOver : dsNormal;
    PaintNow();
}

void TXiButton::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Space:
        // Auto-repeats are skipped, so holding Space gives one down look and one click on release.
        if (!e->isAutoRepeat()) {
            m_drawState = dsDown;
            PaintNow();
        }
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Click();
        e->accept();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TXiButton::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space) {
        if (!e->isAutoRepeat()) {
            m_drawState = dsNormal;
            PaintNow();
            Click();
        }
        e->accept();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void TXiButton::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    m_hasFocus = true;
    PaintNow();
}

void TXiButton::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    m_hasFocus = false;
    m_drawState = dsNormal;
    PaintNow();
}

void TXiButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange) {
        // Disabling clears the press so a re-enabled button does not come back drawn down. A font
        // change alters the caption metrics, so it repaints too.
        if (e->type() == QEvent::EnabledChange && !isEnabled()) {
            m_mousePressed = false;
            m_drawState = dsNormal;
        }
        update();
    }
}

void TXiButton::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    if (!m_hotTrack)
        return;
    // Re-entering while still pressed shows the down look again. Without HotTrack, entering
    // changes nothing, but leaving always resets to normal.
    m_drawState = m_mousePressed ? dsDown : dsOver;
    PaintNow();
}

void TXiButton::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    m_drawState = dsNormal;
    PaintNow();
}
