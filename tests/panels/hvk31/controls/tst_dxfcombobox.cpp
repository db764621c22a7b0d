// The drop-down combo box: its item data, recent-items bookkeeping and
// searches as plain functions, then the box as a widget: selection, item
// changes, keys, completion, layout, painting and the stored values.
#include "panels/hvk31/controls/dxfcombobox.h"
#include "panels/hvk31/controls/dxfpopupwindow.h"
#include "panels/hvk31/controls/dxfresimages.h"

#include <QSignalSpy>
#include <QTest>
#include "common/vokqtest.h"
#include "ctltest.h"

namespace tst_dxfcombobox {

using namespace dxfcombo;
using hvkctl::TRect;

// Builds a QList<int> from a brace list, so data rows and comparisons can write ints({2, 1, 0});
// ints({}) gives an empty list.
QList<int> ints(std::initializer_list<int> l) { return QList<int>(l); }

// A shown box with the given items, laid out.
struct Box {
    // Parent of the box: the box is created with this widget as its Qt parent, so destroying the
    // host also deletes the box.
    QWidget host;
    TdxfComboBox* box;
    // Shows the host, gives the edit the focus and runs pending events, so the tests can read a
    // laid-out geometry and send keys straight away.
    explicit Box(const QStringList& items = {}, TdxfComboBoxStyle style = dcsDropDown)
    {
        host.resize(300, 120);
        box = new TdxfComboBox(&host);
        box->move(20, 20);
        box->SetStyle(style);
        box->SetItems(items);
        host.show();
        box->Edit()->setFocus();
        QApplication::processEvents();
    }
    // Closes any open list and runs the events that follow while the box still exists; the host
    // member is destroyed only after this body has run.
    ~Box()
    {
        box->CloseUp();
        QApplication::processEvents();
    }
};

class TestDxfComboBox : public QObject {
    Q_OBJECT
private slots:
    void itemDataPacking_data();
    void itemDataPacking();
    void recentItemsInsertAndTrim_data();
    void recentItemsInsertAndTrim();
    void rowsAndItems();
    void prefixAndExactSearch_data();
    void prefixAndExactSearch();
    void rectsListGrowsWithCopies();
    void selectionRules();
    void itemChangesFollowSelection();
    void imageAndCheckAccessors();
    void upDownKeysWhileClosed();
    void completionTypedAppleApricot();
    void withoutAutoSearchExactMatchOnly();
    void dropDownListPrefixKey();
    void closeUpEventOnlyWhenChosenFromList();
    void focusLeavingClosesList();
    void storedValuesRestoreByPosition();
    void fontChangeResizesHeight();
    void layoutWithImages();
    void imageListGoingAwayIsDropped();
    void sortedItemsStayInOrder();
    void paintsButtonImageAndHighlightedText();
    void propertyLimits();
};

void TestDxfComboBox::itemDataPacking_data()
{
    QTest::addColumn<int>("image");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("packed");
    // Every row fits packed = (image + 1) * 2 + checked. For example, image 3 checked gives 4 * 2
    // + 1 = 9, and image -1 unchecked gives 0, so zero item data means no image and no check.
    QTest::newRow("no data") << -1 << false << 0;
    QTest::newRow("no image, checked") << -1 << true << 1;
    QTest::newRow("image 0") << 0 << false << 2;
    QTest::newRow("image 3, checked") << 3 << true << 9;
    QTest::newRow("image -2") << -2 << false << -2;
}

void TestDxfComboBox::itemDataPacking()
{
    QFETCH(int, image);
    QFETCH(bool, checked);
    QFETCH(int, packed);
    QCOMPARE(PackItemData(image, checked), packed);
    QCOMPARE(ImageIndexOfData(packed), image);
    QCOMPARE(CheckedOfData(packed), checked);
    // Negative values: the division truncates toward zero and never reads
    // as checked.
    QCOMPARE(ImageIndexOfData(-3), -2);
    QCOMPARE(CheckedOfData(-3), false);
    // -1 / 2 truncates to 0, so -1 decodes to image -1 and unchecked, the same as packed 0.
    QCOMPARE(ImageIndexOfData(-1), -1);
    QCOMPARE(CheckedOfData(-1), false);
}

void TestDxfComboBox::recentItemsInsertAndTrim_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("inserts");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("newest first") << 5 << ints({0, 1, 2}) << ints({2, 1, 0});
    // Inserting an item already in the list moves it to the head instead of adding a second entry.
    QTest::newRow("same item twice keeps one, at the head") << 5 << ints({0, 1, 0}) << ints({0, 1});
    // With limit 2, the oldest entries fall off the tail as newer ones are pushed to the head.
    QTest::newRow("trimmed from the tail") << 2 << ints({0, 1, 2, 3}) << ints({3, 2});
    QTest::newRow("limit 0 keeps nothing") << 0 << ints({1, 2}) << ints({});
    // With four items, -1 and 9 are outside 0..3 and are not recorded.
    QTest::newRow("out of range ignored") << 5 << ints({-1, 1, 9}) << ints({1});
}

