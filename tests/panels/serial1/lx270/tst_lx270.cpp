// The LX-270 panel on a simulated LX-270 behind a pseudo-terminal. Most cases
// make the panel directly on a hand-driven clock: poll cycles, reply
// time-outs, the hold after a transfer step and the upload's line pauses cost
// no waiting and are checked to the millisecond. Two cases open the panel
// through LX270.vok's exports as the launcher does, one of them on a live
// link in real time. Checks what goes over the wire, in order, and what the
// panel shows; the panel is seen through its objectNames (and its sequence
// image), as the launcher and a user see it.
#include "common/modal.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "framework/controls/basic/tzled.h"
#include "panels/serial1/lx270/lx270.h"
#include "panels/serial1/lx270/userseq.h"
#include "platform/store/registry.h"
#include "sim/models/lx270.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx270 {

namespace {

const int kCom = 43;
const int kTickMs = 200;   // the LX-270's status tick

using serial1_test::onNextModal;
// Clicks a button by name, false when it is missing or disabled.
const auto press = serial1_test::pressIfEnabled;

QString boxText(QWidget* box)
{
    auto* l1 = box->findChild<QLabel*>("Label1");
    auto* l2 = box->findChild<QLabel*>("Label2");
    return (l1 ? l1->text() : QString()) + "|" + (l2 ? l2->text() : QString());
}

QStringList sequenceLines(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith("USQ:")) out << l;
    return out;
}

UserSequence imageOf(QWidget* panel)
{
    QByteArray bytes;
    QMetaObject::invokeMethod(panel, "SequenceImage", Q_RETURN_ARG(QByteArray, bytes));
    UserSequence seq;
    seq.setBytes(bytes);
    return seq;
}

SeqStep tone(int position, int duration, double hz, int code)
{
    return SeqStep{hz, quint16(code), quint16(position), quint16(duration)};
}

// Stands between the unit and its pseudo-terminal and keeps back what the
// unit says until the test lets it through, whole lines at a time: a long
// answer that reaches the panel over seconds of the panel's clock.
class HeldPort : public UnitPort {
public:
    explicit HeldPort(UnitPort* link) : m_link(link)
    {
        connect(link, &UnitPort::received, this, &UnitPort::received);
    }
    bool isLinked() const override { return m_link->isLinked(); }
    void write(const QByteArray& bytes) override { m_held += bytes; }
    void setReading(bool on) override { m_link->setReading(on); }
    bool isReading() const override { return m_link->isReading(); }
    void drop() override { m_link->drop(); }
    bool reopen() override { return m_link->reopen(); }

    qint64 held() const { return m_held.size(); }
    // Passes on up to count whole lines (the unit ends its lines with CR).
    void release(int count)
    {
        qsizetype end = 0;
        for (int i = 0; i < count; ++i) {
            const qsizetype cr = m_held.indexOf('\r', end);
            if (cr < 0) break;
            end = cr + 1;
        }
        if (end == 0) return;
        m_link->write(m_held.left(end));
        m_held.remove(0, end);
    }

private:
    UnitPort* m_link;
    QByteArray m_held;
};

} // namespace

using Records = QList<Lx270Unit::Record>;

class TestLX270 : public QObject, public serial1_test::SerialPanelFixture<Lx270Unit> {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void connectsAndShowsTheUnit();
    void statusColumns();
    void controlCommandsAndIdentUnit();
    void baudRateChangeWaitsForTheUnit();
    void sequenceSavedLoadedAndDeleted();
    void fullSequenceLoadsAtSlowRate();
    void hostileSequenceLoad_data();
    void hostileSequenceLoad();
    void editorChecksBeforeSaving();
    void sequenceFilesRoundTrip();
    void firmwareUpload();
    void missingRegistryValueFallsBack();
    void factorySerialNumber();

private:
    // Through the plug-in's exports, on the real clock.
    QWidget* openPluginPanel(bool connect = true);
    // Made directly on the test's clock.
    QWidget* openPanel(const SimModelOptions& options = {}, bool connect = true, bool factory = false);

    void run(int ms) { m_clock->run(ms); }
    bool runUntil(const std::function<bool()>& done, int maxMs, int stepMs = 0)
    {
        return m_clock->runUntil(done, maxMs, stepMs);
    }

    bool waitConnected();
    bool waitForPolls(int polls = 1);
    bool showSequencePage();
    bool waitTransferDone(const char* finalWord);
    // Clock times at which the panel sent the command line.
    QList<qint64> sentAt(const QString& line) const;

    // The plug-in carries its own copy of the LED class, so a cast by meta
    // object does not see it; its state is read through the shared header.
    TzLed* led(const char* name)
    {
        QWidget* w = part<QWidget>(name);
        return w && w->inherits("TzLed") ? static_cast<TzLed*>(w) : nullptr;
    }
    bool lit(const char* name) { return led(name) && led(name)->Enabled(); }
    void click(const char* name) { QVERIFY2(press(m_panel, name), name); }
    void shoot(const QString& name);

    std::unique_ptr<serial1_test::PanelClock> m_clock;
    TLX270Frm* m_lx = nullptr;
    struct Sent {
        qint64 at;
        QString line;
    };
    QList<Sent> m_sent;
};

