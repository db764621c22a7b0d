// The device list file: reading it into the record table, the single-key
// writes, the whole-list save, and text from units that must not break it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTest>
#include "common/vokqtest.h"
#include "common/filesizelimit.h"

#include "launcher/devicelist.h"
#include "platform/store/inifile.h"

namespace tst_launcher_devicelist {

namespace {

// Returns the scratch directory for this test, creating it. VOK_TEST_TMP overrides the default
// folder under the system temp path, and every test adds its own subfolder below it.
QString TestDir()
{
    const QString dir = qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath() + "/tst_launcher_devicelist");
    QDir().mkpath(dir);
    return dir;
}

// Creates the parent folder first, because most paths include a per-row or per-test folder that
// does not exist yet. A failed QVERIFY here returns only from this helper; the calling test
// records the failure and goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing or unreadable file reads as empty bytes, so a comparison cannot tell a missing file
// from an empty one.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "Port|ID|SerialNo|Description" per record, for compact comparisons.
QStringList Rows(const TDeviceTable& table, int upTo)
{
    QStringList rows;
    // Reads records 0 to upTo-1 whether or not Load filled them. Callers pass more rows than the
    // count, so an expected "|||" checks that a record past the last device is blank.
    for (int i = 0; i < upTo; ++i) {
        const VOKDEVICE& d = table[i];
        rows << QStringList{d.Port, d.ID, d.SerialNo, d.Description}.join('|');
    }
    return rows;
}

// Puts the UTF-16 byte-order mark first (FF FE for little-endian, FE FF for big-endian) and then
// the encoded text. The corrupt-list rows take .mid(2) of the result to get the same text without
// a mark.
QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encode(encoding);
    return (encoding == QStringConverter::Utf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF"))
        + QByteArray(encode(text));
}

// Builds count numbered devices. Device i gets port COM(i+1) at 19200,8,E,1, ID LX-190, serial
// 100+i and description "Unit i". For example, Devices(1) gives the row
// "COM1:19200,8,E,1|LX-190|100|Unit 0", which corruptLists expects after its added device.
QList<VOKDEVICE> Devices(int count)
{
    QList<VOKDEVICE> list;
    for (int i = 0; i < count; ++i) {
        VOKDEVICE d;
        d.Port = QStringLiteral("COM%1:19200,8,E,1").arg(i + 1);
        d.ID = QStringLiteral("LX-190");
        d.SerialNo = QString::number(100 + i);
        d.Description = QStringLiteral("Unit %1").arg(i);
        list << d;
    }
    return list;
}

// Run as a child under a file-size limit ("--child-limited-save <file>"):
// saving seven devices over the file must fail and say so.
int ChildLimitedSave(const QString& path)
{
    // Runs in the child process, where the file-size limit makes the save run out of room part-way
    // through.
    const TDeviceListSave result = TDeviceListFile(path).Save(Devices(7));
    // A refused save must report that nothing was saved and nothing written. The exit codes 10 and
    // 11 tell the parent which check failed; 0 means the save was refused with an error text.
    if (result.Saved || result.Written != 0)
        return 10;
    if (result.Error.isEmpty())
        return 11;
    return 0;
}

} // namespace

// Each private slot is one QTest test function. A slot ending in _data supplies the rows for the
// slot of the same name.
class TstLauncherDeviceList : public QObject {
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void loadKeepsPanelsAndClearsStaleRecords();
    void loadReadsAtMost128();
    void singleKeyWrites();
    void saveWholeList();
    void deviceTextCannotBreakTheFile_data();
    void deviceTextCannotBreakTheFile();
    void corruptLists_data();
    void corruptLists();
    void listReadAsEmptyReplacesStoredDevicesOnlyWithConsent();
    void failedSaveKeepsTheOldList();
    void largeListReadInOnePass();
};

