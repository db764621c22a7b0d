// The flat track bar: its geometry and value arithmetic, the ticks it
// draws, the change notice, the mouse drag and the colour schemes.
#include "panels/k2mixer/controls/xitrackbar.h"

#include <QSignalSpy>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_xitrackbar {

namespace {

// Rows (vertical bar) or columns (horizontal) where the tick colour stands
// at the given edge strip (x or y range).
QList<int> tickLines(const QImage& img, QColor tick, bool vertical, int from, int to)
{
    // A row (vertical bar) or column (horizontal bar) counts only if every pixel from `from` to
    // `to`-1 has the tick colour. An empty strip, where from equals to, would match every line.
    QList<int> lines;
    const int n = vertical ? img.height() : img.width();
    for (int i = 0; i < n; ++i) {
        bool all = true;
        for (int j = from; j < to; ++j) {
            const QColor c = vertical ? img.pixelColor(j, i) : img.pixelColor(i, j);
            all = all && c == tick;
        }
        if (all) lines << i;
    }
    return lines;
}

// Converts the colour reference to a QColor so it can be compared with the pixels that Render
// returns.
QColor tickColour(const TXiTrackBar& bar) { return ColorFromRef(bar.Color(TXiTrackBar::ciTick)); }

// A 33 by 57 vertical bar over -7..0 with automatic ticks on the left. Its eight values give eight
// ticks at frequency 1.
TXiTrackBar* meterBar(QWidget* parent)
{
    auto* bar = new TXiTrackBar(parent);
    bar->resize(33, 57);
    bar->SetOrientation(TXiTrackBar::trVertical);
    bar->SetMin(-7);
    bar->SetMax(0);
    bar->SetTickStyle(TXiTrackBar::tsAuto);
    bar->SetTickMarks(TXiTrackBar::tmTopLeft);
    return bar;
}

} // namespace

class TestXiTrackBar : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void verticalGeometryAndTicks();
    void tickStyles_data();
    void tickStyles();
    void positionAndRange();
    void horizontalDrag();
    void oneValueRange();
    void schemes();
};

void TestXiTrackBar::defaults()
{
    TXiTrackBar bar;
    QCOMPARE(bar.size(), QSize(100, 28));
    QCOMPARE(bar.Min(), 0);
    QCOMPARE(bar.Max(), 10);
    QCOMPARE(bar.Frequency(), 1);
    QVERIFY(bar.SmoothCorners());
    QCOMPARE(bar.ColorScheme(), TXiTrackBar::csDesert);
    QCOMPARE(bar.Color(TXiTrackBar::ciThumbFace), TColorRef(0x8CDAFF));
    // The thumb state is 3 at rest. horizontalDrag sees 2 while the thumb is pressed and 3 again
    // after release.
    QCOMPARE(bar.ThumbState(), 3);
    QCOMPARE(bar.TickStyle(), TXiTrackBar::tsNone);
    QCOMPARE(bar.Orientation(), TXiTrackBar::trHorizontal);
}

void TestXiTrackBar::verticalGeometryAndTicks()
{
    QWidget host;
    TXiTrackBar* bar = meterBar(&host);
    bar->SetPosition(-3);
    const QImage img = bar->Render();
    // The track is the height minus the thumb's extent along the slide: 57 - 12 = 45. Position -3
    // is 4 steps above -7, so the offset is round(4 * 45 / 7) = round(25.7) = 26.
    QCOMPARE(bar->ThumbLength(), 25);
    QCOMPARE(bar->ThumbWidth(), 12);
    QCOMPARE(bar->TrackLength(), 45);
    QCOMPARE(bar->ThumbOffset(), 26);
    QCOMPARE(bar->Position(), -3);
    // Thumb (4, 26, 29, 38) and slide (12, 0, 21, 57), right and bottom exclusive.
    QCOMPARE(bar->ThumbRect(), QRect(QPoint(4, 26), QPoint(28, 37)));
    QCOMPARE(bar->SlideRect(), QRect(QPoint(12, 0), QPoint(20, 56)));
    // Ticks of 3 pixels on the left at Round(i * 45 / 7) + 6.
    QList<int> expected;
    // The +6 is half the 12-pixel thumb, so each tick lines up with the thumb's centre at that
    // value. Example: value -3 gives 26 + 6 = 32.
    for (int i = 0; i <= 7; ++i) expected << qRound(i * 45.0 / 7) + 6;
    QCOMPARE(tickLines(img, tickColour(*bar), true, 0, 3), expected);
    // Pixel x = 3 on the first tick line is already background, so the tick spans x 0 to 2 only.
    QCOMPARE(img.pixelColor(3, expected.first()), ColorFromRef(0xF0F0F0));   // 3 long
    // Smooth corners: the thumb's corner pixel is the background.
    QCOMPARE(img.pixelColor(4, 26), QColor(240, 240, 240));
    QCOMPARE(img.pixelColor(5, 26), ColorFromRef(bar->Color(TXiTrackBar::ciThumbBorder)));
}

void TestXiTrackBar::tickStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("ticks");
    QTest::newRow("none") << int(TXiTrackBar::tsNone) << 1 << 0;
    QTest::newRow("manual: first and last") << int(TXiTrackBar::tsManual) << 1 << 2;
    QTest::newRow("auto, every value") << int(TXiTrackBar::tsAuto) << 1 << 8;
    // Frequency 0 is treated like 1, so there is a tick at every value.
    QTest::newRow("auto, frequency 0: every value") << int(TXiTrackBar::tsAuto) << 0 << 8;
    // Of the eight values, steps 0, 3 and 6 get ticks, plus the last one at step 7: four ticks.
    QTest::newRow("auto, every third and the last") << int(TXiTrackBar::tsAuto) << 3 << 4;
}

