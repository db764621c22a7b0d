// The LX-220's stored metadata configurations read from a simulated LX-220
// (firmware 2.1.8, loopback TCP) whose memory holds what the panel cannot
// trust, and what only the LX-220 shows of its unit's texts against hostile
// replies. Names and program texts are shown as they came (up to their
// comma; a program text the working copy cannot hold is refused whole), a
// reply line too long for the link is not taken and its read is dropped,
// a value no list holds leaves the list without a choice; nothing is
// written to the unit and nothing on disk changes.
#include "../hostilereplies.h"
#include "../netpanelcheck.h"
#include "panels/network/lx220/lx220.h"
#include "sim/models/lx220.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include "common/foldersnapshot.h"
#include "common/hostiletexts.h"
#include "common/vokqtest.h"

namespace tst_lx220badreplies {

namespace {
const int kDialnorm = 0x1B;

QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// Memory names 2 to 8 as the unit holds them, after the first one.
QStringList withOtherNames(const QString& first)
{
    QStringList out{first};
    for (int n = 2; n <= 8; ++n) out << QStringLiteral("Memory %1").arg(n);
    return out;
}

QString configFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/vok"; }
} // namespace

class TestLX220BadReplies : public QObject, public net_test::NetPanelRig<TLX220Frm, Lx220Unit> {
    Q_OBJECT
public:
    TestLX220BadReplies() : NetPanelRig(QStringLiteral("10.21.0.122"), QStringLiteral("Encoder 4")) {}

private slots:
    void initTestCase() { startRig("LX220.vok"); }
    void init() { initRig(); }
    void cleanup() { tearDownRig(); }

    void storedConfigurationsFromTheUnit_data();
    void storedConfigurationsFromTheUnit();
    void ownFieldsShownAsText_data() { vok_test::addHostileTextRows(); }
    void ownFieldsShownAsText();

private:
    // Logged in to a unit with firmware 2.1.8 whose memories are named
    // "Memory 1" .. "Memory 8" unless `prepare` says otherwise; the names
    // and memory 0 read (or their reads dropped).
    void loggedInTo(const std::function<void(Lx220Unit*)>& prepare = {});
    // Lines the unit heard that write to it.
    QStringList writesHeard() const { return m_unit->receivedLines().filter(QRegularExpression("^(W|SMM:|LMM:)")); }
};

void TestLX220BadReplies::loggedInTo(const std::function<void(Lx220Unit*)>& prepare)
{
    Lx220Unit* unit = unitOnTcp();
    unit->version = "2.1.8";
    for (int n = 0; n < 8; ++n) unit->memory[n].name = "Memory " + QByteArray::number(n + 1);
    Lx220Unit::Memory& m = unit->memory[0];
    m.text[0] = "Studio";
    for (auto& values : m.program) values.fill(1);
    m.program[0][0] = kDialnorm;
    if (prepare) prepare(unit);
    open(unit);
    QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
    submit("admin", "admin", false);
    QVERIFY(runUntil([this] { return !m_lx->firstLoad() && m_lx->writeAccess(); }, 30000));
    // A read never answered is dropped by its time-out.
    QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 60000));
}

void TestLX220BadReplies::storedConfigurationsFromTheUnit_data()
{
    QTest::addColumn<QByteArray>("name");        // memory 1's name as the unit holds it
    QTest::addColumn<QByteArray>("text");        // its program 1 text
    QTest::addColumn<int>("pgmCfg");             // its program configuration
    QTest::addColumn<int>("dialnorm");           // its program 1 dialnorm
    QTest::addColumn<QStringList>("names");      // the list of memories shown
    QTest::addColumn<QString>("shownText");      // the program text shown
    QTest::addColumn<int>("pgmItem");            // the program configuration chosen
    QTest::addColumn<int>("dialnormItem");       // the dialnorm chosen
    QTest::newRow("good") << QByteArray("News") << QByteArray("Studio") << 0 << kDialnorm << withOtherNames("News")
                          << "Studio" << 0 << kDialnorm;
    QTest::newRow("empty") << QByteArray() << QByteArray() << 0 << kDialnorm << withOtherNames("") << "" << 0 << kDialnorm;
    QByteArray binary;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n' && b != ',') binary += char(b);
    QTest::newRow("binary name") << binary << QByteArray("Studio") << 0 << kDialnorm << withOtherNames(QString::fromLatin1(binary))
                                 << "Studio" << 0 << kDialnorm;
    // Longer than a reply line may be: not taken, and the read is dropped.
    QTest::newRow("huge name") << QByteArray(9000, 'N') << QByteArray("Studio") << 0 << kDialnorm << QStringList() << ""
                               << 0 << 0;
    // More than the 32 characters a program text holds: the reply is refused whole.
    QTest::newRow("overlong text") << QByteArray("News") << QByteArray(33, 'T') << 0 << kDialnorm << withOtherNames("News")
                                   << "" << 0 << 0;
    // Commas in a text shift the fields after it; what is no number is no item.
    QTest::newRow("wrong types") << QByteArray("News") << QByteArray("Studio,ZZ,Q") << 0 << kDialnorm << withOtherNames("News")
                                 << "Studio" << 0 << -1;
    QTest::newRow("out of range") << QByteArray("News") << QByteArray("Studio") << 0x1FF << 0xFF << withOtherNames("News")
                                  << "Studio" << -1 << -1;
    // The name's line ends at the CR; what follows is no reply to anything.
    QTest::newRow("CR LF injected into a name") << QByteArray("A\r\nWMM:0,0,0,0,0") << QByteArray("Studio") << 0 << kDialnorm
                                                << QStringList{"A", "", "", "", "", "", "", ""} << "Studio" << 0 << kDialnorm;
    QTest::newRow("path-like name") << QByteArray("..\\..\\ini\\vok.ini") << QByteArray("Studio") << 0 << kDialnorm
                                    << withOtherNames("..\\..\\ini\\vok.ini") << "Studio" << 0 << kDialnorm;
}

