#pragma once
// The login a network panel remembers per unit: under the panel's registry
// key, "Device\<serial>" holds "persist" (1 when "Remember me" was ticked at
// the last accepted login) and "un" (the user name, only while "persist" is
// 1). The password goes to the credential store, under "<model>/<serial>";
// a password an older version left in the registry ("pw") is moved there on
// first read and deleted from the registry. Without a store only the name is
// remembered. Only a serial number of six or seven digits names a key: any
// other text (a unit that reported garbage) reads and writes nothing.
#include "panels/network/credentialstore.h"

#include <QString>

class RememberedLogin {
public:
    struct Login {
        bool found = false;     // the key holds "persist"
        bool persist = false;
        QString user;
        QString password;       // empty when none is kept (or no store)
    };

    // registryBase: the panel's key, "\SOFTWARE\QUARVEL\VOK\<model>\".
    RememberedLogin(const QString& registryBase, const QString& model, CredentialStore* store);

    static bool validSerial(const QString& serial);

    // Reads without creating the key.
    Login load(const QString& serial) const;
    // After an accepted login: creates the key when missing. remember: keeps
    // the name and the password; otherwise forgets both.
    void save(const QString& serial, bool remember, const QString& user, const QString& password) const;
    // Whether a password can be kept at all (a store answers).
    bool keepsPasswords() const { return m_store && m_store->available(); }

private:
    QString keyOf(const QString& serial) const;
    QString secretKey(const QString& serial) const;

    QString m_base;
    QString m_model;
    CredentialStore* m_store;
};
