// The LX-180's reply decoding and setup writes on their own: the status
// reply's three layouts, the link byte's lamps and outlines, the channel
// groups' lamps, the channel-status packing, and each write's command text
// with its clamps.
#include "panels/serial2/lxq180/lxq180status.h"
#include "panels/serial2/lxq180/lxq180writes.h"

#include <QTest>
#include "common/vokqtest.h"

namespace tst_lxq180status {

using namespace Lxq180;

namespace {

// A status reply: the fields of columns 5 to 47 as the unit sends them, then
// the layout's tail (return time and channel status) and its end mark.
QString srqLine(const QString& tail, const QString& head = QStringLiteral("0,0,13,005,39,2,0,0,0,0,1,0,0,0,0,0,010,020"))
{
    // The head holds 43 characters, so with the "SRQ:" prefix it fills columns 5 to 47. The tail
    // is joined with no separator, so it must begin with its own comma, or be a lone ";" for the
    // oldest layout.
    return QStringLiteral("SRQ:") + head + tail;
}

// A channel group "p,PP,A,S,M,D,O;".
QString group(int pair, const char* presence = "55", char aes = '5', int sel = 1, int mode = 1, int dis = 0,
              int opf = 0, char end = ';')
{
    // The end character follows the last field with no comma in between. Passing ':' instead of
    // the default ';' builds a group without its end mark, as the end-mark rows do.
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7%8")
        .arg(pair)
        .arg(QLatin1String(presence))
        .arg(QLatin1Char(aes))
        .arg(sel)
        .arg(mode)
        .arg(dis)
        .arg(opf)
        .arg(QLatin1Char(end));
}

const Firmware kOld{1, 100};
const Firmware kNoReturn{1, 300};
const Firmware kFull{1, 600};

// A missing lamp prints as "-". The colour names are indexed by the colour's integer value, so
// their order has to follow the Lamp colour enumeration.
QString lampText(const std::optional<Lamp>& lamp)
{
    if (!lamp)
        return QStringLiteral("-");
    static const char* const colours[] = {"white", "green", "red", "yellow"};
    return QLatin1String(lamp->on ? "on " : "off ") + QLatin1String(colours[int(lamp->colour)]);
}

// Each pair's index is joined with commas, and "-" stands for a pair with no entry. For example,
// 0xF3 gives "-,0,-,-".
QString indicesText(const std::array<std::optional<int>, 4>& v)
{
    QStringList parts;
    for (const auto& i : v)
        parts << (i ? QString::number(*i) : QStringLiteral("-"));
    return parts.join(QLatin1Char(','));
}

// An absent outline prints "unchanged". Otherwise the 1-based numbers of the outlined panels are
// concatenated, e.g. {true,true,false,false} gives "12". An all-false array gives an empty string,
// which is distinct from "unchanged".
QString outlineText(const std::optional<std::array<bool, 4>>& o)
{
    if (!o)
        return QStringLiteral("unchanged");
    QString s;
    for (int p = 0; p < 4; ++p)
        if ((*o)[p])
            s += QString::number(p + 1);
    return s;
}

} // namespace

// Each check is a QtTest data-driven pair: the _data slot fills a table and the slot of the same
// name runs once per row, reading the columns through QFETCH and QTEST.
class TestLXQ180Status : public QObject {
    Q_OBJECT
private slots:
    void firmwareLayouts_data();
    void firmwareLayouts();
    void srqLayouts_data();
    void srqLayouts();
    void srqFields();
    void links_data();
    void links();
    void linkedPanelsByOwnTag_data();
    void linkedPanelsByOwnTag();
    void channelStatusBytes_data();
    void channelStatusBytes();
    void chsGroups();
    void chsEndMarks_data();
    void chsEndMarks();
    void commands_data();
    void commands();
    void clampedWrites_data();
    void clampedWrites();
    void baud();
};

void TestLXQ180Status::firmwareLayouts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("layout");  // -1: no version
    // The rows sit on either side of each boundary: 1.142 and 1.143 split Old from NoReturn, and
    // 1.499 and 1.500 split NoReturn from Full.
    QTest::newRow("1.100") << "V1.100" << int(Layout::Old);
    QTest::newRow("1.142") << "V1.142" << int(Layout::Old);
    QTest::newRow("1.143") << "V1.143" << int(Layout::NoReturn);
    QTest::newRow("1.499") << "V1.499" << int(Layout::NoReturn);
    QTest::newRow("1.500") << "V1.500" << int(Layout::Full);
    QTest::newRow("2.000") << "V2.000" << int(Layout::Full);
    // A major version other than 1 or 2 falls back to the Old layout, even though its minor would
    // otherwise choose Full.
    QTest::newRow("unknown major") << "V3.600" << int(Layout::Old);
    // Text that does not parse as a version gives no Firmware at all: a non-digit inside the
    // minor, or fewer than three minor digits.
    QTest::newRow("no digits") << "V1.1x3" << -1;
    QTest::newRow("short") << "V1.1" << -1;
}

