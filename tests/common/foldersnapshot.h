#pragma once
// What a folder holds, to tell that a reader changed nothing on disk: each
// file below it by its path in the folder, with its bytes (a large one by
// its size and time stamp alone).
#include "common/filebytes.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

namespace vok_test {

inline QMap<QString, QByteArray> folderSnapshot(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        out.insert(QDir(folder).relativeFilePath(f.filePath()),
                   f.size() > (1 << 20) ? QByteArray::number(f.size()) + " bytes, "
                                              + f.lastModified().toString(Qt::ISODateWithMs).toLatin1()
                                        : fileBytes(f.filePath()));
    }
    return out;
}

} // namespace vok_test
