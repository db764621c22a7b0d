// The main window: device rows from the list file, panels opened through the
// fixture plug-ins, and the panels' messages changing records, rows and file.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include "common/vokqtest.h"

#include <memory>

#include "common/modal.h"
#include "framework/tdevice/vokmessages.h"
#include "launcher/launcherfrm.h"
#include "platform/store/inifile.h"

namespace tst_launcher_window {

namespace {

const QString kScanDir = QStringLiteral(VOK_LAUNCHER_SCAN_DIR);

// Seven devices: the rows scroll. LX-NONE has no plug-in; Device3 has no
// description.
const QByteArray kSevenDevices =
    "[Device0]\r\nPort=COM1:19200,8,N,1\r\nID=LX-DUP\r\nSerialNo=000123\r\n"
    "[Device1]\r\nPort=COM2:9600,8,E,1\r\nID=LX-BETA\r\nSerialNo=B1\r\n"
    "[Device2]\r\nPort=LAN1:192.168.1.20\r\nID=LX-NONE\r\nSerialNo=N1\r\n"
    "[Device3]\r\nPort=COM3:19200,8,N,1\r\nID=LX-ALPHA\r\nSerialNo=A3\r\n"
    "[Device4]\r\nPort=COM4:19200,8,N,1\r\nID=LX-ALPHA\r\nSerialNo=A4\r\n"
    "[Device5]\r\nPort=COM5:19200,8,N,1\r\nID=LX-ALPHA\r\nSerialNo=A5\r\n"
    "[Device6]\r\nPort=COM6:19200,8,N,1\r\nID=LX-ALPHA\r\nSerialNo=A6\r\n"
    "[LX-DUP->SN:000123]\r\nDescription=Studio 3 SRC\r\n"
    "[LX-BETA->SN:B1]\r\nDescription=Beta Box\r\n"
    "[LX-NONE->SN:N1]\r\nDescription=Unknown Model\r\n"
    "[LX-ALPHA->SN:A4]\r\nDescription=Alpha Four\r\n"
    "[LX-ALPHA->SN:A5]\r\nDescription=Alpha Five\r\n"
    "[LX-ALPHA->SN:A6]\r\nDescription=Alpha Six\r\n";

template <class T = QWidget>
T* Child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qWarning("no child %s", qPrintable(name));
    return c;
}

// The message box's OK button, whatever kind of button it is.
void PressOK(QWidget* dlg)
{
    if (QWidget* ok = Child<QWidget>(dlg, "OKBtn"))
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
}

} // namespace

class TstLauncherWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsAndScrolling();
    void openPanelFromRow();
    void rowClicksThatOpenNothing();
    void deviceWithoutPlugin();
    void panelMessagesChangeRecordsRowsAndFile();
    void serialNumberChangeKeepsTheDescription();
    void hideAndCloseBringTheLauncherBack();
    void messagesFromUnknownPanelsChangeNothing();
    void rediscoveryOnlyWithoutOpenPanels();
    void panelsGoBeforeTheirPlugins();

private:
    void MakeLauncher(const QByteArray& list, bool factory = false);
    QLabel* Label(const char* prefix, int n) { return Child<QLabel>(F.get(), QString::fromLatin1(prefix) + QString::number(n)); }
    QString Arrow(int n);
    void Click(const char* prefix, int n);
    QString IniValue(const QString& section, const QString& key)
    {
        return TIniFile(FListPath).ReadString(section, key, "<none>");
    }

    std::unique_ptr<TVokLauncherFrm> F;
    QString FListPath;
};

void TstLauncherWindow::initTestCase()
{
    vok_test::installModalWatchdog();
}

void TstLauncherWindow::init()
{
    FListPath = qEnvironmentVariable("VOK_TEST_TMP") + "/" + QTest::currentTestFunction() + "/ini/vok.ini";
    QDir().mkpath(QFileInfo(FListPath).path());
    QFile::remove(FListPath);
    qApp->setProperty("fixturePanelsAlive", 0);
    qApp->setProperty("fixturePanelsAliveAtUnload", QVariant());
    qApp->setProperty("fixtureUnloaded", QStringList());
}

void TstLauncherWindow::cleanup()
{
    F.reset();
    QVERIFY(vok_test::modalFailures().isEmpty());
}