void TestLXQ180Status::firmwareLayouts()
{
    QFETCH(QString, text);
    const auto fw = ParseFirmware(text);
    // An unparsed version is mapped to -1 so that it can be compared in the same int column as the
    // layouts.
    QTEST(fw ? int(LayoutFor(*fw)) : -1, "layout");
}

void TestLXQ180Status::srqLayouts_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("fwMinor");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("returnTime");
    QTest::addColumn<int>("bitDepths");     // -1: no value
    QTest::addColumn<int>("channelModes");

    // The enumerators are stored as ints because the table columns are plain int.
    const int drawn = int(Outcome::Drawn), ignored = int(Outcome::Ignored), rejected = int(Outcome::Rejected);
    // In the Full layout the tail fills column 48 with a comma, 49-51 with return time "030",
    // 53-55 with bit depths 6 and 57-59 with channel modes 9. The end mark ';' sits at column 60.
    QTest::newRow("1.600 return time") << srqLine(",030,006,009;") << 600 << drawn << "030" << 6 << 9;
    // A wrong end mark, a truncated tail or a reply word other than SRQ all give Ignored for this
    // layout, and no tail field is filled in.
    QTest::newRow("1.600 no end mark") << srqLine(",030,006,009:") << 600 << ignored << "" << -1 << -1;
    QTest::newRow("1.600 short") << srqLine(",030,006") << 600 << ignored << "" << -1 << -1;
    QTest::newRow("1.600 other word") << QStringLiteral("NAK:") << 600 << ignored << "" << -1 << -1;
    // Only the octet over 255 is dropped: the reply is still drawn, and the fields on either side
    // are kept.
    QTest::newRow("1.600 octet over 255") << srqLine(",030,300,009;") << 600 << drawn << "030" << -1 << 9;
    // In the NoReturn layout the two status numbers start at columns 49 and 53, and the end mark
    // is expected at column 56.
    QTest::newRow("1.300 status at 49 and 53") << srqLine(",006,009;") << 300 << drawn << "006" << 6 << 9;
    // Fed the Full tail, the NoReturn layout finds a comma at column 56 instead of ';', so it
    // ignores the whole reply.
    QTest::newRow("1.300 end mark at 60 only") << srqLine(",030,006,009;") << 300 << ignored << "" << -1 << -1;
    QTest::newRow("1.100") << srqLine(";") << 100 << drawn << "" << -1 << -1;
    // The Old layout reads only the head, so whatever follows column 47 neither blocks drawing nor
    // fills the tail fields.
    QTest::newRow("1.100 newer tail not read") << srqLine(",030,006,009;") << 100 << drawn << "" << -1 << -1;
    // Unlike the newer layouts, the Old layout rejects a foreign reply word rather than ignoring
    // it.
    QTest::newRow("1.100 other word") << QStringLiteral("NAK:") << 100 << rejected << "" << -1 << -1;
}

