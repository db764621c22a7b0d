// The HLD utility against what it cannot trust: code-set and setup files
// that are not what they claim (loaded through "Load" and "Load All", as the
// user does) and hostile identity replies from the unit. A file it cannot
// use is refused with a message naming it; nothing goes to the unit, no slot
// changes and the file stays as it was. What the unit sends is shown as it
// came, never read as markup.
#include "panels/hld/hldfiles.h"
#include "panels/hld/hldmon.h"
#include "sim/models/hld.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "panels/hld/hldrig.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include "common/badfiles.h"
#include "common/filebytes.h"
#include "common/hostiletexts.h"
#include "common/vokqtest.h"

#include <cstring>

namespace tst_hldbadinput {

namespace {

using hld_test::sent;

// COM number opened for each test, distinct from the 71 used by the main HLD tests.
const int kCom = 74;

QByteArray golden(const char* name) { return vok_test::fileBytes(QStringLiteral(HLD_TEST_DIR "/golden/") + QLatin1String(name)); }

// Joins the non-empty texts of all labels in a window, used to read what a message box says.
QString shownText(QWidget* window)
{
    QStringList parts;
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (!l->text().isEmpty()) parts << l->text();
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestHldBadInput : public QObject, public serial1_test::SerialPanelFixture<HldUnit> {
    Q_OBJECT

private slots:
    void initTestCase() { loadPlugin("hld.vok"); }
    void init() { openPort(kCom); }
    void cleanup()
    {
        // Any dialog still open from a failed row is closed before the panel is torn down.
        serial1_test::closeModals();
        tearDown();
        m_clock.reset();
    }

    void badFilesSendNothing_data();
    void badFilesSendNothing();
    void hostileIdentityShownAsText_data();
    void hostileIdentityShownAsText();

private:
    THLDFrm* connectedPanel();
    bool runUntil(const std::function<bool()>& done, int maxMs = 20000) { return m_clock->runUntil(done, maxMs); }
    std::unique_ptr<serial1_test::PanelClock> m_clock;
};

// Builds the panel through hld_test::connectedHld, with m_panel as the holder. The unit's records
// are cleared, so sent() sees only what the test caused; nullptr means the panel never connected.
THLDFrm* TestHldBadInput::connectedPanel()
{
    if (!m_unit) attachUnit();
    return hld_test::connectedHld(m_clock, m_unit, kCom, m_panel);
}

void TestHldBadInput::badFilesSendNothing_data()
{
    // Rows for the code-set file ("Load" into slot 5) and the setup file
    // ("Load All"); usable rows load what the good file holds.
    QTest::addColumn<QString>("button");
    // Adds the bytes, huge-size and usable columns that the row lambda fills after the button.
    vok_test::addBadFileColumns();
    const struct {
        const char* button;
        const char* kind;
        QByteArray good;
    } files[] = {{"CS_LoadBtn", "irc", golden("livingroom.irc")}, {"LoadCfgBtn", "cfg", golden("four-tv.cfg")}};
    for (const auto& f : files) {
        // Row names read "kind: damage", e.g. "cfg: wrong type".
        const auto row = [&](const char* name, const QByteArray& bytes, qint64 huge, bool usable) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(f.kind), QLatin1String(name))))
                << QString::fromLatin1(f.button) << bytes << huge << usable;
        };
        for (const vok_test::BadFile& d : vok_test::damagedCopies(f.good)) row(d.name, d.bytes, d.hugeSize, d.usable);
        const QByteArray& g = f.good;
        // 300000 'x' characters appended to the description still load. The check accepts
        // "LIVINGROOM TVxxxxxxx", which is 13 + 7 = 20 characters.
        row("overlong line", QByteArray(g).replace("Description=LIVINGROOM TV", "Description=LIVINGROOM TV" + QByteArray(300000, 'x')), 0, true);
        // The letter O replaces a zero in a number, so the value is no longer numeric and the file
        // is refused.
        row("wrong type", QByteArray(g).replace("DeviceID=260", "DeviceID=26O"), 0, false);
        row("button code out of range", QByteArray(g).replace("PowerOn=true,true,false,23", "PowerOn=true,true,false,300"), 0, false);
        row("list value out of range", QByteArray(g).replace("OnesCount=22,66,0,0", "OnesCount=22,66000,0,0"), 0, false);
        // The list ends at the line break; its missing values read as 0.
        row("CR LF injected into a list", QByteArray(g).replace("OnesCount=22,66,0,0", "OnesCount=22,\r\n66,0,0"), 0, true);
        row("path-like description", QByteArray(g).replace("Description=LIVINGROOM TV", "Description=..\\..\\ini\\vok.ini"), 0, true);
    }
    const QByteArray cfg = golden("four-tv.cfg");
    // A setup file with only its [Globals] section is refused.
    QTest::newRow("cfg: only Globals") << "LoadCfgBtn" << QByteArray("[Globals]\r\nTV1Mapping=1\r\n") << qint64(0) << false;
    QTest::newRow("cfg: mapping out of range") << "LoadCfgBtn" << QByteArray(cfg).replace("TV1Mapping=2", "TV1Mapping=-1")
                                               << qint64(0) << false;
    QTest::newRow("cfg: power-on delay no number") << "LoadCfgBtn"
                                                   << QByteArray(cfg).replace("PowerOnDelay=7", "PowerOnDelay=1e9")
                                                   << qint64(0) << false;
}

