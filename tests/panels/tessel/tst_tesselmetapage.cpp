// The TESSEL Dolby metadata pages on the panel: the replies handed to the
// dispatcher show on the page of the input's format (the other tab hidden,
// both hidden for PCM), "DM2:" follows only an accepted "DDM:", the gain
// readouts from the status reply and from "DM2:", the decoder version, the
// refresh buttons, the blink of the Dolby buttons, and the printed report
// read back from its PDF. Screenshots of both pages.
#include "panels/tessel/tesselmetapage.h"
#include "tesselfixture.h"

#include "framework/controls/skin/zcfancybutton.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include "common/printedreport.h"
#include "common/textfit.h"
#include "common/vokqtest.h"

namespace tst_tesselmetapage {

namespace {

// A status reply on a Dolby input: input code, programme and the two profiles.
QString dolbyStatus(int code, int programme, int rf, int line)
{
    return QStringLiteral("SRQ:010101000D%1,%2%3%4")
        .arg(code, 2, 16, QLatin1Char('0'))
        .arg(programme, 1, 16)
        .arg(rf, 2, 16, QLatin1Char('0'))
        .arg(line, 2, 16, QLatin1Char('0'))
        .toUpper();
}

const QString kPcmStatus = QStringLiteral("SRQ:010101000N00,00000");

} // namespace

class TestTesselMetaPage : public QObject, public tessel_test::TesselFixture {
    Q_OBJECT
private slots:
    void initTestCase() { setUpHome(); }
    void init() { freshPort(57); }
    void cleanup() { closeAll(); }

    void tabFollowsTheFormat_data();
    void tabFollowsTheFormat();
    void secondSetOnlyAfterAnAcceptedFirst();
    void gainReadoutsFromStatusThenMetadata();
    void decoderVersionAndRefresh();
    void dolbyButtonsBlinkFromDark();
    void reportPrinted_data();
    void reportPrinted();
    void noReportForPcm();
    void screenshots();

private:
    // A panel without a unit that reads firmware 3.20 and has had this status.
    void offlineWith(const QString& status);
    QString text(const char* name) const { return m_t->metaPages()->label(name)->text(); }
    // A button of either page, shown or not, clicked.
    void click(const QString& name)
    {
        auto* b = m_t->findChild<TzcFancyButton*>(name);
        QVERIFY2(b, qPrintable(name));
        emit b->clicked();
    }
    bool tabShown(const char* page) const
    {
        return m_t->PageControl->isTabVisible(m_t->PageControl->indexOf(m_t->findChild<QWidget*>(page)));
    }
};

void TestTesselMetaPage::offlineWith(const QString& status)
{
    offline();
    feed("UID:", "UID:PV-430-AA8000");
    feed("VER:", "VER:3.20");
    feed("SER:", "SER:004711");
    m_t->engine()->clearQueue();
    feed("SRQ:", status);
    m_t->engine()->clearQueue();
}

void TestTesselMetaPage::tabFollowsTheFormat_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("dolbyE");
    QTest::addColumn<bool>("dolbyD");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::newRow("Dolby E 24 bit, programme 1") << dolbyStatus(0x04, 1, 0, 0) << true << false << "lblpgm_cfg"
                                                 << "5.1 + 2x1";
    QTest::newRow("Dolby Digital 32 bit") << dolbyStatus(0x00, 0, 0, 0) << false << true << "lblcmod_dd"
                                          << "2/0 (L,R)";
    QTest::newRow("PCM data on the Dolby input") << dolbyStatus(0x07, 0, 0, 0) << false << false << "lblcmod_dd"
                                                 << "";
}

void TestTesselMetaPage::tabFollowsTheFormat()
{
    QFETCH(QString, status);
    QFETCH(bool, dolbyE);
    QFETCH(bool, dolbyD);
    QFETCH(QString, label);
    QFETCH(QString, value);
    offlineWith(dolbyStatus(0x00, 0, 0, 0));
    // Left on the Dolby Digital page, the input changes.
    feed("DDM:", "DDM:0D03430B");
    m_t->PageControl->setCurrentWidget(m_t->findChild<QWidget*>("tsDolbyD"));
    feed("SRQ:", status);
    feed("DDM:", "DDM:0D03430B");
    QCOMPARE(tabShown("tsDolbyE"), dolbyE);
    QCOMPARE(tabShown("tsDolbyD"), dolbyD);
    if (!dolbyE && !dolbyD) QCOMPARE(m_t->PageControl->currentWidget(), m_t->Main);
    else QCOMPARE(text(label.toLatin1()), value);
    QCOMPARE(m_t->engine()->queue(), QStringList{"DM2:"});
}

