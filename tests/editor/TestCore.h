#pragma once

#include "app/IVistrelle.h"
#include "app/Settings.h"

#include <QTemporaryDir>

// The core as the editor's windows see it: a settings file of its own and nothing else.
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

    QTemporaryDir dir;
    Settings store;
};
