#include "platform/store/registry.h"

#include "platform/serial/comportmap.h"
#include "platform/store/atomicfile.h"
#include "platform/store/registrydocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>

#include <sys/stat.h>

#include <cstring>

// The per-user file, shared by every TRegistry of this copy of the code.
// Other copies (every plug-in carries one) and other processes change it
// behind this copy's back, so:
// - the cached document is used only while the file on disk is the one it
//   was read from (same inode, size and times, taken from the open file
//   itself, so content and stamp always belong together);
// - every change happens under a lock file, on the document as it is on disk
//   at that moment, and replaces the file in one piece. Writers never edit
//   the file in place: a new file always gets a new inode.
namespace vok_registry_store {

struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const struct stat& st)
{
    FileStamp s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

FileStamp stampOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stampOf(st);
}

// Reads the file and its stamp. False when it exists but is no regular
// file, cannot be read or is too large: then nothing may be written over it.
bool loadFile(const QString& path, RegistryDocument& doc, FileStamp& stamp)
{
    doc = RegistryDocument();
    stamp = {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return !QFileInfo::exists(path);
    struct stat st;
    if (::fstat(f.handle(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > RegistryDocument::kMaxFileSize)
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError || bytes.size() > RegistryDocument::kMaxFileSize)
        return false;
    doc = RegistryDocument::fromBytes(bytes);
    stamp = stampOf(st);
    return true;
}

struct UserStoreCache {
    QMutex mutex;
    QString path;
    FileStamp stamp;
    RegistryDocument doc;
    bool loaded = false;
};

UserStoreCache& cache()
{
    static UserStoreCache c;
    return c;
}

// The cached document when it still stands for the file, else the file read
// anew (an unreadable file reads as empty).
RegistryDocument currentDocument(UserStoreCache& c, const QString& path, bool* readable = nullptr)
{
    if (readable)
        *readable = true;
    if (c.loaded && c.path == path && c.stamp == stampOf(path))
        return c.doc;
    RegistryDocument doc;
    FileStamp stamp;
    const bool ok = loadFile(path, doc, stamp);
    if (readable)
        *readable = ok;
    c.loaded = ok;
    c.path = path;
    c.stamp = stamp;
    c.doc = doc;
    return doc;
}

RegistryDocument userDocument()
{
    UserStoreCache& c = cache();
    QMutexLocker locker(&c.mutex);
    return currentDocument(c, TRegistry::UserStoreFile());
}

// Runs change on the document as it is on disk, under the lock, and writes
// the result when it changed anything. change returns false to refuse
// (nothing is written).
template <typename Change>
bool modifyUserDocument(Change change)
{
    UserStoreCache& c = cache();
    QMutexLocker locker(&c.mutex);
    const QString path = TRegistry::UserStoreFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        return false;
    bool readable = true;
    RegistryDocument doc = currentDocument(c, path, &readable);
    if (!readable)
        return false;
    if (!change(doc))
        return false;
    if (!doc.isModified())
        return true;
    if (!writeFileAtomically(path, doc.bytes())) {
        // The file on disk is unchanged, and so is the cache.
        return false;
    }
    doc.setUnmodified();
    c.doc = doc;
    c.path = path;
    c.stamp = stampOf(path); // still under the lock: no copy of this code wrote since
    c.loaded = true;
    return true;
}

// --- the local machine's root -----------------------------------------------

const QStringList serialCommPath{QStringLiteral("HARDWARE"), QStringLiteral("DEVICEMAP"),
                                 QStringLiteral("SERIALCOMM")};

RegistryDocument machineDocument()
{
    RegistryDocument doc;
    doc.createKey(serialCommPath);
    const auto ports = ComPortMap::serialCommValues();
    for (const auto& port : ports) {
        RegistryValue v;
        v.name = port.first;
        v.type = rdString;
        v.text = port.second;
        doc.setValue(serialCommPath, v);
    }
    return doc;
}

RegistryDocument documentOf(HKEY root)
{
    if (root == HKEY_CURRENT_USER)
        return userDocument();
    if (root == HKEY_LOCAL_MACHINE)
        return machineDocument();
    return {};
}

RegistryValue valueOf(HKEY root, bool open, const QStringList& path, const QString& name)
{
    if (!open)
        return {};
    return documentOf(root).value(path, name);
}

bool writeValue(HKEY root, bool open, bool readOnly, const QStringList& path, const RegistryValue& value)
{
    if (root != HKEY_CURRENT_USER || !open || readOnly)
        return false;
    // False when the key was deleted since it was opened.
    return modifyUserDocument([&](RegistryDocument& doc) { return doc.setValue(path, value); });
}

} // namespace vok_registry_store

namespace regstore = vok_registry_store;

TRegistry::TRegistry() = default;

TRegistry::TRegistry(HKEY root)
    : m_root(root)
{
}

TRegistry::~TRegistry() = default;

QString TRegistry::UserStoreFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/vok/registry.ini");
}

void TRegistry::SetRootKey(HKEY root)
{
    CloseKey();
    m_root = root;
}

