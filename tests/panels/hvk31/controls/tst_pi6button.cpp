// The line-state button: what each state sets, the ring flash keeping its
// caption, and queued lines moving forward.
#include "panels/hvk31/controls/pi6button.h"

#include <QTest>
#include "common/vokqtest.h"

namespace tst_pi6button {

class TestPI6Button : public QObject {
    Q_OBJECT
private slots:
    void states_data();
    void states();
    void flashOnColoursAreBgrValues();
    void flashKeepsCaptionOnlyAfterFlashOff();
    void shuffleQueued_data();
    void shuffleQueued();
    void paintsSchemeFace();
};

void TestPI6Button::states_data()
{
    // The columns are the state given, then the caption, scheme, bold flag and stored state
    // expected afterwards.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("stored");
    // The caption set in states() before the state is applied; rows expecting it are the states
    // that leave the caption alone.
    const QString kept = "Line 3";
    // Stored 0 also means disabled, since states() expects isEnabled() exactly when the stored
    // state is non-zero.
    QTest::newRow("0 idle keeps caption, disables") << 0 << kept << int(TXiButton::csNeoSilver) << false << 0;
    QTest::newRow("1 ring") << 1 << "Ring" << int(TXiButton::csNeoRose) << true << 1;
    QTest::newRow("2 flash on") << 2 << "Ring" << int(TXiButton::csCustom) << true << 2;
    QTest::newRow("3 flash off") << 3 << "Ring" << int(TXiButton::csNeoSilver) << false << 3;
    QTest::newRow("4 connected") << 4 << "Connected" << int(TXiButton::csNeoSun) << true << 4;
    QTest::newRow("5 line hold") << 5 << "Line Hold" << int(TXiButton::csNeoSilver) << false << 5;
    QTest::newRow("6 plain keeps caption") << 6 << kept << int(TXiButton::csNeoSilver) << false << 6;
    QTest::newRow("7 highlight keeps caption") << 7 << kept << int(TXiButton::csNeoSky) << true << 7;
    QTest::newRow("8 free") << 8 << "Free" << int(TXiButton::csNeoSilver) << false << 8;
    QTest::newRow("9 on air 1") << 9 << "On Air 1" << int(TXiButton::csNeoSun) << true << 9;
    QTest::newRow("10 on air 2") << 10 << "On Air 2" << int(TXiButton::csNeoSun) << true << 10;
    // Queued 1 to 5 are states 11 to 15; for example, q = 3 gives row "13 queued 3" with caption
    // "Queued 3", the grass scheme and bold.
    for (int q = 1; q <= 5; ++q)
        QTest::addRow("%d queued %d", 10 + q, q)
            << 10 + q << QString("Queued %1").arg(q) << int(TXiButton::csNeoGrass) << true << 10 + q;
    // Values past 15 are stored as 0 and behave as idle, keeping the caption and disabling the
    // button.
    QTest::newRow("16 counts as idle") << 16 << kept << int(TXiButton::csNeoSilver) << false << 0;
    QTest::newRow("255 counts as idle") << 255 << kept << int(TXiButton::csNeoSilver) << false << 0;
}

void TestPI6Button::states()
{
    QFETCH(int, state);
    QFETCH(QString, caption);
    QFETCH(int, scheme);
    QFETCH(bool, bold);
    QFETCH(int, stored);
    TPI6Button b;
    // A new button starts in state 0.
    QCOMPARE(int(b.ButtonState()), 0);
    b.SetCaption("Line 3");
    QFont f = b.font();
    // Italic is set before the state so the check below shows the state replaces the font style
    // rather than adding bold to it.
    f.setItalic(true);
    b.setFont(f);
    b.SetButtonState(state);
    QCOMPARE(b.Caption(), caption);
    QCOMPARE(int(b.ColorScheme()), scheme);
    QCOMPARE(b.font().bold(), bold);
    QVERIFY(!b.font().italic()); // the style is set, not added to
    QCOMPARE(int(b.ButtonState()), stored);
    QCOMPARE(b.isEnabled(), stored != 0);
}

void TestPI6Button::flashOnColoursAreBgrValues()
{
    TPI6Button b;
    // Ring first, so the scheme in force before the flash is the ring's.
    b.SetButtonState(TPI6Button::stRing);
    b.SetButtonState(TPI6Button::stRingFlashOn);
    QCOMPARE(b.ColorDark(), QColor(0xFF, 0x82, 0x82)); // a light red
    QCOMPARE(b.ColorFace(), QColor(0xFF, 0xFF, 0xFF));
    QCOMPARE(b.ColorFocusRect(), QColor(0xFF, 0x5E, 0x5E));
    QCOMPARE(b.ColorGrad(), QColor(0xFF, 0x00, 0x00));
    QCOMPARE(b.ColorLight(), QColor(0x00, 0x80, 0x80));
    // The rest keeps the scheme that was in force before.
    TPI6Button ref;
    // A reference button in the ring scheme: only the border is compared, to show it is not among
    // the colours the flash sets.
    ref.SetColorScheme(TXiButton::csNeoRose);
    QCOMPARE(b.ColorBorder(), ref.ColorBorder());
}

void TestPI6Button::flashKeepsCaptionOnlyAfterFlashOff()
{
    TPI6Button b;
    // The flash-off state comes straight from idle, so the caption set next survives it.
    b.SetButtonState(TPI6Button::stRingFlashOff);
    b.SetCaption("Caller");
    // From state 3, flash on keeps "Caller".
    b.SetButtonState(TPI6Button::stRingFlashOn);
    QCOMPARE(b.Caption(), QString("Caller"));
    // Flash off after flash on puts back "Ring".
    b.SetButtonState(TPI6Button::stRingFlashOff);
    QCOMPARE(b.Caption(), QString("Ring")); // the state before was 2
    b.SetButtonState(TPI6Button::stFree);
    // From state 8 rather than 3, flash on writes "Ring" itself.
    b.SetButtonState(TPI6Button::stRingFlashOn);
    QCOMPARE(b.Caption(), QString("Ring"));
    b.SetCaption("Caller");
    // Idle keeps the caption that was set and disables the button.
    b.SetButtonState(TPI6Button::stIdle);
    QCOMPARE(b.Caption(), QString("Caller"));
    QVERIFY(!b.isEnabled());
}

void TestPI6Button::shuffleQueued_data()
{
    // Columns: the state before, what ShuffleQueued returns, the state after, and the caption
    // after.
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("caption");
    // Only queued 1 returns true and stays where it is; queued 2 to 5 each move one place forward
    // and return false.
    QTest::newRow("queued 1 is at the head") << 11 << true << 11 << "Queued 1";
    QTest::newRow("queued 2 moves to 1") << 12 << false << 11 << "Queued 1";
    QTest::newRow("queued 3 moves to 2") << 13 << false << 12 << "Queued 2";
    QTest::newRow("queued 5 moves to 4") << 15 << false << 14 << "Queued 4";
    QTest::newRow("connected stays") << 4 << false << 4 << "Connected";
    // A fresh button has no caption, so idle expects an empty one.
    QTest::newRow("idle stays") << 0 << false << 0 << "";
}

void TestPI6Button::shuffleQueued()
{
    QFETCH(int, from);
    QFETCH(bool, result);
    QFETCH(int, to);
    QFETCH(QString, caption);
    TPI6Button b;
    // The state is set on a new button, so the caption checked is the one that state or the
    // shuffle leaves.
    b.SetButtonState(from);
    QCOMPARE(b.ShuffleQueued(), result);
    QCOMPARE(int(b.ButtonState()), to);
    QCOMPARE(b.Caption(), caption);
}

void TestPI6Button::paintsSchemeFace()
{
    TPI6Button b;
    b.resize(90, 28);
    b.SetButtonState(TPI6Button::stConnected);
    const QImage sun = b.grab().toImage();
    // The same button is grabbed in two schemes, and one pixel inside its 90 × 28 face is
    // compared.
    b.SetButtonState(TPI6Button::stQueued1);
    const QImage grass = b.grab().toImage();
    // Different schemes paint different faces at the same spot.
    QVERIFY(sun.pixelColor(10, 6) != grass.pixelColor(10, 6));
}

VOK_TEST_MAIN(TestPI6Button)
} // namespace tst_pi6button

#include "tst_pi6button.moc"
