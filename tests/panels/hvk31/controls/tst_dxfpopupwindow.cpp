// The list window of the drop-down combo box: placement and grip corner as
// plain functions, then the window itself: rows with recent items, presses
// outside, check boxes, the close button and the size grip.
#include "panels/hvk31/controls/dxfcombobox.h"
#include "panels/hvk31/controls/dxfpopupwindow.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include "common/vokqtest.h"
#include "ctltest.h"

namespace tst_dxfpopupwindow {

using namespace dxfpopup;
using hvkctl::TRect;

// A box in a window of its own at a given screen position.
struct Rig {
    // Parent window for the box; its 200 x 60 geometry puts the box at the given screen point, so
    // where a rig is built decides where its list can open.
    QWidget host;
    // Owned by host through the Qt parent link, so it goes away with the rig's host.
    TdxfComboBox* box;
    // The default four items give rows 0..3 in item order, Alpha to Delta, which later tests rely
    // on when they map rows to item indices.
    explicit Rig(QPoint at = QPoint(100, 100), const QStringList& items = {"Alpha", "Beta", "Gamma", "Delta"})
    {
        host.setGeometry(at.x(), at.y(), 200, 60);
        box = new TdxfComboBox(&host);
        box->move(0, 0);
        box->SetItems(items);
        host.show();
        host.activateWindow();
        // QVERIFY returns from the constructor on failure, so the rig is left half built and the
        // test fails on this check.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // Keyboard tests send their keys to the edit part, and the open list must leave this focus
        // where it is.
        box->Edit()->setFocus();
    }
    ~Rig()
    {
        // Closing before the host is destroyed keeps one rig's list from outliving it, since only
        // one popup exists per process (see onePopupPerProcess).
        box->CloseUp();
        // Lets the events queued by closing run while the box still exists.
        QApplication::processEvents();
    }
    // Returns the box's popup after opening, or null if none was made; the exposure wait's result
    // is ignored and callers check the window themselves.
    TPopupWindow* open()
    {
        box->DropDown();
        TPopupWindow* w = box->Popup();
        if (w)
            (void)QTest::qWaitForWindowExposed(w);
        return w;
    }
    // Centre of a row, in list viewport coordinates.
    QPoint rowPoint(int row) const { return box->Popup()->List()->ItemRect(row).ToQRect().center(); }
    // Clicks the centre of a row; when recent rows are shown they come first and shift every
    // item's row, so callers add the recent count.
    void clickRow(int row)
    {
        QTest::mouseClick(box->Popup()->List()->viewport(), Qt::LeftButton, {}, rowPoint(row));
        // Lets the close and the choice that the click sets off finish before the caller checks
        // them.
        QApplication::processEvents();
    }
};

class TestDxfPopupWindow : public QObject {
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void corner_data();
    void corner();
    void hitTestByCorner();
    void barParts();
    void opensBelowWithRowsAndCurrentItem();
    void nearScreenBottomOpensAboveWithBarOnTop();
    void recentRowsNewestFirstWithDoubleLine();
    void recentSectionEmptiedAtDropDownWithCountZero();
    void pressOutsideClosesAndIsSwallowed();
    void pressInsideIsDelivered();
    void checkBoxClickTogglesAndRepaintsTwin();
    void spaceTogglesCheckOfCurrentRow();
    void closeButtonCloses();
    void gripStopsAtMinimumSizeAndSizeCarriesOver();
    void keysMoveCurrentRowUntilEnter();
    void buttonDragIntoListChoosesRow();
    void clickOnTextOpensOnlyInListStyle();
    void onePopupPerProcess();
};

// Each row gives the box's top-left p, the list size w x h, and the rect GetPopupRect must return
// on an 800 x 600 screen for a box 21 pixels high.
void TestDxfPopupWindow::placement_data()
{
    QTest::addColumn<QPoint>("p");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<TRect>("expected");
    const int H = 21; // the box's height; the screen is 800 x 600
    // Fits below: top is 100 + 21 = 121, bottom 121 + 150 = 271.
    QTest::newRow("below the box") << QPoint(100, 100) << 150 << 150 << TRect{100, 121, 250, 271};
    // Below would end at 521 + 150 = 671, past 600, so the list ends at the box's top instead: 500
    // - 150 = 350.
    QTest::newRow("above near the bottom") << QPoint(100, 500) << 150 << 150 << TRect{100, 350, 250, 500};
    // 500 pixels fit neither way; 400 above beats 600 - 421 = 179 below, so it fills 0..400.
    QTest::newRow("too tall, more room above: cut at the top")
        << QPoint(100, 400) << 150 << 500 << TRect{100, 0, 250, 400};
    // Here below offers 600 - 171 = 429 against 150 above, so it runs from 171 to the screen's
    // bottom.
    QTest::newRow("too tall, more room below: cut at the bottom")
        << QPoint(100, 150) << 150 << 500 << TRect{100, 171, 250, 600};
    // 700 + 150 = 850 is past 800, so the list is moved left to end at 800.
    QTest::newRow("shifted left at the right edge") << QPoint(700, 100) << 150 << 150 << TRect{650, 121, 800, 271};
    // No shift fits 900 into 800, so the left edge stays at 0 and the right runs past the screen.
    QTest::newRow("wider than the screen starts at 0") << QPoint(50, 100) << 900 << 150 << TRect{0, 121, 900, 271};
    // A negative left edge is moved to 0 with the width kept.
    QTest::newRow("box past the left edge: shifted right") << QPoint(-30, 100) << 150 << 150 << TRect{0, 121, 150, 271};
    Q_UNUSED(H);
}

void TestDxfPopupWindow::placement()
{
    QFETCH(QPoint, p);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(TRect, expected);
    // Only the size of the list rect matters; its own top-left is passed as 0,0.
    QCOMPARE(GetPopupRect(p, TRect{0, 0, w, h}, 21, QSize(800, 600)), expected);
}

// Box and list rects are in screen coordinates; corner is where the size grip goes.
void TestDxfPopupWindow::corner_data()
{
    QTest::addColumn<TRect>("box");
    QTest::addColumn<TRect>("list");
    QTest::addColumn<int>("corner");
    const TRect box{100, 100, 245, 121};
    // The grip sits on the list's side away from the box: bottom when the list is below, top when
    // above.
    QTest::newRow("below") << box << TRect{100, 121, 250, 271} << int(coBottomRight);
    QTest::newRow("above") << box << TRect{100, -50, 250, 100} << int(coTopRight);
    // A list reaching the screen's right edge, the 800 passed in, takes the left corner.
    QTest::newRow("below at the right screen edge") << box << TRect{650, 121, 800, 271} << int(coBottomLeft);
    QTest::newRow("above at the right screen edge") << box << TRect{650, -50, 800, 100} << int(coTopLeft);
    // A list lying left of the box also takes the left corner, though it ends far from the screen
    // edge.
    QTest::newRow("left of the box") << TRect{300, 100, 400, 121} << TRect{100, 121, 250, 271} << int(coBottomLeft);
}

void TestDxfPopupWindow::corner()
{
    QFETCH(TRect, box);
    QFETCH(TRect, list);
    QFETCH(int, corner);
    QCOMPARE(int(GetCornerForRects(box, list, 800)), corner);
}

void TestDxfPopupWindow::hitTestByCorner()
{
    // Pins the value returned for each corner; the four numbers are fixed here, not derived.
    QCOMPARE(GetHitTestByCorner(coTopLeft), 13);
    QCOMPARE(GetHitTestByCorner(coTopRight), 14);
    QCOMPARE(GetHitTestByCorner(coBottomLeft), 16);
    QCOMPARE(GetHitTestByCorner(coBottomRight), 17);
}

void TestDxfPopupWindow::barParts()
{
    const TRect bottomBar{1, 181, 149, 199};
    // Grip in the bar's right end (2 pixels in), close button at the left.
    QCOMPARE(SizeGripRect(bottomBar, coBottomRight), (TRect{131, 181, 147, 197}));
    // The close button starts one pixel in from the bar's left and two below its top, 17 x 15.
    QCOMPARE(CloseButtonRect(bottomBar, coBottomRight), (TRect{2, 183, 19, 198}));
    const TRect topBar{1, 1, 149, 19};
    // With the bar on top the grip moves to the left end, 2 in from left and top and reaching the
    // bar's bottom at 19, and the close button to the right end, one pixel short of the bar's
    // right.
    QCOMPARE(SizeGripRect(topBar, coTopLeft), (TRect{3, 3, 19, 19}));
    QCOMPARE(CloseButtonRect(topBar, coTopLeft), (TRect{131, 2, 148, 17}));
}

void TestDxfPopupWindow::opensBelowWithRowsAndCurrentItem()
{
    Rig rig;
    rig.box->SetItemIndex(2);
    // dropDown must fire exactly once per opening.
    QSignalSpy drops(rig.box, &TdxfCustomComboBox::dropDown);
    TPopupWindow* w = rig.open();
    QVERIFY(w);
    QCOMPARE(drops.count(), 1);
    QVERIFY(rig.box->DroppedDown());
    // The static current popup is the window just opened.
    QCOMPARE(TdxfCustomComboBox::CurrentPopup(), w);
    const QPoint p = rig.box->mapToGlobal(QPoint(0, 0));
    // The window starts at the box's bottom-left in screen coordinates; 145 x 150 is its size
    // before any sizing, the base that gripStops grows to 185 x 180.
    QCOMPARE(w->geometry(), QRect(p.x(), p.y() + rig.box->height(), 145, 150));
    // Opened below, so GetCornerForRects gives the bottom-right grip.
    QCOMPARE(w->Corner(), coBottomRight);
    QCOMPARE(w->List()->count(), 4);
    // The list opens with the box's chosen item as its current row.
    QCOMPARE(w->List()->currentRow(), 2);
    // The window never takes the focus from the edit part.
    QVERIFY(rig.box->Edit()->hasFocus());
    QVERIFY(!w->isActiveWindow());
}

void TestDxfPopupWindow::nearScreenBottomOpensAboveWithBarOnTop()
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // Puts the box 60 pixels above the screen's bottom, too little room for the 150-pixel list
    // below.
    Rig rig(QPoint(100, screen.height() - 60));
    TPopupWindow* w = rig.open();
    const QPoint p = rig.box->mapToGlobal(QPoint(0, 0));
    // geometry().bottom() is the last pixel row, so bottom + 1 equal to the box's top means the
    // list touches the box from above.
    QCOMPARE(w->geometry().bottom() + 1, p.y());
    QVERIFY(BarAtTop(w->Corner()));
    QCOMPARE(w->BarRect().Top, 1);
    // The list starts below the bar area, so the bar covers no row.
    QVERIFY(w->List()->geometry().top() >= kBarArea);
    // The bar line sits under the bar, and the bar shows the button face.
    const QImage img = w->grab().toImage();
    // Row kBarArea holds the line between bar and list.
    QCOMPARE(img.pixelColor(60, kBarArea), hvkctl::colors::WindowFrame);
    QCOMPARE(img.pixelColor(60, 5), hvkctl::colors::BtnFace);
}

