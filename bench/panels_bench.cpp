// Opens N panels of the built plug-ins in one process, each against its own
// simulated unit, lets them poll, and prints what they cost: the time to
// create and first show a panel, the resident memory of the plug-ins, of the
// first panel and of every further one, the CPU the process uses while the
// panels poll, and the bytes each unit received and sent meanwhile (the wire
// traffic, to compare between runs). It prints figures only and never passes
// or fails on them.
//
//   bench_panels [--panels N] [--model MODEL] [--seconds S] [--warmup S]
//
//   MODEL  lx190|lx160|lx280|lx270|k1   serial units, each on a pseudo-terminal
//          lx210|lx220|lx130|lx120|lx290
//                                       network units, each on a loopback TCP port
//          mix                          the serial models in turn (as it always
//                                       was, so its figures compare with earlier runs)
//          netmix                       the network models in turn
//
// The panels are opened as the launcher opens them: every "*.vok" of the
// plug-in folder is loaded and bound by its two exports, the panel is made
// by _VokDLLCreateForm, given a window title, shown, named and connected to
// its port ("COM101:19200,8,E,1", ...; "LAN1:127.0.1.1", ... for a network
// unit). A stand-in for the launcher's main window takes their messages.
// The simulated units run in a child process (this program again, started
// with --serve-units), so the CPU figures are the panels' alone.
//
// A network unit listens on 127.0.0.1 and its panel is given a unit address
// in 127.0.1.0/24 that VOK_LANPORTS sends there; the variable is always set,
// so no panel reaches anything but these units on this machine. A network
// panel asks for a login once the unit has identified itself: it is
// answered with the simulated units' user name and password, "Read only" and
// "Remember me" unticked, and the panel counts as polling once that login
// has given it write access and its first load is over. A panel that never
// gets there within its time ends the run with an error.
//
// Windows go to the offscreen platform unless QT_QPA_PLATFORM (or -platform)
// says otherwise, e.g. QT_QPA_PLATFORM=xcb on an X server. The plug-in
// folder is VOK_MODULES_DIR, else Modules beside this program. The panels'
// per-user store is a temporary folder, so nothing they save stays, and the
// desktop's secret store is out of their reach (the session bus address
// leads nowhere), so no password is read, kept or removed there.
#include "framework/plugin/launcherstandin.h"
#include "framework/tdevice/vokplugin.h"
#include "platform/windows/library.h"
#include "sim/ptyport.h"
#include "sim/simmodels.h"
#include "sim/simunit.h"
#include "sim/tcpunitport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct Model {
    const char* name;   // the option's and the simulated model's name
    const char* unitId; // the unit ID the plug-in lists
    bool network;       // served on loopback TCP, reached by a "LAN" port text
};
const Model kModels[] = {
    {"lx190", "LX-190", false}, {"lx160", "LX-160", false}, {"lx280", "LX-280", false},
    {"lx270", "LX-270", false}, {"k1", "K1-MIXER", false},  {"lx210", "LX-210", true},
    {"lx220", "LX-220", true},  {"lx130", "LX-130", true},  {"lx120", "LX-120", true},
    {"lx290", "LX-290", true},
};

const Model* modelNamed(const QString& name)
{
    for (const Model& m : kModels)
        if (name == QLatin1String(m.name)) return &m;
    return nullptr;
}

// The model of the index-th panel of a "mix" (serial models) or "netmix"
// (network models) run, in turn; null for any other name.
const Model* mixModel(const QString& name, int index)
{
    const bool network = name == QLatin1String("netmix");
    if (!network && name != QLatin1String("mix")) return nullptr;
    QList<const Model*> models;
    for (const Model& m : kModels)
        if (m.network == network) models << &m;
    return models.at(index % models.size());
}

// COM numbers of the units: kFirstCom, kFirstCom + 1, ...
constexpr int kFirstCom = 101;
// A network unit's address in its panel's port text, by the unit's index:
// 127.0.1.1, 127.0.1.2, ... (loopback, and sent to the unit's port by
// VOK_LANPORTS).
QString lanAddress(int index) { return QStringLiteral("127.0.1.%1").arg(index + 1); }
// The login the simulated network units take.
const QString kLoginUser = QStringLiteral("admin");
const QString kLoginPassword = QStringLiteral("admin");
// Every panel polls the unit's status with this word once identified.
const QByteArray kPollWord = "SRQ:";
const char kServeUnits[] = "--serve-units";