void TstLauncherWindow::MakeLauncher(const QByteArray& list, bool factory)
{
    QFile f(FListPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(list);
    f.close();
    F = std::make_unique<TVokLauncherFrm>();
    F->SetDeviceListPath(FListPath);
    F->ModulesFolder = kScanDir;
    if (factory)
        F->SetFactoryMode();
    F->LoadModules();
    QCOMPARE(F->DLLList().Count(), 2);
    F->show();
    QVERIFY(QTest::qWaitForWindowExposed(F.get()));
    // Panels find the launcher by its class name.
    QCOMPARE(FindLauncherWindow(), F.get());
}

QString TstLauncherWindow::Arrow(int n)
{
    QLabel* arrow = Label("DeviceArrow", n);
    if (!arrow->isVisibleTo(F.get()))
        return "hidden";
    const qint64 key = arrow->pixmap().cacheKey();
    if (key == Child<QLabel>(F.get(), "LeftArrowImage")->pixmap().cacheKey())
        return "left";
    if (key == Child<QLabel>(F.get(), "DownArrowImage")->pixmap().cacheKey())
        return "down";
    return "other";
}

void TstLauncherWindow::Click(const char* prefix, int n)
{
    QLabel* l = Label(prefix, n);
    QTest::mouseClick(l, Qt::LeftButton, {}, l->rect().center());
}

void TstLauncherWindow::rowsAndScrolling()
{
    MakeLauncher(kSevenDevices);
    QCOMPARE(F->windowTitle().left(13), QStringLiteral("Quarvel Vok V"));
    QCOMPARE(int(F->DeviceCount()), 7);
    auto* up = Child<QPushButton>(F.get(), "btnUp");
    auto* down = Child<QPushButton>(F.get(), "btnDown");
    QVERIFY(up->isVisibleTo(F.get()) && down->isVisibleTo(F.get()));

    QCOMPARE(Label("lblDesc", 1)->text(), QStringLiteral("Studio 3 SRC"));
    QCOMPARE(Label("lblDevice", 1)->text(), QStringLiteral("LX-DUP [000123]"));
    QCOMPARE(Label("lblDesc", 4)->text(), QString());
    QCOMPARE(Label("lblDevice", 4)->text(), QStringLiteral("LX-ALPHA [A3]"));
    QCOMPARE(Label("lblDesc", 6)->text(), QStringLiteral("Alpha Five"));
    QCOMPARE(F->RowTag(6), 5);
    for (int n = 1; n <= 6; ++n)
        QCOMPARE(Arrow(n), QStringLiteral("hidden"));

    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(F->RowTag(1), 1);
    QCOMPARE(F->RowTag(6), 6);
    QCOMPARE(Label("lblDesc", 6)->text(), QStringLiteral("Alpha Six"));
    QTest::mouseClick(down, Qt::LeftButton);   // already at the end
    QCOMPARE(F->RowTag(1), 1);
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(F->RowTag(1), 0);
    QCOMPARE(Label("lblDesc", 1)->text(), QStringLiteral("Studio 3 SRC"));
    QTest::mouseClick(up, Qt::LeftButton);     // already at the top
    QCOMPARE(F->RowTag(1), 0);

    // Holding the button repeats the step.
    QTest::mousePress(down, Qt::LeftButton);
    QTRY_COMPARE(F->RowTag(1), 1);
    QTest::mouseRelease(down, Qt::LeftButton);

    // Six devices or fewer: no scrolling, unused rows empty.
    MakeLauncher("[Device0]\nID=LX-BETA\nSerialNo=1\n");
    QVERIFY(!Child<QPushButton>(F.get(), "btnUp")->isVisibleTo(F.get()));
    QCOMPARE(Label("lblDevice", 2)->text(), QString());
    QCOMPARE(F->RowTag(2), 0);
}

void TstLauncherWindow::openPanelFromRow()
{
    MakeLauncher(kSevenDevices, true);
    Click("lblDesc", 1);
    QPointer<QWidget> panel = F->RowPanel(1);
    QVERIFY(panel);
    QCOMPARE(F->Devices()[0].Panel.data(), panel.data());
    // LX-DUP is served by both fixtures: the one loaded first opens it.
    QCOMPARE(panel->property("plugin").toString(), QStringLiteral("alpha"));
    QCOMPARE(panel->windowTitle(), QStringLiteral("LX-DUP:000123"));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->property("factory").toBool(), true);
    QCOMPARE(panel->property("calls").toStringList(), (QStringList{"SetDeviceName", "SetAddressAndConnect"}));
    QCOMPARE(panel->property("deviceName").toString(), QStringLiteral("Studio 3 SRC"));
    QCOMPARE(panel->property("address").toString(), QStringLiteral("COM1:19200,8,N,1"));
    QCOMPARE(Arrow(1), QStringLiteral("left"));
    QCOMPARE(qApp->property("fixturePanelsAlive").toInt(), 1);

    // A second click shows the same panel again; none is created.
    panel->hide();
    Click("lblDevice", 1);
    QCOMPARE(F->RowPanel(1).data(), panel.data());
    QVERIFY(panel->isVisible());
    QCOMPARE(qApp->property("fixturePanelsAlive").toInt(), 1);

    // The row's picture opens the row's device too; the panel stays with
    // its record while the rows scroll.
    Click("DeviceImage", 2);
    QCOMPARE(F->RowPanel(2)->property("plugin").toString(), QStringLiteral("beta"));
    QCOMPARE(F->RowPanel(2)->property("factory").toBool(), true);
    QTest::mouseClick(Child<QPushButton>(F.get(), "btnDown"), Qt::LeftButton);
    QCOMPARE(F->RowPanel(1)->property("plugin").toString(), QStringLiteral("beta"));
    QCOMPARE(Arrow(1), QStringLiteral("left"));
    QCOMPARE(qApp->property("fixturePanelsAlive").toInt(), 2);
}

