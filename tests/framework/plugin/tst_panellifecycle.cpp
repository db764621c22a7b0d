// Every plug-in's panel closed at any moment, the way the launcher and the
// application close it: before it ever had a port, and against a simulated
// unit while one of its own modal windows is up (a message box, a question
// after a file dialog, the file dialog itself, the print dialog, the login,
// a settings load) or after that window has gone. The
// panel must close its windows, free itself, and nothing may run into it
// afterwards (the sanitizer build turns any such access into a failure).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include "common/vokqtest.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "common/modal.h"
#include "framework/plugin/launcherstandin.h"
#include "framework/tdevice/vokmessages.h"
#include "framework/tdevice/vokplugin.h"
#include "platform/windows/library.h"
#include "platform/windows/modalguard.h"
#include "sim/ptyport.h"
#include "sim/simmodels.h"
#include "sim/simunit.h"
#include "sim/tcpunitport.h"

namespace tst_panellifecycle {

namespace {

constexpr int kCom = 41;
// How many times a row ends the application, in starts of the test that end
// it this many times each, and how long a start may take.
constexpr int kEndings = 20;
constexpr int kEndingsPerStart = 5;
constexpr int kStartTimeoutMs = 180000;
// Set in a start that runs endings.
constexpr char kEndingRun[] = "VOK_TEST_ENDING_RUN";
const QString kLanAddress = QStringLiteral("192.0.2.41");

QString modulePath(const QString& file)
{
    return QDir(qEnvironmentVariable("VOK_MODULES_DIR")).absoluteFilePath(file);
}

// One scripted answer to the next modal window of a class: close the panel
// from outside while it is up, or answer it and go on.
// EndApplication: the application is ended from inside the window's loop
// (the panel closed first or not, as the row says).
enum class Act { ClosePanel, QuitPanel, EndApplication, ChooseFile, Ok, Yes, Cancel, Login, BadLogin };
struct Step {
    const char* windowClass;
    Act act;
};

} // namespace
} // namespace tst_panellifecycle

Q_DECLARE_METATYPE(QList<tst_panellifecycle::Step>)

namespace tst_panellifecycle {
namespace {

// The steps in turn, each on the next showing of a window of its class, on
// the suite's shared modal responder.
class ModalScript : public QObject {
public:
    ModalScript(QList<Step> steps, std::function<void(Act)> closer, QString file)
        : m_steps(std::move(steps)), m_closer(std::move(closer)), m_file(std::move(file)),
          // A slow (checked) build may take a while over a chosen file.
          m_responder([this](QWidget* w) { return answer(w); }, 20, 30000)
    {
        // A file dialog still filling in its own proposal (the last file
        // chosen) is given the name again until it is the one it hands back.
        connect(&m_retry, &QTimer::timeout, this, [this] {
            if (m_choosing) chooseFile(m_choosing);
        });
        m_retry.start(20);
    }
    bool done() const { return m_next >= m_steps.size(); }
    QStringList seen;
    // What each window answered said, as a failure would name it.
    QStringList said;

private:
    bool answer(QWidget* w)
    {
        if (done() || !w->inherits(m_steps.at(m_next).windowClass))
            return false;
        const Step step = m_steps.at(m_next++);
        seen << QString::fromLatin1(w->metaObject()->className());
        said << vok_test::describeWindow(w);
        switch (step.act) {
        case Act::ClosePanel:
        case Act::QuitPanel:
        case Act::EndApplication:
            m_closer(step.act);
            break;
        case Act::ChooseFile:
            chooseFile(qobject_cast<QFileDialog*>(w));
            break;
        case Act::Ok:
            vok_test::clickButtonNamed(w, QStringLiteral("OKBtn")) || vok_test::clickButtonNamed(w, QStringLiteral("OK"));
            break;
        case Act::Yes:
            vok_test::clickButtonNamed(w, QStringLiteral("Yes"));
            break;
        case Act::Cancel:
            vok_test::dismissModal(w);
            break;
        case Act::Login:
        case Act::BadLogin:
            if (auto* user = w->findChild<QLineEdit*>(QStringLiteral("UsernameEdit")))
                user->setText(QStringLiteral("admin"));
            if (auto* pw = w->findChild<QLineEdit*>(QStringLiteral("PasswordMaskEdit")))
                pw->setText(step.act == Act::Login ? QStringLiteral("admin") : QStringLiteral("wrong"));
            if (auto* d = qobject_cast<QDialog*>(w))
                d->done(1);
            break;
        }
        return true;
    }