void TstLauncherDeviceList::load_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("count");
    // Rows beyond count are expected to read "|||", which checks that they stay blank.
    QTest::addColumn<QStringList>("rows");   // the first rows.size() records

    // An empty file column means no file is written, so Load reads a path that does not exist.
    QTest::newRow("missing file") << QByteArray() << 0 << QStringList{"|||", "|||"};
    QTest::newRow("windows file, CRLF")
        << QByteArray("[Device0]\r\nPort=COM1:19200,8,N,1\r\nID=LX-190\r\nSerialNo=000123\r\n\r\n"
                      "[Device1]\r\nPort=LAN1:192.168.1.20\r\nID=LX-210\r\nSerialNo=A7\r\n\r\n"
                      "[LX-190->SN:000123]\r\nDescription=Studio 3 SRC\r\n\r\n"
                      "[LX-210->SN:A7]\r\nDescription=Edit Suite Decoder\r\n")
        << 2
        << QStringList{"COM1:19200,8,N,1|LX-190|000123|Studio 3 SRC",
                       "LAN1:192.168.1.20|LX-210|A7|Edit Suite Decoder", "|||"};
    // Section and key names match in any letter case, and blanks around names and values are
    // trimmed, so " LX-160 " is read as "LX-160".
    QTest::newRow("LF file, names in other case, blanks")
        << QByteArray("[device0]\nport = COM2:9600,8,E,1\nid= LX-160 \nserialno=42\n"
                      "[lx-160->sn:42]\ndescription = Delay\n")
        << 1 << QStringList{"COM2:9600,8,E,1|LX-160|42|Delay"};
    // An empty serial number still finds its description, under a section name that ends right
    // after "SN:".
    QTest::newRow("empty serial number")
        << QByteArray("[Device0]\nPort=COM1:19200,8,N,1\nID=LX-280\nSerialNo=\n[LX-280->SN:]\nDescription=Delay A\n")
        << 1 << QStringList{"COM1:19200,8,N,1|LX-280||Delay A"};
    QTest::newRow("missing keys and no description section")
        << QByteArray("[Device0]\nID=K1-MIXER\n") << 1 << QStringList{"|K1-MIXER||"};
    // The description comes only from the "[ID->SN:serial]" section. A Description key inside a
    // Device section is ignored.
    QTest::newRow("Description key in the Device section is not the description")
        << QByteArray("[Device0]\nID=LX-190\nSerialNo=1\nDescription=Old Style\n") << 1
        << QStringList{"|LX-190|1|"};
    // Two devices with the same ID and serial share one description section, so both records get
    // "Twin".
    QTest::newRow("two entries share one description")
        << QByteArray("[Device0]\nPort=COM1:19200,8,N,1\nID=LX-190\nSerialNo=5\n"
                      "[Device1]\nPort=COM2:19200,8,N,1\nID=LX-190\nSerialNo=5\n"
                      "[LX-190->SN:5]\nDescription=Twin\n")
        << 2 << QStringList{"COM1:19200,8,N,1|LX-190|5|Twin", "COM2:19200,8,N,1|LX-190|5|Twin"};
    // A record lands at the index its section names, so Device2 fills record 2 and record 1 stays
    // blank. The count is 2 because it counts records read, not the highest index.
    QTest::newRow("gap: records keep their section number")
        << QByteArray("[Device0]\nID=LX-190\nSerialNo=1\n[Device2]\nID=LX-160\nSerialNo=2\n") << 2
        << QStringList{"|LX-190|1|", "|||", "|LX-160|2|"};
    // When a section name appears twice, only the first section's keys are used.
    QTest::newRow("first of two equal sections wins")
        << QByteArray("[Device0]\nID=LX-190\n[Device0]\nID=LX-999\n") << 1 << QStringList{"|LX-190||"};
}

void TstLauncherDeviceList::load()
{
    QFETCH(QByteArray, file);
    QFETCH(int, count);
    QFETCH(QStringList, rows);
    // Each row writes under its own data-tag folder, so one row never reads another row's file.
    const QString path = TestDir() + "/load/" + QTest::currentDataTag() + "/vok.ini";
    if (!file.isEmpty())
        WriteFile(path, file);
    TDeviceTable table;
    // Load returns the number of device records it read.
    QCOMPARE(int(TDeviceListFile(path).Load(table)), count);
    QCOMPARE(Rows(table, int(rows.size())), rows);
}

// A reload must clear text left over from the last load, yet keep the Panel widget attached to
// each record.
void TstLauncherDeviceList::loadKeepsPanelsAndClearsStaleRecords()
{
    const QString path = TestDir() + "/reload/vok.ini";
    WriteFile(path, "[Device0]\nID=LX-190\n[Device1]\nID=LX-160\n");
    TDeviceTable table;
    TDeviceListFile file(path);
    QCOMPARE(int(file.Load(table)), 2);
    QWidget panel;
    // Marks record 1 with a panel and a stale description. The second file holds only Device0, so
    // record 1 must come back blank with the same Panel.
    table[1].Panel = &panel;
    table[1].Description = "stale";
    WriteFile(path, "[Device0]\nID=LX-270\n");
    QCOMPARE(int(file.Load(table)), 1);
    QCOMPARE(table[0].ID, QStringLiteral("LX-270"));
    QCOMPARE(Rows(table, 2).at(1), QStringLiteral("|||"));
    QCOMPARE(table[1].Panel.data(), &panel);
}

