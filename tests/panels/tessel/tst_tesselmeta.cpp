// The TESSEL Dolby metadata without widgets: the decoder version, the two
// gain words as gains or profile names, the "DDM:" and "DM2:" replies turned
// into label texts and enabled states (names beyond the tables, bitstream
// mode 7 by the coding mode, the Dolby E programme rules), and the report's
// lines for each input format.
#include "panels/tessel/tesselmeta.h"

#include <QMap>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_tesselmeta {

using namespace tessel;

namespace {

// A reply's label changes as "text|e" per label: e is "+" enabled, "-"
// disabled, "" untouched; a label not touched is absent.
QMap<QString, QString> view(const LabelSets& sets)
{
    QMap<QString, QString> out;
    for (const LabelSet& s : sets) {
        // The first set for a name creates an empty entry, so both its text and its enabled mark
        // start empty.
        QString& v = out[s.name];
        // The enabled mark already recorded for this label. A later set with enabled < 0 keeps it,
        // so a label whose sets never decide its state ends in "|".
        const QString en = v.section(QLatin1Char('|'), 1);
        QString text = v.section(QLatin1Char('|'), 0, 0);
        // A set that carries no text keeps the earlier text. For example, "24 bit" with enabled
        // -1, followed by a textless set with enabled 0, gives "24 bit|-".
        if (s.setsText) text = s.text;
        v = text + QLatin1Char('|') + (s.enabled < 0 ? en : s.enabled ? QStringLiteral("+") : QStringLiteral("-"));
    }
    return out;
}

} // namespace

class TestTesselMeta : public QObject {
    Q_OBJECT
private slots:
    void gainWords_data();
    void gainWords();
    void decoderVersion_data();
    void decoderVersion();
    void ddmToLabels_data();
    void ddmToLabels();
    void ddmOtherReplyChangesNothing();
    void bitstreamModeSevenByCodingMode_data();
    void bitstreamModeSevenByCodingMode();
    void programmeRulesOnDolbyE_data();
    void programmeRulesOnDolbyE();
    void groupsAbsentBlankBothPages();
    void reportLines_data();
    void reportLines();
};

void TestTesselMeta::gainWords_data()
{
    QTest::addColumn<bool>("dynamicRange");
    QTest::addColumn<int>("word");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("text");
    // When present, the compression word is read as a gain with a fixed scale: F0 is 0.500 (-6.02
    // dB), 20 is 3.999 (+12.04 dB), and 80 is the lowest at 0.004.
    QTest::newRow("compr F0") << false << 0xF0 << true << "0.500 (-6.02 dB)";
    QTest::newRow("compr 20") << false << 0x20 << true << "3.999 (+12.04 dB)";
    QTest::newRow("compr 80, most negative") << false << 0x80 << true << "0.004 (-48.16 dB)";
    // When absent, the word is a profile code instead of a gain. 03 is named, and the other codes
    // shown here, 06 and FF, read "Reserved".
    QTest::newRow("compr 03 absent: profile") << false << 0x03 << false << "Music Standard";
    QTest::newRow("compr FF absent: reserved") << false << 0xFF << false << "Reserved";
    QTest::newRow("compr 06 absent: reserved") << false << 0x06 << false << "Reserved";
    // The dynamic range word uses a different scale for the same gains: E0 gives 0.500 and 40
    // gives 3.999. 1F shows that the low bits add a fraction.
    QTest::newRow("dynrng E0") << true << 0xE0 << true << "0.500 (-6.02 dB)";
    QTest::newRow("dynrng 40") << true << 0x40 << true << "3.999 (+12.04 dB)";
    QTest::newRow("dynrng 1F, low bits") << true << 0x1F << true << "1.969 (+5.88 dB)";
    // An absent dynamic range word reads "None", not a profile name.
    QTest::newRow("dynrng 00 absent") << true << 0x00 << false << "None";
}

void TestTesselMeta::gainWords()
{
    QFETCH(bool, dynamicRange);
    QFETCH(int, word);
    QFETCH(bool, present);
    QFETCH(QString, text);
    QCOMPARE(dynamicRange ? DynamicRangeText(word, present) : CompressionText(word, present), text);
}