void TestLXQ180Status::srqLayouts()
{
    QFETCH(QString, line);
    QFETCH(int, fwMinor);
    // The minor goes through LayoutFor with major 1, the same mapping that firmwareLayouts pins
    // down.
    const SrqReply r = DecodeSrq(line, LayoutFor(Firmware{1, fwMinor}));
    QTEST(int(r.outcome), "outcome");
    QTEST(r.status.returnTime, "returnTime");
    QTEST(r.status.bitDepths.value_or(-1), "bitDepths");
    QTEST(r.status.channelModes.value_or(-1), "channelModes");
    // The default and override times are the last two head fields, 010 and 020. They are checked
    // only on drawn replies.
    if (r.outcome == Outcome::Drawn) {
        QCOMPARE(r.status.defaultTime, QStringLiteral("010"));
        QCOMPARE(r.status.overrideTime, QStringLiteral("020"));
    }
}

void TestLXQ180Status::srqFields()
{
    // Every field of the front part at once, with values that tell them apart.
    const QString line = srqLine(",030,000,000;", QStringLiteral("2,1,8C,007,45,6,1,1,2,3,1,2,1,0,1,3,010,020"));
    const Status s = DecodeSrq(line, Layout::Full).status;
    QCOMPARE(s.switchMode, std::optional<int>(2));
    QCOMPARE(s.inputSelector, std::optional<int>(1));
    // The link field is read as two hex digits, so "8C" gives 0x8C, which is 140.
    QCOMPARE(s.linkByte, std::optional<int>(0x8C));
    QCOMPARE(s.detectionTime, QStringLiteral("007"));
    QCOMPARE(s.detectionLevel, QStringLiteral("45"));
    QCOMPARE(s.sampleRate, std::optional<int>(6));
    QCOMPARE(s.syncMode, std::optional<int>(1));
    QCOMPARE(s.syncFrom, std::optional<int>(1));
    QCOMPARE(s.fullScale, std::optional<int>(2));
    // An external-sync digit of 3 is expected to light the lamp yellow.
    QCOMPARE(lampText(s.externalSync), QStringLiteral("on yellow"));
    QCOMPARE(s.remote, std::optional<bool>(true));
    QCOMPARE(s.multichannel, std::optional<bool>(true));
    QCOMPARE(s.remoteStartLatched, std::optional<bool>(false));
    QCOMPARE(s.lossOfLockCritical, std::optional<bool>(true));
    QCOMPARE(s.remoteStartPair, std::optional<int>(3));
    // Power digit 2: supply 1 green, supply 2 red.
    const auto power = s.powerLamps();
    QVERIFY(power);
    QCOMPARE(lampText((*power)[0]), QStringLiteral("on green"));
    QCOMPARE(lampText((*power)[1]), QStringLiteral("on red"));

    // Out-of-range and garbled digits leave their controls alone.
    const Status bad = DecodeSrq(srqLine(",030,000,000;", QStringLiteral("3,2,X3,007,45,7,3,2,3,4,x,?,1,0,1,4,010,020")),
                                 Layout::Full).status;
    QVERIFY(!bad.switchMode && !bad.inputSelector && !bad.linkByte && !bad.sampleRate && !bad.syncMode);
    QVERIFY(!bad.syncFrom && !bad.fullScale && !bad.externalSync && !bad.remote && !bad.powerLamps());
    QVERIFY(!bad.remoteStartPair);
    // A head cut short after its eleventh field, the remote flag, still yields that flag in the
    // Old layout.
    QCOMPARE(DecodeSrq(srqLine(";", QStringLiteral("0,0,13,005,39,2,0,0,0,0,0")), Layout::Old).status.remote,
             std::optional<bool>(false));
}

