#pragma once

#include <QByteArray>
#include <QString>

// Ed25519 signatures of release manifests. The signed message is "vistrelle-release\n"
// followed by the manifest's version, url, size (decimal) and sha256 values, each ended by
// "\n", in UTF-8.
class ReleaseSignature
{
public:
    static constexpr int KeySize = 32;
    static constexpr int SignatureSize = 64;

    // The raw SHA-256 of the data.
    static QByteArray sha256(const QByteArray &data);
    static QByteArray message(const QString &version, const QString &url, qint64 size,
                              const QByteArray &sha256Hex);
    // The raw public key of a 64-digit hexadecimal text; empty when it is not one.
    static QByteArray keyFromHex(const QByteArray &hex);
    // The public key belonging to a private key (the 32-byte seed).
    static QByteArray publicKey(const QByteArray &seed);
    // The 64-byte signature; empty when the seed is not 32 bytes.
    static QByteArray sign(const QByteArray &seed, const QByteArray &message);
    static bool verify(const QByteArray &publicKey, const QByteArray &message,
                       const QByteArray &signature);
};