void TestLX270::initTestCase()
{
    loadPlugin("LX270.vok");
    QVERIFY(m_create && m_unitId);
    int32_t io = 0;
    QCOMPARE(QByteArray(m_unitId(uiUnitID, &io)), QByteArray("LX-270"));
    QDir().mkpath(qEnvironmentVariable("VOK_TEST_TMP"));
    vok_test::installModalWatchdog();
}

void TestLX270::init()
{
    m_clock = std::make_unique<serial1_test::PanelClock>();
    m_lx = nullptr;
    m_sent.clear();
    openPort(kCom);
    TRegistry reg;
    reg.DeleteKey("\\SOFTWARE\\QUARVEL\\VOK\\LX270");
}

void TestLX270::cleanup()
{
    tearDown();
    m_lx = nullptr;
    m_clock.reset();
    QLocale::setDefault(QLocale::c());
    QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join("; ")));
}

QWidget* TestLX270::openPluginPanel(bool connect)
{
    attachUnit();
    return createPanel("Studio 3 tones", false, connect);
}

QWidget* TestLX270::openPanel(const SimModelOptions& options, bool connect, bool factory)
{
    attachUnit(options);
    m_lx = new TLX270Frm(nullptr, factory, m_clock->clock());
    m_panel = m_lx;
    QObject::connect(m_lx->engine(), &DeviceEngine::logLine, m_lx, [this](const QString& text, int) {
        if (text.startsWith(QLatin1String("Tx: "))) m_sent.append({m_clock->now(), text.mid(4)});
    });
    serial1_test::showAndConnect(m_lx, "Studio 3 tones", connect ? kCom : 0);
    m_clock->follow(m_lx->engine(), m_unit);
    return m_lx;
}

bool TestLX270::waitConnected()
{
    return runUntil([this] { return text("CurrentStateLabel") == QLatin1String("Normal communication"); }, 15000)
           && waitForPolls();
}

bool TestLX270::waitForPolls(int polls)
{
    const int target = m_unit->countReceived("SRQ:") + polls;
    return runUntil([&] { return m_unit->countReceived("SRQ:") >= target; }, 15000);
}

bool TestLX270::showSequencePage()
{
    // Choosing the page starts a load from the unit.
    auto* pages = part<QTabWidget>("PageControl1");
    pages->setCurrentWidget(part<QWidget>("UserSeqTab"));
    return waitTransferDone("USQ:1");
}

bool TestLX270::waitTransferDone(const char* finalWord)
{
    // No poll goes out during a transfer: the first one after the unit's
    // last line comes once the transfer is over.
    const QString word = QString::fromLatin1(finalWord);
    return runUntil([&] { return m_unit->receivedLines().contains(word); }, 15000) && waitForPolls();
}

QList<qint64> TestLX270::sentAt(const QString& line) const
{
    QList<qint64> at;
    for (const Sent& s : m_sent)
        if (s.line == line) at << s.at;
    return at;
}

void TestLX270::shoot(const QString& name)
{
    const QImage shot = m_panel->grab().toImage();
    QVERIFY(!shot.isNull());
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        shot.save(dir + "/" + name + ".png");
    }
}

void TestLX270::connectsAndShowsTheUnit()
{
    // As the launcher has it: the panel from the plug-in, on real timers.
    QVERIFY(openPluginPanel());
    QTRY_COMPARE_WITH_TIMEOUT(text("CurrentStateLabel"), QString("Normal communication"), 15000);
    serial1_test::waitForMore(m_unit, "SRQ:", 1, 15000);
    QVERIFY2(m_unit->receivedBytes().startsWith("UID:\r\nVER:\r\nSER:\r\nBSV:\r\nSRQ:\r\n"),
             m_unit->receivedBytes().left(60).constData());
    QCOMPARE(text("lblStatusDesc"), QString("CONNECTED"));
    QCOMPARE(text("lblProduct"), QString("LX-270"));
    QCOMPARE(text("lblFirmware"), QString("V1.10"));
    QCOMPARE(text("lblSerial"), QString("004711"));
    QCOMPARE(text("lblBasecode"), QString("B1.00"));
    QCOMPARE(text("lblCom"), QString("COM%1:19200,8,E,1").arg(kCom));
    // The device name is not shown by this panel.
    QCOMPARE(text("CaptionLabel"), QString("Quarvel Vok"));
    QCOMPARE(m_launcher->texts(WM_SERIALNUMBER), QStringList{"004711"});
    auto* pages = part<QTabWidget>("PageControl1");
    QCOMPARE(pages->currentWidget(), part<QWidget>("ControlTab"));
    QVERIFY(pages->isTabVisible(pages->indexOf(part<QWidget>("UserSeqTab"))));
    QVERIFY(!part<QWidget>("IdentLabel")->isVisible());

    // 3,0,6,1,2,1,18,1,2,A5,2 turned into the display.
    QTRY_VERIFY(lit("Chan8Led"));
    QVERIFY(!lit("Chan2Led"));
    QVERIFY(lit("SeqModeAutoLed"));
    QVERIFY(lit("SeqUserLed") && !lit("SeqEBULineUpLed"));
    QVERIFY(lit("SeqLoopOnLed") && !lit("SeqLoopOffLed"));
    QCOMPARE(text("SampleWidth"), QString("24 bit"));
    QCOMPARE(text("AudioLineUp"), QString("0dBFS = +18dBu"));
    QCOMPARE(text("SyncMode"), QString("External"));
    QCOMPARE(text("SyncBoard"), QString("Audio - Digital"));
    QCOMPARE(text("SampleRate"), QString("48 kHz"));   // locked at column 27's rate
    QCOMPARE(text("SyncLabel"), QString("SYNC LOCKED"));
    QCOMPARE(int(led("SyncLockedLed")->LEDColor()), int(TzLed::lctGreen));
    const bool outputs[] = {true, false, true, false, false, true, false, true};   // A5
    for (int i = 0; i < 8; ++i)
        QCOMPARE(led(QString("Chan%1ActiveLed").arg(i + 1).toLatin1())->Enabled(), outputs[i]);
    shoot("lx270-control");

    // Unplugged: the pages go, the Misc page tells what to do.
    m_unit->setSilent(true);
    QMetaObject::invokeMethod(m_panel, "Disconnect1Click");
    QTRY_COMPARE(text("lblStatusDesc"), QString("DISCONNECTED"));
    QTRY_COMPARE(text("CurrentStateLabel"), QString("No Communication - press Connect button to reconnect"));
    QCOMPARE(pages->currentWidget(), part<QWidget>("MiscSheet"));
    QVERIFY(!pages->isTabVisible(pages->indexOf(part<QWidget>("ControlTab"))));
    QCOMPARE(text("lblProduct"), QString("N/A"));
    shoot("lx270-misc");
}

