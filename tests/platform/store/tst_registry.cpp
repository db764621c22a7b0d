#include "platform/store/registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTest>
#include "common/vokqtest.h"

#include <cstdlib>

namespace tst_registry {

// Run as a child ("write <prefix> <count>"), the program writes <count>
// values into one key, each through a fresh TRegistry as a panel would.
static int childWrites(const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        TRegistry reg;
        if (!reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Shared"), true))
            return 1;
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
        QFile::remove(TRegistry::UserStoreFile());
    }

    void storeFollowsXdgConfigHome()
    {
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        QVERIFY(!xdg.isEmpty());
        QCOMPARE(TRegistry::UserStoreFile(), xdg + QStringLiteral("/vok/registry.ini"));
    }

    void typedValuesSurviveNewInstance()
    {
        const QByteArray blob("\x00\x01\xFE\xFF", 4);
        {
            TRegistry reg;
            QCOMPARE(reg.RootKey(), HKEY_CURRENT_USER);
            QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX190\\com"), true));
            QVERIFY(reg.WriteInteger("port", 3));
            QVERIFY(reg.WriteInteger("baudrate", -9));
            QVERIFY(reg.WriteBool("flag", true));
            QVERIFY(reg.WriteFloat("gain", -1.5));
            QVERIFY(reg.WriteBinaryData("blob", blob));
            QVERIFY(reg.WriteString("last", QString::fromUtf8("/home/ä/fw [1]/X190 = %20;\n.dwn")));
            QVERIFY(reg.WriteString(QStringLiteral("odd=[name];%"), QStringLiteral(" padded ")));
            QVERIFY(reg.WriteString("port", "replaced with a string later"));
            QVERIFY(reg.WriteInteger("port", 4));
        }
        TRegistry reg;
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\software\\quarvel\\vok\\lx190\\COM")));
        QCOMPARE(reg.CurrentPath(), QStringLiteral("SOFTWARE\\QUARVEL\\VOK\\LX190\\com"));
        QCOMPARE(reg.GetValueNames(),
                 QStringList({"port", "baudrate", "flag", "gain", "blob", "last", "odd=[name];%"}));
        QCOMPARE(reg.ReadInteger("PORT", 0), 4);
        QCOMPARE(reg.ReadInteger("baudrate", 0), -9);
        QCOMPARE(reg.ReadBool("flag"), true);
        QCOMPARE(reg.GetDataType("flag"), rdInteger);
        QCOMPARE(reg.ReadFloat("gain"), -1.5);
        QCOMPARE(reg.GetDataType("gain"), rdBinary);
        QCOMPARE(reg.ReadBinaryData("blob"), blob);
        QCOMPARE(reg.ReadString("last"), QString::fromUtf8("/home/ä/fw [1]/X190 = %20;\n.dwn"));
        QCOMPARE(reg.GetDataType("last"), rdString);
        QCOMPARE(reg.ReadString("ODD=[NAME];%"), QStringLiteral(" padded "));
    }

    void missingOrWrongTypeGivesDefault()
    {
        TRegistry reg;
        QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX270\\com"), true));
        QVERIFY(reg.WriteString("port", "3"));
        bool ok = true;
        QCOMPARE(reg.ReadInteger("port", 7, &ok), 7);
        QVERIFY(!ok);
        QCOMPARE(reg.ReadInteger("stopbits", 2, &ok), 2);
        QVERIFY(!ok);
        QCOMPARE(reg.ReadString("nothing", "def", &ok), QStringLiteral("def"));
        QVERIFY(!ok);
        QCOMPARE(reg.ReadFloat("port", 0.5, &ok), 0.5);
        QVERIFY(!ok);
        QVERIFY(reg.ReadBinaryData("port", &ok).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(reg.GetDataType("nothing"), rdUnknown);
        QVERIFY(!reg.ValueExists("nothing"));
        QCOMPARE(reg.ReadString("port", QString(), &ok), QStringLiteral("3"));
        QVERIFY(ok);
        // No key open: nothing to read or write.
        reg.CloseKey();
        QVERIFY(!reg.ValueExists("port"));
        QVERIFY(!reg.WriteString("port", "x"));
    }

    void pathsAndKeys()
    {
        TRegistry reg;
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

        QVERIFY(reg.CreateKey(QStringLiteral("\\software\\QUARVEL\\vok\\Device\\000123")));
        QVERIFY(reg.CreateKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Device\\000045")));
        QVERIFY(reg.CreateKey(QStringLiteral("\\SOFTWARE\\Quarvel\\VOK\\k2mixer")));
        QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK"), false));
        QCOMPARE(reg.GetKeyNames(), QStringList({"Device", "k2mixer", "LX280"}));
        QVERIFY(reg.HasSubKeys());
        QVERIFY(reg.KeyExists(QStringLiteral("lx280\\FIRMWARE\\sub")));
        QVERIFY(reg.KeyExists(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Device\\000045")));

        // Deleting takes the subkeys and their values along.
        QVERIFY(reg.DeleteKey(QStringLiteral("LX280")));
        QVERIFY(!reg.KeyExists(QStringLiteral("LX280\\firmware")));
        QVERIFY(!reg.KeyExists(QStringLiteral("LX280\\firmware\\Sub\\Deeper")));
        QVERIFY(!reg.DeleteKey(QStringLiteral("LX280")));
        QCOMPARE(reg.GetKeyNames(), QStringList({"Device", "k2mixer"}));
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
            QVERIFY(reg.DeleteValue("PW"));
            QVERIFY(!reg.DeleteValue("pw"));
        }
        TRegistry reg;
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXD210\\Device\\000777")));
        QVERIFY(!reg.WriteString("un", "other"));
        QVERIFY(!reg.DeleteValue("un"));
        QCOMPARE(reg.GetValueNames(), QStringList({"persist", "un"}));

        // A key deleted behind an open one takes no more writes.
        TRegistry other;
        QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXD210\\Device\\000777"), false));
        QVERIFY(other.DeleteKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXD210\\Device")));
        QVERIFY(!reg.WriteString("un", "again"));
        QVERIFY(!other.KeyExists(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXD210\\Device\\000777")));
    }

    void seesChangesMadeByOthers()
    {
        TRegistry reg;
        QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\HLD\\firmware"), true));
        QVERIFY(reg.WriteString("last", "one.hex"));
        QCOMPARE(reg.ReadString("last"), QStringLiteral("one.hex"));

        // Another program replaces the file, same size, at once.
        QFile f(TRegistry::UserStoreFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        QVERIFY(text.contains("sz:one.hex"));
        text.replace("sz:one.hex", "sz:two.hex");
        QSaveFile out(TRegistry::UserStoreFile());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
        QVERIFY(out.commit());
        QCOMPARE(reg.ReadString("last"), QStringLiteral("two.hex"));
    }

    void concurrentWritersLoseNothing()
    {
        QList<QProcess*> children;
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
            QVERIFY(p->waitForFinished(90000));
            QCOMPARE(p->exitCode(), 0);
        }
        TRegistry reg;
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\Shared")));
        QCOMPARE(reg.GetValueNames().size(), 160);
        for (const char* prefix : {"a", "b", "c", "main"})
            QCOMPARE(reg.ReadInteger(QString::fromLatin1(prefix) + "39", -1), 39);
    }

    void localMachineSerialPorts()
    {
        const QString tmp = qEnvironmentVariable("VOK_TEST_TMP");
        QVERIFY(QDir().mkpath(tmp));
        const QString node = tmp + QStringLiteral("/ttyFAKE");
        QFile touch(node);
        QVERIFY(touch.open(QIODevice::WriteOnly));
        touch.close();
        qputenv("VOK_COMPORTS", ("COM7=" + node + ";COM3=/dev/null").toUtf8());

        TRegistry reg(HKEY_LOCAL_MACHINE);
        QVERIFY(reg.KeyExists(QStringLiteral("\\HARDWARE\\DEVICEMAP")));
        QVERIFY(!reg.KeyExists(QStringLiteral("\\SOFTWARE\\QUARVEL")));
        QVERIFY(!reg.OpenKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK"), true));
        QVERIFY(!reg.CreateKey(QStringLiteral("\\SOFTWARE\\X")));
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\hardware\\devicemap\\serialcomm")));
        QCOMPARE(reg.GetValueNames(), QStringList({"/dev/null", node}));
        QCOMPARE(reg.ReadString("/dev/null"), QStringLiteral("COM3"));
        QCOMPARE(reg.ReadString(node), QStringLiteral("COM7"));
        QCOMPARE(reg.GetDataType(node), rdString);
        QVERIFY(!reg.WriteString("/dev/ttyS9", "COM9"));
        QVERIFY(!reg.DeleteValue("/dev/null"));
        QVERIFY(reg.OpenKey(QStringLiteral("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"), false));
        QVERIFY(!reg.WriteString("/dev/ttyS9", "COM9"));
        QVERIFY(!reg.DeleteKey(QStringLiteral("\\HARDWARE")));

        qputenv("VOK_COMPORTS", "");
        QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\HARDWARE\\DEVICEMAP\\SERIALCOMM")));
        QVERIFY(reg.GetValueNames().isEmpty());
        qunsetenv("VOK_COMPORTS");
        // Nothing of the machine's root lands in the user's store.
        QVERIFY(!TRegistry().KeyExists(QStringLiteral("\\HARDWARE")));
    }
};

namespace {
int registryMain(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child-write") == 0)
        return childWrites(QString::fromLatin1(argv[2]), std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    TestRegistry test;
    return QTest::qExec(&test, argc, argv);
}
} // namespace
VOK_TEST_ENTRY(registryMain)

} // namespace tst_registry

#include "tst_registry.moc"
