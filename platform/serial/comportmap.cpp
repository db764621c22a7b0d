#include "platform/serial/comportmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <optional>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Every plug-in carries its own copy of this code and the launcher another:
// nothing here is cached between calls, the environment and the file are
// read afresh each time so all copies agree.

namespace {

// VOK_DEV_ROOT and VOK_SYS_ROOT let tests lay out a fake /dev and /sys.
QString devRoot()
{
    const QString root = qEnvironmentVariable("VOK_DEV_ROOT");
    return root.isEmpty() ? QStringLiteral("/dev") : root;
}

QString sysRoot()
{
    const QString root = qEnvironmentVariable("VOK_SYS_ROOT");
    return root.isEmpty() ? QStringLiteral("/sys") : root;
}

QString mapFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/vok/comports.conf");
}

// "COM3=/dev/pts/5;COM4=/dev/pts/7"; a null map when the variable is unset.
std::optional<QList<ComPort>> overrideFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("VOK_COMPORTS"))
        return std::nullopt;
    QMap<int, ComPort> byNumber;
    static const QRegularExpression entry(QStringLiteral("^\\s*COM(\\d+)\\s*=\\s*(.*\\S)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QStringList parts = qEnvironmentVariable("VOK_COMPORTS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QRegularExpressionMatch m = entry.match(part);
        if (!m.hasMatch())
            continue;
        const int number = m.captured(1).toInt();
        if (number <= 0 || number > ComPortMap::kMaxNumber)
            continue;
        ComPort port;
        port.number = number;
        port.device = m.captured(2);
        port.stableName = port.device;
        byNumber.insert(number, port); // a later entry for the same number wins
    }
    return byNumber.values();
}

// An on-board UART that is really fitted. The kernel registers ttyS0..3 (or
// more) whether or not a UART stands behind them; those ghosts fail every
// open and would only slow discovery down.
bool onboardPortExists(const QString& name, const QString& node)
{
    const QString sysDir = sysRoot() + QStringLiteral("/class/tty/") + name;
    QFile typeFile(sysDir + QStringLiteral("/type"));
    if (typeFile.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int type = typeFile.readAll().trimmed().toInt(&ok);
        if (ok)
            return type != PORT_UNKNOWN;
    }
    const QFileInfo driver(sysDir + QStringLiteral("/device/driver"));
    if (!driver.exists())
        return false;
    if (QFileInfo(driver.canonicalFilePath()).fileName() != QLatin1String("serial8250"))
        return true;
    // The platform 8250 driver hosts the ghosts as well: ask the port itself.
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    serial_struct info {};
    const bool real = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return real;
}

struct Candidate {
    QString stableName;
    QString device;
    int preferred = 0; // the COM number an on-board port would like
};

// The serial devices present now: on-board ports first (so they can take
// COM1, COM2 ...), then USB adapters by their by-id names (stable across
// replugging), then USB nodes without such a name.
QList<Candidate> presentDevices()
{
    QList<Candidate> result;
    const QString dev = devRoot();
    const QDir devDir(dev);

    QStringList onboard = devDir.entryList({QStringLiteral("ttyS*")}, QDir::System | QDir::Files);
    static const QRegularExpression onboardName(QStringLiteral("^ttyS(\\d+)$"));
    std::sort(onboard.begin(), onboard.end(), [](const QString& a, const QString& b) {
        return a.mid(4).toInt() < b.mid(4).toInt();
    });
    for (const QString& name : onboard) {
        const QRegularExpressionMatch m = onboardName.match(name);
        if (!m.hasMatch())
            continue;
        const QString node = dev + QLatin1Char('/') + name;
        if (!onboardPortExists(name, node))
            continue;
        result.append({node, node, m.captured(1).toInt() + 1});
    }

    QSet<QString> covered;
    const QDir byId(dev + QStringLiteral("/serial/by-id"));
    const QFileInfoList links = byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        const QString target = link.canonicalFilePath();
        if (target.isEmpty() || covered.contains(target))
            continue; // dangling link: the adapter is gone
        covered.insert(target);
        result.append({link.absoluteFilePath(), target, 0});
    }

    QStringList usb = devDir.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                                       QDir::System | QDir::Files);
    std::sort(usb.begin(), usb.end(), [](const QString& a, const QString& b) {
        if (a.left(6) != b.left(6))
            return a.left(6) > b.left(6); // ttyUSB before ttyACM
        return a.mid(6).toInt() < b.mid(6).toInt();
    });
    for (const QString& name : usb) {
        const QString node = dev + QLatin1Char('/') + name;
        const QString canonical = QFileInfo(node).canonicalFilePath();
        if (covered.contains(canonical) || covered.contains(node))
            continue;
        result.append({node, node, 0});
    }
    return result;
}

