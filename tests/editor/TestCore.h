#pragma once

#include "app/IVistrelle.h"
#include "app/Settings.h"

#include <QStringList>
#include <QTemporaryDir>

// The core as the editor's windows see it: a settings file of its own and the messages it
// was asked to show.
class TestCore : public IVistrelle
{
public:
    TestCore() : store(dir.filePath(QStringLiteral("vistrelle.ini")))
    {
        store.setDefault(QStringLiteral("TextBorder"), 1);
        store.setDefault(QStringLiteral("LastSaveDir"), dir.path());
    }

    ISettings *settings() override { return &store; }
    ITranslation *translation() override { return nullptr; }
    QString edition() override { return QString(); }
    void showMessage(const QString &title, const QString &text) override
    {
        messages << title + QLatin1Char('\n') + text;
    }

    QTemporaryDir dir;
    Settings store;
    QStringList messages;
};
