// The HLD utility's protocol library file (Protocol.ini) against what it
// cannot trust, read as the panel reads it whenever it is shown: a file that
// is no text, cannot be read or is far too large is refused with a message
// naming it and the protocols shown stay as they were (the built-in protocol
// when none were); a file the library format can read gives its protocols,
// with the defaults of keys it lacks or cannot read. Nothing reaches the
// unit but its start-up queries, and no file changes, not even when the
// protocol editor then stores a new protocol.
#include "panels/hld/hlddefine.h"
#include "panels/hld/hldmon.h"
#include "panels/hld/hldrig.h"
#include "panels/hld/protocollibrary.h"
#include "sim/models/hld.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include "common/badfiles.h"
#include "common/filebytes.h"
#include "common/foldersnapshot.h"
#include "common/modal.h"
#include "common/vokqtest.h"

#include <array>

namespace tst_hldprotocolfile {

namespace {

const int kCom = 75;

QByteArray good() { return vok_test::fileBytes(QStringLiteral(HLD_SOURCE_DIR "/Protocol.ini")); }

// The good file with the first place that holds `from` replaced.
QByteArray goodWith(const char* from, const QByteArray& to)
{
    QByteArray g = good();
    const qsizetype at = g.indexOf(from);
    if (at < 0) qFatal("Protocol.ini does not hold \"%s\"", from);
    return g.replace(at, qstrlen(from), to);
}

// Every value of every protocol as "<n>:<key>=<value>", n from 1, the keys
// as the file names them (reserved groups and the record's name included).
QStringList describe(const QList<IrProtocol>& protocols, const QStringList& names)
{
    const struct {
        const char* key;
        std::size_t offset;
        int count;
    } fields[] = {{"ProtocolID", offsetof(IrProtocol, ProtocolID), 1},
                  {"ToggleBits", offsetof(IrProtocol, ToggleBits), 1},
                  {"Flags", offsetof(IrProtocol, Flags), 1},
                  {"Modulation", offsetof(IrProtocol, Modulation), 2},
                  {"RepeatSpace", offsetof(IrProtocol, RepeatSpace), 2},
                  {"DeviceData", offsetof(IrProtocol, DeviceData), 2},
                  {"CharData", offsetof(IrProtocol, CharData), 2},
                  {"OnesCount", offsetof(IrProtocol, OnesCount), 4},
                  {"ZeroesCount", offsetof(IrProtocol, ZeroesCount), 4},
                  {"EndCount", offsetof(IrProtocol, EndCount), 4},
                  {"Reserved1", offsetof(IrProtocol, Reserved1), 4},
                  {"SyncSequence", offsetof(IrProtocol, SyncSequence), 12},
                  {"Reserved2", offsetof(IrProtocol, Reserved2), 4},
                  {"RepeatSequence", offsetof(IrProtocol, RepeatSequence), 12}};
    QStringList out;
    for (int i = 0; i < protocols.size(); ++i) {
        const IrProtocol& p = protocols.at(i);
        const QString n = QString::number(i + 1) + QLatin1Char(':');
        out << n + "item=" + names.value(i) << n + "name=" + p.name();
        for (const auto& f : fields) {
            QStringList values;
            for (int k = 0; k < f.count; ++k) {
                quint16 v;
                std::memcpy(&v, reinterpret_cast<const char*>(&p) + f.offset + 2 * k, 2);
                values << QString::number(v);
            }
            out << n + QLatin1String(f.key) + QLatin1Char('=') + values.join(QLatin1Char(','));
        }
    }
    return out;
}

// The good library's description, its first `count` protocols, with each
// change ("<n>:<key>=<value>") in place of what it names.
QStringList expectedLibrary(int count, const QStringList& changes)
{
    const ProtocolLibrary lib = LoadProtocols(QStringLiteral(HLD_SOURCE_DIR "/Protocol.ini"));
    QStringList out = describe(lib.protocols.mid(0, count), lib.names.mid(0, count));
    for (const QString& c : changes) {
        const QString key = c.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        qsizetype at = 0;
        while (at < out.size() && !out.at(at).startsWith(key)) ++at;
        if (at == out.size()) qFatal("no field %s", qPrintable(key));
        out[at] = c;
        if (key.endsWith(QLatin1String(":name="))) out[at - 1] = QString(c).replace(QLatin1String(":name="), QLatin1String(":item="));
    }
    return out;
}

QStringList comboItems(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// Answers every message box (OK) and every warning the panel shows,
// noting "<heading>: <text>" or the warning's text.
std::unique_ptr<vok_test::ModalResponder> noteMessages(QStringList* shown)
{
    return std::make_unique<vok_test::ModalResponder>([shown](QWidget* w) {
        QStringList texts;
        for (const char* label : {"Label1", "Label2"})
            if (auto* l = w->findChild<QLabel*>(QLatin1String(label))) texts << l->text();
        if (texts.isEmpty())
            for (const QLabel* l : w->findChildren<QLabel*>())
                if (!l->text().isEmpty()) texts << l->text();
        *shown << texts.join(QStringLiteral(": "));
        return serial1_test::pressIfEnabled(w, "OKBtn") || serial1_test::pressIfEnabled(w, "OK");
    });
}

} // namespace

class TestHldProtocolFile : public QObject, public serial1_test::SerialPanelFixture<HldUnit> {
    Q_OBJECT

private slots:
    void initTestCase() { loadPlugin("hld.vok"); }
    void init()
    {
        openPort(kCom);
        QVERIFY(vok_test::writeBytes(THLDFrm::ProtocolFilePath(), good()));
    }
    void cleanup()
    {
        m_responder.reset();
        serial1_test::closeModals();
        tearDown();
        m_clock.reset();
    }

