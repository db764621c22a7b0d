/*
 * Qt Test cases for TzSlideBar: value and property writes with their events, keyboard steps, track
 * clicks and thumb drags, and the mapping between values, thumb rectangles and points. They also
 * cover tick placement, drawing and orientation. A new bar runs from 0 to 10. EventLog records the
 * signal order, so a case can compare whole sequences. Orientation follows the widget's shape, so
 * each case resizes first and only then reads ThumbRect, ValueFromPoint or TrackBounds. The table
 * rows expect halves to be rounded to even.
 */
#include "framework/controls/basic/tzslidebar.h"
#include "screens.h"

#include <QPainter>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_slidebar {

namespace {

// Records the bar's events in the order they come.
struct EventLog {
    // Event names in arrival order. The cases compare the whole list.
    QStringList events;
    explicit EventLog(TzSlideBar* b)
    {
        // The bar is the context object, so the connections end with the bar. Each case creates
        // the log after setting its start value, so set-up writes are not recorded.
        QObject::connect(b, &TzSlideBar::OnChange, b, [this] { events << "Change"; });
        QObject::connect(b, &TzSlideBar::OnMinimum, b, [this] { events << "Min"; });
        QObject::connect(b, &TzSlideBar::OnMaximum, b, [this] { events << "Max"; });
        QObject::connect(b, &TzSlideBar::OnKeyDown, b, [this](int, Qt::KeyboardModifiers) { events << "KeyDown"; });
        QObject::connect(b, &TzSlideBar::OnMouseDown, b, [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { events << "MouseDown"; });
        QObject::connect(b, &TzSlideBar::OnMouseUp, b, [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { events << "MouseUp"; });
        QObject::connect(b, &TzSlideBar::OnMouseUpTwo, b, [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { events << "MouseUpTwo"; });
    }
};

} // namespace

class TestSlideBar : public QObject {
    Q_OBJECT
private slots:
    void valueWrites_data();
    void valueWrites();
    void rangeAndPropertyWrites();
    void keys_data();
    void keys();
    void clickOnTrackStepsTowardsPointer();
    void pressOnThumb();
    void thumbAndValueFromPoint_data();
    void thumbAndValueFromPoint();
    void ownerDrawnTicks();
    void drawnTicksAndTrack();
    void orientationFollowsShape();
    void screenshots();
};

void TestSlideBar::valueWrites_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("write");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("events");
    // The range is 0..10. Reaching a limit fires Change first, then Min or Max.
    QTest::newRow("inside") << 3 << 4 << 4 << QStringList{"Change"};
    QTest::newRow("onto max") << 3 << 10 << 10 << QStringList{"Change", "Max"};
    QTest::newRow("onto min") << 3 << 0 << 0 << QStringList{"Change", "Min"};
    // An out-of-range write is dropped rather than clamped: the value and the event list stay
    // unchanged.
    QTest::newRow("above range refused silently") << 7 << 11 << 7 << QStringList{};
    QTest::newRow("above range at max") << 10 << 11 << 10 << QStringList{};
    QTest::newRow("below range at min") << 0 << -1 << 0 << QStringList{};
    // The smallest int is refused the same way, with no events.
    QTest::newRow("far below range") << 5 << INT_MIN << 5 << QStringList{};
    QTest::newRow("current value: nothing") << 10 << 10 << 10 << QStringList{};
}

void TestSlideBar::valueWrites()
{
    QFETCH(int, start);
    QFETCH(int, write);
    TzSlideBar bar;
    bar.SetValue(start);
    EventLog log(&bar);
    bar.SetValue(write);
    QTEST(bar.Value(), "value");
    QTEST(log.events, "events");
}

void TestSlideBar::rangeAndPropertyWrites()
{
    TzSlideBar bar;
    bar.SetValue(8);
    bar.SetMax(0);                  // not above Min: refused
    QCOMPARE(bar.Max(), 10);
    bar.SetMin(10);                 // not below Max: refused
    QCOMPARE(bar.Min(), 0);
    // Max may go below the current value, and the value is not clamped to it.
    bar.SetMax(5);                  // taken; the value stays
    QCOMPARE(bar.Max(), 5);
    QCOMPARE(bar.Value(), 8);
    bar.SetThickness(0);
    // Both 0 and 11 are refused, so the default of 2 remains. 10 is then accepted.
    bar.SetThickness(11);
    QCOMPARE(bar.Thickness(), 2);
    bar.SetThickness(10);
    QCOMPARE(bar.Thickness(), 10);
    bar.SetStepPerTick(0);
    // A step per tick of zero is refused, keeping 1.
    QCOMPARE(bar.StepPerTick(), 1);
    const QStringList labels{"-6", "0", "+6"};
    bar.SetLabels(labels);
    QCOMPARE(bar.Labels(), labels);
    bar.SetColor(Qt::red);          // rebuilds the thumb in the new face colour
    // Pixel 3,10 lies on the thumb face, which is redrawn in red.
    QCOMPARE(QColor(bar.ThumbPicture().pixel(3, 10)), QColor(Qt::red));
}

void TestSlideBar::keys_data()
{
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    // PageUp and PageDown step by a tenth of the range in integers, clamped to the limits: 90 + 9
    // = 99 stops at 96.
    QTest::newRow("page up stops at max") << 96 << 90 << int(Qt::Key_PageUp) << 96;
    // 96 / 10 = 9, so 10 becomes 19.
    QTest::newRow("page up by a tenth") << 96 << 10 << int(Qt::Key_PageUp) << 19;
    QTest::newRow("page down stops at min") << 96 << 5 << int(Qt::Key_PageDown) << 0;
    // 5 / 10 = 0, so the step becomes one and 2 becomes 3.
    QTest::newRow("small range steps by one") << 5 << 2 << int(Qt::Key_PageUp) << 3;
    QTest::newRow("home") << 96 << 50 << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << 96 << 50 << int(Qt::Key_End) << 96;
    QTest::newRow("up") << 96 << 50 << int(Qt::Key_Up) << 51;
    QTest::newRow("right") << 96 << 50 << int(Qt::Key_Right) << 51;
    QTest::newRow("down") << 96 << 50 << int(Qt::Key_Down) << 49;
    QTest::newRow("left at min") << 96 << 0 << int(Qt::Key_Left) << 0;
    QTest::newRow("up at max") << 96 << 96 << int(Qt::Key_Up) << 96;
    // A key the bar does not handle changes nothing, but OnKeyDown still fires.
    QTest::newRow("other key") << 96 << 50 << int(Qt::Key_A) << 50;
}

void TestSlideBar::keys()
{
    QFETCH(int, max);
    QFETCH(int, start);
    QFETCH(int, key);
    TzSlideBar bar;
    bar.SetMax(max);
    bar.SetValue(start);
    EventLog log(&bar);
    QTest::keyClick(&bar, Qt::Key(key));
    QTEST(bar.Value(), "value");
    // the bar's own step comes first, the key event after it
    QVERIFY(!log.events.isEmpty());
    QCOMPARE(log.events.last(), QStringLiteral("KeyDown"));
    QCOMPARE(log.events.count(QStringLiteral("KeyDown")), 1);
}

void TestSlideBar::clickOnTrackStepsTowardsPointer()
{
    TzSlideBar bar;
    bar.resize(30, 117);            // taller than wide: vertical; thumb 10 x 20 at x 10..19
    QCOMPARE(bar.Orientation(), TzSlideBar::orVertical);
    bar.SetValue(5);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QApplication::setActiveWindow(&bar);   // focus needs an active window, also without a window manager
    EventLog log(&bar);
    // In a vertical bar the top is Max, so a click on the track above the thumb steps up by one.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(15, 3));   // the track above the thumb
    QCOMPARE(bar.Value(), 6);
    // The step is taken after OnMouseUp, and OnMouseUpTwo ends every click.
    QCOMPARE(log.events, (QStringList{"MouseDown", "MouseUp", "Change", "MouseUpTwo"}));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(15, 3));
    QCOMPARE(bar.Value(), 7);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(15, 114)); // below: back down
    QCOMPARE(bar.Value(), 6);
    // beside the thumb, level with its centre line: no change
    const QRect thumb = bar.ThumbRect();
    // x 2 lies left of the thumb, which covers x 10..19.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(2, thumb.top() + thumb.height() / 2));
    QCOMPARE(bar.Value(), 6);
    QVERIFY(bar.hasFocus());
    // a right click never moves the value but still ends with OnMouseUpTwo
    log.events.clear();
    QTest::mouseClick(&bar, Qt::RightButton, {}, QPoint(15, 3));
    QCOMPARE(bar.Value(), 6);
    QCOMPARE(log.events, (QStringList{"MouseDown", "MouseUp", "MouseUpTwo"}));
}

