/*
 * Places, draws and drives the combo box's drop-down list window. The dxfpopup functions work out
 * where the list goes beside the box, which corner holds the size grip, and where the close button
 * and grip sit in the bar. TPopupWindow calls them through UpdateCorner and LayoutParts on show,
 * move and resize. TPopupList shows the rows: its delegate asks the window's MeasureItem and
 * DrawItem, and its mouse and key handlers end in SelectRow, ToggleCheck or CloseUp. Rows list the
 * recent items first and then all items, mapped to item indices by RowToItem. One application-wide
 * event filter tracks the shown window and closes it on presses outside it.
 */
#include "panels/hvk31/controls/dxfpopupwindow.h"

#include "framework/controls/basic/dxfres.h"
#include "panels/hvk31/controls/dxfcombobox.h"
#include "panels/hvk31/controls/dxfresimages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

using hvkctl::TRect;
namespace colors = hvkctl::colors;
using namespace dxfpopup;

namespace dxfpopup {

// Example, screen 1024x768, box at (900,700) of height 20, list 200x150: below gives
// (900,720,1100,870); 870 > 768, so it goes above to (900,550,1100,700); 1100 > 1024, so it shifts
// left 76 to (824,550,1024,700).
TRect GetPopupRect(QPoint p, const TRect& r, int h, QSize screen)
{
    const int w = r.Width(), hh = r.Height();
    TRect out{p.x(), p.y() + h, p.x() + w, p.y() + h + hh};
    if (screen.height() < out.Bottom) {
        out.Top = p.y() - hh;
        out.Bottom = p.y();
    }
    // Above did not fit either. If there is more room above, the top is cut at 0 and the bottom
    // stays at the box top. Otherwise the list runs from below the box to the screen bottom.
    if (out.Top < 0) {
        if (screen.height() - h - p.y() < p.y()) {
            out.Top = 0;
        } else {
            out.Top = p.y() + h;
            out.Bottom = screen.height();
        }
    }
    if (screen.width() < out.Right)
        out = out.Offset(-(out.Right - screen.width()), 0);
    if (out.Left < 0)
        out = out.Offset(-out.Left, 0);
    return out;
}

// Without a primary screen a 1024x768 screen is assumed.
static QSize primarySize()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
}

TRect GetPopupRect(QPoint p, const TRect& r, int h) { return GetPopupRect(p, r, h, primarySize()); }

TdxfCorner GetCornerForRects(const TRect& a, const TRect& b, int screenWidth)
{
    // below means the list's bottom passes the box's bottom, so the grip goes to the list's bottom
    // corners, away from the box; rightOf holds whenever the list's right edge passes the box's
    // left edge.
    const bool below = a.Bottom < b.Bottom;
    const bool rightOf = b.Right > a.Left;
    TdxfCorner c = rightOf ? (below ? coBottomRight : coTopRight) : (below ? coBottomLeft : coTopLeft);
    // A list pushed flush against the screen's right edge cannot grow to the right, so its grip
    // moves to the left corner.
    if (b.Right == screenWidth) {
        if (c == coTopRight)
            c = coTopLeft;
        else if (c == coBottomRight)
            c = coBottomLeft;
    }
    return c;
}

TdxfCorner GetCornerForRects(const TRect& a, const TRect& b)
{
    return GetCornerForRects(a, b, primarySize().width());
}

int GetHitTestByCorner(TdxfCorner c)
{
    switch (c) {
    case coTopLeft: return HTTOPLEFT;
    case coTopRight: return HTTOPRIGHT;
    case coBottomLeft: return HTBOTTOMLEFT;
    case coBottomRight: return HTBOTTOMRIGHT;
    }
    // Reached only for a value outside the four corners.
    return HTBOTTOMRIGHT;
}

// The close button is a square one pixel wider than the bar is high, at the end away from the
// grip. Example with bar (1,131,199,149) and coBottomRight: (1,131,20,149), then top+1 gives
// (1,132,20,149), then shrinking gives (2,133,19,148).
TRect CloseButtonRect(const TRect& bar, TdxfCorner c)
{
    TRect r = bar;
    const int h = bar.Height();
    if (c == coTopRight || c == coBottomRight)
        r.Right = r.Left + h + 1;
    else
        r.Left = r.Right - h - 1;
    if (BarAtTop(c))
        r.Bottom -= 1;
    else
        r.Top += 1;
    // Less its outer pixel.
    return r.Inflated(-1, -1);
}