// The command word of a received line, as the simulated unit takes it.
QByteArray commandWord(const QString& line)
{
    const QByteArray bytes = line.toLatin1();
    const qsizetype colon = bytes.indexOf(':');
    return (colon >= 0 ? bytes.left(colon + 1) : bytes).toUpper();
}

// ---------------------------------------------------------------------------
// The child process: one simulated unit per model named, a serial one on its
// own pseudo-terminal, a network one on its own loopback TCP port. It prints
// "COM<n>=<slave>" per serial unit, "LAN <address>=127.0.0.1:<port>" per
// network unit and "ready", then answers "stats" on its standard input with
// one line per unit,
//   unit <index> <bytes received> <bytes sent> <lines received> <word>=<count> ...
// (the words percent-encoded) and "end". It ends when its input closes.

int serveUnits(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList names = argc > 2 ? QString::fromLocal8Bit(argv[2]).split(u',') : QStringList();
    struct Served {
        SimUnit* unit;
        QMap<QByteArray, int> words;
    };
    QList<Served> units;
    for (int i = 0; i < names.size(); ++i) {
        const Model* model = modelNamed(names.at(i));
        if (model && model->network) {
            auto* tcp = new TcpUnitPort(0, &app);
            if (!tcp->isListening()) {
                out << "error " << tcp->errorString() << Qt::endl;
                return 1;
            }
            // The unit says the ID its panel is opened for (one model of
            // a family the plug-in serves).
            SimModelOptions options;
            options.uid = QLatin1String(model->unitId);
            SimUnit* unit = SimModels::create(names.at(i), options, &app);
            if (!unit) {
                out << "error no simulated model " << names.at(i) << Qt::endl;
                return 1;
            }
            unit->attach(tcp);
            units.append(Served{unit, {}});
            out << "LAN " << lanAddress(i) << "=127.0.0.1:" << tcp->serverPort() << "\n";
            continue;
        }
        auto* pty = new PtyPort(&app);
        if (!pty->isLinked()) {
            out << "error " << pty->errorString() << Qt::endl;
            return 1;
        }
        SimUnit* unit = SimModels::create(names.at(i), {}, &app);
        if (!unit) {
            out << "error no simulated model " << names.at(i) << Qt::endl;
            return 1;
        }
        unit->attach(pty);
        units.append(Served{unit, {}});
        out << "COM" << kFirstCom + i << "=" << pty->slavePath() << "\n";
    }
    for (qsizetype i = 0; i < units.size(); ++i) {
        QObject::connect(units[i].unit, &SimUnit::lineReceived, &app,
                         [&units, i](const QString& line) { ++units[i].words[commandWord(line)]; });
    }
    out << "ready" << Qt::endl;

    QByteArray input;
    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            stdinNotifier.setEnabled(false);
            app.quit();
            return;
        }
        input.append(buffer, n);
        for (qsizetype eol; (eol = input.indexOf('\n')) >= 0;) {
            const QByteArray command = input.left(eol).trimmed();
            input.remove(0, eol + 1);
            if (command == "quit") {
                app.quit();
            } else if (command == "stats") {
                for (qsizetype i = 0; i < units.size(); ++i) {
                    const Served& s = units.at(i);
                    out << "unit " << i << " " << s.unit->receivedBytes().size() << " " << s.unit->sentBytes().size()
                        << " " << s.unit->received().size();
                    for (auto w = s.words.cbegin(); w != s.words.cend(); ++w)
                        out << " " << w.key().toPercentEncoding() << "=" << w.value();
                    out << "\n";
                }
                out << "end" << Qt::endl;
            }
        }
    });
    return app.exec();
}

// ---------------------------------------------------------------------------
// The parent's side of the child process.

struct UnitStats {
    qint64 rx = 0;
    qint64 tx = 0;
    qint64 lines = 0;
    QMap<QByteArray, int> words;
};

