/*
 * Checks the edge-snapping helpers against fixed geometry: SnapToEdges on a proposed position with
 * or without a partner rectangle, DockedFollowerPos for each dock side, and SnapWindowMove and
 * FollowDockedWindow on real frameless widgets. Each table row gives a proposed position, the
 * expected result, whether it snapped and which dock side is recorded. Each row runs once as a
 * plain window and once as a docking window. The shared work area, partner and frame constants set
 * the expected coordinates in nearly every row.
 */
#include "framework/controls/basic/snap.h"

#include <QTest>
#include "common/vokqtest.h"
#include <QWidget>

// WindowPos is used as a QTest column type and read with QFETCH, which needs it registered as a
// metatype.
Q_DECLARE_METATYPE(WindowPos)

namespace tst_snap {

namespace {
const QRect kWorkArea(0, 0, 1024, 738);
// With exclusive right and bottom edges the partner covers x 400..699 and y 200..499, a 300 x 300
// block.
const WinRect kPartner{400, 200, 700, 500};   // left, top, right, bottom (exclusive)
// These frame sizes go to every call; the partner docks below overlap the partner by them, e.g.
// below at 500 - 4 = 496.
const FrameMetrics kFrame{4, 4};
}

class TestSnap : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void dockingWindowGate();
    void followerPlacement_data();
    void followerPlacement();
    void windowGlue();
};

// kind: "plain" snaps on every move; "dock" is an active debug window.
void TestSnap::rule_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<bool>("withPartner");
    QTest::addColumn<WindowPos>("proposed");
    QTest::addColumn<QPoint>("result");
    QTest::addColumn<bool>("snapped");
    QTest::addColumn<int>("dockSide");

    // All rows but two use a 300 x 200 window, so only the position varies.
    auto pos = [](int x, int y) { return WindowPos{x, y, 300, 200}; };
    // work area only
    QTest::newRow("near left edge") << kWorkArea << false << pos(20, 300) << QPoint(-1, 300) << true << 0;
    // The right end at 730 + 300 = 1030 is 6 past the work area's 1024, close enough to be pulled
    // in to 726.
    QTest::newRow("near right edge") << kWorkArea << false << pos(730, 300) << QPoint(726, 300) << true << 0;
    QTest::newRow("free") << kWorkArea << false << pos(600, 300) << QPoint(600, 300) << false << 0;
    QTest::newRow("a little past the left") << kWorkArea << false << pos(-20, 300) << QPoint(-1, 300) << true << 0;
    QTest::newRow("too far past the left") << kWorkArea << false << pos(-30, 300) << QPoint(-30, 300) << false << 0;
    // With the work area starting at x 40, a window 100 pixels past it still lands at 39, one left
    // of the work area, just as the other left snaps land at -1.
    QTest::newRow("task bar on the left") << QRect(40, 0, 984, 738) << false << pos(-60, 300) << QPoint(39, 300) << true << 0;
    QTest::newRow("near top") << kWorkArea << false << pos(300, 25) << QPoint(300, -1) << true << 0;
    QTest::newRow("near bottom") << kWorkArea << false << pos(300, 560) << QPoint(300, 539) << true << 0;
    QTest::newRow("corner") << kWorkArea << false << pos(10, 550) << QPoint(-1, 539) << true << 0;
    // Together with "near top", where 25 snaps, this row marks the reach: 26 pixels from the left
    // edge leaves the window where it is.
    QTest::newRow("just outside the distance") << kWorkArea << false << pos(26, 300) << QPoint(26, 300) << false << 0;

    // partner (400,200)-(700,500), frames 4
    QTest::newRow("right of partner") << kWorkArea << true << pos(710, 300) << QPoint(695, 200) << true << 2;
    // The window spans y 150..349 and overlaps the partner's right edge, but its top is above the
    // partner's top and it is not docked.
    QTest::newRow("right edge level, top outside") << kWorkArea << true << pos(690, 150) << QPoint(690, 150) << false << 0;
    // Docked left: the right end 105 + 300 = 405 overlaps the partner's left edge at 400 by 5, and
    // the top aligns to the partner's 200.
    QTest::newRow("left of partner") << kWorkArea << true << pos(120, 250) << QPoint(105, 200) << true << 1;
    // Docked below: y = 500 - 4 = 496, and the left edge is aligned to the partner's 400.
    QTest::newRow("below partner") << kWorkArea << true << pos(450, 520) << QPoint(400, 496) << true << 8;
    // At y 480 the window still overlaps the partner vertically, so it does not dock below.
    QTest::newRow("below, left edge on partner's left") << kWorkArea << true << pos(400, 480) << QPoint(400, 480) << false << 0;
    // A 150-pixel-tall window docked above: 54 + 150 = 204, overlapping the partner's top by the
    // 4-pixel frame.
    QTest::newRow("above partner") << kWorkArea << true << WindowPos{450, 60, 300, 150} << QPoint(400, 54) << true << 4;
    // the work area runs last and wins: docked below, then pulled onto the bottom edge
    QTest::newRow("work area wins") << kWorkArea << true << WindowPos{450, 520, 300, 230} << QPoint(400, 509) << true << 8;
}