// A square of scroll-bar size in the grip's corner of the bar, moved 2 pixels inward from both bar
// edges it touches.
TRect SizeGripRect(const TRect& bar, TdxfCorner c)
{
    const int w = dxfcombo::kScrollBarSize, h = dxfcombo::kScrollBarSize;
    const bool right = c == coTopRight || c == coBottomRight;
    TRect g;
    g.Left = right ? bar.Right - w : bar.Left;
    g.Right = g.Left + w;
    g.Top = BarAtTop(c) ? bar.Top : bar.Bottom - h;
    g.Bottom = g.Top + h;
    const int dx = right ? -2 : 2;
    const int dy = BarAtTop(c) ? 2 : -2;
    return g.Offset(dx, dy);
}

} // namespace dxfpopup

namespace {

// Watches every mouse press of the application while a list window is
// shown: a press outside the window closes it and goes no further.
class PopupMouseHook : public QObject {
public:
    static PopupMouseHook* Instance()
    {
        // Created once and shared by all windows; Install only switches which window it watches.
        static PopupMouseHook* hook = new PopupMouseHook;
        return hook;
    }
    void Install(TPopupWindow* w)
    {
        // Showing a second window replaces the first as the watched one; the filter itself is
        // installed once.
        m_window = w;
        if (!m_installed) {
            qApp->installEventFilter(this);
            m_installed = true;
        }
    }
    void Remove(TPopupWindow* w)
    {
        // A call from a window that is no longer watched is ignored, so an older window's
        // destructor cannot drop a newer window's watch.
        if (m_window != w)
            return;
        m_window = nullptr;
        if (m_installed) {
            qApp->removeEventFilter(this);
            m_installed = false;
        }
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
            break;
        default:
            return false;
        }
        // With no watched window, or a receiver that is not a widget, the press goes on unchanged.
        if (!m_window || !obj->isWidgetType())
            return false;
        const QPoint global = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        // The window is top-level, so its frame geometry is in screen coordinates like global.
        if (m_window->frameGeometry().contains(global))
            return false;
        // The QPointer is checked after Hide, so CloseUp is not reached through a destroyed
        // window. Returning true keeps the press from the widget that was clicked.
        QPointer<TPopupWindow> window = m_window;
        window->Hide();
        if (window && window->Combo())
            window->Combo()->CloseUp();
        return true;
    }

private:
    QPointer<TPopupWindow> m_window;
    bool m_installed = false;
};

// Rows: their height and their drawing come from the window.
class PopupDelegate : public QStyledItemDelegate {
public:
    explicit PopupDelegate(TPopupWindow* w) : QStyledItemDelegate(w), m_window(w) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The row height comes from MeasureItem; the width is whatever the view offers.
        return QSize(option.rect.width(), m_window->MeasureItem(index.row()));
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        int state = 0;
        if (option.state & QStyle::State_Selected)
            state |= odSelected;
        // The focused state follows the list's current row, which hovering sets.
        if (index.row() == m_window->List()->currentRow())
            state |= odFocused;
        m_window->DrawItem(*painter, index.row(), option.rect, state);
    }

private:
    TPopupWindow* m_window;
};

} // namespace

// --- TPopupList ----------------------------------------------------------

TPopupList::TPopupList(TPopupWindow* window) : QListWidget(window), m_window(window)
{
    setFrameShape(QFrame::NoFrame);
    // The list never takes focus, so typing stays in the box's edit.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new PopupDelegate(window));
    // Rows differ in height: the last recent row is 3 pixels taller, and OnMeasureItem may change
    // any row.
    setUniformItemSizes(false);
}

QRegion TPopupList::TakePaintedRegion()
{
    QRegion r = m_painted;
    m_painted = QRegion();
    return r;
}

TRect TPopupList::ItemRect(int row) const
{
    return TRect::Of(visualItemRect(item(row)));
}

void TPopupList::paintEvent(QPaintEvent* e)
{
    // The region is added before painting and collected until TakePaintedRegion clears it.
    m_painted += e->region();
    QListWidget::paintEvent(e);
}