void TestTesselMeta::decoderVersion_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("text");
    // Each of the four hex digits becomes one decimal field: 1, A, 0, 4 give 1.10.0.4.
    QTest::newRow("1A04") << "DDV:1A04" << "1.10.0.4";
    QTest::newRow("FFFF") << "DDV:FFFF" << "15.15.15.15";
    // Digits missing from a short reply count as 0, so "12" gives 1.2.0.0.
    QTest::newRow("short reply: missing digits read 0") << "DDV:12" << "1.2.0.0";
}

void TestTesselMeta::decoderVersion()
{
    QFETCH(QString, reply);
    QFETCH(QString, text);
    QCOMPARE(DecoderVersionText(reply), text);
}

void TestTesselMeta::ddmToLabels_data()
{
    QTest::addColumn<QString>("reply");
    // The input data type decides the tab: 0 and 3 give Dolby Digital, 4 to 6 give Dolby E, and 7
    // gives no tab.
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("tab");
    // The coding mode the reply sets. It is returned so that later DM2 parsing can name bitstream
    // mode 7.
    QTest::addColumn<int>("channelMode");
    QTest::addColumn<QStringList>("labels");   // name=text|e, only those checked
    // B0 04: 24 bit; B2 F4: -20 dBFS, mode 7; B3 0B: LFE on, centre code 1, surround code 1.
    QTest::newRow("Dolby Digital")
        << "DDM:0400F40B" << 0 << 255 << int(MetaTab::DolbyDigital) << 7
        << QStringList{"lblbit_depth_dd=24 bit|", "lbldnorm_dd=-20 dBFS|", "lblcmod_dd=3/2 (L,C,R,SL,SR)|",
                       "lbllfeon_dd=Enabled|", "lblcmix_dd=0.596 (-4.5 dB)|", "lblsmix_dd=0.500 (-6.0 dB)|"};
    // A zero coding mode reads as dual mono on the Dolby Digital page but as "Reserved" on the
    // Dolby E page, as the fourth row shows.
    QTest::newRow("Dolby Digital coding mode 0, level codes 3")
        << "DDM:00000018" << 3 << 255 << int(MetaTab::DolbyDigital) << 0
        << QStringList{"lblbit_depth_dd=32 bit|", "lblcmod_dd=1 + 1 (Dual Mono)|", "lbllfeon_dd=Disabled|",
                       "lblsmix_dd=0.000 (-999 dB)|", "lblcmix_dd=0.707 (-3.0 dB)|"};
    // B0 0D: configuration 1, format 5; B1 03: 25 fps.
    QTest::newRow("Dolby E programme 1")
        << "DDM:0D032306" << 4 << 1 << int(MetaTab::DolbyE) << 1
        << QStringList{"lbldeprg=Dolby E Program 1 AC-3 Metadata|", "lblpgm_cfg=5.1 + 2x1|", "lblbit_depth=20 bit|",
                       "lblframe_rate=25 fps|", "lbldnorm=-3 dBFS|", "lblcmod=1/0 (C)|", "lbllfeon=Disabled|",
                       "lblcmix=0.500 (-6.0 dB)|+", "lblcmix_caption=|+", "lblsmix=0.707 (-3.0 dB)|+"};
    QTest::newRow("Dolby E coding mode 0, configuration C0 and frame rate 9 unknown")
        << "DDM:C0090000" << 6 << 2 << int(MetaTab::DolbyE) << 0
        << QStringList{"lblpgm_cfg=Unknown|", "lblframe_rate=Unknown|", "lblcmod=Reserved|", "lblframe_rate=Unknown|"};
    QTest::newRow("Dolby E frame rates 8 and 15")
        << "DDM:B80F0000" << 5 << 0 << int(MetaTab::DolbyE) << 0
        << QStringList{"lblpgm_cfg=7.1 Screen|", "lblframe_rate=Unknown|"};
    QTest::newRow("Dolby E frame rate 60") << "DDM:00080000" << 5 << 0 << int(MetaTab::DolbyE) << 0
                                           << QStringList{"lblframe_rate=60 fps|"};
    // Programme 3 blanks both mix levels and disables both of them and their captions.
    QTest::newRow("Dolby E programme 3: mix levels blank")
        << "DDM:00000306" << 4 << 3 << int(MetaTab::DolbyE) << 0
        << QStringList{"lblcmix=|-", "lblcmix_caption=|-", "lblsmix=|-", "lblsmix_caption=|-"};
    // A PCM reply is accepted but touches no label, and the coding mode passed in, 5, comes back
    // unchanged.
    QTest::newRow("PCM: no tab") << "DDM:0400F40B" << 7 << 255 << int(MetaTab::None) << 5 << QStringList{};
}