void TestSlideBar::pressOnThumb()
{
    TzSlideBar bar;
    bar.resize(30, 117);
    bar.SetValue(5);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QRect thumb = bar.ThumbRect();
    // For value 5 at height 117: top = 117 - round(5 * 97 / 10) - 20 = 117 - 48 - 20 = 49, with
    // 48.5 rounded to even.
    QCOMPARE(thumb, QRect(10, 49, 10, 20));
    // JumpToMouse: the press itself takes the value under the pointer
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(15, 51));
    QCOMPARE(bar.Value(), bar.ValueFromPoint(15, 51));
    QCOMPARE(bar.Value(), 6);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(15, 51));

    // without it, nothing moves until the pointer moves along the axis
    bar.SetJumpToMouse(false);
    bar.SetValue(5);
    thumb = bar.ThumbRect();
    const QPoint on(15, thumb.top() + 2);
    QTest::mousePress(&bar, Qt::LeftButton, {}, on);
    QCOMPARE(bar.Value(), 5);
    // Move events carry the held left button. In a vertical bar only y counts, so moving to x 17
    // leaves the value at 5.
    QMouseEvent sideways(QEvent::MouseMove, QPointF(17, on.y()), bar.mapToGlobal(QPointF(17, on.y())),
                         Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &sideways);
    QCOMPARE(bar.Value(), 5);
    QMouseEvent drag(QEvent::MouseMove, QPointF(15, 30), bar.mapToGlobal(QPointF(15, 30)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &drag);
    QCOMPARE(bar.Value(), 7);          // round((117 - 30) / 117 * 10)
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(15, 5));
    QCOMPARE(bar.Value(), 10);         // the release point's value, limited to Max
}