// Runs the event loop until done() holds or timeoutMs pass, looking every
// stepMs; true when done() held.
bool runUntil(const std::function<bool()>& done, int timeoutMs, int stepMs = 10)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(stepMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs the event loop for ms, with no timer of its own but the one that ends it.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

class UnitHost {
public:
    ~UnitHost()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    bool start(const QStringList& models, QString* error)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QLatin1String(kServeUnits), models.join(u',')});
        if (!m_process.waitForStarted(5000)) {
            *error = m_process.errorString();
            return false;
        }
        if (!runUntil([this] { return m_ready || !m_error.isEmpty() || m_process.state() == QProcess::NotRunning; },
                      10000)
            || !m_ready) {
            *error = m_error.isEmpty() ? QStringLiteral("the simulated units did not start") : m_error;
            return false;
        }
        return true;
    }

    qint64 pid() const { return m_process.processId(); }
    // "COM101=/dev/pts/5;COM102=..." for VOK_COMPORTS.
    QString comPorts() const { return m_comPorts.join(u';'); }
    // "127.0.1.6=127.0.0.1:40001;..." for VOK_LANPORTS.
    QString lanPorts() const { return m_lanPorts.join(u';'); }

    // The counts of every unit now; empty when the child did not answer.
    QList<UnitStats> stats()
    {
        const int before = m_generation;
        m_process.write("stats\n");
        if (!runUntil([&] { return m_generation != before; }, 5000, 1)) return {};
        return m_stats;
    }

    // User and system CPU seconds the child has used so far.
    double cpuSeconds() const
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid()));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        const QByteArray text = f.readAll();
        // Fields after the command name (which may hold spaces): state is
        // field 3, utime 14, stime 15.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13) return 0;
        return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }

private:
    void readLines()
    {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("COM")) {
                m_comPorts << QString::fromLocal8Bit(line);
            } else if (line.startsWith("LAN ")) {
                m_lanPorts << QString::fromLocal8Bit(line.mid(4));
            } else if (line == "ready") {
                m_ready = true;
            } else if (line.startsWith("error ")) {
                m_error = QString::fromLocal8Bit(line.mid(6));
            } else if (line.startsWith("unit ")) {
                const QList<QByteArray> f = line.split(' ');
                if (f.size() < 5) continue;
                UnitStats s;
                s.rx = f.at(2).toLongLong();
                s.tx = f.at(3).toLongLong();
                s.lines = f.at(4).toLongLong();
                for (qsizetype i = 5; i < f.size(); ++i) {
                    const qsizetype eq = f.at(i).lastIndexOf('=');
                    if (eq > 0)
                        s.words.insert(QByteArray::fromPercentEncoding(f.at(i).left(eq)), f.at(i).mid(eq + 1).toInt());
                }
                m_pending.append(s);
            } else if (line == "end") {
                m_stats = m_pending;
                m_pending.clear();
                ++m_generation;
            }
        }
    }

    QProcess m_process;
    QStringList m_comPorts;
    QStringList m_lanPorts;
    bool m_ready = false;
    QString m_error;
    QList<UnitStats> m_pending;
    QList<UnitStats> m_stats;
    int m_generation = 0;
};

// ---------------------------------------------------------------------------
// Measuring

// Resident memory of this process in MB (VmRSS).
double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

struct CpuTimes {
    double user = 0;
    double sys = 0;
};

CpuTimes processCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    const QList<QByteArray> parts = f.readAll().split(' ');
    return QString::fromLatin1(parts.mid(0, 3).join(' '));
}

// A plug-in loaded and bound as the launcher does it.
struct Plugin {
    HMODULE handle = nullptr;
    VokDLLCreateFormProc createForm = nullptr;
    QStringList unitIds;
};

QList<Plugin> loadPlugins(const QString& folder)
{
    QList<Plugin> plugins;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.vok")}, QDir::Files, QDir::Name)) {
        Plugin p;
        p.handle = LoadLibrary(dir.absoluteFilePath(name));
        if (!p.handle) continue;
        p.createForm = reinterpret_cast<VokDLLCreateFormProc>(GetProcAddress(p.handle, kVokCreateFormExport));
        auto unitId = reinterpret_cast<VokDLLUnitIDProc>(GetProcAddress(p.handle, kVokUnitIDExport));
        if (!p.createForm || !unitId) {
            FreeLibrary(p.handle);
            continue;
        }
        int32_t count = 0;
        unitId(uiUnitCount, &count);
        for (int32_t i = 0; i < count; ++i) {
            int32_t io = i;
            if (const char* id = unitId(uiUnitID, &io)) p.unitIds << QString::fromLatin1(id);
        }
        plugins.append(p);
    }
    return plugins;
}

// Notes when any part of one window is painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window)
            painted = true;
        return false;
    }

private:
    QWidget* m_window;
};