void TestLX220BadReplies::storedConfigurationsFromTheUnit()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, text);
    QFETCH(int, pgmCfg);
    QFETCH(int, dialnorm);
    loggedInTo([&](Lx220Unit* unit) {
        unit->memory[0].name = name;
        unit->memory[0].text[0] = text;
        unit->memory[0].pgmCfg = pgmCfg;
        unit->memory[0].program[0][0] = dialnorm;
    });
    // The user chooses the memory again: read once more, as before.
    const auto disk = vok_test::folderSnapshot(configFolder());
    m_lx->PageControl->setCurrentWidget(m_lx->EncoderTabSheet);
    m_lx->EncoderPageControl->setCurrentWidget(m_lx->MetaCfgTabSheet);
    m_lx->SelectMemory(0);
    QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 60000));
    QTEST(items(m_lx->MetaCfgComboBox), "names");
    QTEST(items(m_lx->MetaCfgControlComboBox), "names");
    QTEST(m_lx->Cfgprogram_textEdit->text(), "shownText");
    QTEST(m_lx->Cfgprogram_configComboBox->currentIndex(), "pgmItem");
    QTEST(m_lx->findChild<QComboBox*>("CfgdialnormComboBox")->currentIndex(), "dialnormItem");
    QVERIFY(!m_lx->storedConfig().modified);
    QCOMPARE(writesHeard(), QStringList());
    QCOMPARE(vok_test::folderSnapshot(configFolder()), disk);
}

void TestLX220BadReplies::ownFieldsShownAsText()
{
    QFETCH(QString, text);
    loggedInTo();
    const QString field = text.section(QLatin1Char(','), 0, 0);
    QVERIFY(feed("AMS:0", net_test::statusWithDescription(text)));
    QCOMPARE(net_test::plainLabelText(m_lx, "lblDesc"), field);
    QVERIFY(feed("AMD:0", net_test::controlWithProgramText(text)));
    QCOMPARE(m_lx->program_textEdit->text(), field.left(32));

    // The memories' names: eight fields, each as it came.
    QVERIFY(feed("RMN:", "RMN:" + text + ",B,C,D,E,F,G,H"));
    const QStringList names = (text + ",B,C,D,E,F,G,H").split(QLatin1Char(',')).mid(0, 8);
    QCOMPARE(items(m_lx->MetaCfgComboBox), names);
    QCOMPARE(m_lx->MetaCfgNameEdit->text(), names.first().left(20));
    // A stored program text: taken when the working copy holds it.
    const QString before = m_lx->Cfgprogram_textEdit->text();
    QVERIFY(feed("RMM:0,1,0", "RMM:0,1,0," + text + ",1B,2,1,0,1,2,1,1,1,0,0,0,1,1,2,2,2,2,1,0,1,1,0,1"));
    QCOMPARE(m_lx->Cfgprogram_textEdit->text(), field.size() <= 32 ? field : before);

    // Names read select memory 0 and queue its reads; nothing else comes of the replies.
    QStringList reads{"queued RMM:0,0"};
    for (int p = 0; p < 8; ++p) reads << QStringLiteral("queued RMM:0,1,%1").arg(p);
    const auto feedIt = [this](const QString& h, const QString& r) { return feed(h, r); };
    QCOMPARE(net_test::cameOfHostileReplies(m_unit, m_clock.get(), m_lx->engine(), {"SRQ", "AMS", "CMS", "CMD", "AMD", "RMN", "RMM"},
                                            text, feedIt),
             reads);
}

VOK_TEST_MAIN(TestLX220BadReplies)
} // namespace tst_lx220badreplies

#include "tst_lx220badreplies.moc"
