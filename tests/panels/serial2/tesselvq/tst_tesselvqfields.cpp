// The TESSEL-VQ replies and commands as plain values: the status columns
// (where a decimal column stops the decoding and hex never fails), the
// threshold codes, the options record both ways, the calibration offsets,
// the serial-number write, the firmware file type and the hex record check.
#include "panels/serial2/tesselvq/tesselvqfields.h"

#include <QTest>
#include "common/vokqtest.h"

// Data-driven QtTest cases that pin down how the TESSEL-VQ field functions decode device reply
// lines and build command strings. Each *_data slot fills a table of named rows, and QtTest then
// runs the slot of the same name once per row; that slot reads its inputs with QFETCH and checks
// results with QTEST against the same-named column. InputOptions is registered as a metatype so
// optionsWrite_data can put whole options records in its rows. The cases share no state; each one
// calls the pure functions directly.
Q_DECLARE_METATYPE(TesselVq::InputOptions)

namespace tst_tesselvqfields {

using namespace TesselVq;

// Declaring the slots private is enough: QtTest finds and runs every private slot through the
// moc-generated meta-object.
class TestTesselVqFields : public QObject {
    Q_OBJECT
private slots:
    void statusColumns_data();
    void statusColumns();
    void switchesAndNames();
    void thresholdCodes_data();
    void thresholdCodes();
    void optionsRecord_data();
    void optionsRecord();
    void optionsWrite_data();
    void optionsWrite();
    void calibration_data();
    void calibration();
    void firmwareFiles();
    void hexRecords_data();
    void hexRecords();
};

void TestTesselVqFields::statusColumns_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("factory");
    QTest::addColumn<int>("decoded");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QList<int>>("fields");   // count, select, lock, gain1, meter1, gain2, meter2, alarms, settings
    // After "SRQ:" there are eleven characters. Seven one-character columns give 2,1,0,1,5,3,1,
    // and the four hex characters "0080" give the alarm word. That makes eight decoded fields, and
    // the reply is complete when not in factory mode.
    QTest::newRow("2,1,0,1,5,3,1,0,0,8,0") << "SRQ:21015310080" << false << 8 << true
                                           << QList<int>{2, 1, 0, 1, 5, 3, 1, 0x0080, 0};
    // Factory mode also expects the settings column 16, so the same eleven characters stop at
    // eight fields and count as incomplete.
    QTest::newRow("the same in factory mode") << "SRQ:21015310080" << true << 8 << false
                                              << QList<int>{2, 1, 0, 1, 5, 3, 1, 0x0080, 0};
    QTest::newRow("factory, column 16 = 3") << "SRQ:210153100803" << true << 9 << true
                                            << QList<int>{2, 1, 0, 1, 5, 3, 1, 0x0080, 3};
    QTest::newRow("column 16 not read outside factory") << "SRQ:21015310080X" << false << 8 << true
                                                        << QList<int>{2, 1, 0, 1, 5, 3, 1, 0x0080, 0};
    // G in meter 1 and Z in meter 2 read as 0, and the alarm word takes only the leading hex
    // digits of "0fX". Decoding therefore still reaches eight fields.
    QTest::newRow("hex columns never fail") << "SRQ:1000G0Z0fX" << false << 8 << true
                                            << QList<int>{1, 0, 0, 0, 0, 0, 0, 0x000f, 0};
    QTest::newRow("lower-case hex") << "SRQ:2000a0b0ff0" << false << 8 << true
                                    << QList<int>{2, 0, 0, 0, 10, 0, 11, 0x0ff0, 0};
    // Meter 1's "A" is hex and reads as 10, but '+' in the decimal gain-2 column halts decoding
    // after five fields, so later fields stay 0.
    QTest::newRow("decimal gain 2 not a digit") << "SRQ:2101A+10080" << false << 5 << false
                                                << QList<int>{2, 1, 0, 1, 10, 0, 0, 0, 0};
    QTest::newRow("short reply") << "SRQ:21" << false << 2 << false << QList<int>{2, 1, 0, 0, 0, 0, 0, 0, 0};
    // The count column is decimal, so a leading '-' decodes nothing.
    QTest::newRow("a sign is no number") << "SRQ:-" << false << 0 << false << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void TestTesselVqFields::statusColumns()
{
    QFETCH(QString, line);
    QFETCH(bool, factory);
    const Status s = DecodeStatus(line, factory);
    QTEST(s.decoded, "decoded");
    QTEST(s.complete, "complete");
    QTEST((QList<int>{s.inputCount, s.inputSelect, s.panelLock, s.gain1, s.meter1, s.gain2, s.meter2, s.alarmWord,
                      s.settingsCode}),
          "fields");
}

void TestTesselVqFields::switchesAndNames()
{
    // Column 16 = 3 lights bank 1 switches 7 and 8; gains and meters drive the rest.
    Status s = DecodeStatus("SRQ:210153100803", true);
    // Both banks come from the decoded Status alone, so this check relies on the factory-mode line
    // having reached column 16.
    auto banks = SettingsSwitches(s);
    QCOMPARE(banks[0], (SwitchBank{false, false, true, false, true, true, true, true}));
    QCOMPARE(banks[1], (SwitchBank{true, false, true, false, true, false, false, false}));
    QCOMPARE(GainName(1), QString("+6dB"));
    QCOMPARE(GainName(3), QString("+18dB"));
    // Gain codes past 3 have no name, and MeterTypeName gives codes 9 and 15 the same text.
    QCOMPARE(GainName(4), QString());
    QCOMPARE(MeterTypeName(5), QString("Standard VU"));
    QCOMPARE(MeterTypeName(8), QString("AES Digital PPM (SMPTE)"));
    QCOMPARE(MeterTypeName(9), QString("HLD PPM/EBU PPM"));
    QCOMPARE(MeterTypeName(15), QString("HLD PPM/EBU PPM"));
    QCOMPARE(NextInputSelect(0), 1);
    // The next input wraps to 0 from 2 and from any higher value.
    QCOMPARE(NextInputSelect(2), 0);
    QCOMPARE(NextInputSelect(7), 0);
    QCOMPARE(CommStateText(5), QString("BootStrap Mode - press Update Firmware button"));
    QCOMPARE(CommStateText(6), QString());
}

void TestTesselVqFields::thresholdCodes_data()
{
    QTest::addColumn<int>("db");
    QTest::addColumn<int>("meter");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("readBack");
    // Code = (reference - dB) / 3, truncated: (18 + 59) / 3 = 25. Reading back gives 18 - 3*25 =
    // -57, so -59 lands on the 3 dB grid.
    QTest::newRow("-59 dB, reference 18") << -59 << 0 << 25 << -57;
    QTest::newRow("-36 dB") << -36 << 0 << 18 << -36;
    QTest::newRow("+12 dB") << 12 << 0 << 2 << 12;
    QTest::newRow("+18 dB, the reference") << 18 << 0 << 0 << 18;
    // Meter code 7 gives reference 15: (15 + 36) / 3 = 17, which reads back as the same -36.
    QTest::newRow("German PPM -36 dB") << -36 << 7 << 17 << -36;
    // Above the reference level the code would be negative: held at 0.
    QTest::newRow("German PPM +18 dB held") << 18 << 7 << 0 << 15;
    // (18 - 17) / 3 truncates to 0, which reads back as the reference, +18.
    QTest::newRow("+17 dB truncates toward zero") << 17 << 0 << 0 << 18;
}

void TestTesselVqFields::thresholdCodes()
{
    QFETCH(int, db);
    QFETCH(int, meter);
    const int ref = ReferenceLevel(meter);
    const int code = ThresholdCode(db, ref);
    QTEST(code, "code");
    QTEST(ThresholdDb(code, ref), "readBack");
    // (18 + 1000) / 3 would be 339; the code is capped at 255.
    QCOMPARE(ThresholdCode(-1000, 18), 255);
}

void TestTesselVqFields::optionsRecord_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("meter");
    QTest::addColumn<QList<int>>("values");   // loA, hiA, loD, hiD, loT, hiT, phT, stereo, autoClear, indication, linked
    // Threshold byte 0x0C = 12 reads as 18 - 36 = -18 dB. Time-out words 0x0064 and 0x0019 (100
    // and 25) come back divided by 5 as 20 and 5, and flag byte 0x02 sets stereo.
    QTest::newRow("meter code 0") << "OPR:0C0C0C0C0064001900640002" << 0 << 0
                                  << QList<int>{-18, -18, -18, -18, 20, 5, 20, 1, 0, 0, 0};
    // The same bytes with reference 15 read as 15 - 36 = -21 dB.
    QTest::newRow("German PPM") << "OPR:0C0C0C0C0064001900640002" << 0 << 7
                                << QList<int>{-21, -21, -21, -21, 20, 5, 20, 1, 0, 0, 0};
    // Codes 0..3 step down 3 dB each from 18. Time-out 7 truncates to 1 after dividing by 5, and
    // flag byte 0x15 sets autoClear, indication 1 and linked.
    QTest::newRow("bits 1+4+16, time-out 7/5") << "OPR:00010203000700000000001500" << 0 << 0
                                               << QList<int>{18, 15, 12, 9, 1, 0, 0, 0, 1, 1, 1};
    // Input 2 is read from the second 24-character half. Its flag byte 0xfa has the 16 bit set,
    // yet linked reads 0, while stereo and indication 2 come through.
    QTest::newRow("input 2, clip, link bit ignored")
        << "OPR:000000000000000000000000" "1200120000640019006400fa" << 1 << 0
        << QList<int>{-36, 18, -36, 18, 20, 5, 20, 1, 0, 2, 0};
    QTest::newRow("non-hex fields read their leading digits")
        << "OPR:0G  0C0C006X0019006400 2" << 0 << 0 << QList<int>{18, 18, -18, -18, 1, 5, 20, 0, 0, 0, 0};
}

