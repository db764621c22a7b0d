// The launcher/plug-in contract, exercised the way the launcher uses it: the
// test plug-in is loaded from its file with the platform loader, its exports
// are bound by name, its panel is driven only through invokable slots, and a
// stand-in launcher window receives the panel's window messages.
#include <QFile>
#include <QPointer>
#include <QTest>
#include "common/vokqtest.h"
#include <climits>

#include "framework/plugin/launcherstandin.h"
#include "framework/tdevice/vokmessages.h"
#include "framework/tdevice/vokplugin.h"
#include "platform/windows/fileversion.h"
#include "platform/windows/library.h"

namespace tst_plugincontract {

// Pins the four message identifiers to these exact values, so any change to them in the shared
// header fails the build here instead of going unnoticed at run time.
static_assert(WM_PANELSTATE == 0x8258 && WM_REDISCOVER == 0x8259 && WM_SERIALNUMBER == 0x825A
              && WM_PORTSETTINGS == 0x825B);

class TestPluginContract : public QObject
{
    Q_OBJECT

private:
    // The plug-in path comes from the build, and loadsAndBindsByName requires it to be absolute.
    QString pluginPath_ = QStringLiteral(VOK_TEST_PLUGIN);
    // Set by loadsAndBindsByName and released in cleanupTestCase. QtTest runs the private slots in
    // declaration order, so each later test uses the module bound here.
    HMODULE module_ = nullptr;
    // Both exports stay null until loadsAndBindsByName binds them. The unitID tests check for null
    // first, so a failed load makes them fail instead of calling through a null pointer.
    VokDLLUnitIDProc unitID_ = nullptr;
    VokDLLCreateFormProc createForm_ = nullptr;

    // The owner passed in becomes the panel's owner: panelsGoWithTheirOwner shows that deleting it
    // deletes the panel. The factory flag comes back as the panel's "factory" property.
    QWidget* Create(QObject* owner, bool factory = false)
    {
        QWidget* panel = createForm_(owner, factory);
        return panel;
    }
    // Calls the slot by name through the meta-object, as the launcher does. DirectConnection runs
    // it before the call returns, and a slot that cannot be found or called fails the test.
    static void Call(QWidget* panel, const char* slot, const QString& arg)
    {
        QVERIFY(QMetaObject::invokeMethod(panel, slot, Qt::DirectConnection, Q_ARG(QString, arg)));
    }

private slots:
    // Must run before anything loads the plug-in.
    void versionIsReadWithoutLoading()
    {
        const QString expected = QStringLiteral(VOK_EXPECTED_FILE_VERSION);
        QCOMPARE(FileVersionOf(pluginPath_), expected);
        QCOMPARE(GetFileVersionText(pluginPath_), expected.left(expected.lastIndexOf(QLatin1Char('.'))));
        // The Linux list of files mapped into this process. If the plug-in's path is absent,
        // reading the version did not load the library, which is why this test must come before
        // loadsAndBindsByName.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains(QFile::encodeName(pluginPath_)));
    }

    void loadsAndBindsByName()
    {
        // An absolute path makes the loader open exactly this file instead of searching for it.
        QVERIFY2(QFileInfo(pluginPath_).isAbsolute(), qPrintable(pluginPath_));
        module_ = LoadLibrary(pluginPath_);
        QVERIFY2(module_, qPrintable(LastLibraryError()));
        unitID_ = reinterpret_cast<VokDLLUnitIDProc>(GetProcAddress(module_, kVokUnitIDExport));
        createForm_ = reinterpret_cast<VokDLLCreateFormProc>(GetProcAddress(module_, kVokCreateFormExport));
        QVERIFY(unitID_);
        QVERIFY(createForm_);
        // Nothing else is reachable, not even the panel's own code.
        QVERIFY(!GetProcAddress(module_, "vok_file_version_stamp"));
        QVERIFY(!LastLibraryError().isEmpty());
    }