void TestSlideBar::thumbAndValueFromPoint_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("value");
    QTest::addColumn<QRect>("thumb");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("valueAtPoint");
    // horizontal 100 x 20, thumb 10 x 20: left = round(v * 90 / 10)
    QTest::newRow("h min") << QSize(100, 20) << 0 << QRect(0, 0, 10, 20) << QPoint(0, 5) << 0;
    QTest::newRow("h max") << QSize(100, 20) << 10 << QRect(90, 0, 10, 20) << QPoint(100, 5) << 10;
    // x 55 of 100 is 5.5 of the range, which rounds to even 6.
    QTest::newRow("h half even") << QSize(100, 20) << 5 << QRect(45, 0, 10, 20) << QPoint(55, 5) << 6;
    // x 150 maps to 15, which is limited to Max 10.
    QTest::newRow("h point past end") << QSize(100, 20) << 5 << QRect(45, 0, 10, 20) << QPoint(150, 5) << 10;
    // vertical 20 x 120, thumb 10 x 20: top = 120 - round(v * 100 / 10) - 20; the top is Max
    QTest::newRow("v min") << QSize(20, 120) << 0 << QRect(5, 100, 10, 20) << QPoint(5, 120) << 0;
    QTest::newRow("v max") << QSize(20, 120) << 10 << QRect(5, 0, 10, 20) << QPoint(5, 0) << 10;
    // For v 3: top = 120 - 30 - 20 = 70, and y 84 maps to (120 - 84) / 120 * 10 = 3.
    QTest::newRow("v quarter") << QSize(20, 120) << 3 << QRect(5, 70, 10, 20) << QPoint(5, 84) << 3;
    // y 90 maps to 2.5, which rounds to even 2.
    QTest::newRow("v half even") << QSize(20, 120) << 3 << QRect(5, 70, 10, 20) << QPoint(5, 90) << 2;
}

void TestSlideBar::thumbAndValueFromPoint()
{
    QFETCH(QSize, size);
    QFETCH(int, value);
    QFETCH(QPoint, point);
    TzSlideBar bar;
    bar.resize(size);
    bar.SetValue(value);
    QTEST(bar.ThumbRect(), "thumb");
    QTEST(bar.ValueFromPoint(point.x(), point.y()), "valueAtPoint");
}

void TestSlideBar::ownerDrawnTicks()
{
    TzSlideBar bar;
    bar.resize(40, 117);
    bar.SetThumbStyle(TzSlideBar::tsHorzHigh);   // 20 x 10: a 10-pixel-high thumb
    bar.SetMin(-6);
    bar.SetMax(24);
    bar.SetStepPerTick(3);
    bar.SetTickStyle(TzSlideBar::tsOwnerDraw);
    struct Tick { int x, y; bool left; int n; };
    QList<Tick> ticks;
    connect(&bar, &TzSlideBar::OnOwnerDraw, this,
            [&](QPainter* canvas, int x, int y, bool left, int n) {
                QVERIFY(canvas);
                ticks.append({x, y, left, n});
            });
    // grab paints the bar, and the paint emits OnOwnerDraw for each tick.
    bar.grab();
    int L, T, R, B;
    bar.TrackBounds(L, T, R, B);
    // The track ends half a thumb height, 5 pixels, inside each edge: at 5 and at 117 - 5.
    QCOMPARE(T, 5);
    QCOMPARE(B, 112);
    // A range of 30 in steps of 3 gives 10 intervals and so 11 ticks per side.
    QCOMPARE(ticks.size(), 22);                     // 11 per side
    QCOMPARE(ticks.first().n, 0);
    QCOMPARE(ticks.first().y, B - 1);               // Min at the bottom of the track
    QCOMPARE(ticks.first().x, R + bar.TickSpace()); // right side first
    QVERIFY(!ticks.first().left);
    QVERIFY(ticks.at(1).left);
    QCOMPARE(ticks.at(1).x, L - bar.TickSpace());
    QCOMPARE(ticks.last().n, 10);
    QCOMPARE(ticks.last().y, T);                    // Max at the track top
    // Tick 1 sits 3 units up a 107-pixel track that spans 30 units: 112 - int(10.7) - 1 = 101.
    QCOMPARE(ticks.at(2).y, B - int(3 * (107.0 / 30)) - 1);
}