void TestTesselVqFields::optionsRecord()
{
    QFETCH(QString, line);
    QFETCH(int, input);
    QFETCH(int, meter);
    const InputOptions in = ReadInput(line, input, ReferenceLevel(meter));
    QTEST((QList<int>{in.lowAnalogue, in.highAnalogue, in.lowDigital, in.highDigital, in.lowTimeout, in.highTimeout,
                      in.phaseTimeout, in.stereo, in.autoClear, in.indication, in.linked}),
          "values");
}

void TestTesselVqFields::optionsWrite_data()
{
    QTest::addColumn<InputOptions>("input1");
    QTest::addColumn<int>("meter1");
    QTest::addColumn<InputOptions>("input2");
    QTest::addColumn<int>("meter2");
    QTest::addColumn<QString>("write");
    const InputOptions d = DefaultOptions();
    // DefaultOptions encode as codes 0x12 and 0x02 (-36 and +12 dB at reference 18), time-outs
    // 100/25/100 (20/5/20 times 5) and flags 0x0a.
    QTest::newRow("defaults") << d << 0 << d << 0
                              << "OPW:1202120200640019006400" "0a" "1202120200640019006400" "0a";
    InputOptions linked = d;
    linked.linked = true;
    // Linked: bit 4 on input 1 only; input 2's codes follow its own reference.
    QTest::newRow("linked, German PPM on input 2") << linked << 0 << linked << 7
                                                   << "OPW:1202120200640019006400" "1a" "1101110100640019006400" "0a";
    InputOptions odd;
    odd.lowAnalogue = -59;
    odd.highAnalogue = 18;
    odd.lowDigital = -60;
    odd.highDigital = 30;   // above the reference: code 0
    odd.lowTimeout = 200;
    odd.autoClear = true;
    odd.indication = 1;
    // -59 → 0x19 and -60 → 0x1a by truncation, while +18 and +30 give 0. Time-out 200 is written
    // as 0x03e8 (1000), and flags 5 come from autoClear plus indication 1. The value-initialised
    // input 2 is at 0 dB, so each threshold is (18 - 0) / 3 = 6.
    QTest::newRow("-59 dB, high-level indication") << odd << 0 << InputOptions{} << 0
                                                   << "OPW:1900" "1a00" "03e8000000000005" "060606060000000000000000";
}