void TestDxfComboBox::recentItemsInsertAndTrim()
{
    QFETCH(int, limit);
    QFETCH(QList<int>, inserts);
    QFETCH(QList<int>, expected);
    TdxfComboBox box;
    box.SetItems({"a", "b", "c", "d"});
    box.SetMRUListCount(limit);
    for (int i : std::as_const(inserts))
        box.InsertInMRUList(i);
    QCOMPARE(box.MRUList(), expected);
    box.ClearMRUList();
    QVERIFY(box.MRUList().isEmpty());
}

void TestDxfComboBox::rowsAndItems()
{
    const QList<int> mru = ints({2, 0});
    // The two recent rows come first (items 2 and 0), then every item in order; so row r >= 2 maps
    // to item r - 2. Row 5, for example, is item 3.
    const int rowItems[] = {2, 0, 0, 1, 2, 3};
    for (int row = 0; row < 6; ++row)
        QCOMPARE(RowToItem(mru, row), rowItems[row]);
    QCOMPARE(ItemToRow(mru, 2), 0);  // its recent row comes first
    QCOMPARE(ItemToRow(mru, 0), 1);
    // Item 1 has no recent row, so its row is 2 recent rows + 1 = 3.
    QCOMPARE(ItemToRow(mru, 1), 3);  // not recent: after the two recent rows
    // With no recent items, rows and items coincide.
    QCOMPARE(ItemToRow({}, 1), 1);
    QList<int> l = ints({3, 1, 2});
    // Pushing an item already present moves it to the front without duplicating it: {3, 1, 2}
    // becomes {2, 3, 1}.
    MruPushFront(l, 2);
    QCOMPARE(l, ints({2, 3, 1}));
    // Trimming keeps the head of the list, the newest entries.
    MruTrim(l, 1);
    QCOMPARE(l, ints({2}));
}

void TestDxfComboBox::prefixAndExactSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<int>("exact");
    // The prefix search ignores case and returns the first matching item in list order. The exact
    // search is case-sensitive; -1 means no match.
    QTest::newRow("first of two prefixes") << "Ap" << 0 << -1;
    QTest::newRow("case ignored by prefix only") << "apr" << 1 << -1;
    QTest::newRow("exact") << "Apricot" << 1 << 1;
    QTest::newRow("exact is case-sensitive") << "apricot" << 1 << -1;
    QTest::newRow("longer than every item") << "Apricots" << -1 << -1;
    QTest::newRow("no match") << "Z" << -1 << -1;
    QTest::newRow("empty text matches the first") << "" << 0 << -1;
}

void TestDxfComboBox::prefixAndExactSearch()
{
    QFETCH(QString, text);
    QFETCH(int, prefix);
    QFETCH(int, exact);
    const QStringList items{"Apple", "Apricot", "Banana"};
    QCOMPARE(FindItemByPrefix(items, text), prefix);
    QCOMPARE(FindItemExact(items, text), exact);
}

void TestDxfComboBox::rectsListGrowsWithCopies()
{
    TdxfRectsList l;
    const TRect r{1, 2, 3, 4};
    // Setting index 2 on an empty list grows it to three entries, and the gap entries 0 and 1 take
    // copies of the given rectangle.
    l.SetRect(2, r);
    QCOMPARE(l.Count(), 3);
    QCOMPARE(l.GetRect(0), r);
    l.SetRect(0, TRect{5, 5, 6, 6});
    QCOMPARE(l.GetRect(0), (TRect{5, 5, 6, 6}));
    // Reading outside 0..Count()-1 returns an empty rectangle.
    QCOMPARE(l.GetRect(3), TRect{});
    QCOMPARE(l.GetRect(-1), TRect{});
    l.Clear();
    QCOMPARE(l.Count(), 0);
}

