#include "panels/serial1/controls/tzchairline.h"
#include "framework/controls/basic/tzled.h"

#include <QDir>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include "common/vokqtest.h"

#include <cmath>

namespace tst_serial1controls {

namespace {

// A colour in CIELAB (D65), where the distance between two colours follows
// how different they look.
struct Lab {
    double L, a, b;
};

Lab labOf(double red, double green, double blue)
{
    const auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(red), g = linear(green), b = linear(blue);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double deltaE(const Lab& p, const Lab& q)
{
    return std::hypot(p.L - q.L, p.a - q.a, p.b - q.b);
}

// The mean colour of the lamp's face as drawn: the pixels inside its inner
// ring, a disc of the width less three rings either side about the middle.
Lab faceOf(TzLed& led)
{
    const QImage img = led.grab().toImage();
    const int q = TzLed::ScaleFor(led.width());
    const double centre = led.width() / 2.0, radius = (led.width() - 6 * q) / 2.0;
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (std::hypot(x + 0.5 - centre, y + 0.5 - centre) > radius) continue;
            const QColor c = img.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    return labOf(r / n, g / n, b / n);
}

} // namespace

class TestSerial1Controls : public QObject {
    Q_OBJECT
private slots:
    void ledScale_data();
    void ledScale();
    void ledColours_data();
    void ledColours();
    void ledLitAndDarkApart_data();
    void ledLitAndDarkApart();
    void ledLitState();
    void ledUserColours();
    void ledBlinkTimer();
    void ledBlinks();
    void hairLines_data();
    void hairLines();
    void hairLineDrawing();
    void hairLineMinimumSize();
    void screenshots();
};

void TestSerial1Controls::ledScale_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("q");
    QTest::newRow("11") << 11 << 1;
    QTest::newRow("17") << 17 << 1;
    QTest::newRow("34") << 34 << 2;
    QTest::newRow("101") << 101 << 5;
    QTest::newRow("200") << 200 << 6;
}

void TestSerial1Controls::ledScale()
{
    QFETCH(int, width);
    QTEST(TzLed::ScaleFor(width), "q");
}

void TestSerial1Controls::ledColours_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<QColor>("lit");
    QTest::addColumn<QColor>("dark");
    QTest::newRow("red") << int(TzLed::lctRed) << QColor(0xFF, 0, 0) << QColor(0x80, 0, 0);
    QTest::newRow("blue") << int(TzLed::lctBlue) << QColor(0, 0, 0xFF) << QColor(0, 0, 0x80);
    QTest::newRow("green") << int(TzLed::lctGreen) << QColor(0, 0xFF, 0) << QColor(0, 0x80, 0);
    QTest::newRow("yellow") << int(TzLed::lctyellow) << QColor(0xFF, 0xFF, 0) << QColor(0x80, 0x80, 0);
    QTest::newRow("magenta") << int(TzLed::lctMangenta) << QColor(0xFF, 0, 0xFF) << QColor(0x80, 0, 0x80);
    QTest::newRow("grey") << int(TzLed::lctGrey) << QColor(0xC0, 0xC0, 0xC0) << QColor(0, 0, 0);
    QTest::newRow("cyan") << int(TzLed::lctCyan) << QColor(0, 0xFF, 0xFF) << QColor(0, 0x80, 0x80);
    QTest::newRow("white") << int(TzLed::lctWhite) << QColor(0xFF, 0xFF, 0xFF) << QColor(0x80, 0x80, 0x80);
    QTest::newRow("user without handlers") << int(TzLed::lctUser) << QColor(0xFF, 0, 0) << QColor(0x80, 0, 0);
}

// The square lamp shows its colour in the middle.
void TestSerial1Controls::ledColours()
{
    QFETCH(int, color);
    QFETCH(QColor, lit);
    QFETCH(QColor, dark);
    TzLed led;
    led.SetLedStyle(TzLed::lstSquare);
    led.SetLEDColor(TzLed::LedColorType(color));
    QCOMPARE(QColor(led.grab().toImage().pixel(8, 8)), dark);
    led.SetEnabled(true);
    QCOMPARE(QColor(led.grab().toImage().pixel(8, 8)), lit);
    QCOMPARE(led.CurrentColor(), lit);
}

void TestSerial1Controls::ledLitAndDarkApart_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("size");
    for (int c = TzLed::lctRed; c <= TzLed::lctUser; ++c)
        for (int size : {11, 17})   // the panels' lamps, and a new lamp's size
            QTest::addRow("%s %d", QMetaEnum::fromType<TzLed::LedColorType>().valueToKey(c), size) << c << size;
}