void TestTesselMeta::ddmToLabels()
{
    QFETCH(QString, reply);
    QFETCH(int, dataType);
    QFETCH(int, program);
    QFETCH(int, tab);
    QFETCH(int, channelMode);
    QFETCH(QStringList, labels);
    // The last argument is the current coding mode. It is returned as it was when the reply is
    // rejected or, as for PCM, applies to no tab.
    const DdmResult r = ParseDDM(reply, dataType, program, 5);
    QVERIFY(r.accepted);
    QCOMPARE(int(r.tab), tab);
    QCOMPARE(r.channelMode, channelMode);
    const QMap<QString, QString> v = view(r.labels);
    if (labels.isEmpty()) QVERIFY(v.isEmpty());
    // A label the reply never touched shows as "<untouched>", so a failure prints what was
    // expected next to what came back.
    for (const QString& l : labels) QCOMPARE(l.section('=', 0, 0) + "=" + v.value(l.section('=', 0, 0), "<untouched>"), l);
}

void TestTesselMeta::ddmOtherReplyChangesNothing()
{
    // Only a reply that begins exactly with "DDM:" is parsed. An error reply, the other prefix, or
    // a leading space is rejected, with no label changes and the coding mode unchanged.
    for (const char* reply : {"ERR:", "DM2:0400F40B", " DDM:0400F40B"}) {
        const DdmResult r = ParseDDM(QLatin1String(reply), 0, 255, 3);
        QVERIFY(!r.accepted);
        QVERIFY(r.labels.isEmpty());
        QCOMPARE(r.channelMode, 3);
    }
    // DM2 parsing is just as strict and also case-sensitive: a lower-case "dm2:" is rejected.
    for (const char* reply : {"ERR:", "DDM:0400F40B", "dm2:0400F40B"}) {
        const Dm2Result r = ParseDM2(QLatin1String(reply), 4, 1, 3);
        QVERIFY(!r.accepted);
        QVERIFY(r.labels.isEmpty());
    }
}

void TestTesselMeta::bitstreamModeSevenByCodingMode_data()
{
    QTest::addColumn<int>("channelMode");
    QTest::addColumn<QString>("name");
    QTest::newRow("mode 0") << 0 << "Reserved";
    QTest::newRow("mode 1") << 1 << "Voice Over";
    QTest::newRow("mode 2") << 2 << "Karaoke";
    // Bitstream mode 7 is named by the coding mode: 0 reads Reserved, 1 Voice Over, and both 2 and
    // 7 read Karaoke.
    QTest::newRow("mode 7") << 7 << "Karaoke";
}

void TestTesselMeta::bitstreamModeSevenByCodingMode()
{
    QFETCH(int, channelMode);
    QFETCH(QString, name);
    const QMap<QString, QString> v = view(ParseDM2("DM2:07", 0, 255, channelMode).labels);
    // The name is set on the Dolby E label and on the Dolby Digital label alike.
    QCOMPARE(v.value("lblbsmod"), name + "|");
    QCOMPARE(v.value("lblbsmod_dd"), name + "|");
}

