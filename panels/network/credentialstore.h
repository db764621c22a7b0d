#pragma once
// Where a remembered login's password is kept: the desktop's secret store,
// never the registry. The panels talk to the interface; the tests give them
// a store of their own.
#include <QString>

class QWidget;

#include <optional>

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // False when the desktop offers no secret store; a login is then
    // remembered by its user name only.
    virtual bool available() = 0;
    // The secret kept under key; none when there is none (or no store).
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual bool write(const QString& key, const QString& secret) = 0;
    virtual bool remove(const QString& key) = 0;
};

// The desktop's secret store through QtKeychain. Each call waits for its job
// (the jobs are short; the panel is between a reply and its dialog).
class KeychainCredentialStore : public CredentialStore {
public:
    // owner: the panel whose handlers wait for the store.
    explicit KeychainCredentialStore(const QWidget* owner = nullptr,
                                     const QString& service = QStringLiteral("Quarvel Vok"));
    bool available() override;
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

private:
    const QWidget* m_owner;
    QString m_service;
    int m_available = -1;   // unknown until the first job says
};
