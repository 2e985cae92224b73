/*
 * Keeps a program's autostart entry as a desktop entry file in the user's autostart folder. add()
 * writes the whole file at once with the name escaped and the Exec command quoted. program() reads
 * the file back, honours the switches that turn the entry off, and undoes the quoting and
 * escaping. remove() deletes the file. execProgram() undoes what execValue() writes, so a path
 * written by add() comes back unchanged.
 */
#include "platform/linux/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// Only lines under exactly this header, after trimming, are read; any other group is skipped.
const QLatin1String Group("[Desktop Entry]");

// The general escapes of a string value, in both directions.
QString escapeString(const QString &text)
{
    QString out;
    // A literal backslash followed by n becomes backslash, backslash, n, which unescapeString
    // reads back as backslash n, not as a newline.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescapeString(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end is kept as it is.
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            out += QLatin1Char('\\') + next; // left for the quoting rules
        }
    }
    return out;
}

// The entries of the file's main group, key to raw value.
QMap<QString, QString> readGroup(const QString &fileName)
{
    QMap<QString, QString> entries;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    bool inGroup = false;
    while (!file.atEnd()) {
        // Trimming lets indented lines and CRLF line ends through.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == Group;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Comment lines, lines with no key before '=', and lines outside the group are skipped.
        if (!inGroup || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first occurrence of a key wins; later duplicates are ignored.
        if (!entries.contains(key))
            entries.insert(key, line.mid(equals + 1).trimmed());
    }
    return entries;
}
} // namespace

QString XdgAutostart::entryFile(const QString &name)
{
    // The name may come from the settings: only letters and digits reach the file name.
    QString base;
    // Every other character, '/' and '.' included, becomes '-', so the file always lands in the
    // autostart folder. Example: "My App 2" gives my-app-2.desktop.
    for (const QChar c : name.toLower())
        base +=
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c.isDigit() ? c : QLatin1Char('-');
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + base + QStringLiteral(".desktop");
}

QString XdgAutostart::execValue(const QString &program)
{
    // Any of these forces the program into double quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString field = program;
    // A single % starts a field code in Exec, so a literal one is doubled.
    field.replace(QLatin1Char('%'), QLatin1String("%%"));
    bool quote = false;
    for (const QChar c : field)
        quote = quote || reserved.contains(c);
    if (quote) {
        QString quoted = QStringLiteral("\"");
        for (const QChar c : std::as_const(field)) {
            // Inside double quotes these four need a backslash. Example: /opt/my app/run is
            // written as "/opt/my app/run" with the quotes.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        field = quoted + QLatin1Char('"');
    }
    // The string escapes double the quoting backslashes too, so a $ inside a quoted path is stored
    // as two backslashes followed by $.
    return escapeString(field);
}

QString XdgAutostart::execProgram(const QString &value)
{
    // The reverse order of execValue(): string escapes are undone first, then the quoting.
    const QString text = unescapeString(value).trimmed();
    QString field;
    if (text.startsWith(QLatin1Char('"'))) {
        qsizetype i = 1;
        for (; i < text.size() && text[i] != QLatin1Char('"'); ++i) {
            // A backslash takes the next character literally.
            if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
                ++i;
            field += text[i];
        }
        if (i == text.size())
            return QString(); // no closing quote: not a valid entry
    } else {
        // Without quotes, the program is the text up to the first space or tab; any arguments
        // after it are dropped.
        field = text.section(QRegularExpression(QStringLiteral("[ \\t]")), 0, 0);
    }
    return field.replace(QLatin1String("%%"), QLatin1String("%"));
}

QString XdgAutostart::program(const QString &name) const
{
    // A missing file gives an empty map, so the result is empty.
    const QMap<QString, QString> entries = readGroup(entryFile(name));
    // An entry the desktop's session settings switched off does not start anything.
    if (entries.value(QStringLiteral("Hidden")) == QLatin1String("true") ||
        entries.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return QString();
    return execProgram(entries.value(QStringLiteral("Exec")));
}

bool XdgAutostart::add(const QString &name, const QString &program)
{
    const QString fileName = entryFile(name);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    // The new content replaces the entry only at commit(), so a failed write leaves any old entry
    // as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString text = Group + QStringLiteral("\nType=Application\nName=") + escapeString(name) +
                         QStringLiteral("\nExec=") + execValue(program) +
                         QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    file.write(text.toUtf8());
    return file.commit();
}

void XdgAutostart::remove(const QString &name)
{
    // A missing file is not treated as an error; the result is ignored.
    QFile::remove(entryFile(name));
}