void TestDxfComboBox::selectionRules()
{
    Box b({"Apple", "Apricot", "Banana"});
    TdxfComboBox& box = *b.box;
    QSignalSpy changes(&box, &TdxfCustomComboBox::change);
    // Selecting an item sets the shown text and the edit's LastText, and emits change once.
    box.SetItemIndex(1);
    QCOMPARE(box.Text(), QString("Apricot"));
    QCOMPARE(box.Edit()->LastText, QString("Apricot"));
    QCOMPARE(changes.count(), 1);
    box.SetItemIndex(3);   // past the end: ignored
    box.SetItemIndex(-2);  // below -1: ignored
    QCOMPARE(box.ItemIndex(), 1);
    // -1 is the one valid index below zero: it clears the selection and the text, and emits change
    // again.
    box.SetItemIndex(-1);
    QCOMPARE(box.Text(), QString());
    QCOMPARE(changes.count(), 2);

    // SetText selects the item whose text matches. When none matches, the index becomes -1 but the
    // typed text stays.
    box.SetText("Banana");
    QCOMPARE(box.ItemIndex(), 2);
    box.SetText("Cherry");
    QCOMPARE(box.ItemIndex(), -1);
    QCOMPARE(box.Text(), QString("Cherry"));
    // A choice made while closed is not recent.
    QVERIFY(box.MRUList().isEmpty());
}

void TestDxfComboBox::itemChangesFollowSelection()
{
    Box b({"Apple", "Apricot", "Banana"});
    TdxfComboBox& box = *b.box;
    box.SetItemIndex(2);
    // Renaming the selected item updates the shown text at once.
    box.SetItemText(2, "Blueberry");
    QCOMPARE(box.Text(), QString("Blueberry"));
    // CurrentImageIndex reads the image of the selected item, here item 2.
    box.SetImageIndex(2, 1);
    QCOMPARE(box.CurrentImageIndex(), 1);
    // Items shrinking below the selection clear it and the text.
    box.SetItems({"Apple"});
    QCOMPARE(box.ItemIndex(), -1);
    QCOMPARE(box.Text(), QString());
}

void TestDxfComboBox::imageAndCheckAccessors()
{
    TdxfComboBox box;
    box.SetItems({"a", "b"});
    // The image and the check share one packed value per item, so clearing the check leaves image
    // 4 in place.
    box.SetImageIndex(0, 4);
    box.SetChecked(0, true);
    QCOMPARE(box.ItemData(0), PackItemData(4, true));
    QCOMPARE(box.GetImageIndex(0), 4);
    QVERIFY(box.GetChecked(0));
    box.SetChecked(0, false);
    QCOMPARE(box.GetImageIndex(0), 4);
    // Reads outside the items return -1 and false.
    QCOMPARE(box.GetImageIndex(5), -1);
    QCOMPARE(box.GetChecked(-1), false);
    box.SetChecked(7, true); // out of range: nothing
    box.SetImageIndex(-1, 3);
    // The out-of-range sets above left item 1's data at zero.
    QCOMPARE(box.ItemData(1), 0);
}

void TestDxfComboBox::upDownKeysWhileClosed()
{
    Box b({"a", "b", "c"});
    TdxfComboBox& box = *b.box;
    // With nothing selected, Up stays at -1, and the first Down selects item 0.
    QTest::keyClick(box.Edit(), Qt::Key_Up);
    QCOMPARE(box.ItemIndex(), -1);
    QTest::keyClick(box.Edit(), Qt::Key_Down);
    QCOMPARE(box.ItemIndex(), 0);
    QTest::keyClick(box.Edit(), Qt::Key_Down);
    QTest::keyClick(box.Edit(), Qt::Key_Down);
    // Down clamps at the last item instead of wrapping.
    QTest::keyClick(box.Edit(), Qt::Key_Down); // stays on the last
    QCOMPARE(box.ItemIndex(), 2);
    QCOMPARE(box.Text(), QString("c"));
    QTest::keyClick(box.Edit(), Qt::Key_Up);
    QCOMPARE(box.ItemIndex(), 1);
    QVERIFY(!box.DroppedDown());
    // F4 and Alt+Down open and close the list.
    QTest::keyClick(box.Edit(), Qt::Key_F4);
    QVERIFY(box.DroppedDown());
    QTest::keyClick(box.Edit(), Qt::Key_Down, Qt::AltModifier);
    QVERIFY(!box.DroppedDown());
}

