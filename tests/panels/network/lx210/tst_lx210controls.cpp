// The LX-210 panel's controls in process, without a link: replies shown in
// the controls and the replies held back while the user changes something;
// each user action's exact command line and whether it holds the replies
// back; the source lists that follow the decoder source and the bitstream;
// the printed metadata report.
#include "common/printedreport.h"
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "link/deviceengine.h"
#include "panels/network/lx210/lx210.h"
#include "panels/serial1/common/serialpanelharness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_lx210controls {

namespace {
// Page 1 field A: enable digit, sixteen source pairs from first on, metadata embed and channel.
QString embedField(int enable, int firstSource, int metaEmbed, int metaChannel)
{
    // Builds the embed field as one hex digit for the enable value, then sixteen two-digit
    // uppercase hex sources starting at firstSource and wrapping modulo 27, then the two metadata
    // digits. For example, embedField(5, 3, 1, 4) gives "5", then "03" through "12", then "1" and
    // "4".
    QString a = QString::number(enable, 16).toUpper();
    // The modulo keeps each source inside the 27 list entries (0 to 26). With firstSource 26 the
    // first pair is "1A", the next wraps to "00", and the sixteenth is "0E".
    for (int i = 0; i < 16; ++i) a += QStringLiteral("%1").arg((firstSource + i) % 27, 2, 16, QLatin1Char('0')).toUpper();
    return a + QString::number(metaEmbed) + QString::number(metaChannel);
}
// These three status replies differ only in their seventh field. The rows named after a bitstream
// type use that field to pick the type the panel shows.
const QString kDolbyE = QStringLiteral("SRQ:0,1,2,13,F,0,4,0,0,0");
const QString kDigital = QStringLiteral("SRQ:0,1,2,13,F,0,1,0,0,0");
const QString kPcm = QStringLiteral("SRQ:0,1,2,13,F,0,7,0,0,0");
// Used by every decoder-page row: AES channel, listening mode, the pro-logic boxes, the DRC edits
// and the AUX program.
const QString kPage2 = QStringLiteral("SRQ:2,0,1,0,1,3,2,1,5,A,0,10,0,1,1,1,1,2,1,7");
} // namespace

