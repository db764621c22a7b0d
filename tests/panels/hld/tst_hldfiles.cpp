// Code-set and setup files of the desk monitor: written byte for byte as the
// golden files hold them, read back to the same slots, hand-written forms
// (mixed-case flags, hexadecimal codes), missing keys, a one-TV setup in a
// four-TV unit, values that are no number, and safe code-set file names.
#include "panels/hld/hldfiles.h"
#include "panels/hld/protocollibrary.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include "common/filebytes.h"
#include "common/vokqtest.h"

namespace tst_hldfiles {

namespace {

using vok_test::fileBytes;
using vok_test::writeBytes;

// Checks the readers and writers of code-set (.irc) and setup (.cfg) files against golden files,
// working in one scratch folder that initTestCase creates once and every test shares under its own
// file names. livingRoom, unitSettings and setupSlots build the exact records the golden files
// hold; each is written and compared byte for byte, then read back and compared with sameSlot.
// slotFile builds code-set files around chosen lines to test defaults, truncation, protocol lookup
// in the loaded library and rejected values. Every failing read must leave the slots, the globals
// and the file untouched, and must return a message of the form "\"name\" cannot be loaded:
// reason.".
QString golden(const char* name) { return QStringLiteral(HLD_TEST_DIR "/golden/") + QLatin1String(name); }

// The slot the golden code-set file holds: LIVINGROOM TV 0012, device
// 0x0104, NEC; Power On auto repeat code 23, Power Off not defined with
// repeat code 66, buttons 3..36 codes 0x13.., the spares not defined.
CodeSetSlot livingRoom(const QString& description = QStringLiteral("LIVINGROOM TV"),
                       const QString& version = QStringLiteral("0012"), int device = 0x0104)
{
    // Starting from zeroSlot makes every byte of the record defined, which sameSlot's byte compare
    // relies on.
    CodeSetSlot s = zeroSlot();
    s.Marker = CodeSetSlot::kDefined;
    s.setDescription(description);
    s.setVersion(version);
    s.DeviceID = quint16(device);
    FillDefaultProtocol(s.Protocol);
    s.Protocol.setName(QStringLiteral("NEC Protocol"));
    // Buttons 3 to 36 are defined with codes 0x13 to 0x34; the other entries keep the zeros from
    // zeroSlot.
    for (int i = 3; i <= 36; ++i) s.Codes[i] = {1, 0, 0, quint8(0x10 + i)};
    s.Codes[1] = {1, 1, 0, 23};
    s.Codes[2] = {0, 0, 1, 66};
    return s;
}

HldSettings unitSettings(bool oneTv)
{
    HldSettings u;
    u.OneTvModel = oneTv;
    u.PowerOnDelay = 7;
    // Entry 0 is TV1's mapping and entries 1 to 3 are TV2 to TV4, which a one-TV file leaves out;
    // entry 4 is read back as well.
    u.SlotMapping = {2, 0, 5, 9, 2};
    u.Muted = true;
    u.MuteIsLocked = false;
    return u;
}

std::array<CodeSetSlot, 10> setupSlots()
{
    std::array<CodeSetSlot, 10> table;
    // Every unused slot carries these texts, which the golden setup files hold for empty slots.
    for (CodeSetSlot& s : table) {
        s = zeroSlot();
        s.setDescription(QStringLiteral("Unassigned"));
        s.setVersion(QStringLiteral("----"));
    }
    table[0] = livingRoom();
    table[2] = livingRoom(QStringLiteral("Sat Box"), QStringLiteral("0003"), 0x20);
    return table;
}

// memcmp compares every byte, including padding and unused text bytes, so both sides must be built
// from zeroSlot.
bool sameSlot(const CodeSetSlot& a, const CodeSetSlot& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A code-set file with its three sections: the lines given first (the first
// key of a name wins), then a note so that each section exists, and every
// button of the code section as "No Function".
QByteArray slotFile(const QByteArray& device, const QByteArray& protocol, const QByteArray& code = {})
{
    // Lines given here come before the defaults, and the reader takes the first key of a name.
    // "Note=x" makes every section present even when no lines are given.
    QByteArray f = "[Device]\r\n" + device + "Note=x\r\n[Protocol]\r\n" + protocol + "Note=x\r\n[Code]\r\n" + code;
    // Writes every button key, so a code line given earlier wins, and a successful read finds each
    // button undefined with code 0.
    for (const QString& key : CodeSetButtonKeys()) f += key.toLatin1() + "=false,false,false,0\r\n";
    return f;
}
} // namespace

class TestHldFiles : public QObject {
    Q_OBJECT
    QString m_dir;
    QList<IrProtocol> m_library;

    QString path(const QString& name) const { return m_dir + QLatin1Char('/') + name; }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath()) + QStringLiteral("/tst_hldfiles");
        QDir(m_dir).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir));
        // Reads look protocol names up by ID in this library, so the rows below need IDs 3 and 99
        // to fall inside and outside it.
        m_library = LoadProtocols(QStringLiteral(HLD_SOURCE_DIR "/Protocol.ini")).protocols;
        QVERIFY(m_library.size() >= 10);
    }

    void codeSetFileMatchesGolden()
    {
        // Written from the record, then read back and written again: the same bytes.
        const QString a = path("written.irc");
        // Writing from the record must give the golden bytes exactly.
        QVERIFY(WriteCodeSetFile(a, livingRoom()));
        QCOMPARE(fileBytes(a), fileBytes(golden("livingroom.irc")));
        CodeSetSlot read = zeroSlot();
        QString error;
        QVERIFY(ReadCodeSetFile(golden("livingroom.irc"), read, m_library, &error));
        QVERIFY2(sameSlot(read, livingRoom()), qPrintable(error));
        const QString b = path("again.irc");
        QVERIFY(WriteCodeSetFile(b, read));
        // Writing again from what was read proves the read-and-write round trip loses nothing.
        QCOMPARE(fileBytes(b), fileBytes(golden("livingroom.irc")));
    }

    void codeSetWriteUpdatesInPlace()
    {
        // Someone's note and an unknown key stay; a second save adds no blank lines.
        const QString p = path("kept.irc");
        // An existing file with a comment line, an unknown key and an old description.
        QVERIFY(writeBytes(p, "; my remote\r\n[Device]\r\nRoom=Studio 2\r\nDescription=Old\r\n"));
        QVERIFY(WriteCodeSetFile(p, livingRoom()));
        QVERIFY(WriteCodeSetFile(p, livingRoom()));
        const QByteArray bytes = fileBytes(p);
        // Description is replaced where it stands and Room keeps its place, so the writer updates
        // keys in place rather than rewriting the file.
        QVERIFY(bytes.startsWith("; my remote\r\n[Device]\r\nRoom=Studio 2\r\nDescription=LIVINGROOM TV\r\n"));
        // Sections are separated by exactly one blank line, even after a second save.
        QVERIFY(bytes.contains("ManufacturerID=0\r\n\r\n[Protocol]"));
        QVERIFY(!bytes.contains("\r\n\r\n\r\n"));
    }

    void buttonValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("written");   // FormatCodeValue of what was read

        QTest::newRow("panel's own form") << "true,true,false,23" << true << "true,true,false,23";
        QTest::newRow("mixed case and 0x17") << "TRUE,True,fAlSe,0x17" << true << "true,true,false,23";
        QTest::newRow("upper-case hex prefix") << "false,false,TRUE,0XfF" << true << "false,false,true,255";
        // Only the low byte of the code is kept: 300 - 256 = 44.
        QTest::newRow("only the low 8 bits") << "true,false,false,300" << true << "true,false,false,44";
        // Only the word true, in any case, counts as a true flag; yes, 1 and on read as false.
        QTest::newRow("yes is not true") << "yes,1,on,5" << true << "false,false,false,5";
        // A lone number is the code, and the missing flags read as false.
        QTest::newRow("missing commas make false flags") << "42" << true << "false,false,false,42";
        QTest::newRow("code that is no number") << "true,false,false,zz" << false << "true,false,false,99";
        QTest::newRow("flag without a code") << "true" << false << "true,false,false,99";
    }
    void buttonValues()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, written);
        // The entry starts as true,false,false,99, so a failing row shows what remains of that
        // starting value.
        ButtonCode e{1, 0, 0, 99};
        QCOMPARE(ParseCodeValue(text, e), ok);
        QCOMPARE(FormatCodeValue(e), written);
    }

    void readingEdgeCases_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("defined");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("protocolName");
        QTest::addColumn<QString>("check");   // "field=value" checked afterwards

        QTest::newRow("missing keys take the defaults")
            << slotFile({}, {}) << true << true << "New CodeSet" << "NEC Protocol" << "sync=250,0,81,176";
        QTest::newRow("long texts are cut")
            << slotFile("Description=ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nVersion=123456\r\n", {}) << true << true
            << "ABCDEFGHIJKLMNOPQRST" << "NEC Protocol" << "version=1234";
        QTest::newRow("protocol 3 named from the library")
            << slotFile({}, "ProtocolID=3\r\nOnesCount=30,90\r\nModulation=80,210,5\r\n") << true << true
            << "New CodeSet" << "Mark Coded 12" << "ones=30,90,0,0";
        QTest::newRow("protocol 0 makes the slot empty")
            << slotFile("Description=Old TV\r\nDeviceID=9\r\n", "ProtocolID=0\r\n") << true << false << "Unassigned"
            << "----" << "device=9";
        QTest::newRow("protocol beyond the library")
            << slotFile({}, "ProtocolID=99\r\n") << true << false << "Unassigned" << "----" << "version=----";
        // What the file cannot give loads nothing: the slot stays as it was.
        QTest::newRow("integer key that is no number")
            << slotFile({}, "Flags=lots\r\n") << false << true << "Before" << "Before"
            << "error='lots' is not a valid integer value";
        QTest::newRow("list value that is no number")
            << slotFile("Description=New\r\n", "OnesCount=22,x6,0,0\r\n") << false << true << "Before" << "Before"
            << "error='x6' is not a valid integer value";
        QTest::newRow("button code that is no number")
            << slotFile({}, {}, "Info=true,false,false,0xZZ\r\n") << false << true << "Before" << "Before"
            << "error='0xZZ' is not a valid integer value";
        QTest::newRow("empty file")
            << QByteArray() << false << true << "Before" << "Before" << "error=it holds no section [Device]";
        QTest::newRow("cut short in the code section")
            << slotFile({}, {}).left(slotFile({}, {}).indexOf("Number5=")) << false << true << "Before" << "Before"
            << "error=section [Code] has no key Number5; the file is incomplete";
        QTest::newRow("binary")
            << QByteArray("[Device]\r\nDescription=\x01\x02\x00\xff\r\n", 28) + slotFile({}, {}) << false << true
            << "Before" << "Before" << "error=it is not a text file";
        QTest::newRow("control character in the description")
            << slotFile("Description=TV\x7f\r\n", {}) << false << true << "Before" << "Before"
            << "error=section [Device] holds a description or version that is not plain text";
        QTest::newRow("device id beyond 16 bits")
            << slotFile("DeviceID=65536\r\n", {}) << false << true << "Before" << "Before"
            << "error=DeviceID holds 65536; it must lie between 0 and 65535";
        QTest::newRow("negative list value")
            << slotFile({}, "SyncSequence=250,-1\r\n") << false << true << "Before" << "Before"
            << "error=SyncSequence holds -1; it must lie between 0 and 65535";
        QTest::newRow("button code beyond a byte")
            << slotFile({}, {}, "Info=true,false,false,0x1FF\r\n") << false << true << "Before" << "Before"
            << "error=Info holds 0x1FF; it must lie between 0 and 255";
        QTest::newRow("a CR inside a value ends its line")
            << slotFile("Description=Den\rVersion=0042\r\n", {}) << true << true << "Den" << "NEC Protocol"
            << "version=0042";
        QTest::newRow("overlong line")
            << slotFile("Description=" + QByteArray(200000, 'W') + "\r\n", {}) << true << true << QString(20, 'W')
            << "NEC Protocol" << "version=0001";
    }
    void readingEdgeCases()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        QFETCH(bool, defined);
        QFETCH(QString, description);
        QFETCH(QString, protocolName);
        QFETCH(QString, check);
        const QString p = path("edge.irc");
        QVERIFY(writeBytes(p, file));
        // The description and protocol name both start as "Before", so a failed read shows
        // "Before" in both checked columns.
        CodeSetSlot slot = livingRoom(QStringLiteral("Before"));
        slot.Protocol.setName(QStringLiteral("Before"));
        QString error;
        QCOMPARE(ReadCodeSetFile(p, slot, m_library, &error), ok);
        QCOMPARE(slot.defined(), defined);
        QCOMPARE(slot.description(), description);
        QCOMPARE(slot.Protocol.name(), protocolName);
        const QString field = check.section('=', 0, 0);
        // section with only a start index returns everything after the first '=', so an expected
        // value may itself hold '='.
        const QString want = check.section('=', 1);
        const auto list = [](const quint16* v, int n) {
            QStringList parts;
            for (int i = 0; i < n; ++i) parts << QString::number(v[i]);
            return parts.join(',');
        };
        // Only the first four values of the sync sequence are compared.
        if (field == "sync") QCOMPARE(list(slot.Protocol.SyncSequence, 4), want);
        else if (field == "ones") {
            QCOMPARE(list(slot.Protocol.OnesCount, 4), want);
            QCOMPARE(list(slot.Protocol.Modulation, 2), QString("80,210"));
        } else if (field == "version") QCOMPARE(slot.version(), want);
        else if (field == "device") QCOMPARE(QString::number(slot.DeviceID), want);
        else if (field == "flags") QCOMPARE(QString::number(slot.Protocol.Flags), want);
        else if (field == "error") {
            // The message names the file and what is wrong with it.
            QCOMPARE(error, QStringLiteral("\"edge.irc\" cannot be loaded: %1.").arg(want));
            // A failed read must leave the slot byte for byte as it was, compared with a freshly
            // built copy.
            QVERIFY(sameSlot(slot, [] {
                CodeSetSlot s = livingRoom(QStringLiteral("Before"));
                s.Protocol.setName(QStringLiteral("Before"));
                return s;
            }()));
        } else QFAIL("unknown check");
        if (ok && field != "error") {
            // Every button of a successful read comes from slotFile's "No Function" lines, so each
            // is undefined with code 0.
            for (int i = 1; i <= 40; ++i) QVERIFY(!slot.Codes[i].Defined && slot.Codes[i].Code == 0);
        }
    }

    void setupFilesMatchGolden_data()
    {
        QTest::addColumn<bool>("oneTv");
        QTest::addColumn<QString>("file");
        QTest::newRow("four TVs") << false << "four-tv.cfg";
        QTest::newRow("one TV: no TV2..TV4 mappings") << true << "one-tv.cfg";
    }
    void setupFilesMatchGolden()
    {
        QFETCH(bool, oneTv);
        QFETCH(QString, file);
        const QString a = path("written-" + file);
        // Writing the prepared slots and settings must give the golden bytes.
        QVERIFY(WriteSetupFile(a, setupSlots(), unitSettings(oneTv)));
        QCOMPARE(fileBytes(a), fileBytes(golden(qPrintable(file))));

        std::array<CodeSetSlot, 10> table;
        for (CodeSetSlot& s : table) s = zeroSlot();
        SetupGlobals g;
        QString error;
        // The table is zeroed first, so every value compared afterwards comes from the file.
        QVERIFY2(ReadSetupFile(golden(qPrintable(file)), table, g, oneTv, m_library, &error), qPrintable(error));
        const std::array<CodeSetSlot, 10> want = setupSlots();
        for (int n = 0; n < 10; ++n) {
            CodeSetSlot expected = want[size_t(n)];
            // Unused slots are read back with the protocol name "----", which setupSlots leaves
            // zero-filled, so the expected slot is adjusted.
            if (!expected.defined()) expected.Protocol.setName(QStringLiteral("----"));
            QVERIFY2(sameSlot(table[size_t(n)], expected), qPrintable(QString::number(n)));
        }
        QCOMPARE(g.powerOnDelay, std::optional<int>(7));
        QCOMPARE(g.mapping[0], std::optional<int>(2));
        // A one-TV file has no TV4 mapping, so that entry stays empty.
        QCOMPARE(g.mapping[3], oneTv ? std::optional<int>() : std::optional<int>(9));
        QCOMPARE(g.mapping[4], std::optional<int>(2));
        QCOMPARE(g.muted, std::optional<bool>(true));
        QCOMPARE(g.muteLocked, std::optional<bool>(false));

        HldSettings again = unitSettings(oneTv);
        const QString b = path("again-" + file);
        // Writing the table that was read must again give the golden bytes.
        QVERIFY(WriteSetupFile(b, table, again));
        QCOMPARE(fileBytes(b), fileBytes(golden(qPrintable(file))));
    }

    void oneTvSetupInAFourTvUnit()
    {
        std::array<CodeSetSlot, 10> table = setupSlots();
        SetupGlobals g;
        QString error;
        // The unit is told it holds four TVs, yet the one-TV file's missing TV2 to TV4 mappings
        // stay empty rather than being filled in.
        QVERIFY(ReadSetupFile(golden("one-tv.cfg"), table, g, false, m_library, &error));
        QCOMPARE(g.mapping[0], std::optional<int>(2));
        for (int i = 1; i <= 3; ++i) QVERIFY(!g.mapping[size_t(i)].has_value());
        QCOMPARE(g.mapping[4], std::optional<int>(2));
    }

    void incompleteSetupLoadsNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        const QByteArray golden = fileBytes(QStringLiteral(HLD_TEST_DIR "/golden/four-tv.cfg"));
        // Made up from defaults, the slots would erase the code sets in the unit.
        QTest::newRow("only Globals") << QByteArray("[Globals]\r\nAudioMuted=true\r\nTV1Mapping=2\r\n")
                                      << "it holds no section [Device_0]";
        // Cut just before slot 7, the file lacks [Device_7], and the read is refused rather than
        // leaving slots 7 to 9 at defaults.
        QTest::newRow("cut after slot 6") << golden.left(golden.indexOf("[Device_7]")) << "it holds no section [Device_7]";
        QTest::newRow("mapping beyond the slots") << QByteArray(golden).replace("TV1Mapping=2", "TV1Mapping=12")
                                                  << "TV1Mapping holds 12; it must be a whole number from 0 to 9";
        QTest::newRow("power-on delay 0") << QByteArray(golden).replace("PowerOnDelay=7", "PowerOnDelay=0")
                                          << "PowerOnDelay holds 0; it must be a whole number from 1 to 99";
        QTest::newRow("power-on delay no number") << QByteArray(golden).replace("PowerOnDelay=7", "PowerOnDelay=7s")
                                                  << "PowerOnDelay holds 7s; it must be a whole number from 1 to 99";
    }
    void incompleteSetupLoadsNothing()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        const QString p = path("incomplete.cfg");
        QVERIFY(writeBytes(p, file));
        // The table and the power-on delay start from known values so the test can show the failed
        // read left them unchanged.
        std::array<CodeSetSlot, 10> table = setupSlots();
        const std::array<CodeSetSlot, 10> before = table;
        SetupGlobals g;
        g.powerOnDelay = 3;
        QString why;
        QVERIFY(!ReadSetupFile(p, table, g, false, m_library, &why));
        QCOMPARE(why, QStringLiteral("\"incomplete.cfg\" cannot be loaded: %1.").arg(error));
        for (int n = 0; n < 10; ++n) QVERIFY(sameSlot(table[size_t(n)], before[size_t(n)]));
        QCOMPARE(g.powerOnDelay, std::optional<int>(3));
        // A failed read never rewrites the file.
        QCOMPARE(fileBytes(p), file);
    }

    void badSetupLoadsNothing()
    {
        const QString p = path("bad.cfg");
        QByteArray bytes = fileBytes(golden("four-tv.cfg"));
        // One bad button code in slot 7 fails the whole read; the message names only the value.
        bytes.replace("[CodeSet_7]\r\nPowerOn=false,false,false,0", "[CodeSet_7]\r\nPowerOn=false,false,false,seven");
        QVERIFY(writeBytes(p, bytes));
        std::array<CodeSetSlot, 10> table;
        for (CodeSetSlot& s : table) s = zeroSlot();
        const std::array<CodeSetSlot, 10> before = table;
        SetupGlobals g;
        g.powerOnDelay = 3;
        QString error;
        QVERIFY(!ReadSetupFile(p, table, g, false, m_library, &error));
        QCOMPARE(error, QString("\"bad.cfg\" cannot be loaded: 'seven' is not a valid integer value."));
        for (int n = 0; n < 10; ++n) QVERIFY(sameSlot(table[size_t(n)], before[size_t(n)]));
        QCOMPARE(g.powerOnDelay, std::optional<int>(3));
    }

    void safeFileNames_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "LIVINGROOM TV" << "0012" << "LIVINGROOM TV_0012.irc";
        // Each unusable character becomes '_': "../x" gives "___x", and a leading dot becomes '_'.
        QTest::newRow("parent folder") << "../x" << "0001" << "___x_0001.irc";
        QTest::newRow("hidden file") << ".hidden" << "0001" << "_hidden_0001.irc";
        QTest::newRow("holding a NUL") << QString("a") + QChar(0) + "b" << "0001" << "a_b_0001.irc";
        QTest::newRow("path separators and drive") << "C:\\tv/box" << "0002" << "C__tv_box_0002.irc";
        QTest::newRow("non-ASCII letters") << QString::fromUtf8("Küche") << "0003" << "K_che_0003.irc";
        // Leading spaces are dropped, but a trailing space is kept.
        QTest::newRow("leading and trailing spaces") << "  TV " << "0004" << "TV _0004.irc";
        // When nothing usable is left, the name is "CodeSet.irc" without the version.
        QTest::newRow("nothing usable left") << "..." << "----" << "CodeSet.irc";
        QTest::newRow("empty") << "" << "" << "CodeSet.irc";
    }
    void safeFileNames()
    {
        QFETCH(QString, description);
        QFETCH(QString, version);
        QFETCH(QString, name);
        QCOMPARE(SafeCodeSetFileName(description, version), name);
    }
};

VOK_TEST_MAIN(TestHldFiles)

} // namespace tst_hldfiles

#include "tst_hldfiles.moc"