void TestLX270::statusColumns()
{
    QVERIFY(openPanel());
    QVERIFY(waitConnected());
    const int firstPoll = int(sentAt("SRQ:").size());
    struct Case {
        const char* status;
        const char* lineUp;
        const char* rate;
        const char* syncLabel;
        TzLed::LedColorType syncColour;
        QStringList litLeds;
    };
    const QList<Case> cases = {
        // Internal sync: the rate comes from column 13, the sync LED is white.
        {"STA:0,1,7,0,4,0,00,0,0,00,7", "0dBFS = 0dBu", "96 kHz", "SYNC N/A", TzLed::lctWhite,
         {"Chan2Led", "SeqModeManualLed", "SeqEBULineUpLed", "SeqBLITSChanIdLed", "SeqLoopOffLed"}},
        // External without lock.
        {"STA:1,0,A,1,2,1,04,1,3,FF,7", "0dBFS = +4dBu", "No Lock", "SYNC UN-LOCKED", TzLed::lctRed,
         {"Chan4Led", "SeqIdentLed", "Chan1ActiveLed", "Chan8ActiveLed"}},
    };
    // Every case shows after the very next poll.
    for (const Case& c : cases) {
        m_unit->statusOverride = c.status;
        QVERIFY(waitForPolls());
        QCOMPARE(text("AudioLineUp"), QString(c.lineUp));
        QCOMPARE(text("SampleRate"), QString(c.rate));
        QCOMPARE(text("SyncLabel"), QString(c.syncLabel));
        QCOMPARE(int(led("SyncLockedLed")->LEDColor()), int(c.syncColour));
        for (const QString& led : c.litLeds) QVERIFY2(lit(led.toLatin1()), qPrintable(led));
    }
    QVERIFY(!lit("SeqEBULineUpLed"));   // every LED of a group is set each time

    // A bare "STA:" is accepted and changes nothing; a field that is no
    // number stops the parse after the fields before it.
    m_unit->statusOverride = "STA:";
    QVERIFY(waitForPolls());
    QVERIFY(lit("Chan4Led"));
    m_unit->statusOverride = "STA:2,1,0,0,X,0,00,0,0,00,0";
    QVERIFY(waitForPolls());
    QVERIFY(lit("Chan6Led"));                  // before the bad field
    QCOMPARE(text("AudioLineUp"), QString("0dBFS = +4dBu"));   // after it: unchanged

    // An answered poll leaves the link idle until the next status tick: one
    // poll every 200 ms, whatever the unit answered.
    const QList<qint64> polls = sentAt("SRQ:").mid(firstPoll - 1);
    QCOMPARE(int(polls.size()), 5);
    for (int i = 1; i < polls.size(); ++i) QCOMPARE(polls.at(i) - polls.at(i - 1), qint64(kTickMs));
}

