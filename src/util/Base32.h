#pragma once

#include <QByteArray>

// RFC 4648 base32 with the upper-case alphabet and no "=" fill.
class Base32
{
public:
    static QByteArray encode(const QByteArray &bytes);
    // Strict: stops at the first byte outside "A".."Z", "2".."7" (fill and lower case
    // included) and returns the whole bytes decoded up to there.
    static QByteArray decode(const QByteArray &text);
};
