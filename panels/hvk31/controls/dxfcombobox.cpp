/*
 * A combo box made of a frameless TValueEdit child inside a self-painted sunken frame. The frame
 * holds a drop-down button, an optional item image and, in the drop-down-list style, text painted
 * here instead of by the edit. Each item is text plus an int into which PackItemData packs an
 * image index and a checked flag. Opening builds a TPopupWindow whose rows are the recently used
 * items followed by every item; RowToItem and ItemToRow translate between the two. The edit passes
 * each key press to KeyDown first and each release to EditKeyUp, which does type-ahead and
 * completion. Layout waits for Loaded while m_creating is set, and a file-wide pointer lets a
 * newly opened list close another box's list first.
 */
#include "panels/hvk31/controls/dxfcombobox.h"

#include "framework/controls/basic/dxfres.h"
#include "panels/hvk31/controls/dxfpopupwindow.h"
#include "panels/hvk31/controls/dxfresimages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using hvkctl::TRect;
namespace colors = hvkctl::colors;

namespace {
// The list window now shown (one per process).
QPointer<TPopupWindow> g_currentPopup;
} // namespace

namespace dxfcombo {

// The same 13 pixels as the box drawn by DrawPlainCheckBox.
int SystemCheckSize() { return 13; }

int CustomCheckSize()
{
    const QImage& strip = dxfres::CBBmp();
    // Without the bitmap strip, the custom size falls back to the plain one.
    return strip.isNull() ? SystemCheckSize() : strip.height();
}

void MruPushFront(QList<int>& mru, int index)
{
    // Prepends, then drops the first older copy. Example: [4,2,7] with 2 becomes [2,4,2,7], then
    // [2,4,7]. Only one copy is removed, so the list stays free of duplicates only if it was
    // before.
    mru.prepend(index);
    for (int i = 1; i < mru.size(); ++i)
        if (mru[i] == index) {
            mru.removeAt(i);
            break;
        }
}

void MruTrim(QList<int>& mru, int count)
{
    // A negative count empties the list.
    while (mru.size() > qMax(0, count))
        mru.removeLast();
}

int RowToItem(const QList<int>& mru, int row)
{
    // Rows 0..mru.size()-1 are recently used entries; later rows are the full item list shifted by
    // mru.size(). Example: with mru [5,1], row 0 is item 5 and row 3 is item 1.
    return row < mru.size() ? mru[row] : row - int(mru.size());
}

int ItemToRow(const QList<int>& mru, int item)
{
    const int at = int(mru.indexOf(item));
    // An item in the recently used part is found at that row, not at its second row in the full
    // list.
    return at >= 0 ? at : item + int(mru.size());
}

int FindItemByPrefix(const QStringList& items, const QString& s)
{
    // Case-insensitive through toUpper, and the first match wins. An empty s matches item 0 when
    // there is one.
    const QString key = s.toUpper();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].size() >= s.size() && items[i].left(s.size()).toUpper() == key)
            return i;
    return -1;
}

int FindItemExact(const QStringList& items, const QString& s)
{
    // Case-sensitive; with duplicates the first one is returned, and -1 when there is none.
    return int(items.indexOf(s));
}

} // namespace dxfcombo

using namespace dxfcombo;

// --- TdxfRectsList -------------------------------------------------------

void TdxfRectsList::SetRect(int index, const TRect& r)
{
    if (index < 0)
        return;
    // Gaps before index are filled with copies of r. Example: SetRect(2, r) on an empty list gives
    // three copies of r.
    while (m_rects.size() <= index)
        m_rects.append(r);
    m_rects[index] = r;
}

TRect TdxfRectsList::GetRect(int index) const
{
    // An index out of range gives an empty rect.
    return index >= 0 && index < m_rects.size() ? m_rects[index] : TRect{};
}

// --- TValueEdit ----------------------------------------------------------

TValueEdit::TValueEdit(TdxfCustomComboBox* combo) : QLineEdit(combo), m_combo(combo)
{
    setFrame(false);
    move(2, 2);
    // Fires for programmatic setText as well as for typing, so SetItemIndex and ChangeItems also
    // emit change.
    connect(this, &QLineEdit::textChanged, combo, [combo] { emit combo->change(); });
}

void TValueEdit::SetUpdateState(bool updating)
{
    setUpdatesEnabled(!updating);
    if (!updating)
        update();
}

