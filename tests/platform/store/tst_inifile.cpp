/*
 * Tests the INI storage layer through two entry points: TIniFile, which reads and edits a file by
 * path, and IniDocument, which parses bytes in memory. Data-driven Qt Test rows fix the lookup
 * rules, number and float parsing, byte-exact in-place edits, line-end and encoding handling,
 * damaged files and refused writes. Each fixture is written by fileWith into a folder that
 * initTestCase empties and recreates once, under VOK_TEST_TMP or the system temp folder. Each test
 * then compares the file's raw bytes after the call. Failed replacements are forced by a folder in
 * the way, an overlong name, a read-only folder, or a child run of this same program under a
 * file-size limit, which iniMain starts through the --child-limited-write argument before the test
 * runner.
 */
#include "platform/store/atomicfile.h"
#include "platform/store/inidocument.h"
#include "platform/store/inifile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringEncoder>
#include <QTest>
#include "common/vokqtest.h"
#include "common/filesizelimit.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tst_inifile {

// Builds a UTF-16 fixture as the byte-order mark for the chosen order followed by the encoded
// text. Any encoding other than Utf16LE gets the big-endian mark, so callers pass only Utf16LE or
// Utf16BE.
static QByteArray utf16(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encode(encoding);
    // The mark is always two bytes, so mid(2) on the result gives the same text without it, as the
    // row without a byte-order mark uses.
    return (encoding == QStringConverter::Utf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF"))
        + QByteArray(encode(text));
}

// Run as a child under a file-size limit ("--child-limited-write <file>"):
// the file is larger than the limit, so replacing it must fail, and say so,
// while a small file can still be written.
static int childLimitedWrite(const QString& name)
{
    // The constructor only takes the path. The write below has to replace the whole file, which is
    // larger than the limit the parent sets, so both the return value and LastWriteOk must report
    // failure.
    TIniFile ini(name);
    if (ini.WriteString("Section50", "Key", "changed") || ini.LastWriteOk())
        return 10; // reported a write that could not have happened
    // On failure writeFileAtomically fills error. 8192 bytes exceed the 1024-byte limit, so the
    // message must contain the system text for EFBIG, taken from strerror as the child's locale
    // gives it.
    QString error;
    if (writeFileAtomically(name + ".other", QByteArray(8192, 'x'), &error))
        return 11;
    if (!error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        return 12;
    // This file stays behind and is expected by the parent's folder listing. Return codes 10 to 13
    // each name the check that failed; the parent accepts only 0.
    if (!writeFileAtomically(name + ".small", "[A]\nK=1\n"))
        return 13; // the limit stops more than it should: the test proves nothing
    return 0;
}

// A device list as a Windows PC writes it: CRLF ends, Windows-1252 text, a
// description section keyed by unit ID and serial number.
static const QByteArray windowsDeviceList =
    "[Device0]\r\n"
    "Port=COM3:19200,8,e,1\r\n"
    "ID=LX-190\r\n"
    "SerialNo=000123\r\n"
    "[LX-190->SN:000123]\r\n"
    "Description=Studio 2 / SRC \xE9tage\r\n"
    "\r\n"
    "[Device1]\r\n"
    "Port=LAN1:192.168.1.20\r\n"
    "ID=LX-210\r\n"
    "SerialNo=\r\n"
    "[LX-210->SN:]\r\n"
    "Description=\"  Decoder A  \"\r\n";

// Each private slot is one test. A slot ending in _data only supplies rows, and the slot of the
// same name without the suffix runs once per row, taking its columns with QFETCH.
class TestIniFile : public QObject {
    Q_OBJECT

    QString m_dir;
    // Numbers the fixtures, so every fileWith call gets a fresh f1.ini, f2.ini and so on, and no
    // test edits a file another test reads.
    int m_count = 0;

    // Writes the bytes in binary mode, so CR, LF and NUL bytes land exactly as given. If the file
    // cannot be written, the whole run stops with qFatal, because every later byte comparison
    // would be meaningless.
    QString fileWith(const QByteArray& content)
    {
        const QString name = m_dir + QStringLiteral("/f%1.ini").arg(++m_count);
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write fixture");
        return name;
    }
    // Returns a marker rather than empty bytes when the file cannot be opened, so a vanished file
    // never equals an expected empty content.
    static QByteArray contentOf(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath() + QStringLiteral("/tst_inifile"))
            + QStringLiteral("/ini");
        // Clears fixtures left from a previous run, so the missing-file test cannot find a file
        // and the fN.ini names start fresh.
        QDir(m_dir).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir));
    }

    void readRules_data()
    {
        // A row expects "<def>" when the lookup must fail and ReadString falls back to the default
        // passed in.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // The fixture spells these [Main] and Port, so this row shows that section and key names
        // compare without regard to case.
        QTest::newRow("case of section and key") << "MAIN" << "port" << "COM1";
        QTest::newRow("first key wins") << "Main" << "Dup" << "first";
        // [main] appears later in the fixture as a second copy of [Main]. Only the first copy is
        // searched, so its key Later is never found.
        QTest::newRow("first section wins") << "Main" << "Later" << "<def>";
        QTest::newRow("names and value trimmed") << "Spaced" << "Key" << "value with  inner";
        QTest::newRow("caller's name trimmed") << " Spaced " << " key " << "value with  inner";
        // Only the outer quote pair is taken off; the blanks inside it stay, giving two leading
        // and two trailing spaces.
        QTest::newRow("double quotes stripped") << "Quotes" << "Dq" << "  padded  ";
        QTest::newRow("single quotes stripped") << "Quotes" << "Sq" << "x";
        // The fixture line Twice=""x"" loses only its outermost pair, leaving "x" with its quotes.
        QTest::newRow("only one pair stripped") << "Quotes" << "Twice" << "\"x\"";
        QTest::newRow("lone quote kept") << "Quotes" << "Lone" << "\"x";
        QTest::newRow("empty value is not the default") << "Main" << "Empty" << "";
        QTest::newRow("missing key") << "Main" << "Nope" << "<def>";
        QTest::newRow("missing section") << "Nope" << "Port" << "<def>";
        QTest::newRow("comment is no key") << "Main" << ";Hidden" << "<def>";
        // A line without '=' is skipped as a key, even when asked for by its full text.
        QTest::newRow("odd line is no key") << "Main" << "odd line without equals" << "<def>";
        // An empty section name does not reach Orphan=1, which stands before any header.
        QTest::newRow("key before any section") << "" << "Orphan" << "<def>";
        // Only the first '=' splits a line, so Path/Name reads a=b. The header keeps its arrow,
        // colon and inner blank.
        QTest::newRow("names with -> / : and blanks") << "LX-190->SN:00 12" << "Path/Name" << "a=b";
        QTest::newRow("utf-8 value") << "Main" << "Name" << QString::fromUtf8("Régie ü");
        // Text after the closing bracket of "[Junk] trailing" is ignored, so the section is still
        // Junk.
        QTest::newRow("value after header junk") << "Junk" << "K" << "v";
    }
    void readRules()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // Because it is static, the fixture is written on the first row only and shared by all
        // rows. No row may write to it.
        static const QString name = fileWith(
            "Orphan=1\n"
            "[Main]\n"
            "Port=COM1\n"
            "Dup=first\n"
            "Dup=second\n"
            ";Hidden=yes\n"
            "odd line without equals\n"
            "Empty=\n"
            "Name=R\xC3\xA9gie \xC3\xBC\n"
            "[Spaced]\n"
            "   Key   =   value with  inner   \n"
            "[Quotes]\n"
            "Dq=\"  padded  \"\n"
            "Sq='x'\n"
            "Twice=\"\"x\"\"\n"
            "Lone=\"x\n"
            "[main]\n"
            "Later=not seen\n"
            "[LX-190->SN:00 12]\n"
            "Path/Name=a=b\n"
            "[Junk] trailing\n"
            "K=v\n");
        QCOMPARE(TIniFile(name).ReadString(section, key, QStringLiteral("<def>")), expected);
    }

    void readNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        QTest::newRow("decimal") << "12" << 12 << true;
        QTest::newRow("negative") << "-1" << -1 << true;
        // Of these rows, only "0" makes ReadBool give false. Rows that fall back to 99 also pass
        // true as ReadBool's default, so those rows cannot tell a parsed true from the default.
        QTest::newRow("zero") << "0" << 0 << false;
        QTest::newRow("blanks") << "  7 " << 7 << true;
        QTest::newRow("hex") << "0x1F" << 31 << true;
        // Hex text is taken as a 32-bit pattern: 0xFFFFFFFF gives -1 rather than being refused as
        // too large.
        QTest::newRow("hex bit pattern") << "0xFFFFFFFF" << -1 << true;
        // Leading digits are used and the trailing letters are ignored, so "12abc" reads 12.
        QTest::newRow("leading digits") << "12abc" << 12 << true;
        QTest::newRow("not a number") << "abc" << 99 << true;
        QTest::newRow("empty") << "" << 99 << true;
        // Decimal text beyond the int range falls back to the default, unlike the hex pattern
        // above.
        QTest::newRow("beyond int") << "99999999999" << 99 << true;
        // Quotes are stripped before parsing, as for strings, so "\"5\"" reads 5.
        QTest::newRow("quoted") << "\"5\"" << 5 << true;
    }
    void readNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        // Lines end in CRLF here, and the value text is put between "V=" and the line end
        // unchanged.
        TIniFile ini(fileWith("[N]\r\nV=" + text.toUtf8() + "\r\n"));
        QCOMPARE(ini.ReadInteger("N", "V", 99), integer);
        // Lowercase "n" and "v" check that ReadBool folds case as ReadInteger does.
        QCOMPARE(ini.ReadBool("n", "v", true), boolean);
    }

    void floatsIgnoreLocale()
    {
        const QLocale saved;
        // The German locale uses a decimal comma. Writing under it must still produce a dot, or
        // other machines would read a different number.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TIniFile ini(m_dir + QStringLiteral("/float.ini"));
        QVERIFY(ini.WriteFloat("F", "Gain", -2.25));
        QVERIFY(ini.WriteFloat("F", "Tenth", 0.1));
        // The saved locale is restored right after the writes, so the reads and all later tests
        // run under it.
        QLocale::setDefault(saved);
        QCOMPARE(ini.ReadString("F", "Gain", QString()), QStringLiteral("-2.25"));
        // An exact compare with 0.1 requires that the written text reads back to the very same
        // double.
        QCOMPARE(ini.ReadFloat("F", "Tenth", 0), 0.1);
        QCOMPARE(ini.ReadFloat("F", "Missing", 4.5), 4.5);
        QVERIFY(ini.WriteString("F", "Comma", "1,5"));
        // "1,5" is not a number under the dot-only rule, so the default 4.5 comes back.
        QCOMPARE(ini.ReadFloat("F", "Comma", 4.5), 4.5);
    }

    void missingFileReadsEmpty()
    {
        // Neither the folder nor the file exists, so every read gives the default or an empty
        // answer.
        TIniFile ini(m_dir + QStringLiteral("/no/such/file.ini"));
        QCOMPARE(ini.ReadString("A", "B", "d"), QStringLiteral("d"));
        QCOMPARE(ini.ReadInteger("A", "B", 5), 5);
        QVERIFY(ini.ReadSections().isEmpty());
        QVERIFY(!ini.SectionExists("A"));
        // ... and a write creates the folder and the file.
        QVERIFY(ini.WriteInteger("A", "B", 3));
        // With no existing file to copy a line style from, the new file uses CRLF line ends.
        QCOMPARE(contentOf(ini.FileName()), QByteArray("[A]\r\nB=3\r\n"));
    }

    void listings()
    {
        // The fixture holds a duplicate section [ONE], a quoted b="2", a second spelling B=3 of
        // key b, a commented ;c=4 and a section [Empty] that holds only a comment.
        TIniFile ini(fileWith("[One]\nA=1\nb=\"2\"\nB=3\n;c=4\n[Empty]\n; nothing\n[two]\nX=9\n[ONE]\nZ=0\n"));
        // [ONE] is a later copy of [One], so it is not listed again.
        QCOMPARE(ini.ReadSections(), QStringList({"One", "Empty", "two"}));
        // B=3 is the same key as b, so it is listed once, under the spelling of its first line.
        QCOMPARE(ini.ReadSection("one"), QStringList({"A", "b"}));
        // Values come back with quotes removed: b=2, not b="2".
        QCOMPARE(ini.ReadSectionValues("ONE"), QStringList({"A=1", "b=2"}));
        QVERIFY(ini.SectionExists("TWO"));
        // A section without keys counts as missing, as the panels expect.
        QVERIFY(!ini.SectionExists("Empty"));
        QVERIFY(ini.ValueExists("one", "B"));
        // Z lives only in the later [ONE] copy, which is never searched.
        QVERIFY(!ini.ValueExists("one", "Z"));
        QVERIFY(!ini.ValueExists("one", "c"));

        // A long section lists each key once too, at its first line.
        QByteArray many = "[Many]\n";
        QStringList first;
        for (int i = 0; i < 40; ++i) {
            // i and i+20 have the same parity and the same i%20, so the last twenty lines repeat
            // the first twenty keys, spelled alike, with new values. For example, i=3 writes k3=3
            // and i=23 writes k3=23.
            many += (i % 2 ? "k" : "K") + QByteArray::number(i % 20) + '=' + QByteArray::number(i) + '\n';
            if (i < 20) first << (i % 2 ? "k" : "K") + QString::number(i);
        }
        TIniFile big(fileWith(many));
        QCOMPARE(big.ReadSection("MANY"), first);
        // mid(18) keeps the last two entries. K18=18 and k19=19 show that each value comes from
        // the key's first line, not from i=38 or i=39.
        QCOMPARE(big.ReadSectionValues("many").mid(18), QStringList({"K18=18", "k19=19"}));
    }

    void valuesInOnePass()
    {
        // ReadValue and ReadValues answer key by key as ValueExists and
        // ReadString do: first section and first key win, names fold, a
        // present empty value is no missing one.
        const IniDocument doc = IniDocument::fromBytes("[Main]\nPort=COM1\nDup=first\nDup=second\n;Hidden=yes\n"
                                                       "odd line\nEmpty=\n[Quotes]\nDq=\"  padded  \"\n[main]\nLater=x\n");
        // The keys mix real ones, a comment, an odd line, a key found only in the later [main]
        // copy, one found only in [Quotes], and Port twice, so a repeated question must get the
        // same answer.
        const QStringList keys = {"port", " DUP ", "Empty", ";Hidden", "odd line", "Later", "Nope", "Dq", "Port"};
        // " QUOTES " is trimmed and folded to find [Quotes]; "Missing" must give nullopt for every
        // key.
        for (const char* section : {"Main", " QUOTES ", "Missing"}) {
            const QList<std::optional<QString>> values = doc.ReadValues(section, keys);
            QCOMPARE(values.size(), keys.size());
            for (int i = 0; i < keys.size(); ++i) {
                const std::optional<QString> one = doc.ReadValue(section, keys[i]);
                // An empty optional must mean the same as ValueExists returning false.
                QCOMPARE(one.has_value(), doc.ValueExists(section, keys[i]));
                if (one) QCOMPARE(*one, doc.ReadString(section, keys[i], "<def>"));
                QCOMPARE(values[i], one);
            }
        }
        // Empty= gives an empty string rather than nullopt, while ;Hidden, the odd line and Later
        // give nullopt.
        QCOMPARE(doc.ReadValues("main", keys),
                 (QList<std::optional<QString>>{"COM1", "first", "", std::nullopt, std::nullopt, std::nullopt,
                                                std::nullopt, std::nullopt, "COM1"}));
        QCOMPARE(doc.ReadValue("Quotes", "dq"), std::optional<QString>("  padded  "));
    }

    void sectionsInAnyOrder()
    {
        // Sections are found alike whatever the order of the questions: a
        // repeated name is its first section, an erased one is gone, one
        // written anew is found at its new place.
        IniDocument doc = IniDocument::fromBytes("[P1]\nValue=1\n[P2]\nValue=2\n[p1]\nValue=dup\n[P3]\nOther=x\n"
                                                 "[Gone]\nValue=g\n[P4]\nValue=4\n");
        // Erasing [Gone] and then writing to it puts a new [Gone] at the end, which is why
        // ReadSections below lists Gone after P4.
        doc.EraseSection("gone");
        QVERIFY(doc.WriteString("Gone", "Value", "new"));
        // P3 has only Other, so asking it for Value gives nullopt. The p1 and " p2 " entries check
        // that a lookup trims and folds the name.
        const QHash<QString, std::optional<QString>> expected = {
            {"P1", "1"}, {"p1", "1"}, {"P2", "2"}, {" p2 ", "2"}, {"P3", std::nullopt},
            {"Gone", "new"}, {"P4", "4"}, {"Missing", std::nullopt}};
        // The orders ask repeated and missing names and start at different sections, so any lookup
        // cache must give the same answers however it was filled.
        const QList<QStringList> orders = {{"P1", "P2", "P1", "P3", "Gone", "P4"},
                                           {"P2", "p1", "P3", "Gone", "P4", "Missing"},
                                           {"P4", "Gone", "P3", "P2", "P1"},
                                           {" p2 ", "P1", "P2", "P2", "Missing", "P4", "Gone"}};
        for (const QStringList& order : orders)
            for (const QString& section : order) QCOMPARE(doc.ReadValue(section, " value "), expected.value(section));
        QCOMPARE(doc.ReadSections(), QStringList({"P1", "P2", "P3", "P4", "Gone"}));

        // Many sections, every seventh a repeat of an earlier name in
        // another case: read in file order, each name gives its first.
        QByteArray many;
        QStringList order, names;
        for (int n = 0; n < 400; ++n) {
            // Every n with n%7==6 repeats, in lowercase, the first name of its group of seven. For
            // example, n=6 writes [s0] after [S0], and n=13 writes [s7].
            const QString name = n % 7 == 6 ? QString("s%1").arg(n - 6) : QString("S%1").arg(n);
            many += '[' + name.toLatin1() + "]\nValue=" + QByteArray::number(n) + '\n';
            order << name;
            if (n % 7 != 6) names << name;
        }
        const IniDocument big = IniDocument::fromBytes(many);
        for (const QString& name : order)
            QCOMPARE(big.ReadValue(name, "Value"), std::optional<QString>(name.mid(1)));
        // Only the uppercase first copies are listed; the lowercase repeats are not.
        QCOMPARE(big.ReadSections(), names);

        // A fresh document answers as one whose index is made first (the
        // section list makes it), whatever it is asked first: names out of
        // order, missing ones, repeats, headers that are not ASCII.
        const QList<QByteArray> files = {"[A]\nV=1\n[B]\nV=2\n[a]\nV=3\n[C]\nV=4\n",
                                         QString::fromUtf8("[\uFB01le]\nV=lig\n[FILE]\nV=ascii\n[Stra\u00DFe]\nV=s\n"
                                                           "[STRASSE]\nV=ss\n[\u212A]\nV=kelvin\n[A]\nV=a\n").toUtf8()};
        const QStringList questions = {"C", "a", "Missing", "b", "FILE", "file", "strasse",
                                       QString::fromUtf8("STRA\u00DFE"), "A", "C", "k", "Nope", "B"};
        for (const QByteArray& file : files) {
            IniDocument indexed = IniDocument::fromBytes(file);
            // ReadSections is called first so that this document is indexed before any question.
            indexed.ReadSections();
            // Each pass starts the questions at a different offset, so every question is the first
            // one asked of some fresh document.
            for (qsizetype first = 0; first < questions.size(); ++first) {
                const IniDocument fresh = IniDocument::fromBytes(file);
                for (qsizetype i = 0; i < questions.size(); ++i) {
                    const QString& q = questions[(first + i) % questions.size()];
                    QCOMPARE(fresh.ReadValue(q, "V"), indexed.ReadValue(q, "V"));
                }
            }
        }
    }

    void writesInPlace_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // base has a comment and an odd line before the first section, a semicolon inside a value,
        // two blank lines closing [A], and a last line with no line end.
        const QByteArray base = "; head comment\r\n"
                                "odd line\r\n"
                                "[A]\r\n"
                                "Key = old ; not a comment\r\n"
                                "Other=1\r\n"
                                "\r\n"
                                "\r\n"
                                "[B]\r\n"
                                "X=1";
        // "a" and "KEY" find [A] Key. The line keeps its spelling and its " = " spacing, but
        // everything after the old value's start is replaced, because "; not a comment" is part of
        // the value.
        QTest::newRow("replace keeps spelling and spacing") << base << "write" << "a" << "KEY" << "new"
            << QByteArray("; head comment\r\nodd line\r\n[A]\r\nKey = new\r\nOther=1\r\n\r\n\r\n[B]\r\nX=1");
        // A new key goes right after the section's last key line, ahead of its blank lines.
        QTest::newRow("new key before trailing blank lines") << base << "write" << "A" << "Added" << "v"
            << QByteArray("; head comment\r\nodd line\r\n[A]\r\nKey = old ; not a comment\r\nOther=1\r\nAdded=v\r\n\r\n\r\n[B]\r\nX=1");
        // X=1 first gets the file's line end, then the new line follows with its own line end.
        QTest::newRow("new key after unterminated last line") << base << "write" << "B" << "Y" << "2"
            << QByteArray("; head comment\r\nodd line\r\n[A]\r\nKey = old ; not a comment\r\nOther=1\r\n\r\n\r\n[B]\r\nX=1\r\nY=2\r\n");
        // base ends without a line end, so one is added and then [C] follows at once, with no
        // blank line between.
        QTest::newRow("new section at the end") << base << "write" << "C" << "Z" << "3"
            << base + "\r\n[C]\r\nZ=3\r\n";
        QTest::newRow("LF file gets LF lines") << QByteArray("[A]\nK=1\n") << "write" << "A" << "L" << "2"
            << QByteArray("[A]\nK=1\nL=2\n");
        // "x" finds X=1 with the same value, so the file is not touched at all.
        QTest::newRow("same value leaves bytes") << base << "write" << "B" << "x" << "1" << base;
        // Erasing [A] also drops its two trailing blank lines, so [B] follows the odd line
        // directly.
        QTest::newRow("erase section with its blank lines") << base << "erase" << "A" << "" << ""
            << QByteArray("; head comment\r\nodd line\r\n[B]\r\nX=1");
        // Every copy of a duplicated section is erased, including the later lowercase [s].
        QTest::newRow("erase every copy of a section")
            << QByteArray("[S]\r\nA=1\r\n[T]\r\nB=2\r\n[s]\r\nC=3\r\n") << "erase" << "S" << "" << ""
            << QByteArray("[T]\r\nB=2\r\n");
        // Only the Other=1 line goes; the blank lines after it stay.
        QTest::newRow("delete key") << base << "delete" << "A" << "other" << ""
            << QByteArray("; head comment\r\nodd line\r\n[A]\r\nKey = old ; not a comment\r\n\r\n\r\n[B]\r\nX=1");
        QTest::newRow("delete missing key changes nothing") << base << "delete" << "Q" << "other" << "" << base;
        // This file is not valid UTF-8, so it is kept in Latin-1, and the new value is written in
        // Latin-1 bytes too.
        QTest::newRow("latin-1 file stays latin-1")
            << QByteArray("[A]\r\nD=\xE9t\xE9\r\n") << "write" << "A" << "E" << QString::fromUtf8("Größe")
            << QByteArray("[A]\r\nD=\xE9t\xE9\r\nE=Gr\xF6\xDF" "e\r\n");
        // The UTF-8 byte-order mark at the start survives the rewrite.
        QTest::newRow("byte order mark kept") << QByteArray("\xEF\xBB\xBF[A]\r\nK=1\r\n") << "write" << "A" << "K" << "2"
            << QByteArray("\xEF\xBB\xBF[A]\r\nK=2\r\n");
        QTest::newRow("CR-only file gets CR lines") << QByteArray("[A]\rK=1\r[B]\rX=1") << "write" << "A" << "L" << "2"
            << QByteArray("[A]\rK=1\rL=2\r[B]\rX=1");
        // The euro sign has no Latin-1 byte, so this row checks that a UTF-16 file keeps its own
        // encoding rather than being narrowed.
        QTest::newRow("UTF-16LE file stays UTF-16LE")
            << utf16("[A]\r\nK=1\r\n", QStringConverter::Utf16LE) << "write" << "A" << "L" << QString::fromUtf8("Größe €")
            << utf16(QString::fromUtf8("[A]\r\nK=1\r\nL=Größe €\r\n"), QStringConverter::Utf16LE);
        QTest::newRow("UTF-16BE file stays UTF-16BE")
            << utf16("[A]\nK=1\n", QStringConverter::Utf16BE) << "write" << "B" << "X" << "y"
            << utf16("[A]\nK=1\n[B]\nX=y\n", QStringConverter::Utf16BE);
        QTest::newRow("erase in a UTF-16 file")
            << utf16("[A]\r\nK=1\r\n[B]\r\nX=1\r\n", QStringConverter::Utf16LE) << "erase" << "a" << "" << ""
            << utf16("[B]\r\nX=1\r\n", QStringConverter::Utf16LE);
        // "blank" calls WriteStringThenBlankLine. In a new section the value line is followed by
        // one empty line, and the comma in "1,2" is stored as given.
        QTest::newRow("value then blank line, new section") << base << "blank" << "C" << "R" << "1,2"
            << base + "\r\n[C]\r\nR=1,2\r\n\r\n";
        // A blank line already follows R, so rewriting R does not add a second one.
        QTest::newRow("value then blank line, blank not doubled on rewrite")
            << QByteArray("[A]\r\nR=1\r\n\r\n[B]\r\nX=1\r\n") << "blank" << "A" << "R" << "2"
            << QByteArray("[A]\r\nR=2\r\n\r\n[B]\r\nX=1\r\n");
        // A key in the middle of a section gets a blank line inserted after it, before S=2.
        QTest::newRow("value then blank line, mid-section key") << QByteArray("[A]\r\nR=1\r\nS=2\r\n") << "blank"
            << "A" << "R" << "9" << QByteArray("[A]\r\nR=9\r\n\r\nS=2\r\n");
        // The unterminated last line gets an LF, taken from the file's style, and then the blank
        // line.
        QTest::newRow("value then blank line, unterminated last line") << QByteArray("[A]\nR=1") << "blank"
            << "A" << "R" << "2" << QByteArray("[A]\nR=2\n\n");
    }
    void writesInPlace()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, op);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        TIniFile ini(fileWith(before));
        bool ok = false;
        // Any op other than write, blank or erase runs DeleteKey.
        if (op == QLatin1String("write"))
            ok = ini.WriteString(section, key, value);
        else if (op == QLatin1String("blank"))
            ok = ini.WriteStringThenBlankLine(section, key, value);
        else if (op == QLatin1String("erase"))
            ok = ini.EraseSection(section);
        else
            ok = ini.DeleteKey(section, key);
        // Both the return value and LastWriteOk must report success.
        QVERIFY(ok);
        QVERIFY(ini.LastWriteOk());
        QCOMPARE(contentOf(ini.FileName()), after);
    }

    void windowsFileReadsAndRewrites()
    {
        TIniFile ini(fileWith(windowsDeviceList));
        // Headers containing "->" and ":" are taken whole as section names.
        QCOMPARE(ini.ReadSections(), QStringList({"Device0", "LX-190->SN:000123", "Device1", "LX-210->SN:"}));
        QCOMPARE(ini.ReadString("Device0", "Port", ""), QStringLiteral("COM3:19200,8,e,1"));
        QCOMPARE(ini.ReadString("device0", "serialno", ""), QStringLiteral("000123"));
        // The fixture's Windows-1252 byte reads as é, so a file that is not UTF-8 is decoded as a
        // single-byte text.
        QCOMPARE(ini.ReadString("LX-190->SN:000123", "Description", ""), QString::fromUtf8("Studio 2 / SRC étage"));
        // An empty value gives an empty string, not the default "d".
        QCOMPARE(ini.ReadString("Device1", "SerialNo", "d"), QString());
        // The quotes are removed and the blanks inside them kept.
        QCOMPARE(ini.ReadString("LX-210->SN:", "Description", ""), QStringLiteral("  Decoder A  "));

        QVERIFY(ini.WriteString("Device1", "Port", "LAN1:192.168.1.21"));
        // Split on LF only, so each piece keeps its CR, and the comparison also checks that CRLF
        // line ends survive.
        const QList<QByteArray> before = windowsDeviceList.split('\n');
        const QList<QByteArray> now = contentOf(ini.FileName()).split('\n');
        QCOMPARE(now.size(), before.size());
        // Index 8 is Device1's Port line: 0 to 3 are the [Device0] block, 4 and 5 its description,
        // 6 the blank line and 7 [Device1].
        for (int i = 0; i < before.size(); ++i)
            if (i != 8)
                QCOMPARE(now[i], before[i]);
        QCOMPARE(now[8], QByteArray("Port=LAN1:192.168.1.21\r"));
        // Reading again after the rewrite still decodes the single-byte text the same way, so the
        // untouched bytes were not re-encoded.
        QCOMPARE(ini.ReadString("LX-190->SN:000123", "Description", ""), QString::fromUtf8("Studio 2 / SRC étage"));
    }

    // Broken and odd files: each reads as what it plainly says (or as
    // nothing), and a later write either keeps every byte that was there or
    // is refused with the file left alone.
    void corruptFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // writable says whether a later write of [Probe] must succeed. When it is false, the file
        // must stay byte for byte as it was.
        QTest::addColumn<bool>("writable");

        const QString def = QStringLiteral("<def>");
        QTest::newRow("empty") << QByteArray() << "Main" << "K" << def << true;
        // The unterminated header "[Oth" at the end does not disturb [Main].
        QTest::newRow("truncated in a header") << QByteArray("[Main]\r\nK=1\r\n[Oth") << "Main" << "K" << "1" << true;
        QTest::newRow("truncated in a value") << QByteArray("[Main]\r\nK=12") << "Main" << "K" << "12" << true;
        // The lone start byte makes the file invalid UTF-8, so the whole file reads as Latin-1 and
        // that byte becomes one character.
        QTest::newRow("truncated UTF-8 sequence") << QByteArray("[Main]\r\nK=caf\xC3") << "Main" << "K"
                                                  << QString::fromLatin1("caf\xC3") << true;
        // The explicit length 22 counts the embedded NULs (6 + 7 + 6 + 3 bytes); the char* form
        // alone would stop at the first NUL. The value keeps its NUL as a character.
        QTest::newRow("binary around a section")
            << QByteArray("\x00\x13\x37\xFF\x80\n[Main]\nK=v\x00w\n\xC0\xC1\x00", 22) << "Main" << "K"
            << QStringLiteral("v") + QChar(0) + QStringLiteral("w") << true;
        // 15 bytes cover "[Ma\0in]", CRLF and "K=1" with CRLF. With the NUL the header is not
        // "Main", so the default comes back.
        QTest::newRow("NUL in a header") << QByteArray("[Ma\0in]\r\nK=1\r\n", 15) << "Main" << "K" << def << true;
        QTest::newRow("CR-only line ends") << QByteArray("[Other]\rK=0\r[Main]\rK=1\r") << "Main" << "K" << "1" << true;
        // LF followed by CR acts as line ends, so K=1 is still a key of [Main].
        QTest::newRow("LF CR line ends") << QByteArray("[Main]\n\rK=1\n\r") << "Main" << "K" << "1" << true;
        QTest::newRow("UTF-16LE with byte-order mark")
            << utf16(QString::fromUtf8("[Main]\r\nK=Régie\r\n"), QStringConverter::Utf16LE) << "main" << "k"
            << QString::fromUtf8("Régie") << true;
        QTest::newRow("UTF-16BE with byte-order mark, CR only")
            << utf16(QString::fromUtf8("[Main]\rK=x\r"), QStringConverter::Utf16BE) << "Main" << "K" << "x" << true;
        // Without its mark the text is not recognised as UTF-16 and nothing is found, yet a write
        // still succeeds by appending.
        QTest::newRow("UTF-16LE without byte-order mark")
            << utf16("[Main]\r\nK=1\r\n", QStringConverter::Utf16LE).mid(2) << "Main" << "K" << def << true;
        // A lone surrogate cannot be written back unchanged, so the write must be refused and the
        // file left as it was, while the earlier key still reads.
        QTest::newRow("UTF-16 with a lone surrogate")
            << utf16("[Main]\r\nK=1\r\n", QStringConverter::Utf16LE) + QByteArray("\x00\xD8", 2) << "Main" << "K" << "1"
            << false;
        // The trailing odd byte cannot form a UTF-16 unit, so this file is refused for writing
        // too.
        QTest::newRow("UTF-16 with an odd byte count")
            << utf16("[Main]\r\nK=1\r\n", QStringConverter::Utf16LE) + "x" << "Main" << "K" << "1" << false;
        // 1 << 20 is 1048576 bytes of value, read back whole.
        QTest::newRow("oversized value") << "[Main]\r\nK=" + QByteArray(1 << 20, 'v') + "\r\n" << "Main" << "K"
                                         << QString(1 << 20, u'v') << true;
        // The section name ends at the first ']', so "[Main]]" is [Main].
        QTest::newRow("section name up to the first ]") << QByteArray("[Main]]\r\nK=1\r\n") << "Main" << "K" << "1" << true;
        QTest::newRow("header between blanks and tabs") << QByteArray(" \t[Main] \t\r\nK=1\r\n") << "Main" << "K" << "1"
                                                        << true;
        // "[Other]" after "K=" is value text, so J stays in [Main].
        QTest::newRow("a value is no header") << QByteArray("[Main]\r\nK=[Other]\r\nJ=2\r\n") << "Main" << "J" << "2"
                                              << true;
    }
    void corruptFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QFETCH(bool, writable);

        // The in-memory parser and the file wrapper must give the same answer for the same bytes.
        QCOMPARE(IniDocument::fromBytes(content).ReadString(section, key, "<def>"), expected);
        TIniFile ini(fileWith(content));
        QCOMPARE(ini.ReadString(section, key, "<def>"), expected);

        QCOMPARE(ini.WriteString("Probe", "Key", "1"), writable);
        const QByteArray after = contentOf(ini.FileName());
        if (!writable) {
            QCOMPARE(after, content);
            return;
        }
        // A write to the new section [Probe] is appended, so the old bytes must remain an exact
        // prefix of the new file.
        QVERIFY2(after.startsWith(content), "a byte of the old file changed");
        QCOMPARE(ini.ReadString(section, key, "<def>"), expected);
        QCOMPARE(ini.ReadString("Probe", "Key", "<def>"), QStringLiteral("1"));
    }

    void unreadableFilesAreNotWrittenOver()
    {
        // Too large to be a settings file: read as nothing, never replaced.
        const QString big = m_dir + QStringLiteral("/big.ini");
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write("[Main]\r\nK=1\r\n") > 0);
            // resize pads the file with zero bytes to one byte past kMaxFileSize, so only the size
            // check can make the readable header at its start come back as nothing.
            QVERIFY(f.resize(IniDocument::kMaxFileSize + 1));
        }
        TIniFile ini(big);
        QCOMPARE(ini.ReadString("Main", "K", "<def>"), QStringLiteral("<def>"));
        QVERIFY(!ini.WriteString("Main", "K", "2"));
        QVERIFY(!ini.EraseSection("Main"));
        // The unchanged size shows that neither write nor erase replaced the file.
        QCOMPARE(QFileInfo(big).size(), IniDocument::kMaxFileSize + 1);
        IniDocument doc;
        QString error;
        QVERIFY(!doc.load(big, &error));
        QVERIFY(error.contains("too large"));
        // A document whose load failed refuses to save over the file.
        QVERIFY(!doc.save(big));
        QFile::remove(big);

        // A folder where the file should be.
        const QString folder = m_dir + QStringLiteral("/folder.ini");
        QVERIFY(QDir().mkpath(folder));
        // A folder stands at the file's path; the write fails and the folder is left in place.
        QVERIFY(!TIniFile(folder).WriteString("A", "B", "c"));
        QVERIFY(QFileInfo(folder).isDir());
    }

    void failedWriteUnderFileSizeLimit()
    {
        // 51 sections, some 2.5 KB: a limit of 1 KB lets part of a new copy
        // through. The write must fail and the old file stay whole.
        QByteArray content;
        // i runs from 0 to 50, giving the 51 sections that are counted again below.
        for (int i = 0; i <= 50; ++i)
            content += QStringLiteral("[Section%1]\r\nKey=value %1 of a settings file\r\n").arg(i).toLatin1();
        QVERIFY(content.size() > 2048);
        const QString name = m_dir + QStringLiteral("/limited/settings.ini");
        QDir(m_dir + QStringLiteral("/limited")).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir + QStringLiteral("/limited")));
        {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(content), content.size());
        }
        // Runs this program again as a child with a 1024-byte file-size limit; 0 means every check
        // in childLimitedWrite passed. The folder listing further down then expects only the
        // original and the .small file, with no .other and no temporary file left.
        QCOMPARE(vok_test::runWithFileSizeLimit({"--child-limited-write", name}, 1024), 0);
        QCOMPARE(contentOf(name), content);
        // All 51 sections still parse, so the original file is whole.
        QCOMPARE(TIniFile(name).ReadSections().size(), 51);
        // No half-written temporary file is left behind.
        QCOMPARE(QDir(m_dir + QStringLiteral("/limited")).entryList(QDir::Files),
                 QStringList({"settings.ini", "settings.ini.small"}));
    }

    // Every operation is one pass over the file: files far larger than any
    // real one still take well under a second. The bound is loose (slow
    // machines, sanitizer builds); the quadratic listing this replaced
    // needed minutes for the same file.
    void largeFilesInLinearTime()
    {
        QByteArray content;
        // 30000 one-key sections followed by one section with 30000 keys cover both a long section
        // list and a long key list in one file.
        for (int i = 0; i < 30000; ++i)
            content += "[S" + QByteArray::number(i) + "]\r\nK=" + QByteArray::number(i) + "\r\n";
        content += "[Wide]\r\n";
        for (int i = 0; i < 30000; ++i)
            content += "K" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
        TIniFile ini(fileWith(content));
        QElapsedTimer clock;
        clock.start();
        // 30001 is the 30000 S sections plus [Wide]; after erasing S25000 the count drops to
        // 30000.
        QCOMPARE(ini.ReadSections().size(), 30001);
        QCOMPARE(ini.ReadSection("wide").size(), 30000);
        QCOMPARE(ini.ReadSectionValues("Wide").last(), QStringLiteral("K29999=29999"));
        QCOMPARE(ini.ReadString("S29999", "K", ""), QStringLiteral("29999"));
        QVERIFY(ini.WriteString("S0", "K", "changed"));
        QVERIFY(ini.EraseSection("S25000"));
        QCOMPARE(ini.ReadSections().size(), 30000);
        // The bound is 20000 ms for all the calls above together, and the message prints the
        // elapsed time when the bound is missed.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed()) + " ms"));
    }

    void refusesStructureBreakingNames_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Each row would change the file's structure if written: ']' closes a header early, a line
        // break splits the line, '=' moves the key/value split, and a leading '[' or ';' turns the
        // line into a header or comment.
        QTest::newRow("section with ]") << "A]B" << "K" << "v";
        QTest::newRow("section with LF") << "A\nB" << "K" << "v";
        // Names are trimmed first, so " " becomes an empty section and " ;K" starts with ';'.
        QTest::newRow("empty section") << " " << "K" << "v";
        QTest::newRow("key with =") << "A" << "K=1" << "v";
        QTest::newRow("key with CR") << "A" << "K\rX" << "v";
        QTest::newRow("key starting [") << "A" << "[K" << "v";
        QTest::newRow("key starting ;") << "A" << " ;K" << "v";
        QTest::newRow("empty key") << "A" << "" << "v";
        // Writing this value would inject a new [Device0] section with its own Port line.
        QTest::newRow("value with line break") << "A" << "K" << "v\r\n[Device0]\r\nPort=COM9";
    }
    void refusesStructureBreakingNames()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before = "[A]\r\nK=old\r\n";
        TIniFile ini(fileWith(before));
        QVERIFY(!ini.WriteString(section, key, value));
        QVERIFY(!ini.LastWriteOk());
        QCOMPARE(contentOf(ini.FileName()), before);
        // A valid write right after the refusal succeeds, so a refusal leaves no lasting failed
        // state and LastWriteOk reflects only the latest write.
        QVERIFY(ini.WriteString("A", "K", "ok"));
        QVERIFY(ini.LastWriteOk());
    }

    void blankLineWriteRefusesLineBreaks()
    {
        const QByteArray before("[A]\r\nR=1\r\n");
        TIniFile ini(fileWith(before));
        // The blank-line variant refuses a value with a line break just as WriteString does,
        // leaving the file unchanged.
        QVERIFY(!ini.WriteStringThenBlankLine(QStringLiteral("A"), QStringLiteral("R"), QStringLiteral("2\r\n")));
        QVERIFY(!ini.LastWriteOk());
        QCOMPARE(contentOf(ini.FileName()), before);
    }
    void failedWriteKeepsOldFile()
    {
        // A name one short of the limit: the file exists, but the temporary
        // file beside it cannot be made. Works as root too.
        const QString longName = m_dir + u'/' + QString(250, u'n');
        const QByteArray before = "[A]\r\nK=old\r\n";
        {
            QFile f(longName);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        TIniFile ini(longName);
        QVERIFY(!ini.WriteString("A", "K", "new"));
        QVERIFY(!ini.LastWriteOk());
        QCOMPARE(contentOf(longName), before);
        // After the refused write the reader still sees the old value.
        QCOMPARE(ini.ReadString("A", "K", ""), QStringLiteral("old"));
    }

    void readOnlyFolderKeepsOldFile()
    {
        // Root ignores the folder's missing write permission, so the failure this test needs
        // cannot happen under root.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        const QString dir = m_dir + QStringLiteral("/ro");
        QVERIFY(QDir().mkpath(dir));
        const QString name = dir + QStringLiteral("/x.ini");
        const QByteArray before = "[A]\r\nK=old\r\n";
        {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        // The folder loses write permission while x.ini itself stays writable. The write must
        // still fail, so it has to go through a new file in the folder rather than writing over
        // x.ini.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        TIniFile ini(name);
        const bool wrote = ini.WriteString("A", "K", "new");
        // Permissions are restored before the check, so a failing check cannot leave a folder that
        // later runs cannot remove.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!wrote);
        QCOMPARE(contentOf(name), before);
    }
};

namespace {
int iniMain(int argc, char** argv)
{
    // Child mode is checked before QCoreApplication and the test runner exist, so the child runs
    // only childLimitedWrite and exits with its code.
    if (argc == 3 && qstrcmp(argv[1], "--child-limited-write") == 0)
        return childLimitedWrite(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestIniFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
} // namespace
VOK_TEST_ENTRY(iniMain)
} // namespace tst_inifile

#include "tst_inifile.moc"
