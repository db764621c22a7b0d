#pragma once
// What the serial panel tests share: a stand-in for the launcher's window,
// the plug-in loaded from its .vok with its two exports, a pseudo-terminal
// registered as a COM port with a simulated unit on it, and the panel made
// through the plug-in, named and connected as the launcher does it.
//
//   class TestLX190 : public QObject, public serial1_test::SerialPanelFixture<Lx190Unit> { ... };
//   initTestCase: loadPlugin("LX190.vok");   init: openPort(41);   cleanup: tearDown();
//   attachUnit(options); createPanel("Studio 3 SRC");
#include "framework/tdevice/vokmessages.h"
#include "framework/tdevice/vokplugin.h"
#include "link/deviceengine.h"
#include "link/lineupload.h"
#include "link/manualclock.h"
#include "sim/ptyport.h"
#include "sim/simmodels.h"
#include "sim/simunit.h"

#include <QAction>
#include <QLabel>
#include <QLibrary>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

// Stands in for the launcher's main window: found by its class name, it
// records the panels' window messages.
class TVokLauncherFrm : public QWidget {
    Q_OBJECT
public:
    struct Message {
        unsigned msg;
        QString text;   // the text a message carries, else wParam as a number
        qlonglong lParam;
    };
    Q_INVOKABLE qlonglong WndMessage(uint msg, qulonglong wParam, qlonglong lParam);
    int count(unsigned msg) const;
    QStringList texts(unsigned msg) const;
    QList<Message> messages;
};

namespace serial1_test {

// The port text the launcher hands a panel for COM<com>.
QString portText(int com);

// Runs action on the next modal window that shows up (message box, file
// dialog), from a timer, while the code under test sits in its modal loop:
// vok_test::answerModal, so each showing is answered once and a window left
// open fails the test.
void onNextModal(std::function<void(QWidget*)> action);

// Clicks the button called name below window; fails the test when there is
// none. Skinned buttons are plain widgets that act on a mouse click.
void press(QWidget* window, const char* button);
// Clicks the button called name (root itself included) when it is there and
// enabled; false otherwise.
bool pressIfEnabled(QWidget* root, const char* name);

// Closes whatever modal window a failed test left open, so it cannot block
// the next one.
void closeModals();

// The part called name below root when it is of class T, else nullptr (with
// a warning). The plug-in carries its own copy of the framework classes, so
// a qobject_cast across the boundary fails: parts are matched by class name.
template <class T> T* partOf(QObject* root, const char* name)
{
    QObject* o = root ? root->findChild<QObject*>(QLatin1String(name)) : nullptr;
    if (!o || !o->inherits(T::staticMetaObject.className())) {
        qWarning("no part %s", name);
        return nullptr;
    }
    return static_cast<T*>(o);
}

// Waits until the unit has received `more` further lines with this command
// word.
void waitForMore(SimUnit* unit, const QByteArray& word, int more, int timeoutMs);

// A panel's timers on a hand-driven clock, with the real input and output
// of the pseudo-terminal and the simulated unit still running between steps:
// a four-second reply time-out costs a few milliseconds, not four seconds.
// Give clock() to the panel's constructor.
//
// The clock moves on only while the wire is quiet. A pty hands bytes on
// through the kernel, which a busy machine runs late; were the clock to move
// meanwhile, an answer would land some steps after its command and the
// times a test checks would depend on the machine's load. So after every
// step settle() waits until, for every pair of panel engine and unit it
// follows, each line the engine sent has reached the unit and each byte the
// unit sent has reached the engine.
class PanelClock {
public:
    explicit PanelClock(int stepMs = 25) : m_stepMs(stepMs) {}

    ManualEngineClock* clock() { return &m_clock; }
    qint64 now() const { return m_clock.now(); }
    // The step run() and runUntil() take when given none.
    int step() const { return m_stepMs; }
    void setStep(int ms) { m_stepMs = ms; }

    // From now on settle() waits for the traffic between engine and unit.
    // Lines go out as the engine's "Tx: " log lines; firmware lines go out
    // raw, so what a unit hears while it takes a download is not counted.
    template <class Unit> void follow(DeviceEngine* engine, Unit* unit)
    {
        std::function<bool()> downloading;
        if constexpr (requires { unit->downloading(); }) downloading = [unit] { return unit->downloading(); };
        followPair(engine, unit, std::move(downloading));
    }
    // Bytes of this unit's answers that the test keeps back on purpose, as
    // held() tells at the time: settle() does not wait for them. Null: none.
    void holdBack(const SimUnit* unit, std::function<qint64()> held);
    // Traffic the counts cannot see (raw bytes on their way): settle() also
    // waits while busy() holds. Null: none.
    void waitWhile(std::function<bool()> busy) { m_busy = std::move(busy); }
    // Everything sent between the followed engines and units has arrived.
    bool wireQuiet() const;

    // Moves the clock on by ms in steps (stepMs 0: the default step),
    // settling the wire after every step; false when it would not settle.
    bool run(int ms, int stepMs = 0);
    // Runs until done() holds, at most maxMs of clock time; false when done()
    // never held or the wire would not settle on the way.
    bool runUntil(const std::function<bool()>& done, int maxMs, int stepMs = 0);
    // Lets pending input, output and the unit's own work run without moving
    // the clock, until the wire is quiet (a few seconds at most; after that
    // what is missing counts as lost, with a warning). False when it was not.
    bool settle();

private:
    struct Pair;
    void followPair(DeviceEngine* engine, SimUnit* unit, std::function<bool()> downloading);