void TValueEdit::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    // KeyDown takes key by reference and may set it to 0 to consume it. Return, Enter, Escape, Up
    // and Down are swallowed even when it does not, so the line edit never sees them.
    m_combo->KeyDown(key, e->modifiers());
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
        key = 0;
        break;
    default:
        break;
    }
    if (key == 0) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TValueEdit::keyReleaseEvent(QKeyEvent* e)
{
    QLineEdit::keyReleaseEvent(e);
    // Auto-repeat releases are skipped, so EditKeyUp runs only on a release that is not marked
    // auto-repeat.
    if (e->isAutoRepeat())
        return;
    m_combo->EditKeyUp(e->key());
}

void TValueEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // The drop-down-list style paints its text highlighted only while focused, so the text area
    // must be repainted.
    if (m_combo->Style() == dcsDropDownList)
        m_combo->InvalidateEditRect();
}

void TValueEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (m_combo->Style() == dcsDropDownList)
        m_combo->InvalidateEditRect();
    // Losing the focus closes the list (the list itself never takes it),
    // and the focus stays where it went.
    if (m_combo->DroppedDown() && e->reason() != Qt::ActiveWindowFocusReason
        && e->reason() != Qt::PopupFocusReason)
        m_combo->CloseList(false);
}

void TValueEdit::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    // Only a release inside the edit counts as a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit m_combo->click();
}

void TValueEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    emit m_combo->dblClick();
}

// --- TdxfCustomComboBox: construction and layout -------------------------

TdxfCustomComboBox::TdxfCustomComboBox(QWidget* parent) : QWidget(parent)
{
    m_edit = new TValueEdit(this);
    // Focus lands on the edit, which is why paintEvent checks both the box and the edit for focus.
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    resize(145, height());
    m_popupHeight = 150;
    // The popup width starts at the box width, but is at least 100.
    m_popupWidth = qMax(width(), 100);
    m_color = colors::Window;
    m_mruListColor = colors::Window;
    // The edit's default maximum of 32767 is stored as 0, meaning no limit; SetMaxLength maps it
    // back.
    m_maxLength = m_edit->maxLength() >= 32767 ? 0 : m_edit->maxLength();
    m_popupFont = font();
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, m_color);
    m_edit->setPalette(pal);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Starts with no selection and an empty edit.
    SetItemIndex(-1);
}

TdxfCustomComboBox::~TdxfCustomComboBox()
{
    // The list is deleted at once here. The shared pointer is cleared first if it still names this
    // list.
    if (m_popup) {
        if (g_currentPopup == m_popup)
            g_currentPopup = nullptr;
        delete m_popup.data();
    }
}

TPopupWindow* TdxfCustomComboBox::CurrentPopup() { return g_currentPopup; }

void TdxfCustomComboBox::Loaded()
{
    // The layout skipped during construction runs here, on the first show.
    m_creating = false;
    if (!m_resizeHeight)
        AdjustHeight();
    UpdateImageRect();
    UpdateEditBounds();
    m_currentImageIndex = GetImageIndex(m_itemIndex);
    InvalidateImage();
}

void TdxfCustomComboBox::showEvent(QShowEvent* e)
{
    if (m_creating)
        Loaded();
    QWidget::showEvent(e);
}

void TdxfCustomComboBox::AdjustHeight()
{
    if (m_resizeHeight)
        return;
    // Font height plus 8; EditTextHeight is that height minus 6. Example: a font height of 13
    // gives a 21-pixel box and a 15-pixel text row.
    const int h = 8 + QFontMetrics(font()).height();
    setFixedHeight(h);
}

int TdxfCustomComboBox::EditTextHeight() const { return 8 + QFontMetrics(font()).height() - 6; }

void TdxfCustomComboBox::UpdateImageRect()
{
    if (m_images && m_images->Height() > 0) {
        const int H = height();
        // The image is scaled down to at most the inner height less 8, keeping its aspect ratio.
        // Example: 16x16 images in a 21-pixel box give a = 13, w = 13 and the rect {2,2,15,15}.
        const int a = qMin(m_images->Height(), H - 8);
        const int w = int(a * double(m_images->Width()) / m_images->Height());
        m_imageRect = {2, (H - a) / 2 - 2, w + 2, a + (H - a) / 2 - 2};
    } else {
        m_imageRect = {};
    }
}