class TestLx210Controls : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a new panel, so no queued line, pending count, drag state or held reply
    // carries over from an earlier test. It is shown, given write access and set to page index 1
    // before any reply or user action is applied.
    void init()
    {
        m_lx = std::make_unique<TLX210Frm>(nullptr, false);
        m_lx->show();
        m_lx->SetWriteAccess(true);
        m_lx->PageControl->setCurrentIndex(1);
    }
    // Destroys the panel, which also discards any queue left unread by a failed comparison.
    void cleanup() { m_lx.reset(); }

    // Each reply's values in the controls they belong to.
    void repliesFillControls_data()
    {
        // Each row feeds its lines in order and then reads one control back through valueOf. Some
        // rows need a bitstream reply first, so the later line is read with that type in force.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        // A reply the rows name as carrying no video. The source, lock and bitstream rows that
        // follow show the other fields are still applied.
        const QString noVideo = "SRQ:0,0,0,13,F,6,1,0,0,1";
        QTest::newRow("rate") << QStringList{"SRQ:0,1,0,13,F,5,4,0,0,1"} << "VideoRateLabel" << "3G";
        QTest::newRow("standard") << QStringList{"SRQ:0,1,0,13,F,5,4,0,0,1"} << "VideoStdLabel" << "1080i/59.94";
        QTest::newRow("decoder source") << QStringList{"SRQ:0,1,0,13,F,5,4,0,0,1"} << "DecSrcComboBox" << "#5";
        QTest::newRow("front lock") << QStringList{"SRQ:0,1,0,13,F,5,4,0,0,1"} << "FrontLockCheckBox" << "1";
        QTest::newRow("bitstream") << QStringList{"SRQ:0,1,0,13,F,5,5,0,0,1"} << "BitstreamLabel2" << "Dolby E 20-bit";
        QTest::newRow("no video rate") << QStringList{noVideo} << "VideoRateLabel" << "N/A";
        QTest::newRow("no video still sets source") << QStringList{noVideo} << "DecSrcComboBox" << "#6";
        QTest::newRow("no video still sets lock") << QStringList{noVideo} << "FrontLockCheckBox" << "1";
        QTest::newRow("no video still names bitstream") << QStringList{noVideo} << "BitstreamLabel" << "Dolby Digital 16-bit (channel 1)";
        // withSd carries one more field ("1") between the two embed fields, plus a trailing field.
        // withoutSd has neither. The SD 24-bit box follows that field, and the embed sources still
        // parse when it is absent.
        const QString withSd = "SRQ:1," + embedField(5, 3, 1, 4) + ",A,1," + embedField(0, 0, 0, 1) + ",0,0";
        const QString withoutSd = "SRQ:1," + embedField(5, 3, 1, 4) + ",A," + embedField(0, 0, 0, 1) + ",0";
        // Group 2 channel 3 is position 6, counting four per group from zero. With firstSource 3
        // the expected index is 3 + 6 = 9. The same rule gives #18 for group 4 channel 4 (3 + 15).
        QTest::newRow("embed source") << QStringList{kDolbyE, withSd} << "EmbedGroup2Ch3ComboBox" << "#9";
        QTest::newRow("embed enable on") << QStringList{kDolbyE, withSd} << "EmbedGroup3EnableCheck" << "1";
        QTest::newRow("embed enable off") << QStringList{kDolbyE, withSd} << "EmbedGroup2EnableCheck" << "0";
        QTest::newRow("group delete") << QStringList{kDolbyE, withSd} << "AudGrp4DelCheckBox" << "1";
        QTest::newRow("metadata embed") << QStringList{kDolbyE, withSd} << "EmbedMetaCheckBox" << "1";
        QTest::newRow("metadata channel") << QStringList{kDolbyE, withSd} << "EmbedMetaChassComboBox" << "#3";
        QTest::newRow("SD 24-bit field") << QStringList{kDolbyE, withSd} << "SD24CheckBox" << "1";
        QTest::newRow("no SD 24-bit field") << QStringList{kDolbyE, withoutSd} << "SD24CheckBox" << "0";
        QTest::newRow("no SD 24-bit field, sources") << QStringList{kDolbyE, withoutSd} << "EmbedGroup4Ch4ComboBox" << "#18";
        QTest::newRow("AES channel") << QStringList{kPage2} << "AESChComboBox" << "#1";
        QTest::newRow("listening mode") << QStringList{kPage2} << "ListModeComboBox" << "#2";
        QTest::newRow("dialnorm") << QStringList{kPage2} << "DialNormCheckBox" << "1";
        QTest::newRow("pro-logic Dolby D") << QStringList{kPage2} << "DolbyDProLogCheckBox" << "1";
        QTest::newRow("pro-logic PCM") << QStringList{kPage2} << "PCMProLogCheckBox" << "1";
        QTest::newRow("DRC tenths") << QStringList{kPage2} << "CustLoLvlBoostEdit" << "0.5";
        QTest::newRow("DRC whole") << QStringList{kPage2} << "CustHiLvlCutEdit" << "1.0";
        QTest::newRow("DRC sixteen") << QStringList{kPage2} << "LineHiLvlCutEdit" << "1.6";
        QTest::newRow("AUX program") << QStringList{kPage2} << "AUXPgmSelComboBox" << "#7";
        // Output AUX 2 is the tenth de-embed list. The rows expect index 26 here and index 0 for
        // output 1 from the same line.
        QTest::newRow("output AUX 2") << QStringList{kDolbyE, "SRQ:3,0001020304050607191A,2A"} << "DeembedComboBox10" << "#26";
        QTest::newRow("output 1") << QStringList{kDolbyE, "SRQ:3,0001020304050607191A,2A"} << "DeembedComboBox1" << "#0";
        QTest::newRow("termination 110") << QStringList{"SRQ:3,0001020304050607191A,2A"} << "TermComboBox2" << "#1";
        QTest::newRow("termination 75") << QStringList{"SRQ:3,0001020304050607191A,2A"} << "TermComboBox3" << "#0";
        // The gain rows show how bars map to texts: 48 reads 0.0 dB, 96 reads 24.0 and 0 reads
        // -24.0. That fits half a dB per step around 48, matching the drag test where bar 20 reads
        // -14.0.
        const QString levels = "SRQ:4,3000600000000000000000000000000000000000000000000001";
        QTest::newRow("gain 0 dB") << QStringList{levels} << "ChanGain1Text" << "0.0";
        QTest::newRow("gain top") << QStringList{levels} << "ChanGain3Text" << "24.0";
        QTest::newRow("gain bottom") << QStringList{levels} << "ChanGain2Text" << "-24.0";
        QTest::newRow("gain slider") << QStringList{levels} << "ChanGain26Bar" << "1";
        QTest::newRow("remote polarity") << QStringList{"SRQ:5,0B0000000000000000"} << "Rem1OpPolComboBox" << "#1";
        QTest::newRow("remote action") << QStringList{"SRQ:5,0B0000000000000000"} << "Rem1OpActionComboBox" << "#1";
        QTest::newRow("remote event") << QStringList{"SRQ:5,0B0000000000000000"} << "Rem1OpSourceComboBox" << "#2";
        QTest::newRow("program config") << QStringList{kDolbyE, "CMS:3,3"} << "lblprogcfg" << "4 + 2x2";
        QTest::newRow("bit depth by type") << QStringList{kDolbyE, "CMS:3,3"} << "lblbitdepth" << "24 bit";
        // One metadata line is used for three programs through %1. Programs 2 and 3 differ in
        // which captions are disabled and which labels are blanked.
        const QString ams = "AMS:%1,Main,1F,2,1,7,1,2,1,1,2,1,5,1,1,2,3,4,5,6,2,1,0,1,1,0";
        QTest::newRow("program caption") << QStringList{ams.arg(1)} << "AC3MetaGroupPanel" << "Program 2 AC-3 Metadata";
        QTest::newRow("program 3 hides centre mix") << QStringList{ams.arg(2)} << "lblcmix" << "";
        QTest::newRow("program 3 dims its caption") << QStringList{ams.arg(2)} << "lblcmix_caption" << "disabled";
        QTest::newRow("program 2 shows centre mix") << QStringList{ams.arg(1)} << "lblcmix" << "-4.5 dB";
        QTest::newRow("program 2 hides LFE filter") << QStringList{ams.arg(1)} << "lbllfelpfon_caption" << "disabled";
        QTest::newRow("karaoke row") << QStringList{ams.arg(0)} << "lblbsmod" << "Karaoke";
        // %1 fills the middle of the line. With "1,5,1" the room type is named. With a lone "0"
        // the mix level reads N/A, and the fields after it still land in the right labels.
        const QString dms = "DMS:A,1F,7,1,0,20,10,1,1,0,%1,1,2,3,4,5,6,2,1,1";
        QTest::newRow("DMS with production info") << QStringList{dms.arg("1,5,1")} << "lblroomtype" << "Large Room";
        QTest::newRow("DMS without production info") << QStringList{dms.arg("0")} << "lblmixlevel" << "N/A";
        QTest::newRow("DMS RF gain word") << QStringList{dms.arg("0")} << "lblcompr1" << "+6.02 dB";
        QTest::newRow("DMS line gain word") << QStringList{dms.arg("0")} << "lbldynrng1" << "+6.02 dB";
        QTest::newRow("DMS datarate") << QStringList{dms.arg("0")} << "lblfscod" << "192 kbps";
        // The two PMR lines differ in one field only, and that field alone decides whether the PCM
        // API group box is shown or hidden.
        QTest::newRow("PCM acmod") << QStringList{"PMR:2,7,1,2,1,1,3,2,1,0"} << "PCMacmodComboBox" << "#2";
        QTest::newRow("PCM bsmod keeps karaoke row") << QStringList{"PMR:2,7,1,2,1,1,3,2,1,0"} << "PCMbsmodComboBox" << "Karaoke";
        QTest::newRow("PCM room type") << QStringList{"PMR:2,7,1,2,1,1,3,2,1,0"} << "PCMroomtypComboBox" << "#2";
        QTest::newRow("PCM API shown") << QStringList{"PMR:2,7,1,2,1,1,3,2,1,0"} << "PCMapiGroupBox" << "shown";
        QTest::newRow("PCM API hidden") << QStringList{"PMR:2,7,1,2,1,0,3,2,1,0"} << "PCMapiGroupBox" << "hidden";
        QTest::newRow("PCM DC filter") << QStringList{"PMR:2,7,1,2,1,1,3,2,1,0"} << "PCMhpfonCheckBox" << "1";
    }
    void repliesFillControls()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, control);
        QFETCH(QString, value);
        // QVERIFY2 prints the line the panel refused, so a parse failure names its input rather
        // than a later value mismatch.
        for (const QString& l : lines) QVERIFY2(reply(l), qPrintable(l));
        QCOMPARE(valueOf(control), value);
        // A reply only fills controls. No row may cause a command line to be queued.
        QVERIFY(m_lx->engine()->queue().isEmpty());
    }

    // What the bitstream type shows: the metadata page and its Dolby E and
    // Dolby Digital parts; the status labels name it.
    void bitstreamPages_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("statusTab");
        QTest::addColumn<bool>("dolbyEParts");
        QTest::addColumn<QString>("decoder1");
        QTest::newRow("Dolby Digital") << kDigital << true << false << "Left";
        QTest::newRow("Dolby E") << kDolbyE << true << true << "1 Left";
        QTest::newRow("PCM") << kPcm << false << false << "Left";
    }
    void bitstreamPages()
    {
        QFETCH(QString, line);
        QFETCH(bool, statusTab);
        QFETCH(bool, dolbyEParts);
        QFETCH(QString, decoder1);
        // Sets a channel mode before the bitstream type so the Decoder 1 caption has a defined
        // value in all three rows ("Left" or "1 Left").
        QVERIFY(reply("DMS:A,1F,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));   // acmod 2
        QVERIFY(reply(line));
        // The status tab is looked up by its sheet, not by a fixed index, because hiding tabs
        // would shift the indexes.
        const int tab = m_lx->DecoderPageControl->indexOf(m_lx->DecoderMetadataStatusTabSheet);
        QCOMPARE(m_lx->DecoderPageControl->isTabVisible(tab), statusTab);
        // The Dolby E parts and the datarate label are only checked when the tab is visible. The
        // datarate label is shown exactly when the Dolby E parts are hidden.
        if (statusTab) {
            QCOMPARE(!part<QWidget>("MetaDEPanel")->isHidden(), dolbyEParts);
            QCOMPARE(!part<QWidget>("DolbyEComMetaGroupBox")->isHidden(), dolbyEParts);
            QCOMPARE(!part<QWidget>("lblfscod")->isHidden(), !dolbyEParts);
        }
        QCOMPARE(valueOf("Decoder1LvlLabel"), decoder1);
        // Entry 16 of a source list carries the same channel name after " - " as the level
        // caption. Both are checked to change together.
        QCOMPARE(part<QComboBox>("DeembedComboBox1")->itemText(16).section(" - ", 1), valueOf("Decoder1LvlLabel"));
    }

    // Replies held back while the user changes something: a pending write,
    // an open list, a focused DRC edit, a gain being dragged.
    void heldReplies_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("kept");
        // Each "kept" value is what the baseline replies at the start of heldReplies leave in
        // place. The held reply would otherwise change it, as the matching rows in
        // repliesFillControls show.
        QTest::newRow("pending: decoder page") << "pending" << kPage2 << "AESChComboBox" << "#0";
        QTest::newRow("pending: decoder check box") << "pending" << kPage2 << "DialNormCheckBox" << "0";
        // 52 digits of '6', the same length as the levels reply, so every gain would move if the
        // reply were applied.
        QTest::newRow("pending: levels") << "pending" << "SRQ:4," + QString(52, '6') << "ChanGain5Bar" << "0";
        QTest::newRow("pending: PCM") << "pending" << "PMR:2,7,1,2,1,1,3,2,1,0" << "PCMacmodComboBox" << "#0";
        QTest::newRow("pending: source list") << "pending" << "SRQ:0,1,0,13,F,6,4,0,0,0" << "DecSrcComboBox" << "#0";
        // The baseline embed source for group 1 channel 1 is 0. This line would set it to 26
        // ("1A"), so #0 shows the reply was held.
        QTest::newRow("pending: embed shown later") << "pending" << "SRQ:1," + embedField(0, 26, 0, 1) + ",0," + embedField(0, 26, 0, 1) + ",0" << "EmbedGroup1Ch1ComboBox" << "#0";
        QTest::newRow("open list") << "open" << "SRQ:0,1,0,13,F,6,4,0,0,0" << "DecSrcComboBox" << "#0";
        QTest::newRow("focused DRC edit") << "focus" << kPage2 << "CustLoLvlBoostEdit" << "0.0";
        // Focus holds only the focused edit. The other DRC edits still take their values from the
        // same reply.
        QTest::newRow("focused DRC edit, others set") << "focus" << kPage2 << "LineHiLvlCutEdit" << "1.6";
        // A drag on ChanGain3Bar holds every gain, not just the bar being dragged, since
        // ChanGain20Bar keeps its 0.
        QTest::newRow("dragged gain") << "drag" << "SRQ:4," + QString(52, '6') << "ChanGain20Bar" << "0";
    }
    void heldReplies()
    {
        QFETCH(QString, hold);
        QFETCH(QString, line);
        QFETCH(QString, control);
        QFETCH(QString, kept);
        // Baseline: Dolby E, then all embed sources from 0 with enables off. The rows can then
        // name the values a held reply must leave alone.
        QVERIFY(reply(kDolbyE));
        QVERIFY(reply("SRQ:1," + embedField(0, 0, 0, 1) + ",0," + embedField(0, 0, 0, 1) + ",0"));
        auto* decSrc = part<QComboBox>("DecSrcComboBox");
        if (hold == "pending") {
            // A write queued with the flag set is what the "pending" rows depend on. The reply
            // then arrives while it is outstanding.
            m_lx->QueueWrite("WFL:1", true);
        } else if (hold == "open") {
            decSrc->showPopup();
            // showPopup can return before the view is visible, so the test waits until the list is
            // actually open before replying.
            QTRY_VERIFY(decSrc->view()->isVisible());
        } else if (hold == "focus") {
            auto* edit = part<QLineEdit>("CustLoLvlBoostEdit");
            m_lx->activateWindow();
            // Focus is only granted to a widget in the active window, so the test waits for
            // activation before setting it.
            QVERIFY(QTest::qWaitForWindowActive(m_lx.get()));
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
        } else if (hold == "drag") {
            emit part<TzSlideBar>("ChanGain3Bar")->OnMouseDown(Qt::LeftButton, {}, 5, 5);
        }
        QVERIFY(reply(line));
        QCOMPARE(valueOf(control), kept);
        // Closes the list the "open" row opened. Calling it for other rows does nothing.
        decSrc->hidePopup();
    }

    // A check box a reply ticks sends nothing; the user's click sends.
    void silentAndUserTicks()
    {
        // The reply ticks DialNormCheckBox, as the "dialnorm" row of repliesFillControls checks,
        // and that tick must not queue anything.
        QVERIFY(reply(kPage2));
        QVERIFY(m_lx->engine()->queue().isEmpty());
        // The click toggles the box from 1 to 0, so the single line sent ends in 0.
        part<TdxfCheckBox>("DialNormCheckBox")->Click();
        QCOMPARE(takeQueue(), QStringList{"WDC:C,0"});
    }

    // Each user action's command lines, in order, and how many of them
    // hold the status replies back.
    void writes_data()
    {
        // Each row runs its steps through run after a Dolby E reply. It then compares the whole
        // queue and the panel's pending count. Remote lines and delay adjustments queue a line
        // without adding to the count.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("counted");
        // Outputs are numbered from zero in the command and the index is sent in hex: output 10 is
        // 9 and silence (index 26) is "1A". The decoder source below is the exception and is sent
        // in decimal.
        QTest::newRow("output AUX 2 silence") << QStringList{"pick DeembedComboBox10 26"} << QStringList{"WOS:9,1A"} << 1;
        QTest::newRow("output 1 first source") << QStringList{"pick DeembedComboBox1 0"} << QStringList{"WOS:0,0"} << 1;
        QTest::newRow("decoder source is decimal") << QStringList{"pick DecSrcComboBox 7"} << QStringList{"WDF:7"} << 1;
        QTest::newRow("decoder list") << QStringList{"pick AUXPgmSelComboBox 7"} << QStringList{"WDC:12,7"} << 1;
        QTest::newRow("latency") << QStringList{"pick LatencyComboBox 1"} << QStringList{"WDC:E,1"} << 1;
        QTest::newRow("decoder check") << QStringList{"click PCMProLogCheckBox"} << QStringList{"WDC:D,1"} << 1;
        QTest::newRow("PCM metadata enable") << QStringList{"click PCMMetaEnCheckBox"} << QStringList{"WDC:F,1"} << 1;
        QTest::newRow("PCM surround mode") << QStringList{"pick PCMdsurmodComboBox 2"} << QStringList{"WPM:6,2"} << 1;
        QTest::newRow("PCM RF profile") << QStringList{"pick PCMcompr1ComboBox 1"} << QStringList{"WPM:23,1"} << 1;
        QTest::newRow("PCM line profile") << QStringList{"pick PCMdynrng1ComboBox 1"} << QStringList{"WPM:26,1"} << 1;
        QTest::newRow("PCM check") << QStringList{"click PCMbwlpfonCheckBox"} << QStringList{"WPM:1D,1"} << 1;
        QTest::newRow("termination") << QStringList{"pick TermComboBox6 1"} << QStringList{"WDT:5,1"} << 1;
        // Tab 1 selects output 2, which appears as the first field. Group 3 is sent as 2, counting
        // from zero.
        QTest::newRow("group delete, output 2") << QStringList{"tab 1", "click AudGrp3DelCheckBox"} << QStringList{"DEL:1,2,1"} << 1;
        // Group 4 channel 4 becomes "3,3", and index 16 is sent as hex "10".
        QTest::newRow("embed source, output 2") << QStringList{"tab 1", "pick EmbedGroup4Ch4ComboBox 16"} << QStringList{"EMS:1,3,3,10"} << 1;
        QTest::newRow("embed enable") << QStringList{"click EmbedGroup2EnableCheck"} << QStringList{"EME:0,1,1"} << 1;
        QTest::newRow("SD 24-bit") << QStringList{"tab 1", "click SD24CheckBox"} << QStringList{"SDB:1,1"} << 1;
        QTest::newRow("metadata embed") << QStringList{"click EmbedMetaCheckBox"} << QStringList{"EMM:0,1"} << 1;
        // The metadata channel is sent as the list index plus one, so index 0 gives 1 and index 8
        // gives 9.
        QTest::newRow("metadata no association") << QStringList{"pick EmbedMetaChassComboBox 0"} << QStringList{"EMC:0,1"} << 1;
        QTest::newRow("metadata last pair") << QStringList{"pick EmbedMetaChassComboBox 8"} << QStringList{"EMC:0,9"} << 1;
        QTest::newRow("remote event") << QStringList{"pick Rem8OpSourceComboBox 5"} << QStringList{"WRE:7,1,5"} << 0;
        QTest::newRow("remote polarity") << QStringList{"pick Rem2OpPolComboBox 1"} << QStringList{"WRP:1,1,1"} << 0;
        QTest::newRow("remote force") << QStringList{"click RemOp1ForceCheckBox"} << QStringList{"TST:0,0,1"} << 0;
        // The delay list runs opposite to its command value: index 0 sends 1 and index 1 sends 0.
        QTest::newRow("video delay auto") << QStringList{"pick VideoDelayComboBox 0"} << QStringList{"WVD:0,1"} << 1;
        QTest::newRow("video delay minimum") << QStringList{"pick VideoDelayComboBox 1"} << QStringList{"WVD:0,0"} << 1;
        // The adjustment is sent as one two's-complement hex byte: -3 is FD, 3 is 03 and -10 is
        // F6.
        QTest::newRow("delay adjust down") << QStringList{"updown -3"} << QStringList{"WVD:1,FD"} << 0;
        QTest::newRow("delay adjust up") << QStringList{"updown 3"} << QStringList{"WVD:1,03"} << 0;
        QTest::newRow("delay adjust lowest") << QStringList{"updown -10"} << QStringList{"WVD:1,F6"} << 0;
        // Group 4 links ChanGain23 to ChanGain26, zero-based 22 to 25 (hex 16 to 19). A
        // double-click on a text resets all four to 48 (hex 30), which is 0 dB.
        QTest::newRow("linked double-click") << QStringList{"tick Group4LevelLinkCheckBox", "dblclick ChanGain23Text"}
                                             << QStringList{"WCG:16,30", "WCG:17,30", "WCG:18,30", "WCG:19,30"} << 4;
        // ChanGain3 is a decoder channel, not part of group 1, so ticking group 1 leaves the drag
        // to move only its own bar. 70 is sent as hex 46.
        QTest::newRow("other group linked") << QStringList{"tick Group1LevelLinkCheckBox", "drag ChanGain3Bar 70"}
                                            << QStringList{"WCG:2,46"} << 1;
        // The decoder link covers ChanGain1 to ChanGain10, so one drag queues ten lines (0 to 9),
        // and each is counted.
        QTest::newRow("decoder linked drag") << QStringList{"tick DecoderLevelLinkCheckBox", "drag ChanGain9Bar 60"}
                                             << QStringList{"WCG:0,3C", "WCG:1,3C", "WCG:2,3C", "WCG:3,3C", "WCG:4,3C",
                                                            "WCG:5,3C", "WCG:6,3C", "WCG:7,3C", "WCG:8,3C", "WCG:9,3C"}
                                             << 10;
        // Shift-down from 5 stops at 0, and shift-right from 90 stops at 96 (hex 60). Ctrl-up
        // moves 48 to 50 (32), and a plain arrow moves 48 to 47 (2F).
        QTest::newRow("shift down clamps") << QStringList{"value ChanGain1Bar 5", "key ChanGain1Bar down shift"} << QStringList{"WCG:0,0"} << 1;
        QTest::newRow("ctrl up") << QStringList{"value ChanGain1Bar 48", "key ChanGain1Bar up ctrl"} << QStringList{"WCG:0,32"} << 1;
        QTest::newRow("shift up clamps") << QStringList{"value ChanGain11Bar 90", "key ChanGain11Bar right shift"} << QStringList{"WCG:A,60"} << 1;
        QTest::newRow("plain arrow") << QStringList{"value ChanGain1Bar 48", "key ChanGain1Bar left"} << QStringList{"WCG:0,2F"} << 1;
        QTest::newRow("other key sends nothing") << QStringList{"value ChanGain1Bar 48", "key ChanGain1Bar home"} << QStringList{} << 0;
        // DRC values are sent in tenths, capped at 10 (A). 9.9 and 1 both give A, and 0.5 gives 5.
        QTest::newRow("DRC rounds and caps") << QStringList{"edit CustLoLvlBoostEdit 9.9"} << QStringList{"WDC:7,A"} << 1;
        QTest::newRow("DRC whole one") << QStringList{"edit CustHiLvlCutEdit 1"} << QStringList{"WDC:8,A"} << 1;
        QTest::newRow("DRC half") << QStringList{"edit LineLoLvlBoostEdit 0.5"} << QStringList{"WDC:9,5"} << 1;
        // Committing the value the edit already holds, or an empty text, queues nothing.
        QTest::newRow("DRC unchanged") << QStringList{"edit LineHiLvlCutEdit 0.0"} << QStringList{} << 0;
        QTest::newRow("DRC empty") << QStringList{"edit LineHiLvlCutEdit "} << QStringList{} << 0;
        // Return commits .3 as 3. Leaving the edit afterwards does not send it again, so only one
        // line is expected.
        QTest::newRow("DRC enter then leave") << QStringList{"edit CustLoLvlBoostEdit .3", "leave CustLoLvlBoostEdit"}
                                              << QStringList{"WDC:7,3"} << 1;
        // Only the digits and the first dot reach the edit, so the keys give 0.7 and send 7.
        QTest::newRow("DRC typed keys") << QStringList{"type CustLoLvlBoostEdit a0.7.x"} << QStringList{"WDC:7,7"} << 1;
        // Clamped to the scale before it becomes tenths: no number converts past the int range.
        QTest::newRow("DRC 1e9") << QStringList{"edit CustLoLvlBoostEdit 1e9"} << QStringList{"WDC:7,A"} << 1;
        // Negative input is clamped at the bottom of the scale, giving 0.
        QTest::newRow("DRC negative") << QStringList{"edit CustHiLvlCutEdit -.5"} << QStringList{"WDC:8,0"} << 1;
    }
    void writes()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, lines);
        QFETCH(int, counted);
        // Every row starts from Dolby E, because several lists and boxes respond to the bitstream
        // type.
        QVERIFY(reply(kDolbyE));
        for (const QString& step : steps) run(step);
        QCOMPARE(m_lx->engine()->queue(), lines);
        // The pending count is compared as well as the lines, because it decides which later
        // replies are held back.
        QCOMPARE(m_lx->PendingWrites(), counted);
    }

    // A gain drag moves its linked group as it goes and sends only at the
    // end; the texts follow.
    void gainDragSendsAtTheEnd()
    {
        QVERIFY(reply(kDolbyE));
        // Ticking silently links group 2 (ChanGain15 to ChanGain18) without queuing a line of its
        // own.
        run("tick Group2LevelLinkCheckBox");
        auto* bar = part<TzSlideBar>("ChanGain16Bar");
        emit bar->OnMouseDown(Qt::LeftButton, {}, 5, 5);
        QVERIFY(m_lx->GainDragging());
        bar->SetValue(20);
        emit bar->OnMouseMove({}, 5, 40);
        // While the mouse is down, the linked bars and texts follow the drag but nothing is
        // queued.
        QVERIFY(m_lx->engine()->queue().isEmpty());
        // Bar 20 shows -14.0, or (20 - 48) / 2. ChanGain19 lies in group 3 and stays at 0.
        QCOMPARE(valueOf("ChanGain15Bar"), QString("20"));
        QCOMPARE(valueOf("ChanGain18Text"), QString("-14.0"));
        QCOMPARE(valueOf("ChanGain19Bar"), QString("0"));
        emit bar->OnMouseUpTwo(Qt::LeftButton, {}, 5, 40);
        QVERIFY(!m_lx->GainDragging());
        // Release sends the four group channels, zero-based 14 to 17 (hex E to 11), each at 20
        // (hex 14).
        QCOMPARE(takeQueue(), QStringList({"WCG:E,14", "WCG:F,14", "WCG:10,14", "WCG:11,14"}));
    }

    // The decoder source, chosen or reported, marks the pair it feeds in all
    // 26 source lists.
    void decoderSourceMarksItsPair()
    {
        QVERIFY(reply(kDolbyE));
        // Picking decoder source 5 sends it in decimal and marks list items 10 and 11, the pair at
        // 2 × 5 and 2 × 5 + 1.
        run("pick DecSrcComboBox 5");
        QCOMPARE(takeQueue(), QStringList{"WDF:5"});
        for (const QString& name : sourceLists()) {
            auto* list = part<QComboBox>(name);
            // Every one of the 26 lists holds 27 items. Item 26 is Silence, and unmarked items
            // keep their plain text.
            QCOMPARE(list->count(), 27);
            QCOMPARE(list->itemText(10), QString("De-embed G3C3 - DolbyC1"));
            QCOMPARE(list->itemText(11), QString("De-embed G3C4 - DolbyC2"));
            QCOMPARE(list->itemText(0), QString("De-embed G1C1"));
            QCOMPARE(list->itemText(26), QString("Silence"));
        }
        // A source the unit reports otherwise is marked as well.
        QVERIFY(reply("SRQ:0,1,2,13,F,1,4,0,0,0"));
        for (const QString& name : sourceLists()) {
            QCOMPARE(part<QComboBox>(name)->itemText(2), QString("De-embed G1C3 - DolbyC1"));
            QCOMPARE(part<QComboBox>(name)->itemText(10), QString("De-embed G3C3"));
        }
    }

    // A new program configuration relabels the decoder channels in every
    // list and level caption; one without a row names them "None".
    void programConfigurationRelabels_data()
    {
        QTest::addColumn<QString>("cms");
        QTest::addColumn<QString>("channel7");
        // Item 22 of every source list and the Decoder 7 caption carry the same channel name.
        QTest::newRow("5.1 + 2") << "CMS:0,3" << "2 Left";
        QTest::newRow("8x1") << "CMS:A,3" << "7 Center";
        // Both a code with no row and one that is not a number leave channel 7 named "None".
        QTest::newRow("N/A code") << "CMS:18,3" << "None";
        QTest::newRow("garbled code") << "CMS:ZZ,3" << "None";
    }
    void programConfigurationRelabels()
    {
        QFETCH(QString, cms);
        QFETCH(QString, channel7);
        QVERIFY(reply(kDolbyE));
        // A first configuration is applied so that each row's reply has to replace existing
        // labels, not fill empty ones.
        QVERIFY(reply("CMS:1,3"));
        QVERIFY(reply(cms));
        QCOMPARE(valueOf("Decoder7LvlLabel"), channel7);
        for (const QString& name : sourceLists())
            QCOMPARE(part<QComboBox>(name)->itemText(22), QString("Decoder C7 - ") + channel7);
    }

    // A lone "." cannot be committed: a message, nothing sent, the text stays.
    void drcWithoutNumber()
    {
        QString shown;
        // The handler is installed before the step that opens the modal box. It reads the message
        // and presses OK, so run can return.
        serial1_test::onNextModal([&](QWidget* box) {
            shown = box->findChild<QLabel*>("Label2")->text();
            serial1_test::press(box, "OKBtn");
        });
        run("edit CustLoLvlBoostEdit .");
        QVERIFY(!shown.isEmpty());
        QVERIFY(m_lx->engine()->queue().isEmpty());
        // The rejected text stays in the edit instead of being reset, and nothing is queued.
        QCOMPARE(valueOf("CustLoLvlBoostEdit"), QString("."));
    }

    // The printed report: header, the bitstream's block, values from
    // column 32; nothing printed for PCM.
    void metadataReport_data()
    {
        QTest::addColumn<QStringList>("lines");
        // count is the number of lines printed and also the size of the built report. A count of 0
        // marks the row where nothing is printed.
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("some");
        QTest::newRow("Dolby Digital")
            << QStringList{kDigital, "DMS:A,1F,7,1,0,20,10,1,1,0,1,5,1,1,2,3,4,5,6,2,1,1"} << 27
            << QStringList{"Dolby Digital AC-3 Metadata", "Datarate:                      192 kbps",
                           "RF Mode Profile:               +6.02 dB", "Room Type:                     Large Room",
                           "Dolby Surround EX Mode:        Dolby Surround EX"};
        QTest::newRow("Dolby E")
            << QStringList{kDolbyE, "CMS:3,3", "AMS:0,Main,1F,7,1,0,1,2,1,1,2,1,5,1,1,2,3,4,5,6,2,1,0,1,1,0"} << 36
            << QStringList{"Dolby E Common Metadata", "Program Configuration:         4 + 2x2", "Program 1 AC-3 Metadata",
                           "Surround 3dB Attenuation:      Disabled", "Preferred Downmix:             Lo/Ro"};
        QTest::newRow("PCM") << QStringList{kPcm} << 0 << QStringList{};
    }
    void metadataReport()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, count);
        QFETCH(QStringList, some);
        for (const QString& l : lines) QVERIFY(reply(l));
        // The printer object is created before the print button so that it captures the dialog and
        // the printed lines.
        vok_test::PrintedReport printer;
        m_lx->PrintBtnClick();
        if (count == 0) {
            QCOMPARE(printer.dialogs(), 0);
            QVERIFY(!printer.printed());
            // For PCM nothing is printed, but the built report still holds four lines.
            QCOMPARE(m_lx->MetadataReport().size(), 4);
            return;
        }
        QCOMPARE(printer.dialogs(), 1);
        QCOMPARE(printer.title(), QString());
        const QStringList printed = printer.lines();
        QCOMPARE(printed.size(), count);
        QCOMPARE(printed.value(0), QString("Quarvel N/A"));
        QCOMPARE(printed.value(1), QString("Serial Number: N/A"));
        QCOMPARE(printed.value(3), QString());
        // Both sides are passed through Folded before the check, so the printed lines and the
        // expected lines are compared in the same form.
        const QStringList folded = vok_test::PrintedReport::Folded(printed);
        for (const QString& s : some) QVERIFY2(folded.contains(vok_test::PrintedReport::Folded({s}).value(0)), qPrintable(s));
        // The report as built: values at column 32.
        const QStringList built = m_lx->MetadataReport();
        QCOMPARE(built.size(), count);
        // In the built report the expected lines must appear exactly, with their values starting
        // at column 32.
        for (const QString& s : some) QVERIFY2(built.contains(s), qPrintable(s));
    }