void TestTesselMeta::programmeRulesOnDolbyE_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<QStringList>("labels");
    // B0 E2: visually impaired, all three groups; B1 45: 85 dB SPL, large room;
    // B2 8E: Lo/Ro, centre code 3, surround code 4; B3 E6: Surround EX,
    // centre code 1, surround code 7; B4 1F: every filter bit.
    const QStringList always{"lblhpfon=Enabled|", "lblbwlpfon=Enabled|", "lblmixlevel=85 dB SPL|",
                             "lblroomtype_caption=|+", "lbldmixmod_dd=Lo/Ro|", "lbldsurexmod_dd=Surround EX|",
                             "lbllorosurmixlev_dd=0.000 (-999 dB)|", "api_heading=|+", "xbi_heading=|+",
                             "xbi_dd_heading=|+"};
    QTest::newRow("programme 1: everything")
        << 1
        << always + QStringList{"lbldmixmod=Lo/Ro|", "lbldmixmod_caption=|+", "lblltrtcmixlev=0.841 (-1.5 dB)|",
                                "lbllorocmixlev_caption=|+", "lbldsurexmod=Surround EX|", "lbllfelpfon=Enabled|",
                                "lblsur90on_caption=|+", "lblsuratton=Enabled|"};
    // Programme 2 keeps the downmix levels but blanks the downmix and Surround EX modes and the
    // Dolby E filters, and disables their captions.
    QTest::newRow("programme 2: downmix levels only")
        << 2
        << always + QStringList{"lbldmixmod=|", "lbldmixmod_caption=|-", "lblltrtcmixlev=0.841 (-1.5 dB)|",
                                "lbllorosurmixlev=0.000 (-999 dB)|", "lbldsurexmod=|", "lbldsurexmod_caption=|-",
                                "lbllfelpfon=|", "lbllfelpfon_caption=|-", "lblsur90on=|", "lblsuratton_caption=|-"};
    // Programme 3 also blanks the downmix levels. In every programme, the Dolby Digital page shows
    // the full set.
    QTest::newRow("programme 3: no downmix levels either")
        << 3
        << always + QStringList{"lbldmixmod=|", "lblltrtcmixlev=|", "lblltrtsurmixlev_caption=|-",
                                "lbllorocmixlev=|", "lbllorosurmixlev=|", "lbldsurexmod=|", "lblsuratton=|"};
}

void TestTesselMeta::programmeRulesOnDolbyE()
{
    QFETCH(int, program);
    QFETCH(QStringList, labels);
    // The same reply is used for every programme, on a Dolby E input (data type 4) with coding
    // mode 2.
    const Dm2Result r = ParseDM2("DM2:E2458EE61F0000", 4, program, 2);
    const QMap<QString, QString> v = view(r.labels);
    QCOMPARE(v.value("lblbsmod"), QString("Visually Impaired|"));
    for (const QString& l : labels) QCOMPARE(l.section('=', 0, 0) + "=" + v.value(l.section('=', 0, 0), "<untouched>"), l);
    // For this reply, both gain words are reported absent.
    QVERIFY(!r.comprPresent);
    QVERIFY(!r.dynrngPresent);
}

void TestTesselMeta::groupsAbsentBlankBothPages()
{
    // No group flags; the gain words are present; a Dolby Digital input
    // leaves the Dolby E filters alone.
    const Dm2Result r = ParseDM2("DM2:0A458EE660F0E0", 1, 255, 2);
    QVERIFY(r.comprPresent);
    QVERIFY(r.dynrngPresent);
    // The raw gain words are returned for the two gain text functions to read.
    QCOMPARE(r.compr, 0xF0);
    QCOMPARE(r.dynrng, 0xE0);
    const QMap<QString, QString> v = view(r.labels);
    // The Dolby Surround mode is set on both pages even when no group is present.
    QCOMPARE(v.value("lbldsurmod"), QString("Not Dolby Surround|"));
    QCOMPARE(v.value("lbldsurmod_dd"), QString("Not Dolby Surround|"));
    for (const char* name : {"lblmixlevel", "lblroomtype", "lbldmixmod", "lblltrtcmixlev", "lblltrtsurmixlev",
                             "lbllorocmixlev", "lbllorosurmixlev", "lbldsurexmod"}) {
        // Each group field is blanked on the Dolby E page and on its "_dd" twin, and the caption
        // that CaptionOf names for it is disabled.
        for (const QString& n : {QString(name), QString(name) + "_dd"}) {
            QCOMPARE(v.value(n), QString("|"));   // blank; greyed by its caption
            QCOMPARE(v.value(CaptionOf(n)), QString("|-"));
        }
    }
    for (const char* heading : {"api_heading", "api_dd_heading", "xbi_heading", "xbi_dd_heading"})
        QCOMPARE(v.value(heading), QString("|-"));
    // The input is Dolby Digital, so the Dolby E filter labels are not touched at all.
    for (const char* filter : {"lblhpfon", "lbllfelpfon", "lblsuratton"}) QVERIFY(!v.contains(filter));
}

