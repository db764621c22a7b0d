// Every plug-in the build puts into the plug-in folder, held to the
// launcher/plug-in contract the way the launcher uses it: loaded from its
// file, bound by name, its tables read, a panel made, shown, named, connected
// to a port that does not exist and closed, and the library unloaded again.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QTest>
#include "common/vokqtest.h"
#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "common/modal.h"
#include "framework/plugin/launcherstandin.h"
#include "framework/tdevice/vokmessages.h"
#include "framework/tdevice/vokplugin.h"
#include "platform/windows/library.h"

namespace tst_allplugins {

namespace {

// No port is registered while the tests run (VOK_COMPORTS is empty), so the
// panel's connect attempt fails without touching a device.
const QString kMissingPort = QStringLiteral("COM99:19200,8,E,1");

QString modulesDir()
{
    return qEnvironmentVariable("VOK_MODULES_DIR");
}

QStringList pluginPaths()
{
    const QDir dir(modulesDir());
    QStringList paths;
    for (const QString& name : dir.entryList({QStringLiteral("*.vok")}, QDir::Files, QDir::Name))
        paths << dir.absoluteFilePath(name);
    return paths;
}

// Whether the file is still mapped into this process: dlclose may report
// success and keep a library that cannot be unloaded.
bool isMapped(const QString& path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return true;
    return maps.readAll().contains(QFile::encodeName(QFileInfo(path).canonicalFilePath()));
}

QStringList topLevelClasses()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        names << QString::fromLatin1(w->metaObject()->className());
    names.sort();
    return names;
}

// A plug-in loaded as the launcher loads it; unloaded on destruction unless
// the test unloaded it itself. Panels it made must be gone by then.
struct LoadedPlugin {
    QString path;
    HMODULE handle = nullptr;
    VokDLLUnitIDProc unitID = nullptr;
    VokDLLCreateFormProc createForm = nullptr;

    explicit LoadedPlugin(const QString& file) : path(file)
    {
        handle = LoadLibrary(path);
        if (!handle)
            return;
        unitID = reinterpret_cast<VokDLLUnitIDProc>(GetProcAddress(handle, kVokUnitIDExport));
        createForm = reinterpret_cast<VokDLLCreateFormProc>(GetProcAddress(handle, kVokCreateFormExport));
    }
    ~LoadedPlugin()
    {
        if (handle)
            FreeLibrary(handle);
    }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    bool unload()
    {
        const bool freed = FreeLibrary(handle);
        handle = nullptr;
        return freed;
    }
};

void call(QWidget* panel, const char* slot, const QString& arg)
{
    QVERIFY2(QMetaObject::invokeMethod(panel, slot, Qt::DirectConnection, Q_ARG(QString, arg)), slot);
}

} // namespace

class TestAllPlugins : public QObject
{
    Q_OBJECT

private:
    QStringList modals_; // modal windows the panels showed, dismissed by the sweeper

    static void addPluginRows()
    {
        QTest::addColumn<QString>("path");
        for (const QString& path : pluginPaths())
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }

    // Loads and binds, or fails the test.
    static void checkBound(const LoadedPlugin& plugin)
    {
        QVERIFY2(plugin.handle, qPrintable(LastLibraryError()));
        QVERIFY(plugin.unitID);
        QVERIFY(plugin.createForm);
    }

    static void checkUnloads(LoadedPlugin& plugin)
    {
        QVERIFY2(plugin.unload(), qPrintable(LastLibraryError()));
        QVERIFY2(!isMapped(plugin.path), "the library stays mapped after unloading");
        // Anything left behind that points into the library (a timer, a
        // posted event, a registered type) would strike now.
        QTest::qWait(50);
    }

private slots:
    void initTestCase()
    {
        const QStringList paths = pluginPaths();
        QVERIFY2(!paths.isEmpty(), qPrintable(QStringLiteral("no *.vok in \"%1\"").arg(modulesDir())));
        QStringList found;
        for (const QString& path : paths)
            found << QFileInfo(path).fileName();
        const QString declared = QStringLiteral(VOK_PLUGIN_FILES);
        for (const QString& name : declared.split(QLatin1Char(','), Qt::SkipEmptyParts))
            QVERIFY2(found.contains(name), qPrintable(name + QStringLiteral(" was built but is not in the plug-in folder")));

        // A panel that answers the missing port with a message box must not
        // hang the run: close any modal window as soon as it shows.
        auto* sweeper = new vok_test::ModalResponder([this](QWidget* w) {
            modals_ << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
            vok_test::dismissModal(w);
            return true;
        }, 50);
        sweeper->setParent(this);
    }

