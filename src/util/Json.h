#pragma once

#include <QByteArray>
#include <QVariant>

// Lenient JSON reader into variants and a writer from variants.
class Json
{
public:
    // Invalid variant for empty or unreadable text.
    static QVariant parse(const QByteArray &text);
    // UTF-8 text; an empty object gives empty bytes.
    static QByteArray generate(const QVariant &value, bool indented = false);
};