// The file holds 130 sections, Device0 to Device129. Load stops at 128, so record 127 is the last
// one, with serial "127".
void TstLauncherDeviceList::loadReadsAtMost128()
{
    const QString path = TestDir() + "/many/vok.ini";
    QByteArray bytes;
    for (int i = 0; i < 130; ++i)
        bytes += QStringLiteral("[Device%1]\r\nID=LX-190\r\nSerialNo=%1\r\n").arg(i).toLatin1();
    WriteFile(path, bytes);
    TDeviceTable table;
    QCOMPARE(int(TDeviceListFile(path).Load(table)), 128);
    QCOMPARE(table[127].SerialNo, QStringLiteral("127"));
}

// Single-key writes must change only the line they write and leave every other byte alone,
// including the comment line and the CRLF line ends.
void TstLauncherDeviceList::singleKeyWrites()
{
    const QString path = TestDir() + "/writes/vok.ini";
    const QByteArray original =
        "; devices of studio 3\r\n"
        "[Device0]\r\nPort=COM1:19200,8,N,1\r\nID=LX-190\r\nSerialNo=000123\r\n\r\n"
        "[LX-190->SN:000123]\r\nDescription=Studio 3 SRC\r\n";
    WriteFile(path, original);
    const TDeviceListFile file(path);

    QVERIFY(file.WritePort(0, "COM4:38400,8,E,1"));
    QVERIFY(file.WriteSerialNo(0, "000124"));
    // Only the two changed lines differ; CRLF and the comment stay.
    QCOMPARE(ReadFile(path), QByteArray("; devices of studio 3\r\n"
                                        "[Device0]\r\nPort=COM4:38400,8,E,1\r\nID=LX-190\r\nSerialNo=000124\r\n\r\n"
                                        "[LX-190->SN:000123]\r\nDescription=Studio 3 SRC\r\n"));

    // A description is written as a section of its own, replacing what was there.
    QVERIFY(file.WriteDescription("LX-190", "000123", "Renamed"));
    QCOMPARE(file.ReadDescription("LX-190", "000123"), QStringLiteral("Renamed"));
    // With an empty serial, the description goes to a section named "LX-190->SN:", which the next
    // line checks is present.
    QVERIFY(file.WriteDescription("LX-190", "", "No Serial"));
    QVERIFY(TIniFile(path).SectionExists("LX-190->SN:"));
    QCOMPARE(file.ReadDescription("LX-190", ""), QStringLiteral("No Serial"));

    // A write to a file that does not exist yet creates it.
    const QString fresh = TestDir() + "/fresh/ini/vok.ini";
    QVERIFY(TDeviceListFile(fresh).WritePort(3, "COM1:19200,8,N,1"));
    QCOMPARE(TIniFile(fresh).ReadString("Device3", "Port", ""), QStringLiteral("COM1:19200,8,N,1"));
    // Index 128 is past the last slot (0 to 127), so the write is refused and returns false.
    QVERIFY(!TDeviceListFile(fresh).WritePort(128, "COM1:19200,8,N,1"));
}

