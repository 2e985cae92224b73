/*
 * Parses a lenient JSON dialect into QVariant trees and writes QVariant trees back out as JSON
 * text. Reader walks the input with one cursor p. It accepts comments, single quotes, unquoted
 * names, hex numbers, repeated and trailing commas, and a bare top-level 'name: value'. value
 * dispatches on the first byte to string, array, object, literal or number, and nesting is counted
 * in depth. Writer appends to out, recursing through value, array and object, with optional
 * indentation of one space per level.
 */
#include "util/Json.h"

#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// Bounds recursion so hostile input cannot exhaust the stack.
constexpr int MaxDepth = 512;

// Every byte from 0x80 up counts, so UTF-8 names pass through whole, and such a byte after a
// keyword also rejects it.
constexpr bool isIdentifierByte(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c >= 0x80;
}

constexpr bool isDigit(uchar c)
{
    return c >= '0' && c <= '9';
}

int hexValue(uchar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Saturates, because casting an out-of-range double is undefined.
qlonglong toLongLong(double value)
{
    // Both bounds are plus or minus 2^63: values at or beyond them saturate, and NaN becomes 0.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<qlonglong>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qlonglong>::min();
    if (std::isnan(value))
        return 0;
    return qlonglong(value);
}

class Reader
{
public:
    explicit Reader(const QByteArray &text)
        : begin(text.constData()), p(begin), end(begin + text.size())
    {}

    // A null variant on error.
    QVariant document()
    {
        if (!skipBlanks() || p == end)
            return QVariant();
        QVariant result;
        // Input that starts with a bracket is read as that value. Otherwise a single 'name: value'
        // member becomes a one-entry map, and failing that the input is read as a bare value such
        // as 42 or "text".
        if (*p == '[' || *p == '{')
            return value(result) ? result : QVariant();
        QVariantMap map;
        if (member(map))
            return map;
        // Not a single member: a bare value, read again from the start.
        p = begin;
        // array and object return early on failure without lowering depth, so the count left by
        // the failed member attempt is cleared.
        depth = 0;
        return value(result) ? result : QVariant();
    }

    bool value(QVariant &out)
    {
        if (!skipBlanks() || p == end)
            return false;
        switch (*p) {
        case '"':
        case '\'': {
            QString text;
            if (!string(text))
                return false;
            out = std::move(text);
            return true;
        }
        case '[':
            return array(out);
        case '{':
            return object(out);
        case 't':
            return literal("true", 4, true, out);
        case 'f':
            return literal("false", 5, false, out);
        case 'n':
            return literal("null", 4, QVariant(), out);
        default:
            if (*p == '+' || *p == '-' || *p == '.' || isDigit(*p))
                return number(out);
            return false;
        }
    }

private:
    bool skipBlanks()
    {
        while (p < end) {
            const uchar c = *p;
            // Every byte below 0x21, the space and all control bytes, is a blank.
            if (c < 0x21) {
                ++p;
                continue;
            }
            if (c != '/')
                return true;
            // A lone '/', an unclosed block comment, or a line comment with no newline after it
            // all fail.
            if (end - p < 2)
                return false;
            if (p[1] == '*') {
                const char *close = p + 2;
                for (;;) {
                    close = static_cast<const char *>(std::memchr(close, '*', end - close));
                    if (!close || end - close < 2)
                        return false;
                    if (close[1] == '/')
                        break;
                    ++close;
                }
                p = close + 2;
            } else if (p[1] == '/') {
                const char *lf = static_cast<const char *>(std::memchr(p + 2, '\n', end - p - 2));
                if (!lf)
                    return false;
                p = lf + 1;
            } else {
                return false;
            }
        }
        return true;
    }

    bool literal(const char *word, qsizetype length, const QVariant &result, QVariant &out)
    {
        // Words that only start with the keyword, such as nullable or true_x, are not read as
        // literals.
        if (end - p < length || std::memcmp(p, word, length) != 0)
            return false;
        if (end - p > length && isIdentifierByte(uchar(p[length])))
            return false;
        p += length;
        out = result;
        return true;
    }

    // Consumes commas and blanks after an element; true at the closing bracket.
    bool separator(char closing, bool &closed)
    {
        if (!skipBlanks() || p == end)
            return false;
        if (*p == closing) {
            ++p;
            closed = true;
            return true;
        }
        if (*p != ',')
            return false;
        // Runs of commas collapse, and a comma just before the closing bracket is accepted, so
        // [1,,2,] reads as [1, 2].
        do {
            ++p;
            if (!skipBlanks() || p == end)
                return false;
        } while (*p == ',');
        closed = *p == closing;
        if (closed)
            ++p;
        return true;
    }

    bool array(QVariant &out)
    {
        if (++depth > MaxDepth)
            return false;
        ++p;
        QVariantList list;
        // A ']' right after '[' gives an empty list without calling value.
        bool closed = p < end && *p == ']';
        if (closed)
            ++p;
        while (!closed) {
            QVariant item;
            if (!value(item))
                return false;
            list.append(std::move(item));
            if (!separator(']', closed))
                return false;
        }
        --depth;
        out = std::move(list);
        return true;
    }

    bool object(QVariant &out)
    {
        if (++depth > MaxDepth)
            return false;
        ++p;
        QVariantMap map;
        bool closed = p < end && *p == '}';
        if (closed)
            ++p;
        while (!closed) {
            if (!member(map) || !separator('}', closed))
                return false;
        }
        --depth;
        out = std::move(map);
        return true;
    }

    // Reads one 'name: value' pair into map. The name may be quoted, a run of identifier bytes, or
    // absent when the colon comes first, which gives an empty name. A repeated name replaces the
    // earlier value.
    bool member(QVariantMap &map)
    {
        if (!skipBlanks() || p == end)
            return false;
        QString name;
        if (*p == '"' || *p == '\'') {
            if (!string(name))
                return false;
        } else if (isIdentifierByte(uchar(*p))) {
            const char *start = p;
            bool ascii = true;
            for (; p < end && isIdentifierByte(uchar(*p)); ++p)
                ascii = ascii && uchar(*p) < 0x80;
            // Pure ASCII names go through the shared cache; names with UTF-8 bytes are decoded.
            name = ascii ? shared(start, p - start) : QString::fromUtf8(start, p - start);
        } else if (*p != ':') {
            return false;
        }
        if (!skipBlanks() || p == end || *p != ':')
            return false;
        ++p;
        QVariant item;
        if (!value(item))
            return false;
        map.insert(name, item);
        return true;
    }

    // Replies repeat the same member names and many short values in every object; sharing
    // one string for each saves most of the allocations of reading them.
    QString shared(const char *text, qsizetype length)
    {
        if (length > 32)
            return QString::fromLatin1(text, length);
        size_t hash = size_t(length);
        for (qsizetype i = 0; i < length; ++i)
            hash = hash * 31 + uchar(text[i]);
        // Strings are hashed into 128 slots, and a slot keeps a pointer into the input. Contents
        // are compared byte by byte, so equal text at different places shares one QString. A
        // different string landing in the same slot replaces it.
        SharedString &slot = sharedStrings[hash % std::size(sharedStrings)];
        if (slot.length != length || std::memcmp(slot.text, text, length) != 0) {
            slot.text = text;
            slot.length = length;
            slot.string = QString::fromLatin1(text, length);
        }
        return slot.string;
    }

    bool number(QVariant &out)
    {
        bool negative = false;
        if (*p == '+' || *p == '-') {
            negative = *p == '-';
            ++p;
        }
        double value = 0;
        // Only a lower-case 'x' marks hex. The digits are summed as a double and saturated, so
        // -0x1F gives the integer -31, and a hex value never becomes a double.
        if (end - p >= 2 && p[0] == '0' && p[1] == 'x') {
            p += 2;
            const char *start = p;
            for (int digit; p < end && (digit = hexValue(uchar(*p))) >= 0; ++p)
                value = value * 16 + digit;
            if (p == start)
                return false;
            out = toLongLong(negative ? -value : value);
            return true;
        }
        const char *start = p;
        for (; p < end && isDigit(*p); ++p)
            value = value * 10 + (*p - '0');
        bool integral = p != start;
        bool fraction = false;
        // Digits are needed after a point, so '.5' and '5.5' pass while '5.' fails.
        if (p < end && *p == '.') {
            const char *digits = ++p;
            double weight = 0.1;
            for (; p < end && isDigit(*p); ++p) {
                value += (*p - '0') * weight;
                weight /= 10;
            }
            if (p == digits)
                return false;
            fraction = true;
        }
        if (!integral && !fraction)
            return false;
        bool negativeExponent = false;
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end && (*p == '+' || *p == '-')) {
                negativeExponent = *p == '-';
                ++p;
            }
            const char *digits = p;
            int exponent = 0;
            for (; p < end && isDigit(*p); ++p) {
                // Digits beyond 100000 stop being added, which keeps exponent within an int.
                if (exponent < 100000)
                    exponent = exponent * 10 + (*p - '0');
            }
            if (p == digits)
                return false;
            // Stops once the value is 0 or infinite, so a huge exponent costs a few hundred steps.
            for (int i = 0; i < exponent && value != 0 && !std::isinf(value); ++i)
                value = negativeExponent ? value / 10 : value * 10;
        }
        // The digit-by-digit sum drifts (0.3 became 0.30000000000000004); the standard
        // conversion rounds correctly. Out of range it leaves the sum (0 or infinite).
        double exact = 0;
        // The range starts after the sign, which is applied below.
        if (std::from_chars(start, p, exact).ec == std::errc())
            value = exact;
        // A fraction makes a double. An exponent makes one only when it is negative and the result
        // is not a whole number up to 2147483647, so 15e-1 gives 1.5, while 2e10 and 10e-1 give
        // integers.
        const bool isDouble = fraction || (negativeExponent &&
                                           !(value == std::floor(value) && value <= 2147483647.0));
        if (negative)
            value = -value;
        if (isDouble)
            out = value;
        else
            out = toLongLong(value);
        return true;
    }

    // Values above 0x10FFFF keep their low 16 bits. Surrogates, U+FDD0 to U+FDEF, U+FFFE and
    // U+FFFF are dropped, and values above 0xFFFF become a pair: 0x1F600 gives D83D DE00.
    static void append(char16_t *&out, char32_t code)
    {
        if (code > 0x10FFFF)
            code &= 0xFFFF;
        if ((code >= 0xD800 && code <= 0xDFFF) || (code >= 0xFDD0 && code <= 0xFDEF) ||
            code == 0xFFFE || code == 0xFFFF)
            return;
        if (code > 0xFFFF) {
            code -= 0x10000;
            *out++ = char16_t(0xD800 + (code >> 10));
            *out++ = char16_t(0xDC00 + (code & 0x3FF));
        } else {
            *out++ = char16_t(code);
        }
    }

    // Reads exactly digits hex digits, failing if fewer remain before close or one of them is not
    // hex.
    static bool hexCode(const char *&in, const char *close, int digits, char32_t &code)
    {
        if (close - in < digits)
            return false;
        code = 0;
        for (int i = 0; i < digits; ++i) {
            const int digit = hexValue(uchar(*in++));
            if (digit < 0)
                return false;
            code = code * 16 + digit;
        }
        return true;
    }

    // The closing quote must match the opening byte. A run of plain ASCII up to that quote is
    // returned through the shared cache. Otherwise the quote is found first, skipping the byte
    // after each backslash, and the text between is decoded.
    bool string(QString &out)
    {
        const char quote = *p++;
        const char *start = p;
        // Plain ASCII needs no decoding.
        while (p < end && *p != quote && *p != '\\' && uchar(*p) < 0x80)
            ++p;
        if (p == end)
            return false;
        if (*p == quote) {
            out = shared(start, p - start);
            ++p;
            return true;
        }
        while (p < end && *p != quote) {
            // A backslash as the last input byte leaves the string unclosed.
            if (*p == '\\' && ++p == end)
                return false;
            ++p;
        }
        if (p == end)
            return false;
        const char *close = p++;
        // Every input byte yields at most one UTF-16 unit.
        out = QString(close - start, Qt::Uninitialized);
        char16_t *const first = reinterpret_cast<char16_t *>(out.data());
        char16_t *o = first;
        for (const char *in = start; in < close;) {
            const uchar c = *in++;
            char32_t code;
            if (c == '\\') {
                if (!escape(in, close, code))
                    return false;
            } else if (c < 0x80) {
                code = c;
            } else {
                // Lead bytes up to 0xFD are taken with 1 to 5 continuation bytes of 6 bits each. A
                // stray continuation byte, 0xFE, 0xFF, or a short or broken sequence fails.
                int continuations;
                if (c < 0xC0)
                    return false;
                else if (c < 0xE0)
                    continuations = 1, code = c & 0x1F;
                else if (c < 0xF0)
                    continuations = 2, code = c & 0x0F;
                else if (c < 0xF8)
                    continuations = 3, code = c & 0x07;
                else if (c < 0xFC)
                    continuations = 4, code = c & 0x03;
                else if (c < 0xFE)
                    continuations = 5, code = c & 0x01;
                else
                    return false;
                if (close - in < continuations)
                    return false;
                for (int i = 0; i < continuations; ++i) {
                    const uchar next = *in++;
                    if ((next & 0xC0) != 0x80)
                        return false;
                    code = (code << 6) | (next & 0x3F);
                }
            }
            append(o, code);
        }
        out.truncate(o - first);
        return true;
    }

    static bool escape(const char *&in, const char *close, char32_t &code)
    {
        if (in == close)
            return false;
        const uchar c = *in++;
        switch (c) {
        case 'b':
            code = '\b';
            return true;
        case 'f':
            code = '\f';
            return true;
        case 'n':
            code = '\n';
            return true;
        case 'r':
            code = '\r';
            return true;
        case 't':
            code = '\t';
            return true;
        case '"':
        case '\'':
        case '/':
        case '\\':
        case '\t':
        case '\n':
        case '\r':
            code = c;
            return true;
        case 'x':
            return hexCode(in, close, 2, code);
        case 'u':
            return hexCode(in, close, 4, code);
        default:
            if (c < '0' || c > '7' || close - in < 2 || in[0] < '0' || in[0] > '7' || in[1] < '0' ||
                in[1] > '7')
                return false;
            code = (c - '0') * 64 + (in[0] - '0') * 8 + (in[1] - '0');
            in += 2;
            return true;
        }
    }

    struct SharedString
    {
        const char *text = nullptr;
        qsizetype length = -1;
        QString string;
    };

    // begin is where document restarts, p is the cursor shared by every reading method, and end is
    // one past the last byte.
    const char *const begin;
    const char *p;
    const char *const end;
    int depth = 0;
    // Slots point into the text being parsed, so the cache lives only as long as one Reader.
    SharedString sharedStrings[128];
};