void TestLXQ180Status::links_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("current");  // the link combo before the byte
    QTest::addColumn<int>("setting");  // -1: unchanged
    QTest::addColumn<QString>("lamps");
    QTest::addColumn<int>("panel");    // 0: none
    QTest::addColumn<QString>("outlined");

    // In these rows the high nibble picks the link setting (0x1, 0x2, 0x4, 0x8, or 0 for none) and
    // the lowest set bit of the low nibble picks the panel. For 0x13, the low 3 gives panel 1.
    QTest::newRow("0x13 1->2 pairs 1,2") << 0x13 << 0 << int(Link12) << "100" << 1 << "12";
    QTest::newRow("0x8C 1->2 & 3->4 pairs 3,4") << 0x8C << 0 << int(Link12And34) << "101" << 3 << "34";
    QTest::newRow("0x83 1->2 & 3->4 pairs 1,2") << 0x83 << 0 << int(Link12And34) << "101" << 1 << "12";
    QTest::newRow("0x04 none pair 3") << 0x04 << 3 << int(LinkNone) << "000" << 3 << "3";
    QTest::newRow("0x27 1->3") << 0x27 << 0 << int(Link13) << "110" << 1 << "123";
    QTest::newRow("0x4F all") << 0x4F << 0 << int(LinkAll) << "111" << 1 << "1234";
    QTest::newRow("0x00 no pair") << 0x00 << 0 << int(LinkNone) << "000" << 0 << "unchanged";
    QTest::newRow("0x84 odd mask as none") << 0x84 << 0 << int(Link12And34) << "101" << 3 << "34";
    // A high nibble of 3 matches no setting, so the setting stays unset and the outline follows
    // the combo's current value.
    QTest::newRow("0x32 unknown, was none") << 0x32 << int(LinkNone) << -1 << "" << 2 << "2";
    QTest::newRow("0x33 unknown, was 1->2") << 0x33 << int(Link12) << -1 << "" << 1 << "12";
}

void TestLXQ180Status::links()
{
    QFETCH(int, byte);
    QFETCH(int, current);
    const LinkView v = DecodeLink(byte, current);
    QTEST(v.setting.value_or(-1), "setting");
    // Lamps are compared only when a setting was decoded, because an unknown byte leaves them
    // unspecified.
    if (v.setting) {
        QString lamps;
        for (bool on : v.lamps)
            lamps += on ? QLatin1Char('1') : QLatin1Char('0');
        QTEST(lamps, "lamps");
    }
    QTEST(v.panel.value_or(0), "panel");
    // Falling back to the current combo value lets the outline of an unknown byte follow the link
    // that is already shown.
    const int setting = v.setting.value_or(current);
    QTEST(v.panel ? outlineText(LinkedPanels(setting, *v.panel, v.mask)) : QStringLiteral("unchanged"), "outlined");
}

void TestLXQ180Status::linkedPanelsByOwnTag_data()
{
    // A click on a panel outlines it with its own Tag as the mask.
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("outlined");
    // Each panel's own mask is 1 shifted left by panel−1, e.g. panel 4 gives 8 and panel 3 gives
    // 4.
    QTest::newRow("none 4") << int(LinkNone) << 4 << 8 << "4";
    QTest::newRow("1->2 panel 2") << int(Link12) << 2 << 2 << "12";
    // Panel 3 is outside the 1->2 link, so only panel 3 itself is outlined.
    QTest::newRow("1->2 panel 3") << int(Link12) << 3 << 4 << "3";
    QTest::newRow("1->2 panel 4") << int(Link12) << 4 << 8 << "4";
    QTest::newRow("1->3 panel 3") << int(Link13) << 3 << 4 << "123";
    QTest::newRow("1->3 panel 4") << int(Link13) << 4 << 8 << "4";
    QTest::newRow("1->2 & 3->4 panel 4") << int(Link12And34) << 4 << 8 << "34";
    QTest::newRow("1->2 & 3->4 panel 2") << int(Link12And34) << 2 << 2 << "12";
    // Mask 5 has two bits set, and the expectation for it is no outline.
    QTest::newRow("1->2 mask 5") << int(Link12) << 1 << 5 << "unchanged";
    QTest::newRow("1->3 mask 7") << int(Link13) << 4 << 7 << "123";
    // Panel 0 means no panel, so the outline stays unchanged.
    QTest::newRow("no panel") << int(LinkNone) << 0 << 0 << "unchanged";
}

void TestLXQ180Status::linkedPanelsByOwnTag()
{
    QFETCH(int, setting);
    QFETCH(int, panel);
    QFETCH(int, mask);
    QTEST(outlineText(LinkedPanels(setting, panel, mask)), "outlined");
}