void TestDxfPopupWindow::recentRowsNewestFirstWithDoubleLine()
{
    Rig rig;
    // Two recent rows; older choices drop off the end.
    rig.box->SetMRUListCount(2);
    // Picks items 0, 2 and 3; recent rows come first, so the clicked row is the item plus the
    // current recent count: 0, then 2 + 1 = 3, then 3 + 2 = 5.
    for (int item : {0, 2, 3}) {
        rig.open();
        rig.clickRow(item + int(rig.box->MRUList().size()));
        QVERIFY(!rig.box->DroppedDown());
        QCOMPARE(rig.box->ItemIndex(), item);
    }
    TPopupWindow* w = rig.open();
    // Newest first, and the first pick, item 0, is trimmed to keep two.
    QCOMPARE(rig.box->MRUList(), (QList<int>{3, 2}));
    QListWidget* list = w->List();
    // Four items plus two recent rows.
    QCOMPARE(list->count(), 6);
    QCOMPARE(list->item(0)->text(), QString("Delta"));
    QCOMPARE(list->item(1)->text(), QString("Gamma"));
    // Row 2 starts the full list again at Alpha.
    QCOMPARE(list->item(2)->text(), QString("Alpha"));
    // The last recent row is 3 pixels taller and ends in two black lines.
    const TRect r0 = w->List()->ItemRect(0), r1 = w->List()->ItemRect(1);
    // The extra 3 pixels hold the separator: rows Bottom - 3, Bottom - 2 and Bottom - 1 are black,
    // box colour and black.
    QCOMPARE(r1.Height(), r0.Height() + 3);
    const QImage img = list->viewport()->grab().toImage();
    // Sampled 10 pixels in from the right, away from the row's text.
    const int x = r1.Right - 10;
    QCOMPARE(img.pixelColor(x, r1.Bottom - 3), QColor(Qt::black));
    QCOMPARE(img.pixelColor(x, r1.Bottom - 2), rig.box->Color());
    QCOMPARE(img.pixelColor(x, r1.Bottom - 1), QColor(Qt::black));
    // The first recent row has no separator.
    QVERIFY(img.pixelColor(x, r0.Bottom - 1) != QColor(Qt::black));
}

