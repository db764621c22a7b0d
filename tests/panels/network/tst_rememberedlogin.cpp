// The remembered login: name and "persist" in the registry, the password in
// the credential store (never the registry), the move of an old registry
// password, a desktop without a store, and serial numbers that name no key.
#include "fakecredentialstore.h"
#include "panels/network/rememberedlogin.h"
#include "platform/store/registry.h"

#include <QTest>
#include "common/vokqtest.h"

namespace tst_rememberedlogin {

namespace {
const QString kBase = QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LXD210\\");

QString keyOf(const QString& serial) { return kBase + "Device\\" + serial; }

bool hasValue(const QString& serial, const QString& name)
{
    TRegistry reg(HKEY_CURRENT_USER);
    return reg.OpenKeyReadOnly(keyOf(serial)) && reg.ValueExists(name);
}
} // namespace

class TestRememberedLogin : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TRegistry reg(HKEY_CURRENT_USER);
        reg.DeleteKey(kBase + "Device");
    }

    void rememberThenForget()
    {
        FakeCredentialStore store;
        RememberedLogin login(kBase, "LXD210", &store);
        QVERIFY(!login.load("123456").found);

        login.save("123456", true, "admin", "s3cret");
        RememberedLogin::Login got = login.load("123456");
        QVERIFY(got.found && got.persist);
        QCOMPARE(got.user, QString("admin"));
        QCOMPARE(got.password, QString("s3cret"));
        QVERIFY(!hasValue("123456", "pw"));
        QCOMPARE(store.secrets.value("LXD210/123456"), QString("s3cret"));

        login.save("123456", false, "admin", "s3cret");
        got = login.load("123456");
        QVERIFY(got.found);
        QVERIFY(!got.persist);
        QVERIFY(got.user.isEmpty() && got.password.isEmpty());
        QVERIFY(!hasValue("123456", "un"));
        QVERIFY(store.secrets.isEmpty());
    }

    // An older version kept the password in the registry: it moves to the
    // store on the first read and leaves the registry.
    void legacyPasswordMigrates()
    {
        {
            TRegistry reg(HKEY_CURRENT_USER);
            QVERIFY(reg.OpenKey(keyOf("7654321"), true));
            reg.WriteInteger("persist", 1);
            reg.WriteString("un", "old");
            reg.WriteString("pw", "plain");
        }
        FakeCredentialStore store;
        RememberedLogin login(kBase, "LXD210", &store);
        const RememberedLogin::Login got = login.load("7654321");
        QCOMPARE(got.user, QString("old"));
        QCOMPARE(got.password, QString("plain"));
        QVERIFY(!hasValue("7654321", "pw"));
        QCOMPARE(store.secrets.value("LXD210/7654321"), QString("plain"));
    }

    // Without a secret store only the name is kept; a registry password of
    // an older version is neither shown nor kept once a login is saved.
    void noStoreKeepsTheNameOnly()
    {
        FakeCredentialStore none(false);
        RememberedLogin login(kBase, "LXD210", &none);
        QVERIFY(!login.keepsPasswords());
        {
            TRegistry reg(HKEY_CURRENT_USER);
            QVERIFY(reg.OpenKey(keyOf("123456"), true));
            reg.WriteInteger("persist", 1);
            reg.WriteString("pw", "plain");
        }
        QVERIFY(login.load("123456").password.isEmpty());
        login.save("123456", true, "admin", "s3cret");
        const RememberedLogin::Login got = login.load("123456");
        QCOMPARE(got.user, QString("admin"));
        QVERIFY(got.password.isEmpty());
        QVERIFY(!hasValue("123456", "pw"));
    }

    void serialsThatNameNoKey_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::newRow("five digits") << "12345";
        QTest::newRow("eight digits") << "12345678";
        QTest::newRow("path") << "..\\LX290E";
        QTest::newRow("empty") << "";
        QTest::newRow("N/A") << "N/A";
        QTest::newRow("trailing newline") << "123456\n";
    }
    void serialsThatNameNoKey()
    {
        QFETCH(QString, serial);
        FakeCredentialStore store;
        RememberedLogin login(kBase, "LXD210", &store);
        login.save(serial, true, "admin", "pw");
        QVERIFY(!login.load(serial).found);
        QVERIFY(store.secrets.isEmpty());
        TRegistry reg(HKEY_CURRENT_USER);
        QVERIFY(!reg.KeyExists(kBase + "Device"));
    }
};

VOK_TEST_MAIN(TestRememberedLogin)
} // namespace tst_rememberedlogin

#include "tst_rememberedlogin.moc"
