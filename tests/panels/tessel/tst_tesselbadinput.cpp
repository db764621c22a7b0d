// The TESSEL panel against what it cannot trust: a preset file that is not
// what it claims (no text, presets cut short, values the page cannot take,
// names that are no text) and hostile identity replies. A preset it cannot
// use sends no band and says why; a file that is no text is neither read nor
// written; what the unit sends is shown as it came.
#include "tesselfixture.h"

#include "framework/debug/debugfrm.h"
#include "panels/tessel/tesselpresets.h"
#include "platform/store/inifile.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include "common/badfiles.h"
#include "common/filebytes.h"
#include "common/hostiletexts.h"
#include "common/vokqtest.h"

namespace tst_tesselbadinput {

namespace {
QString presetFile() { return tessel_test::TesselFixture::dataFolder() + "/TesselEq.ini"; }
QByteArray goldenPresets() { return vok_test::fileBytes(QStringLiteral(TESSEL_GOLDEN_DIR "/TesselEq.golden.ini")); }
} // namespace

class TestTesselBadInput : public QObject, public tessel_test::TesselFixture {
    Q_OBJECT

private slots:
    void initTestCase() { setUpHome(); }
    void init() { freshPort(59); }
    void cleanup() { closeAll(); }

    void badPresetFilesSendNothing_data();
    void badPresetFilesSendNothing();
    void hostileIdentityShownAsText_data();
    void hostileIdentityShownAsText();
};

void TestTesselBadInput::badPresetFilesSendNothing_data()
{
    // The unit's EQ is "Treble Boost" (kept whole in every row), so that no
    // recalled preset is written; "Bass Boost" is chosen.
    vok_test::addBadFileColumns();
    QTest::addColumn<QString>("said");   // the warning, or the debug log line for a file that is no text
    const QByteArray good = goldenPresets();
    for (const vok_test::BadFile& f : vok_test::damagedCopies(good)) {
        const QByteArrayView name(f.name);
        // Half the file still holds the first two presets whole.
        const bool whole = f.usable || name == "cut in half";
        QTest::newRow(f.name) << f.bytes << f.hugeSize << whole
                              << (whole || name == "empty" ? QString()
                                  : name == "huge"        ? QStringLiteral("it holds 52428800 bytes")
                                                          : QStringLiteral("\"TesselEq.ini\" cannot be loaded: it is not a text file."));
    }
    const auto row = [&good](const char* name, const char* from, const QByteArray& to, const char* said) {
        QVERIFY(good.contains(from));
        QTest::newRow(name) << QByteArray(good).replace(from, to) << qint64(0) << false << QString::fromLatin1(said);
    };
    row("cut inside a preset", "Gain3=0\r\nGain4=0\r\nGain5=0\r\nCoeff1=000000EC", "Coeff1=000000EC",
        "The preset \"Bass Boost\" in TesselEq.ini cannot be used: it has no Gain3; the file is incomplete.");
    row("frequency out of range", "Freq2=1000\r\nFreq3=2000", "Freq2=99999\r\nFreq3=2000",
        "The preset \"Bass Boost\" in TesselEq.ini cannot be used: the frequency of band 2 is \"99999\"; it must lie "
        "between 20 and 20000 Hz.");
    row("negative bandwidth", "Band1=1.0\r\nBand2=1.0\r\nBand3=1.0\r\nBand4=1.0\r\nBand5=1.0\r\nGain1=5",
        "Band1=-1.0\r\nBand2=1.0\r\nBand3=1.0\r\nBand4=1.0\r\nBand5=1.0\r\nGain1=5",
        "The preset \"Bass Boost\" in TesselEq.ini cannot be used: the bandwidth of band 1 is \"-1.0\"; it must lie "
        "between 0.1 and 2 octaves.");
    row("gain a word", "Gain1=5", "Gain1=loud",
        "The preset \"Bass Boost\" in TesselEq.ini cannot be used: the gain of band 1 is \"....\"; it must lie between "
        "-24 and 12 dB.");
}

void TestTesselBadInput::badPresetFilesSendNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, hugeSize);
    QFETCH(bool, usable);
    QFETCH(QString, said);
    QDir().mkpath(dataFolder());
    QVERIFY(vok_test::writeBadFile(presetFile(), bytes, hugeSize));
    const QByteArray onDisk = hugeSize > 0 ? QByteArray() : vok_test::fileBytes(presetFile());
    openOnClock({"model=430"});
    const tessel::EqPreset treble = tessel::ReadEqPreset(TIniFile(QStringLiteral(TESSEL_GOLDEN_DIR "/TesselEq.golden.ini")),
                                                         "Treble Boost");
    for (int b = 0; b < 5; ++b) m_unit->eqWords[b] = treble.Bands[b].Coeff.toLatin1();
    QVERIFY(normalOnClock());
    QComboBox* list = m_t->Eq.EQPresetComboBox;
    for (int i = 0; i < list->count(); ++i) QVERIFY(!list->itemText(i).contains(QChar::ReplacementCharacter));

    QStringList shown;
    const int bass = list->findText("Bass Boost");
    if (bass >= 0) {
        if (!usable)
            serial1_test::onNextModal([&shown](QWidget* box) {
                shown << box->findChild<QLabel*>("Label2")->text();
                serial1_test::press(box, "OKBtn");
            });
        list->setCurrentIndex(bass);
        m_t->EQPresetComboBoxChange();
    }
    QVERIFY(quietOnClock());
    const bool sent = m_unit->receivedBytes().contains("F01:");
    QCOMPARE(sent, usable);
    if (!usable && bass >= 0) {
        QCOMPARE(shown.size(), 1);
        if (said.contains("...."))
            QVERIFY2(shown.first().startsWith(said.section("....", 0, 0)), qPrintable(shown.first()));
        else QCOMPARE(shown.first(), said);
        QCOMPARE(list->currentText(), QString("Treble Boost"));   // the list keeps what the page shows
    } else if (!usable && !said.isEmpty()) {
        const QStringList logged = m_t->DebugForm->Lines().filter(said);
        QVERIFY2(!logged.isEmpty(), qPrintable(said));
    }
    if (!usable) {
        // The file keeps its bytes (an empty one gains the built-in presets).
        if (hugeSize > 0) QCOMPARE(QFileInfo(presetFile()).size(), hugeSize);
        else if (!onDisk.isEmpty()) QCOMPARE(vok_test::fileBytes(presetFile()), onDisk);
    }
}

void TestTesselBadInput::hostileIdentityShownAsText_data() { vok_test::addHostileTextRows(); }

void TestTesselBadInput::hostileIdentityShownAsText()
{
    QFETCH(QString, text);
    offline();
    feed("VER:", "VER:" + text);
    feed("SER:", "SER:" + text);
    QCOMPARE(m_t->lblFirmware->text(), text);
    QCOMPARE(m_t->lblSerial->text(), text);
    for (QLabel* l : {m_t->lblFirmware, m_t->lblSerial}) QCOMPARE(l->textFormat(), Qt::PlainText);
}

VOK_TEST_MAIN(TestTesselBadInput)
} // namespace tst_tesselbadinput

#include "tst_tesselbadinput.moc"
