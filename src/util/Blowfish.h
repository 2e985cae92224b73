#pragma once

#include <QByteArray>

// Blowfish in ECB mode over whole 8-byte blocks, with optional padding: n bytes of value n
// (1 to 8) are appended before enciphering and checked and removed after deciphering.
// The cipher itself is nettle's; this class only adds the block and padding rules.
class Blowfish
{
public:
    explicit Blowfish(const QByteArray &key);

    void setPaddingEnabled(bool enabled) { padding = enabled; }
    bool isPaddingEnabled() const { return padding; }

    // Empty on refusal (empty key; unpadded text of a length that is not a multiple of 8).
    QByteArray encrypted(const QByteArray &clearText) const;
    // Empty on refusal or when the padding does not check out.
    QByteArray decrypted(const QByteArray &cipherText) const;

private:
    QByteArray key;
    bool padding = false;
};
