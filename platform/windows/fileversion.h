#pragma once
// File versions of the deliverables. Every program and plug-in carries its
// version as a marker compiled into it ("<<VOK-VERSION>>1.0.0.1<</VOK-VERSION>>"),
// read here from the file's bytes: the file is never loaded or run.
#include <QByteArrayView>
#include <QString>

// The file's version ("1.0.0.1"); empty for a missing file or one without a marker.
QString FileVersionOf(const QString& path);
// The same from a file's bytes: the first marker holding a version (at most
// 64 digits and dots, closed right after). One pass over the bytes.
QString FileVersionIn(QByteArrayView data);

// The version without its last dotted part ("2.0.12.1" -> "2.0.12", "5" -> "");
// "N/A" when the file has no version.
QString GetFileVersionText(const QString& path);