    // The typed name is what the dialog hands back; accepted as soon as the
    // dialog says so, without waiting for its OK button to enable itself.
    void chooseFile(QFileDialog* dlg)
    {
        m_choosing = dlg;
        if (!dlg || !dlg->isVisible()) {
            m_choosing.clear();
            return;
        }
        // A row the dialog selected itself (its proposal) wins over the typed
        // name, and typing the same name again would not replace it: the
        // rows' selection goes first.
        for (QAbstractItemView* view : dlg->findChildren<QAbstractItemView*>())
            if (view->selectionModel()) view->selectionModel()->clearSelection();
        if (auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(m_file);
        if (QFileInfo(dlg->selectedFiles().value(0)) != QFileInfo(m_file)) return;
        m_choosing.clear();
        QMetaObject::invokeMethod(dlg, "done", Q_ARG(int, QDialog::Accepted));
    }

    QPointer<QFileDialog> m_choosing;
    QList<Step> m_steps;
    std::function<void(Act)> m_closer;
    QString m_file;
    int m_next = 0;
    QTimer m_retry;
    vok_test::ModalResponder m_responder;
};

void invoke(QWidget* panel, const char* slot, const QString& arg)
{
    QVERIFY2(QMetaObject::invokeMethod(panel, slot, Qt::DirectConnection, Q_ARG(QString, arg)), slot);
}

// Whatever the panel offers under that name: a menu item, a button of any of
// the suite's kinds.
bool fire(QWidget* panel, const QString& name)
{
    for (QObject* o : panel->findChildren<QObject*>(name)) {
        if (auto* a = qobject_cast<QAction*>(o)) {
            a->setEnabled(true);
            a->trigger();
            return true;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(o)) {
            b->setEnabled(true);
            b->click();
            return true;
        }
        if (o->metaObject()->indexOfSignal("clicked()") >= 0) {
            QMetaObject::invokeMethod(o, "clicked");
            return true;
        }
    }
    return false;
}

// The plug-in's panel maker, its library loaded as the launcher loads it
// (and kept loaded, as the launcher keeps it until it ends).
void loadPlugin(const QString& plugin, VokDLLCreateFormProc& create)
{
    HMODULE lib = LoadLibrary(modulePath(plugin));
    QVERIFY2(lib, qPrintable(LastLibraryError()));
    create = reinterpret_cast<VokDLLCreateFormProc>(GetProcAddress(lib, kVokCreateFormExport));
    QVERIFY(create);
}

// A simulated unit on a pseudo-terminal or a loopback TCP port, and the port
// text that leads a panel to it.
struct SimulatedUnit {
    std::unique_ptr<UnitPort> port;
    std::unique_ptr<SimUnit> unit;
    QString portText;
};

void startUnit(const QString& model, bool tcp, const SimModelOptions& options, SimulatedUnit& sim)
{
    if (tcp) {
        auto* t = new TcpUnitPort(0);
        sim.port.reset(t);
        QVERIFY(t->isListening());
        t->registerAsLan(kLanAddress);
        sim.portText = QStringLiteral("LAN1:") + kLanAddress;
    } else {
        auto* p = new PtyPort;
        sim.port.reset(p);
        QVERIFY2(p->isLinked(), qPrintable(p->errorString()));
        p->registerAsCom(kCom);
        sim.portText = QStringLiteral("COM%1:19200,8,N,1").arg(kCom);
    }
    sim.unit.reset(SimModels::create(model, options));
    QVERIFY(sim.unit);
    sim.unit->attach(sim.port.get());
}

bool uploading(QWidget* panel)
{
    auto* gauge = panel->findChild<QWidget*>(QStringLiteral("pbProgress"));
    return gauge && gauge->isVisible();
}

QString stateLine(QWidget* panel)
{
    auto* label = panel->findChild<QLabel*>(QStringLiteral("CurrentStateLabel"));
    return label ? label->text() : QString();
}

// ctest runs this test in parts, side by side (its CMakeLists.txt names
// them): each part runs the rows of its group of plug-ins. Every row's tag
// begins with its plug-in's file name.
const QHash<QString, QString>& pluginParts()
{
    static const QHash<QString, QString> parts = {
        {QStringLiteral("LX190.vok"), QStringLiteral("serial1")},
        {QStringLiteral("LX160.vok"), QStringLiteral("serial1")},
        {QStringLiteral("LX280.vok"), QStringLiteral("serial1")},
        {QStringLiteral("LX270.vok"), QStringLiteral("serial1")},
        {QStringLiteral("K1Mixer.vok"), QStringLiteral("serial1")},
        {QStringLiteral("LX170.vok"), QStringLiteral("serial2")},
        {QStringLiteral("LX140.vok"), QStringLiteral("serial2")},
        {QStringLiteral("LX150.vok"), QStringLiteral("serial2")},
        {QStringLiteral("LXQ180.vok"), QStringLiteral("serial2")},
        {QStringLiteral("TESSELVQ.vok"), QStringLiteral("serial2")},
        {QStringLiteral("K2Mixer.vok"), QStringLiteral("k2")},
        {QStringLiteral("TESSEL.vok"), QStringLiteral("tessel")},
        {QStringLiteral("hld.vok"), QStringLiteral("hld")},
        {QStringLiteral("HVK31.vok"), QStringLiteral("hvk31")},
        {QStringLiteral("LX210.vok"), QStringLiteral("lx210")},
        {QStringLiteral("LX220.vok"), QStringLiteral("lx220")},
        {QStringLiteral("LX130.vok"), QStringLiteral("lx130")},
        {QStringLiteral("LX120.vok"), QStringLiteral("lx120")},
        {QStringLiteral("LX290.vok"), QStringLiteral("lx290")},
    };
    return parts;
}

// A table row that goes to QTest when it belongs to this run's part, and
// nowhere otherwise.
class Row {
public:
    explicit Row(QTestData* data) : m_data(data) {}
    template <class T> Row& operator<<(const T& value)
    {
        if (m_data) *m_data << value;
        return *this;
    }

private:
    QTestData* m_data;
};

template <class... Args> Row row(const char* format, Args... args)
{
    QString tag;
    if constexpr (sizeof...(Args) == 0) tag = QString::fromLatin1(format);
    else tag = QString::asprintf(format, args...);
    const QString part = vok::test::testPart();
    const QString plugin = tag.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(','), 0, 0);
    if (!part.isEmpty() && pluginParts().value(plugin) != part) return Row(nullptr);
    return Row(&QTest::newRow(qPrintable(tag)));
}

} // namespace

class TestPanelLifecycle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        vok_test::installModalWatchdog(20000);
        QVERIFY(m_files.isValid());
        // Every plug-in's rows run in one of the parts ctest runs.
        const QStringList runs = vok::test::testParts();
        for (const QString& plugin : QDir(qEnvironmentVariable("VOK_MODULES_DIR")).entryList({QStringLiteral("*.vok")}))
            QVERIFY2(pluginParts().contains(plugin) && (runs.isEmpty() || runs.contains(pluginParts().value(plugin))),
                     qPrintable(plugin + QStringLiteral(" belongs to no part that ctest runs")));
        QVERIFY2(vok::test::testPart().isEmpty() || runs.contains(vok::test::testPart()),
                 qPrintable(QStringLiteral("no part %1").arg(vok::test::testPart())));
        // Files the dialogs choose: a firmware file whose name and type fit
        // no unit (each panel asks about it), and a settings file.
        writeFile(QStringLiteral("update.bin"), ":020000040000FA\r\n:00000001FF\r\n");
        writeFile(QStringLiteral("settings.ini"), "[General]\r\nKey=1\r\n");
        // Firmware the LX-190 and the HVK-31 take without a question, long
        // enough to be still on its way when the panel is closed.
        QByteArray lines;
        for (int i = 0; i < 300; ++i) lines += ":10000000000102030405060708090A0B0C0D0E0F78\r\n";
        writeFile(QStringLiteral("x19fw.dwn"), lines);
        writeFile(QStringLiteral("HVK31fw.dwn"), lines);
        writeFile(QStringLiteral("HLDfw.dwn"), lines);
    }

    void init()
    {
        vok_test::modalFailures().clear();
    }

    void cleanup()
    {
        // A failed row leaves nothing behind for the next one.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("QDialog") && w->isVisible()) vok_test::dismissModal(w);
        }
        QList<QPointer<QWidget>> panels;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("TDevice")) panels << w;
        }
        for (const QPointer<QWidget>& w : panels) {
            if (w) ModalGuard::Release(w);
        }
        QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join(QLatin1Char('\n'))));
    }

    // A panel that never got a port: its timers run, it closes and goes.
    void withoutPort_data()
    {
        QTest::addColumn<QString>("plugin");
        const QDir dir(qEnvironmentVariable("VOK_MODULES_DIR"));
        for (const QString& name : dir.entryList({QStringLiteral("*.vok")}, QDir::Files, QDir::Name))
            row("%s", qPrintable(name)) << name;
    }

    void withoutPort()
    {
        QFETCH(QString, plugin);
        TVokLauncherFrm launcher;
        VokDLLCreateFormProc create = nullptr;
        loadPlugin(plugin, create);
        if (!create) return;
        QPointer<QWidget> panel = create(qApp, false);
        QVERIFY(panel);
        panel->show();
        invoke(panel, "SetDeviceName", QStringLiteral("No port"));
        // Closed from outside half a second later, also while a box it showed
        // by itself (a missing data file) is up.
        QTimer::singleShot(600, this, [panel] {
            if (panel) panel->close();
        });
        QTRY_VERIFY2(panel.isNull(), "the panel is not freed after closing");
        QTest::qWait(300);   // nothing of it may tick now
        // The library stays loaded, as the launcher keeps it until it ends
        // (unloading is the plug-in contract test's business): what its own
        // libraries keep for the process stays reachable.
    }

    // Against a simulated unit: the trigger opens a chain of modal windows,
    // the script answers them and closes the panel at the step marked so.
    void closeWhileModal_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("ready");    // a step before the trigger: "login", "wait" or ""
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<Step>>("steps");

        const Step fileDlg{"QFileDialog", Act::ChooseFile};
        const Step closeAtBox{"QMessageBox", Act::ClosePanel};
        const Step closeAtFrm{"TMessageFrm", Act::ClosePanel};
        const Step closeAtFile{"QFileDialog", Act::ClosePanel};
        const Step quitAtFile{"QFileDialog", Act::QuitPanel};
        const Step yes{"QMessageBox", Act::Yes};
        const QString bin = QStringLiteral("update.bin");
        const QString ini = QStringLiteral("settings.ini");

        // The firmware file dialog, and the name question that follows it.
        struct Fw {
            const char* plugin;
            const char* model;
            const char* trigger;
        };
        const Fw firmware[] = {
            {"LX190.vok", "lx190", "UploadFirmware1"},  {"LX160.vok", "lx160", "UploadFirmware1"},
            {"LX280.vok", "lx280", "UploadFirmware1"},  {"LX270.vok", "lx270", "UploadFirmware1"},
            {"LX170.vok", "lx170", "UploadFirmware1"},  {"LX140.vok", "lx140", "UploadFirmware1"},
            {"LX150.vok", "lx150", "UploadFirmware1"},  {"LXQ180.vok", "lx180", "UploadFirmware1"},
            {"TESSELVQ.vok", "tesselvq", "UploadFirmware1"}, {"HVK31.vok", "hvk31", "UploadFirmware1"},
            {"K2Mixer.vok", "k2", "UpdateStereoFirmwareButton"}, {"hld.vok", "hld", "UpdateFirmwareButton"},
            {"TESSEL.vok", "tessel", "UpdateFileButton"}, {"K1Mixer.vok", "k1", "UpdateFirmwareButton"},
        };
        for (const Fw& f : firmware) {
            row("%s file dialog", f.plugin)
                << f.plugin << f.model << false << QString() << "wait" << f.trigger << bin << QList<Step>{closeAtFile};
            row("%s name question", f.plugin)
                << f.plugin << f.model << false << QString() << "wait" << f.trigger << bin
                << QList<Step>{fileDlg, closeAtBox};
        }
        // The USB adaptor question after both file questions were answered Yes.
        row("LX190.vok adaptor question")
            << "LX190.vok" << "lx190" << false << QString() << "wait" << "UploadFirmware1" << bin
            << QList<Step>{fileDlg, yes, yes, closeAtFrm};
        row("HVK31.vok adaptor question")
            << "HVK31.vok" << "hvk31" << false << QString() << "wait" << "UploadFirmware1" << bin
            << QList<Step>{fileDlg, yes, yes, closeAtFrm};
        // A firmware upload on its way: closed while the lines stream.
        const Step whileUploading{"upload", Act::ClosePanel};
        row("LX190.vok upload running")
            << "LX190.vok" << "lx190" << false << QString() << "wait" << "UploadFirmware1" << "x19fw.dwn"
            << QList<Step>{fileDlg, {"TMessageFrm", Act::Ok}, whileUploading};
        row("HVK31.vok upload running")
            << "HVK31.vok" << "hvk31" << false << QString() << "wait" << "UploadFirmware1" << "HVK31fw.dwn"
            << QList<Step>{fileDlg, {"TMessageFrm", Act::Ok}, whileUploading};
        // Each kind of window answered first, the panel closed after it has gone.
        const Step cancelFile{"QFileDialog", Act::Cancel};
        row("LX190.vok after file dialog")
            << "LX190.vok" << "lx190" << false << QString() << "wait" << "UploadFirmware1" << bin << QList<Step>{cancelFile};
        row("hld.vok after name question")
            << "hld.vok" << "hld" << false << QString() << "wait" << "UpdateFirmwareButton" << bin
            << QList<Step>{fileDlg, {"QMessageBox", Act::Cancel}};
        row("K2Mixer.vok after load file dialog")
            << "K2Mixer.vok" << "k2" << false << QString() << "wait" << "LoadConfigBtn" << ini
            << QList<Step>{{"TMessageFrm", Act::Ok}, cancelFile};
        row("TESSEL.vok after file dialog")
            << "TESSEL.vok" << "tessel" << false << QString() << "wait" << "UpdateFileButton" << bin << QList<Step>{cancelFile};
        row("LX210.vok after login")
            << "LX210.vok" << "lx210" << true << QString() << "" << "" << bin << QList<Step>{{"TLoginFrm", Act::Login}};
        // The application quitting while the file dialog is up.
        row("LX190.vok quit at file dialog")
            << "LX190.vok" << "lx190" << false << QString() << "wait" << "UploadFirmware1" << bin
            << QList<Step>{quitAtFile};
        // The K2's overwrite question and the file dialog after it.
        row("K2Mixer.vok overwrite question")
            << "K2Mixer.vok" << "k2" << false << QString() << "wait" << "LoadConfigBtn" << ini << QList<Step>{closeAtFrm};
        row("K2Mixer.vok load file dialog")
            << "K2Mixer.vok" << "k2" << false << QString() << "wait" << "LoadConfigBtn" << ini
            << QList<Step>{{"TMessageFrm", Act::Ok}, closeAtFile};
        // Another model answers: the wrong-device box.
        row("LX190.vok wrong device")
            << "LX190.vok" << "lx190" << false << "LX-999" << "" << "" << bin << QList<Step>{closeAtFrm};
        row("K2Mixer.vok wrong device")
            << "K2Mixer.vok" << "k2" << false << "LX-999" << "" << "" << bin << QList<Step>{closeAtFrm};
        row("HVK31.vok wrong device")
            << "HVK31.vok" << "hvk31" << false << "LX-999" << "" << "" << bin << QList<Step>{closeAtFrm};
        row("TESSEL.vok wrong device")
            << "TESSEL.vok" << "tessel" << false << "LX-999" << "" << "" << bin << QList<Step>{closeAtFrm};
        row("LX290.vok wrong device")
            << "LX290.vok" << "lx290" << true << "LX-999" << "" << "" << bin << QList<Step>{closeAtFrm};

        // The network panels: the login, its refusal, the firmware and
        // settings file dialogs, the settings load, the print dialog.
        const char* const net[][3] = {{"LX210.vok", "lx210", "UpdateFileButton"},
                                      {"LX220.vok", "lx220", "UpdateFileButton"},
                                      {"LX130.vok", "lx130", "UpdateFileButton"},
                                      {"LX120.vok", "lx120", "UpdateFileButton"},
                                      {"LX290.vok", "lx290", "BtnUpdateFile"}};
        for (const auto& n : net) {
            row("%s login", n[0]) << n[0] << n[1] << true << QString() << "" << "" << bin
                                  << QList<Step>{{"TLoginFrm", Act::ClosePanel}};
            row("%s login refused", n[0]) << n[0] << n[1] << true << QString() << "" << "" << bin
                                          << QList<Step>{{"TLoginFrm", Act::BadLogin}, closeAtFrm};
            row("%s firmware file dialog", n[0])
                << n[0] << n[1] << true << QString() << "login" << n[2] << bin
                << QList<Step>{closeAtFile};
        }
        row("LX210.vok settings load") << "LX210.vok" << "lx210" << true << QString() << "login" << "Load1"
                                       << ini << QList<Step>{fileDlg, closeAtFrm};
        row("LX220.vok settings load") << "LX220.vok" << "lx220" << true << QString() << "login" << "Load1"
                                       << ini << QList<Step>{fileDlg, closeAtFrm};
        row("LX210.vok settings save dialog") << "LX210.vok" << "lx210" << true << QString() << "login"
                                              << "Save1" << ini << QList<Step>{closeAtFile};
        row("LX120.vok print dialog") << "LX120.vok" << "lx120" << true << QString() << "login"
                                      << "PrintBtn" << bin << QList<Step>{{"QPrintDialog", Act::ClosePanel}};
        row("LX210.vok print dialog") << "LX210.vok" << "lx210" << true << QString() << "login"
                                      << "PrintBtn" << bin << QList<Step>{{"QPrintDialog", Act::ClosePanel}};
        row("LX220.vok print dialog") << "LX220.vok" << "lx220" << true << QString() << "login"
                                      << "zcDolbyEPrintBtn" << bin
                                      << QList<Step>{{"QPrintDialog", Act::ClosePanel}};
        row("LX130.vok print dialog") << "LX130.vok" << "lx130" << true << QString() << "login"
                                      << "zcDolbyEPrintBtn" << bin
                                      << QList<Step>{{"QPrintDialog", Act::ClosePanel}};
    }

    void closeWhileModal()
    {
        QFETCH(QString, plugin);
        QFETCH(QString, model);
        QFETCH(bool, tcp);
        QFETCH(QString, uid);
        QFETCH(QString, ready);
        QFETCH(QString, trigger);
        QFETCH(QString, file);
        QFETCH(QList<Step>, steps);

        // The HLD's protocol library is where it looks for it: no box about
        // it comes between the steps.
        const QString userIni = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/vok/ini";
        QDir().mkpath(userIni);
        QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../panels/hld/Protocol.ini"), userIni + "/Protocol.ini");

        TVokLauncherFrm launcher;
        VokDLLCreateFormProc create = nullptr;
        loadPlugin(plugin, create);
        if (!create) return;

        SimModelOptions options;
        options.uid = uid;
        SimulatedUnit sim;
        startUnit(model, tcp, options, sim);
        if (QTest::currentTestFailed()) return;
        const QString& portText = sim.portText;

        QPointer<QWidget> panel = create(qApp, false);
        QVERIFY(panel);
        auto closer = [&panel](Act how) {
            if (!panel) return;
            if (how == Act::QuitPanel) ModalGuard::Release(panel);   // the application quitting
            else panel->close();                                       // the launcher or the close box
        };
        const QString chosen = m_files.filePath(file);

        if (ready == QLatin1String("login")) {
            // Logged in and past the first load before anything is tried.
            ModalScript login({{"TLoginFrm", Act::Login}}, closer, chosen);
            panel->show();
            invoke(panel, "SetDeviceName", QStringLiteral("Lifecycle"));
            invoke(panel, "SetAddressAndConnect", portText);
            QTRY_VERIFY_WITH_TIMEOUT(login.done(), 15000);
            // The state line tells when the first load is through.
            QTRY_VERIFY_WITH_TIMEOUT(!panel || stateLine(panel).contains(QLatin1String("Normal")), 30000);
        } else {
            panel->show();
            invoke(panel, "SetDeviceName", QStringLiteral("Lifecycle"));
            invoke(panel, "SetAddressAndConnect", portText);
            if (ready == QLatin1String("wait"))
                QTest::qWait(500);
        }
        QVERIFY2(panel, "the panel went before the test began");

        // The last step may be no window but a running upload.
        const bool closeWhileUploading = steps.last().windowClass == QByteArray("upload");
        if (closeWhileUploading) steps.removeLast();
        ModalScript script(steps, closer, chosen);
        // A unit still starting up may be refused the first tries (the HLD
        // takes firmware only once its start-up is through): the control is
        // tried again until a window answers it.
        for (int tries = 0; !trigger.isEmpty() && panel && script.seen.isEmpty() && tries < 60; ++tries) {
            QVERIFY2(fire(panel, trigger) || !panel, qPrintable(QStringLiteral("no control ") + trigger));
            if (script.seen.isEmpty()) QTest::qWait(250);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(script.done(), qPrintable(QStringLiteral("windows seen: ") + script.seen.join(QLatin1Char(' '))), 20000);
        if (closeWhileUploading) {
            QTRY_VERIFY_WITH_TIMEOUT(!panel || uploading(panel), 15000);
            QVERIFY2(panel, "the panel went before its upload ran");
            panel->close();
        }
        // Every window answered and gone: the panel is closed afterwards.
        QTest::qWait(200);
        if (panel) panel->close();
        QTRY_VERIFY2_WITH_TIMEOUT(panel.isNull(), "the panel is not freed after closing", 10000);
        // Every window it showed is gone with it.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible() || w == &launcher,
                     qPrintable(QStringLiteral("%1 still shown").arg(QString::fromLatin1(w->metaObject()->className()))));
        QTest::qWait(300);   // nothing of it may tick, time out or arrive now
        // The library stays loaded, as the launcher keeps it until it ends
        // (unloading is the plug-in contract test's business): what its own
        // libraries keep for the process stays reachable.
    }

    // A box that a unit's reply opened is up when the application ends: from
    // a timer inside the box's own loop the panel is closed and the
    // application ended, or the application is ended alone, as a desktop
    // session ending does. The reply that opened the box is still being
    // delivered below that loop, so nothing of the panel's link (socket or
    // port, engine, transport, their timers) may be freed before it has
    // returned. Each row ends the application kEndings times.
    void endWithReplyBoxUp_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QString>("box");        // what the reply's box says
        QTest::addColumn<bool>("closeFirst");    // the panel is closed before the end

        const Step end{"TMessageFrm", Act::EndApplication};
        const QString refused = QStringLiteral("Could not gain write access.");
        const QString wrongDevice = QStringLiteral("The attached device is not of the correct type.");
        for (const bool closeFirst : {true, false}) {
            const char* how = closeFirst ? "closed, then quit" : "quit";
            // The network panels: the unit refuses the login.
            const char* const net[][2] = {{"LX210.vok", "lx210"}, {"LX220.vok", "lx220"}, {"LX130.vok", "lx130"},
                                          {"LX120.vok", "lx120"}, {"LX290.vok", "lx290"}};
            for (const auto& n : net)
                row("%s login refused, %s", n[0], how)
                    << n[0] << n[1] << true << QString() << QStringList() << QString()
                    << QList<Step>{{"TLoginFrm", Act::BadLogin}, end} << refused << closeFirst;
            // A serial unit of each family: another model answers.
            const char* const serial[][2] = {{"LX190.vok", "lx190"}, {"LX170.vok", "lx170"}, {"K2Mixer.vok", "k2"},
                                             {"TESSEL.vok", "tessel"}, {"HVK31.vok", "hvk31"}};
            for (const auto& u : serial)
                row("%s wrong device, %s", u[0], how)
                    << u[0] << u[1] << false << QStringLiteral("LX-999") << QStringList() << QString()
                    << QList<Step>{end} << wrongDevice << closeFirst;
            // The desk monitor checks no model: it refuses a firmware upload.
            row("hld.vok firmware refused, %s", how)
                << "hld.vok" << "hld" << false << QString() << QStringList{QStringLiteral("dwn=nak")}
                << "UpdateFirmwareButton" << QList<Step>{{"QFileDialog", Act::ChooseFile}, end}
                << QStringLiteral("You have attempted to upload new firmware.") << closeFirst;
        }
    }

    void endWithReplyBoxUp()
    {
        QFETCH(QString, plugin);
        QFETCH(QString, model);
        QFETCH(bool, tcp);
        QFETCH(QString, uid);
        QFETCH(QStringList, extra);
        QFETCH(QString, trigger);
        QFETCH(QList<Step>, steps);
        QFETCH(QString, box);
        QFETCH(bool, closeFirst);

        if (qEnvironmentVariableIsSet(kEndingRun)) {
            // A start of this row's (below): its share of the endings, one
            // application run after the other.
            VokDLLCreateFormProc create = nullptr;
            loadPlugin(plugin, create);
            if (!create) return;
            SimModelOptions options;
            options.uid = uid;
            options.extra = extra;
            for (int n = 1; n <= kEndingsPerStart; ++n) {
                qInfo("ending %d of %d", n, kEndingsPerStart);
                endOnce(create, model, tcp, options, trigger, steps, box, closeFirst);
                if (QTest::currentTestFailed()) return;
            }
            return;
        }

        // The endings run in starts of this test of their own, side by side
        // (they mostly wait for the panel's ticks): a crash or a memory fault
        // ends only its start, and says which ending it came at.
        const QString rowName = QStringLiteral("endWithReplyBoxUp:") + QString::fromLatin1(QTest::currentDataTag());
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int n = 1; n <= kEndings / kEndingsPerStart; ++n) starts.push_back(startEndings(rowName, n));
        QStringList failed;
        for (size_t i = 0; i < starts.size(); ++i) {
            QProcess& start = *starts[i];
            const bool ended = start.waitForFinished(kStartTimeoutMs);
            if (ended && start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0) continue;
            if (!ended) {
                start.kill();
                start.waitForFinished();
            }
            const QString how = !ended ? QStringLiteral("did not end")
                                : start.exitStatus() == QProcess::CrashExit
                                    ? QStringLiteral("crashed")
                                    : QStringLiteral("failed (exit code %1)").arg(start.exitCode());
            const QByteArray output = start.readAll();
            failed << QStringLiteral("start %1 %2 at %3").arg(i + 1).arg(how, endingReached(output));
            // The whole report (a stack, a sanitizer's) is longer than a
            // failure message may be.
            qWarning("%s, its output ends:\n%s", qPrintable(failed.last()), qPrintable(lastLines(output)));
        }
        QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("%1 of %2 starts went wrong: %3")
                                                  .arg(failed.size()).arg(starts.size()).arg(failed.join(QStringLiteral("; ")))));
    }