void TestTesselMetaPage::secondSetOnlyAfterAnAcceptedFirst()
{
    offlineWith(dolbyStatus(0x04, 1, 0, 0));
    feed("DDM:", "DDM:0D03430B");
    const QString before = text("lblpgm_cfg");
    feed("DDM:", "ERR:");
    QCOMPARE(m_t->engine()->queue(), QStringList{"DDM:"});   // left to its time-out
    QCOMPARE(text("lblpgm_cfg"), before);
    feed("DM2:", "DDM:0000");
    QCOMPARE(m_t->engine()->queue(), QStringList{"DM2:"});
    // Firmware 2.00 asks for no second set.
    feed("VER:", "VER:2.00");
    feed("DDM:", "DDM:0D03430B");
    QCOMPARE(m_t->engine()->queue(), QStringList{});
}

void TestTesselMetaPage::gainReadoutsFromStatusThenMetadata()
{
    // Before any "DM2:" the status reply's words are profile names.
    offlineWith(dolbyStatus(0x04, 1, 0x03, 0x40));
    QCOMPARE(text("lblcompr1"), QString("Music Standard"));
    QCOMPARE(text("lbldynrng1_dd"), QString("Reserved"));
    // "DM2:" flags both words present: gains, also for later status words.
    feed("DM2:", "DM2:00000000" "60F0E0");
    QCOMPARE(text("lblcompr1"), QString("0.500 (-6.02 dB)"));
    QCOMPARE(text("lblcompr1_dd"), QString("0.500 (-6.02 dB)"));
    QCOMPARE(text("lbldynrng1"), QString("0.500 (-6.02 dB)"));
    feed("SRQ:", dolbyStatus(0x04, 1, 0x20, 0x40));
    QCOMPARE(text("lblcompr1"), QString("3.999 (+12.04 dB)"));
    QCOMPARE(text("lbldynrng1"), QString("3.999 (+12.04 dB)"));
    // Programme 2: the downmix levels but not the programme-1 values.
    feed("SRQ:", dolbyStatus(0x04, 2, 0x20, 0x40));
    feed("DM2:", "DM2:C0008E8E1F0000");
    QCOMPARE(text("lblltrtcmixlev"), QString("0.841 (-1.5 dB)"));
    QCOMPARE(text("lbldmixmod"), QString());
    QVERIFY(!m_t->metaPages()->label("lbldmixmod_caption")->isEnabled());
    QCOMPARE(text("lblhpfon"), QString("Enabled"));
    QCOMPARE(text("lblsur90on"), QString());
}

void TestTesselMetaPage::decoderVersionAndRefresh()
{
    offlineWith(dolbyStatus(0x04, 1, 0, 0));
    feed("DDV:", "DDV:1A04");
    QCOMPARE(m_t->lblDolbyFirmware->text(), QString("1.10.0.4"));
    QCOMPARE(m_t->Label36->text(), QString("V1.10.0.4"));
    m_t->engine()->clearQueue();
    click("zDolbyDMetaRefresh");
    click("zDolbyEMetaRefresh");
    QCOMPARE(m_t->engine()->queue(), (QStringList{"DDM:", "DDM:"}));
}

void TestTesselMetaPage::dolbyButtonsBlinkFromDark()
{
    // A Dolby input with the channels view off: M+S blinks every 250 ms.
    offlineWith(dolbyStatus(0x04, 1, 0, 0));
    QVERIFY(m_t->channelsBlink());
    QStringList faces;
    for (int i = 0; i < 4; ++i) {
        m_clock->clock()->advance(250);
        faces << m_t->zMS->property("glyph").toString();
    }
    QVERIFY(faces[0] != faces[1]);
    QCOMPARE(faces[0], faces[2]);
    QCOMPARE(faces[1], faces[3]);
    QVERIFY(faces.contains("imageOn_dolby"));
    QVERIFY(faces.contains("imageOff"));
}

