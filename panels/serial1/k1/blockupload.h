#pragma once
// The K1 mixer's firmware upload: the file goes to the unit in raw blocks of
// 512 bytes, and the unit asks for each block itself ("DWN:" and a
// three-digit hexadecimal block number), in any order and as often as it
// likes. The file is opened anew for every request; nothing is held in
// memory between requests.
#include <QByteArray>
#include <QString>

class K1BlockUpload {
public:
    static constexpr int BlockSize = 512;
    // The count is announced, and blocks asked for, with three hexadecimal
    // digits: a file of more blocks could never be completed.
    static constexpr int MaxBlocks = 0xFFF;

    enum class Failure { None, CannotOpen, TooLarge, PastEnd, CannotRead };

    // Takes the file's size; false (with why) when it cannot be opened or
    // holds more blocks than the unit can ask for.
    bool start(const QString& path, Failure* failure = nullptr);
    void clear();

    QString path() const { return m_path; }
    qint64 firmwareSize() const { return m_size; }
    int blockCount() const { return m_blocks; }
    static int blockCountFor(qint64 size) { return int((size + BlockSize - 1) / BlockSize); }
    // "DWN:" and the block count as at least three upper-case hex digits.
    QString announcement() const;

    // A line that holds "DWN:" is a block request while an upload runs.
    static bool isRequest(const QString& line) { return line.contains(QLatin1String("DWN:")); }
    // The three characters after the first "DWN:", read as hexadecimal:
    // leading spaces skipped, reading stops at the first other character,
    // no digit at all is block 0.
    static int requestedBlock(const QString& line);

    // The bytes of block n, exactly as they stand in the file: 512, or the
    // rest of the file for the last block. A block the file does not hold
    // (past its end, or the file shortened or gone since the start) is a
    // failure: the unit must not be sent stale or invented bytes.
    Failure readBlock(int n, QByteArray* bytes, QString* error = nullptr) const;
    bool isLastBlock(int n) const { return n == m_blocks - 1; }

private:
    QString m_path;
    qint64 m_size = 0;
    int m_blocks = 0;
};
