/*
 * Qt Test suite for TCommSettingsDlg, a serial-port settings dialog. It checks that the port list
 * comes from the VOK_COMPORTS environment variable, either when the dialog is built or when
 * FillPortList refills it. It also checks the contents of the baud, data-bits, parity and
 * stop-bits lists for the standard and five-rate builds, the exec() result for each way of
 * closing, and the caller protocol of presetting list indices before exec() and reading them back
 * after. Modal runs are answered by answerModal callbacks under a watchdog installed once in
 * initTestCase. cleanup fails a test when the watchdog noted problems and clears VOK_COMPORTS.
 */
#include "framework/comsetdlg/tcommsettingsdlg.h"
#include "common/modal.h"
#include "framework/controls/screens.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_commsettingsdlg {

class TestCommSettingsDlg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void portListFromComMap();
    void noPorts();
    void lists_data();
    void lists();
    void results_data();
    void results();
    void callerProtocol();
    void fiveRateIndexHelpers();
    void screenshot();
};

void TestCommSettingsDlg::initTestCase()
{
    // Installed once, before any test opens a modal dialog; the failures it records are read back
    // in cleanup after every test.
    vok_test::installModalWatchdog();
}

void TestCommSettingsDlg::cleanup()
{
    // Clearing the port map after every test stops one test's map from reaching a dialog built in
    // the next.
    qunsetenv("VOK_COMPORTS");
    // Fails the finished test, with all watchdog messages joined by "; ", when any modal problem
    // was noted during it.
    QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join("; ")));
}