    // The panel shown with the good library, then shown again after the
    // file was replaced.
    void reloadRefusesOrReads_data();
    void reloadRefusesOrReads();
    // A file refused when the panel is first shown leaves it the built-in
    // protocol alone, and the user is told.
    void refusedAtStartGivesTheBuiltInProtocol();

private:
    THLDFrm* connectedPanel();
    QStringList shownLibrary(THLDFrm* panel) const { return describe(panel->protocols(), comboItems(panel->CS_Protocol)); }
    // The protocol editor stores its working protocol as "Studio TV".
    void storeNewProtocol(THLDFrm* panel);
    // Lines the unit heard that are not queries.
    QStringList writesHeard() const;

    std::unique_ptr<serial1_test::PanelClock> m_clock;
    std::unique_ptr<vok_test::ModalResponder> m_responder;
    QStringList m_messages;
    QStringList m_heard;
};

THLDFrm* TestHldProtocolFile::connectedPanel()
{
    m_messages.clear();
    m_heard.clear();
    m_responder = noteMessages(&m_messages);
    attachUnit();
    connect(m_unit, &SimUnit::lineReceived, this, [this](const QString& l) { m_heard << l; });
    return hld_test::connectedHld(m_clock, m_unit, kCom, m_panel);
}

QStringList TestHldProtocolFile::writesHeard() const
{
    QStringList out;
    for (const QString& l : m_heard)
        if (!l.endsWith(QLatin1Char('?'))) out << l;
    return out;
}

void TestHldProtocolFile::storeNewProtocol(THLDFrm* panel)
{
    panel->PageControl->setTabVisible(panel->PageControl->indexOf(panel->TS_Protocol), true);
    panel->PageControl->setCurrentWidget(panel->TS_Protocol);
    auto* mht = panel->TS_Protocol->findChild<QLineEdit*>(QStringLiteral("MHT"));
    QVERIFY(mht);
    mht->setText(QStringLiteral("90"));
    emit mht->textEdited(mht->text());
    emit mht->editingFinished();
    serial1_test::press(panel->TS_Protocol, "PE_SaveAsBtn");
    panel->ProtocolPage->PE_EditName->setText(QStringLiteral("Studio TV"));
    serial1_test::press(panel->TS_Protocol, "PE_SaveBtn");
}

void TestHldProtocolFile::reloadRefusesOrReads_data()
{
    vok_test::addBadFileColumns();
    // Where the library read differs from the good one: "<n>:<key>=<value>";
    // "count=<n>" when it holds only the first n protocols.
    QTest::addColumn<QStringList>("changes");
    for (const vok_test::BadFile& d : vok_test::damagedCopies(good())) {
        // A file cut anywhere is read as far as it goes: the row below cuts
        // inside a section, where it shows.
        if (qstrcmp(d.name, "cut in half") == 0) continue;
        // No section at all: the built-in protocol alone, no word (it is the
        // good file's first).
        const bool empty = qstrcmp(d.name, "empty") == 0;
        QTest::newRow(d.name) << d.bytes << d.hugeSize << (d.usable || empty)
                              << (empty ? QStringList{"count=1"} : QStringList());
    }
    const QByteArray cut = good().left(good().indexOf("DeviceData=5,0\r\nCharData=7,0\r\n") + 30);
    QTest::newRow("cut inside a section")
        << cut << qint64(0) << true
        << QStringList{"count=3", "3:OnesCount=22,66,0,0", "3:ZeroesCount=22,22,0,0", "3:EndCount=22,100,0,0",
                       "3:SyncSequence=250,0,81,176,0,0,0,0,0,0,0,0", "3:RepeatSequence=250,0,91,88,22,132,0,0,0,0,0,0"};
    const QByteArray longName = "Space Coded 24" + QByteArray(300000, 'x');
    QTest::newRow("overlong section name")
        << goodWith("[Space Coded 24]", "[" + longName + "]") << qint64(0) << true
        << QStringList{"2:name=" + QString::fromLatin1(longName.left(31)), "2:item=" + QString::fromLatin1(longName)};
    QTest::newRow("overlong list") << goodWith("OnesCount=20,60,0,0", "OnesCount=20,60,0,0" + QByteArray(300000, ','))
                                   << qint64(0) << true << QStringList();
    QTest::newRow("wrong type") << goodWith("ProtocolID=2\r\n", "ProtocolID=two\r\n") << qint64(0) << true
                                << QStringList{"2:ProtocolID=1"};
    QTest::newRow("list item no number") << goodWith("OnesCount=20,60,0,0", "OnesCount=20,sixty,0,0") << qint64(0) << true
                                         << QStringList{"2:OnesCount=20,66,0,0"};
    // Values are kept in 16 bits; a number beyond any integer is none.
    QTest::newRow("out of range") << goodWith("Flags=12288", "Flags=70000").replace("ProtocolID=10", "ProtocolID=99999999999")
                                  << qint64(0) << true << QStringList{"8:Flags=4464", "10:ProtocolID=1"};
    // The list ends at the line break; its missing values read as 0.
    QTest::newRow("CR LF injected into a list")
        << goodWith("SyncSequence=250,0,91,176,0", "SyncSequence=250,0,91,\r\n176,0") << qint64(0) << true
        << QStringList{"1:SyncSequence=250,0,91,0,0,0,0,0,0,0,0,0"};
    QTest::newRow("path-like section name") << goodWith("[Space Coded 24]", "[..\\..\\ini\\vok.ini]") << qint64(0) << true
                                            << QStringList{"2:name=..\\..\\ini\\vok.ini"};
}

void TestHldProtocolFile::reloadRefusesOrReads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, hugeSize);
    QFETCH(bool, usable);
    QFETCH(QStringList, changes);
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    const QStringList before = shownLibrary(panel);
    QCOMPARE(before, expectedLibrary(10, {}));