void TPopupList::mouseReleaseEvent(QMouseEvent* e)
{
    // A drag that started on the box's button ends here, so the button's pressed look is cleared.
    // Its rectangle is shifted by the border width before repainting.
    QListWidget::mouseReleaseEvent(e);
    TdxfCustomComboBox* combo = m_window->Combo();
    if (combo->m_buttonPressed) {
        combo->m_buttonPressed = false;
        combo->update(combo->ButtonRect().Offset(TdxfCustomComboBox::kBorder, TdxfCustomComboBox::kBorder).ToQRect());
    }
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    const QModelIndex at = indexAt(pos);
    if (!at.isValid())
        return;
    const int row = at.row();
    // CheckRects holds viewport rectangles stored by DrawItem. A click on a row's check box
    // toggles it and keeps the list open; any other click chooses the row.
    if (combo->ShowCheckBoxes() && row < combo->CheckRects().Count()
        && combo->CheckRects().GetRect(row).Contains(pos.x(), pos.y())) {
        m_window->ToggleCheck(row);
        return;
    }
    m_window->SelectRow(row);
}

void TPopupList::mouseMoveEvent(QMouseEvent* e)
{
    QListWidget::mouseMoveEvent(e);
    const QModelIndex at = indexAt(e->position().toPoint());
    // The current row follows the mouse, which moves the focus rectangle and is the row Enter
    // chooses.
    if (at.isValid() && at.row() != currentRow())
        setCurrentRow(at.row());
}

void TPopupList::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no current row, SelectRow gets -1 and clears the box's selection.
        m_window->SelectRow(currentRow());
        e->accept();
        return;
    case Qt::Key_Escape:
        m_window->Combo()->CloseUp();
        e->accept();
        return;
    default:
        QListWidget::keyPressEvent(e);
    }
}

// --- TPopupWindow --------------------------------------------------------

TPopupWindow::TPopupWindow(TdxfCustomComboBox* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_combo(owner)
{
    // Shown without activation, so the box's window keeps focus while the list is open.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // The minimum size binds the grip only (see mouseMoveEvent): a list cut
    // at the screen edge may be smaller.
    m_list = new TPopupList(this);
    // Below the last row the list shows the box's colour.
    QPalette pal = m_list->viewport()->palette();
    // The viewport base takes the box's colour; with auto-fill on it shows below the last row.
    pal.setColor(QPalette::Base, owner->Color());
    m_list->viewport()->setPalette(pal);
    m_list->viewport()->setAutoFillBackground(true);
    m_list->viewport()->setMouseTracking(true);
}

TPopupWindow::~TPopupWindow()
{
    // Removes the watch only if this window is still the watched one.
    PopupMouseHook::Instance()->Remove(this);
}

void TPopupWindow::Show()
{
    // Watch first, then the corner and layout, so the bar is placed before the window appears.
    PopupMouseHook::Instance()->Install(this);
    UpdateCorner();
    LayoutParts();
    show();
}

void TPopupWindow::Hide(bool refocus)
{
    // The mouse grab is released even when the window is already hidden.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    if (isVisible()) {
        hide();
        PopupMouseHook::Instance()->Remove(this);
        // Callers that pass refocus=false keep the focus where it is.
        if (m_combo && refocus)
            m_combo->Edit()->setFocus(Qt::OtherFocusReason);
    }
}

TRect TPopupWindow::BarRect() const
{
    // The 1-pixel frame is left out, so the bar lies inside it.
    const TRect w{1, 1, width() - 1, height() - 1};
    if (BarAtTop(m_corner))
        return {w.Left, w.Top, w.Right, w.Top + kBarHeight};
    return {w.Left, w.Bottom - kBarHeight, w.Right, w.Bottom};
}

void TPopupWindow::UpdateCorner()
{
    // During a grip drag the corner stays fixed; a change mid-drag would swap which edges follow
    // the mouse. The release handler updates it.
    if (m_sizing)
        return;
    // Placement as the box computes it, then the corner away from the box.
    const QPoint p = m_combo->mapToGlobal(QPoint(0, 0));
    // The box's placement is recomputed from its popup size, not read from the window's current
    // geometry.
    const TRect r = GetPopupRect(p, TRect{0, 0, m_combo->PopupWidth(), m_combo->PopupHeight()}, m_combo->height());
    const TRect box{p.x(), p.y(), p.x() + m_combo->width(), p.y() + m_combo->height()};
    m_corner = GetCornerForRects(box, r);
}

void TPopupWindow::LayoutParts()
{
    const TRect bar = BarRect();
    m_closeRect = CloseButtonRect(bar, m_corner);
    if (m_combo->ResizePopup()) {
        // The hit area is 2 pixels larger on each side than the drawn grip, then cut back to the
        // bar's height.
        TRect g = SizeGripRect(bar, m_corner).Inflated(2, 2);
        g.Top = qMax(g.Top, bar.Top);
        g.Bottom = qMin(g.Bottom, bar.Bottom);
        m_gripRect = g;
    } else {
        m_gripRect = {};
    }
    // The list fills the rest, inside the frame and clear of the bar and its dividing line.
    if (BarAtTop(m_corner))
        m_list->setGeometry(1, 1 + kBarArea, width() - 2, height() - 2 - kBarArea);
    else
        m_list->setGeometry(1, 1, width() - 2, height() - 2 - kBarArea);
    update();
}

void TPopupWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    UpdateCorner();
    LayoutParts();
}

void TPopupWindow::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    UpdateCorner();
    LayoutParts();
}

void TPopupWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    hvkctl::FrameRect(p, TRect{0, 0, width(), height()}, colors::WindowFrame);
    const TRect bar = BarRect();
    p.fillRect(bar.ToQRect(), colors::BtnFace);
    // The line between the bar and the rows.
    if (BarAtTop(m_corner))
        p.fillRect(QRect(bar.Left, bar.Bottom, bar.Width(), 1), colors::WindowFrame);
    else
        p.fillRect(QRect(bar.Left, bar.Top - 1, bar.Width(), 1), colors::WindowFrame);

    if (m_combo->ResizePopup()) {
        const TRect g = SizeGripRect(bar, m_corner);
        // The grip is drawn for the bottom-right corner. It is mirrored sideways for left corners
        // and upside down when the bar is at the top.
        QImage grip(g.Width(), g.Height(), QImage::Format_RGB32);
        {
            QPainter gp(&grip);
            hvkctl::DrawSizeGrip(gp, TRect{0, 0, g.Width(), g.Height()});
        }
        // Its ridges point to the window's outer corner.
        const bool left = m_corner == coTopLeft || m_corner == coBottomLeft;
        grip = grip.mirrored(left, BarAtTop(m_corner));
        p.drawImage(g.Left, g.Top, grip);
    }

    // The close button: a raised or sunken ring when hot, the cross inside.
    const bool hot = m_closeHot || m_closePressed;
    const bool pressed = m_closeHot && m_closePressed;
    TRect r = m_closeRect;
    if (hot)
        hvkctl::DrawEdge(p, r, pressed ? hvkctl::Edge::SunkenOuter : hvkctl::Edge::RaisedInner);
    else
        hvkctl::FrameRect(p, r, colors::BtnFace);
    hvkctl::DrawCloseCross(p, r.Inflated(-1, -1), pressed);
}

void TPopupWindow::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    // A grip press starts sizing; each move measures its offset from this start point and start
    // geometry.
    if (m_combo->ResizePopup() && m_gripRect.Contains(pos.x(), pos.y())) {
        m_sizing = true;
        m_sizeStartGlobal = e->globalPosition().toPoint();
        m_sizeStartGeometry = geometry();
        return;
    }
    // A press elsewhere clears the hover state, so a later release does not close.
    m_closeHot = m_closeRect.Contains(pos.x(), pos.y());
    if (m_closeHot) {
        m_closePressed = true;
        update();
    }
}

void TPopupWindow::mouseMoveEvent(QMouseEvent* e)
{
    QWidget::mouseMoveEvent(e);
    const QPoint pos = e->position().toPoint();
    if (m_sizing) {
        // Example, coBottomRight, start left 100 right 299, min width 150: moving 100 left gives
        // right 199, but the limit 100+150-1 = 249 wins, so the width stays 150.
        const QPoint d = e->globalPosition().toPoint() - m_sizeStartGlobal;
        QRect g = m_sizeStartGeometry;
        const int minW = m_combo->MinPopupWidth(), minH = m_combo->MinPopupHeight();
        const bool left = m_corner == coTopLeft || m_corner == coBottomLeft;
        const bool top = BarAtTop(m_corner);
        // The edges at the grip's corner move; the opposite ones stay.
        if (left)
            g.setLeft(qMin(g.left() + d.x(), g.right() + 1 - minW));
        else
            g.setRight(qMax(g.right() + d.x(), g.left() + minW - 1));
        if (top)
            g.setTop(qMin(g.top() + d.y(), g.bottom() + 1 - minH));
        else
            g.setBottom(qMax(g.bottom() + d.y(), g.top() + minH - 1));
        setGeometry(g);
        return;
    }
    const bool onGrip = m_combo->ResizePopup() && m_gripRect.Contains(pos.x(), pos.y());
    if (onGrip) {
        // Top-left and bottom-right take the falling diagonal; the other two take the rising one.
        const bool diag = m_corner == coTopLeft || m_corner == coBottomRight;
        setCursor(diag ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else {
        unsetCursor();
    }
    // Over the grip the close button never turns hot.
    const bool hot = !onGrip && m_closeRect.Contains(pos.x(), pos.y());
    if (hot != m_closeHot) {
        m_closeHot = hot;
        update();
    }
}

void TPopupWindow::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    // Sizing ends, then the corner is recomputed and may move for the new geometry.
    if (m_sizing) {
        m_sizing = false;
        UpdateCorner();
        LayoutParts();
        return;
    }
    // The close fires only if the release is still over the button, so dragging off it cancels.
    if (m_closePressed) {
        m_closePressed = false;
        const QPoint pos = e->position().toPoint();
        m_closeHot = m_closeRect.Contains(pos.x(), pos.y());
        if (m_closeHot)
            m_combo->CloseUp();
        else
            update();
    }
}

void TPopupWindow::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    // While the button is held the hot state stays, so returning and releasing still closes.
    if (m_closeHot && !m_closePressed) {
        m_closeHot = false;
        update();
    }
}

