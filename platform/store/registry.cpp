#include "platform/store/registry.h"

#include "platform/serial/comportmap.h"
#include "platform/store/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

// The per-user file, one section per key, full path in brackets:
//
//   [SOFTWARE\QUARVEL\VOK\LX190\com]
//   port=dword:3
//   last=sz:/home/me/firmware/X190_1_02.dwn
//   blob=hex:0a1b2c
//
// Names and string data are kept on one line by %XX escapes of "%", control
// characters and whatever would end a name early ("]" in key names; "=", "["
// and ";" in value names). Every key, parents included, has its own section,
// so an empty key still exists.

namespace {

struct RegValue {
    QString name;
    TRegDataType type = rdUnknown;
    QString text;
    qint32 number = 0;
    QByteArray binary;
};

struct RegKeyData {
    QStringList path; // as first spelt; empty for the root
    QList<RegValue> values;
};

using Hive = QList<RegKeyData>;

bool samePath(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

bool isBelow(const QStringList& path, const QStringList& ancestor)
{
    return path.size() > ancestor.size() && samePath(path.mid(0, ancestor.size()), ancestor);
}

int findKey(const Hive& hive, const QStringList& path)
{
    if (path.isEmpty())
        return -2; // the root: always there, holds nothing in this store
    for (int i = 0; i < hive.size(); ++i)
        if (samePath(hive[i].path, path))
            return i;
    return -1;
}

bool keyExists(const Hive& hive, const QStringList& path)
{
    return findKey(hive, path) != -1;
}

const RegValue* findValue(const Hive& hive, const QStringList& path, const QString& name)
{
    const int k = findKey(hive, path);
    if (k < 0)
        return nullptr;
    for (const RegValue& v : hive[k].values)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

// Creates the key and its missing parents; returns the key's spelling.
QStringList createKey(Hive& hive, const QStringList& path)
{
    QStringList spelt;
    for (qsizetype level = 0; level < path.size(); ++level) {
        QStringList prefix = spelt;
        prefix << path[level];
        const int k = findKey(hive, prefix);
        if (k >= 0) {
            spelt = hive[k].path;
        } else {
            hive.append(RegKeyData{prefix, {}});
            spelt = prefix;
        }
    }
    return spelt;
}

// --- text form of the per-user file -------------------------------------

QString escaped(const QString& s, const char* special)
{
    const QByteArray utf8 = s.toUtf8();
    QByteArray bytes;
    for (char ch : utf8) {
        const uchar c = uchar(ch);
        if (c < 0x20 || c == 0x7f || c == '%' || (c < 0x80 && std::strchr(special, c)))
            bytes += '%' + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
        else
            bytes += ch;
    }
    return QString::fromUtf8(bytes);
}

QString unescaped(QStringView s)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(s.toUtf8()));
}

constexpr const char* keySpecial = "]\\";
constexpr const char* nameSpecial = "=[;";

QByteArray serialize(const Hive& hive)
{
    QByteArray out = "; Settings of the VOK panels for this user, kept like the desktop registry.\n";
    for (const RegKeyData& key : hive) {
        QStringList parts;
        for (const QString& p : key.path)
            parts << escaped(p, keySpecial);
        out += "\n[" + parts.join(u'\\').toUtf8() + "]\n";
        for (const RegValue& v : key.values) {
            out += escaped(v.name, nameSpecial).toUtf8() + '=';
            switch (v.type) {
            case rdInteger:
                out += "dword:" + QByteArray::number(v.number);
                break;
            case rdBinary:
                out += "hex:" + v.binary.toHex();
                break;
            case rdExpandString:
                out += "expand:" + escaped(v.text, "").toUtf8();
                break;
            default:
                out += "sz:" + escaped(v.text, "").toUtf8();
                break;
            }
            out += '\n';
        }
    }
    return out;
}

Hive parse(const QByteArray& data)
{
    Hive hive;
    int current = -1;
    const QString text = QString::fromUtf8(data);
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            QStringList path;
            for (QStringView part : line.mid(1, line.size() - 2).split(u'\\', Qt::SkipEmptyParts))
                path << unescaped(part);
            current = path.isEmpty() ? -1 : findKey(hive, path);
            if (!path.isEmpty() && current < 0) {
                // Parents are listed before children, but a hand-edited file
                // need not be: create what is missing.
                createKey(hive, path);
                current = findKey(hive, path);
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (current < 0 || eq < 0)
            continue;
        RegValue v;
        v.name = unescaped(line.left(eq));
        const QStringView data = line.mid(eq + 1);
        bool ok = true;
        if (data.startsWith(u"sz:")) {
            v.type = rdString;
            v.text = unescaped(data.mid(3));
        } else if (data.startsWith(u"expand:")) {
            v.type = rdExpandString;
            v.text = unescaped(data.mid(7));
        } else if (data.startsWith(u"dword:")) {
            v.type = rdInteger;
            v.number = data.mid(6).toInt(&ok);
        } else if (data.startsWith(u"hex:")) {
            v.type = rdBinary;
            const QByteArray hex = data.mid(4).toLatin1();
            v.binary = QByteArray::fromHex(hex);
            ok = v.binary.toHex() == hex.toLower();
        } else {
            ok = false;
        }
        if (!ok)
            continue;
        QList<RegValue>& values = hive[current].values;
        const bool duplicate = std::any_of(values.cbegin(), values.cend(), [&](const RegValue& o) {
            return o.name.compare(v.name, Qt::CaseInsensitive) == 0;
        });
        if (!duplicate)
            values.append(v);
    }
    return hive;
}

// --- the per-user file, shared by every TRegistry of this copy of the code --

struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path)
{
    FileStamp s;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

// False when the file exists but cannot be read.
bool loadFile(const QString& path, Hive& hive)
{
    hive.clear();
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    hive = parse(f.readAll());
    return f.error() == QFileDevice::NoError;
}

struct UserStoreCache {
    QMutex mutex;
    QString path;
    FileStamp stamp;
    Hive hive;
    bool loaded = false;
};

UserStoreCache& cache()
{
    static UserStoreCache c;
    return c;
}

Hive userHive()
{
    UserStoreCache& c = cache();
    QMutexLocker locker(&c.mutex);
    const QString path = TRegistry::UserStoreFile();
    const FileStamp stamp = stampOf(path);
    if (!c.loaded || c.path != path || !(c.stamp == stamp)) {
        Hive hive;
        loadFile(path, hive);
        c.hive = hive;
        c.path = path;
        c.stamp = stamp;
        c.loaded = true;
    }
    return c.hive;
}

// Runs change on the newest content under the lock and writes the result.
// change returns false to refuse (nothing is written).
template <typename Change>
bool modifyUserHive(Change change)
{
    UserStoreCache& c = cache();
    QMutexLocker locker(&c.mutex);
    const QString path = TRegistry::UserStoreFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        return false;
    Hive hive;
    if (!loadFile(path, hive))
        return false;
    if (!change(hive))
        return false;
    if (!writeFileAtomically(path, serialize(hive)))
        return false;
    c.hive = hive;
    c.path = path;
    c.stamp = stampOf(path);
    c.loaded = true;
    return true;
}

// --- the local machine's root -----------------------------------------------

const QStringList serialCommPath{QStringLiteral("HARDWARE"), QStringLiteral("DEVICEMAP"),
                                 QStringLiteral("SERIALCOMM")};

Hive machineHive()
{
    Hive hive;
    createKey(hive, serialCommPath);
    QList<RegValue>& values = hive.last().values;
    const auto ports = ComPortMap::serialCommValues();
    for (const auto& port : ports) {
        RegValue v;
        v.name = port.first;
        v.type = rdString;
        v.text = port.second;
        values.append(v);
    }
    return hive;
}

} // namespace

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

