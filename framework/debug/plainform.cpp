/*
 * Paints a borderless window's rounded background with a caption band, turns the same rounded
 * outline into the window's mask, and lets the window be dragged by presses that no control takes.
 * TFormImage sits lowered behind the other children and ignores the mouse, so presses on it reach
 * the form, where TFormDrag's event filter handles them. On a left press the filter records the
 * cursor's offset from the window's top-left corner, moves the window on each later move while the
 * left button is held, and stops on the left release. Painting and masking share Outline and
 * kCorner, so the mask follows the painted corners.
 */
#include "framework/debug/plainform.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kCorner = 9.0;

QPainterPath Outline(const QRectF& r)
{
    QPainterPath path;
    path.addRoundedRect(r, kCorner, kCorner);
    return path;
}
}  // namespace

QColor PlainSkin::CaptionActive() { return Qt::white; }
QColor PlainSkin::CaptionInactive() { return Qt::black; }
QColor PlainSkin::BodyText() { return QColor(0x1f, 0x2a, 0x38); }

TFormImage::TFormImage(QWidget* form, const QRect& geometry, int captionHeight)
    : QWidget(form), captionHeight_(captionHeight)
{
    setObjectName(QStringLiteral("FormImage"));
    setGeometry(geometry);
    // Presses on the picture belong to the form, which drags the window.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    lower();
}

QRegion TFormImage::Shape() const
{
    // Uses geometry(), so the region is in the form's coordinates; the fill polygon is rounded to
    // whole-pixel points for the mask.
    return QRegion(Outline(QRectF(geometry())).toFillPolygon().toPolygon());
}

void TFormImage::ShapeWindow(QWidget* window) const
{
    const QString platform = QGuiApplication::platformName();
    // On the offscreen and minimal platforms no mask is set at all.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    window->setMask(Shape());
}

void TFormImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline drawn last on pixel centres inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = Outline(r);

    QLinearGradient body(0, 0, 0, height());
    body.setColorAt(0.0, QColor(0xe4, 0xe9, 0xf0));
    body.setColorAt(1.0, QColor(0xc3, 0xcc, 0xd8));
    p.fillPath(outline, body);

    // Caption band, clipped to the rounded outline.
    p.save();
    // Without the clip the square caption band would cover the rounded top corners.
    p.setClipPath(outline);
    QLinearGradient band(0, 0, 0, captionHeight_);
    band.setColorAt(0.0, QColor(0x7f, 0x98, 0xb9));
    band.setColorAt(1.0, QColor(0x5b, 0x76, 0x9a));
    p.fillRect(QRectF(0, 0, width(), captionHeight_), band);
    p.setPen(QColor(0x3d, 0x51, 0x6c));
    p.drawLine(QPointF(0, captionHeight_ + 0.5), QPointF(width(), captionHeight_ + 0.5));
    p.setPen(QColor(255, 255, 255, 90));
    // The highlight runs kCorner short at each end, so it stays off the rounded corners.
    p.drawLine(QPointF(kCorner, 1.5), QPointF(width() - kCorner, 1.5));
    p.restore();

    p.setPen(QPen(QColor(0x3a, 0x4a, 0x60), 1.0));
    p.drawPath(outline);
}

TFormDrag::TFormDrag(QWidget* window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
}

bool TFormDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        dragging_ = true;
        // Example: a press at global (500,300) on a window at (400,250) gives (100,50); a move to
        // (520,310) then targets (420,260).
        grabOffset_ = e->globalPosition().toPoint() - window_->pos();
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Moves without a left press on this window, or after the button was let go, pass through
        // unhandled.
        if (!dragging_ || !(e->buttons() & Qt::LeftButton))
            return false;
        QPoint target = e->globalPosition().toPoint() - grabOffset_;
        if (ProposeMove)
            target = ProposeMove(target);
        window_->move(target);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A release is consumed only when it ends a drag begun here.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && dragging_) {
            dragging_ = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}