void TestLXQ180Status::channelStatusBytes_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("indices");
    // Each pair takes two bits, with pair 1 in the lowest bits. 6 = 0b00000110 gives 2, 1, 0, 0,
    // which the row name reads as 16, 20, 24 and 24 bits.
    QTest::newRow("6: 16, 20, 24, 24 bits") << 6 << "2,1,0,0";
    // 129 = 0b10000001, so pair 1 gets 1 and pair 4 gets 2 from the top two bits.
    QTest::newRow("129") << 129 << "1,0,0,2";
    // 0xF3 = 0b11110011: code 3 lands in pairs 1, 3 and 4 and has no entry, while pair 2 reads 0.
    QTest::newRow("index 3 has no entry") << 0xF3 << "-,0,-,-";
}

void TestLXQ180Status::channelStatusBytes()
{
    QFETCH(int, byte);
    QTEST(indicesText(ChannelStatusIndices(byte)), "indices");
}

void TestLXQ180Status::chsGroups()
{
    const QString line = QStringLiteral("CHS:") + group(1, "E4", 'E', 2, 7, 3, 1) + group(2, "00", '0', 0, 0, 1, 0)
                         + group(3) + group(4);
    const ChsReply r = DecodeChs(line, Layout::Full);
    QVERIFY(r.accepted);
    QCOMPARE(r.groups.size(), size_t(4));

    // Presence 0xE4: codes 0, 1, 2, 3 for main 1, backup 1, main 2, backup 2.
    const ChannelGroup& g1 = r.groups[0];
    QCOMPARE(g1.pair, 1);
    const auto pres = g1.presenceLamps();
    // Presence code 0 gives no lamp, 1 green, 2 red and 3 yellow.
    QCOMPARE(lampText(pres[0]), QStringLiteral("-"));
    QCOMPARE(lampText(pres[1]), QStringLiteral("on green"));
    QCOMPARE(lampText(pres[2]), QStringLiteral("on red"));
    QCOMPARE(lampText(pres[3]), QStringLiteral("on yellow"));
    QCOMPARE(lampText(g1.aesMainLamp()), QStringLiteral("on red"));      // 0xE bits 0-1: 2
    QCOMPARE(lampText(g1.aesBackupLamp()), QStringLiteral("on yellow")); // bits 2-3: 3
    QCOMPARE(lampText(g1.modeLamp()), QStringLiteral("on yellow"));      // 7, low two bits 3
    // A selector of 2 marks the backup as selected, while 0 in the second group does not.
    QVERIFY(g1.backupSelected());
    // The disable field 3 sets bits 0 and 1, so both channels report disabled. Group 2's value of
    // 1 sets only the first.
    QVERIFY(g1.disabledFirst() && g1.disabledSecond());
    QCOMPARE(g1.outputFormat, std::optional<int>(1));

    // Presence 0x00 leaves all four lamps; the rest are off and white.
    const ChannelGroup& g2 = r.groups[1];
    for (const auto& lamp : g2.presenceLamps())
        QVERIFY(!lamp);
    QCOMPARE(lampText(g2.modeLamp()), QStringLiteral("off white"));
    QCOMPARE(lampText(g2.aesMainLamp()), QStringLiteral("off white"));
    QVERIFY(!g2.backupSelected());
    QVERIFY(g2.disabledFirst() && !g2.disabledSecond());
    QCOMPARE(g2.outputFormat, std::optional<int>(0));

    // A reply word other than CHS is not accepted.
    QVERIFY(!DecodeChs(QStringLiteral("NAK:"), Layout::Full).accepted);
}

void TestLXQ180Status::chsEndMarks_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("fwMinor");
    QTest::addColumn<QString>("pairs");
    const QString noEnd = QStringLiteral("CHS:") + group(1) + group(2, "55", '5', 1, 1, 0, 0, ':') + group(3) + group(4);
    // The Full layout stops at the first group without ';'. Group 2 ends in ':', so it is dropped
    // along with everything after it.
    QTest::newRow("newer stops at missing ;") << noEnd << 600 << "1";
    // The Old layout ignores end marks and reads all four groups.
    QTest::newRow("older reads on") << noEnd << 100 << "1234";
    // A group whose pair lies outside 1 to 4, or whose presence is not hex, is skipped. Decoding
    // carries on with the next group.
    QTest::newRow("pair 7 skipped") << QStringLiteral("CHS:") + group(7) + group(2) + group(3) + group(4) << 600 << "234";
    QTest::newRow("garbled group skipped")
        << QStringLiteral("CHS:") + group(1, "G5") + group(2) + group(3) + group(4) << 600 << "234";
    // Taking left(10) of group 2 leaves "2,55,5,1,1", which lacks its last two fields. That group
    // is dropped even in the Old layout.
    QTest::newRow("short reply") << QStringLiteral("CHS:") + group(1) + group(2).left(10) << 100 << "1";
}

