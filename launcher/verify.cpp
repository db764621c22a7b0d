/*
 * Checks Ed25519 detached signatures with OpenSSL, either over bytes in memory or over a file's
 * bytes. Both public functions lead to one helper, which checks the key and signature lengths,
 * builds a raw public key and runs a one-pass verify. The file form maps the file when it can and
 * otherwise reads it whole.
 */
#include "launcher/verify.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr qsizetype kKeySize = 32;
constexpr qsizetype kSignatureSize = 64;

bool Verify(const unsigned char* data, size_t size, const QByteArray& signature, const QByteArray& publicKey)
{
    // A key or signature of the wrong length fails before OpenSSL is called.
    if (publicKey.size() != kKeySize || signature.size() != kSignatureSize)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()), kKeySize),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Ed25519 signs the message itself, in one pass.
    static const unsigned char kEmpty = 0;
    // With size 0 a valid address is still passed, so OpenSSL never gets a null data pointer.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), size ? data : &kEmpty, size)
           == 1;
}

} // namespace

bool VerifySignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey)
{
    return Verify(reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), signature,
                  publicKey);
}

bool VerifyFileSignature(const QString& path, const QByteArray& signature, const QByteArray& publicKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // An empty file is neither mapped nor read; it is checked as zero bytes.
    if (size == 0)
        return Verify(nullptr, 0, signature, publicKey);
    // Mapping keeps a large download from being copied into memory; when mapping fails, the file
    // is read whole.
    if (uchar* mapped = file.map(0, size)) {
        const bool ok = Verify(mapped, size_t(size), signature, publicKey);
        file.unmap(mapped);
        return ok;
    }
    const QByteArray data = file.readAll();
    // A short read counts as failure, so only the complete file is ever verified.
    if (data.size() != size)
        return false;
    return VerifySignature(data, signature, publicKey);
}