    void init()
    {
        modals_.clear();
    }

    void cleanup()
    {
        // Not a breach of the contract, but worth seeing in the log.
        for (const QString& modal : std::as_const(modals_))
            qWarning("dismissed a modal window: %s", qPrintable(modal));
    }

    void exportsOnlyTheContract_data() { addPluginRows(); }

    void exportsOnlyTheContract()
    {
        QFETCH(QString, path);
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(QStringLiteral(VOK_CMAKE_COMMAND),
                    {QStringLiteral("-DNM=" VOK_NM), QStringLiteral("-DPLUGIN=") + path, QStringLiteral("-P"),
                     QStringLiteral(VOK_CHECK_EXPORTS)});
        QVERIFY2(check.waitForFinished(60000), qPrintable(check.errorString()));
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
                 check.readAll().constData());
    }

    void unitTables_data() { addPluginRows(); }

    void unitTables()
    {
        QFETCH(QString, path);
        LoadedPlugin plugin(path);
        checkBound(plugin);
        if (QTest::currentTestFailed())
            return;
        const VokDLLUnitIDProc unitID = plugin.unitID;

        // The counts overwrite whatever *io held.
        int32_t units = INT_MIN;
        QVERIFY(unitID(uiUnitCount, &units) == nullptr);
        QVERIFY2(units >= 1, "a plug-in without a unit ID is never listed");
        int32_t products = INT_MIN;
        QVERIFY(unitID(uiProductCount, &products) == nullptr);
        QVERIFY(products >= 0);

        for (int32_t i = 0; i < units; ++i) {
            int32_t io = i;
            const char* id = unitID(uiUnitID, &io);
            const char* description = unitID(uiDescription, &io);
            QVERIFY2(id && *id, qPrintable(QStringLiteral("unit ID %1").arg(i)));
            QVERIFY2(description && *description, qPrintable(QStringLiteral("description %1").arg(i)));
            QCOMPARE(io, i);
            // No state: the same question gives the same answer.
            QCOMPARE(unitID(uiUnitID, &io), id);
        }
        for (int32_t i = 0; i < products; ++i) {
            int32_t io = i;
            const char* name = unitID(uiProductName, &io);
            QVERIFY2(name && *name, qPrintable(QStringLiteral("product name %1").arg(i)));
        }

        // Out of range, negative indexes included, and unknown selectors answer null.
        const struct {
            uint32_t selector;
            int32_t index;
        } nulls[] = {{uiUnitID, units},       {uiUnitID, -1},        {uiUnitID, INT_MIN},
                     {uiDescription, units},  {uiDescription, -1},   {uiProductName, products},
                     {uiProductName, -1},     {5, 0},                {0xFFFFFFFFu, 0}};
        for (const auto& q : nulls) {
            int32_t io = q.index;
            QVERIFY2(unitID(q.selector, &io) == nullptr,
                     qPrintable(QStringLiteral("selector %1, index %2").arg(q.selector).arg(q.index)));
            QCOMPARE(io, q.index);
        }

        int32_t again = -7;
        unitID(uiUnitCount, &again);
        QCOMPARE(again, units);

        checkUnloads(plugin);
    }

    void panelLifecycle_data() { addPluginRows(); }

    void panelLifecycle()
    {
        QFETCH(QString, path);
        TVokLauncherFrm launcher;
        const QStringList windowsBefore = topLevelClasses();
        LoadedPlugin plugin(path);
        checkBound(plugin);
        if (QTest::currentTestFailed())
            return;

        QPointer<QWidget> panel = plugin.createForm(qApp, false);
        // A failed check must not unload the library under a living panel.
        auto freePanel = qScopeGuard([&panel] { delete panel; });
        QVERIFY(panel);
        QVERIFY(panel->isWindow());
        QVERIFY2(!panel->isVisible(), "the launcher shows the panel, not the plug-in");
        QVERIFY(panel->inherits("TDevice"));

        // What the launcher does with a new panel, then a command for its queue.
        panel->show();
        call(panel, "SetDeviceName", QStringLiteral("Contract Test"));
        call(panel, "SetAddressAndConnect", kMissingPort);
        call(panel, "QueueCommand", QStringLiteral("UID:"));
        QTest::qWait(300); // its timers run against the missing port
        QVERIFY2(panel, "the panel freed itself while open");

        const void* id = panel.data();
        QVERIFY(!launcher.isVisible());
        QVERIFY(panel->close());
        // The launcher hears of the close while the panel still exists and is
        // shown again.
        auto closing = std::find_if(launcher.received.cbegin(), launcher.received.cend(), [id](const auto& m) {
            return m.msg == WM_PANELSTATE && m.wParam == 1 && m.panel == id;
        });
        QVERIFY2(closing != launcher.received.cend(), "no WM_PANELSTATE 1 on close");
        QVERIFY(closing->panelAlive);
        QVERIFY(launcher.isVisible());
        QTRY_VERIFY2(panel.isNull(), "the panel is not freed after closing");
        // Nothing of the plug-in's outlives its panel.
        QTRY_VERIFY2(topLevelClasses() == windowsBefore,
                     qPrintable(QStringLiteral("windows before: %1; now: %2")
                                    .arg(windowsBefore.join(QLatin1Char(' ')), topLevelClasses().join(QLatin1Char(' ')))));

        checkUnloads(plugin);
    }

    // The launcher keeps every plug-in loaded at once, each with its own copy
    // of the framework, and replaces one of them during an update while the
    // others stay.
    void allLoadedAtOnce()
    {
        TVokLauncherFrm launcher;
        std::vector<std::unique_ptr<LoadedPlugin>> plugins;
        QList<QPointer<QWidget>> panels;
        auto freePanels = qScopeGuard([&panels] { qDeleteAll(panels); });

        auto openAndClose = [&panels](LoadedPlugin& plugin) {
            QPointer<QWidget> panel = plugin.createForm(qApp, false);
            panels << panel;
            QVERIFY2(panel, qPrintable(plugin.path));
            panel->show();
            call(panel, "SetDeviceName", QStringLiteral("Contract Test"));
            call(panel, "SetAddressAndConnect", kMissingPort);
            QVERIFY(panel->close());
        };
        auto allClosed = [&panels] {
            return std::all_of(panels.cbegin(), panels.cend(), [](const auto& p) { return p.isNull(); });
        };

        for (const QString& path : pluginPaths()) {
            plugins.push_back(std::make_unique<LoadedPlugin>(path));
            checkBound(*plugins.back());
            if (QTest::currentTestFailed())
                return;
        }
        for (auto& plugin : plugins) {
            openAndClose(*plugin);
            if (QTest::currentTestFailed())
                return;
        }
        QTRY_VERIFY(allClosed());

        // The first one goes; the others still work.
        checkUnloads(*plugins.front());
        if (QTest::currentTestFailed())
            return;
        plugins.erase(plugins.begin());
        for (auto& plugin : plugins) {
            openAndClose(*plugin);
            if (QTest::currentTestFailed())
                return;
        }
        QTRY_VERIFY(allClosed());
        for (auto& plugin : plugins) {
            checkUnloads(*plugin);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

VOK_TEST_MAIN(TestAllPlugins)
} // namespace tst_allplugins

#include "tst_allplugins.moc"