void TestLX270::controlCommandsAndIdentUnit()
{
    SimModelOptions options;
    options.ver = "V1.10I";
    QVERIFY(openPanel(options));
    QVERIFY(waitConnected());
    QVERIFY(runUntil([this] { return lit("Chan8Led"); }, 1000));
    QVERIFY(part<QWidget>("IdentLabel")->isVisible());
    QVERIFY(part<QWidget>("SeqIdentLed")->isVisible());
    m_unit->clearRecords();
    m_sent.clear();
    // Channels 3 -> 0, mode auto -> manual, loop on -> off, the next
    // sequence (IDENT unit: "B"), restart.
    for (const char* b : {"ChannelsBtn", "SeqModeBtn", "SeqLoopBtn", "SeqBtn", "SeqRestartBtn"}) click(b);
    QVERIFY(runUntil([this] { return m_unit->countReceived("SRS:") == 1; }, 15000));
    QStringList sent;
    for (const QString& l : m_unit->receivedLines())
        if (!l.startsWith("SRQ:")) sent << l;
    QCOMPARE(sent, (QStringList{"SCH:0", "SSM:1", "SSL:0", "SSQ:B", "SRS:"}));
    // One command on the wire at a time, each on the tick after the last
    // one's "ACK:", with no poll between them.
    QCOMPARE(int(m_sent.size()), 5);
    for (int i = 1; i < m_sent.size(); ++i) QCOMPARE(m_sent.at(i).at - m_sent.at(i - 1).at, qint64(kTickMs));
    QVERIFY(runUntil([this] { return lit("Chan2Led") && lit("SeqModeManualLed") && lit("SeqLoopOffLed"); }, 5000));
    QCOMPARE(m_unit->sequence, 7);
}

void TestLX270::baudRateChangeWaitsForTheUnit()
{
    QVERIFY(openPanel());
    QVERIFY(waitConnected());
    QCOMPARE(m_pty->lineSettings().baud, 19200);

    // 57600: the unit is told first, at the old rate; its "ACK:" switches the port.
    onNextModal([](QWidget* dlg) {
        dlg->findChild<QComboBox*>("cbBaudRate")->setCurrentIndex(11);
        press(dlg, "OKBtn");
    });
    QMetaObject::invokeMethod(m_panel, "Properties1Click");
    QCOMPARE(m_pty->lineSettings().baud, 19200);   // not before the unit agreed
    QVERIFY(m_launcher->texts(WM_PORTSETTINGS).isEmpty());
    QVERIFY(runUntil([this] { return !m_launcher->texts(WM_PORTSETTINGS).isEmpty(); }, 15000));
    QCOMPARE(m_launcher->texts(WM_PORTSETTINGS), QStringList{QString("COM%1:57600,8,E,1").arg(kCom)});
    QCOMPARE(m_pty->lineSettings().baud, 57600);
    int word = -1;
    for (int i = 0; i < m_unit->lineRates.size(); ++i)
        if (m_unit->lineRates.at(i).first == "B57:") word = i;
    QVERIFY(word >= 0);
    QCOMPARE(m_unit->lineRates.at(word).second, 19200);
    QCOMPARE(m_unit->unitBaud, 57600);
    QVERIFY(waitForPolls(2));   // the unit understands the panel at the new rate
    QCOMPARE(m_unit->lineRates.last().second, 57600);
    QCOMPARE(text("lblCom"), QString("COM%1:57600,8,E,1").arg(kCom));
    {
        TRegistry reg;
        QVERIFY(reg.OpenKeyReadOnly("\\SOFTWARE\\QUARVEL\\VOK\\LX270\\com"));
        QCOMPARE(reg.ReadInteger("baudrate", 0), 12);
        QCOMPARE(reg.ReadInteger("port", 0), kCom);
        QCOMPARE(reg.ReadInteger("parity", -1), 2);
    }

    // 14400 has no word: the port changes at once and nothing goes to the unit.
    const int linesBefore = int(m_unit->lineRates.size());
    onNextModal([](QWidget* dlg) {
        dlg->findChild<QComboBox*>("cbBaudRate")->setCurrentIndex(7);
        press(dlg, "OKBtn");
    });
    QMetaObject::invokeMethod(m_panel, "Properties1Click");
    QCOMPARE(m_pty->lineSettings().baud, 14400);
    QCOMPARE(m_launcher->texts(WM_PORTSETTINGS).last(), QString("COM%1:14400,8,E,1").arg(kCom));
    run(500);
    for (int i = linesBefore; i < m_unit->lineRates.size(); ++i)
        QVERIFY(!m_unit->lineRates.at(i).first.startsWith("B"));
}