void TdxfCustomComboBox::UpdateEditBounds()
{
    const int h = EditTextHeight();
    // Coordinates are inside the border. Example: height 21 and h 15 give Top 2 and Bottom 17.
    m_editRect.Top = (height() - h - 6) / 2 + 2;
    m_editRect.Bottom = m_editRect.Top + h;
    m_editRect.Right = width() - m_buttonWidth - 6;
    m_editRect.Left = m_images && m_showImage ? m_imageRect.Right + 2 : 2;
    if (m_style == dcsDropDownList) {
        if (m_multiLine) {
            m_editRect.Top = 2;
            m_editRect.Bottom = height() - 4;
        }
        // In the list style the edit is shrunk to nothing and paintEvent draws the text; the edit
        // still holds the focus and gets the keys.
        m_edit->setGeometry(0, 0, 0, 0);
    } else {
        // Moved to widget coordinates by adding kBorder, as every inner rect is before update or
        // setGeometry.
        m_edit->setGeometry(m_editRect.Offset(kBorder, kBorder).ToQRect());
    }
}

void TdxfCustomComboBox::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // While m_creating is set, layout waits for Loaded.
    if (m_creating)
        return;
    if (!m_resizeHeight)
        AdjustHeight();
    UpdateImageRect();
    UpdateEditBounds();
}

void TdxfCustomComboBox::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    switch (e->type()) {
    case QEvent::FontChange:
        if (!m_creating && !m_resizeHeight)
            AdjustHeight();
        m_edit->setFont(font());
        // The list follows the box font only when no popup font was set through
        // SetPopupWindowFont.
        if (m_droppedDown && m_popup && !m_popupFontSet)
            m_popup->List()->setFont(font());
        if (!m_popupFontSet)
            m_popupFont = font();
        UpdateEditBounds();
        update();
        break;
    case QEvent::EnabledChange:
        m_edit->setEnabled(isEnabled());
        // Repaints the button so DrawComboButton greys or restores the arrow.
        update(ButtonRect().Offset(kBorder, kBorder).ToQRect());
        break;
    default:
        break;
    }
}

TRect TdxfCustomComboBox::ButtonRect() const
{
    // In inner coordinates: a column m_buttonWidth wide that ends 4 pixels before the right edge.
    return {width() - 4 - m_buttonWidth, 0, width() - 4, height() - 4};
}

void TdxfCustomComboBox::InvalidateImage()
{
    if (m_images)
        update(m_imageRect.Offset(kBorder, kBorder).ToQRect());
}

void TdxfCustomComboBox::InvalidateEditRect()
{
    // The same rect that paintEvent fills and frames for focus in the list style.
    TRect r = m_editRect.Inflated(1, 1);
    r.Bottom -= 2;
    update(r.Offset(kBorder, kBorder).ToQRect());
}

// --- properties ----------------------------------------------------------

void TdxfCustomComboBox::SetStyle(TdxfComboBoxStyle style)
{
    m_style = style;
    // Only the free-typing style allows editing.
    m_edit->setReadOnly(style == dcsDropDownList);
    UpdateEditBounds();
    update();
}

void TdxfCustomComboBox::SetSorted(bool on)
{
    if (on && !m_sorted) {
        // Switching on sorts the existing items once, case-insensitively and stably. Switching off
        // leaves their order as it is.
        std::stable_sort(m_items.begin(), m_items.end(), [](const Entry& a, const Entry& b) {
            return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
        });
        m_sorted = on;
        ChangeItems();
        return;
    }
    m_sorted = on;
}

void TdxfCustomComboBox::SetMultiLineText(bool on)
{
    if (on == m_multiLine)
        return;
    m_multiLine = on;
    UpdateEditBounds();
    update();
}

void TdxfCustomComboBox::SetImages(TImageList* images)
{
    if (m_images)
        disconnect(m_images, nullptr, this, nullptr);
    m_images = images;
    if (images) {
        connect(images, &TImageList::changed, this, &TdxfCustomComboBox::ImageListChange);
        // If the image list is destroyed first, the box drops it and lays out without an image.
        connect(images, &QObject::destroyed, this, [this] {
            m_images = nullptr;
            UpdateImageRect();
            UpdateEditBounds();
            update();
        });
    }
    if (!m_creating)
        ImageListChange();
}

void TdxfCustomComboBox::ImageListChange()
{
    UpdateImageRect();
    UpdateEditBounds();
    update();
}