void TestDxfPopupWindow::recentSectionEmptiedAtDropDownWithCountZero()
{
    Rig rig;
    rig.open();
    // The recent count is left at its default, which this test takes to be zero, so no recent rows
    // show and row 1 is item 1.
    rig.clickRow(1);
    // A choice goes into the section even with no room for it ...
    QCOMPARE(rig.box->MRUList(), (QList<int>{1}));
    // ... and the next drop-down trims it away.
    TPopupWindow* w = rig.open();
    QVERIFY(rig.box->MRUList().isEmpty());
    // Only the four items, no recent rows.
    QCOMPARE(w->List()->count(), 4);
}

void TestDxfPopupWindow::pressOutsideClosesAndIsSwallowed()
{
    Rig rig;
    QWidget other;
    // A separate top-level window away from the rig, so the press lands outside the popup.
    other.setGeometry(500, 400, 120, 60);
    auto* button = new QPushButton("Other", &other);
    button->setGeometry(0, 0, 120, 60);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    // Both spies must stay at zero: the outside press closes the list and is not passed on.
    QSignalSpy pressed(button, &QPushButton::pressed);
    QSignalSpy clicked(button, &QPushButton::clicked);
    // QPointer turns null when the popup object is destroyed, so the test sees its teardown
    // instead of keeping a dangling pointer.
    QPointer<TPopupWindow> w = rig.open();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!rig.box->DroppedDown());
    QCOMPARE(TdxfCustomComboBox::CurrentPopup(), nullptr);
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(clicked.count(), 0);
    // Destruction may come only once the event loop runs, so QTRY polls for it.
    QTRY_VERIFY(w.isNull());
    // Closed, the next press reaches the button.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    // A press on the box's own button while open only closes the list.
    rig.open();
    // Centre of ButtonRect shifted by 2,2, where a press hits the box's drop button.
    const QPoint b = rig.box->ButtonRect().Offset(2, 2).ToQRect().center();
    QTest::mouseClick(rig.box, Qt::LeftButton, {}, b);
    // A press that would open the list when closed only closes it here, without reopening.
    QVERIFY(!rig.box->DroppedDown());
}

