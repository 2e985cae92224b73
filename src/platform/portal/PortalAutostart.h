#pragma once

#include "platform/IAutostart.h"

#include <QDBusConnection>

// Start with the session for a sandboxed program, which cannot write the session's autostart
// folder: the desktop's background portal writes the entry after asking the user. The portal
// cannot be asked what it holds, so what it granted is recorded in a small file of our own.
class PortalAutostart : public IAutostart
{
public:
    explicit PortalAutostart(const QString &recordFile,
                             const QDBusConnection &bus = QDBusConnection::sessionBus());

    QString program(const QString &name) const override;
    bool add(const QString &name, const QString &program) override;
    void remove(const QString &name) override;
    QString errorString() const override { return error; }

private:
    // Asks the portal to start `program` with the session or not to; true when it agreed.
    bool request(bool autostart, const QString &program);

    QString record;
    QDBusConnection bus;
    QString error;
};