void TestTesselVqFields::optionsWrite()
{
    QFETCH(InputOptions, input1);
    QFETCH(int, meter1);
    QFETCH(InputOptions, input2);
    QFETCH(int, meter2);
    const QString write = OptionsWrite(input1, ReferenceLevel(meter1), input2, ReferenceLevel(meter2));
    QTEST(write, "write");
    // "OPW:" plus 24 hex characters per input.
    QCOMPARE(write.size(), 4 + 48);
    // Read back, the values come again (thresholds on the 3 dB grid).
    const InputOptions back = ReadInput("OPR:" + write.mid(4), 0, ReferenceLevel(meter1));
    QCOMPARE(back.lowTimeout, input1.lowTimeout);
    QCOMPARE(back.linked, input1.linked);
    QCOMPARE(back.indication, input1.indication);
}

void TestTesselVqFields::calibration_data()
{
    QTest::addColumn<QString>("line");
    // value_or(-99) turns an absent reading into -99, so one int column can show both outcomes.
    QTest::addColumn<int>("first");    // -99: missing
    QTest::addColumn<int>("second");
    QTest::newRow("-3+2") << "MCR:-3+2" << -3 << 2;
    // Each value occupies two characters, a sign or '0' followed by a digit.
    QTest::newRow("two digits") << "MCR:0308" << 3 << 8;
    QTest::newRow("second no number") << "MCR:+1x2" << 1 << -99;
    // Once the first value fails, the second is left absent even though "+2" is readable.
    QTest::newRow("first no number") << "MCR:--+2" << -99 << -99;
    QTest::newRow("short") << "MCR:+1" << 1 << -99;
}

