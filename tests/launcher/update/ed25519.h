/*
 * Generates one Ed25519 key when constructed and keeps it for the object's lifetime. PublicKey
 * exports the 32 raw public bytes, which a test hands to the code under test. Sign returns a
 * 64-byte signature over a whole buffer. Copying is deleted because the destructor frees the key.
 */
#pragma once
// A throw-away Ed25519 key pair for the tests, made with libcrypto.
#include <QByteArray>

#include <openssl/evp.h>

class TestSigningKey {
public:
    TestSigningKey()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &FKey);
        EVP_PKEY_CTX_free(ctx);
    }
    ~TestSigningKey() { EVP_PKEY_free(FKey); }
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    QByteArray PublicKey() const
    {
        QByteArray raw(32, 0);
        size_t size = 32;
        EVP_PKEY_get_raw_public_key(FKey, reinterpret_cast<unsigned char*>(raw.data()), &size);
        return raw;
    }

    QByteArray Sign(const QByteArray& data) const
    {
        QByteArray sig(64, 0);
        size_t size = 64;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 signs the message itself, with no separate digest, so the digest argument is
        // null and the single EVP_DigestSign call is used rather than update and final steps.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, FKey);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }

private:
    EVP_PKEY* FKey = nullptr;
};
