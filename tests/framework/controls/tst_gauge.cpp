/*
 * Qt Test cases for TzGauge: value and range clamping with the OnMinimum and OnMaximum events,
 * percent arithmetic, repaint suppression, LED and bar drawing, and caption formatting. A new
 * gauge runs from 0 to 100 and measures 75 x 30 pixels, and the pixel checks depend on both. The
 * table slots feed rows to their namesakes. The screenshots case runs only when VOK_SCREENS_DIR is
 * set, and it saves five sample gauges through saveScreen.
 */
#include "framework/controls/basic/tzgauge.h"
#include "screens.h"

#include <QSignalSpy>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_gauge {

class TestGauge : public QObject {
    Q_OBJECT
private slots:
    void valueWrites_data();
    void valueWrites();
    void rangeWrites();
    void percent();
    void drawOnlyWhenPercentChanges();
    void ledGeometry();
    void barAndInvertedCaption();
    void captionFormats_data();
    void captionFormats();
    void screenshots();
};

// A gauge 0..100 at start; write v; the stored value and the events fired.
void TestGauge::valueWrites_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("minimums");
    QTest::addColumn<int>("maximums");
    QTest::newRow("inside") << 50 << QList<int>{70} << 70 << 0 << 0;
    QTest::newRow("above clamps, fires max") << 50 << QList<int>{120} << 100 << 0 << 1;
    // Each repeated out-of-range write differs from the stored, clamped value, so it is clamped
    // and reported again every time.
    QTest::newRow("above twice fires twice") << 50 << QList<int>{120, 120} << 100 << 0 << 2;
    QTest::newRow("onto max") << 50 << QList<int>{100} << 100 << 0 << 1;
    QTest::newRow("below clamps, fires min") << 50 << QList<int>{-5} << 0 << 1 << 0;
    // Writing the value already stored does nothing, even when that value sits on a limit.
    QTest::newRow("current value at max: nothing") << 100 << QList<int>{100} << 100 << 0 << 0;
    QTest::newRow("current value at min: nothing") << 0 << QList<int>{0} << 0 << 0 << 0;
}

void TestGauge::valueWrites()
{
    QFETCH(int, start);
    QFETCH(QList<int>, writes);
    TzGauge g;
    g.SetValue(start);
    // The spies start after the first write, so setting the start value is not counted.
    QSignalSpy mins(&g, &TzGauge::OnMinimum), maxs(&g, &TzGauge::OnMaximum);
    for (int v : writes)
        g.SetValue(v);
    QTEST(g.Value(), "value");
    QTEST(int(mins.count()), "minimums");
    QTEST(int(maxs.count()), "maximums");

    // AddValue goes through the same setter
    g.SetValue(40);
    // 40 - 50 = -10, which is clamped to Min 0.
    g.AddValue(-50);
    QCOMPARE(g.Value(), 0);
}

void TestGauge::rangeWrites()
{
    TzGauge g;
    g.SetMax(0);
    // Max must stay above Min, so 0 is raised to Min + 1.
    QCOMPARE(g.Max(), 1);
    g.SetMax(100);
    g.SetMin(150);
    QCOMPARE(g.Min(), 150);
    // Raising Min past Max pushes Max to Min + 1, which is 151.
    QCOMPARE(g.Max(), 151);

    TzGauge h;
    h.SetValue(80);
    h.SetMax(50);               // the value is left alone until the next write
    QCOMPARE(h.Value(), 80);
    h.SetValue(79);
    // The next write clamps against the current range, so 79 becomes 50.
    QCOMPARE(h.Value(), 50);
}

void TestGauge::percent()
{
    TzGauge g;
    g.SetValue(37);
    QCOMPARE(int(g.Percent()), 37);
    g.SetPercent(150);
    // 150 percent maps past Max and is clamped to 100.
    QCOMPARE(g.Value(), 100);
    g.SetMin(-50);
    g.SetMax(50);
    g.SetValue(0);
    // 0 lies halfway through -50..50, so Percent reads 50.
    QCOMPARE(int(g.Percent()), 50);
    g.SetMin(0);
    g.SetMax(3);
    // 2 of the range 0..3 is 66.67 percent.
    g.SetValue(2);
    QCOMPARE(int(g.Percent()), 66);   // truncated
    g.SetPercent(50);
    QCOMPARE(g.Value(), 1);           // 1.5 truncated
}