void TestTesselMetaPage::reportPrinted_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("ddm");
    QTest::addColumn<QString>("dm2");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("some");   // folded lines expected among the printed ones
    QTest::newRow("Dolby E from the other page's button")
        << dolbyStatus(0x04, 1, 0, 0) << "DDM:0D03430B" << "DM2:22458EE61F0000" << "zcDolbyDPrintBtn" << 4 + 32
        << QStringList{"Dolby E Common Metadata", "Program Configuration: 5.1 + 2x1", "Frame Rate: 25 fps",
                       "Dolby E Program 1 AC-3 Metadata", "Mixing Level: 85 dB SPL",
                       "Preferred Downmix: Not available", "DC Filter: Enabled"};
    QTest::newRow("Dolby Digital") << dolbyStatus(0x00, 0, 0, 0) << "DDM:0400F40B" << "DM2:C2458EE61F0000"
                                   << "zcDolbyDPrintBtn" << 4 + 23
                                   << QStringList{"Dolby Digital Metadata", "Bit Depth: 24 bit",
                                                  "Mixing Level: Not available", "Preferred Downmix: Lo/Ro",
                                                  "Dolby Surround EX Mode: Surround EX"};
}

void TestTesselMetaPage::reportPrinted()
{
    QFETCH(QString, status);
    QFETCH(QString, ddm);
    QFETCH(QString, dm2);
    QFETCH(QString, button);
    QFETCH(int, lines);
    QFETCH(QStringList, some);
    offlineWith(status);
    feed("DDM:", ddm);
    feed("DM2:", dm2);
    vok_test::PrintedReport printer;
    click(button);
    QCOMPARE(printer.dialogs(), 1);
    QCOMPARE(printer.title(), QString());
    const QStringList built = m_t->metaPages()->reportLines();
    QCOMPARE(built.size(), lines);
    QCOMPARE(built.mid(0, 2), (QStringList{"Quarvel PV-430-AA8000", "Serial Number: 004711"}));
    // The page as printed, blank runs folded.
    const QStringList printed = vok_test::PrintedReport::Folded(printer.lines());
    QCOMPARE(printed.mid(0, 2), (QStringList{"Quarvel PV-430-AA8000", "Serial Number: 004711"}));
    for (const QString& line : some) QVERIFY2(printed.contains(line), qPrintable(line + " | " + printed.join(" / ")));
    // Padded to 31 columns before the value.
    QVERIFY(built.contains(QString("Bit Depth:") + QString(21, ' ') + (lines == 36 ? "20 bit" : "24 bit")));
}

void TestTesselMetaPage::noReportForPcm()
{
    offlineWith(kPcmStatus);
    vok_test::PrintedReport printer;
    click("zcDolbyEPrintBtn");
    QCOMPARE(printer.dialogs(), 0);
    QCOMPARE(m_t->metaPages()->reportLines().size(), 4);
    feed("SRQ:", dolbyStatus(0x07, 0, 0, 0));
    click("zcDolbyDPrintBtn");
    QCOMPARE(printer.dialogs(), 0);
    QCOMPARE(m_t->metaPages()->reportLines().size(), 4);
    // Cancelled: nothing printed, the report kept.
    feed("SRQ:", dolbyStatus(0x00, 0, 0, 0));
    feed("DDM:", "DDM:0400F40B");
    vok_test::PrintedReport cancel(false);
    click("zcDolbyDPrintBtn");
    QCOMPARE(cancel.dialogs(), 1);
    QVERIFY(!cancel.printed());
    QCOMPARE(m_t->metaPages()->reportLines().size(), 27);
}

void TestTesselMetaPage::screenshots()
{
    offlineWith(dolbyStatus(0x04, 1, 0x20, 0x40));
    feed("DDV:", "DDV:1A04");
    feed("DDM:", "DDM:0D03430B");
    feed("DM2:", "DM2:E2458EE67F20E0");
    m_t->PageControl->setCurrentWidget(m_t->findChild<QWidget*>("tsDolbyE"));
    QTest::qWait(50);
    VOK_VERIFY_TEXT_FITS(m_t);
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) QVERIFY(m_t->grab().save(dir + "/tessel-dolbye.png"));
    feed("SRQ:", dolbyStatus(0x00, 0, 0x20, 0x40));
    feed("DDM:", "DDM:0400F40B");
    feed("DM2:", "DM2:E2458EE67F20E0");
    m_t->PageControl->setCurrentWidget(m_t->findChild<QWidget*>("tsDolbyD"));
    QTest::qWait(50);
    VOK_VERIFY_TEXT_FITS(m_t);
    if (!dir.isEmpty()) QVERIFY(m_t->grab().save(dir + "/tessel-dolbydigital.png"));
}

VOK_TEST_MAIN(TestTesselMetaPage)
} // namespace tst_tesselmetapage

#include "tst_tesselmetapage.moc"
