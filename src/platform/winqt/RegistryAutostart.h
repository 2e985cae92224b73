#pragma once

#include "platform/IAutostart.h"

// A value under the current user's "Run" key of the registry.
class RegistryAutostart : public IAutostart
{
public:
    QString program(const QString &name) const override;
    bool add(const QString &name, const QString &program) override;
    void remove(const QString &name) override;
};