namespace {
Hive hiveOf(HKEY root)
{
    if (root == HKEY_CURRENT_USER)
        return userHive();
    if (root == HKEY_LOCAL_MACHINE)
        return machineHive();
    return {};
}
} // namespace

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QStringList path = resolve(key);
    const Hive hive = hiveOf(m_root);
    const int k = findKey(hive, path);
    if (k != -1) {
        m_current = k >= 0 ? hive[k].path : QStringList();
    } else {
        if (!canCreate || m_root != HKEY_CURRENT_USER)
            return false;
        QStringList spelt;
        if (!modifyUserHive([&](Hive& h) {
                spelt = createKey(h, path);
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
    const Hive hive = hiveOf(m_root);
    const int k = findKey(hive, path);
    if (k == -1)
        return false;
    m_current = k >= 0 ? hive[k].path : QStringList();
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
    if (keyExists(userHive(), path))
        return true;
    return modifyUserHive([&](Hive& h) {
        createKey(h, path);
        return true;
    });
}

bool TRegistry::KeyExists(const QString& key) const
{
    return keyExists(hiveOf(m_root), resolve(key));
}

bool TRegistry::DeleteKey(const QString& key)
{
    const QStringList path = resolve(key);
    if (m_root != HKEY_CURRENT_USER || path.isEmpty())
        return false;
    return modifyUserHive([&](Hive& h) {
        const qsizetype before = h.size();
        h.removeIf([&](const RegKeyData& k) { return samePath(k.path, path) || isBelow(k.path, path); });
        return h.size() != before;
    });
}

QStringList TRegistry::GetKeyNames() const
{
    QStringList names;
    if (!m_open)
        return names;
    for (const RegKeyData& k : hiveOf(m_root))
        if (k.path.size() == m_current.size() + 1 && isBelow(k.path, m_current))
            names << k.path.last();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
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
    QStringList names;
    if (!m_open)
        return names;
    const Hive hive = hiveOf(m_root);
    const int k = findKey(hive, m_current);
    if (k >= 0)
        for (const RegValue& v : hive[k].values)
            names << v.name;
    return names;
}

void TRegistry::GetValueNames(QStringList& names) const
{
    names = GetValueNames();
}

namespace {
// A copy of the value, or one of type rdUnknown.
RegValue valueOf(HKEY root, bool open, const QStringList& path, const QString& name)
{
    if (!open)
        return {};
    const Hive hive = hiveOf(root);
    const RegValue* v = findValue(hive, path, name);
    return v ? *v : RegValue{};
}
} // namespace

bool TRegistry::ValueExists(const QString& name) const
{
    return GetDataType(name) != rdUnknown;
}

TRegDataType TRegistry::GetDataType(const QString& name) const
{
    return valueOf(m_root, m_open, m_current, name).type;
}

namespace {
bool writeValue(HKEY root, bool open, bool readOnly, const QStringList& path, const RegValue& value)
{
    if (root != HKEY_CURRENT_USER || !open || readOnly)
        return false;
    return modifyUserHive([&](Hive& h) {
        const int k = findKey(h, path);
        if (k < 0)
            return false; // the key was deleted since it was opened
        for (RegValue& v : h[k].values) {
            if (v.name.compare(value.name, Qt::CaseInsensitive) == 0) {
                const QString spelt = v.name;
                v = value;
                v.name = spelt;
                return true;
            }
        }
        h[k].values.append(value);
        return true;
    });
}
} // namespace

bool TRegistry::DeleteValue(const QString& name)
{
    if (m_root != HKEY_CURRENT_USER || !m_open || m_readOnly)
        return false;
    return modifyUserHive([&](Hive& h) {
        const int k = findKey(h, m_current);
        if (k < 0)
            return false;
        return h[k].values.removeIf([&](const RegValue& v) {
            return v.name.compare(name, Qt::CaseInsensitive) == 0;
        }) > 0;
    });
}

QString TRegistry::ReadString(const QString& name, const QString& defaultValue, bool* ok) const
{
    const RegValue v = valueOf(m_root, m_open, m_current, name);
    const bool good = v.type == rdString || v.type == rdExpandString;
    if (ok)
        *ok = good;
    return good ? v.text : defaultValue;
}

bool TRegistry::WriteString(const QString& name, const QString& value)
{
    RegValue v;
    v.name = name;
    v.type = rdString;
    v.text = value;
    return writeValue(m_root, m_open, m_readOnly, m_current, v);
}

int TRegistry::ReadInteger(const QString& name, int defaultValue, bool* ok) const
{
    const RegValue v = valueOf(m_root, m_open, m_current, name);
    const bool good = v.type == rdInteger;
    if (ok)
        *ok = good;
    return good ? v.number : defaultValue;
}

bool TRegistry::WriteInteger(const QString& name, int value)
{
    RegValue v;
    v.name = name;
    v.type = rdInteger;
    v.number = value;
    return writeValue(m_root, m_open, m_readOnly, m_current, v);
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
    const RegValue v = valueOf(m_root, m_open, m_current, name);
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
    const RegValue v = valueOf(m_root, m_open, m_current, name);
    const bool good = v.type == rdBinary;
    if (ok)
        *ok = good;
    return good ? v.binary : QByteArray();
}

bool TRegistry::WriteBinaryData(const QString& name, const QByteArray& data)
{
    RegValue v;
    v.name = name;
    v.type = rdBinary;
    v.binary = data;
    return writeValue(m_root, m_open, m_readOnly, m_current, v);
}