QStringList TRegistry::resolve(const QString& key) const
{
    QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
    if (!key.startsWith(u'\\') && m_open)
        parts = m_current + parts;
    return parts;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QStringList path = resolve(key);
    const RegistryDocument doc = regstore::documentOf(m_root);
    if (doc.keyExists(path)) {
        m_current = doc.spelling(path);
    } else {
        if (!canCreate || m_root != HKEY_CURRENT_USER)
            return false;
        QStringList spelt;
        if (!regstore::modifyUserDocument([&](RegistryDocument& d) {
                spelt = d.createKey(path);
                return true;
            }))
            return false;
        m_current = spelt;
    }
    m_open = true;
    m_readOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    const QStringList path = resolve(key);
    const RegistryDocument doc = regstore::documentOf(m_root);
    if (!doc.keyExists(path))
        return false;
    m_current = doc.spelling(path);
    m_open = true;
    m_readOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    m_open = false;
    m_readOnly = false;
    m_current.clear();
}

QString TRegistry::CurrentPath() const
{
    return m_current.join(u'\\');
}

bool TRegistry::CreateKey(const QString& key)
{
    const QStringList path = resolve(key);
    if (m_root != HKEY_CURRENT_USER || path.isEmpty())
        return false;
    return regstore::modifyUserDocument([&](RegistryDocument& d) {
        d.createKey(path);
        return true;
    });
}

bool TRegistry::KeyExists(const QString& key) const
{
    return regstore::documentOf(m_root).keyExists(resolve(key));
}

bool TRegistry::DeleteKey(const QString& key)
{
    const QStringList path = resolve(key);
    if (m_root != HKEY_CURRENT_USER || path.isEmpty())
        return false;
    return regstore::modifyUserDocument([&](RegistryDocument& d) { return d.deleteKey(path); });
}

QStringList TRegistry::GetKeyNames() const
{
    return m_open ? regstore::documentOf(m_root).subKeyNames(m_current) : QStringList();
}

void TRegistry::GetKeyNames(QStringList& names) const
{
    names = GetKeyNames();
}

bool TRegistry::HasSubKeys() const
{
    return !GetKeyNames().isEmpty();
}

QStringList TRegistry::GetValueNames() const
{
    return m_open ? regstore::documentOf(m_root).valueNames(m_current) : QStringList();
}

void TRegistry::GetValueNames(QStringList& names) const
{
    names = GetValueNames();
}

bool TRegistry::ValueExists(const QString& name) const
{
    return GetDataType(name) != rdUnknown;
}

TRegDataType TRegistry::GetDataType(const QString& name) const
{
    return regstore::valueOf(m_root, m_open, m_current, name).type;
}

bool TRegistry::DeleteValue(const QString& name)
{
    if (m_root != HKEY_CURRENT_USER || !m_open || m_readOnly)
        return false;
    return regstore::modifyUserDocument([&](RegistryDocument& d) { return d.deleteValue(m_current, name); });
}

QString TRegistry::ReadString(const QString& name, const QString& defaultValue, bool* ok) const
{
    const RegistryValue v = regstore::valueOf(m_root, m_open, m_current, name);
    const bool good = v.type == rdString || v.type == rdExpandString;
    if (ok)
        *ok = good;
    return good ? v.text : defaultValue;
}

bool TRegistry::WriteString(const QString& name, const QString& value)
{
    RegistryValue v;
    v.name = name;
    v.type = rdString;
    v.text = value;
    return regstore::writeValue(m_root, m_open, m_readOnly, m_current, v);
}

int TRegistry::ReadInteger(const QString& name, int defaultValue, bool* ok) const
{
    const RegistryValue v = regstore::valueOf(m_root, m_open, m_current, name);
    const bool good = v.type == rdInteger;
    if (ok)
        *ok = good;
    return good ? v.number : defaultValue;
}

bool TRegistry::WriteInteger(const QString& name, int value)
{
    RegistryValue v;
    v.name = name;
    v.type = rdInteger;
    v.number = value;
    return regstore::writeValue(m_root, m_open, m_readOnly, m_current, v);
}

bool TRegistry::ReadBool(const QString& name, bool defaultValue, bool* ok) const
{
    return ReadInteger(name, defaultValue ? 1 : 0, ok) != 0;
}

bool TRegistry::WriteBool(const QString& name, bool value)
{
    return WriteInteger(name, value ? 1 : 0);
}

double TRegistry::ReadFloat(const QString& name, double defaultValue, bool* ok) const
{
    const RegistryValue v = regstore::valueOf(m_root, m_open, m_current, name);
    const bool good = v.type == rdBinary && v.binary.size() == int(sizeof(double));
    if (ok)
        *ok = good;
    if (!good)
        return defaultValue;
    const quint64 bits = qFromLittleEndian<quint64>(v.binary.constData());
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool TRegistry::WriteFloat(const QString& name, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray data(int(sizeof bits), Qt::Uninitialized);
    qToLittleEndian(bits, data.data());
    return WriteBinaryData(name, data);
}

QByteArray TRegistry::ReadBinaryData(const QString& name, bool* ok) const
{
    const RegistryValue v = regstore::valueOf(m_root, m_open, m_current, name);
    const bool good = v.type == rdBinary;
    if (ok)
        *ok = good;
    return good ? v.binary : QByteArray();
}

bool TRegistry::WriteBinaryData(const QString& name, const QByteArray& data)
{
    RegistryValue v;
    v.name = name;
    v.type = rdBinary;
    v.binary = data;
    return regstore::writeValue(m_root, m_open, m_readOnly, m_current, v);
}
