// Process services: the single-instance guard, library loading, file search,
// the current folder, deleting and renaming, file versions and shell start.
#include <QProcess>
#include <QElapsedTimer>
#include <QTest>
#include "common/vokqtest.h"
#include <cstdio>

#include "platform/windows/files.h"
#include "platform/windows/fileversion.h"
#include "platform/windows/library.h"
#include "platform/windows/shell.h"
#include "platform/windows/singleinstance.h"

namespace tst_winservices {

namespace {

// The flag that both sides use: StartHolder puts it first in a child's arguments, and
// winServicesMain recognises it there.
const char kHoldLock[] = "--hold-lock";

// Child mode: takes the guard, says so, and keeps it until killed or until
// its input closes.
int HoldLock(int argc, char** argv)
{
    // argv[2] is the guard name. The child prints "held" or "refused" and flushes at once so the
    // parent's read sees the line while the child keeps running.
    QCoreApplication app(argc, argv);
    // Another application name than the file's: the guard must not take a
    // live holder for a stale one because the names differ.
    app.setApplicationName(QStringLiteral("VokLauncher"));
    const bool held = SingleInstance::acquire(QString::fromLocal8Bit(argv[2]));
    std::printf("%s\n", held ? "held" : "refused");
    std::fflush(stdout);
    // A refused child exits with 1 straight away, which the test that expects "refused" waits for.
    if (!held)
        return 1;
    char buffer[64];
    // Reading until end of input keeps the guard until the parent closes the child's stdin, which
    // gives a normal exit; killing the child leaves no chance to clean up.
    while (std::fgets(buffer, sizeof buffer, stdin)) {
    }
    return 0;
}

// Creates or empties the file and writes the content; the failure message names the path.
void Touch(const QString& path, const QByteArray& content = {})
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content);
}

} // namespace

class TestWinServices : public QObject
{
    Q_OBJECT

private:
    // Scratch folder for every file the tests make, set in initTestCase.
    QString tmp_;
    // The current folder at start. Since the current folder is shared by the whole process,
    // cleanup restores it after each test.
    QString startFolder_;

    QString Path(const QString& name) const { return QDir(tmp_).filePath(name); }

    // Starts a child that holds the guard; returns once it holds it.
    bool StartHolder(QProcess& child, const QString& name)
    {
        // The child inherits XDG_RUNTIME_DIR as set in initTestCase, so its lock lies in the
        // test's own runtime folder.
        child.start(QCoreApplication::applicationFilePath(), vok::test::childArguments({QString::fromLatin1(kHoldLock), name}));
        if (!child.waitForStarted(30000))
            return false;
        QByteArray line;
        // Collects output until a full line arrives, or until 30 s pass with no new data.
        while (!line.contains('\n') && child.waitForReadyRead(30000))
            line += child.readAll();
        // Only an exact "held" counts; "refused", or no line at all, gives false.
        return line.trimmed() == "held";
    }

private slots:
    void initTestCase()
    {
        tmp_ = qEnvironmentVariable("VOK_TEST_TMP");
        // Without VOK_TEST_TMP, a fixed folder under the system temp folder is used; it is cleared
        // first so files from an earlier run cannot affect results.
        if (tmp_.isEmpty())
            tmp_ = QDir::temp().filePath(QStringLiteral("tst_winservices"));
        QDir(tmp_).removeRecursively();
        QVERIFY(QDir().mkpath(tmp_));
        // A runtime folder of the test's own: guards never meet a real launcher's.
        const QString runtime = Path(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        // Owner-only permissions on the runtime folder.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        startFolder_ = QDir::currentPath();
    }

    void cleanup()
    {
        QDir::setCurrent(startFolder_);
    }

    void singleInstanceRefusesASecondHolder()
    {
        const QString name = QStringLiteral("vok");
        // The lock file lies under the test's runtime folder, as XDG_RUNTIME_DIR was set in
        // initTestCase.
        QVERIFY(SingleInstance::lockFilePath(name).startsWith(Path(QStringLiteral("runtime"))));
        QProcess holder;
        QVERIFY(StartHolder(holder, name));
        QVERIFY(!SingleInstance::acquire(name));
        QVERIFY(!SingleInstance::acquire(name)); // asking again changes nothing

        // Holder ends normally: the guard is free.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));
        // Once this process holds the guard, asking again still returns true.
        QVERIFY(SingleInstance::acquire(name));
        QVERIFY(SingleInstance::acquire(name)); // held already

        // Now this process holds it, and a second one is refused.
        QProcess second;
        // The second child is refused and exits at once, so waiting for it to finish is enough
        // before reading its whole output.
        second.start(QCoreApplication::applicationFilePath(), vok::test::childArguments({QString::fromLatin1(kHoldLock), name}));
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("refused"));
        SingleInstance::release(name);
    }

