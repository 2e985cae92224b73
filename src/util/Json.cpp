#include "util/Json.h"

#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <cstdio>

namespace {

void writeString(QByteArray &out, const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('"');
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '"': escaped += QLatin1String("\\\""); break;
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\b': escaped += QLatin1String("\\b"); break;
        case '\f': escaped += QLatin1String("\\f"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        case '\t': escaped += QLatin1String("\\t"); break;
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
        case QMetaType::Double: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", v.toDouble());
            out += buf;
            return;
        }
        case QMetaType::QChar:
        case QMetaType::QString:
            writeString(out, v.toString());
            return;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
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

    template<typename It>
    void object(It begin, It end, bool empty, int depth)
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

QByteArray Json::generate(const QVariant &value, bool indented)
{
    Writer writer(indented);
    writer.value(value, 0);
    if (writer.out == "{}")
        return QByteArray();
    return writer.out;
}