void TestTesselVqFields::calibration()
{
    QFETCH(QString, line);
    const Calibration c = ReadCalibration(line);
    QTEST(c.input1.value_or(-99), "first");
    QTEST(c.input2.value_or(-99), "second");
    QCOMPARE(CalibrationWrite(-3, 2), QString("MCW:-3+2"));
    // A sign is always written, including "+0" for zero.
    QCOMPARE(CalibrationWrite(0, -8), QString("MCW:+0-8"));
    // The serial number is zero-padded on the left to six characters.
    QCOMPARE(SerialWrite("42"), QString("WSN:000042"));
    QCOMPARE(SerialWrite("123456"), QString("WSN:123456"));
}

void TestTesselVqFields::firmwareFiles()
{
    QCOMPARE(FirmwareTypeFor("V1.07").filter, QString("Firmware Files (*.hex)|*.HEX"));
    QCOMPARE(FirmwareTypeFor("V1.07").extension, QString("HEX"));
    // Only "V1.07" selects the .hex type here; other versions, malformed strings and the empty
    // string all fall to .hx2.
    for (const char* version : {"V2.00", "V:1.00", "V10.1", ""})
        QCOMPARE(FirmwareTypeFor(version).filter, QString("Firmware Files (*.hx2)|*.HX2"));
    QVERIFY(OfferLastPath("/fw/tessel-vq_107.hex"));
    // The path check is case-sensitive: only the lower-case .hex path is offered again.
    QVERIFY(!OfferLastPath("/fw/TESSEL-VQ_107.HEX"));
    QVERIFY(!OfferLastPath("/fw/tessel-vq_200.hx2"));
    QCOMPARE(ExtensionQuestion("/fw/tessel-vq.hx2", "HX2"), QString());
    // An extension that matches regardless of case produces no question; a mismatch produces a
    // message naming the file.
    QCOMPARE(ExtensionQuestion("/fw/tessel-vq.HX2", "HX2"), QString());
    QCOMPARE(ExtensionQuestion("/fw/tessel-vq_107.hex", "HX2"),
             QString("tessel-vq_107.hex is an illegal file type.\n\rQuarvel update files have a *.h2x file name.\n\r"
                     "Downloading other file types are likely to corrupt the unit.\n\rAre you sure you wish to continue?"));
    QVERIFY(ExtensionQuestion("/fw/tessel-vq.hx2", "HEX").contains("have a *.hex file name."));
}

void TestTesselVqFields::hexRecords_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QString>("fault");
    // Byte sum 04+00+00+00+01+02+03+04 = 0x0E, and its two's complement is the checksum 0xF2. The
    // empty line is skipped.
    QTest::newRow("good records") << QByteArrayList{":0400000001020304F2", ":00000001FF", ""} << QString();
    // Surrounding blanks are trimmed and lower-case hex is accepted: 04+10+05+06+07+08 = 0x2E
    // gives checksum 0xd2.
    QTest::newRow("lower case, blanks around") << QByteArrayList{"  :0400100005060708d2 "} << QString();
    // Lines that do not start with ':' or are too short or malformed to parse are passed over
    // without a fault.
    QTest::newRow("not hex records: not judged") << QByteArrayList{"S00600004844521B", "; comment", ":1", ":0G"}
                                                 << QString();
    // Lines are numbered from 1, and the first fault found is the one reported.
    QTest::newRow("bad checksum") << QByteArrayList{":00000001FF", ":0400000001020304F3"}
                                  << "line 2: the record's checksum is wrong.";
    // The checksum F1 fits the declared count 5, so only the count disagrees with the four data
    // bytes present.
    QTest::newRow("count disagrees") << QByteArrayList{":0500000001020304F1"}
                                     << "line 1: the record holds 4 data bytes, its count says 5.";
}

void TestTesselVqFields::hexRecords()
{
    QFETCH(QByteArrayList, lines);
    QTEST(HexRecordFault(lines), "fault");
}

VOK_TEST_MAIN(TestTesselVqFields)
} // namespace tst_tesselvqfields

#include "tst_tesselvqfields.moc"