void TstLauncherWindow::rowClicksThatOpenNothing()
{
    MakeLauncher(kSevenDevices);
    // Device3 has no description: its description label and picture are dead,
    // its device label opens it.
    Click("lblDesc", 4);
    Click("DeviceImage", 4);
    Click("DeviceArrow", 4);
    QVERIFY(!F->RowPanel(4));
    Click("lblDevice", 4);
    QVERIFY(F->RowPanel(4));
    QCOMPARE(F->RowPanel(4)->property("deviceName").toString(), QString());
    // The template pictures belong to no row.
    F->lblDesc1Click(Child<QLabel>(F.get(), "DeviceImage"));
    QCOMPARE(qApp->property("fixturePanelsAlive").toInt(), 1);

    // An empty row does nothing.
    MakeLauncher("[Device0]\nID=LX-BETA\nSerialNo=1\n");
    Click("lblDevice", 3);
    Click("DeviceImage", 3);
    QCOMPARE(qApp->property("fixturePanelsAlive").toInt(), 0);
}

void TstLauncherWindow::deviceWithoutPlugin()
{
    MakeLauncher(kSevenDevices);
    QString category;
    answerModal([&category](QWidget* dlg) {
        category = Child<QLabel>(dlg, "Label1")->text();
        // Declined: OK would start the driver download from the update
        // server (the update tests run that against a local server).
        clickButtonNamed(dlg, "CancelBtn");
    });
    Click("lblDesc", 3);
    QCOMPARE(category, QStringLiteral("No driver found."));
    QVERIFY(!F->RowPanel(3));
    QVERIFY(!F->Devices()[2].Panel);
    QCOMPARE(Arrow(3), QStringLiteral("hidden"));
}

void TstLauncherWindow::panelMessagesChangeRecordsRowsAndFile()
{
    MakeLauncher(kSevenDevices);
    Click("lblDesc", 2);
    QPointer<QWidget> panel = F->RowPanel(2);
    QVERIFY(panel);

    QMetaObject::invokeMethod(panel, "QueueCommand", Q_ARG(QString, "SER:000777"));
    QCOMPARE(F->Devices()[1].SerialNo, QStringLiteral("000777"));
    QCOMPARE(Label("lblDevice", 2)->text(), QStringLiteral("LX-BETA [000777]"));
    QCOMPARE(IniValue("Device1", "SerialNo"), QStringLiteral("000777"));

    QMetaObject::invokeMethod(panel, "QueueCommand", Q_ARG(QString, "PORT:COM7:38400,8,O,2"));
    QCOMPARE(F->Devices()[1].Port, QStringLiteral("COM7:38400,8,O,2"));
    QCOMPARE(IniValue("Device1", "Port"), QStringLiteral("COM7:38400,8,O,2"));
    QCOMPARE(Label("lblDevice", 2)->text(), QStringLiteral("LX-BETA [000777]"));

    // Nothing else in the file moved.
    QCOMPARE(IniValue("Device0", "SerialNo"), QStringLiteral("000123"));
    QCOMPARE(IniValue("Device2", "Port"), QStringLiteral("LAN1:192.168.1.20"));

    // A unit's serial number cannot smuggle structure into the file.
    QMetaObject::invokeMethod(panel, "QueueCommand", Q_ARG(QString, "SER:9]\r\n[Device0]\r\nID=X"));
    QCOMPARE(F->Devices()[1].SerialNo, QStringLiteral("9Device0IDX"));
    QCOMPARE(IniValue("Device0", "ID"), QStringLiteral("LX-DUP"));
    TDeviceTable table;
    QCOMPARE(int(F->DeviceListFile().Load(table)), 7);
    QCOMPARE(table[1].SerialNo, QStringLiteral("9Device0IDX"));
}