    void singleInstanceTakesOverAStaleLock()
    {
        const QString name = QStringLiteral("vok-stale");
        QProcess holder;
        QVERIFY(StartHolder(holder, name));
        QVERIFY(!SingleInstance::acquire(name));
        holder.kill(); // no chance to clean up: the lock file stays behind
        QVERIFY(holder.waitForFinished(30000));
        // After the kill the lock file is still on disk; acquire must still succeed, since the
        // process that held it is gone.
        QVERIFY(QFileInfo::exists(SingleInstance::lockFilePath(name)));
        QVERIFY(SingleInstance::acquire(name));
        SingleInstance::release(name);
        // release removes the lock file.
        QVERIFY(!QFileInfo::exists(SingleInstance::lockFilePath(name)));
    }

    void findFilesListsMatchingFilesByName()
    {
        const QString dir = Path(QStringLiteral("modules"));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/folder.vok")));
        // The set includes a folder named like a match, a ".bak" file, a hidden file and an
        // upper-case name.
        for (const char* f : {"lx190.vok", "K1.VOK", "b.vok", "a.vok.bak", "readme.txt", ".hidden.vok"})
            Touch(QDir(dir).filePath(QString::fromLatin1(f)));
        // Only regular files match; the hidden file is included, the pattern ignores case
        // ("K1.VOK"), and the result is sorted ignoring case, so "K1.VOK" falls between "b.vok"
        // and "lx190.vok".
        QCOMPARE(FindFiles(dir, QStringLiteral("*.vok")),
                 (QStringList{".hidden.vok", "b.vok", "K1.VOK", "lx190.vok"}));
        // "?" stands for exactly one character.
        QCOMPARE(FindFiles(dir, QStringLiteral("lx?90.*")), QStringList{"lx190.vok"});
        // A missing or empty folder gives an empty list.
        QVERIFY(FindFiles(Path(QStringLiteral("missing")), QStringLiteral("*.vok")).isEmpty());
        QVERIFY(FindFiles(QString(), QStringLiteral("*.vok")).isEmpty());
    }

    void currentFolderIsProcessWide()
    {
        const QString dir = Path(QStringLiteral("cwd"));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(SetCurrentFolder(dir));
        QCOMPARE(QFileInfo(GetCurrentFolder()).canonicalFilePath(), QFileInfo(dir).canonicalFilePath());
        // Relative paths now resolve against the new folder.
        QVERIFY(QFileInfo(QStringLiteral("x.tmp")).absoluteFilePath().startsWith(QDir::currentPath()));
        // Failing calls, with a missing or empty path, leave the current folder where it was.
        QVERIFY(!SetCurrentFolder(Path(QStringLiteral("missing"))));
        QVERIFY(!SetCurrentFolder(QString()));
        QCOMPARE(QFileInfo(GetCurrentFolder()).canonicalFilePath(), QFileInfo(dir).canonicalFilePath());
    }

    void moveNeverReplacesAndDeleteReports()
    {
        const QString from = Path(QStringLiteral("new.TMP"));
        const QString to = Path(QStringLiteral("lx190.vok"));
        Touch(from, "new");
        Touch(to, "old");
        // The target exists, so the move fails and the target keeps its "old" content.
        QVERIFY(!MoveFile(from, to));
        QFile old(to);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        old.close();
        QVERIFY(DeleteFile(to));
        // Deleting a file that is already gone reports false.
        QVERIFY(!DeleteFile(to));
        // With the target gone, the same move succeeds and the source disappears.
        QVERIFY(MoveFile(from, to));
        QVERIFY(!QFileInfo::exists(from));
        QVERIFY(!DeleteFile(tmp_)); // folders are not files
    }

    void libraryLoaderFailsCleanly()
    {
        // Each failed load leaves a non-empty message in LastLibraryError.
        QVERIFY(!LoadLibrary(Path(QStringLiteral("missing.vok"))));
        QVERIFY(!LastLibraryError().isEmpty());

        const QString junk = Path(QStringLiteral("junk.vok"));
        Touch(junk, "not a library");
        QVERIFY(!LoadLibrary(junk));
        QVERIFY(!LastLibraryError().isEmpty());

        // A bare name is looked for in the current folder only, never on the
        // system's library path.
        QVERIFY(SetCurrentFolder(tmp_));
        // libc.so.6 is a real library found on the system path but absent from tmp_, so a bare
        // name must fail here.
        QVERIFY(!LoadLibrary(QStringLiteral("libc.so.6")));
        QVERIFY(!LoadLibrary(QString()));
        // Null handles are refused by both GetProcAddress and FreeLibrary.
        QVERIFY(!GetProcAddress(nullptr, "_VokDLLUnitID"));
        QVERIFY(!FreeLibrary(nullptr));
    }