void TestLX270::sequenceSavedLoadedAndDeleted()
{
    // A desktop with a decimal comma: the unit still gets "997.5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(openPanel());
    QVERIFY(waitConnected());
    QVERIFY(showSequencePage());
    QCOMPARE(sequenceLines(m_unit->receivedLines()), (QStringList{"USQ:0", "USQ:1"}));

    // 10000 ms; channel 1: 1000 Hz at 0 dBFS from 0 for 1000 ms, 400 Hz at
    // -8 dBFS from 2000 for 500 ms; channel 2: 997.5 Hz to the very end.
    part<QLineEdit>("TotalDurationEdit")->setText("10000");
    auto setStep = [this](const char* hz, int dbfs, const char* position, const char* duration) {
        click("AddStep");
        part<QLineEdit>("FrequencyEdit")->setText(hz);
        part<QSpinBox>("AmplitudeSelect")->setValue(dbfs);
        part<QLineEdit>("PositionEdit")->setText(position);
        part<QLineEdit>("DurationEdit")->setText(duration);
    };
    setStep("1000", 0, "0", "1000");
    setStep("400", -8, "2000", "500");
    QMetaObject::invokeMethod(m_panel, "ChannelLabelClick", Q_ARG(int, 1));
    QCOMPARE(part<QSpinBox>("ChannelSelect")->value(), 2);
    setStep("997.5", -36, "5000", "5000");
    shoot("lx270-sequence-editor");

    m_unit->clearRecords();
    QSignalSpy stored(m_unit, &Lx270Unit::sequenceStored);
    click("Save");
    QVERIFY(runUntil([&] { return stored.count() > 0; }, 20000));
    const QByteArray expected = "USQ:4,10000\r\nUSQ:A,0\r\nUSQ:7,0,0,48,1000\r\nUSQ:8,0,1000\r\n"
                                "USQ:7,0,2000,40,400\r\nUSQ:8,0,2500\r\nUSQ:A,1\r\nUSQ:7,1,5000,12,997.5\r\n"
                                "USQ:A,2\r\nUSQ:A,3\r\nUSQ:A,4\r\nUSQ:A,5\r\nUSQ:A,6\r\nUSQ:A,7\r\nUSQ:2\r\n";
    // One command after another, each after the unit's "ACK:", no poll between.
    QVERIFY2(m_unit->receivedBytes().contains(expected), m_unit->receivedBytes().constData());
    QVERIFY(runUntil([this] { return text("SeqStatus").isEmpty(); }, 1000));

    // Load it back: the block holds what the editor held.
    m_unit->clearRecords();
    click("Load");
    QVERIFY(waitTransferDone("USQ:1"));
    UserSequence seq = imageOf(m_panel);
    QCOMPARE(seq.total(), quint16(10000));
    QCOMPARE(seq.steps(0), (QList<SeqStep>{tone(0, 1000, 1000, 48), tone(2000, 500, 400, 40)}));
    QCOMPARE(seq.steps(1), (QList<SeqStep>{tone(5000, 5000, 997.5, 12)}));
    for (int c = 2; c < 8; ++c) QCOMPARE(seq.stepCount(c), 0);
    QCOMPARE(part<QLineEdit>("TotalDurationEdit")->text(), QString("10000"));
    QCOMPARE(part<QLineEdit>("FrequencyEdit")->text(), QString("997.5"));   // channel 2 still selected
    QCOMPARE(text("SeqStatus"), QString());

    // A second Load within 2 s of the last step is refused... after the
    // completed load the count is 0 at once, so this one goes.
    m_unit->clearRecords();
    click("Load");
    click("Load");
    QVERIFY(waitTransferDone("USQ:1"));
    QCOMPARE(m_unit->countReceived("USQ:"), 2);   // one "USQ:0", one "USQ:1"

    // Delete on the unit: the block empties and channel 1 is selected.
    onNextModal([](QWidget* box) {
        QVERIFY(boxText(box).contains("Are you sure you want to delete the user sequence ?"));
        press(box, "OKBtn");
    });
    click("Delete");
    QVERIFY(runUntil([this] { return m_unit->seqChannels.isEmpty(); }, 15000));
    QVERIFY(runUntil([this] { return imageOf(m_panel).stepCount(1) == 0; }, 1000));
    QCOMPARE(part<QSpinBox>("ChannelSelect")->value(), 1);
    QCOMPARE(part<QSpinBox>("StepSelect")->value(), 0);
    QVERIFY(!part<QWidget>("PositionEdit")->isEnabled());
    QCOMPARE(part<QLineEdit>("PositionEdit")->text(), QString("-"));

    // The hold is ten status ticks: a Load the unit leaves unanswered keeps
    // the next one off until exactly 2000 ms after it.
    m_unit->setSilent("USQ:", true);
    run(kTickMs - int(m_clock->now() % kTickMs));   // just after a status tick
    auto loadsQueued = [this] { return int(m_lx->engine()->queue().count(QStringLiteral("USQ:0"))); };
    click("Load");
    QCOMPARE(loadsQueued(), 1);
    run(10 * kTickMs - 25);
    click("Load");
    QCOMPARE(loadsQueued(), 1);
    run(25);
    click("Load");
    QCOMPARE(loadsQueued(), 2);
}