// A lamp must read as lit or dark at a glance, also at 11 pixels where the
// rings leave a face of five. Compared is the mean colour of the face, lit
// against dark, as a colour difference (CIE76, in CIELAB): about 2 is just
// noticeable, 10 plain at a glance. Drawn flat, the colour pairs themselves
// lie 46 (white on grey) to 78 (grey on black) apart; asking for 40 lets the
// outline and the highlight take only a little of that. A face greyed by
// smoothed one-pixel rings, or covered by the highlight's arcs, comes out at
// 17 to 35. The round styles are the panels' lamps.
void TestSerial1Controls::ledLitAndDarkApart()
{
    QFETCH(int, color);
    QFETCH(int, size);
    for (auto style : {TzLed::lstRound, TzLed::lstSimpleRound}) {
        TzLed led;
        led.resize(size, size);
        led.SetLedStyle(style);
        led.SetLEDColor(TzLed::LedColorType(color));
        const Lab dark = faceOf(led);
        led.SetEnabled(true);
        const Lab lit = faceOf(led);
        const double apart = deltaE(lit, dark);
        QVERIFY2(apart >= 40.0, qPrintable(QStringLiteral("%1: lit and dark only %2 apart")
                                                .arg(QMetaEnum::fromType<TzLed::LedStyleType>().valueToKey(style))
                                                .arg(apart, 0, 'f', 1)));
    }
}

void TestSerial1Controls::ledLitState()
{
    TzLed led;
    QSignalSpy changes(&led, &TzLed::OnChange);
    led.SetEnabled(true);
    QCOMPARE(changes.count(), 1);
    led.SetEnabled(true);            // already lit: nothing
    QCOMPARE(changes.count(), 1);
    led.SetEnabled(false);
    QCOMPARE(changes.count(), 2);
    QVERIFY(led.isEnabled());        // the lit state is not the widget's enabled state
}

void TestSerial1Controls::ledUserColours()
{
    TzLed led;
    led.SetLEDColor(TzLed::lctUser);
    led.OnGetOnColor = [](TzLed*, QColor& c) { c = QColor(0x10, 0x20, 0x30); };
    QCOMPARE(led.CurrentColor(), QColor(0x80, 0, 0));   // dark: no off handler, maroon
    led.OnGetOffColor = [](TzLed*, QColor& c) { c = c.lighter(150); };
    QCOMPARE(led.CurrentColor(), QColor(0x80, 0, 0).lighter(150));
    led.SetEnabled(true);
    QCOMPARE(led.CurrentColor(), QColor(0x10, 0x20, 0x30));
    // the handlers count only for lctUser
    led.SetLEDColor(TzLed::lctGreen);
    QCOMPARE(led.CurrentColor(), QColor(0, 0xFF, 0));
}

void TestSerial1Controls::ledBlinkTimer()
{
    TzLed led;
    QVERIFY(!led.BlinkTimer());
    led.SetBlinkInterval(250);       // not blinking: no timer yet
    QVERIFY(!led.BlinkTimer());
    led.SetBlink(true);
    QVERIFY(led.BlinkTimer());
    QCOMPARE(led.BlinkTimer()->interval(), 250);
    QVERIFY(led.BlinkTimer()->isActive());
    led.SetBlinkInterval(500);       // a new timer with the new interval
    QCOMPARE(led.BlinkTimer()->interval(), 500);
    led.SetEnabled(true);
    led.StopBlink();                 // dark, timer gone, Blink kept
    QVERIFY(!led.Enabled());
    QVERIFY(!led.BlinkTimer());
    QVERIFY(led.Blink());
    led.SetBlink(false);
    QVERIFY(!led.BlinkTimer());
}

void TestSerial1Controls::ledBlinks()
{
    TzLed led;
    QSignalSpy changes(&led, &TzLed::OnChange);
    led.BlinkTick();
    QVERIFY(led.Enabled());
    led.BlinkTick();
    QVERIFY(!led.Enabled());
    QCOMPARE(changes.count(), 2);
    led.SetBlinkInterval(20);
    led.SetBlink(true);
    QTRY_VERIFY_WITH_TIMEOUT(changes.count() >= 5, 10000);   // it keeps toggling by itself
}

void TestSerial1Controls::hairLines_data()
{
    QTest::addColumn<bool>("lineStart");
    QTest::addColumn<bool>("diagonal");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("size");
    QTest::addColumn<QLine>("line");
    // a 40 x 30 control
    QTest::newRow("diagonal down") << false << true << false << 1 << QLine(-1, -1, 40, 30);
    QTest::newRow("diagonal down, wide") << false << true << true << 3 << QLine(-3, -3, 42, 32);
    QTest::newRow("left edge") << false << false << true << 1 << QLine(0, 0, 0, 29);
    QTest::newRow("top edge") << false << false << false << 1 << QLine(0, 0, 39, 0);
    QTest::newRow("diagonal up") << true << true << false << 2 << QLine(-2, 31, 41, -2);
    QTest::newRow("right edge") << true << false << true << 1 << QLine(39, 0, 39, 29);
    QTest::newRow("bottom edge") << true << false << false << 1 << QLine(0, 29, 39, 29);
}

