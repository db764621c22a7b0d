/*
 * Implements the bitmap check box. Setters store a property, recompute the size under AutoSize and
 * repaint. Painting composes the whole control in the shared dxfres scratch bitmap and then copies
 * it to the screen: background, a strip frame or the box's own glyph with its key colour cut out,
 * the caption and the focus rectangle. Mouse and Space input go through Click and so through
 * SetChecked, so the group rules apply to the user as well. Checking a box in a positive group
 * unchecks the checked boxes of that group under the same parent.
 */
#include "framework/controls/basic/tdxfcheckbox.h"

#include "framework/controls/basic/dxfres.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {

// Pixels of the picture's transparent colour (its lower-left pixel) are left out.
QImage keyedOut(const QImage& img, QRgb key)
{
    // ARGB32 so matching pixels can get zero alpha. Alpha is masked off both sides, so only RGB
    // decides.
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    key &= 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return out;
}

} // namespace

TdxfCheckBox::TdxfCheckBox(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The colour is copied once here. Later palette changes of the parent are not followed.
    FColor = parent ? parent->palette().color(QPalette::Window) : palette().color(QPalette::Window);
    resize(100, 17);
}

void TdxfCheckBox::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    // A box in a nonzero group refuses to uncheck unless the group is positive and AllowAllUp is
    // set. With GroupIndex 2 and AllowAllUp false, clicking a checked box leaves it checked.
    if (!value && FGroupIndex != 0 && !(FGroupIndex > 0 && FAllowAllUp))
        return;
    FChecked = value;
    repaint();
    // Only positive groups are exclusive. A negative group neither unchecks its siblings nor lets
    // a box uncheck.
    if (FGroupIndex > 0 && FChecked)
        UpdateExclusive();
}

void TdxfCheckBox::UpdateExclusive()
{
    if (FGroupIndex == 0 || !parentWidget())
        return;
    // Only direct children of the parent are searched, so boxes inside nested containers are never
    // affected.
    const auto boxes = parentWidget()->findChildren<TdxfCheckBox*>(QString(), Qt::FindDirectChildrenOnly);
    for (TdxfCheckBox* box : boxes)
        box->CMButtonPressed(FGroupIndex, this);
}

void TdxfCheckBox::CMButtonPressed(int groupIndex, TdxfCheckBox* sender)
{
    // Sets the field directly, bypassing SetChecked's rules and OnClick. Boxes already unchecked
    // are not repainted.
    if (groupIndex == FGroupIndex && sender != this && FChecked) {
        FChecked = false;
        repaint();
    }
}

void TdxfCheckBox::Click()
{
    SetChecked(!FChecked);
    // OnClick fires even when SetChecked refused the change.
    emit OnClick();
    setFocus(Qt::MouseFocusReason);
}

void TdxfCheckBox::SetAutoSize(bool value)
{
    if (value == FAutoSize)
        return;
    FAutoSize = value;
    if (FAutoSize)
        CalcSize();
}

void TdxfCheckBox::SetAlignment(TdxfCBAlignment value)
{
    if (value != FAlignment) {
        FAlignment = value;
        repaint();
    }
}

void TdxfCheckBox::SetStyle(int value)
{
    // Clamped to 1..StyleCount. With an empty strip StyleCount is 0, and the qMax still leaves 1.
    FStyle = qMax(1, qMin(value, dxfres::StyleCount()));
    repaint();
}

void TdxfCheckBox::SetCheckedBmp(const QImage& bmp)
{
    FGlyphChecked = bmp.copy();
    if (FAutoSize)
        CalcSize();
    repaint();
}

void TdxfCheckBox::SetUnCheckedBmp(const QImage& bmp)
{
    FGlyphUnChecked = bmp.copy();
    if (FAutoSize)
        CalcSize();
    repaint();
}

void TdxfCheckBox::SetCaption(const QString& text)
{
    FCaption = text;
    if (FAutoSize)
        CalcSize();
    repaint();
}

void TdxfCheckBox::SetColor(const QColor& c)
{
    FColor = c;
    repaint();
}

QSize TdxfCheckBox::GlyphBox() const
{
    const int H = dxfres::CBBmp().height();
    // A missing own glyph counts as one H x H strip frame.
    const QSize on = FGlyphChecked.isNull() ? QSize(H, H) : FGlyphChecked.size();
    const QSize off = FGlyphUnChecked.isNull() ? QSize(H, H) : FGlyphUnChecked.size();
    return {qMax(on.width(), off.width()), qMax(on.height(), off.height())};
}

void TdxfCheckBox::CalcSize()
{
    const QFontMetrics fm(font());
    const QSize g = GlyphBox();
    // The text height of "Wg": the font's full line height.
    const int h = qMax(g.height(), fm.height() + 2);
    // Example: a caption advance of 60 and an 18-wide glyph give width 82.
    resize(fm.horizontalAdvance(FCaption) + g.width() + 4, h);
}