void TestLX270::fullSequenceLoadsAtSlowRate()
{
    // 8 channels of 50 tones with gaps: 800 change records, about 19 kB. At
    // the pace of a 19200-baud line that takes longer than one reply
    // time-out; every data line keeps the load alive.
    QVERIFY(openPanel());
    QVERIFY(waitConnected());
    m_unit->seqTotal = 60000;
    for (int c = 0; c < 8; ++c) {
        QList<Lx270Unit::Record> records;
        for (int s = 0; s < 50; ++s) {
            records.append({s * 1200, true, s % 49, QByteArray::number(100 + c * 100 + s) + ".5"});
            records.append({s * 1200 + 600, false, 0, "0"});
        }
        m_unit->seqChannels[c] = records;
    }
    // The unit's answer reaches the panel eight lines per 100 ms: about
    // ten seconds on the panel's clock for the whole load.
    HeldPort held(m_pty);
    m_clock->holdBack(m_unit, [&held] { return held.held(); });
    m_unit->attach(&held);
    const int pollsBefore = m_unit->countReceived("SRQ:");
    part<QTabWidget>("PageControl1")->setCurrentWidget(part<QWidget>("UserSeqTab"));
    const bool loaded = runUntil(
        [&] {
            held.release(8);
            return m_lx->Sequence().stepCount(7) == 50 && text("SeqStatus").isEmpty();
        },
        60000, 100);
    m_unit->attach(m_pty);
    m_clock->holdBack(m_unit, {});
    QVERIFY(loaded);
    QCOMPARE(int(sentAt("USQ:1").size()), 1);
    QVERIFY2(m_clock->now() - sentAt("USQ:1").first() > m_lx->engine()->policy().ReplyTimeout,
             "the load must outlast one reply time-out to show anything");
    QCOMPARE(m_unit->countReceived("SRQ:"), pollsBefore);   // the transfer has the wire to itself
    const UserSequence seq = imageOf(m_panel);
    QCOMPARE(seq.total(), quint16(60000));
    for (int c = 0; c < 8; ++c) {
        QCOMPARE(seq.stepCount(c), 50);
        QCOMPARE(seq.step(c, 49), tone(49 * 1200, 600, 100 + c * 100 + 49 + 0.5, 49 % 49));
        QCOMPARE(seq.step(c, 3), tone(3 * 1200, 600, 100 + c * 100 + 3 + 0.5, 3));
    }
}

void TestLX270::editorChecksBeforeSaving()
{
    QVERIFY(openPanel());
    QVERIFY(waitConnected());
    QVERIFY(showSequencePage());
    part<QLineEdit>("TotalDurationEdit")->setText("60000");
    click("AddStep");
    part<QLineEdit>("FrequencyEdit")->setText("1000");
    part<QLineEdit>("PositionEdit")->setText("30000");
    part<QLineEdit>("DurationEdit")->setText("30001");
    QMetaObject::invokeMethod(m_panel, "ChannelLabelClick", Q_ARG(int, 0));   // reselects step 1

    QString message;
    onNextModal([&](QWidget* box) {
        message = boxText(box);
        press(box, "OKBtn");
    });
    m_unit->clearRecords();
    click("Save");
    QVERIFY(!message.isEmpty());   // the box was shown and answered inside the click
    QCOMPARE(message, QString("User Sequence Error|The Duration value for step 1 on channel 1 is not valid.\n"
                              "Please enter a value between 1ms and 30000ms."));
    QVERIFY(part<QLineEdit>("DurationEdit")->property("invalid").toBool());
    // Editing the field takes the red away; nothing went to the unit.
    part<QLineEdit>("DurationEdit")->setText("30000");
    QVERIFY(!part<QLineEdit>("DurationEdit")->property("invalid").toBool());
    run(1000);
    QCOMPARE(m_unit->countReceived("USQ:"), 0);

    // Overlapping steps are merged before the save.
    click("AddStep");
    part<QLineEdit>("FrequencyEdit")->setText("2000");
    part<QLineEdit>("PositionEdit")->setText("40000");
    part<QLineEdit>("DurationEdit")->setText("100");
    QSignalSpy stored(m_unit, &Lx270Unit::sequenceStored);
    click("Save");
    QVERIFY(runUntil([&] { return stored.count() > 0; }, 20000));
    QCOMPARE(imageOf(m_panel).steps(0), (QList<SeqStep>{tone(30000, 30000, 1000, 48)}));
    QCOMPARE(part<QSpinBox>("StepSelect")->maximum(), 1);
    QCOMPARE(sequenceLines(m_unit->receivedLines()).mid(0, 3),
             (QStringList{"USQ:4,60000", "USQ:A,0", "USQ:7,0,30000,48,1000"}));
}

void TestLX270::hostileSequenceLoad_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<Records>("records");   // channel 1's
    QTest::addColumn<int>("loadedTotal");
    QTest::addColumn<QList<SeqStep>>("steps");

    const Lx270Unit::Record silence{2500, false, 0, "0"};
    const auto start = [](int position, int code, const QByteArray& hz) {
        return Lx270Unit::Record{position, true, code, hz};
    };
    const QList<SeqStep> none;
    QTest::newRow("sound") << 10000 << Records{start(0, 48, "997.5"), silence} << 10000
                           << QList<SeqStep>{tone(0, 2500, 997.5, 48)};
    // A refused total leaves the 0 the load began with; the steps still come.
    QTest::newRow("total past 16 bits") << 99999 << Records{start(0, 48, "1000"), silence} << 0
                                        << QList<SeqStep>{tone(0, 2500, 1000, 48)};
    QTest::newRow("total below 0") << -9999 << Records{start(0, 48, "1000"), silence} << 0
                                   << QList<SeqStep>{tone(0, 2500, 1000, 48)};
    QTest::newRow("total past the longest") << 60001 << Records{start(0, 48, "1000"), silence} << 0
                                            << QList<SeqStep>{tone(0, 2500, 1000, 48)};
    // A refused tone start: no step.
    QTest::newRow("amplitude 99") << 10000 << Records{start(0, 99, "1000"), silence} << 10000 << none;
    QTest::newRow("amplitude -7") << 10000 << Records{start(0, -7, "1000"), silence} << 10000 << none;
    QTest::newRow("frequency nan") << 10000 << Records{start(0, 48, "nan"), silence} << 10000 << none;
    QTest::newRow("frequency inf") << 10000 << Records{start(0, 48, "inf"), silence} << 10000 << none;
    QTest::newRow("frequency past 16 kHz") << 10000 << Records{start(0, 48, "16000.5"), silence} << 10000 << none;
    // A tone that ends before it started gets no wrapped duration: the
    // record is refused and the tone lasts to the end.
    QTest::newRow("end before the start") << 10000 << Records{start(5000, 48, "1000"), Lx270Unit::Record{1000, false, 0, "0"}}
                                          << 10000 << QList<SeqStep>{tone(5000, 5000, 1000, 48)};
}

