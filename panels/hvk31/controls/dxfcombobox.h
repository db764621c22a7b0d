#pragma once
// The owner-drawn drop-down combo box of the HVK-31 control set: a bordered
// box with an edit part, an optional image of the current item and a
// drop-down button. Its list window (dxfpopupwindow.h) shows a section of
// recently chosen items above all items, with per-item images and check
// marks. Free text with optional completion (dcsDropDown) or pure selection
// (dcsDropDownList).
#include "panels/hvk31/controls/ctlart.h"
#include "panels/hvk31/controls/dxfpopupwindow.h"
#include "panels/hvk31/controls/dxfresimages.h"

#include <QFont>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QPainter;
class TPopupWindow;
class TdxfCustomComboBox;

namespace dxfcombo {

using hvkctl::TRect;

// Width of a scroll bar and of the drop-down button; the size grip's side.
constexpr int kScrollBarSize = 16;
// Side of the plain check box; the bitmap styles use the strip's height.
int SystemCheckSize();
int CustomCheckSize();

// One integer per item packs its image index and check mark:
// (image + 1) * 2 + checked. Negative values read as unchecked.
constexpr int PackItemData(int imageIndex, bool checked) { return (imageIndex + 1) * 2 + (checked ? 1 : 0); }
constexpr int ImageIndexOfData(int data) { return data / 2 - 1; }
constexpr bool CheckedOfData(int data) { return data % 2 == 1; }

// The recent-items section: item indexes, newest first, no duplicates.
// Puts index at the head and drops its first later duplicate.
void MruPushFront(QList<int>& mru, int index);
// Drops entries from the tail while there are more than count.
void MruTrim(QList<int>& mru, int count);
// List row <-> item: the recent rows come first.
int RowToItem(const QList<int>& mru, int row);
int ItemToRow(const QList<int>& mru, int item);

// First item starting with s, compared in upper case; -1 if none.
int FindItemByPrefix(const QStringList& items, const QString& s);
// First item equal to s (case-sensitive); -1 if none.
int FindItemExact(const QStringList& items, const QString& s);

} // namespace dxfcombo

// Rectangles by index, as the list rows put their check boxes.
class TdxfRectsList {
public:
    // Grows the list with copies of r up to index, then stores r there.
    void SetRect(int index, const hvkctl::TRect& r);
    // The stored rectangle, or an empty one past the end.
    hvkctl::TRect GetRect(int index) const;
    int Count() const { return int(m_rects.size()); }
    void Clear() { m_rects.clear(); }

private:
    QList<hvkctl::TRect> m_rects;
};

enum TdxfComboBoxStyle { dcsDropDown, dcsDropDownList };

// Row state passed to OnDrawItem.
enum TOwnerDrawStateFlag { odSelected = 1, odFocused = 2 };

using TCloseUpEvent = std::function<void(QObject* Sender, QString& Value)>;
using TMeasureItemEvent =
    std::function<void(QObject* Sender, int Index, bool ItemInMRUList, bool LastItemInMRUList, int& Height)>;
// The handler draws on ACanvas within ARect; it sets ADone to false when it
// drew the whole row, or leaves it true (possibly after changing ImageIndex,
// Checked, AText, AColor or AFont) to get the default drawing.
using TDrawItemEvent = std::function<void(QObject* Sender, int Index, bool ItemInMRUList, bool LastItemInMRUList,
                                          int& ImageIndex, bool& Checked, int State, QString& AText,
                                          QPainter& ACanvas, const hvkctl::TRect& ARect, QColor& AColor,
                                          QFont& AFont, bool& ADone)>;

// The edit part.
class TValueEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TValueEdit(TdxfCustomComboBox* combo);

    TdxfCustomComboBox* Combo() const { return m_combo; }
    QString LastText;
    int LastSelLength = 0;

    // Switches the edit's drawing off (true) or back on (false).
    void SetUpdateState(bool updating);

protected:
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    TdxfCustomComboBox* m_combo;
};

class TdxfCustomComboBox : public QWidget {
    Q_OBJECT
    friend class TPopupWindow;
    friend class TPopupList;
    friend class TValueEdit;

public:
    explicit TdxfCustomComboBox(QWidget* parent = nullptr);
    ~TdxfCustomComboBox() override;

    // End of construction: from here on sizes and fonts lay the box out.
    // Runs by itself when the box is first shown.
    void Loaded();
    bool Creating() const { return m_creating; }

