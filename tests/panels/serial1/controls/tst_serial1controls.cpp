#include "panels/serial1/controls/tzchairline.h"
#include "panels/serial1/controls/tzled.h"

#include <QDir>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_serial1controls {

class TestSerial1Controls : public QObject {
    Q_OBJECT
private slots:
    void ledScale_data();
    void ledScale();
    void ledColours_data();
    void ledColours();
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
    host.resize(420, 200);
    int x = 10;
    for (int c = 0; c <= TzLed::lctWhite; ++c) {
        for (int row = 0; row < 2; ++row) {
            auto* led = new TzLed(&host);
            led->setGeometry(x, 10 + row * 20, 11, 11);
            led->SetLEDColor(TzLed::LedColorType(c));
            led->SetEnabled(row == 0);
        }
        x += 18;
    }
    x = 10;
    for (auto style : {TzLed::lstRound, TzLed::lstSimpleRound, TzLed::lstSquare}) {
        for (int lit = 0; lit < 2; ++lit) {
            auto* led = new TzLed(&host);
            led->setGeometry(x, 60, 34, 34);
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
    big2->setGeometry(270, 115, 60, 60);
    big2->SetLEDColor(TzLed::lctBlue);
    big2->SetEnabled(true);
    big2->SetLedStyle(TzLed::lstSquare);
    for (int i = 0; i < 5; ++i) {
        auto* line = new TzcHairLine(&host);
        line->SetDiagonal(false);
        line->SetVertical(true);
        line->SetLineColor(QColor(0xC0, 0xC0, 0xC0));
        line->setGeometry(10 + i * 40, 105, 1, 60);
    }
    auto* diag = new TzcHairLine(&host);
    diag->setGeometry(210, 105, 40, 60);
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
