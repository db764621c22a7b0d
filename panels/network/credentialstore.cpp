#include "panels/network/credentialstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {
// Runs a job to its end; the error it finished with.
QKeychain::Error runJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error();
}

bool noBackend(QKeychain::Error e)
{
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented || e == QKeychain::OtherError;
}
} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString& service) : m_service(service) {}

bool KeychainCredentialStore::available()
{
    if (m_available < 0) {
        // A read of a key nobody writes tells whether a store answers at all.
        QKeychain::ReadPasswordJob job(m_service);
        job.setKey(QStringLiteral("vok-probe"));
        m_available = noBackend(runJob(job)) ? 0 : 1;
    }
    return m_available == 1;
}

std::optional<QString> KeychainCredentialStore::read(const QString& key)
{
    if (!available()) return std::nullopt;
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    if (runJob(job) != QKeychain::NoError) return std::nullopt;
    return job.textData();
}

bool KeychainCredentialStore::write(const QString& key, const QString& secret)
{
    if (!available()) return false;
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job) == QKeychain::NoError;
}

bool KeychainCredentialStore::remove(const QString& key)
{
    if (!available()) return false;
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    const QKeychain::Error e = runJob(job);
    return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
}
