#pragma once

#include "platform/IAutostart.h"

// An XDG autostart entry: a desktop file in "autostart" below the user's configuration
// folder ($XDG_CONFIG_HOME, else ~/.config).
class XdgAutostart : public IAutostart
{
public:
    QString program(const QString &name) const override;
    bool add(const QString &name, const QString &program) override;
    void remove(const QString &name) override;

    // The desktop file that holds the entry of the name.
    static QString entryFile(const QString &name);
    // The program as the first field of an Exec value: quoted and escaped by the
    // freedesktop.org desktop-file rules for Exec keys, percent signs doubled.
    static QString execValue(const QString &program);
    // The program that an Exec value starts (its first field), empty when it has none.
    static QString execProgram(const QString &value);
};
