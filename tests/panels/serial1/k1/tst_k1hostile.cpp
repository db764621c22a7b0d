// What only the K1 shows of what its unit says: the base code and firmware
// of its version reply, the serial number (also handed to the launcher),
// the settings string behind the pages' lists and buttons, and the unit's
// refusal of a firmware upload in its message box. Whatever the unit sends
// there is shown as it came (read in upper case, cut where the reply layout
// cuts) and never read as markup; a settings digit a field cannot take
// leaves that field as it was, and nothing is written to the unit.
#include "framework/tdevice/vokmessages.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "panels/serial1/k1/k1.h"
#include "sim/models/k1.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include "common/hostiletexts.h"
#include "common/modal.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_k1hostile {

namespace {
const int kCom = 44;
}

class TestK1Hostile : public QObject, public serial1_test::SerialPanelFixture<K1Unit> {
    Q_OBJECT
private slots:
    void initTestCase() { loadPlugin("K1Mixer.vok"); }
    void init() { openPort(kCom); }
    void cleanup()
    {
        serial1_test::closeModals();
        tearDown();
        m_clock.reset();
    }

    void ownFieldsShownAsText_data() { vok_test::addHostileTextRows(); }
    void ownFieldsShownAsText();

private:
    std::unique_ptr<serial1_test::PanelClock> m_clock;
};

void TestK1Hostile::ownFieldsShownAsText()
{
    QFETCH(QString, text);
    const QString upper = text.toUpper();
    attachUnit();
    m_unit->firmware = text.toLatin1();
    m_unit->serial = text.toLatin1();
    m_clock = std::make_unique<serial1_test::PanelClock>(200);
    auto* panel = new TK1Frm(nullptr, false, m_clock->clock());
    m_panel = panel;
    serial1_test::showAndConnect(panel, "Studio 2 Mixer", kCom);
    m_clock->follow(panel->engine(), m_unit);
    QVERIFY(m_clock->runUntil([this] { return m_unit->countReceived("SRQ:") > 0; }, 15000));

    for (QLabel* l : {panel->BasecodeLabel, panel->FirmwareLabel, panel->SerialLabel}) QCOMPARE(l->textFormat(), Qt::PlainText);
    QCOMPARE(panel->BasecodeLabel->text(), QString("B120"));
    QCOMPARE(panel->FirmwareLabel->text(), upper);
    // Seven characters of serial number, never past the reply's end.
    QCOMPARE(panel->SerialLabel->text(), "QV" + upper.left(7));
    QCOMPARE(m_launcher->texts(WM_SERIALNUMBER), QStringList{upper.left(7)});

    // The settings string: each leading digit its field takes is shown, the
    // first character that is no digit ends it, and the rest stay.
    const QString good = panel->SettingsString();
    QCOMPARE(good, QString::fromLatin1(m_unit->settings));
    m_unit->settings = text.toLatin1();
    const int polls = m_unit->countReceived("SRQ:");
    QVERIFY(serial1_test::pressIfEnabled(panel, "ReloadSettingsButton"));
    QVERIFY(m_clock->runUntil([&] { return m_unit->countReceived("SRQ:") > polls; }, 15000));
    QString expected = good;
    for (int i = 0; i < K1Unit::FieldCount && i < upper.size() && upper.at(i).isDigit(); ++i)
        if (upper.at(i).digitValue() < K1Unit::fieldSize(i)) expected[i] = upper.at(i);
    QCOMPARE(panel->SettingsString(), expected);

    // A refused firmware upload shows the unit's words in its message box.
    const QString path = QDir(qEnvironmentVariable("VOK_TEST_TMP")).filePath("K1-v3.dwn");
    QVERIFY(serial1_test::writeFile(path, QByteArray(600, 'F')));
    m_unit->refuseDownload = true;
    m_unit->refusal = "NAK" + text.toLatin1();
    serial1_test::chooseFirmwareFile(path);
    QVERIFY(serial1_test::pressIfEnabled(panel, "UpdateFirmwareButton"));
    QString shown;
    vok_test::answerModal([&](QWidget* box) {
        auto* label = box->findChild<QLabel*>("Label2");
        shown = label->textFormat() == Qt::PlainText ? label->text() : QStringLiteral("not plain");
        serial1_test::press(box, "OKBtn");
    });
    QVERIFY(m_clock->runUntil([&] { return !shown.isEmpty(); }, 15000));
    QCOMPARE(shown, "The device has responded with 'NAK" + upper + "'.");

    for (const char* write : {"WSU:", "DSU:", "WSN:"}) QCOMPARE(m_unit->countReceived(write), 0);
}

VOK_TEST_MAIN(TestK1Hostile)
} // namespace tst_k1hostile

#include "tst_k1hostile.moc"
