#pragma once

#include "app/ITranslation.h"

#include <QMap>
#include <QObject>
#include <QStringList>

class QTranslator;

// Chooses the user-interface language, loads the matching translation files and installs
// them into the application. Besides the program's own file it keeps further translators
// by file prefix ("qt": the toolkit's own texts, for standard dialogs and buttons).
class Translation : public QObject, public ITranslation
{
    Q_OBJECT
public:
    explicit Translation(QObject *parent = nullptr);
    ~Translation() override;

    // The language code in use ("ru_RU" when derived from such a system, "en"...).
    QString language() const override;
    // "auto" or empty follows the system; a value ending in ".qm" names a file; any other
    // value is a code. A language without a file falls back to English.
    void setLanguage(const QString &language) override;

    // Folders searched in order; the toolkit's translations folder and the embedded
    // ":/translations" always follow.
    void setSearch(const QStringList &folders);
    QStringList search() const { return folders; }
    void setPrefix(const QString &prefix) { filePrefix = prefix; }
    QString prefix() const { return filePrefix; }
    // The loaded language's name in its own tongue ("English", "Русский").
    QString name() const { return displayName; }
    // Whether a translation of this object is installed.
    bool isLoaded() const { return !unloaded; }

private:
    void unload();
    // Installs the loaded main translator and the matching further translators.
    void install(const QString &code);

    bool unloaded = true;
    QMap<QString, QTranslator *> others;
    QString displayName;
    QString code = QStringLiteral("en");
    QString filePrefix = QStringLiteral("tavix2_");
    QStringList folders;
    QTranslator *mainTranslator;
};