void TestDxfComboBox::completionTypedAppleApricot()
{
    Box b({"Apple", "Apricot"});
    TdxfComboBox& box = *b.box;
    box.SetAutoSearch(true);
    QLineEdit* e = box.Edit();
    // Typing completes to the first item with the typed prefix and selects the completed tail, so
    // the next key typed replaces that tail.
    QTest::keyClick(e, Qt::Key_A, Qt::ShiftModifier);
    QCOMPARE(box.Text(), QString("Apple"));
    QCOMPARE(e->selectedText(), QString("pple"));
    QCOMPARE(box.ItemIndex(), 0);
    QTest::keyClick(e, Qt::Key_P);
    QCOMPARE(box.Text(), QString("Apple"));
    QCOMPARE(e->selectedText(), QString("ple"));
    // The cursor stays after the two typed letters; the selection covers the tail "ple".
    QCOMPARE(e->cursorPosition(), 2);
    // Delete drops the completed tail; "Ap" is no item of its own.
    QTest::keyClick(e, Qt::Key_Delete);
    QCOMPARE(box.Text(), QString("Ap"));
    QCOMPARE(box.ItemIndex(), -1);
    // Typing on to a unique prefix completes to that item.
    QTest::keyClick(e, Qt::Key_R);
    QCOMPARE(box.Text(), QString("Apricot"));
    QCOMPARE(e->selectedText(), QString("icot"));
    QCOMPARE(box.ItemIndex(), 1);
    // Backspace over a completed tail also takes the typed letter before
    // it, and the rest completes again.
    QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(box.Text(), QString("Apple"));
    QCOMPARE(e->selectedText(), QString("ple"));
}

void TestDxfComboBox::withoutAutoSearchExactMatchOnly()
{
    Box b({"Apple", "Apricot"});
    TdxfComboBox& box = *b.box;
    // Without AutoSearch the text stays as typed. The index changes only once the whole text
    // equals an item.
    QTest::keyClicks(box.Edit(), "Ap");
    QCOMPARE(box.Text(), QString("Ap"));
    QCOMPARE(box.ItemIndex(), -1);
    QTest::keyClicks(box.Edit(), "ple");
    QCOMPARE(box.ItemIndex(), 0);
    QCOMPARE(box.Text(), QString("Apple"));
}

void TestDxfComboBox::dropDownListPrefixKey()
{
    Box b({"Apple", "Banana", "Blueberry"}, dcsDropDownList);
    TdxfComboBox& box = *b.box;
    QVERIFY(box.Edit()->isReadOnly());
    // In the list style the edit is read-only, and a letter key selects the first item with that
    // prefix: "b" gives Banana at index 1, not Blueberry.
    QTest::keyClick(box.Edit(), Qt::Key_B);
    QCOMPARE(box.ItemIndex(), 1);
    QCOMPARE(box.Text(), QString("Banana"));
    // While open the key only moves the list's current row.
    box.DropDown();
    QTest::keyClick(box.Edit(), Qt::Key_A);
    QCOMPARE(box.ItemIndex(), 1);
    QCOMPARE(box.Popup()->List()->currentRow(), 0);
    // Return commits the list's current row as the selection and closes the list.
    QTest::keyClick(box.Edit(), Qt::Key_Return);
    QVERIFY(!box.DroppedDown());
    QCOMPARE(box.ItemIndex(), 0);
}

void TestDxfComboBox::closeUpEventOnlyWhenChosenFromList()
{
    Box b({"one", "two"});
    TdxfComboBox& box = *b.box;
    int calls = 0;
    // The handler receives the box as sender and the chosen text by reference; the value it leaves
    // there becomes the box's text.
    box.OnCloseUp = [&](QObject* sender, QString& value) {
        QCOMPARE(sender, &box);
        ++calls;
        value = value.toUpper();
    };
    box.SetItemIndex(0);
    QCOMPARE(calls, 0);
    box.DropDown();
    box.CloseUp(); // closing alone fires nothing
    QCOMPARE(calls, 0);
    box.DropDown();
    // Only a choice confirmed with Return from the open list calls the handler. That choice is
    // also recorded as recent, with no SetMRUListCount call in this test.
    QTest::keyClick(box.Edit(), Qt::Key_Down);
    QTest::keyClick(box.Edit(), Qt::Key_Return);
    QCOMPARE(calls, 1);
    QCOMPARE(box.ItemIndex(), 1);
    QCOMPARE(box.Text(), QString("TWO"));
    QCOMPARE(box.MRUList(), ints({1}));
}