// The whole-list save replaces every Device section and rewrites the description sections of the
// listed devices. Description sections of devices not in the list are kept.
void TstLauncherDeviceList::saveWholeList()
{
    const QString path = TestDir() + "/save/vok.ini";
    WriteFile(path,
              "[Device0]\nID=LX-999\nSerialNo=9\n[Device1]\nID=LX-998\n[Device2]\nID=LX-997\n"
              "[LX-999->SN:9]\nDescription=Gone But Kept\n"
              "[LX-190->SN:1]\nDescription=Old\nExtra=dropped with the section\n");
    QList<VOKDEVICE> list;
    auto add = [&list](QString port, QString id, QString sn, QString desc) {
        VOKDEVICE d;
        d.Port = port;
        d.ID = id;
        d.SerialNo = sn;
        d.Description = desc;
        list << d;
    };
    add("COM1:19200,8,N,1", "LX-190", "1", "Studio SRC");
    // An ID of blanks only counts as no device, so this entry is not written. Written is 2; Stored
    // is 3, the number of Device sections the file held before the save.
    add("COM2:19200,8,N,1", "   ", "2", "blank ID: dropped");
    add("LAN1:10.0.0.5", "LX-210", "7", "");
    const TDeviceListFile file(path);
    const TDeviceListSave saved = file.Save(list);
    QVERIFY(saved.Saved);
    QCOMPARE(saved.Written, 2);
    QCOMPARE(saved.Stored, 3);

    TDeviceTable table;
    QCOMPARE(int(file.Load(table)), 2);
    // Records are packed in list order with no gaps. The LX-210 device becomes Device1 because the
    // blank-ID entry was skipped, and it has no description.
    QCOMPARE(Rows(table, 3), (QStringList{"COM1:19200,8,N,1|LX-190|1|Studio SRC", "LAN1:10.0.0.5|LX-210|7|", "|||"}));
    const TIniFile ini(path);
    QVERIFY(!ini.SectionExists("Device2"));
    // The LX-190 description section is rewritten whole, so its extra key is gone.
    QVERIFY(!ini.ValueExists("LX-190->SN:1", "Extra"));
    // A device that left the list keeps its description for when it returns.
    QCOMPARE(file.ReadDescription("LX-999", "9"), QStringLiteral("Gone But Kept"));

    // Only 128 entries fit; the rest are not written at all.
    QList<VOKDEVICE> many;
    // 130 entries are built. Only the first 128 become Device0 to Device127, and Written reports
    // 128.
    for (int i = 0; i < 130; ++i) {
        VOKDEVICE d;
        d.ID = "LX-190";
        d.SerialNo = QString::number(i);
        many << d;
    }
    QCOMPARE(file.Save(many).Written, 128);
    QVERIFY(ini.SectionExists("Device127"));
    QVERIFY(!ini.SectionExists("Device128"));
}

// Each row pairs a raw serial number with the form CleanDeviceText must give it. Brackets, '=',
// '<', '>', line breaks, other control characters and blanks are removed, while '/' stays.
void TstLauncherDeviceList::deviceTextCannotBreakTheFile_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("serialNo");
    QTest::addColumn<QString>("cleanSerialNo");

    QTest::newRow("plain") << "LX-190" << "000123" << "000123";
    QTest::newRow("closing bracket") << "LX-190" << "12]34" << "1234";
    QTest::newRow("new section smuggled") << "LX-190" << "1\r\n[Device0]\r\nID=EVIL" << "1Device0IDEVIL";
    QTest::newRow("equals and opening bracket") << "LX-190" << "[a=b]" << "ab";
    // Tab, 0x01 and the DEL character 0x7f are control characters. Together with the outer blanks
    // they all go, leaving "123".
    QTest::newRow("control characters and blanks") << "LX-190" << QString(" 12\t3\x01\x7f ") << "123";
    // The bracket sits in the unit ID here, so the description section name itself must come out
    // without it.
    QTest::newRow("bracket in the unit ID") << "LX-1]90" << "5" << "5";
    QTest::newRow("markup") << "LX-190" << "<TABLE><TR><TD>12</TD></TR></TABLE>" << "TABLETRTD12/TD/TR/TABLE";
}