void TestSlideBar::drawnTicksAndTrack()
{
    TzSlideBar bar;
    bar.resize(200, 40);
    bar.SetThumbStyle(TzSlideBar::tsHorzHigh);   // 20 x 10: leaves the tick rows free
    bar.SetMax(4);
    bar.SetTickWhere(TzSlideBar::ttsRight);
    const QImage img = bar.grab().toImage();
    int L, T, R, B;
    bar.TrackBounds(L, T, R, B);
    // The 20-pixel-wide thumb keeps the track 10 pixels from each end. Rows 18 to 21 hold the
    // track and its bevel.
    QCOMPARE(QList<int>({L, T, R, B}), QList<int>({10, 18, 190, 21}));
    const QColor tl(bar.palette().color(QPalette::Dark).rgb());    // lowered: shadow top-left
    const QColor br(bar.palette().color(QPalette::Light).rgb());
    QCOMPARE(QColor(img.pixel(L + 30, T)), tl);
    QCOMPARE(QColor(img.pixel(L + 30, B)), br);
    // Inside the bevel the track is filled with the non-focus colour, because the bar has no
    // focus.
    QCOMPARE(QColor(img.pixel(L + 30, T + 1)), QColor(bar.NonFocusColor().rgb()));
    auto ticksOnRow = [&](int y) {
        QList<int> xs;
        for (int x = 0; x < bar.width(); ++x)
            if (QColor(img.pixel(x, y)) == tl)
                xs << x;
        return xs;
    };
    // below the track at L + v * 180 / 4, the last one at R - 1; nothing above
    QCOMPARE(ticksOnRow(B + bar.TickSpace() + 2), (QList<int>{10, 55, 100, 145, 189}));
    QCOMPARE(ticksOnRow(T - bar.TickSpace() - 2), QList<int>{});
}

void TestSlideBar::orientationFollowsShape()
{
    TzSlideBar bar;
    bar.resize(100, 20);
    QCOMPARE(bar.Orientation(), TzSlideBar::orHorizontal);
    bar.resize(20, 100);
    QCOMPARE(bar.Orientation(), TzSlideBar::orVertical);
    bar.resize(50, 50);
    // A square counts as horizontal. The bar is vertical only when it is taller than it is wide.
    QCOMPARE(bar.Orientation(), TzSlideBar::orHorizontal);
}

void TestSlideBar::screenshots()
{
    if (qEnvironmentVariableIsEmpty("VOK_SCREENS_DIR"))
        QSKIP("VOK_SCREENS_DIR not set");
    QWidget host;
    host.resize(420, 200);
    auto* gain = new TzSlideBar(&host);
    gain->setGeometry(10, 10, 40, 170);
    gain->SetThumbStyle(TzSlideBar::tsHorzHigh);
    gain->SetMin(-6);
    gain->SetMax(24);
    gain->SetStepPerTick(3);
    gain->SetValue(12);
    auto* steel = new TzSlideBar(&host);
    steel->setGeometry(60, 10, 40, 170);
    steel->SetSteelLook(true);
    steel->SetThumbStyle(TzSlideBar::tsHorzHigh);
    steel->SetThickness(4);
    steel->SetValue(3);
    int y = 10;
    // Five horizontal bars, one per thumb style, placed 36 pixels apart. Their values, 4 + y / 10,
    // are 5, 8, 12, 15 and 19, all inside Max 20.
    for (auto style : {TzSlideBar::tsVertHigh, TzSlideBar::tsRound, TzSlideBar::tsSquarehollowVLine,
                       TzSlideBar::tsBottom, TzSlideBar::tsVertLow}) {
        auto* h = new TzSlideBar(&host);
        h->setGeometry(120, y, 290, 34);
        h->SetThumbStyle(style);
        h->SetMax(20);
        h->SetStepPerTick(2);
        h->SetValue(4 + y / 10);
        // The bottom-style thumb gets ticks on one side only, and the other styles get ticks on
        // both sides.
        h->SetTickWhere(style == TzSlideBar::tsBottom ? TzSlideBar::ttsLeft : TzSlideBar::ttsBoth);
        y += 36;
    }
    saveScreen(&host, QStringLiteral("slidebar"));
}

VOK_TEST_MAIN(TestSlideBar)
} // namespace tst_slidebar

#include "tst_slidebar.moc"
