#pragma once
// Checks a download against its detached signature before anything is done
// with it: the ".sig" file beside it on the server holds the 64-byte Ed25519
// signature of the file's bytes, made with the maker's private key.
#include <QByteArray>
#include <QString>

// True only when signature (64 bytes) is a valid Ed25519 signature of data
// under publicKey (the raw 32 bytes).
bool VerifySignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey);
// The same for the bytes of a file; false when it cannot be read.
bool VerifyFileSignature(const QString& path, const QByteArray& signature, const QByteArray& publicKey);
