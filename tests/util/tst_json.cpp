/*
 * Qt Test cases for Json::parse, a lenient reader that also accepts single quotes, bare member
 * names, comments, hex numbers and empty list or member slots, and for Json::generate. parse
 * returns an invalid QVariant when a document is unreadable, whole numbers as qlonglong and others
 * as double. Most comparisons go through describe, which spells out the type of every value, so an
 * integer where a double was expected counts as a mismatch. The numbers, strings and nesting tests
 * wrap their input in a list, since bytes after a complete document are ignored.
 */
#include "util/Json.h"

#include <QPoint>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <limits>

namespace {

// Spells out the type of every value, since QVariant's own == treats 1 and 1.0 as equal.
QString describe(const QVariant &value)
{
    // Lists and maps recurse; maps print in key order, the order QVariantMap keeps.
    QStringList parts;
    switch (value.typeId()) {
    case QMetaType::QVariantList:
        for (const QVariant &item : value.toList())
            parts << describe(item);
        return '[' + parts.join(',') + ']';
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            parts << it.key() + ':' + describe(it.value());
        return '{' + parts.join(',') + '}';
    }
    case QMetaType::Double:
        // 17 significant digits tell any two doubles apart, so a result one unit away from the
        // expected double shows up.
        return "double " + QString::number(value.toDouble(), 'g', 17);
    default:
        // The type name separates qlonglong, bool and string; an invalid variant has an empty name
        // and empty text and describes as a single space.
        return QString::fromLatin1(value.typeName()) + ' ' + value.toString();
    }
}

// Wraps braces into a QVariantList, so rows can nest lists inside variants.
QVariantList list(std::initializer_list<QVariant> items)
{
    return QVariantList(items);
}

} // namespace

class TestJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QVariant>("expected"); // invalid: the document is unreadable

        // Out-of-range numbers saturate to these limits instead of failing.
        const qlonglong max = std::numeric_limits<qlonglong>::max();
        const qlonglong min = std::numeric_limits<qlonglong>::min();
        QTest::newRow("zero") << QByteArray("0") << QVariant(0LL);
        QTest::newRow("minus") << QByteArray("-42") << QVariant(-42LL);
        QTest::newRow("plus") << QByteArray("+7") << QVariant(7LL);
        QTest::newRow("leading zeros") << QByteArray("007") << QVariant(7LL);
        QTest::newRow("fraction") << QByteArray("1.5") << QVariant(1.5);
        // A written fraction keeps the result a double even when its value is whole.
        QTest::newRow("whole fraction stays double") << QByteArray("2.0") << QVariant(2.0);
        QTest::newRow("negative fraction") << QByteArray("-0.25") << QVariant(-0.25);
        QTest::newRow("decimal read exactly") << QByteArray("0.3") << QVariant(0.3);
        QTest::newRow("long decimal read exactly")
            << QByteArray("123.456789e-2") << QVariant(1.23456789);
        QTest::newRow("leading point") << QByteArray(".5") << QVariant(0.5);
        QTest::newRow("signed leading point") << QByteArray("-.5") << QVariant(-0.5);
        // Without a point, an exponent that yields a whole number gives an integer: 1e3 is 1000 as
        // qlonglong.
        QTest::newRow("positive exponent") << QByteArray("1e3") << QVariant(1000LL);
        QTest::newRow("signed upper-case exponent") << QByteArray("1E+3") << QVariant(1000LL);
        QTest::newRow("fraction with exponent") << QByteArray("1.5e1") << QVariant(15.0);
        QTest::newRow("negative exponent") << QByteArray("1e-1") << QVariant(0.1);
        // 10e-1 is 1, whole, so it becomes an integer despite the negative exponent.
        QTest::newRow("whole after negative exponent") << QByteArray("10e-1") << QVariant(1LL);
        QTest::newRow("negative whole") << QByteArray("-10e-1") << QVariant(-1LL);
        // 3000000000e-1 is 300000000, inside the 32-bit int range, so it stays an integer.
        QTest::newRow("large whole") << QByteArray("3000000000e-1") << QVariant(300000000LL);
        QTest::newRow("above int range") << QByteArray("30000000000e-1") << QVariant(3000000000.0);
        // The magnitude 3000000000 is outside the range whatever the sign, so the negative value
        // stays a double.
        QTest::newRow("sign applied after range check")
            << QByteArray("-30000000000e-1") << QVariant(-3000000000.0);
        // 2147483647, the largest 32-bit int, is the last whole result kept as an integer; one
        // more gives a double.
        QTest::newRow("int maximum") << QByteArray("21474836470e-1") << QVariant(2147483647LL);
        QTest::newRow("int maximum + 1") << QByteArray("21474836480e-1") << QVariant(2147483648.0);
        // Plain integers such as 0x10 are not range-checked the same way and keep qlonglong.
        QTest::newRow("hex") << QByteArray("0x10") << QVariant(16LL);
        QTest::newRow("hex digits in either case") << QByteArray("0xfF") << QVariant(255LL);
        // After 0x, e is a digit: 0x1e3 is 1 * 256 + 14 * 16 + 3 = 483, not 1 times ten cubed.
        QTest::newRow("e is a hex digit") << QByteArray("0x1e3") << QVariant(483LL);
        QTest::newRow("negative hex") << QByteArray("-0x10") << QVariant(-16LL);
        // The result is 2^53, the nearest double, although it is returned as an integer.
        QTest::newRow("beyond 2^53 loses low digits")
            << QByteArray("9007199254740993") << QVariant(9007199254740992LL);
        QTest::newRow("too large saturates") << QByteArray("1e999") << QVariant(max);
        QTest::newRow("too small saturates") << QByteArray("-1e999") << QVariant(min);
        QTest::newRow("huge exponent") << QByteArray("1e99999999999") << QVariant(max);
        // Far too small a value becomes integer 0.
        QTest::newRow("huge negative exponent") << QByteArray("1e-99999999999") << QVariant(0LL);

        // A lone sign or point, a point with no digits after it, an exponent without digits, a hex
        // prefix without digits, an upper-case X and doubled signs or points are all rejected.
        for (const char *bad : {"-", "+", ".", "1.", "1.e5", "1e", "1e+", "0x", "0xg", "0X10",
                                "+-1", "--1", "1.5.5"}) {
            QTest::newRow(bad) << QByteArray(bad) << QVariant();
        }
    }

    void numbers()
    {
        QFETCH(QByteArray, text);
        QFETCH(QVariant, expected);

        // Inside a list, so trailing bytes cannot be ignored as they are after a document.
        const QVariant parsed = Json::parse('[' + text + ']');
        if (!expected.isValid()) {
            QVERIFY(!parsed.isValid());
        } else {
            // A valid result is the one-element list built from the brackets.
            const QVariantList items = parsed.toList();
            QCOMPARE(items.size(), 1);
            // The type names must match first, so 2 and 2.0 differ.
            QCOMPARE(items[0].typeName(), expected.typeName());
            if (expected.typeId() == QMetaType::Double)
                // Exact: the nearest double, not one a few units away.
                QVERIFY2(items[0].toDouble() == expected.toDouble(),
                         qPrintable(QString::number(items[0].toDouble(), 'g', 17)));
            else
                QCOMPARE(items[0].toLongLong(), expected.toLongLong());
        }
    }

    void strings_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("expected");

        // Expected values with several strings join them with a bar, as the test does with the
        // parsed list.
        auto row = [](const char *name, const QByteArray &text, const QString &expected) {
            QTest::newRow(name) << text << true << expected;
        };
        row("double quotes", "\"plain\"", "plain");
        row("single quotes", "''", "");
        // Inside either kind of quotes the other kind is plain text.
        row("other quote inside", "'say \"hi\"', \"it's\"", "say \"hi\"|it's");
        row("control escapes", R"("\b\f\n\r\t")", "\b\f\n\r\t");
        row("escaped punctuation", "\"\\\"\\'\\/\\\\\"", "\"'/\\");
        row("escaped tab, line feed, carriage return", "\"a\\\tb\\\nc\\\r\"", "a\tb\nc\r");
        // Octal escapes take exactly three digits; \777 is 7 * 64 + 7 * 8 + 7 = 511, U+01FF.
        row("octal", R"("\101\060\777")", QStringLiteral("A0\u01FF"));
        row("two hex digits", R"("\x41\xe9")", QStringLiteral("A\u00E9"));
        row("four hex digits", R"("\u00e9\u20AC")", QStringLiteral("\u00E9\u20AC"));
        row("UTF-8 up to four bytes", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"",
            QStringLiteral("\u00E9\u20AC\U0001F600"));
        // The escaped surrogates are dropped, not combined into one character.
        row("escaped surrogate pair dropped", R"("a\uD83D\uDE00b")", "ab");
        // U+FDD0 to U+FDEF, U+FFFE and U+FFFF are dropped, while the neighbours U+FDCF and U+FDF0
        // stay.
        row("noncharacters dropped", R"("\uFDCF\uFDD0\uFDEF\uFFFE\uFFFF\uFDF0")",
            QStringLiteral("\uFDCF\uFDF0"));
        row("encoded surrogate and noncharacter dropped",
            "\"a\xED\xA0\x80\xEF\xBF\xBE"
            "b\"",
            "ab");
        // The reader still decodes these sequences and keeps only the low 16 bits of the result.
        row("beyond U+10FFFF keeps low 16 bits", "\"\xF4\x90\x81\x81\"", "A");
        row("five-byte form keeps low 16 bits", "\"\xF8\x88\x80\x81\x81\"", "A");

        auto bad = [](const char *name, const QByteArray &text) {
            QTest::newRow(name) << text << false << QString();
        };
        // Broken UTF-8 makes the whole document unreadable, unlike the dropped characters above.
        bad("lead byte before quote", "\"\xC3\"");
        bad("lead byte before ASCII", "\"\xC3(\"");
        bad("missing third byte", "\"\xE2\x82\"");
        bad("lone continuation byte", "\"\x80\"");
        bad("byte 0xFF", "\"\xFF\"");
        bad("unknown escape", R"("\q")");
        bad("short octal", R"("\07")");
        bad("octal digit 8", R"("\018")");
        bad("short \\x", R"("\x4")");
        bad("non-hex \\u", R"("\u12g4")");
        bad("short \\u before quote", R"("\u12")");
        // The backslash escapes the last quote, so the string never ends.
        bad("escaped closing quote", R"("abc\")");
        bad("unterminated", "\"abc");
        bad("mismatched quotes", "\"abc'");
    }

    void strings()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(QString, expected);

        // toStringList turns the parsed list into strings for the bar-joined comparison.
        const QVariant parsed = Json::parse('[' + text + ']');
        QCOMPARE(parsed.isValid(), valid);
        if (valid)
            QCOMPARE(parsed.toStringList().join('|'), expected);
    }

    void containers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QVariant>("expected"); // invalid: the document is unreadable

        // Single quotes, a bare name, a hex value and a comment all in one object; 0x10 becomes
        // 16.
        QTest::newRow("lenient object") << QByteArray("{'name': 'shot', size: 0x10 /* bytes */}")
                                        << QVariant(QVariantMap{{"name", "shot"}, {"size", 16LL}});
        // Empty slots between commas and a trailing comma are skipped, leaving two items.
        QTest::newRow("repeated and trailing commas")
            << QByteArray("[1,,2,]") << QVariant(list({1LL, 2LL}));
        QTest::newRow("blanks around commas")
            << QByteArray("{ a : 1 , , b:2 , }") << QVariant(QVariantMap{{"a", 1LL}, {"b", 2LL}});
        QTest::newRow("empty containers")
            << QByteArray("[[],{}]") << QVariant(list({QVariantList(), QVariantMap()}));
        QTest::newRow("literals") << QByteArray("[true,false,null]")
                                  << QVariant(list({true, false, QVariant()}));
        QTest::newRow("nested") << QByteArray(R"({"a":[{"b":[0.5]}]})")
                                << QVariant(
                                       QVariantMap{{"a", list({QVariantMap{{"b", list({0.5})}}})}});
        // Names may be quoted with escapes, empty before the colon, or bare with non-ASCII
        // letters, $, _, digits or a literal's word.
        QTest::newRow("member names")
            << QByteArray("{\"q\\\"\": 1, :2, \xC3\xA9$_9: 3, true: 4}")
            << QVariant(QVariantMap{
                   {"q\"", 1LL}, {"", 2LL}, {QStringLiteral("\u00E9$_9"), 3LL}, {"true", 4LL}});
        // A repeated name keeps the last value.
        QTest::newRow("later duplicate replaces")
            << QByteArray("{a:1,b:2,a:3}") << QVariant(QVariantMap{{"a", 3LL}, {"b", 2LL}});

        // Blanks or a comment inside empty brackets, a leading comma, a missing comma, colon or
        // value, a hyphen in a bare name, misspelled literals and mismatched brackets are all
        // unreadable.
        const char *invalid[] = {
            "[1 2]", "{a:1 b:2}", "[ ]",     "{ }",   "[/**/]", "[,1]", "{,a:1}",  "{a 1}",
            "{a:}",  "{a}",       "{a-b:1}", "[nul]", "[True]", "[@]",  "{'a':1]",
        };
        for (const char *text : invalid)
            QTest::newRow(text) << QByteArray(text) << QVariant();
    }

    void containers()
    {
        QFETCH(QByteArray, text);
        QFETCH(QVariant, expected);

        // Comparing descriptions catches differences in numeric type that QVariant equality would
        // miss.
        QCOMPARE(describe(Json::parse(text)), describe(expected));
    }

    void manyDistinctNames()
    {
        QByteArray text = "{";
        // Every entry, including the last, ends with a comma, which the reader skips.
        for (int i = 0; i < 1000; ++i)
            text += 'k' + QByteArray::number(i) + ":'v" + QByteArray::number(i) + "',";
        const QVariantMap map = Json::parse(text + '}').toMap();
        QCOMPARE(map.size(), 1000);
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(map.value('k' + QString::number(i)).toString(), 'v' + QString::number(i));
    }

    void nesting_data()
    {
        QTest::addColumn<QByteArray>("open");
        QTest::addColumn<QByteArray>("close");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("valid");

        // 512 levels of lists or objects are allowed; 513 make the document unreadable.
        QTest::newRow("lists at the limit") << QByteArray("[") << QByteArray("]") << 512 << true;
        QTest::newRow("lists over the limit") << QByteArray("[") << QByteArray("]") << 513 << false;
        QTest::newRow("objects at the limit")
            << QByteArray("{a:") << QByteArray("}") << 512 << true;
        QTest::newRow("objects over the limit")
            << QByteArray("{a:") << QByteArray("}") << 513 << false;
        // A million levels must be rejected as well.
        QTest::newRow("far too deep") << QByteArray("[") << QByteArray("]") << 1000000 << false;
    }

    void nesting()
    {
        QFETCH(QByteArray, open);
        QFETCH(QByteArray, close);
        QFETCH(int, depth);
        QFETCH(bool, valid);

        // The innermost value is the integer 0, nested depth times.
        QVariant parsed = Json::parse(open.repeated(depth) + '0' + close.repeated(depth));
        QCOMPARE(parsed.isValid(), valid);
        if (!valid)
            return;
        int levels = 0;
        // Walks down through the first list item or the member a until the integer appears,
        // counting levels.
        for (; parsed.typeId() != QMetaType::LongLong; ++levels) {
            parsed = parsed.typeId() == QMetaType::QVariantList ? parsed.toList().value(0)
                                                                : parsed.toMap().value("a");
            // Stops the walk if the structure turns out deeper than was built.
            QVERIFY(levels < depth);
        }
        QCOMPARE(levels, depth);
    }

    // Blanks, comments and the rule for what a document may be.
    void documents_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QVariant>("expected"); // invalid: the document is unreadable

        const QVariant one = list({1LL});
        // The 0x01 byte counts as a blank like tab and line feed, and both comment styles may come
        // before the document.
        QTest::newRow("leading blanks and comments")
            << QByteArray("\x01\t\n /* a */ // b\n[1]") << one;
        QTest::newRow("comments between tokens") << QByteArray("{a /*x*/ : /*y*/ [1 /**/, // z\n]}")
                                                 << QVariant(QVariantMap{{"a", one}});
        QTest::newRow("comment inside a string is text")
            << QByteArray("['/* x */']") << QVariant(list({"/* x */"}));
        // Anything after the first complete document is ignored, even text that could not be
        // parsed.
        QTest::newRow("bytes after the document ignored")
            << QByteArray("[1] {] // no line feed") << one;
        // A bare member at the top level makes a one-member object; only the first member is read.
        QTest::newRow("single member")
            << QByteArray("a:[1], b:2") << QVariant(QVariantMap{{"a", one}});
        QTest::newRow("single member with empty name")
            << QByteArray(" :true") << QVariant(QVariantMap{{"", true}});
        QTest::newRow("bare string") << QByteArray("'text'") << QVariant("text");
        // When a quoted name is followed by a colon but no value, the text is read again as a
        // plain string.
        QTest::newRow("name without value re-read as string")
            << QByteArray("\"text\": ") << QVariant("text");
        QTest::newRow("bare number") << QByteArray("1e3") << QVariant(1000LL);
        QTest::newRow("bare negative") << QByteArray("-12") << QVariant(-12LL);
        QTest::newRow("bare literal") << QByteArray("false") << QVariant(false);

        // Blanks alone are no document.
        QTest::newRow("blanks only") << QByteArray(" \n\t\x01") << QVariant();
        // A bare null yields the same invalid variant as an unreadable document, so it counts as
        // unreadable; a line comment runs to a line feed and a block comment to its closing mark,
        // so an unclosed one swallows the rest.
        const char *invalid[] = {
            "",       "/* only */",          "null",     "nothing", "trueish", "/* open [1]",
            "/*/[1]", "// no line feed [1]", "[1, // c", "/ [1]",   "[1 / 2]",
        };
        for (const char *text : invalid)
            QTest::newRow(text) << QByteArray(text) << QVariant();
    }

    void documents()
    {
        QFETCH(QByteArray, text);
        QFETCH(QVariant, expected);

        QCOMPARE(describe(Json::parse(text)), describe(expected));
    }

    void truncated()
    {
        // Covers objects, lists, numbers in three notations, escapes, raw UTF-8, a literal and a
        // comment, so cuts land inside each kind of token.
        const QByteArray document = "{\"list\": [1, -2.5e1, 0x1F, 'x\\u00e9\\101\xC3\xA9', {\"k\": "
                                    "true}], /* c */ b: null}";
        QVERIFY(Json::parse(document).isValid());
        // Raw data keeps the rest of the text in memory right behind the cut, where a reader
        // that ignores the length would find it.
        for (qsizetype length = 0; length < document.size(); ++length) {
            // Every proper prefix, from empty up to one byte short, must be unreadable.
            const QByteArray prefix = QByteArray::fromRawData(document.constData(), length);
            QVERIFY2(!Json::parse(prefix).isValid(), document.left(length).constData());
        }
    }

    void generate_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("indented");
        QTest::addColumn<QByteArray>("expected");

        const QVariantMap map{{"a", 1}, {"b", list({2, 3})}};
        // An empty top-level map generates nothing, while an empty list gives [] and an empty map
        // nested in a list gives {}.
        QTest::newRow("empty map") << QVariant(QVariantMap()) << false << QByteArray();
        QTest::newRow("empty list") << QVariant(QVariantList()) << true << QByteArray("[]");
        QTest::newRow("nested empty map kept")
            << QVariant(list({QVariantMap()})) << false << QByteArray("[{}]");
        // Indentation adds one space per level and a space after each colon; compact output has no
        // blanks at all.
        QTest::newRow("indented") << QVariant(map) << true
                                  << QByteArray("{\n \"a\": 1,\n \"b\": [\n  2,\n  3\n ]\n}");
        QTest::newRow("compact") << QVariant(map) << false << QByteArray(R"({"a":1,"b":[2,3]})");
        QTest::newRow("string escapes")
            << QVariant(QStringLiteral("\"\\\b\f\n\r\t\u0001\u001f/\u00e9")) << false
            << QByteArray(R"("\"\\\b\f\n\r\t\u0001\u001F/)"
                          "\xC3\xA9\"");
        // Integers of every width are written in full, while doubles use six significant digits,
        // so 1234567.0 becomes 1.23457e+06; a QChar becomes a one-character string.
        QTest::newRow("scalars")
            << QVariant(list({QVariant(), true, false, -3, 4000000000u, -9000000000LL,
                              std::numeric_limits<qulonglong>::max(), 0.1, 1234567.0, QChar('q')}))
            << false
            << QByteArray(
                   R"([null,true,false,-3,4000000000,-9000000000,18446744073709551615,0.1,1.23457e+06,"q"])");
        // Byte arrays are written as strings ending at the first zero byte.
        QTest::newRow("bytes up to the first zero")
            << QVariant(QByteArray("\xC3\xA9\0tail", 7)) << false << QByteArray("\"\xC3\xA9\"");
        QTest::newRow("hash") << QVariant(QVariantHash{{"k", true}}) << false
                              << QByteArray(R"({"k":true})");
        QTest::newRow("string list")
            << QVariant(QStringList{"x", "y"}) << false << QByteArray(R"(["x","y"])");
        // Types that QVariant can convert to a string are written as that string; the rest become
        // null.
        QTest::newRow("converts to string")
            << QVariant(QUrl("http://h/p")) << false << QByteArray("\"http://h/p\"");
        QTest::newRow("no conversion") << QVariant(QPoint(1, 2)) << false << QByteArray("null");
    }

    void generate()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, indented);
        QFETCH(QByteArray, expected);

        QCOMPARE(Json::generate(value, indented), expected);
    }

    void roundTrip_data()
    {
        QTest::addColumn<bool>("indented");
        QTest::newRow("compact") << false;
        QTest::newRow("indented") << true;
    }

    void roundTrip()
    {
        QFETCH(bool, indented);

        // Integers are qlonglong and fractions doubles because parse returns those types and
        // describe compares them; 9007199254740992 is 2^53 and survives as an integer.
        const QVariantMap value{
            {"text", QStringLiteral("q\"\\/\n\u0001 \u00e9\u20ac\U0001F600'")},
            {"numbers", list({0LL, -7LL, 9007199254740992LL, 0.5, -1.25})},
            {"flags", list({true, false, QVariant()})},
            {"nested", QVariantMap{{"", QVariantList()}, {"m", QVariantMap()}}},
            {QStringLiteral("n\u00e4me"), "v"},
        };
        const QByteArray text = Json::generate(value, indented);
        // The parsed text must describe the same as the value it was generated from, types
        // included.
        QCOMPARE(describe(Json::parse(text)), describe(value));
    }
};

// No GUI or application object is needed for these tests.
QTEST_APPLESS_MAIN(TestJson)
#include "tst_json.moc"