void TstLauncherDeviceList::deviceTextCannotBreakTheFile()
{
    QFETCH(QString, id);
    QFETCH(QString, serialNo);
    QFETCH(QString, cleanSerialNo);
    // CleanDeviceText is checked directly first; then the same raw text goes through the writes,
    // which must store it in the same cleaned form.
    QCOMPARE(CleanDeviceText(serialNo), cleanSerialNo);

    const QString path = TestDir() + "/hostile/" + QTest::currentDataTag() + "/vok.ini";
    WriteFile(path, "[Device0]\r\nPort=COM1:19200,8,N,1\r\nID=LX-190\r\nSerialNo=1\r\n"
                    "[Device1]\r\nPort=COM2:19200,8,N,1\r\nID=LX-160\r\nSerialNo=2\r\n");
    const TDeviceListFile file(path);
    // The writes get the raw text. The file must still hold exactly the two original Device
    // sections plus one description section.
    QVERIFY(file.WriteSerialNo(0, serialNo));
    // For the port value, only the line break is removed and the brackets are kept: the read-back
    // below is "COM3:9600,8,N,1[Device5]".
    QVERIFY(file.WritePort(0, "COM3:9600,8,N,1\r\n[Device5]"));
    // The description loses its line break but keeps its '=', and reads back as "Descwith=break".
    QVERIFY(file.WriteDescription(id, serialNo, "Desc\nwith=break"));

    // Still exactly the two devices, the second untouched, and the
    // description found again under the same (cleaned) identity.
    TDeviceTable table;
    QCOMPARE(int(file.Load(table)), 2);
    QCOMPARE(table[0].SerialNo, cleanSerialNo);
    QCOMPARE(table[0].Port, QStringLiteral("COM3:9600,8,N,1[Device5]"));
    QCOMPARE(Rows(table, 2).at(1), QStringLiteral("COM2:19200,8,N,1|LX-160|2|"));
    // ReadDescription gets the same raw ID and serial and still finds the section, so reading and
    // writing clean the text the same way.
    QCOMPARE(file.ReadDescription(id, serialNo), QStringLiteral("Descwith=break"));
    const QStringList sections = TIniFile(path).ReadSections();
    // Two Device sections plus one description section make three; any more would mean the written
    // text opened a section of its own.
    QCOMPARE(sections.size(), 3);
    QCOMPARE(sections.at(2), TDeviceListFile::DescriptionSectionOf(id, serialNo));
    QVERIFY(!sections.at(2).contains(']'));
}

// Lists as editors, other tools and damage leave them. Each reads as the
// Windows profile functions would read it (or as no devices), the same from
// memory as from disk; a save either keeps every line it does not own or is
// refused with the file untouched.
void TstLauncherDeviceList::corruptLists_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("rows");
    // When writable is false, the save must be refused with an error, and the file must stay byte
    // for byte as it was.
    QTest::addColumn<bool>("writable");

    // The description holds an e with an acute accent. That character exists in Latin-1, so the
    // Windows-1252 row can be made with toLatin1.
    const QString list = QStringLiteral("[Device0]\r\nPort=COM3:19200,8,E,1\r\nID=LX-190\r\nSerialNo=000123\r\n"
                                        "[Device1]\r\nPort=LAN1:10.0.0.5\r\nID=LX-210\r\nSerialNo=A7\r\n"
                                        "[LX-190->SN:000123]\r\nDescription=R\u00e9gie SRC\r\n");
    const QStringList two{QString::fromUtf8("COM3:19200,8,E,1|LX-190|000123|Régie SRC"), "LAN1:10.0.0.5|LX-210|A7|"};

    QTest::newRow("empty file") << QByteArray() << 0 << QStringList{"|||"} << true;
    QTest::newRow("CR-only line ends") << QString(list).replace("\r\n", "\r").toUtf8() << 2 << two << true;
    QTest::newRow("UTF-16LE with byte-order mark") << Utf16(list, QStringConverter::Utf16LE) << 2 << two << true;
    QTest::newRow("UTF-16BE with byte-order mark, LF") << Utf16(QString(list).replace("\r\n", "\n"), QStringConverter::Utf16BE)
                                                       << 2 << two << true;
    QTest::newRow("UTF-8 with byte-order mark") << "\xEF\xBB\xBF" + list.toUtf8() << 2 << two << true;
    QTest::newRow("Windows-1252") << list.toLatin1() << 2 << two << true;
    // The cut falls six bytes into "LAN1", leaving the port value "LAN1:1" with no ID. The second
    // record still counts, but the save loop skips it because its ID is empty.
    QTest::newRow("truncated in a value") << list.toUtf8().left(list.toUtf8().indexOf("LAN1") + 6) << 2
                                          << QStringList{"COM3:19200,8,E,1|LX-190|000123|", "LAN1:1|||"} << true;
    // The unclosed "[Devi" is not a section header, so only Device0 is read.
    QTest::newRow("truncated in a header") << QByteArray("[Device0]\r\nID=LX-190\r\n[Devi") << 1 << QStringList{"|LX-190||"}
                                           << true;
    // The length 25 is given because the literal contains NUL bytes that would otherwise end it
    // early. The file must read as no devices.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xFF\xFE\x80[Device0\x00]\r\nID=\x00\r\n\x1A", 25) << 0
                            << QStringList{"|||"} << true;
    // Without a byte-order mark, UTF-16 bytes are not taken as UTF-16, and the file reads as no
    // devices.
    QTest::newRow("UTF-16LE without byte-order mark") << Utf16(list, QStringConverter::Utf16LE).mid(2) << 0
                                                      << QStringList{"|||"} << true;
    // The two devices still read, but the save is refused and the file left untouched.
    QTest::newRow("UTF-16 with a broken surrogate") << Utf16(list, QStringConverter::Utf16LE) + QByteArray("\x00\xDC", 2)
                                                    << 2 << two << false;
    // Device128 is past the table, Device-1 is negative and Device007 has leading zeros. None of
    // them is accepted, so the file reads as no devices.
    QTest::newRow("section numbers out of range")
        << QByteArray("[Device128]\r\nID=LX-190\r\n[Device-1]\r\nID=LX-160\r\n[Device007]\r\nID=LX-280\r\n") << 0
        << QStringList{"|||"} << true;
    QTest::newRow("blanks around names") << QByteArray("  [ device0 ]  \r\n  id =  LX-190  \r\n") << 1
                                         << QStringList{"|LX-190||"} << true;
    // A value of 1<<20 = 1,048,576 characters must come back whole.
    QTest::newRow("oversized value") << "[Device0]\r\nID=" + QByteArray(1 << 20, 'X') + "\r\n" << 1
                                     << QStringList{"|" + QString(1 << 20, 'X') + "||"} << true;
    // Keys are split at the first '=', so the ID is "LX=190]". The "[Device1]" text sits inside
    // the Port value and does not start a section.
    QTest::newRow("separators inside values") << QByteArray("[Device0]\r\nPort=COM1:9600,8,N,1;[Device1]\r\nID=LX=190]\r\n")
                                              << 1 << QStringList{"COM1:9600,8,N,1;[Device1]|LX=190]||"} << true;
}