void TestGauge::drawOnlyWhenPercentChanges()
{
    TzGauge g;
    g.SetMax(1000);
    // With this flag on, a repaint happens only when the whole percent changes. On 0..1000, each
    // percent spans 10 units.
    g.SetDrawOnlyWhenPCTChange(true);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.SetValue(10);
    QSignalSpy paints(&g, &TzGauge::OnPaint);
    // 10 and 19 both truncate to 1 percent, so nothing is painted.
    g.SetValue(19);
    QCOMPARE(paints.count(), 0);
    QSignalSpy maxs(&g, &TzGauge::OnMaximum);
    // 20 is 2 percent, which causes one paint.
    g.SetValue(20);
    QCOMPARE(paints.count(), 1);
    // the events still come when no repaint is needed
    g.SetValue(1000);
    g.SetValue(2000);   // differs from the stored 1000: clamped and reported again
    QCOMPARE(maxs.count(), 2);
}

void TestGauge::ledGeometry()
{
    TzGauge g;
    g.SetNumberOfLed(10);
    g.SetBarColor(Qt::red);
    g.SetColor(Qt::blue);
    g.SetValue(50);
    // A two-pixel border, made of the outer bevel and the margin ring, leaves 71 x 26 of the 75 x
    // 30 gauge for the bar.
    QCOMPARE(g.BarArea(), QRect(2, 2, 71, 26));
    const QImage img = g.grab().toImage();
    QString lit;
    // Samples one row across the bar: # for the bar colour, . for the background, ? for anything
    // else. The expected string is 35 + 36 = 71 characters long.
    for (int x = 2; x < 73; ++x)
        lit += QColor(img.pixel(x, 10)) == QColor(Qt::red) ? u'#' : QColor(img.pixel(x, 10)) == QColor(Qt::blue) ? u'.' : u'?';
    // five LEDs of 6 at 2, 9, 16, 23, 30, then background to the end
    QCOMPARE(lit, QStringLiteral("######.######.######.######.######.") + QString(36, u'.'));
    // the raised outer bevel and the margin ring
    QCOMPARE(QColor(img.pixel(0, 0)), QColor(g.palette().color(QPalette::Light).rgb()));
    // The raised bevel is light at the top-left and dark at the bottom-right.
    QCOMPARE(QColor(img.pixel(74, 29)), QColor(g.palette().color(QPalette::Dark).rgb()));
    QCOMPARE(QColor(img.pixel(1, 10)), QColor(Qt::blue));
}

void TestGauge::barAndInvertedCaption()
{
    TzGauge g;   // 75 x 30: the centred "37%" straddles the end of the bar
    g.SetBarColor(Qt::black);
    g.SetColor(Qt::white);
    g.SetValue(37);
    g.SetCaption(QStringLiteral("%d%%"));
    QCOMPARE(g.DisplayText(), QStringLiteral("37%"));
    const QImage img = g.grab().toImage();
    const QRect area = g.BarArea();
    // The bar ends at left plus value percent of the width: 2 + 37 * 71 / 100 = 2 + 26 = 28, so x
    // 27 is the last bar pixel.
    const int end = area.left() + 37 * area.width() / 100;
    QCOMPARE(QColor(img.pixel(area.left(), area.top())), QColor(Qt::black));
    QCOMPARE(QColor(img.pixel(end - 1, area.top())), QColor(Qt::black));
    QCOMPARE(QColor(img.pixel(end, area.top())), QColor(Qt::white));
    // white text on the bar, black text after it
    bool whiteOnBar = false, blackAfterBar = false;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(img.pixel(x, y));
            // Light pixels can appear on the black bar only as caption text, and dark pixels after
            // it likewise. Together the two flags show the caption changed colour where the bar
            // ends.
            if (x < end && c.lightness() > 128) whiteOnBar = true;
            if (x >= end && c.lightness() < 128) blackAfterBar = true;
        }
    QVERIFY(whiteOnBar);
    QVERIFY(blackAfterBar);
}

