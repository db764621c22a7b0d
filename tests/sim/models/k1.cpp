#include "sim/models/k1.h"

#include <QTimer>

namespace {
// Entries per field, in the order of the settings string: channels 1-4
// (seven fields), 5-8 (eight), 9 (nine), then the monitor section (five).
const QList<int>& fieldSizes()
{
    static const QList<int> sizes = [] {
        QList<int> s;
        for (int ch = 1; ch <= 4; ++ch) s << 11 << 3 << 3 << 2 << 2 << 5 << 5;
        for (int ch = 5; ch <= 8; ++ch) s << 7 << 3 << 3 << 2 << 2 << 5 << 5 << 5;
        s << 7 << 3 << 3 << 2 << 2 << 2 << 6 << 5 << 5;
        s << 3 << 3 << 3 << 2 << 2;
        return s;
    }();
    return sizes;
}
} // namespace

int K1Unit::fieldSize(int field) { return fieldSizes().value(field, 0); }

QByteArray K1Unit::factorySettings() { return QByteArray(FieldCount, '0'); }

K1Unit::K1Unit(const SimModelOptions& options, QObject* parent) : SimUnit(parent)
{
    m_uid = options.uid.isEmpty() ? QByteArray("K1-MIXER") : options.uid.toLatin1();
    if (!options.ver.isEmpty()) firmware = options.ver.toLatin1();
    if (!options.ser.isEmpty()) serial = options.ser.toLatin1();
    // A configuration that differs from the factory one in most fields.
    for (int i = 0; i < FieldCount; ++i) settings.append(char('0' + (i * 7 + 3) % qMin(fieldSize(i), 10)));
    for (const QString& kv : options.extra) {
        const QString key = kv.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = kv.section(QLatin1Char('='), 1).trimmed();
        if (key == QLatin1String("boot")) bootstrap = value == QLatin1String("1");
        else if (key == QLatin1String("dwn")) {
            refuseDownload = value == QLatin1String("nak");
            silentDownload = value == QLatin1String("silent");
        } else if (key == QLatin1String("plan")) {
            for (const QString& n : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) requestPlan.append(n.toInt());
        } else if (key == QLatin1String("settings") && value.size() == FieldCount) {
            settings = value.toLatin1();
        }
    }
}

QByteArray K1Unit::image() const
{
    QMap<int, QByteArray> byNumber;
    for (const auto& [n, bytes] : m_blocks) byNumber.insert(n, bytes);
    QByteArray all;
    for (const QByteArray& b : byNumber) all += b;
    return all;
}

void K1Unit::handleLine(const QByteArray& line)
{
    // During a download the panel sends raw blocks; the line cutter's idea of
    // lines in them means nothing.
    if (m_downloading) return;
    const QByteArray word = commandWord(line).toUpper();
    const QByteArray value = line.mid(word.size()).trimmed();
    if (isSilentFor(word)) return;

    if (word == "UID:") reply({"UID:" + m_uid});
    else if (word == "VER:") reply({bootstrap ? "BOOT:" + basecode : "VER:" + basecode + ' ' + firmware});
    else if (word == "SER:") reply({"SER:" + serial});
    else if (word == "SRQ:") reply({"SRQ:00"});
    else if (word == "RSU:") reply({"RSU:" + settings});
    else if (word == "WSU:") {
        bool ok = value.size() == FieldCount;
        for (int i = 0; ok && i < FieldCount; ++i)
            ok = value.at(i) >= '0' && value.at(i) - '0' < fieldSize(i);
        if (!ok) {
            reply({"NAK"});
            return;
        }
        settings = value;
        reply({"ACK"});
    } else if (word == "DSU:") {
        settings = factorySettings();
        reply({"ACK"});
    } else if (word == "WSN:") {
        // The factory number can be written once.
        if (serial != "0000000" || value.isEmpty()) {
            reply({"NAK"});
            return;
        }
        serial = value;
        reply({"ACK"});
    } else if (word == "DWN:") {
        if (silentDownload) return;
        if (refuseDownload) {
            reply({refusal});
            return;
        }
        bool ok = false;
        const int blocks = value.toInt(&ok, 16);
        if (!ok) {
            reply({"NAK"});
            return;
        }
        startDownload(blocks);
    } else {
        SimUnit::handleLine(line);
    }
}

void K1Unit::startDownload(int blocks)
{
    m_announced = blocks;
    m_blocks.clear();
    m_stray.clear();
    m_plan = requestPlan;
    if (m_plan.isEmpty() && blocks > 0) {
        for (int n = blocks - 1; n >= 0; --n) m_plan.append(n);
        m_plan.append(blocks - 1);
    }
    m_planIndex = 0;
    m_downloading = true;
    // The blocks are raw bytes: they are taken from the port as they come.
    // (Connected after the line cutter, so a chunk is recorded before it is
    // looked at here; attach() drops this connection again.)
    connect(port(), &UnitPort::received, this, &K1Unit::onRawBytes, Qt::UniqueConnection);
    requestNext();
}

void K1Unit::requestNext()
{
    if (m_planIndex >= m_plan.size()) {
        endDownload(true);
        return;
    }
    m_current = m_plan.at(m_planIndex++);
    m_blockStart = receivedBytes().size();
    reply({requestPrefix + "DWN:" + QByteArray::number(m_current, 16).toUpper().rightJustified(3, '0')});
    if (m_current >= m_announced) {
        // Past the end: nothing sensible can come; the unit gives up.
        m_current = -1;
        endDownload(false);
        return;
    }
    m_expected = BlockSize;
    if (firmwareSize >= 0 && m_current == m_announced - 1)
        m_expected = int(firmwareSize - qint64(m_announced - 1) * BlockSize);
}

void K1Unit::onRawBytes()
{
    if (!m_downloading || m_current < 0) return;
    const QByteArray all = receivedBytes();
    const qsizetype have = all.size() - m_blockStart;
    if (have <= 0) return;
    // Without the file's size a short last block ends when nothing more
    // comes for a moment.
    if (have < m_expected && firmwareSize < 0 && m_current == m_announced - 1) {
        const int block = m_current;
        const qsizetype size = have;
        QTimer::singleShot(100, this, [this, block, size] {
            if (m_downloading && m_current == block && receivedBytes().size() - m_blockStart == size) {
                m_blocks.append({block, receivedBytes().mid(m_blockStart, size)});
                emit blockReceived(block);
                m_current = -1;
                requestNext();
            }
        });
        return;
    }
    if (have < m_expected) return;
    m_blocks.append({m_current, all.mid(m_blockStart, m_expected)});
    if (have > m_expected) m_stray += all.mid(m_blockStart + m_expected);
    emit blockReceived(m_current);
    m_current = -1;
    requestNext();
}

void K1Unit::endDownload(bool reboot)
{
    m_downloading = false;
    // Forget the line cutter's half line of block bytes and the raw hook.
    attach(port());
    emit downloadFinished(int(m_blocks.size()));
    if (reboot) QTimer::singleShot(rebootDelayMs, this, [this] { sendLine(banner); });
}

static const SimModelRegistrar k1Registrar("k1", "K1 small mixer",
                                         [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                             return new K1Unit(o, parent);
                                         });