void TdxfCustomComboBox::SetShowImage(bool on)
{
    if (on == m_showImage)
        return;
    m_showImage = on;
    UpdateEditBounds();
    update();
}

void TdxfCustomComboBox::SetCheckBoxStyle(int style)
{
    const QImage& strip = dxfres::CBBmp();
    // The strip holds four square cells per style, so its width divided by four heights counts the
    // styles. Example: 208x13 gives 4, so style is clamped to 0..4; with no strip it is 0.
    const int styles = strip.isNull() || strip.height() <= 0 ? 0 : strip.width() / (4 * strip.height());
    m_checkBoxStyle = qBound(0, style, styles);
}

void TdxfCustomComboBox::SetPopupWidth(int w)
{
    // A request below the minimum is ignored, not raised to it.
    if (w != m_popupWidth && w >= m_minPopupWidth)
        m_popupWidth = w;
}

void TdxfCustomComboBox::SetPopupHeight(int h)
{
    if (h != m_popupHeight && h >= m_minPopupHeight)
        m_popupHeight = h;
}

void TdxfCustomComboBox::SetMinPopupWidth(int w)
{
    if (w < 0)
        return;
    m_minPopupWidth = w;
    // Raising the minimum also enlarges the current size to it.
    if (m_popupWidth < w)
        m_popupWidth = w;
}

void TdxfCustomComboBox::SetMinPopupHeight(int h)
{
    if (h < 0)
        return;
    m_minPopupHeight = h;
    if (m_popupHeight < h)
        m_popupHeight = h;
}

void TdxfCustomComboBox::SetResizeHeight(bool on)
{
    m_resizeHeight = on;
    if (on) {
        // Lifts the fixed height that AdjustHeight sets, so the box can be resized freely.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    AdjustHeight();
    UpdateEditBounds();
    update();
}

void TdxfCustomComboBox::SetPopupWindowFont(const QFont& f)
{
    m_popupFont = f;
    m_popupFontSet = true;
}

void TdxfCustomComboBox::SetMaxLength(int n)
{
    if (n < 0)
        return;
    m_maxLength = n;
    // 0 means no limit and maps to the edit's 32767.
    m_edit->setMaxLength(n == 0 ? 32767 : n);
}

void TdxfCustomComboBox::SetColor(const QColor& c)
{
    m_color = c;
    QPalette pal = m_edit->palette();
    // The edit's base colour follows the painted background.
    pal.setColor(QPalette::Base, c);
    m_edit->setPalette(pal);
    update();
}

// --- items ---------------------------------------------------------------

QStringList TdxfCustomComboBox::Items() const
{
    QStringList out;
    out.reserve(m_items.size());
    for (const Entry& e : m_items)
        out.append(e.text);
    return out;
}

void TdxfCustomComboBox::SetItems(const QStringList& items)
{
    m_items.clear();
    for (const QString& s : items) {
        // A sorted list inserts each string at its place. Data starts at 0.
        if (m_sorted)
            m_items.insert(SortedPosition(s), Entry{s, 0});
        else
            m_items.append(Entry{s, 0});
    }
    ChangeItems();
}

int TdxfCustomComboBox::SortedPosition(const QString& text) const
{
    int lo = 0, hi = int(m_items.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        // An upper bound: texts equal when case is ignored go after the existing ones. Example:
        // inserting "b" into ["a","B","c"] returns 2.
        if (QString::compare(m_items[mid].text, text, Qt::CaseInsensitive) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int TdxfCustomComboBox::AddItem(const QString& text, int data)
{
    const int at = m_sorted ? SortedPosition(text) : int(m_items.size());
    // Returns where the item went, which is not the end when the list is sorted.
    m_items.insert(at, Entry{text, data});
    ChangeItems();
    return at;
}

void TdxfCustomComboBox::InsertItem(int index, const QString& text, int data)
{
    // index may equal the count, to append. This ignores sorting.
    if (index < 0 || index > m_items.size())
        return;
    m_items.insert(index, Entry{text, data});
    ChangeItems();
}

void TdxfCustomComboBox::DeleteItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    ChangeItems();
}

void TdxfCustomComboBox::ClearItems()
{
    m_items.clear();
    ChangeItems();
}

void TdxfCustomComboBox::SetItemText(int index, const QString& text)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index].text = text;
    ChangeItems();
}

int TdxfCustomComboBox::ItemData(int index) const
{
    // 0 for an index out of range.
    return index >= 0 && index < m_items.size() ? m_items[index].data : 0;
}

void TdxfCustomComboBox::SetItemData(int index, int data)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index].data = data;
    ChangeItems();
}

