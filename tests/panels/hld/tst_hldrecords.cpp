// The desk monitor's records without a unit: the slot's wire form both ways,
// the settings and options texts, error texts, and the protocol library
// file read, defaulted and written back byte for byte.
#include "panels/hld/hldrecords.h"
#include "panels/hld/hldsettings.h"
#include "panels/hld/protocollibrary.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include "common/filebytes.h"
#include "common/vokqtest.h"

namespace tst_hldrecords {

namespace {

using vok_test::fileBytes;
using vok_test::writeBytes;

// Slot 3 of the examples: LIVINGROOM TV, version 0012, device 0x0104, the
// built-in protocol, Power On with code 0x17 and auto repeat.
CodeSetSlot livingRoom()
{
    CodeSetSlot s = zeroSlot();
    s.Marker = CodeSetSlot::kDefined;
    s.setDescription(QStringLiteral("LIVINGROOM TV"));
    s.setVersion(QStringLiteral("0012"));
    s.DeviceID = 0x0104;
    FillDefaultProtocol(s.Protocol);
    s.Protocol.setName(QStringLiteral("NEC Protocol"));
    s.Codes[1] = {1, 1, 0, 0x17};
    s.Codes[2] = {0, 0, 1, 0x42};
    return s;
}

const QByteArray kNecSection = "[NEC Protocol]\r\nProtocolID=1\r\nFlags=33\r\nModulation=80,210\r\nRepeatSpace=110,0\r\n"
                               "ToggleBits=0\r\nDeviceData=8,255\r\nCharData=8,255\r\nOnesCount=22,66,0,0\r\n"
                               "ZeroesCount=22,22,0,0\r\nEndCount=22,100,0,0\r\n"
                               "SyncSequence=250,0,91,176,0,0,0,0,0,0,0,0\r\n"
                               "RepeatSequence=250,0,91,88,22,132,0,0,0,0,0,0\r\n\r\n";
} // namespace

class TestHldRecords : public QObject {
    Q_OBJECT
    QString m_dir;

private slots:
    void initTestCase()
    {
        // VOK_TEST_TMP, when set, replaces the system temp folder as the root, and the folder is
        // wiped first so files left by an earlier run cannot be read or merged into by the saves
        // below.
        m_dir = qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath()) + QStringLiteral("/tst_hldrecords");
        QDir(m_dir).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir));
    }

    void headerWireForm()
    {
        const QString hex = EncodeSlotHeader(livingRoom());
        QCOMPARE(hex.size(), 176);
        // 55AA, then the 13 description characters as hex pairs padded with seven zero bytes to a
        // 20-byte field, the version as four characters, device 0x0104 low byte first ("0401"),
        // then two zero bytes; all 176 digits are 88 bytes.
        QVERIFY(hex.startsWith(QStringLiteral("55AA") + "4C4956494E47524F4F4D205456" + QString(14, '0')
                               + "30303132" + "0401" + "0000"));
        // Protocol 1, no toggle bits, flags 33, modulation 80/210, repeat 110 / 5.
        QCOMPARE(hex.mid(60, 18), QStringLiteral("01002100") + "5000D200" + "16");
        // The last 24 digits are twelve one-byte values, the built-in RepeatSequence with its
        // trailing zeros.
        QCOMPARE(hex.right(24), QStringLiteral("FA005B58168400000000" "0000"));
    }

    void headerReadBack_data()
    {
        QTest::addColumn<bool>("lowerCase");
        QTest::newRow("upper case") << false;
        QTest::newRow("lower case") << true;
    }
    void headerReadBack()
    {
        QFETCH(bool, lowerCase);
        CodeSetSlot sent = livingRoom();
        sent.Protocol.RepeatSpace[0] = 112;   // goes out as 112 / 5 = 22
        sent.Protocol.SyncSequence[2] = 341;  // only its low byte travels
        QString hex = EncodeSlotHeader(sent);
        // The decoder must take hex digits in either case; both rows decode to the same slot.
        if (lowerCase) hex = hex.toLower();
        std::array<CodeSetSlot, 10> table{};
        for (CodeSetSlot& s : table) s = zeroSlot();
        // The "3:" prefix selects the slot; a protocol ID n takes its name from names[n - 1], so
        // ID 1 comes back as "NEC Protocol".
        const SlotReadResult r = DecodeSlotHeader(QStringLiteral("3:") + hex, table, {"NEC Protocol", "Other"});
        QVERIFY(r.stored);
        QCOMPARE(r.slot, 3);
        const CodeSetSlot& got = table[3];
        QVERIFY(got.defined());
        QCOMPARE(got.description(), QStringLiteral("LIVINGROOM TV"));
        QCOMPARE(got.version(), QStringLiteral("0012"));
        QCOMPARE(got.DeviceID, quint16(0x0104));
        QCOMPARE(got.Protocol.name(), QStringLiteral("NEC Protocol"));
        QCOMPARE(got.Protocol.Flags, quint16(33));
        QCOMPARE(got.Protocol.Modulation[1], quint16(210));
        // 112 travels as 22, and 22 × 5 reads back as 110, not the 112 that was sent.
        QCOMPARE(got.Protocol.RepeatSpace[0], quint16(110));
        // 341 is 0x155, so only 0x55 survives the trip.
        QCOMPARE(got.Protocol.SyncSequence[2], quint16(0x55));
        QCOMPARE(got.Protocol.RepeatSequence[5], quint16(132));
    }

    void headerEdgeCases_data()
    {
        QTest::addColumn<QString>("rest");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("protocolName");
        QTest::addColumn<int>("deviceId");   // of slot 5 afterwards

        // Digit 60 starts the protocol ID byte and digit 52 the device's low byte; the rows below
        // overwrite one pair there.
        const QString full = EncodeSlotHeader(livingRoom());
        QString id0 = full;
        id0.replace(60, 2, QStringLiteral("00"));
        QString id9 = full;
        id9.replace(60, 2, QStringLiteral("09"));
        QString badDevice = full;
        badDevice.replace(52, 2, QStringLiteral("G1"));
        // With only one name, IDs 0 and 9 both name no entry: the slot is still stored with
        // "Undefined", and the device before it is read as usual.
        QTest::newRow("protocol 0 is undefined") << "5:" + id0 << true << "Undefined" << 0x0104;
        QTest::newRow("protocol beyond the list") << "5:" + id9 << true << "Undefined" << 0x0104;
        // A cut reply leaves the slot exactly as it was: device 7, name "Old".
        QTest::newRow("short reply stores nothing") << "5:" + full.left(127) << false << "Old" << 7;
        // "G1" is no hex pair: the result still says stored, yet the device and the protocol name
        // behind it keep their earlier values.
        QTest::newRow("bad pair keeps the rest") << "5:" + badDevice << true << "Old" << 7;
        QTest::newRow("no slot digit") << "X:" + full << false << "Old" << 7;
    }
    void headerEdgeCases()
    {
        QFETCH(QString, rest);
        QFETCH(bool, stored);
        QFETCH(QString, protocolName);
        QFETCH(int, deviceId);
        std::array<CodeSetSlot, 10> table{};
        for (CodeSetSlot& s : table) s = zeroSlot();
        table[5].DeviceID = 7;
        table[5].Protocol.setName(QStringLiteral("Old"));
        QCOMPARE(DecodeSlotHeader(rest, table, {"NEC Protocol"}).stored, stored);
        QCOMPARE(table[5].Protocol.name(), protocolName);
        QCOMPARE(int(table[5].DeviceID), deviceId);
    }

    void descriptionTailGoesOutAsZeros()
    {
        CodeSetSlot s = livingRoom();
        std::memcpy(s.Description + 14, "GARBAGE", 7);   // behind the text's end
        // Digits 4 to 43 are the 20-byte description: 26 digits of text, then 14 zeros, whatever
        // the bytes behind the text's end hold.
        QCOMPARE(EncodeSlotHeader(s).mid(4, 40), QStringLiteral("4C4956494E47524F4F4D205456") + QString(14, '0'));
    }

    void codesBothWays()
    {
        CodeSetSlot s = livingRoom();
        s.Codes[0] = {1, 1, 1, 0x99};   // entry 0 never travels as it is
        const QString hex = EncodeSlotCodes(s);
        // 164 digits are 41 entries of four digits each.
        QCOMPARE(hex.size(), 164);
        // Entry 0 goes out as "0400" whatever it holds, entries 1 and 2 as livingRoom set them.
        QCOMPARE(hex.left(12), QStringLiteral("0400" "0117" "8242"));
        // Entry 3 comes from zeroSlot and goes out as "8000".
        QCOMPARE(hex.mid(12, 4), QStringLiteral("8000"));

        std::array<CodeSetSlot, 10> table{};
        for (CodeSetSlot& t : table) t = zeroSlot();
        table[1].Protocol.Flags = 0;   // bit 5 clear: no auto repeat
        QString in = hex.toLower();
        // Digits 4 to 11 are entries 1 and 2; they are swapped for other values before reading
        // back.
        in.replace(4, 8, QStringLiteral("8317" "0342"));
        QVERIFY(DecodeSlotCodes(QStringLiteral("1=") + in, table).stored);
        const ButtonCode& undefined = table[1].Codes[1];
        QCOMPARE(int(undefined.Defined), 0);
        QCOMPARE(int(undefined.Code), 0x17);
        const ButtonCode& repeat = table[1].Codes[2];
        QCOMPARE(int(repeat.Defined), 1);
        QCOMPARE(int(repeat.AutoRepeat), 0);
        QCOMPARE(int(repeat.RepeatCode), 1);
        QCOMPARE(int(table[1].Codes[0].Code), 0);   // entry 0 read like the others: 0400
        // One digit short and the codes reply is not stored.
        QVERIFY(!DecodeSlotCodes(QStringLiteral("1=") + hex.left(163), table).stored);
    }

    void settingsTexts_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        // The mask is sent as two hex digits, then "_" with 02 when muted, 01 when locked and 00
        // when neither.
        QTest::newRow("TV1 and PC, unlocked, muted") << MonitorCommand(0x21, false, true) << "MON:=21_02";
        QTest::newRow("TV4 alone") << MonitorCommand(0x08, false, false) << "MON:=08_00";
        QTest::newRow("TV2 and TV4, locked") << MonitorCommand(0x0A, true, false) << "MON:=0A_01";
        // Control 16 is sent in hex as "10", while a control value the panel does not know falls
        // back to TV1, "01".
        QTest::newRow("STB controlled") << ControlCommand(16) << "CTL:=10";
        QTest::newRow("unknown control is TV1") << ControlCommand(3) << "CTL:=01";
        // The delay is printed as two decimal digits: 42 stays "42", not 2A.
        QTest::newRow("delay 5") << PowerOnDelayCommand(5) << "POD:=05";
        QTest::newRow("delay 42") << PowerOnDelayCommand(42) << "POD:=42";
        HldOptions o;
        o.SourceSelectMode = 1;
        o.MicRouting = 2;
        o.SourcePostFader = o.MicPostFader = o.MicAutoMute = true;
        QTest::newRow("options") << OptionsCommand(o, true, false) << "OPT:=DA_0";
        QTest::newRow("error 5") << DeviceErrorText(5) << "5 - Wrong Mode: Set Dip2 to allow Programming";
        // A number without a known text gives "Err:<n> Unknown Error".
        QTest::newRow("error 200") << DeviceErrorText(200) << "Err:200 Unknown Error";
    }
    void settingsTexts()
    {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        QCOMPARE(command, expected);
    }

    void optionsByteApplied()
    {
        HldOptions o;
        o.SourceSelectMode = 0;
        o.MicRouting = 1;
        bool locked = true;
        ApplyOptionsByte(0x46, o, locked);
        QCOMPARE(o.SourceSelectMode, 1);   // bits 0-1 = 2: mix in monitor only
        QVERIFY(!locked);                  // bit 2: not locked
        QCOMPARE(o.MicRouting, 2);
        QVERIFY(!o.SourcePostFader && !o.MicPostFader && !o.MicAutoMute);
        ApplyOptionsByte(0x61, o, locked);   // source mode 1 and routing 3: unchanged
        QCOMPARE(o.SourceSelectMode, 1);
        QCOMPARE(o.MicRouting, 2);
    }

    void monitorToggle_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("bit");
        QTest::addColumn<bool>("interlock");
        QTest::addColumn<int>("expected");
        // With interlock the toggled source becomes the only one on (0x03 with 0x04 gives 0x04),
        // and toggling the only source on clears the mask.
        QTest::newRow("interlock leaves the source alone") << 0x03 << 0x04 << true << 0x04;
        QTest::newRow("interlock, the only source off") << 0x04 << 0x04 << true << 0x00;
        // Without interlock the bit is flipped: 0x02 ^ 0x08 = 0x0A, 0x0A ^ 0x02 = 0x08.
        QTest::newRow("free toggling on") << 0x02 << 0x08 << false << 0x0A;
        QTest::newRow("free toggling off") << 0x0A << 0x02 << false << 0x08;
    }
    void monitorToggle()
    {
        QFETCH(int, mask);
        QFETCH(int, bit);
        QFETCH(bool, interlock);
        QFETCH(int, expected);
        QCOMPARE(ToggleMonitorSource(mask, bit, interlock), expected);
    }

    void replyErrorNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("5") << "5" << 5;
        // Only the first three characters are read; a leading space is allowed, no digits give 0,
        // and a letter gives -1.
        QTest::newRow("spaces and three digits") << " 13" << 13;
        QTest::newRow("only three characters count") << "1234" << 123;
        QTest::newRow("empty is 0") << "" << 0;
        QTest::newRow("letter: none") << "X1" << -1;
    }
    void replyErrorNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(ReplyErrorNumber(text), number);
    }

    void protocolFileRoundTrip()
    {
        // The installed seed reads into ten protocols and writes back byte for byte.
        const QString seed = QStringLiteral(HLD_SOURCE_DIR "/Protocol.ini");
        const QByteArray original = fileBytes(seed);
        QVERIFY(original.startsWith(kNecSection));
        const ProtocolLibrary lib = LoadProtocols(seed);
        QVERIFY(lib.fileFound);
        QCOMPARE(lib.protocols.size(), 10);
        // The ten protocols come in file order with IDs 1 to 10.
        for (int i = 0; i < 10; ++i) QCOMPARE(int(lib.protocols.at(i).ProtocolID), i + 1);
        const QString copy = m_dir + QStringLiteral("/Protocol.ini");
        // The copy is removed first because saving merges into an existing file, as
        // savingKeepsOtherSections shows, and a leftover copy would change the bytes written.
        QFile::remove(copy);
        QVERIFY(SaveProtocols(copy, lib.protocols, lib.names));
        QCOMPARE(fileBytes(copy), original);
        QVERIFY(SaveProtocols(copy, lib.protocols, lib.names));   // again: no blank lines pile up
        QCOMPARE(fileBytes(copy), original);
    }

    void protocolFileDefaults()
    {
        const QString path = m_dir + QStringLiteral("/defaults.ini");
        // Section B tries a short list, a long list, a 16-bit overflow, a non-number value and a
        // non-number list item; section A holds one key, so everything else in it takes its
        // defaults.
        QVERIFY(writeBytes(path, "[B]\r\nProtocolID=3\r\nOnesCount=30,90\r\nModulation=80,210,5\r\nFlags=70000\r\n"
                                 "ZeroesCount=22,x,7,0\r\nToggleBits=abc\r\n[A]\r\nRepeatSpace=7\r\n"));
        const ProtocolLibrary lib = LoadProtocols(path);
        QCOMPARE(lib.names, QStringList({"B", "A"}));
        const IrProtocol& b = lib.protocols.at(0);
        QCOMPARE(b.name(), QStringLiteral("B"));
        QCOMPARE(int(b.ProtocolID), 3);
        // 70000 wraps in 16 bits to 4464.
        QCOMPARE(int(b.Flags), 70000 - 65536);
        QCOMPARE(int(b.ToggleBits), 0);   // not a number: the default
        // Missing list items read 0, unlike a list item that is no number, which takes its
        // default.
        QCOMPARE(QList<int>({b.OnesCount[0], b.OnesCount[1], b.OnesCount[2], b.OnesCount[3]}), QList<int>({30, 90, 0, 0}));
        // The third Modulation value has no place and is dropped.
        QCOMPARE(QList<int>({b.Modulation[0], b.Modulation[1]}), QList<int>({80, 210}));
        // A list item that is no number takes its place's default (22).
        QCOMPARE(QList<int>({b.ZeroesCount[0], b.ZeroesCount[1], b.ZeroesCount[2]}), QList<int>({22, 22, 7}));
        // SyncSequence is absent from B and takes its defaults, with 81 at the third place where
        // the built-in protocol read from a missing file holds 91.
        QCOMPARE(QList<int>({b.SyncSequence[0], b.SyncSequence[1], b.SyncSequence[2], b.SyncSequence[3]}),
                 QList<int>({250, 0, 81, 176}));
        QCOMPARE(int(lib.protocols.at(1).RepeatSpace[0]), 7);
        // A one-value RepeatSpace leaves the second place 0.
        QCOMPARE(int(lib.protocols.at(1).RepeatSpace[1]), 0);

        // A missing file gives fileFound false and the built-in protocol alone, under the name
        // "NEC Protocol".
        const ProtocolLibrary none = LoadProtocols(m_dir + QStringLiteral("/missing.ini"));
        QVERIFY(!none.fileFound);
        QCOMPARE(none.names, QStringList({"NEC Protocol"}));
        QCOMPARE(int(none.protocols.at(0).SyncSequence[2]), 91);
    }

    void savingKeepsOtherSections()
    {
        const QString path = m_dir + QStringLiteral("/keep.ini");
        // The file holds a section the save does not name and a partial NEC section with its keys
        // in their own order.
        QVERIFY(writeBytes(path, "[Gone]\r\nProtocolID=9\r\n\r\n[NEC Protocol]\r\nToggleBits=4\r\nProtocolID=1\r\n"));
        IrProtocol p = zeroProtocol();
        FillDefaultProtocol(p);
        QVERIFY(SaveProtocols(path, {p}, {"NEC Protocol"}));
        const QByteArray after = fileBytes(path);
        // The other section stays ahead untouched; the keys already present keep their place with
        // new values (ToggleBits 4 becomes 0), and the missing keys follow them.
        QVERIFY(after.startsWith("[Gone]\r\nProtocolID=9\r\n\r\n[NEC Protocol]\r\nToggleBits=0\r\nProtocolID=1\r\n"
                                 "Flags=33\r\nModulation=80,210\r\n"));
        // The saved section ends with a blank line, as kNecSection does.
        QVERIFY(after.endsWith("RepeatSequence=250,0,91,88,22,132,0,0,0,0,0,0\r\n\r\n"));
    }
};

VOK_TEST_MAIN(TestHldRecords)

} // namespace tst_hldrecords

#include "tst_hldrecords.moc"
