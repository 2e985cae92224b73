/*
 * Converts bytes to and from upper-case base32 text without '=' fill. Bits pass through a 32-bit
 * buffer: encode adds 8 bits per byte and emits 5-bit digits, and decode adds 5 bits per digit and
 * emits whole bytes.
 */
#include "util/Base32.h"

namespace {
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

int digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= '2' && c <= '7')
        return c - '2' + 26;
    return -1;
}
} // namespace

QByteArray Base32::encode(const QByteArray &bytes)
{
    QByteArray out;
    // Five bits per digit, rounded up: 3 bytes (24 bits) reserve 5 digits.
    out.reserve((bytes.size() * 8 + 4) / 5);
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out += Alphabet[(buffer >> bits) & 31];
        }
    }
    // Leftover bits are padded with zeros to make a last digit. One byte is 8 = 5 + 3 bits, so its
    // second digit is those 3 bits followed by two zeros.
    if (bits > 0)
        out += Alphabet[(buffer << (5 - bits)) & 31];
    return out;
}

QByteArray Base32::decode(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() * 5 / 8);
    quint32 buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int value = digit(c);
        if (value < 0)
            break;
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        // Bits that do not fill a byte are dropped, so 2 digits (10 bits) give one byte.
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xFF);
        }
    }
    return out;
}
