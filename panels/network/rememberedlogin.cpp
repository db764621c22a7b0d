/*
 * Maps a unit's serial number to a registry key under the panel's base and to a credential-store
 * name under the model, then reads or writes the remembered login through both. load finishes with
 * the registry before it moves a legacy password or fetches the stored one. save writes the
 * registry values before it touches the store.
 */
#include "panels/network/rememberedlogin.h"

#include "platform/store/registry.h"

#include <QRegularExpression>

namespace {
const QString kPersist = QStringLiteral("persist");
const QString kUser = QStringLiteral("un");
const QString kLegacyPassword = QStringLiteral("pw");
} // namespace

RememberedLogin::RememberedLogin(const QString& registryBase, const QString& model, CredentialStore* store)
    : m_base(registryBase), m_model(model), m_store(store)
{
}

bool RememberedLogin::validSerial(const QString& serial)
{
    // anchoredPattern makes the whole text match: "123456" and "1234567" pass, while "12345" and
    // "123456a" do not.
    static const QRegularExpression rx(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{6,7}")));
    return rx.match(serial).hasMatch();
}

QString RememberedLogin::keyOf(const QString& serial) const
{
    return m_base + QStringLiteral("Device\\") + serial;
}

QString RememberedLogin::secretKey(const QString& serial) const
{
    return m_model + QLatin1Char('/') + serial;
}

RememberedLogin::Login RememberedLogin::load(const QString& serial) const
{
    Login login;
    if (!validSerial(serial)) return login;
    TRegistry reg(HKEY_CURRENT_USER);
    // A key that cannot be opened, or that has no "persist" value, gives a Login with found false
    // and nothing else read.
    if (!reg.OpenKeyReadOnly(keyOf(serial)) || !reg.ValueExists(kPersist)) return login;
    login.found = true;
    login.persist = reg.ReadInteger(kPersist, 0) == 1;
    const bool legacy = reg.ValueExists(kLegacyPassword);
    const QString legacyPassword = legacy ? reg.ReadString(kLegacyPassword) : QString();
    if (login.persist) login.user = reg.ReadString(kUser);
    reg.CloseKey();

    if (legacy && keepsPasswords()) {
        // Moved to the store (when it was remembered) and out of the registry.
        if (!login.persist || m_store->write(secretKey(serial), legacyPassword)) {
            TRegistry w(HKEY_CURRENT_USER);
            if (w.OpenKey(keyOf(serial), false)) w.DeleteValue(kLegacyPassword);
        }
    }
    if (login.persist) {
        if (keepsPasswords()) {
            // A store with no entry for this serial leaves the password empty while the user name
            // is still returned.
            if (const auto secret = m_store->read(secretKey(serial))) login.password = *secret;
        }
    }
    return login;
}

void RememberedLogin::save(const QString& serial, bool remember, const QString& user, const QString& password) const
{
    if (!validSerial(serial)) return;
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(keyOf(serial), true)) return;
    reg.WriteInteger(kPersist, remember ? 1 : 0);
    // A password never stays in the registry, whatever an older version left.
    reg.DeleteValue(kLegacyPassword);
    if (remember) reg.WriteString(kUser, user);
    else reg.DeleteValue(kUser);
    reg.CloseKey();
    // The registry part is written even without a store, so the name is remembered whenever
    // remember is set.
    if (!keepsPasswords()) return;
    if (remember) m_store->write(secretKey(serial), password);
    else m_store->remove(secretKey(serial));
}