void TestXiTrackBar::tickStyles()
{
    QFETCH(int, style);
    QFETCH(int, frequency);
    QFETCH(int, ticks);
    QWidget host;
    TXiTrackBar* bar = meterBar(&host);
    bar->SetTickStyle(TXiTrackBar::TTickStyle(style));
    bar->SetFrequency(frequency);
    QCOMPARE(tickLines(bar->Render(), tickColour(*bar), true, 0, 3).size(), ticks);
    // Both sides: the same ticks on the right edge too.
    bar->SetTickMarks(TXiTrackBar::tmBoth);
    // Columns 30 to 32 are the last three of the 33-pixel width.
    QCOMPARE(tickLines(bar->Render(), tickColour(*bar), true, 30, 33).size(), ticks);
}

void TestXiTrackBar::positionAndRange()
{
    TXiTrackBar bar;
    bar.SetMax(3);
    QSignalSpy changed(&bar, &TXiTrackBar::changed);
    // 5 is clamped to Max 3, and the changed signal is still emitted once.
    bar.SetPosition(5);
    QCOMPARE(bar.Position(), 3);
    QCOMPARE(changed.count(), 1);
    bar.SetPosition(3);   // the same value still tells
    QCOMPARE(changed.count(), 2);
    bar.SetMax(1);        // lowers the position without a notice
    QCOMPARE(bar.Position(), 1);
    // Raising Min to 2 lifts the position from 1 to 2 without a notice, so the count stays at 2.
    bar.SetMin(2);
    QCOMPARE(bar.Position(), 2);
    QCOMPARE(changed.count(), 2);
}

void TestXiTrackBar::horizontalDrag()
{
    QWidget host;
    auto* bar = new TXiTrackBar(&host);
    host.resize(200, 100);
    bar->setGeometry(10, 10, 100, 28);
    // The host is shown and exposed so the synthetic mouse events reach a visible widget.
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    bar->SetPosition(5);
    bar->Render();
    // Thumb 10 wide, track 90: position 5 at offset 45.
    QCOMPARE(bar->ThumbOffset(), 45);
    QSignalSpy changed(bar, &TXiTrackBar::changed);
    const QPoint onThumb = bar->ThumbRect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, onThumb);
    QCOMPARE(bar->ThumbState(), 2);
    // x = -40 lies left of the bar: the offset clamps at 0, the position becomes Min 0, and one
    // notice is sent.
    QMouseEvent move(QEvent::MouseMove, QPointF(-40, 14), bar->mapToGlobal(QPointF(-40, 14)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QCOMPARE(bar->ThumbOffset(), 0);
    QCOMPARE(bar->Position(), 0);
    QCOMPARE(changed.count(), 1);
    QMouseEvent far(QEvent::MouseMove, QPointF(78, 14), bar->mapToGlobal(QPointF(78, 14)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &far);
    // (78 - 5) / 90 * 10 = 8.1: position 8, thumb snapped to 72.
    QCOMPARE(bar->Position(), 8);
    // 8 * 90 / 10 = 72. After each move the thumb is placed at the offset of the chosen position,
    // not under the mouse.
    QCOMPARE(bar->ThumbOffset(), 72);
    // The release happens away from the thumb and still ends the drag.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(bar->ThumbState(), 3);
}

void TestXiTrackBar::oneValueRange()
{
    // Min equal to Max: no division by zero, the thumb stays at the start.
    TXiTrackBar bar;
    bar.SetMin(4);
    bar.SetMax(4);
    bar.SetPosition(9);
    QCOMPARE(bar.Position(), 4);
    QCOMPARE(bar.ThumbOffset(), 0);
    bar.SetTickStyle(TXiTrackBar::tsAuto);
    bar.SetOrientation(TXiTrackBar::trVertical);
    // A vertical bar with automatic ticks over a one-value range must still render.
    QVERIFY(!bar.Render().isNull());
    QCOMPARE(bar.Position(), 4);
}

void TestXiTrackBar::schemes()
{
    TXiTrackBar bar;
    bar.SetColorScheme(TXiTrackBar::csSky);
    QCOMPARE(bar.Color(TXiTrackBar::ciSlideBorder), TColorRef(0xF47A00));
    QCOMPARE(bar.Color(TXiTrackBar::ciDisabledThumbFace), TColorRef(0xEAEAEA));
    // Setting any single colour switches the scheme to csCustom.
    bar.SetColor(TXiTrackBar::ciTick, 0x123456);
    QCOMPARE(bar.ColorScheme(), TXiTrackBar::csCustom);
    // A disabled bar draws its slide border in the disabled colour.
    bar.setEnabled(false);
    const QImage img = bar.Render();
    // Samples a point 50 pixels along the top edge of the slide, on its border.
    QCOMPARE(img.pixelColor(bar.SlideRect().left() + 50, bar.SlideRect().top()), ColorFromRef(0xBEBEBE));
}

VOK_TEST_MAIN(TestXiTrackBar)
} // namespace tst_xitrackbar

#include "tst_xitrackbar.moc"