private:
    template <class T> T* part(const QString& name) const
    {
        // A missing name is logged with the name before the pointer is returned, so the row that
        // used a wrong name can be found.
        T* p = m_lx->findChild<T*>(name);
        if (!p) qWarning() << "no part" << name;
        return p;
    }
    bool reply(const QString& line)
    {
        // The reply is routed by its first four characters. Any other prefix returns false, which
        // fails the calling QVERIFY.
        const QString word = line.left(4);
        if (word == "SRQ:") return m_lx->ParseSRQ(line);
        if (word == "CMS:") return m_lx->ParseCMS(line);
        if (word == "AMS:") return m_lx->ParseAMS(line);
        if (word == "DMS:") return m_lx->ParseDMS(line);
        if (word == "PMR:") return m_lx->ParsePMR(line);
        return false;
    }
    QStringList takeQueue()
    {
        // The queue is copied and then cleared, so a later comparison sees only lines queued after
        // this call.
        const QStringList q = m_lx->engine()->queue();
        m_lx->engine()->clearQueue();
        return q;
    }
    static QStringList sourceLists()
    {
        QStringList names;
        // Sixteen embed lists, four groups of four channels, plus ten de-embed lists make the 26
        // source lists the tests walk.
        for (int g = 1; g <= 4; ++g)
            for (int c = 1; c <= 4; ++c) names << QString("EmbedGroup%1Ch%2ComboBox").arg(g).arg(c);
        for (int k = 1; k <= 10; ++k) names << QString("DeembedComboBox%1").arg(k);
        return names;
    }
    // A control's value as a test compares it: "#n" for a list's index
    // (a bit-stream mode list: its text), "1"/"0" for a box, texts as they are.
    QString valueOf(const QString& name) const
    {
        // The checks are ordered. Captions are read as enabled or disabled, and the bit-stream
        // mode list by its text, before the general list rule would give "#n". A missing control
        // gives "missing" and an unhandled type gives "unknown", so a comparison fails with a
        // readable value.
        QObject* o = m_lx->findChild<QObject*>(name);
        if (!o) return "missing";
        if (name.endsWith("_caption")) return static_cast<QWidget*>(o)->isEnabled() ? "enabled" : "disabled";
        if (name == "PCMbsmodComboBox") return static_cast<QComboBox*>(o)->currentText();
        if (auto* c = qobject_cast<QComboBox*>(o)) return "#" + QString::number(c->currentIndex());
        if (auto* b = qobject_cast<TdxfCheckBox*>(o)) return b->Checked() ? "1" : "0";
        if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
        if (auto* e = qobject_cast<QLineEdit*>(o)) return e->text();
        if (auto* s = qobject_cast<TzSlideBar*>(o)) return QString::number(s->Value());
        if (auto* g = qobject_cast<QGroupBox*>(o)) {
            // The PCM API group box is read by visibility. Other group boxes are read by title, as
            // the metadata caption row expects.
            if (name == "PCMapiGroupBox") return g->isHidden() ? "hidden" : "shown";
            return g->title();
        }
        return "unknown";
    }
    void run(const QString& step)
    {
        // Steps are space-separated words. "edit" takes the rest of the line after its second
        // word, so its text may be empty or contain spaces.
        const QStringList w = step.split(' ');
        const QString& what = w[0];
        if (what == "pick") {
            auto* list = part<QComboBox>(w[1]);
            list->setCurrentIndex(w[2].toInt());
            // setCurrentIndex alone does not emit activated, which Qt reserves for user choice, so
            // the step emits it to act like the user.
            emit list->activated(w[2].toInt());
        } else if (what == "click") {
            part<TdxfCheckBox>(w[1])->Click();
        } else if (what == "tab") {
            m_lx->EmbedTabControl->setCurrentIndex(w[1].toInt());
        } else if (what == "tick") {
            // Ticks a box without queuing its own line, so link boxes can be set before the step
            // whose lines are compared.
            m_lx->SetCheckSilently(part<TdxfCheckBox>(w[1]), true);
        } else if (what == "dblclick") {
            QTest::mouseDClick(part<QLabel>(w[1]), Qt::LeftButton);
        } else if (what == "value") {
            part<TzSlideBar>(w[1])->SetValue(w[2].toInt());
        } else if (what == "drag") {
            auto* bar = part<TzSlideBar>(w[1]);
            // A full drag is mouse down, new value, move and release. Lines are only queued on
            // release.
            emit bar->OnMouseDown(Qt::LeftButton, {}, 5, 5);
            bar->SetValue(w[2].toInt());
            emit bar->OnMouseMove({}, 5, 20);
            emit bar->OnMouseUpTwo(Qt::LeftButton, {}, 5, 20);
        } else if (what == "key") {
            const QHash<QString, Qt::Key> keys{{"up", Qt::Key_Up}, {"down", Qt::Key_Down}, {"left", Qt::Key_Left},
                                               {"right", Qt::Key_Right}, {"home", Qt::Key_Home}};
            Qt::KeyboardModifiers mods;
            // w.value returns an empty string when there is no fourth word, which leaves no
            // modifier.
            if (w.value(3) == "ctrl") mods = Qt::ControlModifier;
            if (w.value(3) == "shift") mods = Qt::ShiftModifier;
            auto* bar = part<TzSlideBar>(w[1]);
            QTest::keyPress(bar, keys.value(w[2]), mods);
            // A recognised arrow key starts a drag that lasts until the key is released, and it
            // queues nothing while held. Home neither starts a drag nor sends anything.
            QVERIFY(m_lx->GainDragging() == (w[2] != "home"));
            QVERIFY(m_lx->engine()->queue().isEmpty());
            QTest::keyRelease(bar, keys.value(w[2]), mods);
            QVERIFY(!m_lx->GainDragging());
        } else if (what == "edit" || what == "type") {
            auto* edit = part<QLineEdit>(w[1]);
            // A FocusIn event is sent first, so the edit counts as focused before its text
            // changes. Return then commits the text.
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(edit, &in);
            if (what == "edit") {
                // The text is set directly, bypassing key handling. The "type" branch sends single
                // keys instead, so characters the edit rejects never arrive.
                edit->setText(step.section(' ', 2));
            } else {
                edit->clear();
                QTest::keyClicks(edit, w[2]);
            }
            QTest::keyClick(edit, Qt::Key_Return);
        } else if (what == "leave") {
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(part<QLineEdit>(w[1]), &out);
        } else if (what == "updown") {
            auto* updown = part<QSpinBox>("VideoDlyAdjUpDown");
            // The press lands 4 pixels inside the right and top edges, on the spin box's step
            // area. While it is held the Tag property reads 1, and the new value is set between
            // press and release.
            const QPoint at(updown->width() - 4, 4);
            QMouseEvent press(QEvent::MouseButtonPress, at, updown->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
            QApplication::sendEvent(updown, &press);
            QCOMPARE(updown->property("Tag").toInt(), 1);
            updown->setValue(w[1].toInt());
            QMouseEvent release(QEvent::MouseButtonRelease, at, updown->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
            QApplication::sendEvent(updown, &release);
            // Tag drops back to 0 once the mouse is released, and only then is the adjustment
            // queued.
            QCOMPARE(updown->property("Tag").toInt(), 0);
        } else {
            // Names the unrecognised step so a mistyped row fails with its own text.
            QFAIL(qPrintable("unknown step " + step));
        }
    }

    // The panel under test, owned here and rebuilt by init for every test function and data row.
    std::unique_ptr<TLX210Frm> m_lx;
};

VOK_TEST_MAIN(TestLx210Controls)
} // namespace tst_lx210controls

#include "tst_lx210controls.moc"