int TdxfCustomComboBox::GetImageIndex(int index) const
{
    if (index < 0 || index >= m_items.size())
        return -1;
    return ImageIndexOfData(m_items[index].data);
}

void TdxfCustomComboBox::SetImageIndex(int index, int value)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Repacks the data, keeping the checked flag.
    SetItemData(index, PackItemData(value, GetChecked(index)));
}

bool TdxfCustomComboBox::GetChecked(int index) const
{
    if (index < 0 || index >= m_items.size())
        return false;
    return CheckedOfData(m_items[index].data);
}

void TdxfCustomComboBox::SetChecked(int index, bool value)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Keeps the image index and changes only the flag.
    SetItemData(index, PackItemData(GetImageIndex(index), value));
}

void TdxfCustomComboBox::ChangeItems()
{
    // Runs after every item change. With no selection the edit text is left alone.
    if (m_itemIndex == -1)
        return;
    if (m_itemIndex < m_items.size()) {
        const QString before = m_edit->text();
        m_edit->setText(m_items[m_itemIndex].text);
        // LastText follows, so EditKeyUp does not take the refresh for typing.
        m_edit->LastText = m_edit->text();
        const int image = GetImageIndex(m_itemIndex);
        if (image != m_currentImageIndex) {
            m_currentImageIndex = image;
            InvalidateImage();
        }
        // The list style paints the text itself, so a changed text needs a repaint.
        if (m_edit->text() != before)
            update();
    } else {
        // The selection fell past the end after a deletion, so it is cleared.
        SetItemIndex(-1);
    }
}

// --- selection -----------------------------------------------------------

void TdxfCustomComboBox::SetItemIndex(int value)
{
    // Only -1..count-1 are accepted; any other value is ignored and the old selection kept.
    if (value >= m_items.size() || value < -1)
        return;
    m_itemIndex = value;
    if (value == -1) {
        m_edit->setText(QString());
    } else if (!m_droppedDown) {
        m_edit->setText(m_items[value].text);
        m_edit->LastText = m_edit->text();
    } else {
        // A choice made while the list is open passes through OnCloseUp, which may change the
        // shown text, and moves the item to the front of the recently used list. Trimming that
        // list waits for the next FillPopupList.
        QString s = m_items[value].text;
        if (OnCloseUp)
            OnCloseUp(this, s);
        m_edit->setText(s);
        m_edit->LastText = s;
        MruPushFront(m_mru, value);
    }
    if (m_style == dcsDropDownList)
        InvalidateEditRect();
    m_currentImageIndex = GetImageIndex(m_itemIndex);
    InvalidateImage();
}

QString TdxfCustomComboBox::Text() const { return m_edit->text(); }

void TdxfCustomComboBox::SetText(const QString& value)
{
    // An exact, case-sensitive match selects that item. Otherwise the selection is cleared first,
    // which empties the edit, and then the free text is set.
    const int at = FindItemExact(Items(), value);
    if (at < 0) {
        SetItemIndex(-1);
        m_edit->setText(value);
        m_edit->LastText = value;
    } else {
        SetItemIndex(at);
    }
}

void TdxfCustomComboBox::InsertInMRUList(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    MruPushFront(m_mru, index);
    // Trimmed at once to m_mruListCount.
    MruTrim(m_mru, m_mruListCount);
}

// --- drop-down -----------------------------------------------------------

void TdxfCustomComboBox::FillPopupList()
{
    // Trimmed first, so the number of recently used rows matches what RowToItem and ItemToRow
    // assume.
    MruTrim(m_mru, m_mruListCount);
    QListWidget* list = m_popup->List();
    list->clear();
    auto add = [&](int item) {
        auto* row = new QListWidgetItem(m_items[item].text);
        // Each row carries the item's data, so the list can show its image and check.
        row->setData(Qt::UserRole, m_items[item].data);
        list->addItem(row);
    };
    // An item in the recently used list appears twice: once at the top and once at its own place.
    for (int item : std::as_const(m_mru))
        add(item);
    for (int i = 0; i < m_items.size(); ++i)
        add(i);
}