    // Each row gives a selector and the value io holds on entry, then the text expected back (null
    // means a null pointer) and the value io must hold afterwards. Selectors 0 and 3 write a count
    // into io whatever it held; 1, 2 and 4 read io as an index and leave it unchanged.
    void unitID_data()
    {
        QTest::addColumn<uint>("selector");
        QTest::addColumn<int>("ioIn");
        QTest::addColumn<QString>("text"); // null QString: a null result
        QTest::addColumn<int>("ioOut");
        const QString none;
        QTest::newRow("unit count overwrites") << 0u << 99 << none << 2;
        QTest::newRow("unit count from negative") << 0u << -5 << none << 2;
        QTest::newRow("product count") << 3u << 7 << none << 1;
        QTest::newRow("unit 0") << 1u << 0 << QStringLiteral("VOK-TEST-1") << 0;
        QTest::newRow("unit 1") << 1u << 1 << QStringLiteral("VOK-TEST-2") << 1;
        // There are two units, so the valid indices are 0 and 1. Index 2 is one past the end,
        // gives null, and io keeps its 2.
        QTest::newRow("unit at count") << 1u << 2 << none << 2;
        QTest::newRow("unit -1") << 1u << -1 << none << -1;
        QTest::newRow("unit INT_MIN") << 1u << INT_MIN << none << INT_MIN;
        QTest::newRow("description 0") << 2u << 0 << QStringLiteral("First Test Unit") << 0;
        QTest::newRow("description 1") << 2u << 1 << QStringLiteral("Second Test Unit") << 1;
        QTest::newRow("description at count") << 2u << 2 << none << 2;
        QTest::newRow("description -1") << 2u << -1 << none << -1;
        QTest::newRow("product 0") << 4u << 0 << QStringLiteral("VOK-TEST") << 0;
        QTest::newRow("product at count") << 4u << 1 << none << 1;
        QTest::newRow("product -1") << 4u << -1 << none << -1;
        // Selectors with no meaning give null and leave io untouched, up to the largest unsigned
        // value.
        QTest::newRow("selector 5") << 5u << 3 << none << 3;
        QTest::newRow("selector max") << 0xFFFFFFFFu << 3 << none << 3;
    }

    void unitID()
    {
        QFETCH(uint, selector);
        QFETCH(int, ioIn);
        QFETCH(QString, text);
        QFETCH(int, ioOut);
        QVERIFY(unitID_);
        int32_t io = ioIn;
        const char* result = unitID_(selector, &io);
        if (text.isNull())
            QVERIFY(result == nullptr);
        else
            QCOMPARE(QString::fromLatin1(result), text);
        QCOMPARE(int(io), ioOut);
        // No state: the same question gives the same answer.
        int32_t again = ioIn;
        // Compares pointers, not text, so a repeated call must return the very same address, not
        // merely equal text.
        QCOMPARE(unitID_(selector, &again), result);
    }

    // A null io pointer must not be written through: every selector from 0 to 5 returns null.
    void unitIDSurvivesNullIo()
    {
        QVERIFY(unitID_);
        for (uint selector : {0u, 1u, 2u, 3u, 4u, 5u})
            QVERIFY(unitID_(selector, nullptr) == nullptr);
    }

    void createFormGivesHiddenPanel_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::newRow("normal") << false;
        QTest::newRow("factory") << true;
    }

    void createFormGivesHiddenPanel()
    {
        QFETCH(bool, factory);
        QVERIFY(createForm_);
        // The QPointer lets the test see whether the panel has been deleted.
        QPointer<QWidget> panel = Create(qApp, factory);
        QVERIFY(panel);
        QVERIFY(panel->isWindow());
        QVERIFY(!panel->isVisible());
        QCOMPARE(panel->property("factory").toBool(), factory);

        // The launcher knows the panel only as a widget with these slots.
        Call(panel, "SetDeviceName", QStringLiteral("Studio 3 SRC"));
        // The address is passed as a single "port:baud,bits,parity,stop" string.
        Call(panel, "SetAddressAndConnect", QStringLiteral("COM3:19200,8,E,1"));
        Call(panel, "QueueCommand", QStringLiteral("SRQ:"));
        QCOMPARE(panel->property("deviceName").toString(), QStringLiteral("Studio 3 SRC"));
        QCOMPARE(panel->property("address").toString(), QStringLiteral("COM3:19200,8,E,1"));
        QCOMPARE(panel->property("commands").toStringList(), QStringList{QStringLiteral("SRQ:")});
        // qApp owns the panel, so it is deleted here explicitly to keep later tests free of it.
        delete panel;
    }