void TestSerial1Controls::hairLines()
{
    QFETCH(bool, lineStart);
    QFETCH(bool, diagonal);
    QFETCH(bool, vertical);
    QFETCH(int, size);
    TzcHairLine h;
    h.resize(40, 30);
    h.SetLineStart(lineStart);
    h.SetDiagonal(diagonal);
    h.SetVertical(vertical);
    h.SetSize(size);
    QTEST(h.Line(), "line");
}

void TestSerial1Controls::hairLineDrawing()
{
    QWidget parent;
    parent.resize(100, 100);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(0x20, 0x60, 0x20));
    parent.setPalette(pal);
    auto* h = new TzcHairLine(&parent);
    h->move(10, 10);
    QCOMPARE(h->size(), QSize(40, 40));
    QSignalSpy paints(h, &TzcHairLine::OnPaint);
    // a new control: a one-pixel diagonal in the button-text colour over what lies behind it
    QImage img = parent.grab().toImage();
    QCOMPARE(QColor(img.pixel(10 + 20, 10 + 20)).rgb(), h->palette().color(QPalette::ButtonText).rgb());
    QCOMPARE(QColor(img.pixel(10 + 30, 10 + 5)), QColor(0x20, 0x60, 0x20));
    QVERIFY(paints.count() >= 1);
    // bottom edge over a filled background
    h->SetLineStart(true);
    h->SetDiagonal(false);
    h->SetLineColor(QColor(0xC0, 0xC0, 0xC0));
    h->SetTransparent(false);
    h->SetColor(Qt::black);
    img = parent.grab().toImage();
    QCOMPARE(QColor(img.pixel(10 + 20, 10 + 39)), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(QColor(img.pixel(10 + 20, 10 + 38)), QColor(Qt::black));
    QCOMPARE(QColor(img.pixel(10 + 20, 10 + 20)), QColor(Qt::black));
    QCOMPARE(QColor(img.pixel(5, 5)), QColor(0x20, 0x60, 0x20));
}

void TestSerial1Controls::hairLineMinimumSize()
{
    TzcHairLine h;
    h.SetBounds(5, 6, 0, 129);
    QCOMPARE(h.geometry(), QRect(5, 6, 1, 129));
    h.resize(-3, 0);
    QCOMPARE(h.size(), QSize(1, 1));
}

void TestSerial1Controls::screenshots()
{
    const QString dir = qEnvironmentVariable("VOK_SCREENS_DIR");
    if (dir.isEmpty())
        QSKIP("VOK_SCREENS_DIR not set");
    QWidget host;
    host.resize(420, 210);
    int x = 10;
    // Each colour lit and dark, at the panels' 11 pixels and at 17.
    for (int c = 0; c <= TzLed::lctWhite; ++c) {
        for (int row = 0; row < 4; ++row) {
            auto* led = new TzLed(&host);
            const int size = row < 2 ? 11 : 17;
            led->setGeometry(x, row < 2 ? 6 + row * 14 : 34 + (row - 2) * 20, size, size);
            led->SetLEDColor(TzLed::LedColorType(c));
            led->SetEnabled(row % 2 == 0);
        }
        x += 24;
    }
    x = 10;
    for (auto style : {TzLed::lstRound, TzLed::lstSimpleRound, TzLed::lstSquare}) {
        for (int lit = 0; lit < 2; ++lit) {
            auto* led = new TzLed(&host);
            led->setGeometry(x, 76, 34, 34);
            led->SetLEDColor(lit ? TzLed::lctGreen : TzLed::lctRed);
            led->SetEnabled(lit);
            led->SetLedStyle(style);
            led->SetSteelLook(style == TzLed::lstSquare);
            x += 42;
        }
    }
    auto* big = new TzLed(&host);
    big->setGeometry(270, 10, 100, 100);
    big->SetLEDColor(TzLed::lctyellow);
    big->SetEnabled(true);
    auto* big2 = new TzLed(&host);
    big2->setGeometry(270, 130, 60, 60);
    big2->SetLEDColor(TzLed::lctBlue);
    big2->SetEnabled(true);
    big2->SetLedStyle(TzLed::lstSquare);
    for (int i = 0; i < 5; ++i) {
        auto* line = new TzcHairLine(&host);
        line->SetDiagonal(false);
        line->SetVertical(true);
        line->SetLineColor(QColor(0xC0, 0xC0, 0xC0));
        line->setGeometry(10 + i * 40, 120, 1, 60);
    }
    auto* diag = new TzcHairLine(&host);
    diag->setGeometry(210, 120, 40, 60);
    diag->SetSize(2);
    diag->SetPenStyle(Qt::DashLine);
    QDir().mkpath(dir);
    const QImage shot = host.grab().toImage();
    shot.save(dir + QStringLiteral("/led_hairline.png"));
    shot.scaled(shot.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(dir + QStringLiteral("/led_hairline_x3.png"));
}

VOK_TEST_MAIN(TestSerial1Controls)
} // namespace tst_serial1controls

#include "tst_serial1controls.moc"