void TestDxfPopupWindow::pressInsideIsDelivered()
{
    Rig rig;
    rig.open();
    // Row 3 is item 3, as no recent rows are shown.
    rig.clickRow(3);
    QCOMPARE(rig.box->ItemIndex(), 3);
    // The chosen item's text goes into the box.
    QCOMPARE(rig.box->Text(), QString("Delta"));
    QVERIFY(!rig.box->DroppedDown());
}

void TestDxfPopupWindow::checkBoxClickTogglesAndRepaintsTwin()
{
    Rig rig;
    rig.box->SetShowCheckBoxes(true);
    rig.box->SetMRUListCount(3);
    // Row 0 now shows item 2, and the full list starts at row 1.
    rig.box->InsertInMRUList(2);
    TPopupWindow* w = rig.open();
    TPopupList* list = w->List();
    // Lets the list lay out and paint so CheckRects holds the current row rects.
    QApplication::processEvents();
    // Row 3 is item 2 in the full list; row 0 its recent twin.
    const TRect check = rig.box->CheckRects().GetRect(3);
    const TRect twin = rig.box->CheckRects().GetRect(0);
    QVERIFY(!check.IsEmpty());
    QVERIFY(!twin.IsEmpty());
    // Check rects are in viewport coordinates and lie inside their row.
    QVERIFY(list->ItemRect(3).Contains(check.Left, check.Top));
    // Throws away the painting gathered so far, so the next region holds only what the click
    // caused.
    list->TakePaintedRegion();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, check.ToQRect().center());
    QVERIFY(rig.box->GetChecked(2));
    QVERIFY(rig.box->DroppedDown());
    // Ticking chooses nothing, and the list stays open.
    QCOMPARE(rig.box->ItemIndex(), -1);
    QApplication::processEvents();
    const QRegion painted = list->TakePaintedRegion();
    // Both the clicked box and its twin in the recent row are repainted.
    QVERIFY(painted.contains(check.ToQRect()));
    QVERIFY(painted.contains(twin.ToQRect()));
    // Both boxes show the tick now.
    const QImage img = list->viewport()->grab().toImage();
    // Counts black pixels inside the rect; more than 10 counts as a tick.
    auto ticked = [&](const TRect& r) {
        int black = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                black += img.pixelColor(x, y) == QColor(Qt::black);
        return black > 10;
    };
    QVERIFY(ticked(check));
    QVERIFY(ticked(twin));
    // Row 4 is item 3, which stays unchecked.
    QVERIFY(!ticked(rig.box->CheckRects().GetRect(4)));
    // A click beside the box chooses the row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(check.Right + 30, check.Top + 2));
    QCOMPARE(rig.box->ItemIndex(), 2);
    QVERIFY(!rig.box->DroppedDown());
}