// The position must match in both runs; only the recording of DockSide differs between plain and
// docking windows.
void TestSnap::rule()
{
    QFETCH(QRect, workArea);
    QFETCH(bool, withPartner);
    QFETCH(WindowPos, proposed);
    for (bool docking : {false, true}) {
        SnapFields f;
        f.WorkArea = workArea;
        f.Docking = docking;
        f.IsActive = true;
        f.SnapSuppressed = false;
        // 99 is not a dock side, so the checks can tell whether SnapToEdges wrote DockSide at all.
        f.DockSide = 99;
        WindowPos p = proposed;
        SnapToEdges(f, p, withPartner ? std::optional<WinRect>(kPartner) : std::nullopt, kFrame);
        QTEST(QPoint(p.x, p.y), "result");
        // Snapping moves the window; its width and height must come back unchanged.
        QCOMPARE(p.cx, proposed.cx);
        QCOMPARE(p.cy, proposed.cy);
        QTEST(f.Snapped, "snapped");
        if (docking) {
            // A docking window that ends up unsnapped gets DockSide 0 written, and a partner dock
            // writes its side.
            QFETCH(bool, snapped);
            QFETCH(int, dockSide);
            // a work-area snap keeps the side from the last partner dock
            QCOMPARE(int(f.DockSide), snapped && dockSide == 0 ? 99 : dockSide);
        } else {
            QCOMPARE(int(f.DockSide), 99);   // the plain windows record nothing
        }
    }
}

// Only an active, unsuppressed docking window may be moved. Each of the three other flag pairs
// must leave the position, Snapped and DockSide exactly as they were set.
void TestSnap::dockingWindowGate()
{
    for (auto [active, suppressed] : {std::pair{false, false}, std::pair{true, true}, std::pair{false, true}}) {
        SnapFields f;
        f.WorkArea = kWorkArea;
        f.Docking = true;
        f.IsActive = active;
        f.SnapSuppressed = suppressed;
        f.Snapped = true;
        f.DockSide = dsBelow;
        // If the gate let it through, (20, 20) would snap to the top-left corner.
        WindowPos p{20, 20, 300, 200};
        SnapToEdges(f, p, kPartner, kFrame);
        QCOMPARE(p, (WindowPos{20, 20, 300, 200}));
        QVERIFY(f.Snapped);
        QCOMPARE(int(f.DockSide), int(dsBelow));
    }
}

// These positions equal the partner docks in rule_data for the same sides, so the follower and the
// snap agree on where a docked window goes.
void TestSnap::followerPlacement_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QPoint>("at");
    // owner (400,200)-(700,500), follower 300 x 150, frames 4
    QTest::newRow("below") << int(dsBelow) << QPoint(400, 496);
    QTest::newRow("above") << int(dsAbove) << QPoint(400, 54);
    QTest::newRow("left") << int(dsLeft) << QPoint(105, 200);
    QTest::newRow("right") << int(dsRight) << QPoint(695, 200);
}

void TestSnap::followerPlacement()
{
    QFETCH(int, side);
    const auto at = DockedFollowerPos(kPartner, qint16(side), QSize(300, 150), kFrame);
    QVERIFY(at.has_value());
    QTEST(*at, "at");
    // dsNone yields no position at all.
    QVERIFY(!DockedFollowerPos(kPartner, dsNone, QSize(300, 150), kFrame).has_value());
}

// The glue on real top-level windows (frameless, so no frame overlap).
void TestSnap::windowGlue()
{
    // The windows are frameless, so frameGeometry equals geometry and there is no frame overlap in
    // the expected numbers.
    QWidget partner, debug;
    for (QWidget* w : {&partner, &debug})
        w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    partner.setGeometry(400, 200, 300, 300);
    debug.resize(250, 150);
    partner.show();
    debug.show();
    QVERIFY(QTest::qWaitForWindowExposed(&debug));

    SnapFields f;
    f.WorkArea = kWorkArea;
    f.Docking = true;
    f.PartnerWnd = &partner;
    f.IsActive = true;
    f.SnapSuppressed = false;
    // Without a frame, the right dock lands on the partner's last column: 400 + 300 - 1 = 699,
    // with the top aligned to 200.
    QCOMPARE(SnapWindowMove(&debug, f, QPoint(710, 300)), QPoint(699, 200));
    QCOMPARE(int(f.DockSide), int(dsRight));

    // a hidden partner only skips the partner phase
    partner.hide();
    // With the partner hidden nothing pulls the window at 710, while the work-area edge still
    // snaps 10 to -1.
    QCOMPARE(SnapWindowMove(&debug, f, QPoint(710, 300)), QPoint(710, 300));
    QCOMPARE(SnapWindowMove(&debug, f, QPoint(10, 300)), QPoint(-1, 300));
    partner.show();

    // the owner drags its docked debug window along, and the follower snaps again afterwards
    debug.move(699, 200);
    // The two moves above may have rewritten DockSide, so it is set back to right before the
    // follow.
    f.DockSide = dsRight;
    const QRect before = partner.frameGeometry();
    partner.move(300, 100);
    // The rectangle passed is the owner's old frame, and the expected spot comes from it: 400 +
    // 300 - 1 = 699 and 200.
    FollowDockedWindow(before, &debug, f);
    QCOMPARE(debug.pos(), QPoint(before.left() + before.width() - 1, before.top()));
    // Following must leave SnapSuppressed cleared, so the follower snaps again on its own moves.
    QVERIFY(!f.SnapSuppressed);
    // With no dock side the follower stays where it is.
    f.DockSide = dsNone;
    const QPoint stay = debug.pos();
    FollowDockedWindow(partner.frameGeometry(), &debug, f);
    QCOMPARE(debug.pos(), stay);
    QVERIFY(!f.SnapSuppressed);
}

VOK_TEST_MAIN(TestSnap)
} // namespace tst_snap

#include "tst_snap.moc"