void writeString(QByteArray &out, const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('"');
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '"':
            escaped += QLatin1String("\\\"");
            break;
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '\b':
            escaped += QLatin1String("\\b");
            break;
        case '\f':
            escaped += QLatin1String("\\f");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        case '\t':
            escaped += QLatin1String("\\t");
            break;
        default:
            if (ch.unicode() < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(ch.unicode()));
                escaped += QLatin1String(buf);
            } else {
                escaped += ch;
            }
        }
    }
    escaped += QLatin1Char('"');
    out += escaped.toUtf8();
}

class Writer
{
public:
    explicit Writer(bool indented) : indented(indented) {}

    // Integers and bools are written as literals, strings and chars are quoted, lists become
    // arrays, and maps and hashes become objects. Any other value convertible to QString is
    // written as a string; anything else becomes null.
    void value(const QVariant &v, int depth)
    {
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            out += "null";
            return;
        case QMetaType::Bool:
            out += v.toBool() ? "true" : "false";
            return;
        case QMetaType::Int:
        case QMetaType::LongLong:
            out += QByteArray::number(v.toLongLong());
            return;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            out += QByteArray::number(v.toULongLong());
            return;
        case QMetaType::Double:
            // The "%g" form, but never with the locale's decimal comma.
            out += QByteArray::number(v.toDouble(), 'g', 6);
            return;
        case QMetaType::QChar:
        case QMetaType::QString:
            writeString(out, v.toString());
            return;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            // A byte array is cut at its first NUL byte and decoded as UTF-8.
            const qsizetype zero = bytes.indexOf('\0');
            writeString(out, QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero)));
            return;
        }
        case QMetaType::QStringList: {
            QVariantList list;
            for (const QString &s : v.toStringList())
                list.append(s);
            array(list, depth);
            return;
        }
        case QMetaType::QVariantList:
            array(v.toList(), depth);
            return;
        case QMetaType::QVariantMap: {
            const QVariantMap map = v.toMap();
            // Maps and hashes share object: a map writes its keys in sorted order, and a hash
            // writes them in its own iteration order.
            object(map.constKeyValueBegin(), map.constKeyValueEnd(), map.isEmpty(), depth);
            return;
        }
        case QMetaType::QVariantHash: {
            const QVariantHash hash = v.toHash();
            object(hash.constKeyValueBegin(), hash.constKeyValueEnd(), hash.isEmpty(), depth);
            return;
        }
        default:
            if (v.canConvert<QString>())
                writeString(out, v.toString());
            else
                out += "null";
        }
    }

    QByteArray out;

