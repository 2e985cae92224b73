#include "capture/QtCapture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

bool QtCapture::isAvailable() const
{
    return true;
}

QPixmap QtCapture::grab(WId window, const QRect &rect, int screens, bool cursor)
{
    Q_UNUSED(screens)
    Q_UNUSED(cursor)
    if (rect.isEmpty())
        return QPixmap();
    if (window != 0) {
        QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->grabWindow(window, rect.x(), rect.y(), rect.width(), rect.height())
                      : QPixmap();
    }

    // Some platforms (X11) copy one monitor per call, in that monitor's coordinates, so the
    // desktop is composed from every screen the rectangle touches.
    QList<QPair<QRect, QPixmap>> parts;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const QRect part = rect.intersected(geometry);
        if (part.isEmpty())
            continue;
        QPixmap pixmap = screen->grabWindow(0, part.x() - geometry.x(), part.y() - geometry.y(),
                                            part.width(), part.height());
        if (pixmap.isNull())
            return QPixmap();
        if (part == rect)
            return pixmap;
        parts.append({part, pixmap});
    }
    if (parts.isEmpty())
        return QPixmap();

    QImage desktop(rect.size(), QImage::Format_RGB32);
    desktop.fill(Qt::black);
    QPainter painter(&desktop);
    for (const auto &[part, pixmap] : std::as_const(parts))
        painter.drawPixmap(QRect(part.topLeft() - rect.topLeft(), part.size()), pixmap);
    painter.end();
    return QPixmap::fromImage(std::move(desktop));
}
