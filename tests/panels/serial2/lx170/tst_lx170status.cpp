// The LX-170's reply decoding on its own: the status reply's lamps and mode
// byte, the settings reply's two layouts into the change-only mirror, the
// trigger level in dB and the edits' number rules.
#include "panels/serial2/lx170/lx170status.h"

#include <QTest>
#include "common/vokqtest.h"

namespace tst_lx170status {

using Lx170::Field;

namespace {

// A settings reply in the unit's layout: 53 characters with the extra
// flags, 50 without.
QString settingsLine(bool longLayout, const char* sources = "00,01", const char* timeA = "002",
                     const char* timeB = "000", const char* level = "016FA9", const char* recovery = "002,002",
                     const char* flags = "00", const char* extra = "00")
{
    // Sources fill %1 with both their fields and the comma between. The fixed "00,01,02,00,00"
    // after them is what settingsLayouts reads back as sync mode, serial mode and sample rate,
    // starting at indices 10, 13 and 16. refusedReplyChangesNothing overwrites the same indices.
    QString line = QStringLiteral("FPS:%1,00,01,02,00,00,%2,%3,%4,")
                       .arg(QLatin1String(sources), QLatin1String(flags), QLatin1String(timeA), QLatin1String(timeB));
    // The extra flags and their comma come only in the long layout, between switch time B and the
    // level. With the defaults the line is 36 characters up to here, 3 more for this field, then 6
    // for the level, a comma and 7 for the recovery pair: 53 in all, or 50 without these 3.
    if (longLayout) line += QLatin1String(extra) + QLatin1Char(',');
    return line + QLatin1String(level) + QLatin1Char(',') + QLatin1String(recovery);
}

} // namespace

// Each slot with a _data partner runs once per row. Every case builds its own SettingsStore, so no
// state passes from one case to the next.
class TestLX170Status : public QObject {
    Q_OBJECT
private slots:
    void status_data();
    void status();
    void settingsLayouts_data();
    void settingsLayouts();
    void switchTimes_data();
    void switchTimes();
    void refusedReplyChangesNothing_data();
    void refusedReplyChangesNothing();
    void storeAppliesOnlyChanges();
    void levelDb_data();
    void levelDb();
    void editValues_data();
    void editValues();
};

void TestLX170Status::status_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<int>>("fields");   // main, aux, pending, sync, output, programme, alarms, mode
    QTest::addColumn<int>("special");
    QTest::addColumn<bool>("switchMode");
    QTest::addColumn<bool>("sourcesLocked");
    // Mode byte 00 gives no special mode and neither flag. The lamp fields are read one two-digit
    // field at a time, in the order of the column comment.
    QTest::newRow("main on air, aux unlocked") << "SRQ:00,01,00,00,01,0F,0000,00"
                                               << QList<int>{0, 1, 0, 0, 1, 0x0F, 0, 0} << -1 << false << false;
    // Any single separator character between fields works, not only the comma, and an "STA:"
    // prefix decodes the same as "SRQ:". Mode byte 80 alone sets switchMode.
    QTest::newRow("STA: and other separators") << "STA:00_01_05/00 01 F0;000B:80"
                                               << QList<int>{0, 1, 5, 0, 1, 0xF0, 0x0B, 0x80} << -1 << true << false;
    // Byte 80 already sets switch mode, so sourcesLocked here rests on what 90 adds to it.
    QTest::newRow("sources locked, switch") << "STA:00,00,00,00,00,00,0000,90"
                                            << QList<int>{0, 0, 0, 0, 0, 0, 0, 0x90} << -1 << true << true;
    // Each of the four one-bit bytes gives its own special mode, 0 to 3. The expected mode byte is
    // parsed from the same text, so the row name and its data cannot drift apart.
    for (const auto& [byte, mode] : {std::pair{"01", 0}, {"02", 1}, {"04", 2}, {"08", 3}})
        QTest::addRow("special mode byte %s", byte)
            << QStringLiteral("STA:00,00,00,00,00,00,0000,%1").arg(QLatin1String(byte))
            << QList<int>{0, 0, 0, 0, 0, 0, 0, QByteArray(byte).toInt(nullptr, 16)} << mode << false << false;
    // 0C holds both 04 and 08, and specialMode then reports none rather than either one.
    QTest::newRow("mode byte 0C is none") << "STA:00,00,00,00,00,00,0000,0C"
                                          << QList<int>{0, 0, 0, 0, 0, 0, 0, 0x0C} << -1 << false << false;
    // Not hexadecimal: each such character is a 0 digit in its place.
    QTest::newRow("garbage digits") << "STA:Z1,0g,??,00,01,0F,00X2,8-"
                                    << QList<int>{1, 0, 0, 0, 1, 0x0F, 0x0002, 0x80} << -1 << true << false;
    // Fields the line does not reach decode as 0 and do not make the decoding fail.
    QTest::newRow("short line, fields absent") << "STA:01,01"
                                               << QList<int>{1, 1, 0, 0, 0, 0, 0, 0} << -1 << false << false;
}