    // --- items --------------------------------------------------------
    QStringList Items() const;
    void SetItems(const QStringList& items);
    int ItemCount() const { return int(m_items.size()); }
    int AddItem(const QString& text, int data = 0);
    void InsertItem(int index, const QString& text, int data = 0);
    void DeleteItem(int index);
    void ClearItems();
    void SetItemText(int index, const QString& text);
    int ItemData(int index) const;
    void SetItemData(int index, int data);

    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int value);
    QString Text() const;
    void SetText(const QString& value);

    int GetImageIndex(int index) const;
    void SetImageIndex(int index, int value);
    bool GetChecked(int index) const;
    void SetChecked(int index, bool value);

    // --- properties ---------------------------------------------------
    TdxfComboBoxStyle Style() const { return m_style; }
    void SetStyle(TdxfComboBoxStyle style);
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool on);
    bool AutoSearch() const { return m_autoSearch; }
    void SetAutoSearch(bool on) { m_autoSearch = on; }
    bool MultiLineText() const { return m_multiLine; }
    void SetMultiLineText(bool on);
    TImageList* Images() const { return m_images; }
    void SetImages(TImageList* images);
    bool ShowImage() const { return m_showImage; }
    void SetShowImage(bool on);
    bool ShowCheckBoxes() const { return m_showCheckBoxes; }
    void SetShowCheckBoxes(bool on) { m_showCheckBoxes = on; }
    int CheckBoxStyle() const { return m_checkBoxStyle; }
    void SetCheckBoxStyle(int style);
    int MRUListCount() const { return m_mruListCount; }
    void SetMRUListCount(int count) { m_mruListCount = count; }
    QColor MRUListColor() const { return m_mruListColor; }
    void SetMRUListColor(const QColor& c) { m_mruListColor = c; }
    int PopupWidth() const { return m_popupWidth; }
    void SetPopupWidth(int w);
    int PopupHeight() const { return m_popupHeight; }
    void SetPopupHeight(int h);
    int MinPopupWidth() const { return m_minPopupWidth; }
    void SetMinPopupWidth(int w);
    int MinPopupHeight() const { return m_minPopupHeight; }
    void SetMinPopupHeight(int h);
    bool ResizePopup() const { return m_resizePopup; }
    void SetResizePopup(bool on) { m_resizePopup = on; }
    bool ResizeHeight() const { return m_resizeHeight; }
    void SetResizeHeight(bool on);
    QFont PopupWindowFont() const { return m_popupFont; }
    void SetPopupWindowFont(const QFont& f);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int n);
    QColor Color() const { return m_color; }
    void SetColor(const QColor& c);

    TCloseUpEvent OnCloseUp;
    TMeasureItemEvent OnMeasureItem;
    TDrawItemEvent OnDrawItem;

    // --- drop-down ----------------------------------------------------
    void DropDown();
    void CloseUp() { CloseList(true); }
    bool DroppedDown() const { return m_droppedDown; }
    TPopupWindow* Popup() const { return m_popup; }

    const QList<int>& MRUList() const { return m_mru; }
    void ClearMRUList() { m_mru.clear(); }
    void InsertInMRUList(int index);
    TdxfRectsList& CheckRects() { return m_checkRects; }

    // --- layout -------------------------------------------------------
    void AdjustHeight();
    void UpdateImageRect();
    void UpdateEditBounds();
    void InvalidateImage();
    void InvalidateEditRect();
    int EditTextHeight() const;

    // Client rectangles (inside the two-pixel border).
    hvkctl::TRect ImageRect() const { return m_imageRect; }
    hvkctl::TRect EditRect() const { return m_editRect; }
    hvkctl::TRect ButtonRect() const;
    static constexpr int kBorder = 2;
    int ButtonWidth() const { return m_buttonWidth; }
    bool ButtonPressed() const { return m_buttonPressed; }
    int CurrentImageIndex() const { return m_currentImageIndex; }
    TValueEdit* Edit() const { return m_edit; }

    // The box's keyboard rules (the edit part passes its keys here first);
    // sets key to 0 when the key is used up.
    void KeyDown(int& key, Qt::KeyboardModifiers shift);

    // The three values kept with the box beside its published properties:
    // "ImageIndexes" and "Checked" (one per item, item order) and "Height".
    // Applying them sets items 0, 1, 2 ... as far as both lists go.
    QVariantMap StoredProperties() const;
    void ApplyStoredProperties(const QVariantMap& values);

    // The list window now shown in this process, if any.
    static TPopupWindow* CurrentPopup();

signals:
    void dropDown();
    void change();
    void click();
    void dblClick();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;
    void showEvent(QShowEvent*) override;

    // The edit part's key-up rules (selection, prefix search, completion).
    void EditKeyUp(int key);
    // The item list changed.
    void ChangeItems();
    void ImageListChange();

private:
    struct Entry {
        QString text;
        int data = 0;
    };
    int SortedPosition(const QString& text) const;
    void FillPopupList();
    // Closes the list; refocus gives the focus back to the edit part (not
    // when the list closes because the focus went elsewhere).
    void CloseList(bool refocus);
    void ToggleCheckOfCurrentRow();
    QPoint ClientToWidget(const QPoint& p) const { return p + QPoint(kBorder, kBorder); }

    TValueEdit* m_edit = nullptr;
    QPointer<TPopupWindow> m_popup;
    QList<Entry> m_items;
    int m_itemIndex = -1;
    TdxfComboBoxStyle m_style = dcsDropDown;
    bool m_sorted = false;
    bool m_autoSearch = false;
    bool m_multiLine = false;
    QPointer<TImageList> m_images;
    bool m_showImage = true;
    bool m_showCheckBoxes = false;
    int m_checkBoxStyle = 0;
    int m_mruListCount = 0;
    QColor m_mruListColor;
    int m_popupWidth = 145;
    int m_popupHeight = 150;
    int m_minPopupWidth = 100;
    int m_minPopupHeight = 100;
    bool m_resizePopup = true;
    bool m_resizeHeight = false;
    QFont m_popupFont;
    bool m_popupFontSet = false;
    int m_maxLength = 0;
    QColor m_color;
    int m_buttonWidth = dxfcombo::kScrollBarSize;
    bool m_buttonPressed = false;
    bool m_droppedDown = false;
    bool m_trackingIntoList = false;
    QList<int> m_mru;
    hvkctl::TRect m_imageRect;
    hvkctl::TRect m_editRect;
    TdxfRectsList m_checkRects;
    int m_currentImageIndex = -1;
    bool m_creating = true;
};

// The box with its item properties in use; nothing else of its own.
class TdxfComboBox : public TdxfCustomComboBox {
    Q_OBJECT
public:
    explicit TdxfComboBox(QWidget* parent = nullptr) : TdxfCustomComboBox(parent) {}
};