void TdxfCustomComboBox::DropDown()
{
    if (m_droppedDown)
        return;
    // One list window per process: another box's list closes first.
    if (g_currentPopup && g_currentPopup->Combo() != this)
        g_currentPopup->Combo()->CloseUp();
    // Emitted before the rows are built, so a handler can still change the items.
    emit dropDown();
    // The edit holds the focus while the list is open; its focus-out closes the list.
    m_edit->setFocus(Qt::OtherFocusReason);
    m_popup = new TPopupWindow(this);
    m_popup->List()->setFont(m_popupFontSet ? m_popupFont : font());
    FillPopupList();
    g_currentPopup = m_popup;
    const QPoint p = mapToGlobal(QPoint(0, 0));
    const TRect r = dxfpopup::GetPopupRect(p, TRect{0, 0, m_popupWidth, m_popupHeight}, height());
    // GetPopupRect returns the rect the list gets; its size is kept for the next opening.
    m_popupWidth = r.Width();
    m_popupHeight = r.Height();
    m_popup->setGeometry(r.ToQRect());
    // Set before Show, so events during showing see the list as open.
    m_droppedDown = true;
    m_popup->Show();
    // The current row is the selection's recently used row when it has one, else its place in the
    // full list.
    if (m_itemIndex != -1)
        m_popup->List()->setCurrentRow(ItemToRow(m_mru, m_itemIndex));
    if (m_style == dcsDropDownList)
        InvalidateEditRect();
}

void TdxfCustomComboBox::CloseList(bool refocus)
{
    if (!m_popup || !m_droppedDown)
        return;
    m_droppedDown = false;
    m_trackingIntoList = false;
    // The popup's size at closing, perhaps resized, is kept for the next opening.
    m_popupWidth = m_popup->width();
    m_popupHeight = m_popup->height();
    TPopupWindow* popup = m_popup;
    // Cleared before Hide, so a re-entrant call returns at the first check.
    m_popup = nullptr;
    popup->Hide(refocus);
    if (g_currentPopup == popup)
        g_currentPopup = nullptr;
    // The window may be the one whose event brought us here.
    popup->deleteLater();
    if (refocus)
        m_edit->setFocus(Qt::OtherFocusReason);
    if (m_style == dcsDropDownList)
        InvalidateEditRect();
    if (m_buttonPressed) {
        m_buttonPressed = false;
        update(ButtonRect().Offset(kBorder, kBorder).ToQRect());
    }
}

// --- keyboard ------------------------------------------------------------

void TdxfCustomComboBox::ToggleCheckOfCurrentRow()
{
    if (!m_popup)
        return;
    const int row = m_popup->List()->currentRow();
    if (row >= 0)
        m_popup->ToggleCheck(row);
}

void TdxfCustomComboBox::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Alt+Up, Alt+Down or plain F4 toggles the list. Shift, Control and Alt are the only modifiers
    // considered.
    if (((mods & Qt::AltModifier) && (key == Qt::Key_Up || key == Qt::Key_Down))
        || (key == Qt::Key_F4 && mods == Qt::NoModifier)) {
        key = 0;
        if (m_droppedDown)
            CloseUp();
        else
            DropDown();
        return;
    }
    if (key == Qt::Key_Escape && m_droppedDown) {
        CloseUp();
        key = 0;
        return;
    }
    if (m_droppedDown && m_popup) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // Navigation and Enter go to the list as plain presses, so modifiers are dropped.
            QKeyEvent forwarded(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(m_popup->List(), &forwarded);
            key = 0;
            return;
        }
        default:
            break;
        }
    }
    if (!m_droppedDown) {
        if (key == Qt::Key_Down) {
            // With the list closed, Down steps to the next item, and from no selection to item 0.
            // Up stops at item 0 and does nothing with no selection. Both keys are consumed even
            // at the ends.
            if (m_itemIndex < m_items.size() - 1)
                SetItemIndex(m_itemIndex + 1);
            key = 0;
            return;
        }
        if (key == Qt::Key_Up) {
            if (m_itemIndex > 0)
                SetItemIndex(m_itemIndex - 1);
            key = 0;
            return;
        }
    }
    // Space is not consumed here; the edit is read-only in this style, so it types nothing.
    if (key == Qt::Key_Space && mods == Qt::NoModifier && m_droppedDown && m_style == dcsDropDownList)
        ToggleCheckOfCurrentRow();
}

