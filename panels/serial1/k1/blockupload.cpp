/*
 * Handles the file side of a block-by-block upload. start records the path, size and block count,
 * and clear resets them. announcement tells the unit the count, and requestedBlock reads the block
 * number from each request the unit sends. readBlock opens the file again for every request, so
 * start must succeed before any block is served.
 */
#include "panels/serial1/k1/blockupload.h"

#include <QFile>
#include <QFileInfo>

bool K1BlockUpload::start(const QString& path, Failure* failure)
{
    // Clearing first means a failed start leaves no earlier upload behind.
    clear();
    QFile file(path);
    Failure why = Failure::None;
    if (!file.open(QIODevice::ReadOnly)) why = Failure::CannotOpen;
    else if (blockCountFor(file.size()) > MaxBlocks) why = Failure::TooLarge;
    if (failure) *failure = why;
    if (why != Failure::None) return false;
    m_path = path;
    m_size = file.size();
    m_blocks = blockCountFor(m_size);
    return true;
}

void K1BlockUpload::clear()
{
    m_path.clear();
    m_size = 0;
    m_blocks = 0;
}

QString K1BlockUpload::announcement() const
{
    // For example, a 1000-byte file has 2 blocks and gives "DWN:002".
    return QStringLiteral("DWN:") + QStringLiteral("%1").arg(m_blocks, 3, 16, QLatin1Char('0')).toUpper();
}

int K1BlockUpload::requestedBlock(const QString& line)
{
    const int at = line.indexOf(QLatin1String("DWN:"));
    if (at < 0) return 0;
    // For example, "DWN: 1A" gives " 1A", which reads as 0x1A, block 26.
    const QString digits = line.mid(at + 4, 3);
    int i = 0;
    while (i < digits.size() && digits.at(i) == QLatin1Char(' ')) ++i;
    int n = 0;
    for (; i < digits.size(); ++i) {
        const ushort c = digits.at(i).toUpper().unicode();
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        n = n * 16 + d;
    }
    return n;
}

K1BlockUpload::Failure K1BlockUpload::readBlock(int n, QByteArray* bytes, QString* error) const
{
    bytes->clear();
    if (n < 0 || n >= m_blocks) {
        if (error) *error = QStringLiteral("Block %1 requested; the file has %2.").arg(n).arg(m_blocks);
        return Failure::PastEnd;
    }
    const qint64 offset = qint64(n) * BlockSize;
    // For example, block 1 of a 1000-byte file starts at offset 512 and is 488 bytes long.
    const qint64 length = isLastBlock(n) ? m_size - offset : BlockSize;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) {
        if (error) *error = QStringLiteral("Cannot read %1: %2").arg(QFileInfo(m_path).fileName(), file.errorString());
        return Failure::CannotRead;
    }
    *bytes = file.read(length);
    // A short read means the file has shrunk since start.
    if (bytes->size() != length) {
        if (error) *error = QStringLiteral("Cannot read block %1 of %2: the file has changed.")
                                .arg(n).arg(QFileInfo(m_path).fileName());
        bytes->clear();
        return Failure::CannotRead;
    }
    return Failure::None;
}