void TdxfCheckBox::DrawImage(QPainter& p, const QRect& rc, int frame, const QImage& own)
{
    QImage img;
    QRgb key;
    if (own.isNull()) {
        const QImage& strip = dxfres::CBBmp();
        const int H = strip.height();
        // With no strip nothing is drawn, and the box keeps the background filled at the start of
        // painting.
        if (strip.isNull() || H <= 0)
            return;
        // The frame sits at x = H * (4 * (style - 1) + frame). With H 18, style 2 and frame 1
        // (checked), x is 90.
        img = strip.copy(H * (frame + 4 * FStyle - 4), 0, H, H);
        key = strip.pixel(0, H - 1);
    } else {
        img = own;
        key = own.pixel(0, own.height() - 1);
    }
    const int x = rc.left() + (rc.width() - img.width()) / 2;
    const int y = rc.top() + (rc.height() - img.height()) / 2;
    p.fillRect(rc, FColor);
    p.drawImage(x, y, keyedOut(img, key));
}

void TdxfCheckBox::paintEvent(QPaintEvent*)
{
    const int W = width(), Hc = height();
    // The scratch bitmap can be larger than the control, so drawing is clipped to W x Hc and only
    // that part is copied at the end.
    QImage& bmp = dxfres::DrawBmp(W, Hc);
    QPainter p(&bmp);
    p.setClipRect(0, 0, W, Hc);
    const QSize g = GlyphBox();
    const int gw = g.width(), gh = g.height();
    const int gtop = (Hc - gh) / 2;
    p.fillRect(0, 0, W, Hc, FColor);

    const QFontMetrics fm(font());
    const int th = fm.height(), tw = fm.horizontalAdvance(FCaption);
    QRect box;
    int l, t, r, b;   // text rectangle, exclusive right and bottom
    // Right-justify puts the glyph at the left with the text after it. Example with gw 18 and tw
    // 60: l is 20 and r is 84. Left-justify starts the text at 0 and puts the glyph at the right
    // edge.
    if (FAlignment == taRightJustify) {
        box = QRect(0, gtop, gw, gh);
        l = gw + 2; t = (Hc - th) / 2 - 1; r = gw + tw + 6; b = (Hc - th) / 2 + th + 1;
        t = qMax(t, 0); r = qMin(r, W); b = qMin(b, Hc);
    } else {
        box = QRect(W - gw, gtop, gw, gh);
        l = 0; t = (Hc - th) / 2 - 2; r = tw + 2; b = (Hc - th) / 2 + th + 2;
        // The text rectangle stops two pixels before the glyph.
        t = qMax(t, 0); r = qMin(r, W - gw - 2); b = qMin(b, Hc);
    }
    const bool enabled = isEnabled();
    if (FChecked)
        DrawImage(p, box, enabled ? 1 : 3, FGlyphChecked);
    else
        DrawImage(p, box, enabled ? 0 : 2, FGlyphUnChecked);

    // The caption is clipped one pixel inside the text rectangle. The bottom-right point is
    // inclusive, so the inner rectangle ends at r - 1 and b - 1.
    const QRect inner(QPoint(l + 1, t + 1), QPoint(r - 2, b - 2));
    if (inner.isValid() && !FCaption.isEmpty()) {
        p.save();
        p.setFont(font());
        p.setClipRect(inner);
        const QRect at(inner.topLeft(), QSize(tw + 1, th + 1));
        if (enabled) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(at, Qt::AlignLeft | Qt::AlignTop, FCaption);
        } else {
            // A disabled caption is drawn as a white copy one pixel down and right, with grey on
            // top.
            p.setPen(Qt::white);
            p.drawText(at.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, FCaption);
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawText(at, Qt::AlignLeft | Qt::AlignTop, FCaption);
        }
        p.restore();
    }
    if (hasFocus() && !FCaption.isEmpty() && r > l && b > t) {
        QPen dots(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        // A pen-stroked rectangle is one pixel larger than its size, so shrinking by one keeps the
        // dots on columns l..r-1 and rows t..b-1.
        p.drawRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)).adjusted(0, 0, -1, -1));
    }
    p.end();

    QPainter w(this);
    w.drawImage(QPoint(0, 0), bmp, QRect(0, 0, W, Hc));
}

// The box takes every press, release and double click it gets: none goes on
// to the widget under it (a panel that reacts to clicks of its own).
void TdxfCheckBox::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    if (e->button() == Qt::LeftButton)
        FPressed = true;
}

void TdxfCheckBox::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    // It counts as a click only if the press started on the box, no double click came before, and
    // the release is inside.
    const bool click = FPressed && !FAfterDoubleClick && rect().contains(e->position().toPoint());
    FPressed = false;
    FAfterDoubleClick = false;
    if (click)
        Click();
}

void TdxfCheckBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click toggles again at once; its release then clicks no more.
    e->accept();
    if (e->button() == Qt::LeftButton) {
        FAfterDoubleClick = true;
        Click();
    }
}

void TdxfCheckBox::keyReleaseEvent(QKeyEvent* e)
{
    QWidget::keyReleaseEvent(e);
    // Toggles on release, once per physical key release; auto-repeats are skipped.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat())
        Click();
}

void TdxfCheckBox::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // A new font changes the caption metrics that CalcSize uses.
    if (e->type() == QEvent::FontChange && FAutoSize)
        CalcSize();
    if (e->type() == QEvent::FontChange || e->type() == QEvent::EnabledChange)
        update();
}

void TdxfCheckBox::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    update();
}

void TdxfCheckBox::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    update();
}

void TdxfCheckBox::resizeEvent(QResizeEvent* e)
{
    // The layout depends on the size, and the widget paints opaquely, so it must repaint in full.
    QWidget::resizeEvent(e);
    update();
}