void TestGauge::captionFormats_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("shown");
    // A value of 50 on 0..200 is 25 percent. The style decides which number fills each %d.
    QTest::newRow("pct") << int(TzGauge::gaPctBar) << "%d%%" << "25%";
    QTest::newRow("total") << int(TzGauge::gaTotalBar) << "line %d" << "line 50";
    QTest::newRow("tot pct") << int(TzGauge::gaTotPct) << "%d (%d%%)" << "50 (25%)";
    QTest::newRow("pct tot") << int(TzGauge::gaPctTot) << "%d%% of %d" << "25% of 50";
    // A %d with no number left for it is dropped.
    QTest::newRow("missing argument") << int(TzGauge::gaPctBar) << "%d/%d" << "25/";
    // Specifiers other than %d and %% are copied through unchanged.
    QTest::newRow("other specifiers copied") << int(TzGauge::gaPctBar) << "%s %x %d" << "%s %x 25";
}

void TestGauge::captionFormats()
{
    QFETCH(int, style);
    QFETCH(QString, pattern);
    TzGauge g;
    g.SetMax(200);
    g.SetValue(50);
    g.SetCaptionStyle(TzGauge::gaCaptionStyle(style));
    g.SetCaption(pattern);
    QTEST(g.DisplayText(), "shown");
}

void TestGauge::screenshots()
{
    if (qEnvironmentVariableIsEmpty("VOK_SCREENS_DIR"))
        QSKIP("VOK_SCREENS_DIR not set");
    QWidget host;
    host.resize(260, 170);
    auto* upload = new TzGauge(&host);
    upload->setGeometry(10, 10, 240, 22);
    upload->SetBarColor(QColor(0, 200, 0));
    upload->SetColor(Qt::black);
    upload->SetBevelOuter(TzGauge::bvLowered);
    upload->SetValue(63);
    upload->SetCaption(QStringLiteral("%d%%"));
    auto* splash = new TzGauge(&host);
    splash->setGeometry(10, 42, 240, 18);
    splash->SetBarColor(QColor(0x2B, 0x5C, 0xB8));
    splash->SetColor(QColor(0xE8, 0xEC, 0xF2));
    splash->SetBevelOuter(TzGauge::bvLowered);
    splash->SetMax(12);
    splash->SetValue(5);
    auto* leds = new TzGauge(&host);
    leds->setGeometry(10, 70, 240, 20);
    leds->SetNumberOfLed(20);
    leds->SetSpaceBetweenLed(2);
    leds->SetBarColor(QColor(0xFF, 0x80, 0x00));
    leds->SetColor(QColor(0x20, 0x20, 0x20));
    leds->SetBevelOuter(TzGauge::bvLowered);
    leds->SetValue(70);
    auto* inverted = new TzGauge(&host);
    inverted->setGeometry(10, 100, 240, 26);
    inverted->SetBevelOuter(TzGauge::bvRaised);
    inverted->SetBevelInner(TzGauge::bvLowered);
    inverted->SetBarColor(QColor(0x20, 0x40, 0x90));
    inverted->SetColor(Qt::white);
    inverted->SetCaptionStyle(TzGauge::gaTotPct);
    inverted->SetMax(150);
    inverted->SetValue(72);
    inverted->SetCaption(QStringLiteral("line %d (%d%%)"));
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(QColor(0x30, 0xA0, 0x30));
    // A lighter diagonal across the tile makes its repeats visible in the picture.
    for (int i = 0; i < 8; ++i) tile.setPixel(i, i, qRgb(0x60, 0xE0, 0x60));
    auto* glyph = new TzGauge(&host);
    glyph->setGeometry(10, 136, 240, 22);
    glyph->SetBevelOuter(TzGauge::bvLowered);
    glyph->SetColor(Qt::black);
    glyph->SetGlyph(tile);
    glyph->SetValue(45);
    saveScreen(&host, QStringLiteral("gauge"));
}

VOK_TEST_MAIN(TestGauge)
} // namespace tst_gauge

#include "tst_gauge.moc"
