#include "panels/network/credentialstore.h"

#include "platform/windows/modalguard.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {
// Runs a job to its end; the error it finished with. The wait runs an event
// loop of its own, counted on the panel so that it is not freed meanwhile;
// a closing panel asks the store nothing.
QKeychain::Error runJob(QKeychain::Job& job, const QWidget* owner)
{
    ModalScope scope(owner);
    if (scope.ownerClosing()) return QKeychain::OtherError;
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

KeychainCredentialStore::KeychainCredentialStore(const QWidget* owner, const QString& service)
    : m_owner(owner), m_service(service)
{
}

bool KeychainCredentialStore::available()
{
    if (m_available < 0) {
        // A read of a key nobody writes tells whether a store answers at all.
        QKeychain::ReadPasswordJob job(m_service);
        job.setKey(QStringLiteral("vok-probe"));
        m_available = noBackend(runJob(job, m_owner)) ? 0 : 1;
    }
    return m_available == 1;
}

std::optional<QString> KeychainCredentialStore::read(const QString& key)
{
    if (!available()) return std::nullopt;
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    if (runJob(job, m_owner) != QKeychain::NoError) return std::nullopt;
    return job.textData();
}

bool KeychainCredentialStore::write(const QString& key, const QString& secret)
{
    if (!available()) return false;
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job, m_owner) == QKeychain::NoError;
}

bool KeychainCredentialStore::remove(const QString& key)
{
    if (!available()) return false;
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    const QKeychain::Error e = runJob(job, m_owner);
    return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
}
