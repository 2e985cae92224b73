/*
 * Wraps nettle's Ed25519 and SHA-256 in QByteArray terms: message() builds the signed text, sign()
 * and publicKey() work from a 32-byte seed, and verify() checks a signature against a raw public
 * key.
 */
#include "maintenance/ReleaseSignature.h"

#include <nettle/eddsa.h>
#include <nettle/sha2.h>

#include <cctype>

// Ties the class's sizes to nettle's, so the fixed-length buffers handed to nettle stay in step.
static_assert(ReleaseSignature::KeySize == ED25519_KEY_SIZE);
static_assert(ReleaseSignature::SignatureSize == ED25519_SIGNATURE_SIZE);

namespace {
const uint8_t *bytes(const QByteArray &data)
{
    return reinterpret_cast<const uint8_t *>(data.constData());
}
} // namespace

QByteArray ReleaseSignature::sha256(const QByteArray &data)
{
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, size_t(data.size()), bytes(data));
    QByteArray digest(SHA256_DIGEST_SIZE, '\0');
    sha256_digest(&context, SHA256_DIGEST_SIZE, reinterpret_cast<uint8_t *>(digest.data()));
    return digest;
}

QByteArray ReleaseSignature::message(const QString &version, const QString &url, qint64 size,
                                     const QByteArray &sha256Hex)
{
    // Example: version "2.1" and size 1234 give "vistrelle-release\n2.1\n", then the URL, "1234\n"
    // and the 64 hex digits, each line ended by "\n".
    return "vistrelle-release\n" + version.toUtf8() + '\n' + url.toUtf8() + '\n' +
           QByteArray::number(size) + '\n' + sha256Hex + '\n';
}

QByteArray ReleaseSignature::keyFromHex(const QByteArray &hex)
{
    // Surrounding whitespace, such as a trailing newline, is allowed; every other character must
    // be a hex digit, since fromHex skips non-hex characters instead of failing.
    const QByteArray text = hex.trimmed();
    if (text.size() != 2 * KeySize)
        return {};
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    return QByteArray::fromHex(text);
}

QByteArray ReleaseSignature::publicKey(const QByteArray &seed)
{
    if (seed.size() != KeySize)
        return {};
    QByteArray key(KeySize, '\0');
    ed25519_sha512_public_key(reinterpret_cast<uint8_t *>(key.data()), bytes(seed));
    return key;
}

QByteArray ReleaseSignature::sign(const QByteArray &seed, const QByteArray &message)
{
    const QByteArray key = publicKey(seed);
    if (key.isEmpty())
        return {};
    QByteArray signature(SignatureSize, '\0');
    ed25519_sha512_sign(bytes(key), bytes(seed), size_t(message.size()), bytes(message),
                        reinterpret_cast<uint8_t *>(signature.data()));
    return signature;
}

bool ReleaseSignature::verify(const QByteArray &publicKey, const QByteArray &message,
                              const QByteArray &signature)
{
    // The sizes are checked first because nettle reads exactly 32 key bytes and 64 signature bytes
    // from these pointers.
    return publicKey.size() == KeySize && signature.size() == SignatureSize &&
           ed25519_sha512_verify(bytes(publicKey), size_t(message.size()), bytes(message),
                                 bytes(signature)) == 1;
}