struct Panel {
    const Model* model = nullptr;
    int com = 0;          // a serial unit's COM number
    QString address;      // a network unit's address
    QPointer<QWidget> widget;
    double createMs = 0;
    double showMs = 0;    // show() and the first paint
    double connectMs = 0; // SetDeviceName and SetAddressAndConnect
    // A network panel: from the connect to its login dialog, from the answer
    // to the end of the first load (-1 until then), the dialogs answered.
    QElapsedTimer sinceConnect;
    QElapsedTimer sinceLogin;
    double loginMs = -1;
    double loadMs = -1;
    int logins = 0;
    // A network panel's parts the bench reads (see findNetworkParts).
    QPointer<QDialog> login;
    QPointer<QAction> changeLogin;
    QPointer<QLabel> stateLine;

    // What the launcher gives SetAddressAndConnect, and its short form.
    QString portText() const
    {
        return model->network ? QStringLiteral("LAN1:") + address : QStringLiteral("COM%1:19200,8,E,1").arg(com);
    }
    QString portLabel() const { return model->network ? QStringLiteral("LAN1:") + address : QStringLiteral("COM%1").arg(com); }
};

// Finds the parts the bench reads of a network panel, by their names and
// through Qt's meta-objects only (the plug-in carries its own copy of the
// panels' classes, which this program neither links nor casts to); false
// when it is no network panel or lacks one of them.
bool findNetworkParts(Panel& panel)
{
    QWidget* w = panel.widget;
    if (!w || !w->inherits("TNetworkPanel")) return false;
    panel.login = w->findChild<QDialog*>(QStringLiteral("LoginFrm"));
    panel.changeLogin = w->findChild<QAction*>(QStringLiteral("MenuItemChangeLogin"));
    panel.stateLine = w->findChild<QLabel*>(QStringLiteral("CurrentStateLabel"));
    return panel.login && panel.changeLogin && panel.stateLine;
}

// Logged in with write access ("Change Username/Password" is enabled only
// then) and through the first load (the state line says "Normal
// Communication"; the LX-290 words it "Normal communication").
bool loadedWithWriteAccess(const Panel& panel)
{
    return panel.login && panel.changeLogin && panel.stateLine && !panel.login->isVisible()
           && panel.changeLogin->isEnabled()
           && panel.stateLine->text().compare(QLatin1String("Normal Communication"), Qt::CaseInsensitive) == 0;
}

// Answers a network panel's login dialog, when one is up, as a user would:
// the simulated unit's user name and password, "Read only" and "Remember
// me" unticked, OK. True when it answered one.
bool answerLogin(Panel& panel)
{
    QDialog* login = panel.login;
    if (!login || !login->isVisible()) return false;
    auto* user = login->findChild<QLineEdit*>(QStringLiteral("UsernameEdit"));
    auto* password = login->findChild<QLineEdit*>(QStringLiteral("PasswordMaskEdit"));
    auto* readOnly = login->findChild<QCheckBox*>(QStringLiteral("ReadOnlyCheckBox"));
    auto* remember = login->findChild<QCheckBox*>(QStringLiteral("RememberCheckBox"));
    if (!user || !password || !readOnly) return false;
    user->setText(kLoginUser);
    password->setText(kLoginPassword);
    if (remember) remember->setChecked(false);
    readOnly->setChecked(false);
    if (panel.logins++ == 0) {
        panel.loginMs = double(panel.sinceConnect.nsecsElapsed()) / 1e6;
        panel.sinceLogin.start();
    }
    // OK (the dialog's own done() takes it).
    login->done(1);
    return true;
}

// Time for a network panel to put up its login dialog after the connect,
// and then to be logged in and through its first load.
constexpr int kLoginWaitMs = 30000;
constexpr int kFirstLoadWaitMs = 60000;