void TstLauncherWindow::serialNumberChangeKeepsTheDescription()
{
    MakeLauncher(kSevenDevices);
    Click("lblDesc", 1);
    QPointer<QWidget> panel = F->RowPanel(1);
    QMetaObject::invokeMethod(panel, "QueueCommand", Q_ARG(QString, "SER:000124"));
    QCOMPARE(IniValue("LX-DUP->SN:000124", "Description"), QStringLiteral("Studio 3 SRC"));
    // The old section stays for another entry that may share it.
    QCOMPARE(IniValue("LX-DUP->SN:000123", "Description"), QStringLiteral("Studio 3 SRC"));
    // The row keeps its description; after a reload it is still there.
    QCOMPARE(Label("lblDesc", 1)->text(), QStringLiteral("Studio 3 SRC"));
    QMetaObject::invokeMethod(panel, "QueueCommand", Q_ARG(QString, "CLOSE"));
    QTRY_VERIFY(!panel);
    F->RefreshDeviceRows();
    QCOMPARE(Label("lblDesc", 1)->text(), QStringLiteral("Studio 3 SRC"));
    QCOMPARE(Label("lblDevice", 1)->text(), QStringLiteral("LX-DUP [000124]"));

    // A description already stored under the new number is not overwritten.
    Click("lblDesc", 5);   // LX-ALPHA A4 "Alpha Four"
    panel = F->RowPanel(5);
    QMetaObject::invokeMethod(panel, "QueueCommand", Q_ARG(QString, "SER:A5"));
    QCOMPARE(IniValue("LX-ALPHA->SN:A5", "Description"), QStringLiteral("Alpha Five"));
    QCOMPARE(IniValue("LX-ALPHA->SN:A4", "Description"), QStringLiteral("Alpha Four"));
}

void TstLauncherWindow::hideAndCloseBringTheLauncherBack()
{
    MakeLauncher(kSevenDevices);
    auto* hideItem = F->findChild<QAction*>("HideLauncher1");
    QVERIFY(hideItem);
    hideItem->trigger();   // no panel: the launcher stays
    QVERIFY(F->isVisible());

    Click("lblDesc", 1);
    Click("lblDesc", 2);
    QPointer<QWidget> first = F->RowPanel(1);
    QPointer<QWidget> second = F->RowPanel(2);
    hideItem->trigger();
    QVERIFY(!F->isVisible());

    // One of two visible panels hides: the launcher stays hidden.
    QMetaObject::invokeMethod(first, "QueueCommand", Q_ARG(QString, "HIDE"));
    QCOMPARE(Arrow(1), QStringLiteral("down"));
    QVERIFY(!F->isVisible());
    // The last visible one hides: the launcher comes back.
    QMetaObject::invokeMethod(second, "QueueCommand", Q_ARG(QString, "HIDE"));
    QCOMPARE(Arrow(2), QStringLiteral("down"));
    QVERIFY(F->isVisible());
    // All panels hidden: hiding the launcher is refused.
    hideItem->trigger();
    QVERIFY(F->isVisible());

    // Clicking the row of a hidden panel shows it again.
    Click("lblDesc", 1);
    QVERIFY(first->isVisible());
    QCOMPARE(Arrow(1), QStringLiteral("left"));
    QCOMPARE(qApp->property("fixturePanelsAlive").toInt(), 2);

    hideItem->trigger();
    QVERIFY(!F->isVisible());
    QMetaObject::invokeMethod(first, "QueueCommand", Q_ARG(QString, "CLOSE"));
    QVERIFY(F->isVisible());
    QCOMPARE(Arrow(1), QStringLiteral("hidden"));
    QVERIFY(!F->RowPanel(1));
    QVERIFY(!F->Devices()[0].Panel);
    QTRY_VERIFY(!first);
    QCOMPARE(qApp->property("fixturePanelsAlive").toInt(), 1);

    // A new click opens a new panel.
    Click("lblDesc", 1);
    QVERIFY(F->RowPanel(1));
    QCOMPARE(qApp->property("fixturePanelsAlive").toInt(), 2);
    QCOMPARE(Arrow(2), QStringLiteral("down"));
}