void TestHldBadInput::badFilesSendNothing()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, hugeSize);
    QFETCH(bool, usable);
    const bool all = button == QLatin1String("LoadCfgBtn");
    const QString path = QDir(qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath())).filePath(all ? "bad.cfg" : "bad.irc");
    QVERIFY(vok_test::writeBadFile(path, bytes, hugeSize));
    // The original bytes are kept to prove the file is untouched. A huge file is not read back;
    // only its size is compared.
    const QByteArray onDisk = hugeSize > 0 ? QByteArray() : vok_test::fileBytes(path);

    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    panel->PageControl->setCurrentWidget(panel->TS_CodeSet);
    // Slot 5 is selected, so "Load" targets it; "Load All" is checked against slot 0.
    panel->CS_CodeSetBox->setCurrentIndex(5);
    // Snapshot of all ten slots, compared byte for byte after a refused load.
    const std::array<CodeSetSlot, 10> before = panel->codeSets();
    QString message;
    // The file dialog gets the path and OK. Only for an unusable file is a second modal expected,
    // the message box, whose text is captured and dismissed.
    serial1_test::onNextModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        serial1_test::press(dlg, "OK");
        if (!usable)
            serial1_test::onNextModal([&](QWidget* box) {
                message = shownText(box);
                serial1_test::press(box, "OK");
            });
    });
    serial1_test::press(panel, qPrintable(button));
    // 1500 ms on the panel clock gives a usable load time to send its lines to the unit.
    QVERIFY(m_clock->run(1500));
    if (usable) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QVERIFY(!sent(m_unit).isEmpty());
        const QString description = panel->codeSets()[all ? 0 : 5].description();
        QVERIFY2(description == "LIVINGROOM TV" || description == "LIVINGROOM TVxxxxxxx" || description == "..\\..\\ini\\vok.ini",
                 qPrintable(description));
    } else {
        QVERIFY2(message.contains(all ? "\"bad.cfg\" cannot be loaded: " : "\"bad.irc\" cannot be loaded: "),
                 qPrintable(message));
        QCOMPARE(sent(m_unit), QStringList());
        // A refused file must leave every slot exactly as it was.
        QVERIFY(std::memcmp(&before, &panel->codeSets(), sizeof before) == 0);
        if (hugeSize > 0) QCOMPARE(QFileInfo(path).size(), hugeSize);
        else QCOMPARE(vok_test::fileBytes(path), onDisk);
    }
}

void TestHldBadInput::hostileIdentityShownAsText_data() { vok_test::addHostileTextRows(); }

void TestHldBadInput::hostileIdentityShownAsText()
{
    QFETCH(QString, text);
    attachUnit();
    // The same hostile text is given as identity, firmware version and serial number.
    m_unit->uid = text.toLatin1();
    m_unit->version = text.toLatin1();
    m_unit->serial = text.toLatin1();
    THLDFrm* panel = connectedPanel();
    QVERIFY(panel);
    QVERIFY(m_clock->run(500));
    const auto shown = [panel](const char* name) { return panel->findChild<QLabel*>(QLatin1String(name)); };
    // Each label must be in plain-text format, so markup in the reply shows literally.
    for (const char* name : {"UIDCap", "FirmwareCap", "SerialNumberCap"}) QCOMPARE(shown(name)->textFormat(), Qt::PlainText);
    // Replies are read in upper case, each field up to its comma.
    const QString field = text.toUpper().section(',', 0, 0);
    QCOMPARE(shown("UIDCap")->text(), "ID: " + field);
    QCOMPARE(shown("FirmwareCap")->text(), "Firmware: " + field);
    // The serial label is "QV" followed by the first seven characters of the reply in upper case.
    QCOMPARE(shown("SerialNumberCap")->text(), "Serial: QV" + text.toUpper().left(7));
}

VOK_TEST_MAIN(TestHldBadInput)
} // namespace tst_hldbadinput

#include "tst_hldbadinput.moc"
