#pragma once

#include <QProcess>
#include <QString>

// A 3840x2160 Xvfb for the benchmarks that need a screen; returns its display (":N"), or
// an empty string when it did not start.
inline QString startBenchXServer(QProcess &xvfb)
{
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("3840x2160x24")});
    QByteArray number;
    while (!number.contains('\n') && xvfb.waitForReadyRead(15000))
        number += xvfb.readAllStandardOutput();
    return number.contains('\n') ? QLatin1Char(':') + QString::fromLatin1(number.trimmed())
                                 : QString();
}