private:
    // Start n of endWithReplyBoxUp's row, in a home of its own.
    std::unique_ptr<QProcess> startEndings(const QString& row, int n)
    {
        const QString home = m_files.filePath(QStringLiteral("endings-%1").arg(n));
        QDir(home).removeRecursively();
        for (const char* sub : {"config", "tmp"}) QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kEndingRun), QStringLiteral("1"));
        // Freed memory is overwritten at once (by the C library, or by the
        // address sanitizer in a checked build), so that a use after free
        // shows as a crash in every build, also inside the libraries the
        // sanitizer does not watch, not only when the memory happens to be
        // taken again.
        env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("max_free_fill_size=65536"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("VOK_TEST_TMP"), home + QStringLiteral("/tmp"));
        auto start = std::make_unique<QProcess>();
        start->setProcessEnvironment(env);
        start->setProcessChannelMode(QProcess::MergedChannels);
        start->start(QCoreApplication::applicationFilePath(), vok::test::childArguments({row}));
        return start;
    }

    // The last ending a start's output names.
    static QString endingReached(const QByteArray& output)
    {
        static const QRegularExpression ending(QStringLiteral("ending \\d+ of \\d+"));
        QString last = QStringLiteral("its start");
        for (auto it = ending.globalMatch(QString::fromLocal8Bit(output)); it.hasNext();) last = it.next().captured();
        return last;
    }

    // The end of a start's output, without the platform's chatter.
    static QString lastLines(const QByteArray& output)
    {
        QStringList lines;
        for (const QString& l : QString::fromLocal8Bit(output).split(QLatin1Char('\n')))
            if (!l.contains(QLatin1String("This plugin does not support"))) lines << l;
        return lines.mid(std::max<qsizetype>(0, lines.size() - 40)).join(QLatin1Char('\n'));
    }

    // One application run: the panel opened on a fresh unit, the steps
    // answered, the application ended at the reply's box.
    void endOnce(VokDLLCreateFormProc create, const QString& model, bool tcp, const SimModelOptions& options,
                 const QString& trigger, const QList<Step>& steps, const QString& box, bool closeFirst)
    {
        TVokLauncherFrm launcher;
        SimulatedUnit sim;
        startUnit(model, tcp, options, sim);
        if (QTest::currentTestFailed()) return;
        QPointer<QWidget> panel = create(qApp, false);
        QVERIFY(panel);

        // From the responder's timer, inside the box's event loop: the panel
        // is closed (its close box), or released as the application's
        // quitting releases every panel (ModalGuard::Release, what the
        // launcher's close-all does too); then the deletions asked for so far
        // run at once, as the launcher's clean-up runs them (and as the event
        // loop may before the box's loop has returned), and the application
        // is told to end.
        ModalScript script(steps, [&panel, closeFirst](Act) {
            if (panel) {
                if (closeFirst) panel->close();
                else ModalGuard::Release(panel);
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::exit(0);
        }, m_files.filePath(QStringLiteral("HLDfw.dwn")));
        // A control that starts what the unit refuses is tried until a
        // window answers it (a unit still starting up ignores it).
        QTimer retrigger;
        connect(&retrigger, &QTimer::timeout, this, [&] {
            if (!panel || !script.seen.isEmpty()) retrigger.stop();
            else fire(panel, trigger);
        });
        if (!trigger.isEmpty()) retrigger.start(250);
        // An end that never comes fails the row instead of hanging it.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
        giveUp.start(30000);

        panel->show();
        invoke(panel, "SetDeviceName", QStringLiteral("Ending"));
        invoke(panel, "SetAddressAndConnect", sim.portText);
        const int code = QCoreApplication::exec();
        QVERIFY2(code == 0, qPrintable(QStringLiteral("the box never came; windows seen: ") + script.said.join(QStringLiteral("; "))));
        QVERIFY2(script.said.last().contains(box), qPrintable(script.said.last()));
        // The application's end frees the panel (its owner is the application).
        QVERIFY2(panel.isNull(), "the panel outlived the application's end");
    }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_files.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir m_files;
};

VOK_TEST_MAIN(TestPanelLifecycle)
} // namespace tst_panellifecycle
#include "tst_panellifecycle.moc"