// --- rows ----------------------------------------------------------------

int TPopupWindow::MeasureItem(int row) const
{
    const TdxfCustomComboBox* c = m_combo;
    // Font height, 4 more with check boxes, at least the image height plus 2, and 3 more for the
    // last recent row's double line; OnMeasureItem may then change it.
    int h = QFontMetrics(m_list->font()).height();
    if (c->ShowCheckBoxes())
        h += 4;
    if (c->Images())
        h = qMax(h, c->Images()->Height() + 2);
    const int mruCount = int(c->MRUList().size());
    if (row == mruCount - 1)
        h += 3;
    // The hook gets the item index, not the row, plus whether the row is recent or the last recent
    // one.
    if (c->OnMeasureItem)
        c->OnMeasureItem(m_combo, dxfcombo::RowToItem(c->MRUList(), row), row < mruCount, row == mruCount - 1, h);
    return h;
}

void TPopupWindow::DrawItem(QPainter& canvas, int row, const QRect& rect, int state)
{
    TdxfCustomComboBox* c = m_combo;
    if (row < 0)
        return;
    const QList<int>& mru = c->MRUList();
    const int mruCount = int(mru.size());
    const bool inMru = row < mruCount, lastMru = row == mruCount - 1;
    const int item = dxfcombo::RowToItem(mru, row);
    int imageIndex = c->GetImageIndex(item);
    bool checked = c->GetChecked(item);
    QString text = c->Items().value(item);
    // Recent rows use the recent colour; a selected row takes the highlight instead.
    QColor color = inMru ? c->MRUListColor() : c->Color();
    if (state & odSelected)
        color = colors::Highlight;
    bool done = true;

    const int w = rect.width(), h = rect.height();
    if (w <= 0 || h <= 0)
        return;
    // The row is drawn into the buffer from DrawBmp and copied to the canvas in one step; only its
    // top-left w by h part is used.
    QImage& bmp = dxfres::DrawBmp(w, h);
    QPainter p(&bmp);
    QFont font = m_list->font();
    p.setFont(font);
    TRect r2{0, 0, w, h};
    p.fillRect(r2.ToQRect(), c->Color());
    // The hook may change the image, check mark, text, colour and font; the font is reapplied so
    // the default drawing uses it.
    if (c->OnDrawItem) {
        c->OnDrawItem(c, item, inMru, lastMru, imageIndex, checked, state, text, p, r2, color, font, done);
        p.setFont(font);
    }
    // r3 leaves out the 3 pixels under the last recent row.
    TRect r3{0, 0, w, lastMru ? h - 3 : h};
    if (done) {
        // Whatever the hook painted is covered again before the default drawing.
        p.fillRect(r2.ToQRect(), c->Color());
        r2 = {0, 0, w, r3.Height()};
        p.fillRect(r2.ToQRect(), color);
        int x = 0;
        if (TImageList* images = c->Images()) {
            x = images->Width();
            if (imageIndex >= 0 && imageIndex < images->Count())
                images->Draw(p, 1, (r3.Height() - images->Height()) / 2, imageIndex);
        }
        if (c->ShowCheckBoxes()) {
            const int s = c->CheckBoxStyle() != 0 ? dxfcombo::CustomCheckSize() : dxfcombo::SystemCheckSize();
            const int m = (r2.Height() - s) / 2;
            const TRect cr{x + 3, r2.Top + m, x + 3 + s, r2.Bottom - m};
            if (c->CheckBoxStyle() == 0) {
                hvkctl::DrawPlainCheckBox(p, cr, checked);
            } else {
                // Frames of the strip: each style owns four, the first two
                // are unchecked and checked.
                const QImage& strip = dxfres::CBBmp();
                // Example: style 2, checked, gives frame 4*1+1 = 5; frames are squares as wide as
                // the strip is high, so it starts at x = 5*side.
                const int f = 4 * (c->CheckBoxStyle() - 1) + (checked ? 1 : 0);
                const int side = strip.height();
                QImage frame = strip.copy(f * side, 0, side, side).convertToFormat(QImage::Format_ARGB32);
                // The colour of the frame's bottom-left pixel becomes fully transparent wherever
                // it occurs.
                const QRgb key = frame.pixel(0, side - 1) & 0xFFFFFF;
                for (int y = 0; y < frame.height(); ++y) {
                    auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
                    for (int xx = 0; xx < frame.width(); ++xx)
                        if ((line[xx] & 0xFFFFFF) == key)
                            line[xx] = 0;
                }
                p.drawImage(cr.ToQRect(), frame);
            }
            x += s + 6;
            // Stored in viewport coordinates, as the list's release handler tests them.
            c->CheckRects().SetRect(row, cr.Offset(rect.left(), rect.top()));
        }
        const QColor textColor = (state & odSelected) ? colors::HighlightText : QColor(Qt::black);
        p.setPen(textColor);
        const QFontMetrics fm(font);
        // The wrapped text is elided to its width times the number of whole lines; width 100,
        // height 30 and line spacing 14 allow 200 pixels.
        if (c->MultiLineText()) {
            TRect t = r2.Inflated(-2, -2);
            t.Left += x + 1;
            p.drawText(t.ToQRect(), Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop,
                       fm.elidedText(text, Qt::ElideRight, t.Width() * qMax(1, t.Height() / fm.lineSpacing())));
        } else {
            // A single line is centred vertically in the row area.
            const int ty = (r2.Top + r2.Bottom - fm.height()) / 2;
            p.drawText(r2.Left + x + 3, ty + fm.ascent(), text);
        }
        if (lastMru) {
            // The double line under the recent rows.
            p.fillRect(QRect(0, r2.Bottom, w, 1), Qt::black);
            p.fillRect(QRect(0, r2.Bottom + 2, w, 1), Qt::black);
        }
    }
    p.end();
    canvas.drawImage(rect.topLeft(), bmp, QRect(0, 0, w, h));
    // The focus rectangle is drawn on the canvas after the copy, over the finished row.
    if (state & odFocused)
        hvkctl::DrawFocusRect(canvas, TRect::Of(rect));
}