void TestLX170Status::status()
{
    QFETCH(QString, line);
    QFETCH(QList<int>, fields);
    const Lx170::Status s = Lx170::DecodeStatus(line);
    // All eight numeric fields are compared as one list, in the column's order, so a failure shows
    // every field at once.
    QCOMPARE((QList<int>{s.mainLock, s.auxLock, s.returnPending, s.syncLock, s.outputSource, s.programme, s.alarms,
                         s.modeByte}),
             fields);
    QTEST(s.specialMode(), "special");
    QTEST(s.switchMode(), "switchMode");
    QTEST(s.sourcesLocked(), "sourcesLocked");
}

void TestLX170Status::settingsLayouts_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("inputsInOrder");
    QTest::addColumn<QStringList>("fields");   // main, aux, level, recovery main, recovery aux, extra flags
    QTest::addColumn<int>("length");
    QTest::newRow("53 characters")
        << settingsLine(true, "00,01", "002", "000", "016FA9", "007,120", "00", "80") << true
        << QStringList{"00", "01", "016FA9", "007", "120", "80"} << 53;
    QTest::newRow("50 characters: no extra flags")
        << settingsLine(false, "00,01", "002", "000", "7FFFFF", "007,120") << true
        << QStringList{"00", "01", "7FFFFF", "007", "120", "00"} << 50;
    QTest::newRow("main is input 2: sources swapped")
        << settingsLine(true, "02,01") << false << QStringList{"01", "02", "016FA9", "002", "002", "00"} << 53;
}

void TestLX170Status::settingsLayouts()
{
    QFETCH(QString, line);
    QFETCH(bool, inputsInOrder);
    QFETCH(QStringList, fields);
    // The helper's own length is checked first, so a wrong layout shows up here rather than as a
    // decoding mismatch.
    QTEST(int(line.size()), "length");
    Lx170::SettingsStore store;
    // True means the inputs are in order and main and aux are taken as given. The third row passes
    // false and gets the two sources swapped.
    QVERIFY(store.Read(line, inputsInOrder));
    QCOMPARE((QStringList{store.current(Field::MainSource), store.current(Field::AuxSource), store.current(Field::Level),
                          store.current(Field::RecoveryMain), store.current(Field::RecoveryAux),
                          store.current(Field::ExtraFlags)}),
             fields);
    // These four come from the fixed middle of settingsLine and read the same in both layouts.
    QCOMPARE(store.current(Field::SyncMode), QString("00"));
    QCOMPARE(store.current(Field::SerialMode), QString("01"));
    QCOMPARE(store.current(Field::SampleRate), QString("02"));
    QCOMPARE(store.current(Field::ModeFlags), QString("00"));
}

void TestLX170Status::switchTimes_data()
{
    QTest::addColumn<QString>("before");   // switch time A reported earlier; empty: none
    QTest::addColumn<QString>("timeA");
    QTest::addColumn<QString>("timeB");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("fromB");
    // The shown time drops leading zeros. While B is 000, the time comes from A.
    QTest::newRow("A 005, B 000") << "" << "005" << "000" << "5" << false;
    QTest::newRow("A 120, B 000") << "" << "120" << "000" << "120" << false;
    // A nonzero B takes precedence over A, and the read reports it through switchTimeFromB.
    QTest::newRow("B 030 wins") << "" << "005" << "030" << "30" << true;
    // An A of 000 is not shown as 0: the store keeps the A from the earlier read.
    QTest::newRow("A 000 keeps the earlier A") << "007" << "000" << "000" << "7" << false;
}

void TestLX170Status::switchTimes()
{
    QFETCH(QString, before);
    QFETCH(QString, timeA);
    QFETCH(QString, timeB);
    Lx170::SettingsStore store;
    // Only the last row first reads a reply carrying its earlier switch time A.
    if (!before.isEmpty()) QVERIFY(store.Read(settingsLine(true, "00,01", qPrintable(before)), true));
    // The result is kept because, besides telling success, it carries switchTimeFromB.
    const auto read = store.Read(settingsLine(true, "00,01", qPrintable(timeA), qPrintable(timeB)), true);
    QVERIFY(read);
    QTEST(store.current(Field::SwitchTime), "shown");
    QTEST(read->switchTimeFromB, "fromB");
}

void TestLX170Status::refusedReplyChangesNothing_data()
{
    QTest::addColumn<QString>("line");
    // Index 10 is the sync mode and 13 the serial mode in settingsLine. Each row breaks one field
    // and expects the whole read to be refused.
    QTest::newRow("sync mode no number") << settingsLine(true).replace(10, 2, QStringLiteral("X1"));
    QTest::newRow("serial mode blank") << settingsLine(true).replace(13, 2, QStringLiteral(" 1"));
    QTest::newRow("sign in a source") << settingsLine(true, "-1,01");
    QTest::newRow("recovery no number") << settingsLine(true, "00,01", "002", "000", "016FA9", "0A2,002");
    QTest::newRow("switch time no number") << settingsLine(true, "00,01", "0X2");
    // Nine two-digit fields and then the end: switch time A would need three digits here.
    QTest::newRow("ends inside the switch time") << QStringLiteral("FPS:00,01,00,01,02,00,00,00,00");
    QTest::newRow("ends before the sync source") << QStringLiteral("FPS:00,01,00,01,02");
    // 44 of the short layout's 50 characters stop one digit into the recovery main time.
    QTest::newRow("ends before the recovery") << settingsLine(false).left(44);
}