// Lets a network panel connect, answers its login and waits for the end of
// its first load with write access; empty, or what went wrong.
QString awaitFirstLoad(Panel& panel)
{
    if (!findNetworkParts(panel))
        return QStringLiteral("lacks a part the bench reads (LoginFrm, MenuItemChangeLogin, CurrentStateLabel)");
    // (The modal sweeper may answer it first.)
    runUntil([&panel] { return !panel.widget || answerLogin(panel) || panel.logins > 0; }, kLoginWaitMs, 5);
    if (!panel.widget) return QStringLiteral("closed itself before its login");
    if (panel.logins == 0)
        return QStringLiteral("never got past its login: no login dialog within %1 s of the connect (state line \"%2\")")
            .arg(kLoginWaitMs / 1000)
            .arg(panel.stateLine->text());
    runUntil(
        [&panel] {
            if (!panel.widget) return true;
            answerLogin(panel); // asked again after a refusal
            return loadedWithWriteAccess(panel);
        },
        kFirstLoadWaitMs, 10);
    if (!panel.widget || !panel.stateLine) return QStringLiteral("closed itself after its login");
    if (!loadedWithWriteAccess(panel)) {
        const QString state = panel.stateLine->text();
        if (!panel.changeLogin->isEnabled())
            return QStringLiteral("never got past its login: no write access %1 s after %2 login answer(s) (state line \"%3\")")
                .arg(kFirstLoadWaitMs / 1000)
                .arg(panel.logins)
                .arg(state);
        return QStringLiteral("logged in, but its first load was not over %1 s later (state line \"%2\")")
            .arg(kFirstLoadWaitMs / 1000)
            .arg(state);
    }
    panel.loadMs = double(panel.sinceLogin.nsecsElapsed()) / 1e6;
    return {};
}

// The offscreen platform warns of every window mask a skinned panel sets;
// the masks do not matter here.
QtMessageHandler g_defaultHandler = nullptr;

void messageFilter(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text == QLatin1String("This plugin does not support setting window masks")) return;
    if (g_defaultHandler) g_defaultHandler(type, context, text);
}

double msSince(const QElapsedTimer& clock, qint64 fromNs)
{
    return double(clock.nsecsElapsed() - fromNs) / 1e6;
}