private:
    // Called before each element: the first gets the opening bracket and later ones a comma.
    // Indented output then adds a newline and depth + 1 spaces, and close puts the closing bracket
    // after depth spaces, so {"a":1} becomes {, newline, space, "a": 1, newline, }.
    void open(char bracket, bool first, int depth)
    {
        if (first)
            out += bracket;
        else
            out += ',';
        if (indented) {
            out += '\n';
            out += QByteArray(depth + 1, ' ');
        }
    }

    void close(char bracket, int depth)
    {
        if (indented) {
            out += '\n';
            out += QByteArray(depth, ' ');
        }
        out += bracket;
    }

    void array(const QVariantList &list, int depth)
    {
        // Empty containers stay compact as [] even when indented.
        if (list.isEmpty()) {
            out += "[]";
            return;
        }
        bool first = true;
        for (const QVariant &item : list) {
            open('[', first, depth);
            first = false;
            value(item, depth + 1);
        }
        close(']', depth);
    }

    template<typename It> void object(It begin, It end, bool empty, int depth)
    {
        if (empty) {
            out += "{}";
            return;
        }
        bool first = true;
        for (It it = begin; it != end; ++it) {
            open('{', first, depth);
            first = false;
            writeString(out, (*it).first);
            out += indented ? ": " : ":";
            value((*it).second, depth + 1);
        }
        close('}', depth);
    }

    bool indented;
};

} // namespace

QVariant Json::parse(const QByteArray &text)
{
    return Reader(text).document();
}

QByteArray Json::generate(const QVariant &value, bool indented)
{
    Writer writer(indented);
    writer.value(value, 0);
    // Only the whole top-level result is compared, so an empty map or hash at the top gives an
    // empty byte array, while nested empty objects are kept.
    if (writer.out == "{}")
        return QByteArray();
    return writer.out;
}
