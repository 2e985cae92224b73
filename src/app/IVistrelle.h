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
    // Tells the user something a plug-in cannot say anywhere else (a tray balloon).
    virtual void showMessage(const QString &title, const QString &text) = 0;
};