void TdxfCustomComboBox::EditKeyUp(int key)
{
    TValueEdit* e = m_edit;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_droppedDown)
        e->deselect();
    // Qt key codes for letters are upper-case ASCII, and the prefix search ignores case. While the
    // list is open, the full-list row is i plus the recently used count.
    if (m_style == dcsDropDownList && key >= 0x20 && key < 0x7F) {
        const int i = FindItemByPrefix(Items(), QString(QChar(key)));
        if (i >= 0) {
            if (m_droppedDown && m_popup)
                m_popup->List()->setCurrentRow(i + int(m_mru.size()));
            else
                SetItemIndex(i);
        }
    }
    if (e->text() != e->LastText && m_style == dcsDropDown) {
        QString t = Text();
        if (!m_autoSearch) {
            // Without auto-search the selection follows an exact match only. It is set directly,
            // so the typed text is not replaced.
            const int i = FindItemExact(Items(), t);
            m_itemIndex = i;
            m_currentImageIndex = GetImageIndex(i);
            InvalidateImage();
        } else {
            // Backspace first removed the selected, completed tail; chopping one more character
            // removes the typed character that was meant. Example: "ab" completed to "abcd" with
            // "cd" selected: Backspace leaves "ab", and the chop gives "a".
            if (key == Qt::Key_Backspace && e->LastSelLength > 0 && !t.isEmpty()) {
                t.chop(1);
                SetText(t);
            }
            int i = t.isEmpty() ? -1 : FindItemByPrefix(Items(), t);
            // Delete accepts an exact match only, so it does not complete again.
            if (key == Qt::Key_Delete)
                i = FindItemExact(Items(), t);
            if (i == -1) {
                m_itemIndex = -1;
                m_currentImageIndex = -1;
                InvalidateImage();
            } else if (m_droppedDown && m_popup) {
                m_popup->List()->setCurrentRow(i + int(m_mru.size()));
            } else {
                // Complete the typed beginning and leave the added tail
                // selected, the caret after what was typed.
                e->SetUpdateState(true);
                SetItemIndex(i);
                const int full = int(Text().size());
                // Selects from the end back to the typed length, leaving the caret there. Example:
                // "ab" completed to "abcd" selects "cd" through setSelection(4, -2).
                e->setSelection(full, -(full - int(t.size())));
                e->SetUpdateState(false);
            }
        }
    }
    // Kept for the next release: LastText detects typing, and LastSelLength tells whether
    // Backspace removed a completed tail.
    e->LastText = e->text();
    e->LastSelLength = int(e->selectedText().size());
}

// --- mouse ---------------------------------------------------------------

void TdxfCustomComboBox::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    // Taken here: passed on to the parent, the press would count as one
    // outside the list this very press opens.
    e->accept();
    m_edit->setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint c = e->position().toPoint() - QPoint(kBorder, kBorder);
    const bool onButton = ButtonRect().Contains(c.x(), c.y());
    // In the free-typing style only the button opens the list; in the list style the whole box
    // does.
    if (!onButton && m_style == dcsDropDown)
        return;
    if (onButton) {
        m_buttonPressed = true;
        // repaint rather than update, so the pressed button shows before the list opens.
        repaint(ButtonRect().Offset(kBorder, kBorder).ToQRect());
    }
    if (m_droppedDown) {
        CloseUp();
    } else {
        DropDown();
        // Lets a drag from the button into the list pick an item on release.
        m_trackingIntoList = true;
    }
}

void TdxfCustomComboBox::mouseReleaseEvent(QMouseEvent* e)
{
    m_buttonPressed = false;
    update(ButtonRect().Offset(kBorder, kBorder).ToQRect());
    const bool tracking = m_trackingIntoList;
    m_trackingIntoList = false;
    if (tracking && m_droppedDown && m_popup && e->button() == Qt::LeftButton
        && m_popup->ReleaseAt(e->globalPosition().toPoint()))
        return;
    QWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit click();
}

void TdxfCustomComboBox::mouseMoveEvent(QMouseEvent* e)
{
    QWidget::mouseMoveEvent(e);
    // During the press and drag, moves keep coming to the box; they are passed to the list in
    // global coordinates.
    if (m_droppedDown && m_popup && m_trackingIntoList)
        m_popup->TrackAt(e->globalPosition().toPoint());
}