void TstLauncherDeviceList::corruptLists()
{
    QFETCH(QByteArray, file);
    QFETCH(int, count);
    QFETCH(QStringList, rows);
    QFETCH(bool, writable);

    TDeviceTable fromMemory;
    // LoadFromBytes parses bytes that are already in memory. It must give the same count and
    // records as Load from the file.
    QCOMPARE(int(TDeviceListFile::LoadFromBytes(file, fromMemory)), count);
    QCOMPARE(Rows(fromMemory, int(rows.size())), rows);

    const QString path = TestDir() + "/corrupt/" + QTest::currentDataTag() + "/vok.ini";
    WriteFile(path, file);
    const TDeviceListFile list(path);
    TDeviceTable table;
    QCOMPARE(int(list.Load(table)), count);
    QCOMPARE(Rows(table, int(rows.size())), rows);

    // Saving what was read (plus one device) keeps every line the list does
    // not own, and the list reads back as saved.
    QList<VOKDEVICE> devices;
    QStringList expected;
    // Only records with a non-blank ID are saved, matching how Save skips blank IDs. Rows(table, i
    // + 1).last() is the row text of record i.
    for (int i = 0; i < count; ++i) {
        if (!table[i].ID.trimmed().isEmpty()) {
            devices << table[i];
            expected << Rows(table, i + 1).last();
        }
    }
    devices << Devices(1);
    expected << "COM1:19200,8,E,1|LX-190|100|Unit 0";
    const TDeviceListSave saved = list.Save(devices);
    QCOMPARE(saved.Saved, writable);
    // For a refused save, the exit is early: an error text is set and the file is checked to be
    // unchanged.
    if (!writable) {
        QVERIFY(!saved.Error.isEmpty());
        QCOMPARE(ReadFile(path), file);
        return;
    }
    TDeviceTable again;
    // After the save, the reload must give one record per saved device, in list order.
    QCOMPARE(int(list.Load(again)), int(devices.size()));
    QCOMPARE(Rows(again, int(devices.size())), expected);
}

