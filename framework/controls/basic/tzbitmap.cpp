/*
 * Shows a picture in one of three layouts, with optional colour keying. Setters store state and
 * schedule a repaint. Render builds the whole frame off screen, and paintEvent draws it and then
 * emits painted; mouse events go out as signals with button and position. A key counts only within
 * 0..0xFFFFFF. Keyed pixels take the control colour, or with RealTransparent they stay
 * see-through, in which case the widget drops WA_OpaquePaintEvent.
 */
#include "framework/controls/basic/tzbitmap.h"

#include <QMouseEvent>
#include <QPainter>

TzBitmap::TzBitmap(QWidget* parent) : QWidget(parent)
{
    resize(30, 30);
    m_color = palette().color(QPalette::Window);
    updateOpacity();
}

void TzBitmap::updateOpacity()
{
    // Opaque unless key pixels let the parent show.
    setAttribute(Qt::WA_OpaquePaintEvent, !(m_realTransparent && m_transparent));
}

void TzBitmap::takeBackColor()
{
    if (m_bitmap.isNull() || m_bitmap.height() == 0) return;
    // The key is the picture's lower-left pixel.
    m_key = qint64(ColorRefOf(m_bitmap.pixelColor(0, m_bitmap.height() - 1)));
}

void TzBitmap::SetBitMap(const QImage& picture)
{
    // RGB32 so Render can read scan lines as QRgb.
    m_bitmap = picture.convertToFormat(QImage::Format_RGB32);
    if (m_drawType == bdDrawNormal) {
        // Only normal drawing resizes to the picture, falling back to 30 x 30 when it is empty.
        // The other modes keep the current size.
        const int w = m_bitmap.width() > 0 ? m_bitmap.width() : 30;
        const int h = m_bitmap.height() > 0 ? m_bitmap.height() : 30;
        resize(w, h);
    }
    if (m_bitmap.height() > 0 && m_autoBack) takeBackColor();
    update();
}

void TzBitmap::SetTransparent(bool v)
{
    if (v == m_transparent) return;
    m_transparent = v;
    updateOpacity();
    update();
}

void TzBitmap::SetTransparentColor(qint64 c)
{
    if (c == m_key) return;
    // An explicit key turns AutoBackColor off, but only when it differs from the current key.
    m_autoBack = false;
    m_key = c;
    update();
}

void TzBitmap::SetAutoBackColor(bool v)
{
    m_autoBack = v;
    // Turning AutoBackColor off keeps the last key taken.
    if (v) takeBackColor();
    update();
}

void TzBitmap::SetRealTransparent(bool v)
{
    if (v == m_realTransparent) return;
    m_realTransparent = v;
    updateOpacity();
    update();
}

void TzBitmap::SetDrawType(zcBitmapDraw v)
{
    if (v == m_drawType) return;
    m_drawType = v;
    update();
}

void TzBitmap::SetColor(const QColor& c)
{
    m_color = c;
    update();
}

QImage TzBitmap::Render(const QImage& backdrop) const
{
    const int w = qMax(1, width()), h = qMax(1, height());
    QImage out(w, h, QImage::Format_ARGB32);
    // A picture without rows paints white.
    if (m_bitmap.isNull() || m_bitmap.height() == 0) {
        out.fill(Qt::white);
        return out;
    }
    qint64 key = m_key;
    if (m_autoBack) key = qint64(ColorRefOf(m_bitmap.pixelColor(0, m_bitmap.height() - 1)));
    // Any key outside 0..0xFFFFFF switches keying off, even with Transparent set.
    const bool keyed = m_transparent && key >= 0 && key <= 0xFFFFFF;

    QImage work;
    switch (m_drawType) {
    case bdDrawNormal:
        work = m_bitmap;
        break;
    case bdDrawStretch:
        // Fast scaling, so pixels are repeated without smoothing.
        work = m_bitmap.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        break;
    case bdDrawCenter: {
        work = QImage(w, h, QImage::Format_RGB32);
        // The margin around the centred picture gets the key colour when the key is valid, so it
        // is keyed out along with the picture's own key pixels.
        work.fill(key >= 0 && key <= 0xFFFFFF ? ColorFromRef(TColorRef(key)) : m_color);
        QPainter p(&work);
        p.drawImage((w - m_bitmap.width()) / 2, (h - m_bitmap.height()) / 2, m_bitmap);
        break;
    }
    }

    // Outside the work picture the control shows its colour.
    out.fill(m_color);
    // See-through needs both RealTransparent and a valid key. The backdrop is copied in, or
    // without one everything starts fully transparent.
    if (m_realTransparent && keyed) {
        if (!backdrop.isNull()) {
            QPainter p(&out);
            p.drawImage(0, 0, backdrop);
        } else {
            out.fill(Qt::transparent);
        }
    }
    const QRgb keyRgb = keyed ? ColorFromRef(TColorRef(key)).rgb() & 0xFFFFFF : 0;
    const QRgb fill = m_color.rgb();
    // Only the overlap is copied. A larger picture in normal mode is cropped at the right and
    // bottom, and a smaller one leaves the control colour around it.
    const int cw = qMin(w, work.width()), ch = qMin(h, work.height());
    for (int y = 0; y < ch; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(work.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < cw; ++x) {
            // Alpha is forced opaque, so only RGB is compared with the key.
            const QRgb px = src[x] | 0xFF000000;
            if (keyed && (px & 0xFFFFFF) == keyRgb) {
                if (!m_realTransparent) dst[x] = fill;
                // see-through: the backdrop (or nothing) stays
            } else {
                dst[x] = px;
            }
        }
    }
    return out;
}

void TzBitmap::paintEvent(QPaintEvent*)
{
    {
        QPainter p(this);
        p.drawImage(0, 0, Render());
    }
    // The painter is closed before painted is emitted, so the control is fully drawn when
    // receivers run.
    emit painted();
}

void TzBitmap::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    emit mouseEnter();
}

void TzBitmap::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    emit mouseLeave();
}

void TzBitmap::mousePressEvent(QMouseEvent* e) { emit mouseDown(e->button(), e->position().toPoint()); }
void TzBitmap::mouseMoveEvent(QMouseEvent* e) { emit mouseMove(e->buttons(), e->position().toPoint()); }
void TzBitmap::mouseReleaseEvent(QMouseEvent* e) { emit mouseUp(e->button(), e->position().toPoint()); }