void TestDxfPopupWindow::spaceTogglesCheckOfCurrentRow()
{
    Rig rig;
    rig.box->SetStyle(dcsDropDownList);
    rig.box->SetShowCheckBoxes(true);
    rig.box->SetMRUListCount(2);
    // Row 0 is item 1's recent twin, and row 2 (one recent row plus 1) is item 1 in the full list.
    rig.box->InsertInMRUList(1);
    TPopupWindow* w = rig.open();
    QApplication::processEvents();
    w->List()->setCurrentRow(0);
    w->List()->TakePaintedRegion();
    // The key goes to the edit, which keeps the focus, yet it toggles the current row's check.
    QTest::keyClick(rig.box->Edit(), Qt::Key_Space);
    QVERIFY(rig.box->GetChecked(1));
    QApplication::processEvents();
    const QRegion painted = w->List()->TakePaintedRegion();
    QVERIFY(painted.contains(rig.box->CheckRects().GetRect(0).ToQRect()));
    // Both rows that show item 1 are repainted.
    QVERIFY(painted.contains(rig.box->CheckRects().GetRect(2).ToQRect()));
    QVERIFY(rig.box->DroppedDown());
}

void TestDxfPopupWindow::closeButtonCloses()
{
    Rig rig;
    TPopupWindow* w = rig.open();
    const QPoint c = w->CloseRect().ToQRect().center();
    QTest::mouseMove(w, c);
    QTest::mousePress(w, Qt::LeftButton, {}, c);
    // Pressing the close button arms it without closing.
    QVERIFY(w->ClosePressed());
    // Released away from the button: nothing closes.
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(c.x() + 60, c.y()));
    QVERIFY(rig.box->DroppedDown());
    // Releasing elsewhere clears the armed state.
    QVERIFY(!w->ClosePressed());
    QTest::mousePress(w, Qt::LeftButton, {}, c);
    QTest::mouseRelease(w, Qt::LeftButton, {}, c);
    QVERIFY(!rig.box->DroppedDown());
    // Closing by the button chooses nothing; ItemIndex stays at its initial -1.
    QCOMPARE(rig.box->ItemIndex(), -1);
}

