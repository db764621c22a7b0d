#pragma once
// What the update check, the download dialog and the version dialog share:
// the update server's settings, the requests' addresses, the checks on what
// the server sends back, and version comparison.
#include <QByteArray>
#include <QString>
#include <QUrl>

// The update server and the key its downloads are signed with.
//
// Kept in the current user's registry under "\SOFTWARE\QUARVEL\VOK\Update":
//   "Server"     the server's base address, "https://" (plain "http://" is
//                accepted only for a loopback address, a test server)
//   "PublicKey"  the maker's Ed25519 public key, base64 of its 32 bytes
// Missing values fall back to the defaults built in (VOK_UPDATE_SERVER,
// VOK_UPDATE_PUBLIC_KEY at build time). Without a valid key no download can
// be verified, so none is ever installed.
struct TUpdateSettings {
    QString ServerUrl;
    QByteArray PublicKey;   // raw 32 bytes; empty when none is set or it is malformed

    static QString DefaultServerUrl();
    static TUpdateSettings Load();
    // Writes both values (PublicKey as base64); false when the store failed.
    bool Save() const;
    // The server's host name, as the download dialog shows it.
    QString HostName() const;
};

// base64 text of a raw Ed25519 public key -> its 32 bytes; empty when malformed.
QByteArray DecodePublicKey(const QString& base64);

// Request addresses. Every value is percent-encoded into the address.
QUrl VersionRequestUrl(const QString& serverUrl, const QString& fileName);   // "?ver="
QUrl DriverRequestUrl(const QString& serverUrl, const QString& unitID);      // "?uid="
QUrl ExtrasRequestUrl(const QString& serverUrl, const QString& fileName);    // "?extras="
QUrl DownloadUrl(const QString& serverUrl, const QString& fileName);         // "/technical/software/vok/"
// The detached signature of a download: its address + ".sig".
QUrl SignatureUrl(const QUrl& download);

// A file name sent by the server ("?uid=" and "?extras=" replies), trimmed.
// Accepted only as a bare name of letters, digits, ".", "_" and "-" that
// ends with extension (compared without regard to case) and has a stem
// before it; anything else (a folder, "../", blanks inside) gives an empty
// text.
QString ServerFileName(const QString& reply, const QString& extension);

// Version texts: dotted decimal numbers ("2.0.12"), blanks and line ends
// around them ignored.
bool IsVersionText(const QString& text);
// Numeric comparison part by part, missing parts counting as 0:
// 2.1 > 2.0.12, 1.0.10 > 1.0.2, 2.0 == 2.0.0. <0, 0 or >0.
int CompareVersions(const QString& a, const QString& b);
// Whether the server's version is newer than the installed one; false when
// either is not a version ("N/A", an "error" reply, an empty text).
bool IsNewerVersion(const QString& installed, const QString& current);

// The download speed line: average bytes per 500 ms tick as kilobytes
// (1000 bytes) per second, "#,##0.00 KB/s" (100000 bytes after 4 ticks:
// "50.00 KB/s").
QString SpeedText(qint64 bytesReceived, int ticks);

// A child folder of parent whose name equals name without regard to case;
// created as name when there is none. Empty when it cannot be made.
QString SubFolderNoCase(const QString& parent, const QString& name);
// The name of the entry in folder that equals name without regard to case,
// or name itself when there is none.
QString EntryNameNoCase(const QString& folder, const QString& name);
