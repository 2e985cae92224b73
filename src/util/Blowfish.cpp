/*
 * Enciphers and deciphers byte arrays with nettle's Blowfish, block by block. Each call sets up a
 * fresh key context from the stored key. When padding is enabled, encrypted adds it and decrypted
 * checks and strips it, so both sides must use the same setting.
 */
#include "util/Blowfish.h"

#include <QtGlobal>

#include <nettle/blowfish.h>

namespace {
constexpr int Block = BLOWFISH_BLOCK_SIZE;

// Keys longer than nettle's maximum are cut to that maximum, so two keys that differ only past it
// give the same cipher.
bool initialise(blowfish_ctx &context, const QByteArray &key)
{
    if (key.isEmpty()) {
        qWarning("Cannot init. Key is empty.");
        return false;
    }
    // nettle reports keys with repeated S-box entries as weak, but the cipher they define
    // is still the published one, and stored values depend on exactly that cipher.
    blowfish_set_key(&context, size_t(qMin<qsizetype>(key.size(), BLOWFISH_MAX_KEY_SIZE)),
                     reinterpret_cast<const uint8_t *>(key.constData()));
    return true;
}
} // namespace

Blowfish::Blowfish(const QByteArray &key) : key(key) {}

QByteArray Blowfish::encrypted(const QByteArray &clearText) const
{
    blowfish_ctx context;
    if (!initialise(context, key))
        return QByteArray();
    QByteArray text = clearText;
    if (padding) {
        // Padding always appends 1 to 8 bytes: a 5-byte text gets 3 bytes of value 3, and an
        // 8-byte text gets a whole extra block of 8s.
        const int n = Block - int(text.size() % Block);
        text.append(n, char(n));
    } else if (text.size() % Block != 0) {
        qWarning("Cannot encrypt. Clear-text length is not a multiple of 8 and padding is not "
                 "enabled.");
        return QByteArray();
    }
    QByteArray out(text.size(), Qt::Uninitialized);
    blowfish_encrypt(&context, size_t(text.size()), reinterpret_cast<uint8_t *>(out.data()),
                     reinterpret_cast<const uint8_t *>(text.constData()));
    return out;
}

QByteArray Blowfish::decrypted(const QByteArray &cipherText) const
{
    blowfish_ctx context;
    if (!initialise(context, key))
        return QByteArray();
    // Only whole blocks can be deciphered; an empty input is refused as well.
    if (cipherText.isEmpty() || cipherText.size() % Block != 0)
        return QByteArray();
    QByteArray out(cipherText.size(), Qt::Uninitialized);
    blowfish_decrypt(&context, size_t(cipherText.size()), reinterpret_cast<uint8_t *>(out.data()),
                     reinterpret_cast<const uint8_t *>(cipherText.constData()));
    if (!padding)
        return out;
    // The last byte names the pad length, and each of that many trailing bytes must hold the same
    // value, or nothing is returned.
    const int n = quint8(out.back());
    if (n < 1 || n > Block)
        return QByteArray();
    for (int i = out.size() - n; i < out.size(); ++i)
        if (quint8(out.at(i)) != n)
            return QByteArray();
    out.chop(n);
    return out;
}