    const QString path = THLDFrm::ProtocolFilePath();
    QVERIFY(vok_test::writeBadFile(path, bytes, hugeSize));
    const auto disk = vok_test::folderSnapshot(QFileInfo(path).absolutePath());
    panel->hide();
    panel->show();
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("SRQ:") >= 1; }, 20000));
    QVERIFY(m_clock->run(1000));

    if (usable) {
        QCOMPARE(m_messages, QStringList());
        int count = 10;
        if (!changes.isEmpty() && changes.first().startsWith("count=")) count = changes.takeFirst().mid(6).toInt();
        QCOMPARE(shownLibrary(panel), expectedLibrary(count, changes));
    } else {
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().startsWith("Protocol Library: \"Protocol.ini\" cannot be loaded: "), qPrintable(m_messages.first()));
        QCOMPARE(shownLibrary(panel), before);
        // Nor does the protocol editor write into it.
        storeNewProtocol(panel);
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages.last(), QString("The protocol library could not be written"));
    }
    QCOMPARE(writesHeard(), QStringList());
    QCOMPARE(vok_test::folderSnapshot(QFileInfo(path).absolutePath()), disk);
}

void TestHldProtocolFile::refusedAtStartGivesTheBuiltInProtocol()
{
    const QString path = THLDFrm::ProtocolFilePath();
    QVERIFY(vok_test::writeBytes(path, vok_test::damagedCopies(good()).at(2).bytes));   // binary
    const auto disk = vok_test::folderSnapshot(QFileInfo(path).absolutePath());
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    QCOMPARE(m_messages, QStringList{"Protocol Library: \"Protocol.ini\" cannot be loaded: it is not a text file."});
    QCOMPARE(shownLibrary(panel), describe(LoadProtocols(QString()).protocols, {"NEC Protocol"}));
    QCOMPARE(writesHeard(), QStringList());
    QCOMPARE(vok_test::folderSnapshot(QFileInfo(path).absolutePath()), disk);
}

VOK_TEST_MAIN(TestHldProtocolFile)
} // namespace tst_hldprotocolfile

#include "tst_hldprotocolfile.moc"
