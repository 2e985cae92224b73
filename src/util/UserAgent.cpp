/*
 * Builds the User-Agent once from the system description, the Qt runtime version and the
 * application's name and version, and reuses it afterwards.
 */
#include "util/UserAgent.h"

#include "platform/SystemInfo.h"

#include <QCoreApplication>

QByteArray userAgent()
{
    static const QByteArray agent =
        QStringLiteral("Mozilla/5.0 (%1) Qt/%2 %3/%4")
            .arg(SystemInfo::userAgentSystem(), QString::fromLatin1(qVersion()),
                 QCoreApplication::applicationName(), QCoreApplication::applicationVersion())
            .toLatin1();
    return agent;
}
