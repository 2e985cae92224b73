#pragma once

#include <QString>

class ISettings;
class ITranslation;

// The core as plug-ins, registries and windows see it.
class IVistrelle
{
public:
    virtual ~IVistrelle() = default;
    virtual ISettings *settings() = 0;
    virtual ITranslation *translation() = 0;
    // The distribution label ("Edition"), empty for none.
    virtual QString edition() = 0;
    // Tells the user something a plug-in cannot say anywhere else (a tray balloon); cores
    // without a place to say it drop it.
    virtual void showMessage(const QString &, const QString &) {}
};