QList<ComPort> mappedPorts()
{
    QSettings store(mapFilePath(), QSettings::IniFormat);
    store.beginGroup(QStringLiteral("ports"));
    QMap<int, QString> numberToName;
    QHash<QString, int> nameToNumber;
    const QStringList keys = store.childKeys();
    for (const QString& key : keys) {
        if (!key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int number = key.mid(3).toInt(&ok);
        const QString name = store.value(key).toString();
        if (!ok || number <= 0 || number > ComPortMap::kMaxNumber || name.isEmpty() || nameToNumber.contains(name))
            continue;
        numberToName.insert(number, name);
        nameToNumber.insert(name, number);
    }

    QList<ComPort> result;
    bool changed = false;
    const QList<Candidate> present = presentDevices();
    // Known devices keep their numbers; new ones are numbered in a second pass
    // so a newcomer never takes the number of a device that is also present.
    QList<const Candidate*> fresh;
    for (const Candidate& c : present) {
        const int number = nameToNumber.value(c.stableName, 0);
        if (number)
            result.append({number, c.device, c.stableName});
        else
            fresh.append(&c);
    }
    for (const Candidate* c : fresh) {
        int number = 0;
        if (c->preferred > 0 && !numberToName.contains(c->preferred)) {
            number = c->preferred;
        } else {
            number = 1;
            while (numberToName.contains(number))
                ++number;
        }
        numberToName.insert(number, c->stableName);
        nameToNumber.insert(c->stableName, number);
        store.setValue(QStringLiteral("COM%1").arg(number), c->stableName);
        changed = true;
        result.append({number, c->device, c->stableName});
    }
    store.endGroup();
    if (changed)
        store.sync();

    std::sort(result.begin(), result.end(), [](const ComPort& a, const ComPort& b) { return a.number < b.number; });
    return result;
}

} // namespace

namespace ComPortMap {

QList<ComPort> ports()
{
    if (auto overridden = overrideFromEnvironment())
        return *overridden;
    return mappedPorts();
}

QString deviceOf(int comNumber)
{
    const QList<ComPort> all = ports();
    for (const ComPort& p : all) {
        if (p.number == comNumber)
            return p.device;
    }
    return {};
}

int numberOf(const QString& device)
{
    if (device.isEmpty())
        return 0;
    const QString canonical = QFileInfo(device).canonicalFilePath();
    const QList<ComPort> all = ports();
    for (const ComPort& p : all) {
        if (p.device == device || p.stableName == device)
            return p.number;
    }
    if (!canonical.isEmpty()) {
        for (const ComPort& p : all) {
            if (QFileInfo(p.device).canonicalFilePath() == canonical)
                return p.number;
        }
    }
    return 0;
}

QList<QPair<QString, QString>> serialCommValues()
{
    QList<QPair<QString, QString>> values;
    const QList<ComPort> all = ports();
    for (const ComPort& p : all)
        values.append({p.device, QStringLiteral("COM%1").arg(p.number)});
    return values;
}

} // namespace ComPortMap