// Collects every item text in index order, so a whole list can be checked with one QCOMPARE.
static QStringList items(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

void TestCommSettingsDlg::portListFromComMap()
{
    // The entries are given out of order, and the expected COM1, COM3, COM12 shows the list is
    // sorted by port number; plain text order would put COM12 before COM3.
    qputenv("VOK_COMPORTS", "COM3=/dev/ttyUSB0;COM1=/dev/ttyS0;COM12=/dev/ttyACM1");
    TCommSettingsDlg dlg;
    QCOMPARE(items(dlg.cbComPort), (QStringList{"COM1", "COM3", "COM12"}));
    // No port is preselected; the caller chooses the index.
    QCOMPARE(dlg.cbComPort->currentIndex(), -1);
    // read once, at creation: a port that appears later needs a new dialog
    qputenv("VOK_COMPORTS", "COM1=/dev/ttyS0;COM3=/dev/ttyUSB0;COM4=/dev/ttyUSB1;COM12=/dev/ttyACM1");
    // Still three items, so changing the variable alone leaves an existing dialog untouched.
    QCOMPARE(dlg.cbComPort->count(), 3);
    // FillPortList reads the variable again, and the new COM4 lands between COM3 and COM12 in
    // numeric order.
    dlg.FillPortList();
    QCOMPARE(items(dlg.cbComPort), (QStringList{"COM1", "COM3", "COM4", "COM12"}));
}

void TestCommSettingsDlg::noPorts()
{
    // An empty map gives an empty list, with no placeholder item.
    qputenv("VOK_COMPORTS", "");
    TCommSettingsDlg dlg;
    QCOMPARE(dlg.cbComPort->count(), 0);
}

void TestCommSettingsDlg::lists_data()
{
    QTest::addColumn<bool>("fiveRates");
    QTest::addColumn<QStringList>("rates");
    QTest::newRow("standard") << false
        << QStringList{"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                       "38400", "56000", "57600", "115200", "128000", "256000"};
    QTest::newRow("five rates") << true << QStringList{"9600", "19200", "38400", "57600", "115200"};
}

void TestCommSettingsDlg::lists()
{
    QFETCH(bool, fiveRates);
    // The second argument picks the build. The other tests use the default, whose baud indices
    // follow the standard list.
    TCommSettingsDlg dlg(nullptr, fiveRates ? TCommSettingsBuild::FiveRateList() : TCommSettingsBuild::Standard());
    QTEST(items(dlg.cbBaudRate), "rates");
    QCOMPARE(items(dlg.cbDataBits), (QStringList{"5", "6", "7", "8"}));
    QCOMPARE(items(dlg.cbParity), (QStringList{"None", "Odd", "Even", "Mark", "Space"}));
    QCOMPARE(items(dlg.cbStopBits), (QStringList{"1", "2"}));
    // No list accepts typed text, so every setting is one of the listed items.
    for (QComboBox* c : {dlg.cbComPort, dlg.cbBaudRate, dlg.cbDataBits, dlg.cbParity, dlg.cbStopBits})
        QVERIFY(!c->isEditable());
    if (!fiveRates) {
        // the baud index is the baud code minus one
        for (int code = br110; code <= br256000; ++code)
            QCOMPARE(dlg.cbBaudRate->itemText(code - 1).toInt(), BaudRateValue(TBaudRate(code)));
    }
    // Both the caption label and the dialog itself are found by fixed object names.
    QCOMPARE(dlg.findChild<QLabel*>("CaptionLabel")->text(), QStringLiteral("Vok Comms"));
    QCOMPARE(dlg.objectName(), QStringLiteral("CommSettingsDlg"));
}

void TestCommSettingsDlg::results_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    // Result 1 is acceptance and 2 is cancel. An empty name means Escape sent to the dialog, and a
    // name starting with "cb" means Escape pressed inside that combo box.
    QTest::newRow("OK") << "OKBtn" << 1;
    QTest::newRow("Cancel") << "CancelBtn" << 2;
    QTest::newRow("title close") << "CloseBtn" << 2;
    QTest::newRow("escape") << "" << 2;
    QTest::newRow("escape in a list") << "cbParity" << 2;
}

void TestCommSettingsDlg::results()
{
    QFETCH(QString, button);
    TCommSettingsDlg dlg;
    // The callback runs inside exec()'s modal loop and receives the dialog as w.
    answerModal([button](QWidget* w) {
        if (button.isEmpty()) {
            QTest::keyClick(w, Qt::Key_Escape);
        } else if (button.startsWith("cb")) {
            // from the focused list, as the user presses it; Enter there closes nothing
            auto* list = w->findChild<QComboBox*>(button);
            list->setFocus();
            // Return in a focused list must leave the dialog open; only the following Escape may
            // close it, with result 2.
            QTest::keyClick(list, Qt::Key_Return);
            QVERIFY(w->isVisible());
            QTest::keyClick(list, Qt::Key_Escape);
        } else
            QVERIFY(clickButtonNamed(w, button));
    });
    QTEST(dlg.exec(), "result");
    // shown, the window took the outline of its picture
    QVERIFY(dlg.mask().contains(QPoint(144, 124)));
    // The corner and a point below the picture are outside the mask, so the mask is not the plain
    // window rectangle.
    QVERIFY(!dlg.mask().contains(QPoint(0, 0)));
    QVERIFY(!dlg.mask().contains(QPoint(144, 260)));
}

// The caller selects the current settings, shows the dialog and reads the choice back.
void TestCommSettingsDlg::callerProtocol()
{
    // With two ports sorted, COM1 is at index 0 and COM3 at index 1, which the preset and the
    // callback rely on.
    qputenv("VOK_COMPORTS", "COM1=/dev/ttyS0;COM3=/dev/ttyUSB0");
    TCommSettingsDlg dlg;
    dlg.cbComPort->setCurrentIndex(dlg.cbComPort->findText("COM3"));
    // The baud index is the code minus one, while data-bits and parity enum values serve directly
    // as indices.
    dlg.cbBaudRate->setCurrentIndex(br19200 - 1);
    dlg.cbDataBits->setCurrentIndex(db8BITS);
    dlg.cbParity->setCurrentIndex(ptEVEN);
    dlg.cbStopBits->setCurrentIndex(0);
    answerModal([](QWidget* w) {
        auto* d = qobject_cast<TCommSettingsDlg*>(w);
        QVERIFY(d);
        // The preset is still selected once the dialog is shown, so showing it does not reset the
        // lists.
        QCOMPARE(d->cbComPort->currentText(), QStringLiteral("COM3"));
        d->cbComPort->setCurrentIndex(0);
        d->cbBaudRate->setCurrentIndex(br115200 - 1);
        d->cbParity->setCurrentIndex(ptNONE);
        d->cbStopBits->setCurrentIndex(1);
        clickButtonNamed(w, "OKBtn");
    });
    QCOMPARE(dlg.exec(), 1);
    QCOMPARE(dlg.cbComPort->currentText(), QStringLiteral("COM1"));
    // The caller turns indices back into enum values, with the same offsets used when presetting.
    QCOMPARE(TBaudRate(dlg.cbBaudRate->currentIndex() + 1), br115200);
    QCOMPARE(TDataBits(dlg.cbDataBits->currentIndex()), db8BITS);
    QCOMPARE(TParity(dlg.cbParity->currentIndex()), ptNONE);
    QCOMPARE(dlg.cbStopBits->currentIndex(), 1);

    // Cancel leaves the lists as the user left them; the caller ignores them
    answerModal([](QWidget* w) {
        qobject_cast<TCommSettingsDlg*>(w)->cbDataBits->setCurrentIndex(db7BITS);
        clickButtonNamed(w, "CancelBtn");
    });
    QCOMPARE(dlg.exec(), 2);
    // The index changed before Cancel is kept, so the caller must look at the result before
    // reading the lists.
    QCOMPARE(dlg.cbDataBits->currentIndex(), int(db7BITS));
}

void TestCommSettingsDlg::fiveRateIndexHelpers()
{
    const TBaudRate rates[] = {br9600, br19200, br38400, br57600, br115200};
    TCommSettingsDlg dlg(nullptr, TCommSettingsBuild::FiveRateList());
    for (int i = 0; i < 5; ++i) {
        // The static helpers map between five-rate list positions and TBaudRate in both
        // directions.
        QCOMPARE(TCommSettingsDlg::BaudIndexToRate(i), rates[i]);
        QCOMPARE(TCommSettingsDlg::BaudRateToIndex(rates[i]), i);
        QCOMPARE(dlg.cbBaudRate->itemText(i).toInt(), BaudRateValue(rates[i]));
    }
    // An index outside 0..4 gives brCustom, and a rate not among the five gives -1.
    QCOMPARE(TCommSettingsDlg::BaudIndexToRate(5), brCustom);
    QCOMPARE(TCommSettingsDlg::BaudIndexToRate(-1), brCustom);
    QCOMPARE(TCommSettingsDlg::BaudRateToIndex(br110), -1);
}

void TestCommSettingsDlg::screenshot()
{
    // Screenshots are taken only when VOK_SCREENS_DIR names an output location.
    if (qEnvironmentVariableIsEmpty("VOK_SCREENS_DIR"))
        QSKIP("VOK_SCREENS_DIR not set");
    qputenv("VOK_COMPORTS", "COM1=/dev/ttyS0;COM3=/dev/ttyUSB0");
    TCommSettingsDlg dlg;
    // Index 1 is COM3 after sorting.
    dlg.cbComPort->setCurrentIndex(1);
    dlg.cbBaudRate->setCurrentIndex(br19200 - 1);
    dlg.cbDataBits->setCurrentIndex(db8BITS);
    dlg.cbParity->setCurrentIndex(ptEVEN);
    dlg.cbStopBits->setCurrentIndex(0);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    // Waiting for exposure, activating, and pausing briefly lets the window paint its active state
    // before saveScreen grabs it.
    QTest::qWait(50);
    saveScreen(&dlg, QStringLiteral("commsettingsdlg"));
}

VOK_TEST_MAIN(TestCommSettingsDlg)
} // namespace tst_commsettingsdlg

#include "tst_commsettingsdlg.moc"
