// The per-user data folder: where a panel's data file lives, the first copy
// from the installed file, and the names it refuses.
#include "link/datafolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_datafolder {

// The tests expect DataFilePath to keep a per-user copy of each data file in the config folder,
// copied once from the installed file and never overwritten after that.
class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void userCopyInTheConfigFolder();
    void firstUseCopiesTheInstalledFile();
    void userCopyIsNeverOverwritten();
    void refusesAnythingButABareName_data();
    void refusesAnythingButABareName();

private:
    // The folder under the generic config location where the tests expect the user's copies to
    // appear.
    static QString userFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vok/ini");
    }
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // Counts as success only if the file opens and every byte is written.
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // A marker instead of empty bytes, so a missing file cannot compare equal to an empty
        // expected content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QString m_installed;   // stands in for the program's folder
};

// Requires a config home set by the test run, so the user's real configuration is never touched,
// and points VOK_BIN_DIR at a scratch installed folder whose ini folder holds the files to copy.
void TestDataFolder::initTestCase()
{
    // Never the user's real configuration: ctest gives each test its own.
    QVERIFY(!qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty());
    m_installed = qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath()) + QStringLiteral("/installed");
    QVERIFY(QDir().mkpath(m_installed + QStringLiteral("/ini")));
    qputenv("VOK_BIN_DIR", m_installed.toLocal8Bit());
}

void TestDataFolder::init()
{
    // Runs before each test, so no copy left by an earlier test can satisfy a later one.
    QDir(userFolder()).removeRecursively();
}

void TestDataFolder::userCopyInTheConfigFolder()
{
    const QString path = DataFilePath(QStringLiteral("Fresh.Ini"));
    QCOMPARE(path, userFolder() + QStringLiteral("/Fresh.Ini"));
    // The user folder exists after the call even though no file was copied into it.
    QVERIFY(QFileInfo(userFolder()).isDir());
    // Nothing installed under that name: no file yet, but it can be written.
    QVERIFY(!QFile::exists(path));
    QVERIFY(write(path, "[A]\nB=1\n"));
}

void TestDataFolder::firstUseCopiesTheInstalledFile()
{
    const QString installed = m_installed + QStringLiteral("/ini/Seeded.Ini");
    QVERIFY(write(installed, "[StartFile]\nChecked=0\n"));
    // An installed file is often read-only; the user's copy must still be writable.
    QVERIFY(QFile::setPermissions(installed, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString path = DataFilePath(QStringLiteral("Seeded.Ini"));
    QCOMPARE(read(path), QByteArray("[StartFile]\nChecked=0\n"));
    QVERIFY(write(path, "mine"));
    QCOMPARE(read(installed), QByteArray("[StartFile]\nChecked=0\n"));
    // Gives back write permission so a later run can overwrite the installed file.
    QFile::setPermissions(installed, QFile::ReadOwner | QFile::WriteOwner);
}

void TestDataFolder::userCopyIsNeverOverwritten()
{
    QVERIFY(write(m_installed + QStringLiteral("/ini/Kept.Ini"), "installed"));
    QVERIFY(QDir().mkpath(userFolder()));
    QVERIFY(write(userFolder() + QStringLiteral("/Kept.Ini"), "user"));
    // An existing user copy is kept, even though the installed file differs.
    QCOMPARE(read(DataFilePath(QStringLiteral("Kept.Ini"))), QByteArray("user"));
}

void TestDataFolder::refusesAnythingButABareName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("parent") << "..";
    QTest::newRow("climbs out") << "../../.bashrc";
    // Any .. in the name is refused, even inside a name that leaves no folder.
    QTest::newRow("dots inside") << "a..Ini";
    QTest::newRow("sub-folder") << "sub/X.Ini";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("backslash") << "..\\X.Ini";
}

void TestDataFolder::refusesAnythingButABareName()
{
    QFETCH(QString, name);
    // An installed X.Ini exists, so a refusal cannot be put down to a missing source, and the last
    // check shows nothing was copied.
    QVERIFY(write(m_installed + QStringLiteral("/ini/X.Ini"), "installed"));
    QCOMPARE(DataFilePath(name), QString());
    QVERIFY(!QFileInfo::exists(userFolder() + QStringLiteral("/X.Ini")));
}

VOK_TEST_GUILESS_MAIN(TestDataFolder)
} // namespace tst_datafolder

#include "tst_datafolder.moc"