void TestLX270::hostileSequenceLoad()
{
    QFETCH(int, total);
    QFETCH(Records, records);
    QVERIFY(openPanel());
    m_unit->seqTotal = total;
    m_unit->seqChannels[0] = records;
    QStringList refusals;
    QObject::connect(m_lx->engine(), &DeviceEngine::logLine, m_lx, [&refusals](const QString& text, int) {
        if (text.contains(QLatin1String("refused"))) refusals << text;
    });
    QVERIFY(waitConnected());
    QVERIFY(showSequencePage());
    const UserSequence seq = imageOf(m_panel);
    QTEST(int(seq.total()), "loadedTotal");
    QTEST(seq.steps(0), "steps");
    for (int c = 1; c < 8; ++c) QCOMPARE(seq.stepCount(c), 0);
    // Every refusal is in the debug log; a sound sequence has none.
    QCOMPARE(refusals.isEmpty(), QByteArray(QTest::currentDataTag()) == "sound");
}

void TestLX270::sequenceFilesRoundTrip()
{
    // A file with every byte in use (unused slots, reserved fields, cursor)
    // opens into the block unchanged and saves back byte for byte.
    QByteArray image(UserSequence::kSize, '\0');
    for (int i = 0; i < image.size(); ++i) image[i] = char((i * 37 + 11) & 0xFF);
    UserSequence src;
    src.setBytes(image);
    src.setTotal(30000);
    src.setStepCount(0, 2);
    src.setStep(0, 0, tone(0, 100, 1000.0 / 3.0, 40));   // not exact in 15 digits
    src.setStep(0, 1, tone(200, 100, 440, 48));
    // The other channels have no steps: their slots are noise.
    for (int c = 1; c < UserSequence::kChannels; ++c) src.setStepCount(c, 0);
    const QString tmp = qEnvironmentVariable("VOK_TEST_TMP");
    const QString in = tmp + "/in.seq";
    QVERIFY(src.writeFile(in));
    // The panel from the plug-in, not connected: the file dialogs and the
    // block as the launcher's copy of the panel has them.
    QVERIFY(openPluginPanel(false));

    onNextModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(in);
        press(dlg, "OK");
    });
    QMetaObject::invokeMethod(m_panel, "OpenClick");
    QCOMPARE(imageOf(m_panel).bytes(), src.bytes());
    QCOMPARE(part<QLineEdit>("TotalDurationEdit")->text(), QString("30000"));
    QCOMPARE(part<QSpinBox>("StepSelect")->maximum(), 2);

    const QString out = tmp + "/out.seq";
    QFile::remove(out);
    onNextModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(out);
        press(dlg, "OK");
    });
    QMetaObject::invokeMethod(m_panel, "SaveAsClick");
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), src.bytes());
    f.close();

    // Saving over it asks first; Cancel leaves the file alone.
    part<QLineEdit>("TotalDurationEdit")->setText("500");
    QString question;
    onNextModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(out);
        press(dlg, "OK");
        onNextModal([&](QWidget* box) {
            question = boxText(box);
            press(box, "CancelBtn");
        });
    });
    QMetaObject::invokeMethod(m_panel, "SaveAsClick");
    QTRY_VERIFY(!question.isEmpty());
    QCOMPARE(question, QString("Confirm overwrite|This file already exists. Do you wish to replace this file ?"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), src.bytes());

    // A file cut short is refused with a message and the editor keeps its
    // sequence (the total typed above included).
    const QByteArray held = imageOf(m_panel).bytes();
    const QString cut = tmp + "/cut.seq";
    {
        QFile c(cut);
        QVERIFY(c.open(QIODevice::WriteOnly | QIODevice::Truncate));
        c.write(src.bytes().left(100));
    }
    QString refusal;
    onNextModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(cut);
        press(dlg, "OK");
        onNextModal([&](QWidget* box) {
            refusal = boxText(box);
            press(box, "OKBtn");
        });
    });
    QMetaObject::invokeMethod(m_panel, "OpenClick");
    QTRY_VERIFY(!refusal.isEmpty());
    QVERIFY2(refusal.startsWith("User Sequence Error|cut.seq is not a user sequence file."), qPrintable(refusal));
    QCOMPARE(imageOf(m_panel).bytes(), held);
    QCOMPARE(part<QLineEdit>("TotalDurationEdit")->text(), QString("500"));
}

