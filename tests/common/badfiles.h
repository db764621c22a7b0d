#pragma once
// The damage every file reader must tell from a good file, made from a good
// file's bytes, as rows of a reader's table:
//
//   void loadRefusesBadFiles_data() { vok_test::addBadFileRows(good); QTest::newRow(...) << ...; }
//   QFETCH(QByteArray, bytes); QFETCH(qint64, hugeSize); QFETCH(bool, usable);
//   QVERIFY(vok_test::writeBadFile(path, bytes, hugeSize));
//
// A huge file is made sparse (its size set, nothing written), so that it
// costs no time and no disk. UTF-16 is the good file in UTF-16 behind its
// byte-order mark, which a reader takes as the good file itself; a long
// comment line is harmless too. Readers add their own rows (wrong types,
// values out of range, separators injected into values) with the same
// columns.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTest>

namespace vok_test {

inline void addBadFileColumns()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("hugeSize");   // > 0: a sparse file of that size instead of bytes
    QTest::addColumn<bool>("usable");       // the reader takes it as the good file
}

struct BadFile {
    const char* name;
    QByteArray bytes;
    qint64 hugeSize;
    bool usable;
};

// The good file damaged in the ways every reader meets.
inline QList<BadFile> damagedCopies(const QByteArray& good)
{
    QByteArray binary(512, '\0');
    for (int i = 0; i < binary.size(); ++i) binary[i] = char((i * 73 + 11) & 0xFF);
    QByteArray utf16("\xFF\xFE", 2);
    for (const QChar c : QString::fromUtf8(good)) {
        utf16 += char(c.unicode() & 0xFF);
        utf16 += char(c.unicode() >> 8);
    }
    QByteArray nul = good;
    nul.insert(good.size() / 2, '\0');
    return {{"empty", {}, 0, false},
            {"cut in half", good.left(good.size() / 2), 0, false},
            {"binary", binary, 0, false},
            {"NUL inside", nul, 0, false},
            {"huge", {}, qint64(50) << 20, false},
            {"UTF-16", utf16, 0, true},
            {"overlong comment line", good + ";" + QByteArray(300000, 'x') + "\r\n", 0, true}};
}

// The columns and the rows of damagedCopies(good).
inline void addBadFileRows(const QByteArray& good)
{
    addBadFileColumns();
    for (const BadFile& f : damagedCopies(good)) QTest::newRow(f.name) << f.bytes << f.hugeSize << f.usable;
}

inline bool writeBadFile(const QString& path, const QByteArray& bytes, qint64 hugeSize)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (hugeSize > 0) return f.resize(hugeSize);
    return f.write(bytes) == bytes.size();
}

} // namespace vok_test