void TestDxfComboBox::focusLeavingClosesList()
{
    Box b({"one", "two"});
    auto* other = new QLineEdit(&b.host);
    other->move(20, 80);
    other->show();
    b.host.activateWindow();
    // The focus change below depends on an active window, so the test waits for activation first.
    QVERIFY(QTest::qWaitForWindowActive(&b.host));
    b.box->Edit()->setFocus();
    b.box->DropDown();
    QVERIFY(b.box->DroppedDown());
    // Moving the focus to another widget closes the list, and the focus stays on that widget.
    other->setFocus(Qt::TabFocusReason);
    QVERIFY(!b.box->DroppedDown());
    QVERIFY(other->hasFocus()); // the focus is not pulled back
}

void TestDxfComboBox::storedValuesRestoreByPosition()
{
    TdxfComboBox a;
    a.SetItems({"x", "y", "z"});
    a.SetImageIndex(0, 2);
    a.SetChecked(1, true);
    a.SetImageIndex(2, 0);
    const QVariantMap stored = a.StoredProperties();
    // Each per-item value is stored as one list in item order: image indexes (-1 for none) and
    // check states, plus the height.
    QCOMPARE(stored.value("ImageIndexes").toList(), (QVariantList{2, -1, 0}));
    QCOMPARE(stored.value("Checked").toList(), (QVariantList{false, true, false}));
    QCOMPARE(stored.value("Height").toInt(), a.height());

    // Applied by position to whatever items are there, as far as both go.
    TdxfComboBox b;
    b.SetItems({"p", "q"});
    // Only the first two stored entries apply, because b has two items; the third is dropped and
    // no items are added.
    b.ApplyStoredProperties(stored);
    QCOMPARE(b.GetImageIndex(0), 2);
    QCOMPARE(b.GetImageIndex(1), -1);
    QVERIFY(b.GetChecked(1));
    QCOMPARE(b.ItemCount(), 2);

    TdxfComboBox c;
    // The stored height is applied here with ResizeHeight on.
    c.SetResizeHeight(true);
    c.ApplyStoredProperties({{"Height", 40}});
    QCOMPARE(c.height(), 40);
}

void TestDxfComboBox::fontChangeResizesHeight()
{
    Box b({"a"});
    TdxfComboBox& box = *b.box;
    QFont f = box.font();
    f.setPointSize(20);
    box.setFont(f);
    // Without ResizeHeight, the height follows the font: 8 pixels plus the font's line height. The
    // edit takes the same font.
    QCOMPARE(box.height(), 8 + QFontMetrics(f).height());
    QCOMPARE(box.Edit()->font().pointSize(), 20);
    // With ResizeHeight the height is the user's.
    box.SetResizeHeight(true);
    box.resize(box.width(), 70);
    QCOMPARE(box.height(), 70);
    box.SetResizeHeight(false);
    // Turning ResizeHeight off recomputes the height from the font again.
    QCOMPARE(box.height(), 8 + QFontMetrics(f).height());
}

void TestDxfComboBox::layoutWithImages()
{
    Box b({"a"});
    TdxfComboBox& box = *b.box;
    TImageList& images = dxfres::ImageList();
    box.SetImages(&images);
    const int H = box.height();
    // The image side a is the list's height, capped at H - 8. For example, with H = 24 and
    // 16-pixel images, a = 16 and the rectangle runs from top (24 - 16) / 2 - 2 = 2 to bottom 16 +
    // 4 - 2 = 18. Its width is scaled to keep the image's aspect ratio.
    const int a = qMin(images.Height(), H - 8);
    QCOMPARE(box.ImageRect(), (TRect{2, (H - a) / 2 - 2, a * images.Width() / images.Height() + 2,
                                     a + (H - a) / 2 - 2}));
    QCOMPARE(box.EditRect().Left, box.ImageRect().Right + 2);
    QCOMPARE(box.EditRect().Right, box.width() - box.ButtonWidth() - 6);
    // The layout rectangles are measured from a point 2 pixels inside the widget, so the edit's
    // widget geometry is EditRect shifted by (2, 2).
    QCOMPARE(box.Edit()->geometry(), box.EditRect().Offset(2, 2).ToQRect());
    box.SetShowImage(false);
    QCOMPARE(box.EditRect().Left, 2);
    // With no image, the edit starts at 2. The button here is 16 wide, ends 4 pixels short of the
    // right edge and fills the inner height H - 4.
    QCOMPARE(box.ButtonRect(), (TRect{box.width() - 4 - 16, 0, box.width() - 4, H - 4}));
    // In the list style the box writes the text itself.
    box.SetStyle(dcsDropDownList);
    QCOMPARE(box.Edit()->geometry().size(), QSize(0, 0));
}