void TestLX170Status::refusedReplyChangesNothing()
{
    QFETCH(QString, line);
    Lx170::SettingsStore store;
    // Seeds sources, switch time, level and recovery with values unlike settingsLine's defaults,
    // so a refused read that wrote any of them would differ from the copy.
    QVERIFY(store.Read(settingsLine(true, "02,01", "009", "000", "7FFFFF", "010,011"), true));
    // A by-value copy to compare against after the refused read.
    const Lx170::SettingsStore before = store;
    QVERIFY(!store.Read(line, true));
    // Every field index from 0 up to kFieldCount is compared, so a touch to any field shows.
    for (int f = 0; f < Lx170::kFieldCount; ++f)
        QCOMPARE(store.current(Field(f)), before.current(Field(f)));
}

void TestLX170Status::storeAppliesOnlyChanges()
{
    Lx170::SettingsStore store;
    QVERIFY(store.Read(settingsLine(true), true));
    // Nothing applied yet: every field counts as changed.
    for (int f = 0; f < Lx170::kFieldCount; ++f) QVERIFY(store.changed(Field(f)));
    // apply marks one field as applied. changed() turns false for it, and applied() returns the
    // value it had then.
    store.apply(Field::Level);
    QVERIFY(!store.changed(Field::Level));
    QCOMPARE(store.applied(Field::Level), QString("016FA9"));
    // The same level again is no change; another one is, until applied.
    QVERIFY(store.Read(settingsLine(true), true));
    QVERIFY(!store.changed(Field::Level));
    // A level one count higher is a change again, while applied keeps the earlier value until
    // apply is called once more.
    QVERIFY(store.Read(settingsLine(true, "00,01", "002", "000", "016FAA"), true));
    QVERIFY(store.changed(Field::Level));
    QCOMPARE(store.applied(Field::Level), QString("016FA9"));
}

void TestLX170Status::levelDb_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("db");
    QTest::newRow("016FA9") << "016FA9" << 39;
    // One count above 016FA9 already gives 38, so the dB value is truncated, not rounded.
    QTest::newRow("016FAA truncates") << "016FAA" << 38;
    QTest::newRow("full scale") << "7FFFFF" << 0;
    QTest::newRow("smallest") << "000001" << 138;
    // Zero is read as 1, so it gives the same 138 as the smallest level.
    QTest::newRow("zero reads as 1") << "000000" << 138;
    // Values above 7FFFFF are held at full scale, 0 dB.
    QTest::newRow("above full scale") << "FFFFFF" << 0;
    // Hex digits count in either case, reading stops at the first non-digit, and the missing
    // leading zero makes no difference.
    QTest::newRow("lower case, then garbage") << "16fa9Z" << 39;
    // No digit at all reads as zero, hence the same 138.
    QTest::newRow("no digit") << "ZZZZZZ" << 138;
}

void TestLX170Status::levelDb()
{
    QFETCH(QString, level);
    QTEST(Lx170::LevelDb(level), "db");
}

void TestLX170Status::editValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("trigger");
    QTest::addColumn<int>("value");   // -1: nothing sent
    // Per these rows the trigger range is 39 to 84 and the seconds range 2 to 252. Values outside
    // go to the nearer end, and empty text gives the lower end.
    QTest::newRow("trigger 9") << "9" << true << 39;
    QTest::newRow("trigger empty") << "" << true << 39;
    QTest::newRow("trigger 85") << "85" << true << 84;
    QTest::newRow("trigger 50") << "50" << true << 50;
    QTest::newRow("seconds 999") << "999" << false << 252;
    QTest::newRow("seconds empty") << "" << false << 2;
    QTest::newRow("seconds 1") << "1" << false << 2;
    // Leading zeros are accepted and read as the plain number.
    QTest::newRow("seconds 007") << "007" << false << 7;
    // Text with a comma or a line break gives no value at all, not a clamped one, so nothing would
    // be sent.
    QTest::newRow("pasted field") << "39,1" << true << -1;
    QTest::newRow("pasted line break") << "2\r\nRES:" << false << -1;
}

void TestLX170Status::editValues()
{
    QFETCH(QString, text);
    QFETCH(bool, trigger);
    // The bounds are the library's own constants, so the rows check those limits along with the
    // clamping.
    const std::optional<int> v = trigger ? Lx170::ClampedEditValue(text, Lx170::kTriggerMin, Lx170::kTriggerMax)
                                         : Lx170::ClampedEditValue(text, Lx170::kSecondsMin, Lx170::kSecondsMax);
    QTEST(v.value_or(-1), "value");
}

VOK_TEST_MAIN(TestLX170Status)
} // namespace tst_lx170status

#include "tst_lx170status.moc"
