/*
 * Exercises TRegistry, a registry-style store of typed values kept in one text file under
 * XDG_CONFIG_HOME. Each test starts without a store file because init deletes it, and most tests
 * then open keys, write or plant file bytes, and read back through a fresh instance. Beyond plain
 * reads and writes, the tests check how the file keeps lines and bytes the code does not
 * understand, how concurrent writers in other processes or in separately loaded library copies are
 * seen, a size bound, and the read-only machine root filled from VOK_COMPORTS. registryMain runs
 * the child modes before QTest, so that a re-launched copy of this binary acts as a plain writer.
 */
#include "platform/store/registry.h"

#include "platform/store/atomicfile.h"
#include "platform/store/registrydocument.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTest>
#include "common/vokqtest.h"
#include "common/filesizelimit.h"

#include <climits>
#include <cstdlib>

namespace tst_registry {

// Returns the store file's bytes, or the marker "<missing>" when the file cannot be opened, so an
// absent file never compares equal to expected empty content.
static QByteArray storeBytes()
{
    QFile f(TRegistry::UserStoreFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the store as another program would: a new file in one piece.
static bool putStore(const QByteArray& bytes)
{
    // Tests plant hand-made content this way before any TRegistry in the test has read it; callers
    // check the result with QVERIFY.
    return writeFileAtomically(TRegistry::UserStoreFile(), bytes);
}

// Run as a child under a file-size limit ("--child-limited-write"): the store
// is larger than the limit, so no write may report success.
static int childLimitedWrite()
{
    // create is false because the parent has already made this key with 60 values; a failed open
    // gives its own exit code (10) so the parent's failure message shows which step broke.
    TRegistry reg;
    if (!reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Limited"), false))
        return 10;
    // The || chain stops at the first call that reports success and returns 11. Each of these
    // calls changes the key and so would have to rewrite the whole store, which the parent has
    // made larger than 2048 bytes while this child runs with a limit of 1024.
    if (reg.WriteInteger("new", 1) || reg.WriteString("v0", "changed") || reg.DeleteValue("v1"))
        return 11;
    // Creating an unrelated key also rewrites the file, so under the limit it must fail as well
    // (exit 12).
    if (reg.CreateKey(QStringLiteral("\\SOFTWARE\\Elsewhere")))
        return 12;
    return 0;
}

// Run as a child ("write <prefix> <count>"), the program writes <count>
// values into one key, each through a fresh TRegistry as a panel would.
static int childWrites(const QString& prefix, int count)
{
    // A fresh TRegistry per value means nothing is carried in the instance between writes; each
    // write must merge with whatever the other processes have put in the file meanwhile.
    for (int i = 0; i < count; ++i) {
        TRegistry reg;
        // create is true because any of the four writers may be the first to reach the key.
        if (!reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Shared"), true))
            return 1;
        // Names are prefix plus index with the index as the value, e.g. prefix "a" and i = 39 give
        // "a39" = 39, which concurrentWritersLoseNothing reads back. Exit code 1 means the open
        // failed and 2 means the write failed.
        if (!reg.WriteInteger(prefix + QString::number(i), i))
            return 2;
    }
    return 0;
}

class TestRegistry : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Removing the file before each test keeps the results independent of test order; the
        // folder is left in place.
        QFile::remove(TRegistry::UserStoreFile());
    }

    void storeFollowsXdgConfigHome()
    {
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        // The test environment must set XDG_CONFIG_HOME; an unset variable fails here rather than
        // pointing the store at a real user's configuration.
        QVERIFY(!xdg.isEmpty());
        QCOMPARE(TRegistry::UserStoreFile(), xdg + QStringLiteral("/vok/registry.ini"));
    }

    void typedValuesSurviveNewInstance()
    {
        // The length 4 is passed explicitly because the literal begins with a zero byte, which
        // would otherwise end the array.
        const QByteArray blob("\x00\x01\xFE\xFF", 4);
        {
            TRegistry reg;
            // Without a root argument the instance works on the user root.
            QCOMPARE(reg.RootKey(), HKEY_CURRENT_USER);
            QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX190\\com"), true));
            QVERIFY(reg.WriteInteger("port", 3));
            QVERIFY(reg.WriteInteger("baudrate", -9));
            QVERIFY(reg.WriteBool("flag", true));
            QVERIFY(reg.WriteFloat("gain", -1.5));
            QVERIFY(reg.WriteBinaryData("blob", blob));
            // The text holds a non-ASCII letter, brackets, "=", "%", ";" and a newline, all
            // characters that could clash with the file's line syntax; it must come back
            // unchanged.
            QVERIFY(reg.WriteString("last", QString::fromUtf8("/home/ä/fw [1]/X190 = %20;\n.dwn")));
            QVERIFY(reg.WriteString(QStringLiteral("odd=[name];%"), QStringLiteral(" padded ")));
            // "port" changes type twice; the last write wins (4 as an integer), and GetValueNames
            // below still lists "port" once, in its first position.
            QVERIFY(reg.WriteString("port", "replaced with a string later"));
            QVERIFY(reg.WriteInteger("port", 4));
        }
        // A new instance in a new scope, so every value below must come from the file and not from
        // the writer's memory.
        TRegistry reg;
        // The path is given in other letter case; CurrentPath then reports the casing the key was
        // created with, without the leading backslash.
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\software\\quarvel\\vok\\lx190\\COM")));
        QCOMPARE(reg.CurrentPath(), QStringLiteral("SOFTWARE\\QUARVEL\\VOK\\LX190\\com"));
        QCOMPARE(reg.GetValueNames(),
                 QStringList({"port", "baudrate", "flag", "gain", "blob", "last", "odd=[name];%"}));
        // Value names match regardless of case: "PORT" finds "port".
        QCOMPARE(reg.ReadInteger("PORT", 0), 4);
        QCOMPARE(reg.ReadInteger("baudrate", 0), -9);
        QCOMPARE(reg.ReadBool("flag"), true);
        // A bool is stored as an integer value.
        QCOMPARE(reg.GetDataType("flag"), rdInteger);
        QCOMPARE(reg.ReadFloat("gain"), -1.5);
        // A float is stored as binary data, not as text or an integer.
        QCOMPARE(reg.GetDataType("gain"), rdBinary);
        QCOMPARE(reg.ReadBinaryData("blob"), blob);
        QCOMPARE(reg.ReadString("last"), QString::fromUtf8("/home/ä/fw [1]/X190 = %20;\n.dwn"));
        QCOMPARE(reg.GetDataType("last"), rdString);
        QCOMPARE(reg.ReadString("ODD=[NAME];%"), QStringLiteral(" padded "));
    }

    void missingOrWrongTypeGivesDefault()
    {
        TRegistry reg;
        // create is true here, so the key is made in the empty store.
        QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX270\\com"), true));
        QVERIFY(reg.WriteString("port", "3"));
        bool ok = true;
        // A string value "3" is not converted to a number: the default 7 comes back and ok is
        // false.
        QCOMPARE(reg.ReadInteger("port", 7, &ok), 7);
        QVERIFY(!ok);
        QCOMPARE(reg.ReadInteger("stopbits", 2, &ok), 2);
        QVERIFY(!ok);
        QCOMPARE(reg.ReadString("nothing", "def", &ok), QStringLiteral("def"));
        QVERIFY(!ok);
        QCOMPARE(reg.ReadFloat("port", 0.5, &ok), 0.5);
        QVERIFY(!ok);
        // Binary reads of a string value give an empty array and ok = false.
        QVERIFY(reg.ReadBinaryData("port", &ok).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(reg.GetDataType("nothing"), rdUnknown);
        QVERIFY(!reg.ValueExists("nothing"));
        // The same value read as its own type succeeds and sets ok back to true.
        QCOMPARE(reg.ReadString("port", QString(), &ok), QStringLiteral("3"));
        QVERIFY(ok);
        // No key open: nothing to read or write.
        reg.CloseKey();
        // After CloseKey there is no current key, so value checks fail and writes report failure.
        QVERIFY(!reg.ValueExists("port"));
        QVERIFY(!reg.WriteString("port", "x"));
    }

    void pathsAndKeys()
    {
        TRegistry reg;
        // In an empty store neither a writable open without create nor a read-only open can
        // succeed.
        QVERIFY(!reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX280"), false));
        QVERIFY(!reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX280")));
        QVERIFY(!reg.KeyExists(QStringLiteral("\\SOFTWARE")));

        // A base key with its trailing "\" plus a subkey, as the panels build it.
        QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX280\\") + "firmware", true));
        QVERIFY(reg.WriteString("last", "a.dwn"));
        // Relative to the open key.
        QVERIFY(reg.OpenKey(QStringLiteral("Sub\\Deeper"), true));
        QCOMPARE(reg.CurrentPath(), QStringLiteral("SOFTWARE\\QUARVEL\\VOK\\LX280\\firmware\\Sub\\Deeper"));
        // A failed open keeps the key open before.
        QVERIFY(!reg.OpenKey(QStringLiteral("\\Nowhere"), false));
        QCOMPARE(reg.CurrentPath(), QStringLiteral("SOFTWARE\\QUARVEL\\VOK\\LX280\\firmware\\Sub\\Deeper"));

        // These three differ from existing names only by case; they join the existing QUARVEL and
        // VOK keys instead of adding siblings.
        QVERIFY(reg.CreateKey(QStringLiteral("\\software\\QUARVEL\\vok\\Device\\000123")));
        QVERIFY(reg.CreateKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Device\\000045")));
        QVERIFY(reg.CreateKey(QStringLiteral("\\SOFTWARE\\Quarvel\\VOK\\k2mixer")));
        QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK"), false));
        // Three names, not five, confirm the case merge. The order Device, k2mixer, LX280 is
        // case-insensitive alphabetical and not creation order (LX280 was made first); a plain
        // byte sort would put "LX280" before "k2mixer".
        QCOMPARE(reg.GetKeyNames(), QStringList({"Device", "k2mixer", "LX280"}));
        QVERIFY(reg.HasSubKeys());
        // KeyExists takes relative paths and ignores case in every part.
        QVERIFY(reg.KeyExists(QStringLiteral("lx280\\FIRMWARE\\sub")));
        QVERIFY(reg.KeyExists(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Device\\000045")));

        // Deleting takes the subkeys and their values along.
        QVERIFY(reg.DeleteKey(QStringLiteral("LX280")));
        QVERIFY(!reg.KeyExists(QStringLiteral("LX280\\firmware")));
        QVERIFY(!reg.KeyExists(QStringLiteral("LX280\\firmware\\Sub\\Deeper")));
        QVERIFY(!reg.DeleteKey(QStringLiteral("LX280")));
        QCOMPARE(reg.GetKeyNames(), QStringList({"Device", "k2mixer"}));
        // A recreated key starts empty: the old "last" value did not survive the delete.
        QVERIFY(reg.CreateKey(QStringLiteral("LX280\\firmware")));
        QVERIFY(reg.OpenKey(QStringLiteral("LX280\\firmware"), false));
        QVERIFY(!reg.ValueExists("last"));
    }

    void readOnlyAndDeletes()
    {
        {
            TRegistry reg;
            QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXD210\\Device\\000777"), true));
            QVERIFY(reg.WriteBool("persist", true));
            QVERIFY(reg.WriteString("un", "admin"));
            QVERIFY(reg.WriteString("pw", "secret"));
            // DeleteValue ignores case ("PW" removes "pw") and reports false when the value is
            // already gone.
            QVERIFY(reg.DeleteValue("PW"));
            QVERIFY(!reg.DeleteValue("pw"));
        }
        TRegistry reg;
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXD210\\Device\\000777")));
        // A read-only open refuses writes and deletes even though the key exists.
        QVERIFY(!reg.WriteString("un", "other"));
        QVERIFY(!reg.DeleteValue("un"));
        // Deleting "pw" leaves the other two names in their write order.
        QCOMPARE(reg.GetValueNames(), QStringList({"persist", "un"}));

        // A key deleted behind an open one takes no more writes.
        TRegistry other;
        QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXD210\\Device\\000777"), false));
        // The parent of reg's open key is deleted through a second instance; reg's next write must
        // fail rather than bring the key back, as the KeyExists check after it confirms.
        QVERIFY(other.DeleteKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXD210\\Device")));
        QVERIFY(!reg.WriteString("un", "again"));
        QVERIFY(!other.KeyExists(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXD210\\Device\\000777")));
    }

    void seesChangesMadeByOthers()
    {
        TRegistry reg;
        QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\HLD\\firmware"), true));
        QVERIFY(reg.WriteString("last", "one.hex"));
        // The first read lets reg hold the file's current content before it is replaced.
        QCOMPARE(reg.ReadString("last"), QStringLiteral("one.hex"));

        // Another program replaces the file, same size, at once.
        QFile f(TRegistry::UserStoreFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        // Strings are stored as "sz:" followed by the text; swapping "one" for "two" keeps the
        // file's length the same.
        QVERIFY(text.contains("sz:one.hex"));
        text.replace("sz:one.hex", "sz:two.hex");
        QSaveFile out(TRegistry::UserStoreFile());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
        QVERIFY(out.commit());
        // reg reads "two.hex" without reopening the key, so a replaced file must be noticed even
        // when its size has not changed.
        QCOMPARE(reg.ReadString("last"), QStringLiteral("two.hex"));
    }

    void concurrentWritersLoseNothing()
    {
        QList<QProcess*> children;
        // Each child re-runs this binary in the "--child-write" mode that registryMain dispatches,
        // writing 40 values under its own prefix.
        for (const char* prefix : {"a", "b", "c"}) {
            auto* p = new QProcess(this);
            p->setProgram(QCoreApplication::applicationFilePath());
            p->setArguments(vok::test::childArguments({"--child-write", prefix, "40"}));
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            children << p;
        }
        for (QProcess* p : children)
            p->start();
        // And this process writes too, meanwhile.
        QCOMPARE(childWrites("main", 40), 0);
        for (QProcess* p : children) {
            // The long timeout allows for 40 fresh instances per child, each of which reads and
            // rewrites the whole file.
            QVERIFY(p->waitForFinished(90000));
            QCOMPARE(p->exitCode(), 0);
        }
        TRegistry reg;
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Shared")));
        QCOMPARE(reg.GetValueNames().size(), 160);
        // The last value of each series (index 39) must hold its own number.
        for (const char* prefix : {"a", "b", "c", "main"})
            QCOMPARE(reg.ReadInteger(QString::fromLatin1(prefix) + "39", -1), 39);
    }

    // Odd and broken store files: each value reads as what the file plainly
    // says, or not at all; a write elsewhere keeps every byte of the file.
    void corruptFiles_data()
    {
        // One row per file shape: raw file bytes, a key path with backslashes and no leading one,
        // a value name, the type expected from the store, and the expected value.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        // Empty for rdUnknown; lowercase hex for binary, as QByteArray::toHex gives it.
        QTest::addColumn<QString>("expected"); // text, decimal number or hex bytes

        // A lone low surrogate whose low byte matches the undecodable byte 0xE9 in the rows below;
        // this is how such a byte reads back, and writesKeepWhatTheyDoNotTouch shows it writes
        // back as the same byte.
        const QString lonely = QStringLiteral("caf") + QChar(0xDCE9);
        QTest::newRow("empty") << QByteArray() << "A" << "x" << int(rdUnknown) << "";
        // A value cut off inside its type tag is dropped, while "x" on the line before still reads
        // (next row).
        QTest::newRow("truncated type") << QByteArray("[A]\nx=dword:5\ny=dwo") << "A" << "y" << int(rdUnknown) << "";
        QTest::newRow("value before the truncation") << QByteArray("[A]\nx=dword:5\ny=dwo") << "A" << "x" << int(rdInteger)
                                                     << "5";
        QTest::newRow("last line without end") << QByteArray("[A]\nx=sz:last") << "A" << "x" << int(rdString) << "last";
        QTest::newRow("CR LF") << QByteArray("[A]\r\nx=sz:v\r\n") << "A" << "x" << int(rdString) << "v";
        // Bare CR ends lines too; key and name are given in other letter case to show that the
        // lookup ignores it.
        QTest::newRow("CR only") << QByteArray("[A]\rx=sz:v\r") << "a" << "X" << int(rdString) << "v";
        // A single blank after "]" still gives key A\B. With blank and tab (next row) the outcome
        // for that header is left open; only "y" must not fall into A above it.
        QTest::newRow("header with a trailing blank") << QByteArray("[A]\nx=dword:1\n[A\\B] \ny=dword:2\n")
                                                      << "A\\B" << "y" << int(rdInteger) << "2";
        QTest::newRow("trailing blank: not in the key above") << QByteArray("[A]\nx=dword:1\n[A\\B] \t\ny=dword:2\n")
                                                              << "A" << "y" << int(rdUnknown) << "";
        QTest::newRow("header without ]: not in the key above") << QByteArray("[A]\nx=dword:1\n[A\\C\ny=dword:2\n")
                                                                << "A" << "y" << int(rdUnknown) << "";
        // A header whose parts are all empty names no key, so "y" belongs nowhere.
        QTest::newRow("empty header") << QByteArray("[A]\n[\\\\]\ny=dword:2\n") << "A" << "y" << int(rdUnknown) << "";
        // A value before any header belongs to no key.
        QTest::newRow("value before any header") << QByteArray("y=dword:2\n[A]\n") << "A" << "y" << int(rdUnknown) << "";
        QTest::newRow("invalid UTF-8 kept as bytes") << QByteArray("[A]\nx=sz:caf\xE9\n") << "A" << "x" << int(rdString)
                                                     << lonely;
        // Under "expand" a percent escape of an undecodable byte reads the same as the raw byte
        // under "sz".
        QTest::newRow("escaped invalid UTF-8") << QByteArray("[A]\nx=expand:caf%E9\n") << "A" << "x"
                                               << int(rdExpandString) << lonely;
        // Escapes that are not "%" plus two hex digits stay as literal text.
        QTest::newRow("bad escape kept") << QByteArray("[A]\nx=sz:100%zz%4\n") << "A" << "x" << int(rdString) << "100%zz%4";
        QTest::newRow("UTF-8 text") << QByteArray("[A]\nx=sz:R\xC3\xA9gie\n") << "A" << "x" << int(rdString)
                                    << QString::fromUtf8("Régie");
        // 4294967295 fits in 32 unsigned bits and reads as the signed int -1; "-2147483648" reads
        // as INT_MIN.
        QTest::newRow("DWORD upper half") << QByteArray("[A]\nx=dword:4294967295\n") << "A" << "x" << int(rdInteger) << "-1";
        QTest::newRow("DWORD lowest") << QByteArray("[A]\nx=dword:-2147483648\n") << "A" << "x" << int(rdInteger)
                                      << QString::number(INT_MIN);
        // One past either end of the 32-bit range, or far beyond it, is rejected rather than
        // wrapped.
        QTest::newRow("DWORD above range") << QByteArray("[A]\nx=dword:4294967296\n") << "A" << "x" << int(rdUnknown) << "";
        QTest::newRow("DWORD below range") << QByteArray("[A]\nx=dword:-2147483649\n") << "A" << "x" << int(rdUnknown) << "";
        QTest::newRow("DWORD far out of range") << QByteArray("[A]\nx=dword:99999999999999999999999\n") << "A" << "x"
                                                << int(rdUnknown) << "";
        // A blank after the colon makes the number invalid.
        QTest::newRow("DWORD with a blank") << QByteArray("[A]\nx=dword: 5\n") << "A" << "x" << int(rdUnknown) << "";
        // An odd count of hex digits, or no hex digit at all, gives no value.
        QTest::newRow("odd hex") << QByteArray("[A]\nx=hex:abc\n") << "A" << "x" << int(rdUnknown) << "";
        QTest::newRow("no hex") << QByteArray("[A]\nx=hex:zz\n") << "A" << "x" << int(rdUnknown) << "";
        // Hex digits may be upper or lower case; the expected "0aff" is the toHex form.
        QTest::newRow("hex of either case") << QByteArray("[A]\nx=hex:0aFF\n") << "A" << "x" << int(rdBinary) << "0aff";
        QTest::newRow("unknown type") << QByteArray("[A]\nx=qword:5\n") << "A" << "x" << int(rdUnknown) << "";
        // Names that differ only by case are one value, and the first line wins.
        QTest::newRow("first of two values") << QByteArray("[A]\nx=dword:1\nX=dword:2\n") << "A" << "x" << int(rdInteger) << "1";
        // A line with an unknown type is skipped, so the later dword line supplies "x".
        QTest::newRow("first understood value") << QByteArray("[A]\nx=qword:1\nx=dword:2\n") << "A" << "x" << int(rdInteger)
                                                << "2";
        // Sections for the same key, even in other letter case and with another key between, add
        // up to one key.
        QTest::newRow("key in two sections") << QByteArray("[A]\nx=dword:1\n[B]\n[a]\ny=dword:2\n") << "A" << "y"
                                             << int(rdInteger) << "2";
        // The length 21 is passed explicitly because the bytes include zeros; lines of raw bytes
        // around the section do not hide it.
        QTest::newRow("binary around a key") << QByteArray("\x00\xFF\xFE\x01\n[A]\nx=dword:7\n\x00\x80", 21) << "A" << "x"
                                             << int(rdInteger) << "7";
        {
            QStringEncoder toUtf16(QStringConverter::Utf16LE);
            // UTF-16 text with its byte-order mark is not read as text at all.
            const QByteArray text = "\xFF\xFE" + QByteArray(toUtf16(QStringLiteral("[A]\r\nx=dword:1\r\n")));
            QTest::newRow("UTF-16 file") << text << "A" << "x" << int(rdUnknown) << "";
        }
        // Escapes let key and value names carry "]", "=" and "[", which would otherwise end a
        // header or a name.
        QTest::newRow("separators escaped in names") << QByteArray("[A%5DB]\nx%3D%5B=sz:v\n") << "A]B" << "x=[" << int(rdString)
                                                     << "v";
        // Lines starting with ";", even after leading blanks, carry no value.
        QTest::newRow("commented out") << QByteArray("; note\n[A]\n  ;x=dword:1\n") << "A" << "x" << int(rdUnknown) << "";
        // A 1 MiB string value is read in full.
        QTest::newRow("oversized string") << "[A]\nx=sz:" + QByteArray(1 << 20, 's') + "\n" << "A" << "x" << int(rdString)
                                          << QString(1 << 20, u's');
    }

    void corruptFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, expected);

        // For an unknown type, ValueExists must be false; for the others, the value read through
        // TRegistry must match the expected text.
        const auto check = [&](const TRegistry& reg) {
            QCOMPARE(int(reg.GetDataType(name)), type);
            switch (type) {
            case rdString:
            case rdExpandString: QCOMPARE(reg.ReadString(name), expected); break;
            case rdInteger: QCOMPARE(QString::number(reg.ReadInteger(name)), expected); break;
            case rdBinary: QCOMPARE(QString::fromLatin1(reg.ReadBinaryData(name).toHex()), expected); break;
            default: QVERIFY(!reg.ValueExists(name)); break;
            }
        };
        // The document parser is run on the raw bytes first, so the parser and TRegistry must
        // agree on each row.
        QCOMPARE(int(RegistryDocument::fromBytes(content).value(key.split('\\'), name).type), type);

        QVERIFY(putStore(content));
        TRegistry reg;
        const bool open = reg.OpenKeyReadOnly("\\" + key);
        // A key may fail to open only in rows where nothing is expected to be found.
        QVERIFY(open || type == rdUnknown);
        if (open)
            check(reg);

        TRegistry probe;
        // The probe key is outside every planted key. Its write must leave the old content as an
        // unchanged prefix of the new file, so it is appended after all planted bytes.
        QVERIFY(probe.OpenKey(QStringLiteral("\\Probe"), true));
        QVERIFY(probe.WriteInteger("written", 1));
        QVERIFY2(storeBytes().startsWith(content), "a byte of the old file changed");
        if (open) {
            // Reading again after the probe's write shows that the rewritten file still yields the
            // same value.
            QVERIFY(reg.OpenKeyReadOnly("\\" + key));
            check(reg);
        }
    }

    // Lines this code does not understand, and bytes it does not decode, are
    // another program's business: changes around them keep them as they are.
    void writesKeepWhatTheyDoNotTouch()
    {
        QVERIFY(putStore("; hand-written note\n"
                         "[SOFTWARE\\QUARVEL\\VOK\\LX190\\com]\n"
                         "port=dword:3\n"
                         "wide=qword:123456789012\n"
                         "big=dword:99999999999\n"
                         "name=sz:caf\xE9\n"
                         "gone=sz:x\n"
                         "gone=hex:zz\n"
                         "\n"
                         "[SOFTWARE\\Other] \n"
                         "keep=sz:x\n"
                         "[broken\n"
                         "lost=dword:1\n"));
        TRegistry reg;
        QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX190\\com"), false));
        // "wide" (qword) and "big" (out of the 32-bit range) are not listed, and "gone" appears
        // once although it has two lines, the second of them unreadable.
        QCOMPARE(reg.GetValueNames(), QStringList({"port", "name", "gone"}));
        QVERIFY(!reg.ValueExists("wide"));
        QVERIFY(reg.WriteInteger("port", 4));
        // Read and written back: the same bytes.
        QVERIFY(reg.WriteString("name", reg.ReadString("name")));
        QVERIFY(reg.WriteInteger("added", 1));
        // Deleting "GONE" removes both "gone" lines, including the one that could not be read, as
        // the expected bytes below show.
        QVERIFY(reg.DeleteValue("GONE"));
        QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Other"), false));
        QCOMPARE(reg.ReadString("keep"), QStringLiteral("x"));
        QVERIFY(reg.CreateKey(QStringLiteral("\\SOFTWARE\\New")));
        // An unclosed "[broken" header does not make a key.
        QVERIFY(!reg.KeyExists(QStringLiteral("\\broken")));

        // "port" changes in place, "added" goes after the key's last line and before its blank
        // line, and the new key is appended at the end as a "[SOFTWARE]" section and a
        // "[SOFTWARE\New]" section, each after an empty line. Every other byte stays where it was.
        QCOMPARE(storeBytes(), QByteArray("; hand-written note\n"
                                          "[SOFTWARE\\QUARVEL\\VOK\\LX190\\com]\n"
                                          "port=dword:4\n"
                                          "wide=qword:123456789012\n"
                                          "big=dword:99999999999\n"
                                          "name=sz:caf\xE9\n"
                                          "added=dword:1\n"
                                          "\n"
                                          "[SOFTWARE\\Other] \n"
                                          "keep=sz:x\n"
                                          "[broken\n"
                                          "lost=dword:1\n"
                                          "\n"
                                          "[SOFTWARE]\n"
                                          "\n"
                                          "[SOFTWARE\\New]\n"));

        // Deleting a key takes its sections, and parents that were only its path.
        QVERIFY(reg.DeleteKey(QStringLiteral("\\SOFTWARE\\QUARVEL")));
        QVERIFY(!reg.KeyExists(QStringLiteral("\\SOFTWARE\\QUARVEL")));
        QVERIFY(reg.KeyExists(QStringLiteral("\\SOFTWARE")));
        // The deleted key's section goes whole, including lines this code never understood, such
        // as "wide=qword".
        QVERIFY(!storeBytes().contains("wide=qword"));
        // The blank line after the removed section goes as well, so the note is followed directly
        // by the "[SOFTWARE\Other] " header.
        QVERIFY(storeBytes().startsWith("; hand-written note\n[SOFTWARE\\Other] \n"));
    }

    // Every plug-in carries its own copy of the store code with its own
    // cache. Two such copies writing in turn must see each other's values
    // and never write back a stale picture.
    void twoCopiesOfTheCodeLoseNothing()
    {
        // VOK_REGCOPY_DIR comes from the build; each library carries its own compiled copy of the
        // store code.
        QLibrary a(QStringLiteral(VOK_REGCOPY_DIR "/vok_regcopy_a.so"));
        QLibrary b(QStringLiteral(VOK_REGCOPY_DIR "/vok_regcopy_b.so"));
        QVERIFY2(a.load(), qPrintable(a.errorString()));
        QVERIFY2(b.load(), qPrintable(b.errorString()));
        using Write = bool (*)(const char*, const char*, int);
        using Read = int (*)(const char*, const char*, int);
        using Code = const void* (*)();
        const auto writeA = reinterpret_cast<Write>(a.resolve("vok_regcopy_write"));
        const auto writeB = reinterpret_cast<Write>(b.resolve("vok_regcopy_write"));
        const auto readA = reinterpret_cast<Read>(a.resolve("vok_regcopy_read"));
        const auto readB = reinterpret_cast<Read>(b.resolve("vok_regcopy_read"));
        const auto codeA = reinterpret_cast<Code>(a.resolve("vok_regcopy_code"));
        const auto codeB = reinterpret_cast<Code>(b.resolve("vok_regcopy_code"));
        QVERIFY(writeA && writeB && readA && readB && codeA && codeB);
        // Distinct function addresses show two copies of the code, and neither is the copy linked
        // into this test.
        QVERIFY(codeA() != codeB());
        QVERIFY(codeA() != reinterpret_cast<const void*>(&TRegistry::UserStoreFile));

        // Someone else's line, present before either copy cached anything.
        QVERIFY(putStore("; kept\n[SOFTWARE\\QUARVEL\\VOK\\LX160\\com]\nport=dword:2\nodd=qword:1\n"));
        const char* lx190 = "\\SOFTWARE\\QUARVEL\\VOK\\LX190\\com";
        const char* lx160 = "\\SOFTWARE\\QUARVEL\\VOK\\LX160\\com";
        QVERIFY(writeA(lx190, "port", 3));
        QCOMPARE(readB(lx190, "port", -1), 3); // b caches the file now
        QVERIFY(writeB(lx190, "baudrate", 9));
        // a last saw the file before b's write; its write must merge with the current file, so b's
        // "baudrate" = 9 for LX190 is still there when a reads it next.
        QVERIFY(writeA(lx160, "baudrate", 13)); // a's cache is one write behind
        QCOMPARE(readB(lx160, "baudrate", -1), 13);
        QCOMPARE(readA(lx190, "baudrate", -1), 9);
        for (int i = 0; i < 40; ++i) {
            const QByteArray name = "v" + QByteArray::number(i);
            // Writers alternate (b for even i, a for odd), and the other copy reads each value
            // right after it was written.
            QVERIFY((i % 2 ? writeA : writeB)(lx190, name.constData(), i));
            QCOMPARE((i % 2 ? readB : readA)(lx190, name.constData(), -1), i);
        }
        TRegistry reg;
        QVERIFY(reg.OpenKeyReadOnly(QString::fromLatin1(lx190)));
        // 42 = "port" and "baudrate" plus the 40 "v" values.
        QCOMPARE(reg.GetValueNames().size(), 42);
        for (int i = 0; i < 40; ++i)
            QCOMPARE(reg.ReadInteger("v" + QString::number(i), -1), i);
        QCOMPARE(readA(lx160, "port", -1), 2);
        // The planted lines, including "odd=qword:1", keep their bytes, and a's value is appended
        // at the end of that section.
        QVERIFY(storeBytes().startsWith(
            "; kept\n[SOFTWARE\\QUARVEL\\VOK\\LX160\\com]\nport=dword:2\nodd=qword:1\nbaudrate=dword:13\n"));
        a.unload();
        b.unload();
    }

    // A store far larger than any real one: every operation is a hash walk
    // or one pass over the file. The bound is loose (slow machines, sanitizer
    // builds); the quadratic reader this replaced took 40 s per operation on
    // such a file.
    void largeStoreInLinearTime()
    {
        QByteArray content = "; many keys\n";
        // 20000 sections, each for its own key with two values, e.g. i = 5 gives key Device\5 with
        // persist = 5 and un = "user5".
        for (int i = 0; i < 20000; ++i)
            content += "\n[SOFTWARE\\QUARVEL\\VOK\\Device\\" + QByteArray::number(i) + "]\npersist=dword:" + QByteArray::number(i)
                + "\nun=sz:user" + QByteArray::number(i) + "\n";
        QVERIFY(putStore(content));
        QElapsedTimer clock;
        clock.start();
        TRegistry reg;
        QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Device"), false));
        QCOMPARE(reg.GetKeyNames().size(), 20000);
        // Stepping by 997 samples 21 keys, from 0 to 19940.
        for (int i = 0; i < 20000; i += 997) {
            QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Device\\%1").arg(i)));
            QCOMPARE(reg.ReadInteger("persist", -1), i);
        }
        // Ten writes into keys 0, 1999, …, 17991, each setting persist to minus its step number.
        for (int i = 0; i < 10; ++i) {
            QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Device\\%1").arg(i * 1999), false));
            QVERIFY(reg.WriteInteger("persist", -i));
        }
        QVERIFY(reg.DeleteKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Device\\19999")));
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Device\\17991")));
        // Key 17991 is 9 × 1999, so it holds -9 from the last write loop; deleting key 19999
        // before it did not disturb it.
        QCOMPARE(reg.ReadInteger("persist", 0), -9);
        // All work since the clock started, including the first full read of the file, must finish
        // within 20 s.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed()) + " ms"));
    }

    void failedWriteUnderFileSizeLimit()
    {
        {
            TRegistry reg;
            QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Limited"), true));
            // 60 strings of about 25 characters make the store exceed 2048 bytes, which the next
            // check confirms.
            for (int i = 0; i < 60; ++i)
                QVERIFY(reg.WriteString("v" + QString::number(i), QStringLiteral("value number %1 of the panel").arg(i)));
        }
        const QByteArray before = storeBytes();
        QVERIFY(before.size() > 2048);
        // The child re-runs this binary in "--child-limited-write" mode with a limit of 1024 and
        // must return 0, meaning every write it tried reported failure.
        QCOMPARE(vok_test::runWithFileSizeLimit({"--child-limited-write"}, 1024), 0);
        // The store is byte-for-byte what it was before the child ran.
        QCOMPARE(storeBytes(), before);
        // No half-written temporary file is left behind.
        const QDir folder(QFileInfo(TRegistry::UserStoreFile()).path());
        QCOMPARE(folder.entryList({"*.tmp"}, QDir::Files), QStringList());
    }

    // A file that cannot be read is not written over.
    void unreadableStoreTakesNoWrites()
    {
        // init removes only the file, so the folder may not exist yet on a fresh run.
        QVERIFY(QDir().mkpath(QFileInfo(TRegistry::UserStoreFile()).path()));
        {
            QFile f(TRegistry::UserStoreFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write("[A]\nx=dword:1\n") > 0);
            // The file starts with a valid section, but its size is one past kMaxFileSize, so it
            // cannot be read as a whole.
            QVERIFY(f.resize(RegistryDocument::kMaxFileSize + 1));
        }
        TRegistry reg;
        // Even the key at the top of the file is not seen, and neither an open with create nor
        // CreateKey may write.
        QVERIFY(!reg.KeyExists(QStringLiteral("\\A")));
        QVERIFY(!reg.OpenKey(QStringLiteral("\\A"), true));
        QVERIFY(!reg.CreateKey(QStringLiteral("\\B")));
        // The file keeps its size; it was not truncated or replaced.
        QCOMPARE(QFileInfo(TRegistry::UserStoreFile()).size(), RegistryDocument::kMaxFileSize + 1);
        QFile::remove(TRegistry::UserStoreFile());
    }

    void localMachineSerialPorts()
    {
        const QString tmp = qEnvironmentVariable("VOK_TEST_TMP");
        QVERIFY(QDir().mkpath(tmp));
        const QString node = tmp + QStringLiteral("/ttyFAKE");
        QFile touch(node);
        QVERIFY(touch.open(QIODevice::WriteOnly));
        touch.close();
        // VOK_COMPORTS holds "COM name=device path" pairs separated by ";"; one path is a plain
        // file made in the test folder.
        qputenv("VOK_COMPORTS", ("COM7=" + node + ";COM3=/dev/null").toUtf8());

        // The machine root is read-only here: only HARDWARE\DEVICEMAP and below exist, and create
        // calls fail.
        TRegistry reg(HKEY_LOCAL_MACHINE);
        QVERIFY(reg.KeyExists(QStringLiteral("\\HARDWARE\\DEVICEMAP")));
        QVERIFY(!reg.KeyExists(QStringLiteral("\\SOFTWARE\\QUARVEL")));
        QVERIFY(!reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK"), true));
        QVERIFY(!reg.CreateKey(QStringLiteral("\\SOFTWARE\\X")));
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\hardware\\devicemap\\serialcomm")));
        // Value names are the device paths and the values are the COM names.
        QCOMPARE(reg.GetValueNames(), QStringList({"/dev/null", node}));
        QCOMPARE(reg.ReadString("/dev/null"), QStringLiteral("COM3"));
        QCOMPARE(reg.ReadString(node), QStringLiteral("COM7"));
        QCOMPARE(reg.GetDataType(node), rdString);
        QVERIFY(!reg.WriteString("/dev/ttyS9", "COM9"));
        QVERIFY(!reg.DeleteValue("/dev/null"));
        // A writable open of the port key succeeds, but writes and deletes still fail.
        QVERIFY(reg.OpenKey(QStringLiteral("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"), false));
        QVERIFY(!reg.WriteString("/dev/ttyS9", "COM9"));
        QVERIFY(!reg.DeleteKey(QStringLiteral("\\HARDWARE")));

        // An empty VOK_COMPORTS gives a port key with no values.
        qputenv("VOK_COMPORTS", "");
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\HARDWARE\\DEVICEMAP\\SERIALCOMM")));
        QVERIFY(reg.GetValueNames().isEmpty());
        qunsetenv("VOK_COMPORTS");
        // Nothing of the machine's root lands in the user's store.
        QVERIFY(!TRegistry().KeyExists(QStringLiteral("\\HARDWARE")));
    }
};

namespace {
// Child modes are checked before QCoreApplication is built, so a re-launched copy only writes and
// exits without running the test suite.
int registryMain(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child-write") == 0)
        return childWrites(QString::fromLatin1(argv[2]), std::atoi(argv[3]));
    if (argc == 2 && qstrcmp(argv[1], "--child-limited-write") == 0)
        return childLimitedWrite();
    QCoreApplication app(argc, argv);
    TestRegistry test;
    return QTest::qExec(&test, argc, argv);
}
} // namespace
VOK_TEST_ENTRY(registryMain)

} // namespace tst_registry

#include "tst_registry.moc"