void TstLauncherDeviceList::listReadAsEmptyReplacesStoredDevicesOnlyWithConsent()
{
    const QString path = TestDir() + "/consent/vok.ini";
    // The folder is emptied first so the test always starts from no file.
    QDir(TestDir() + "/consent").removeRecursively();
    const TDeviceListFile file(path);
    QVERIFY(file.Save(Devices(5)).Saved);
    const QByteArray five = ReadFile(path);

    // The caller read no devices, yet the file holds five: nothing is
    // written, whatever the new list holds.
    for (int size : {0, 1}) {
        // The second argument of Save is the number of devices the caller read. Here it is 0 while
        // the file holds five, so the save is refused with NeedsConsent set and Stored reporting
        // 5.
        const TDeviceListSave result = file.Save(Devices(size), 0);
        QVERIFY(!result.Saved);
        QVERIFY(result.NeedsConsent);
        QCOMPARE(result.Stored, 5);
        QCOMPARE(ReadFile(path), five);
    }

    // A list that held devices when read replaces the stored one, even with
    // none (rows without a unit ID count as nothing).
    QList<VOKDEVICE> nothing = Devices(2);
    nothing[0].ID = "  ";
    nothing[1].ID.clear();
    // Passing 5 says the caller's list held devices when it was read, so the save goes through.
    // Both rows have blank IDs, so Written is 0 and the file keeps no devices.
    TDeviceListSave result = file.Save(nothing, 5);
    QVERIFY(result.Saved);
    QCOMPARE(result.Written, 0);
    TDeviceTable table;
    QCOMPARE(int(file.Load(table)), 0);
    // The descriptions stay for when the devices come back.
    QCOMPARE(file.ReadDescription("LX-190", "104"), QStringLiteral("Unit 4"));

    // Nothing stored: a list read as empty is saved at once.
    result = file.Save(Devices(2), 0);
    QVERIFY(result.Saved);
    QCOMPARE(result.Written, 2);
}

void TstLauncherDeviceList::failedSaveKeepsTheOldList()
{
    const QString dir = TestDir() + "/limited";
    // The folder is emptied so that the final check can count every file in it.
    QDir(dir).removeRecursively();
    const QString path = dir + "/vok.ini";
    QVERIFY(TDeviceListFile(path).Save(Devices(5)).Saved);
    const QByteArray before = ReadFile(path);
    // More than 400 bytes makes the size limit large enough for part of the new list to be
    // written.
    QVERIFY(before.size() > 400);
    // Some of the new list fits under the limit, the rest does not.
    QCOMPARE(vok_test::runWithFileSizeLimit({"--child-limited-save", path}, rlim_t(before.size())), 0);
    QCOMPARE(ReadFile(path), before);
    TDeviceTable table;
    QCOMPARE(int(TDeviceListFile(path).Load(table)), 5);
    // The only file left in the folder is the list itself; nothing else remains from the failed
    // save.
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"vok.ini"});
}

// One parse per load and per save, however long the file. The bound is
// loose (slow machines, sanitizer builds); a reader that parsed the file once
// per lookup took most of a minute for this file.
void TstLauncherDeviceList::largeListReadInOnePass()
{
    // Five device sections followed by 50000 description sections. The timer covers a load, a
    // save, a second load and one lookup.
    QByteArray bytes;
    for (int i = 0; i < 5; ++i)
        bytes += QStringLiteral("[Device%1]\r\nPort=COM%2:19200,8,E,1\r\nID=LX-190\r\nSerialNo=%1\r\n")
                     .arg(i)
                     .arg(i + 1)
                     .toLatin1();
    for (int i = 0; i < 50000; ++i)
        bytes += "[LX-160->SN:" + QByteArray::number(i) + "]\r\nDescription=Delay " + QByteArray::number(i) + "\r\n";
    const QString path = TestDir() + "/large/vok.ini";
    WriteFile(path, bytes);
    const TDeviceListFile file(path);
    QElapsedTimer clock;
    clock.start();
    TDeviceTable table;
    QCOMPARE(int(file.Load(table)), 5);
    QList<VOKDEVICE> devices;
    for (int i = 0; i < 5; ++i)
        devices << table[i];
    devices << Devices(3);
    // Written is 8: the five loaded devices plus the three from Devices(3), whose serials 100 to
    // 102 do not clash with 0 to 4.
    QCOMPARE(file.Save(devices).Written, 8);
    QCOMPARE(int(file.Load(table)), 8);
    // The LX-160 description sections belong to no listed device, so the save keeps them; the last
    // one is still found.
    QCOMPARE(file.ReadDescription("LX-160", "49999"), QStringLiteral("Delay 49999"));
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed()) + " ms"));
}

namespace {
int DeviceListMain(int argc, char** argv)
{
    // The child mode is checked before any QApplication is made, and the child's result becomes
    // the process exit code.
    if (argc == 3 && qstrcmp(argv[1], "--child-limited-save") == 0)
        return ChildLimitedSave(QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstLauncherDeviceList test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
} // namespace
VOK_TEST_ENTRY(DeviceListMain)
} // namespace tst_launcher_devicelist

#include "tst_launcher_devicelist.moc"