void TestTesselMeta::reportLines_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<bool>("groups");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("someLines");   // index:text
    // The padding ends each name at 31 characters, so every value starts in the same column. "Bit
    // Depth:" is 10 characters plus 21 blanks, and "Mixing Level:" is 13 plus 18.
    const QString pad21(21, ' ');
    // Four head lines, then 23 metadata lines for Dolby Digital; Dolby E has 32, and PCM has the
    // head only.
    QTest::newRow("Dolby Digital")
        << 0 << true << 4 + 23
        << QStringList{"4:Dolby Digital Metadata", "5:Bit Depth:" + pad21 + "<lblbit_depth_dd>",
                       "16:Audio Production Information", "17:Mixing Level:" + QString(18, ' ') + "<lblmixlevel_dd>",
                       "26:Dolby Surround EX Mode:" + QString(8, ' ') + "<lbldsurexmod_dd>"};
    // With no groups present, group fields read "Not available", while a field outside the groups,
    // such as the centre downmix level, still shows its label text.
    QTest::newRow("Dolby Digital without groups")
        << 3 << false << 4 + 23
        << QStringList{"17:Mixing Level:" + QString(18, ' ') + "Not available",
                       "21:Preferred Downmix:" + QString(13, ' ') + "Not available",
                       "12:Center Downmix Level:" + QString(10, ' ') + "<lblcmix_dd>"};
    QTest::newRow("Dolby E")
        << 5 << true << 4 + 32
        << QStringList{"4:Dolby E Common Metadata", "5:Program Configuration:" + QString(9, ' ') + "<lblpgm_cfg>",
                       "8:", "9:<lbldeprg>", "23:Surround 3dB Attenuation:" + QString(6, ' ') + "<lblsuratton>",
                       "35:Dolby Surround EX Mode:" + QString(8, ' ') + "<lbldsurexmod>"};
    QTest::newRow("Dolby E without groups")
        << 6 << false << 4 + 32 << QStringList{"27:Room Type:" + QString(21, ' ') + "Not available"};
    // For PCM, the fourth head line (index 3) is empty and nothing follows it.
    QTest::newRow("PCM: the head only") << 7 << true << 4 << QStringList{"3:"};
}

void TestTesselMeta::reportLines()
{
    QFETCH(int, dataType);
    QFETCH(bool, groups);
    QFETCH(int, count);
    QFETCH(QStringList, someLines);
    // The label callback returns each label name in angle brackets, so the expected lines show
    // which label fills each value. The group callback answers the same for every group.
    const QStringList lines = MetadataReport(
        "PV-430", "004711", "14/12/2026 - 11:00:00", dataType, [](const QString& n) { return "<" + n + ">"; },
        [groups](const QString&) { return groups; });
    QCOMPARE(lines.size(), count);
    // The first three lines are the model line, the serial line and the time stamp, whatever the
    // data type.
    QCOMPARE(lines.mid(0, 3), (QStringList{"Quarvel PV-430", "Serial Number: 004711", "14/12/2026 - 11:00:00"}));
    for (const QString& l : someLines) {
        const int colon = l.indexOf(':');
        QCOMPARE(lines.value(l.left(colon).toInt(), "<none>"), l.mid(colon + 1));
    }
}

VOK_TEST_MAIN(TestTesselMeta)
} // namespace tst_tesselmeta

#include "tst_tesselmeta.moc"