void TestLX270::firmwareUpload()
{
    const QString path = qEnvironmentVariable("VOK_TEST_TMP") + "/x270_v111.ldr";
    QVERIFY(serial1_test::writeFile(path, ":10000000AA\r\n:10001000BB\r\n:00000001FF\r\n"));
    QVERIFY(openPanel());
    QVERIFY(waitConnected());
    QVERIFY(runUntil([this] { return part<QWidget>("UpdateFileButton")->isEnabled(); }, 1000));

    QString question;
    onNextModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        onNextModal([&](QWidget* box) {   // a .ldr file: the illegal-type question
            if (auto* mb = qobject_cast<QMessageBox*>(box)) question = mb->text();
            press(box, "Yes");
        });
    });
    QSignalSpy done(m_unit, &Lx270Unit::downloadFinished);
    QObject probe;
    QList<qint64> lineAt;
    QList<double> rates;
    connect(m_lx->upload(), &FirmwareLineUpload::progress, &probe, [&](int, int, double linesPerSecond) {
        lineAt << m_clock->now();
        rates << linesPerSecond;
    });
    // The unit restarts on the new code and takes a while to answer again.
    m_unit->setSilent("UID:", true);
    click("UpdateFileButton");
    QVERIFY(runUntil([&] { return done.count() > 0; }, 15000));
    QVERIFY(question.contains("x270_v111.ldr is an illegal file type."));
    QCOMPARE(m_unit->firmwareLines(), (QList<QByteArray>{":10000000AA", ":10001000BB", ":00000001FF"}));
    QVERIFY(m_unit->receivedBytes().contains("DWN:\r\n:10000000AA\r\n:10001000BB\r\n:00000001FF\r\n"));
    // A line every millisecond, the first one at once: 1000 lines a second.
    QCOMPARE(int(lineAt.size()), 3);
    QCOMPARE(lineAt, (QList<qint64>{lineAt.first(), lineAt.first() + 1, lineAt.first() + 2}));
    QCOMPARE(rates, (QList<double>{0.0, 1000.0, 1000.0}));
    QVERIFY(runUntil([this] { return text("lblUploadFile") == QLatin1String("Upload Complete"); }, 1000));
    QVERIFY(runUntil([this] { return text("lblStatusDesc") == QLatin1String("PROGRAMMING"); }, 1000));
    QCOMPARE(text("CurrentStateLabel"), QString("Attempting to connect..."));
    m_unit->setSilent("UID:", false);
    QVERIFY(runUntil([this] { return text("lblStatusDesc") == QLatin1String("CONNECTED"); }, 15000));
    QVERIFY(runUntil([this] { return text("CurrentStateLabel") == QLatin1String("Normal communication"); }, 15000));
    TRegistry reg;
    QVERIFY(reg.OpenKeyReadOnly("\\SOFTWARE\\QUARVEL\\VOK\\LX270\\firmware"));
    QCOMPARE(reg.ReadString("last"), path);
}

void TestLX270::missingRegistryValueFallsBack()
{
    // A "com" key with the port and rate but no line settings: the panel
    // opens, takes what is there and keeps its defaults for the rest.
    {
        TRegistry reg;
        QVERIFY(reg.OpenKey("\\SOFTWARE\\QUARVEL\\VOK\\LX270\\com", true));
        reg.WriteInteger("port", kCom);
        reg.WriteInteger("baudrate", 12);
    }
    QVERIFY(openPanel({}, false));
    m_unit->unitBaud = 57600;
    QMetaObject::invokeMethod(m_panel, "Connect1Click");
    QVERIFY(waitConnected());
    QCOMPARE(text("lblCom"), QString("COM%1:57600,8,E,1").arg(kCom));
    QCOMPARE(m_pty->lineSettings().baud, 57600);
}

void TestLX270::factorySerialNumber()
{
    QVERIFY(openPanel({}, true, true));
    QVERIFY(waitConnected());
    part<QTabWidget>("PageControl1")->setCurrentWidget(part<QWidget>("MiscSheet"));
    QVERIFY(runUntil([this] { return part<QWidget>("SetSNumButton")->isEnabled(); }, 1000));
    click("SetSNumButton");
    auto* edit = part<QLineEdit>("edtSerialNumber");
    QVERIFY(runUntil([edit] { return edit->isVisible(); }, 1000));
    QCOMPARE(edit->text(), QString("004711"));

    // A number that is already set: the unit refuses and the panel says so.
    QString refusal;
    onNextModal([&](QWidget* box) {
        refusal = boxText(box);
        press(box, "OKBtn");
    });
    m_unit->clearRecords();
    edit->setText("42");
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!part<QWidget>("SetSNumButton")->isVisible());
    QVERIFY(runUntil([&] { return !refusal.isEmpty(); }, 15000));
    QCOMPARE(refusal, QString("You have attempted to set the device serial number|"
                              "The device serial number has already been set."));
    QVERIFY(runUntil([this] { return m_unit->countReceived("SER:") >= 1; }, 15000));
    QStringList sent;
    for (const QString& l : m_unit->receivedLines())
        if (!l.startsWith("SRQ:")) sent << l;
    QCOMPARE(sent.mid(0, 2), (QStringList{"WSN:000042", "SER:"}));
}

VOK_TEST_MAIN(TestLX270)
} // namespace tst_lx270

#include "tst_lx270.moc"