void TestDxfComboBox::imageListGoingAwayIsDropped()
{
    Box b({"a"});
    auto* images = new TImageList(16, 16);
    images->Add(QImage(16, 16, QImage::Format_RGB32));
    b.box->SetImages(images);
    // With an image list set, the edit starts to the right of the image rectangle.
    QVERIFY(b.box->EditRect().Left > 2);
    delete images;
    // Deleting the assigned list clears the box's pointer and lays the box out again as if it had
    // no images.
    QCOMPARE(b.box->Images(), nullptr);
    QCOMPARE(b.box->EditRect().Left, 2);
    QCOMPARE(b.box->ImageRect(), TRect{});
}

void TestDxfComboBox::sortedItemsStayInOrder()
{
    TdxfComboBox box;
    box.SetItems({"pear", "Apple", "fig"});
    box.SetItemIndex(0);
    box.SetSorted(true);
    // Turning sorting on reorders the existing items.
    QCOMPARE(box.Items(), (QStringList{"Apple", "fig", "pear"}));
    // AddItem returns the sorted position of the new item, and the item data goes with it, so
    // image 2 lands on index 1.
    QCOMPARE(box.AddItem("banana", PackItemData(2, true)), 1);
    QCOMPARE(box.Items(), (QStringList{"Apple", "banana", "fig", "pear"}));
    QCOMPARE(box.GetImageIndex(1), 2);
}

void TestDxfComboBox::paintsButtonImageAndHighlightedText()
{
    Box b({"Alpha", "Beta"}, dcsDropDownList);
    TdxfComboBox& box = *b.box;
    box.SetImages(&dxfres::ImageList());
    box.SetImageIndex(1, 0);
    box.SetItemIndex(1);
    QVERIFY(box.Edit()->hasFocus());
    const QImage img = box.grab().toImage();
    // The button face and the black arrow in its middle.
    const TRect br = box.ButtonRect().Offset(2, 2);
    QCOMPARE(img.pixelColor(br.Left + 3, br.Top + 3), hvkctl::colors::BtnFace);
    bool arrow = false;
    for (int y = br.Top; y < br.Bottom; ++y)
        arrow = arrow || img.pixelColor(br.Left + br.Width() / 2, y) == QColor(Qt::black);
    QVERIFY(arrow);
    // The TrueType mark's front "T" (dark blue) inside the image rectangle.
    const TRect ir = box.ImageRect().Offset(2, 2);
    int blue = 0;
    for (int y = ir.Top; y < ir.Bottom; ++y)
        for (int x = ir.Left; x < ir.Right; ++x)
            blue += img.pixelColor(x, y) == QColor(0x10, 0x28, 0x90);
    QVERIFY(blue > 5);
    // Focused and closed: the text strip is highlighted.
    const TRect er = box.EditRect().Offset(2, 2);
    // Samples near the right end of the text strip, where the highlight shows.
    QCOMPARE(img.pixelColor(er.Right - 3, er.Top + 2), hvkctl::colors::Highlight);
}

void TestDxfComboBox::propertyLimits()
{
    TdxfComboBox box;
    QCOMPARE(box.PopupWidth(), 145);
    QCOMPARE(box.PopupHeight(), 150);
    // 90 is below the minimum popup width of 100, so the width stays 145.
    box.SetPopupWidth(90);  // below the minimum: refused
    QCOMPARE(box.PopupWidth(), 145);
    box.SetMinPopupWidth(-5); // negative: not stored
    QCOMPARE(box.MinPopupWidth(), 100);
    // Raising the minimum height above the current 150 also raises the height to the new minimum.
    box.SetMinPopupHeight(200); // raises the height with it
    QCOMPARE(box.PopupHeight(), 200);
    // A negative length is stored as 0.
    box.SetMaxLength(-1);
    QCOMPARE(box.MaxLength(), 0);
    box.SetMaxLength(4);
    QCOMPARE(box.Edit()->maxLength(), 4);
    box.SetCheckBoxStyle(99);
    QCOMPARE(box.CheckBoxStyle(), 14); // the strip holds fourteen styles
    // The style is clamped into 0..14 at both ends.
    box.SetCheckBoxStyle(-3);
    QCOMPARE(box.CheckBoxStyle(), 0);
}

VOK_TEST_MAIN(TestDxfComboBox)
} // namespace tst_dxfcombobox

#include "tst_dxfcombobox.moc"