    void messagesReachLauncherSynchronously()
    {
        TVokLauncherFrm launcher;
        QCOMPARE(FindLauncherWindow(), &launcher);
        QPointer<QWidget> panel = Create(qApp);
        QVERIFY(panel->property("hasLauncher").toBool());
        // Kept as a raw address so it can still be compared with what the launcher received after
        // the panel is gone.
        const void* id = panel.data();

        // Each message has been handled when the call returns: no event loop runs.
        Call(panel, "QueueCommand", QStringLiteral("SER:QV12345"));
        QCOMPARE(launcher.received.size(), 1);
        QCOMPARE(launcher.received[0].msg, WM_SERIALNUMBER);
        QCOMPARE(launcher.received[0].text, QStringLiteral("QV12345"));
        QCOMPARE(launcher.received[0].panel, id);

        Call(panel, "QueueCommand", QStringLiteral("SER:"));
        QCOMPARE(launcher.received.size(), 2);
        QCOMPARE(launcher.received[1].text, QString());

        Call(panel, "QueueCommand", QStringLiteral("PORT:COM4:9600,8,N,1"));
        QCOMPARE(launcher.received.size(), 3);
        QCOMPARE(launcher.received[2].msg, WM_PORTSETTINGS);
        QCOMPARE(launcher.received[2].text, QStringLiteral("COM4:9600,8,N,1"));
        QCOMPARE(launcher.received[2].panel, id);

        // A rediscovery request names no panel and has wParam 0.
        Call(panel, "QueueCommand", QStringLiteral("REDISCOVER"));
        QCOMPARE(launcher.received.size(), 4);
        QCOMPARE(launcher.received[3].msg, WM_REDISCOVER);
        QCOMPARE(launcher.received[3].wParam, qulonglong(0));
        QVERIFY(launcher.received[3].panel == nullptr);

        // The panel is shown first so the test can see that STATE:0 hides it as well as reporting
        // wParam 0.
        panel->show();
        Call(panel, "QueueCommand", QStringLiteral("STATE:0"));
        QCOMPARE(launcher.received.size(), 5);
        QCOMPARE(launcher.received[4].msg, WM_PANELSTATE);
        QCOMPARE(launcher.received[4].wParam, qulonglong(0));
        QCOMPARE(launcher.received[4].panel, id);
        QVERIFY(!panel->isVisible());

        // Closing: the launcher hears of it while the panel still exists, is
        // shown again, and the panel frees itself afterwards.
        QVERIFY(!launcher.isVisible());
        // CLOSE reports wParam 1 while the panel still exists, shows the launcher again, and
        // deletes the panel later. QTRY_VERIFY runs the event loop until the QPointer clears.
        Call(panel, "QueueCommand", QStringLiteral("CLOSE"));
        QCOMPARE(launcher.received.size(), 6);
        QCOMPARE(launcher.received[5].msg, WM_PANELSTATE);
        QCOMPARE(launcher.received[5].wParam, qulonglong(1));
        QCOMPARE(launcher.received[5].panel, id);
        QVERIFY(launcher.received[5].panelAlive);
        QVERIFY(launcher.isVisible());
        QTRY_VERIFY(panel.isNull());
    }

    void messagesWithoutLauncherGoNowhere()
    {
        // The previous test's launcher was destroyed at the end of its scope, so no launcher
        // exists here.
        QVERIFY(!FindLauncherWindow());
        QPointer<QWidget> panel = Create(qApp);
        QVERIFY(!panel->property("hasLauncher").toBool());
        // A launcher that appears later is not the one the panel looked for.
        TVokLauncherFrm lateLauncher;
        for (const char* command : {"SER:QV1", "PORT:COM1:9600,8,N,1", "REDISCOVER", "STATE:0", "CLOSE"})
            Call(panel, "QueueCommand", QString::fromLatin1(command));
        QVERIFY(lateLauncher.received.isEmpty());
        // Even without a launcher, CLOSE still frees the panel.
        QTRY_VERIFY(panel.isNull());
        // Straight to a null window: dropped, no crash.
        SendSerialNumber(nullptr, nullptr, QStringLiteral("QV2"));
        SendPanelState(nullptr, nullptr, true);
        SendRediscover(nullptr);
    }

    void panelsGoWithTheirOwner()
    {
        auto* owner = new QObject;
        QPointer<QWidget> owned = Create(owner);
        QVERIFY(owned);
        // QObject deletes its children with it, so the panel is gone as soon as this returns.
        delete owner;
        QVERIFY(owned.isNull());

        // Owned by the application: deleted when it is about to quit, before
        // the launcher's main window unloads the plug-ins.
        QPointer<QWidget> panel = Create(qApp);
        // Emits the signal directly, without quitting, so the panel must be deleted during the
        // emission itself.
        QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
        QVERIFY(panel.isNull());
    }

    void cleanupTestCase()
    {
        // Runs after every test, once the panels created here have been deleted.
        if (module_)
            QVERIFY(FreeLibrary(module_));
    }
};

VOK_TEST_MAIN(TestPluginContract)
} // namespace tst_plugincontract

#include "tst_plugincontract.moc"