    ManualEngineClock m_clock;
    int m_stepMs;
    QList<std::shared_ptr<Pair>> m_pairs;
    std::function<bool()> m_busy;
};

// Chooses path in the next file dialog ("OpenDialog") and accepts it.
void chooseFirmwareFile(const QString& path);
// As above; when question is true the question the panel then asks about
// the file's type is answered Yes and counted in *asked.
void chooseFirmwareFile(const QString& path, bool question, int* asked);

// What a test noted on a panel clock, each "<what> @<ms after base>".
QStringList timeline(const QList<std::pair<qint64, QString>>& notes, qint64 base);

// Notes with the clock's time what an engine and its upload do: the head
// sent ("SRQ:"), "timeout <head>", "closed" (the link), "line <n>" (a
// firmware line about to go out), "finished" or "failed" (the stream),
// "cleared" (its result taken off after the hold). Every "Tx: " log line
// also goes to txLog when one is given. The connections live as long as
// context.
void noteTraffic(QObject* context, PanelClock* clock, DeviceEngine* engine, FirmwareLineUpload* upload,
                 QList<std::pair<qint64, QString>>* notes, QStringList* txLog = nullptr);

// Writes a test file (a firmware image); false when it cannot be opened.
bool writeFile(const QString& path, const QByteArray& data);

// Shows a panel made by the plug-in, gives it its device name and, for
// com > 0, connects it to COM<com> as the launcher does.
void showAndConnect(QWidget* panel, const QString& deviceName, int com);

// A panel plug-in loaded as the launcher loads it.
class PanelPluginFixture {
protected:
    // initTestCase: loads Modules/<fileName> and resolves the two exports.
    void loadPlugin(const char* fileName)
    {
        m_lib.setFileName(qEnvironmentVariable("VOK_MODULES_DIR") + "/" + QLatin1String(fileName));
        QVERIFY2(m_lib.load(), qPrintable(m_lib.errorString()));
        m_unitId = reinterpret_cast<VokDLLUnitIDProc>(m_lib.resolve(kVokUnitIDExport));
        m_create = reinterpret_cast<VokDLLCreateFormProc>(m_lib.resolve(kVokCreateFormExport));
        QVERIFY(m_unitId && m_create);
    }
    // The plug-in's table names one unit and one product, as given; another
    // index or an unknown selector gets no text and leaves the integer alone.
    void checkUnitTable(const char* unitId, const char* description, const char* productName)
    {
        int32_t io = -1;
        QCOMPARE(m_unitId(uiUnitCount, &io), nullptr);
        QCOMPARE(io, 1);
        io = -1;
        QCOMPARE(m_unitId(uiProductCount, &io), nullptr);
        QCOMPARE(io, 1);
        io = 0;
        QCOMPARE(QByteArray(m_unitId(uiUnitID, &io)), QByteArray(unitId));
        QCOMPARE(QByteArray(m_unitId(uiDescription, &io)), QByteArray(description));
        QCOMPARE(QByteArray(m_unitId(uiProductName, &io)), QByteArray(productName));
        for (uint32_t selector : {uiUnitID, uiDescription, uiProductName}) {
            io = 1;
            QCOMPARE(m_unitId(selector, &io), nullptr);
        }
        io = 7;
        QCOMPARE(m_unitId(5, &io), nullptr);
        QCOMPARE(io, 7);
    }

    QLibrary m_lib;
    VokDLLUnitIDProc m_unitId = nullptr;
    VokDLLCreateFormProc m_create = nullptr;
};

// The plug-in, a launcher window, and one simulated unit of class Unit on a
// pseudo-terminal registered as COM<com>.
template <class Unit> class SerialPanelFixture : public PanelPluginFixture {
protected:
    // init: the launcher window and the pseudo-terminal as COM<com>.
    void openPort(int com)
    {
        m_com = com;
        m_launcher = new TVokLauncherFrm;
        m_launcher->setObjectName("launcher");
        m_pty = new PtyPort;
        QVERIFY2(m_pty->isLinked(), qPrintable(m_pty->errorString()));
        m_pty->registerAsCom(com);
    }
    Unit* attachUnit(const SimModelOptions& options = {})
    {
        m_unit = new Unit(options);
        m_unit->attach(m_pty);
        return m_unit;
    }
    // The panel made through the plug-in, shown, named and (unless told
    // otherwise) connected to the fixture's port.
    QWidget* createPanel(const QString& deviceName, bool factory = false, bool connect = true)
    {
        m_panel = m_create(qApp, factory);
        if (!m_panel) return nullptr;
        showAndConnect(m_panel, deviceName, connect ? m_com : 0);
        return m_panel;
    }
    // cleanup: frees panel, unit, port and launcher window.
    void tearDown()
    {
        closeModals();
        delete m_panel;
        delete m_unit;
        m_unit = nullptr;
        delete m_pty;
        m_pty = nullptr;
        delete m_launcher;
        m_launcher = nullptr;
    }

    template <class T> T* part(const char* name) { return partOf<T>(m_panel, name); }
    QString text(const char* name) { return part<QLabel>(name)->text(); }
    void trigger(const char* action) { part<QAction>(action)->trigger(); }

    int m_com = 0;
    TVokLauncherFrm* m_launcher = nullptr;
    PtyPort* m_pty = nullptr;
    Unit* m_unit = nullptr;
    QPointer<QWidget> m_panel;
};

} // namespace serial1_test
