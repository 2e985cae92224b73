#pragma once

#include <QString>

// The user-interface language; "auto" follows the system.
class ITranslation
{
public:
    virtual ~ITranslation() = default;
    virtual QString language() const = 0;
    virtual void setLanguage(const QString &language) = 0;
};