// Makes, shows, names and connects a panel in the launcher's order; the
// first paint comes when the event loop runs again after that.
bool openPanel(Panel& panel, const Plugin& plugin, int index)
{
    QElapsedTimer clock;
    clock.start();
    QWidget* w = plugin.createForm(qApp, false);
    panel.createMs = msSince(clock, 0);
    if (!w) return false;
    panel.widget = w;
    w->setWindowTitle(QStringLiteral("%1:BENCH%2").arg(QLatin1String(panel.model->unitId)).arg(index + 1));
    PaintWatch watch(w);
    qint64 from = clock.nsecsElapsed();
    w->show();
    panel.showMs = msSince(clock, from);
    from = clock.nsecsElapsed();
    const QString portText = panel.portText();
    panel.sinceConnect.start();
    if (panel.widget)
        QMetaObject::invokeMethod(w, "SetDeviceName", Qt::DirectConnection,
                                  Q_ARG(QString, QStringLiteral("Bench %1").arg(index + 1)));
    if (panel.widget)
        QMetaObject::invokeMethod(w, "SetAddressAndConnect", Qt::DirectConnection, Q_ARG(QString, portText));
    panel.connectMs = msSince(clock, from);
    from = clock.nsecsElapsed();
    const QDeadlineTimer deadline(10000);
    while (panel.widget && !watch.painted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    panel.showMs += msSince(clock, from);
    return panel.widget;
}

QString fixed(double value, int decimals = 1) { return QString::number(value, 'f', decimals); }

QString column(const QString& text, int width) { return text.leftJustified(width); }
QString rcolumn(const QString& text, int width) { return text.rightJustified(width); }

struct Spread {
    double mean = 0, min = 0, max = 0;
};

Spread spreadOf(const QList<double>& values)
{
    if (values.isEmpty()) return {};
    Spread s{0, values.first(), values.first()};
    for (double v : values) {
        s.mean += v;
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
    }
    s.mean /= double(values.size());
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kServeUnits) == 0) return serveUnits(argc, argv);

    bool platformGiven = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i)
        platformGiven = platformGiven || std::strcmp(argv[i], "-platform") == 0;
    if (!platformGiven) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The panels' per-user store lives in a folder that goes with the run.
    QTemporaryDir home;
    if (home.isValid()) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")
            && QDir(home.path()).mkdir(QStringLiteral("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path() + QStringLiteral("/runtime")));
        // No session bus: the network panels find no secret store.
        qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(QStringLiteral("unix:path=") + home.path()
                                                                   + QStringLiteral("/no-session-bus")));
    } else {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus");
    }

    g_defaultHandler = qInstallMessageHandler(messageFilter);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Opens panels against simulated units and prints what they cost."));
    parser.addHelpOption();
    const QCommandLineOption panelsOpt("panels", "Panels to open (default 5).", "n", "5");
    const QCommandLineOption modelOpt("model",
                                      "lx190, lx160, lx280, lx270, k1 (serial), lx210, lx220, lx130, lx120, lx290 "
                                      "(network, loopback TCP), mix (the serial models in turn) or netmix (the "
                                      "network models in turn); default lx190.",
                                      "name", "lx190");
    const QCommandLineOption secondsOpt("seconds", "Polling time measured, in seconds (default 20).", "s", "20");
    const QCommandLineOption warmupOpt("warmup", "Polling time before the measurement, in seconds (default 3).", "s", "3");
    parser.addOptions({panelsOpt, modelOpt, secondsOpt, warmupOpt});
    parser.process(app);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const int count = parser.value(panelsOpt).toInt();
    const double seconds = parser.value(secondsOpt).toDouble();
    const double warmup = parser.value(warmupOpt).toDouble();
    const QString modelName = parser.value(modelOpt);
    if (count < 1 || count > 200 || seconds <= 0 || warmup < 0) {
        err << "bad --panels, --seconds or --warmup" << Qt::endl;
        return 2;
    }
    QList<Panel> panels(count);
    for (int i = 0; i < count; ++i) {
        panels[i].model = mixModel(modelName, i);
        if (!panels[i].model) panels[i].model = modelNamed(modelName);
        panels[i].com = kFirstCom + i;
        panels[i].address = lanAddress(i);
        if (!panels[i].model) {
            err << "unknown model " << modelName << Qt::endl;
            return 2;
        }
    }

    QStringList unitModels;
    for (const Panel& p : panels) unitModels << QLatin1String(p.model->name);
    UnitHost units;
    QString error;
    if (!units.start(unitModels, &error)) {
        err << "cannot start the simulated units: " << error << Qt::endl;
        return 1;
    }
    qputenv("VOK_COMPORTS", units.comPorts().toLocal8Bit());
    // Set even when empty: it then stands for the whole network, and only
    // the simulated units on this machine are reached.
    qputenv("VOK_LANPORTS", units.lanPorts().toLocal8Bit());

    // A modal window a panel puts up would stop the run: closed at once, and
    // told. A network panel's login is answered instead; one it asks again
    // once polling is told too.
    QStringList modals;
    QStringList relogins;
    bool opening = true;
    QTimer sweeper;
    QObject::connect(&sweeper, &QTimer::timeout, [&modals, &relogins, &panels, &opening] {
        for (int i = 0; i < panels.size(); ++i) {
            if (answerLogin(panels[i]) && !opening)
                relogins << QStringLiteral("panel %1 (%2)").arg(i + 1).arg(QLatin1String(panels[i].model->name));
        }
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        modals << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
        if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
        else w->close();
    });
    // (Two wake-ups a second, against some twenty a polling panel has.)
    sweeper.start(500);

    TVokLauncherFrm launcher;
    const double rssStart = residentMb();

    QString modulesDir = qEnvironmentVariable("VOK_MODULES_DIR");
    if (modulesDir.isEmpty()) modulesDir = QCoreApplication::applicationDirPath() + QStringLiteral("/Modules");
    // The launcher works in its plug-in folder.
    QDir::setCurrent(modulesDir);
    QList<Plugin> plugins = loadPlugins(modulesDir);
    const double rssPlugins = residentMb();
    auto pluginFor = [&plugins](const Model* m) -> const Plugin* {
        for (const Plugin& p : plugins)
            if (p.unitIds.contains(QLatin1String(m->unitId))) return &p;
        return nullptr;
    };
    for (const Panel& p : panels) {
        if (!pluginFor(p.model)) {
            err << "no plug-in in " << modulesDir << " serves " << p.model->unitId << Qt::endl;
            return 1;
        }
    }

    // Opened one after the other, each once its unit is polled, as a user
    // would open them.
    QList<UnitStats> stats;
    auto isPolled = [&stats](int i) { return i < stats.size() && stats.at(i).words.value(kPollWord) > 0; };
    auto waitForPolling = [&](int upTo) {
        return runUntil(
            [&] {
                stats = units.stats();
                for (int i = 0; i <= upTo; ++i)
                    if (!isPolled(i)) return false;
                return true;
            },
            30000, 100);
    };
    double rssFirst = 0;
    for (int i = 0; i < count; ++i) {
        if (!openPanel(panels[i], *pluginFor(panels[i].model), i)) {
            err << "panel " << i + 1 << " (" << panels[i].model->name << ") did not open or closed itself" << Qt::endl;
            return 1;
        }
        if (panels[i].model->network) {
            const QString problem = awaitFirstLoad(panels[i]);
            if (!problem.isEmpty()) {
                err << "panel " << i + 1 << " (" << panels[i].model->name << ", " << panels[i].portLabel() << ") "
                    << problem << Qt::endl;
                for (const QString& m : std::as_const(modals)) err << "  dismissed a modal window " << m << Qt::endl;
                return 1;
            }
        } else if (!waitForPolling(i)) {
            err << "panel " << i + 1 << " (" << panels[i].model->name << ") is not polling its unit" << Qt::endl;
            return 1;
        }
        if (i == 0) {
            runFor(1000);
            rssFirst = residentMb();
        }
    }

    opening = false;
    runFor(int(warmup * 1000));
    const double rssAll = residentMb();
    const QString loadBefore = loadAverage();

    const QList<UnitStats> before = units.stats();
    const double childBefore = units.cpuSeconds();
    const CpuTimes cpuBefore = processCpu();
    QElapsedTimer wall;
    wall.start();
    runFor(int(seconds * 1000));
    const CpuTimes cpuAfter = processCpu();
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double childAfter = units.cpuSeconds();
    const QList<UnitStats> after = units.stats();
    const double rssEnd = residentMb();
    const QString loadAfter = loadAverage();

    int stillOpen = 0;
    for (const Panel& p : panels) stillOpen += p.widget ? 1 : 0;

    // ---- the report
    out << "bench_panels: " << count << " x " << modelName << ", platform " << QGuiApplication::platformName() << ", "
        << fixed(seconds, 0) << " s measured after " << fixed(warmup, 0) << " s warm-up" << Qt::endl;
    out << "simulated units in a child process (pid " << units.pid()
        << "): the CPU figures of the panel process are the panels' alone" << Qt::endl;
    QList<int> networked;
    for (int i = 0; i < count; ++i)
        if (panels[i].model->network) networked << i;
    if (!networked.isEmpty())
        out << "network units on loopback TCP, reached as LAN1:127.0.1.<n> through VOK_LANPORTS; logins answered as \""
            << kLoginUser << "\", read-only unticked" << Qt::endl;
    out << "load average " << loadBefore << " before, " << loadAfter << " after the measured window" << Qt::endl;
    if (stillOpen != count) out << "note: " << count - stillOpen << " panel(s) closed during the run" << Qt::endl;
    for (const QString& m : std::as_const(modals)) out << "note: dismissed a modal window " << m << Qt::endl;
    for (const QString& p : std::as_const(relogins)) out << "note: answered a further login of " << p << Qt::endl;
    out << Qt::endl;

    QList<double> creates, shows, connects;
    for (int i = 1; i < count; ++i) {
        creates << panels[i].createMs;
        shows << panels[i].showMs;
        connects << panels[i].connectMs;
    }
    out << "time (ms)                create     show  connect" << Qt::endl;
    out << "  first panel        " << rcolumn(fixed(panels[0].createMs), 10) << rcolumn(fixed(panels[0].showMs), 9)
        << rcolumn(fixed(panels[0].connectMs), 9) << Qt::endl;
    if (count > 1) {
        const Spread c = spreadOf(creates), s = spreadOf(shows), k = spreadOf(connects);
        out << "  further, mean      " << rcolumn(fixed(c.mean), 10) << rcolumn(fixed(s.mean), 9)
            << rcolumn(fixed(k.mean), 9) << Qt::endl;
        out << "  further, min       " << rcolumn(fixed(c.min), 10) << rcolumn(fixed(s.min), 9) << rcolumn(fixed(k.min), 9)
            << Qt::endl;
        out << "  further, max       " << rcolumn(fixed(c.max), 10) << rcolumn(fixed(s.max), 9) << rcolumn(fixed(k.max), 9)
            << Qt::endl;
    }
    out << "  (show: show() and the first paint; connect: SetDeviceName and SetAddressAndConnect)" << Qt::endl;
    if (!networked.isEmpty()) {
        QList<double> logins, loads;
        for (int i : std::as_const(networked)) {
            logins << panels[i].loginMs;
            loads << panels[i].loadMs;
        }
        const Spread l = spreadOf(logins), f = spreadOf(loads);
        out << "network panels (ms)        login  loaded" << Qt::endl;
        out << "  mean               " << rcolumn(fixed(l.mean), 10) << rcolumn(fixed(f.mean), 8) << Qt::endl;
        out << "  min                " << rcolumn(fixed(l.min), 10) << rcolumn(fixed(f.min), 8) << Qt::endl;
        out << "  max                " << rcolumn(fixed(l.max), 10) << rcolumn(fixed(f.max), 8) << Qt::endl;
        out << "  (login: the connect to the login dialog; loaded: the answer to the end of the first load)" << Qt::endl;
    }
    out << Qt::endl;

    out << "resident memory (MB)                          VmRSS     added" << Qt::endl;
    const auto memRow = [&out](const QString& what, double rss, const QString& added) {
        out << "  " << column(what, 40) << rcolumn(fixed(rss), 9) << rcolumn(added, 10) << Qt::endl;
    };
    memRow(QStringLiteral("application and launcher stand-in"), rssStart, QString());
    memRow(QStringLiteral("%1 plug-in libraries loaded").arg(plugins.size()), rssPlugins, fixed(rssPlugins - rssStart));
    memRow(QStringLiteral("first panel open and polling"), rssFirst, fixed(rssFirst - rssPlugins));
    if (count > 1) {
        memRow(QStringLiteral("all %1 panels, after warm-up").arg(count), rssAll, fixed(rssAll - rssFirst));
        out << "  " << column(QStringLiteral("mean per further panel"), 40) << rcolumn(QString(), 9)
            << rcolumn(fixed((rssAll - rssFirst) / (count - 1), 2), 10) << Qt::endl;
    } else {
        memRow(QStringLiteral("after warm-up"), rssAll, fixed(rssAll - rssFirst));
    }
    memRow(QStringLiteral("end of the measured window"), rssEnd, fixed(rssEnd - rssAll));
    out << Qt::endl;

    const double user = 100.0 * (cpuAfter.user - cpuBefore.user) / elapsed;
    const double sys = 100.0 * (cpuAfter.sys - cpuBefore.sys) / elapsed;
    out << "CPU while polling (" << fixed(elapsed, 2) << " s, % of one core)" << Qt::endl;
    out << "  panel process      " << rcolumn(fixed(user + sys, 2), 7) << "  (user " << fixed(user, 2) << ", sys "
        << fixed(sys, 2) << ")" << Qt::endl;
    out << "  per panel          " << rcolumn(fixed((user + sys) / count, 3), 7) << Qt::endl;
    out << "  simulated units    " << rcolumn(fixed(100.0 * (childAfter - childBefore) / elapsed, 2), 7)
        << "  (child process, not in the figures above)" << Qt::endl;
    out << Qt::endl;

    // The port column is as wide as its longest text ("COM101", "LAN1:127.0.1.1").
    int portWidth = 6;
    for (const Panel& p : panels) portWidth = std::max(portWidth, int(p.portLabel().size()));
    out << "per panel: create and show times (ms); wire traffic in the measured window, at the unit" << Qt::endl;
    out << "  panel  model  " << column(QStringLiteral("port"), portWidth)
        << "   create    show  rx bytes  tx bytes  lines  commands received" << Qt::endl;
    for (int i = 0; i < count; ++i) {
        const UnitStats a = i < after.size() ? after.at(i) : UnitStats();
        const UnitStats b = i < before.size() ? before.at(i) : UnitStats();
        QStringList words;
        for (auto w = a.words.cbegin(); w != a.words.cend(); ++w) {
            const int n = w.value() - b.words.value(w.key());
            if (n > 0) words << QStringLiteral("%1 %2").arg(QString::fromLatin1(w.key())).arg(n);
        }
        out << "  " << rcolumn(QString::number(i + 1), 5) << "  " << column(QLatin1String(panels[i].model->name), 5)
            << "  " << column(panels[i].portLabel(), portWidth) << rcolumn(fixed(panels[i].createMs), 8)
            << rcolumn(fixed(panels[i].showMs), 8) << rcolumn(QString::number(a.rx - b.rx), 10)
            << rcolumn(QString::number(a.tx - b.tx), 10) << rcolumn(QString::number(a.lines - b.lines), 7) << "  "
            << words.join(QStringLiteral(", ")) << Qt::endl;
    }

    // Panels go before the libraries that hold their code.
    sweeper.stop();
    for (Panel& p : panels) delete p.widget;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    for (const Plugin& p : plugins) FreeLibrary(p.handle);
    return 0;
}