void TestDxfPopupWindow::gripStopsAtMinimumSizeAndSizeCarriesOver()
{
    Rig rig;
    // Minimums below the first 145 x 150, so the window can shrink down to them.
    rig.box->SetMinPopupWidth(120);
    rig.box->SetMinPopupHeight(110);
    TPopupWindow* w = rig.open();
    // With a bottom-right grip the top-left corner stays fixed while sizing.
    QCOMPARE(w->Corner(), coBottomRight);
    const QRect before = w->geometry();
    const QPoint g = w->GripRect().ToQRect().center();
    QTest::mousePress(w, Qt::LeftButton, {}, g);
    QVERIFY(w->Sizing());
    // Dragged far inwards: the window stops at the minimum size, its
    // top-left corner stays.
    QMouseEvent move(QEvent::MouseMove, QPointF(g - QPoint(300, 300)), QPointF(w->mapToGlobal(g - QPoint(300, 300))),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the window with Left held in buttons(), so it acts as a drag move.
    QApplication::sendEvent(w, &move);
    // 300 pixels inwards would go far below 120 x 110; the size stops at the minimum.
    QCOMPARE(w->size(), QSize(120, 110));
    QCOMPARE(w->geometry().topLeft(), before.topLeft());
    // Outwards it grows.
    QMouseEvent grow(QEvent::MouseMove, QPointF(g + QPoint(40, 30)), QPointF(w->mapToGlobal(g) + QPoint(40, 30)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &grow);
    // Growth is measured from the press point, not from the clamped size: 145 + 40 = 185 and 150 +
    // 30 = 180.
    QCOMPARE(w->size(), QSize(185, 180));
    // The release point is mapped through screen coordinates to match the last move.
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(w->mapToGlobal(g) + QPoint(40, 30)));
    QVERIFY(!w->Sizing());
    rig.box->CloseUp();
    // Closing stores the sized window's width and height in the box.
    QCOMPARE(rig.box->PopupWidth(), 185);
    QCOMPARE(rig.box->PopupHeight(), 180);
    TPopupWindow* again = rig.open();
    // The next opening uses the stored size.
    QCOMPARE(again->size(), QSize(185, 180));
}

void TestDxfPopupWindow::keysMoveCurrentRowUntilEnter()
{
    Rig rig;
    rig.box->SetItemIndex(0);
    TPopupWindow* w = rig.open();
    QTest::keyClick(rig.box->Edit(), Qt::Key_Down);
    QTest::keyClick(rig.box->Edit(), Qt::Key_Down);
    // Two Down keys from row 0.
    QCOMPARE(w->List()->currentRow(), 2);
    QCOMPARE(rig.box->ItemIndex(), 0); // only Enter or a click chooses
    QTest::keyClick(rig.box->Edit(), Qt::Key_Return);
    // Return chooses the current row and closes.
    QCOMPARE(rig.box->ItemIndex(), 2);
    QVERIFY(!rig.box->DroppedDown());
    rig.open();
    QTest::keyClick(rig.box->Edit(), Qt::Key_Escape);
    QVERIFY(!rig.box->DroppedDown());
    // Escape closes and keeps the earlier choice.
    QCOMPARE(rig.box->ItemIndex(), 2);
}

void TestDxfPopupWindow::buttonDragIntoListChoosesRow()
{
    Rig rig;
    TdxfComboBox* box = rig.box;
    const QPoint b = box->ButtonRect().Offset(2, 2).ToQRect().center();
    // A click on the button opens the list and leaves it open.
    QTest::mouseClick(box, Qt::LeftButton, {}, b);
    QVERIFY(box->DroppedDown());
    // After a full click the button is no longer drawn pushed.
    QVERIFY(!box->ButtonPressed());
    box->CloseUp();
    // Pressed after a 1000 ms delay and held; the list opens on the press itself.
    QTest::mousePress(box, Qt::LeftButton, {}, b, 1000);
    QVERIFY(box->DroppedDown());
    // While the button is held it stays pushed.
    QVERIFY(box->ButtonPressed());
    TPopupWindow* w = box->Popup();
    // The pointer, still held, moves over row 2 and is let go there.
    const QPoint target = w->List()->viewport()->mapToGlobal(rig.rowPoint(2));
    const QPoint local = box->mapFromGlobal(target);
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(target), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // A move with Left held goes to the box, which makes the row under the pointer current.
    QApplication::sendEvent(box, &move);
    QCOMPARE(w->List()->currentRow(), 2);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(target), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Releasing over a row chooses it, closes and lets the button up.
    QApplication::sendEvent(box, &release);
    QVERIFY(!box->DroppedDown());
    QVERIFY(!box->ButtonPressed());
    QCOMPARE(box->ItemIndex(), 2);
}

void TestDxfPopupWindow::clickOnTextOpensOnlyInListStyle()
{
    Rig rig;
    TdxfComboBox* box = rig.box;
    // 20 pixels in at mid-height: on the text part, clear of the button.
    const QPoint text(20, box->height() / 2);
    // In the default style a click on the edit child does not drop the list.
    QTest::mouseClick(box->Edit(), Qt::LeftButton, {}, box->Edit()->mapFrom(box, text));
    QVERIFY(!box->DroppedDown());
    box->SetStyle(dcsDropDownList);
    // In list style the same point, clicked on the box itself, opens the list.
    QTest::mouseClick(box, Qt::LeftButton, {}, text);
    QVERIFY(box->DroppedDown());
    QVERIFY(!box->ButtonPressed()); // only the button is drawn pushed
}

void TestDxfPopupWindow::onePopupPerProcess()
{
    Rig a;
    // The second rig sits 300 pixels to the right so the two hosts do not overlap.
    Rig b(QPoint(400, 100));
    a.open();
    // Opening b's list closes a's.
    b.open();
    QVERIFY(!a.box->DroppedDown());
    QVERIFY(b.box->DroppedDown());
    QCOMPARE(TdxfCustomComboBox::CurrentPopup(), b.box->Popup());
}

VOK_TEST_MAIN(TestDxfPopupWindow)
} // namespace tst_dxfpopupwindow

#include "tst_dxfpopupwindow.moc"
