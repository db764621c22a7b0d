/*
 * Implements CredentialStore in memory for tests. The availability flag is fixed at construction
 * and gates every call. When unavailable, read yields nothing and write and remove return false.
 * When available, the public secrets map holds each key's secret, so tests can seed or inspect it.
 */
#pragma once
// A credential store in memory, with or without a "secret service".
#include "panels/network/credentialstore.h"

#include <QMap>

class FakeCredentialStore : public CredentialStore {
public:
    explicit FakeCredentialStore(bool available = true) : m_available(available) {}
    bool available() override { return m_available; }
    std::optional<QString> read(const QString& key) override
    {
        if (!m_available || !secrets.contains(key)) return std::nullopt;
        return secrets.value(key);
    }
    bool write(const QString& key, const QString& secret) override
    {
        if (!m_available) return false;
        secrets.insert(key, secret);
        return true;
    }
    bool remove(const QString& key) override
    {
        if (!m_available) return false;
        secrets.remove(key);
        return true;
    }
    QMap<QString, QString> secrets;

private:
    bool m_available;
};