void TestLXQ180Status::chsEndMarks()
{
    QFETCH(QString, line);
    QFETCH(int, fwMinor);
    QString pairs;
    for (const ChannelGroup& g : DecodeChs(line, LayoutFor(Firmware{1, fwMinor})).groups)
        pairs += QString::number(g.pair);
    QTEST(pairs, "pairs");
}

void TestLXQ180Status::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    QTest::newRow("channels 1 and 8 disabled")
        << DisableCommand({true, false, false, false, false, false, false, true}) << "DIS:81";
    QTest::newRow("channels 1-4 disabled")
        << DisableCommand({true, true, true, true, false, false, false, false}) << "DIS:0F";
    // Pairs 1 and 3 set bits 0 and 2, giving a single hex digit of 5.
    QTest::newRow("analogue pairs 1 and 3") << OutputFormatCommand({1, 0, 1, 0}) << "OPF:5";
    QTest::newRow("all analogue") << OutputFormatCommand({1, 1, 1, 1}) << "OPF:F";
    // This is the packing of channelStatusBytes in reverse: {1,0,0,2} gives 1 + (2 << 6) = 129,
    // sent in decimal.
    QTest::newRow("bit depths 20 pair 1, 16 pair 4") << ChannelStatusCommand(ChannelStatus::BitDepths, {1, 0, 0, 2})
                                                    << "CSB:129";
    // {2,2,2,2} gives 2 + 8 + 32 + 128 = 170.
    QTest::newRow("channel modes") << ChannelStatusCommand(ChannelStatus::ChannelModes, {2, 2, 2, 2}) << "CSC:170";
    QTest::newRow("switch mode") << SettingCommand(Setting::SwitchMode, 2) << "SMD:2";
    QTest::newRow("link") << SettingCommand(Setting::Link, 4) << "LNK:4";
    QTest::newRow("remote start pair") << SettingCommand(Setting::RemoteStartPair, 3) << "RSC:3";
    QTest::newRow("loss of lock") << OptionCommand(Option::LossOfLockCritical, true) << "LLK:1";
    QTest::newRow("multichannel off") << OptionCommand(Option::Multichannel, false) << "STE:0";
    // Panel 3 is sent as bit 2, i.e. 4. When the second and third arguments are both true, no
    // command is produced.
    QTest::newRow("panel 3") << SelectPanelCommand(3, false, true).value_or(QString()) << "LKS:4";
    QTest::newRow("panel 3 slave, local") << SelectPanelCommand(3, true, false).value_or(QString()) << "LKS:4";
    QTest::newRow("panel 3 slave, remote") << SelectPanelCommand(3, true, true).value_or(QString()) << "";
    // The level is sent after the full-scale command, limited to that scale. A level of 30 is
    // raised to 39, 80 is lowered to 72, and a garbled level at scale 1 becomes 33.
    QTest::newRow("full scale 24 with level 30")
        << FullScaleCommands(0, QStringLiteral("30")).commands.join(QLatin1Char(' ')) << "FSC:0 DTL:39";
    QTest::newRow("full scale 12 with level 80")
        << FullScaleCommands(2, QStringLiteral("80")).commands.join(QLatin1Char(' ')) << "FSC:2 DTL:72";
    QTest::newRow("full scale garbled level")
        << FullScaleCommands(1, QStringLiteral("?")).commands.join(QLatin1Char(' ')) << "FSC:1 DTL:33";
    QTest::newRow("baud 38400") << BaudWord(2) << "B38:";
    // Any index outside the known ones gives "B19:".
    QTest::newRow("baud unknown index") << BaudWord(7) << "B19:";
}