void TPopupWindow::ToggleCheck(int row)
{
    TdxfCustomComboBox* c = m_combo;
    const QList<int>& mru = c->MRUList();
    const int mruCount = int(mru.size());
    const int item = dxfcombo::RowToItem(mru, row);
    c->SetChecked(item, !c->GetChecked(item));
    QWidget* vp = m_list->viewport();
    vp->update(c->CheckRects().GetRect(row).ToQRect());
    // The other row showing the same item.
    const int twin = row < mruCount ? mruCount + item : int(mru.indexOf(item));
    if (twin >= 0 && twin != row)
        vp->update(c->CheckRects().GetRect(twin).ToQRect());
}

void TPopupWindow::SelectRow(int row)
{
    TdxfCustomComboBox* c = m_combo;
    // Row -1 clears the box's selection; either way the list closes.
    c->SetItemIndex(row >= 0 ? dxfcombo::RowToItem(c->MRUList(), row) : -1);
    c->CloseUp();
}

void TPopupWindow::TrackAt(const QPoint& global)
{
    const QPoint pos = m_list->viewport()->mapFromGlobal(global);
    const QModelIndex at = m_list->indexAt(pos);
    // Only points inside the visible viewport count; elsewhere the current row stays.
    if (at.isValid() && m_list->viewport()->rect().contains(pos))
        m_list->setCurrentRow(at.row());
}

// Returns false outside the viewport or below the last row, and the list stays open.
bool TPopupWindow::ReleaseAt(const QPoint& global)
{
    const QPoint pos = m_list->viewport()->mapFromGlobal(global);
    if (!m_list->viewport()->rect().contains(pos))
        return false;
    const QModelIndex at = m_list->indexAt(pos);
    if (!at.isValid())
        return false;
    SelectRow(at.row());
    return true;
}