// --- painting ------------------------------------------------------------

void TdxfCustomComboBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const TRect outer{0, 0, width(), height()};
    hvkctl::DrawClientEdge(p, outer);
    // From here on, all rects are in inner coordinates, matching ButtonRect, m_editRect and
    // m_imageRect.
    p.translate(kBorder, kBorder);
    p.fillRect(QRect(0, 0, width() - 2 * kBorder, height() - 2 * kBorder), m_color);
    hvkctl::DrawComboButton(p, ButtonRect(), m_buttonPressed, !isEnabled());

    if (m_images && m_itemIndex != -1 && m_showImage && m_currentImageIndex >= 0
        && m_currentImageIndex < m_images->Count()) {
        // When the image height equals the rect width, nothing is scaled. Otherwise the image is
        // drawn onto the background colour and that bitmap is scaled into the rect.
        if (m_images->Height() == m_imageRect.Width()) {
            m_images->Draw(p, m_imageRect.Left, m_imageRect.Top, m_currentImageIndex);
        } else {
            QImage scratch(m_images->Width(), m_images->Height(), QImage::Format_ARGB32_Premultiplied);
            scratch.fill(m_color);
            {
                QPainter sp(&scratch);
                m_images->Draw(sp, 0, 0, m_currentImageIndex);
            }
            p.drawImage(m_imageRect.ToQRect(), scratch);
        }
    }

    if (m_style == dcsDropDownList) {
        TRect r = m_editRect.Inflated(1, 1);
        r.Bottom -= 2;
        // Focus may be on the box or on its edit. There is no highlight while the list is open.
        const bool focused = (hasFocus() || m_edit->hasFocus()) && !m_droppedDown;
        const QColor back = focused ? colors::Highlight : m_color;
        const QColor fore = focused ? colors::HighlightText : palette().color(QPalette::WindowText);
        p.fillRect(r.ToQRect(), back);
        p.setPen(fore);
        p.setFont(font());
        if (!m_multiLine) {
            p.setClipRect(r.ToQRect());
            const QFontMetrics fm(font());
            p.drawText(r.Left + 1, r.Top + 1 + fm.ascent(), m_edit->text());
            p.setClipping(false);
        } else {
            const TRect t = r.Inflated(-2, -2);
            const QFontMetrics fm(font());
            // Word-wrapped, the last visible line ending in an ellipsis.
            QString text = m_edit->text();
            const QRect bounds = fm.boundingRect(t.ToQRect(), Qt::TextWordWrap | Qt::TextExpandTabs, text);
            if (bounds.height() > t.Height()) {
                // If the text is too tall, it is cut to the total width of the lines that fit.
                // Example: 30 pixels of height with 14-pixel line spacing allows 2 lines, so the
                // text is cut at twice the width.
                const int lines = qMax(1, t.Height() / fm.lineSpacing());
                text = fm.elidedText(text, Qt::ElideRight, t.Width() * lines);
            }
            p.setClipRect(t.ToQRect());
            p.drawText(t.ToQRect(), Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop, text);
            p.setClipping(false);
        }
        if (focused)
            hvkctl::DrawFocusRect(p, r);
    }
}

// --- stored values -------------------------------------------------------

QVariantMap TdxfCustomComboBox::StoredProperties() const
{
    QVariantList images, checked;
    for (int i = 0; i < m_items.size(); ++i) {
        images.append(GetImageIndex(i));
        checked.append(GetChecked(i));
    }
    // The image indexes and checked flags in item order, plus the height.
    return {{"ImageIndexes", images}, {"Checked", checked}, {"Height", height()}};
}

void TdxfCustomComboBox::ApplyStoredProperties(const QVariantMap& values)
{
    const QVariantList images = values.value("ImageIndexes").toList();
    // Applied only to items that exist; extra entries are ignored.
    for (int i = 0; i < images.size() && i < m_items.size(); ++i)
        SetImageIndex(i, images[i].toInt());
    const QVariantList checked = values.value("Checked").toList();
    for (int i = 0; i < checked.size() && i < m_items.size(); ++i)
        SetChecked(i, checked[i].toBool());
    if (values.contains("Height")) {
        const int h = values.value("Height").toInt();
        // A resizable box simply takes the height; otherwise it becomes the fixed height.
        if (m_resizeHeight)
            resize(width(), h);
        else
            setFixedHeight(h);
    }
}
