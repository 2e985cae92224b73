/*
 * Picks the language code, loads the program's translation file for it from the search folders and
 * installs it together with the toolkit's own translator. Each setLanguage() call unloads first
 * and ends either in install() or in a fallback to English; the unloaded flag makes unload() do
 * nothing until install() runs again.
 */
#include "app/Translation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// Every translation file names its language through this text.
const char *const LanguageName = QT_TRANSLATE_NOOP("Translation", "English");
const QString English = QStringLiteral("en");
} // namespace

Translation::Translation(QObject *parent)
    : QObject(parent), displayName(tr(LanguageName)), mainTranslator(new QTranslator(this))
{
    // install() loads this one as "qt_" plus the language code.
    others.insert(QStringLiteral("qt"), new QTranslator(this));
    setSearch({});
}

Translation::~Translation()
{
    unload();
}

QString Translation::language() const
{
    return code;
}

void Translation::setSearch(const QStringList &list)
{
    folders.clear();
    for (const QString &folder : list)
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    folders.append(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    folders.append(QStringLiteral(":/translations"));
}

void Translation::unload()
{
    if (unloaded)
        return;
    // The old language goes before the new one comes, so no window is ever shown a mix.
    QCoreApplication::removeTranslator(mainTranslator);
    for (QTranslator *translator : std::as_const(others))
        QCoreApplication::removeTranslator(translator);
    unloaded = true;
}

void Translation::setLanguage(const QString &value)
{
    unload();

    QString wanted = value;
    if (value.isEmpty() || value == QLatin1String("auto")) {
        const QLocale system = QLocale::system();
        const QStringList ui = system.uiLanguages();
        // "ru-RU" becomes "ru_RU"; a C locale or no UI language at all means English.
        wanted = system.language() == QLocale::C || ui.isEmpty()
                     ? English
                     : QString(ui.first()).replace(QLatin1Char('-'), QLatin1Char('_'));
    } else if (value.endsWith(QLatin1String(".qm"))) {
        // The code is the base name minus as many characters as the prefix: "/x/tavix2_de.qm"
        // gives "de". If the file does not load, that code is searched for in the folders instead.
        const QString fromName = QFileInfo(value).completeBaseName().mid(filePrefix.size());
        if (mainTranslator->load(value))
            install(fromName);
        else
            setLanguage(fromName);
        return;
    }

    for (const QString &folder : std::as_const(folders)) {
        // The first folder holding the file wins; QTranslator also tries shorter names, so "ru_RU"
        // may load "tavix2_ru.qm".
        if (mainTranslator->load(filePrefix + wanted, folder)) {
            install(wanted);
            return;
        }
    }
    // The English retry ends the recursion; without an English file nothing is installed and
    // isLoaded() stays false.
    if (wanted != English)
        setLanguage(English);
    else
        // The built-in texts are English; nothing needs installing.
        code = English;
}

void Translation::install(const QString &language)
{
    unloaded = false;
    code = language;
    displayName = mainTranslator->translate("Translation", LanguageName);
    // A file that does not translate the language name keeps the untranslated "English".
    if (displayName.isEmpty())
        displayName = QString::fromLatin1(LanguageName);
    QCoreApplication::installTranslator(mainTranslator);
    for (auto it = others.cbegin(); it != others.cend(); ++it) {
        for (const QString &folder : std::as_const(folders)) {
            if (it.value()->load(it.key() + QLatin1Char('_') + language, folder)) {
                QCoreApplication::installTranslator(it.value());
                break;
            }
        }
    }
}