void TstLauncherWindow::messagesFromUnknownPanelsChangeNothing()
{
    MakeLauncher(kSevenDevices);
    Click("lblDesc", 1);
    QWidget stranger;
    const QByteArray text = "999";
    const auto wText = static_cast<qulonglong>(reinterpret_cast<quintptr>(text.constData()));
    const qlonglong lStranger = PanelParam(&stranger);
    QCOMPARE(F->WndMessage(WM_SERIALNUMBER, wText, lStranger), 0);
    QCOMPARE(F->WndMessage(WM_PORTSETTINGS, wText, lStranger), 0);
    QCOMPARE(F->WndMessage(WM_PANELSTATE, 1, lStranger), 0);
    QCOMPARE(F->WndMessage(WM_SERIALNUMBER, 0, 0), 0);
    QCOMPARE(F->WndMessage(WM_APP + 604, wText, lStranger), 0);
    QVERIFY(F->RowPanel(1));
    QCOMPARE(Arrow(1), QStringLiteral("left"));
    for (int i = 0; i < 7; ++i) {
        QVERIFY(F->Devices()[i].SerialNo != QStringLiteral("999"));
        QVERIFY(F->Devices()[i].Port != QStringLiteral("999"));
    }
    QCOMPARE(IniValue("Device0", "SerialNo"), QStringLiteral("000123"));
}

void TstLauncherWindow::rediscoveryOnlyWithoutOpenPanels()
{
    MakeLauncher(kSevenDevices);
    QSignalSpy spy(F.get(), &TVokLauncherFrm::RediscoverRequested);
    Click("lblDesc", 1);
    Click("lblDesc", 2);
    QPointer<QWidget> first = F->RowPanel(1);
    QPointer<QWidget> second = F->RowPanel(2);
    QMetaObject::invokeMethod(first, "QueueCommand", Q_ARG(QString, "CLOSE"));
    QMetaObject::invokeMethod(second, "QueueCommand", Q_ARG(QString, "HIDE"));
    QMetaObject::invokeMethod(second, "QueueCommand", Q_ARG(QString, "REDISCOVER"));
    QCOMPARE(spy.count(), 0);   // a hidden panel is still open
    QMetaObject::invokeMethod(second, "QueueCommand", Q_ARG(QString, "CLOSE"));
    QVERIFY(!F->AnyPanelOpen());
    F->WndMessage(WM_REDISCOVER, 0, 0);
    QCOMPARE(spy.count(), 1);

    // The device dialog cannot be opened while a panel is open.
    Click("lblDesc", 1);
    QString category;
    answerModal([&category](QWidget* dlg) {
        category = Child<QLabel>(dlg, "Label1")->text();
        PressOK(dlg);
    });
    QTest::mouseClick(Child<QPushButton>(F.get(), "btnAdd"), Qt::LeftButton);
    QCOMPARE(category, QStringLiteral("You have attempted to open the device setup screen."));
}

void TstLauncherWindow::panelsGoBeforeTheirPlugins()
{
    MakeLauncher(kSevenDevices);
    Click("lblDesc", 1);
    Click("lblDesc", 2);
    Click("lblDevice", 4);
    QCOMPARE(qApp->property("fixturePanelsAlive").toInt(), 3);
    // Closing the launcher closes its panels.
    QSignalSpy closing(F.get(), &TVokLauncherFrm::Closing);
    F->close();
    QCOMPARE(closing.count(), 1);
    QVERIFY(!F->isVisible());
    F.reset();
    QCOMPARE(qApp->property("fixturePanelsAlive").toInt(), 0);
    const QStringList unloaded = qApp->property("fixtureUnloaded").toStringList();
    QVERIFY2(unloaded.contains("alpha") && unloaded.contains("beta"), qPrintable(unloaded.join(',')));
    QCOMPARE(qApp->property("fixturePanelsAliveAtUnload").toInt(), 0);

    // Panels still open when the window goes (it was never closed) are
    // destroyed before the libraries are unloaded as well.
    init();
    MakeLauncher(kSevenDevices);
    Click("lblDesc", 1);
    Click("lblDesc", 2);
    QCOMPARE(qApp->property("fixturePanelsAlive").toInt(), 2);
    F.reset();
    QCOMPARE(qApp->property("fixturePanelsAliveAtUnload").toInt(), 0);
    QCOMPARE(qApp->property("fixtureUnloaded").toStringList().size(), 2);
}

VOK_TEST_MAIN(TstLauncherWindow)
} // namespace tst_launcher_window

#include "tst_launcher_window.moc"