void TestLXQ180Status::commands()
{
    // The commands were built when the table was filled, so this slot only compares the text.
    QFETCH(QString, command);
    QTEST(command, "expected");
}

void TestLXQ180Status::clampedWrites_data()
{
    // Level rows use the time field -1 and the full scale; time rows the
    // firmware minor (major 1).
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("fullScale");  // -1: none chosen
    QTest::addColumn<int>("fwMinor");
    QTest::addColumn<QString>("command");  // "": nothing sent

    // Levels are limited per full scale: 90 at scale 1 becomes 78, empty text at scale 2 becomes
    // 27, and empty text with no scale chosen becomes 39.
    QTest::newRow("level 90 at 18 dBFS") << "90" << -1 << 1 << 0 << "DTL:78";
    QTest::newRow("level empty at 12 dBFS") << "" << -1 << 2 << 0 << "DTL:27";
    QTest::newRow("level empty, no full scale") << "" << -1 << -1 << 0 << "DTL:39";
    QTest::newRow("level 05 at 24 dBFS") << "05" << -1 << 0 << 0 << "DTL:39";
    QTest::newRow("level in range") << "50" << -1 << 0 << 0 << "DTL:50";
    // A level that is not a number sends nothing at all, instead of being clamped.
    QTest::newRow("level not a number") << "4x" << -1 << 0 << 0 << "";
    // Times are sent as three zero-padded digits, and 0 or empty text is raised to 002.
    QTest::newRow("detection time 5") << "5" << int(TimeField::Detection) << -1 << 300 << "DTT:005";
    QTest::newRow("detection time 0") << "0" << int(TimeField::Detection) << -1 << 600 << "DTT:002";
    QTest::newRow("detection time empty") << "" << int(TimeField::Detection) << -1 << 600 << "DTT:002";
    // Times are capped at 252, even for input far beyond the range of int.
    QTest::newRow("override time 999") << "999" << int(TimeField::Override) << -1 << 600 << "ORT:252";
    QTest::newRow("return time huge") << "99999999999999" << int(TimeField::Return) << -1 << 600 << "RET:252";
    // From firmware 1.114 on, a default time of 0 is sent as 000. Before 1.114 it is raised to
    // 002.
    QTest::newRow("default 0 from 1.114") << "0" << int(TimeField::Default) << -1 << 114 << "DFT:000";
    QTest::newRow("default 0 before 1.114") << "0" << int(TimeField::Default) << -1 << 113 << "DFT:002";
    QTest::newRow("default empty from 1.114") << "" << int(TimeField::Default) << -1 << 600 << "DFT:000";
    // A leading sign makes the time text invalid, so nothing is sent.
    QTest::newRow("time with sign") << "-5" << int(TimeField::Detection) << -1 << 600 << "";
}

void TestLXQ180Status::clampedWrites()
{
    QFETCH(QString, text);
    QFETCH(int, field);
    QFETCH(int, fullScale);
    QFETCH(int, fwMinor);
    const std::optional<QString> cmd =
        field < 0 ? LevelCommand(text, fullScale < 0 ? std::nullopt : std::optional<int>(fullScale))
                  : TimeCommand(text, TimeField(field), Firmware{1, fwMinor});
    QTEST(cmd.value_or(QString()), "command");
}

void TestLXQ180Status::baud()
{
    // 2.x counts as the newer firmware for the default time.
    QCOMPARE(TimeCommand(QStringLiteral("0"), TimeField::Default, Firmware{2, 0}), std::optional<QString>("DFT:000"));
    QStringList words;
    // The loop runs from -1 to 5, covering one index below and one above the known range. Both of
    // those, like index 1, map to "B19:".
    for (int i = -1; i <= 5; ++i) words << BaudWord(i);
    QCOMPARE(words, (QStringList{"B19:", "B96:", "B19:", "B38:", "B57:", "B11:", "B19:"}));
}

VOK_TEST_MAIN(TestLXQ180Status)
} // namespace tst_lxq180status

#include "tst_lxq180status.moc"