    void fileVersionFromMarker_data()
    {
        // version is what FileVersionOf finds between the markers; text is the first three
        // dot-separated parts, an empty string when there is only one part, and "N/A" when no
        // version is found.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        const QByteArray open("<<VOK-VERSION>>"), close("<</VOK-VERSION>>");
        QTest::newRow("stamp") << QByteArray("\x7f" "ELF..." + open + "1.0.0.1" + close + "...")
                               << "1.0.0.1" << "1.0.0";
        QTest::newRow("four parts") << open + "2.0.12.1" + close << "2.0.12.1" << "2.0.12";
        QTest::newRow("one part") << open + "5" + close << "5" << "";
        // The reader's own search text sits in every deliverable, without a digit after it.
        QTest::newRow("needle first") << open + QByteArray(1, '\0') + close + QByteArray(1, '\0') + open + "3.1.0.7"
                                             + close
                                      << "3.1.0.7" << "3.1.0";
        // Text that is not a plain dotted number ("1.0 beta") is skipped in favour of the next
        // marker.
        QTest::newRow("garbage skipped") << open + "1.0 beta" + close + open + "1.2.3.4" + close << "1.2.3.4"
                                         << "1.2.3";
        QTest::newRow("no marker") << QByteArray("plain file") << "" << "N/A";
        QTest::newRow("unterminated") << open + "1.0.0.1" << "" << "N/A";
        QTest::newRow("empty") << QByteArray() << "" << "N/A";
        // A cut-off closing marker counts as no marker at all.
        QTest::newRow("truncated close") << open + "1.2.3.4" + close.left(10) << "" << "N/A";
        // An opening marker never closed does not stop the search; the later complete marker is
        // found.
        QTest::newRow("unterminated, then a good one") << open + "9.9" + QByteArray(100, ' ') + open + "1.2.3.4" + close
                                                       << "1.2.3.4" << "1.2.3";
        // 63 digits plus "." are 64 characters and still accepted; the text drops the empty last
        // part, giving the 63 digits. With 65 characters, nothing is found.
        QTest::newRow("longest version") << open + QByteArray(63, '1') + "." + close << QString(63, u'1') + "."
                                         << QString(63, u'1');
        QTest::newRow("too long to be a version") << open + QByteArray(65, '1') + close << "" << "N/A";
        QTest::newRow("binary around it") << QByteArray(1000, '\xFF') + open + "4.0.0.2" + close + QByteArray(1000, '\0')
                                          << "4.0.0.2" << "4.0.0";
    }

    // Every opening marker costs a few bytes of looking, however many there
    // are. The bound is loose (slow machines, sanitizer builds); a search for
    // the close to the file's end for each of them took minutes here.
    void fileVersionInLinearTime()
    {
        const QByteArray open("<<VOK-VERSION>>"), close("<</VOK-VERSION>>");
        QByteArray content;
        // 200000 opening markers, each followed by "1x" and never closed, then one real one at the
        // end.
        for (int i = 0; i < 200000; ++i)
            content += open + "1x";
        content += open + "7.1.0.3" + close;
        QElapsedTimer clock;
        clock.start();
        // Checked both on bytes in memory and on a file, all within the same 10 s bound.
        QCOMPARE(FileVersionIn(content), QStringLiteral("7.1.0.3"));
        const QString file = Path(QStringLiteral("many-markers.bin"));
        Touch(file, content);
        QCOMPARE(FileVersionOf(file), QStringLiteral("7.1.0.3"));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed()) + " ms"));
    }

    void fileVersionFromMarker()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, version);
        QFETCH(QString, text);
        const QString file = Path(QStringLiteral("stamped.bin"));
        Touch(file, content);
        QCOMPARE(FileVersionOf(file), version);
        // Both functions read the same file, so the version and its short text are compared for
        // each row.
        QCOMPARE(GetFileVersionText(file), text);
    }

    void fileVersionOfMissingFile()
    {
        QCOMPARE(FileVersionOf(Path(QStringLiteral("missing.exe"))), QString());
        // A missing file gives an empty version and "N/A" text.
        QCOMPARE(GetFileVersionText(Path(QStringLiteral("missing.exe"))), QStringLiteral("N/A"));
    }

    void shellOpenStartsPrograms()
    {
        const QString script = Path(QStringLiteral("installer.sh"));
        const QString mark = Path(QStringLiteral("installer.ran"));
        // The script marks its run with a file next to itself, so nothing depends on the folder it
        // is started from.
        Touch(script, "#!/bin/sh\ntouch \"$(dirname \"$0\")/installer.ran\"\n");
        // Without the owner's execute bit, the script could not be started as a program.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(ShellOpen(script));
        // Polls up to 30 s, since the test does not assume the script has finished when ShellOpen
        // returns.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mark), 30000);
        // An empty path and a missing file both report failure.
        QVERIFY(!ShellOpen(QString()));
        QVERIFY(!ShellOpen(Path(QStringLiteral("no such file"))));
    }
};

namespace {
int winServicesMain(int argc, char** argv)
{
    // The child mode must run before a QCoreApplication exists here, because HoldLock builds its
    // own with another application name.
    if (argc >= 3 && qstrcmp(argv[1], kHoldLock) == 0)
        return HoldLock(argc, argv);
    QCoreApplication app(argc, argv);
    TestWinServices test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
} // namespace
VOK_TEST_ENTRY(winServicesMain)
} // namespace tst_winservices

#include "tst_winservices.moc"
