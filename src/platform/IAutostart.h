#pragma once

#include <QString>

// Starting a program with the user's session ("start with the system").
class IAutostart
{
public:
    virtual ~IAutostart() = default;

    // The program that the entry of this name starts, with "/" separators; empty when there
    // is no such entry or the user switched it off.
    virtual QString program(const QString &name) const = 0;
    // Makes the program start with the session under the name; false when nothing could be
    // written.
    virtual bool add(const QString &name, const QString &program) = 0;
    virtual void remove(const QString &name) = 0;
    // Why the last add or remove failed, in the user's words; empty when there is nothing
    // more to say than that it failed.
    virtual QString errorString() const { return QString(); }
};

// The system's autostart, owned by the caller; each system's folder defines it.
IAutostart *createSystemAutostart();
