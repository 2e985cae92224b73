/*
 * Captures with the toolkit's screen grab, either one native window or a device-pixel rectangle of
 * the desktop. For the desktop, each screen's share of the rectangle is converted to that screen's
 * logical coordinates and grabbed. The result is trimmed back to the exact device pixels of that
 * share, and the shares are painted onto a black canvas at their places relative to the rectangle.
 * The screens and cursor arguments are ignored.
 */
#include "capture/QtCapture.h"

#include "capture/Grabber.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QtMath>

bool QtCapture::isAvailable() const
{
    // Nothing is checked: this back-end is the fallback that is always tried.
    return true;
}

QPixmap QtCapture::grab(WId window, const QRect &rect, int screens, bool cursor)
{
    Q_UNUSED(screens)
    Q_UNUSED(cursor)
    if (rect.isEmpty())
        return QPixmap();
    // A window is grabbed through the primary screen, with the rectangle passed unchanged as
    // coordinates inside that window.
    if (window != 0) {
        QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->grabWindow(window, rect.x(), rect.y(), rect.width(), rect.height())
                      : QPixmap();
    }

    // Some platforms (X11) copy one monitor per call, in that monitor's logical coordinates,
    // so the desktop is composed from every screen the rectangle touches, each at its own
    // device-pixel ratio.
    QList<QPair<QRect, QImage>> parts;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect device = Grabber::deviceGeometry(screen);
        const QRect part = rect.intersected(device);
        if (part.isEmpty())
            continue;
        const qreal ratio = screen->devicePixelRatio();
        // The logical rectangle around the part, and the device pixels it starts at.
        const QPoint from = part.topLeft() - device.topLeft();
        const QPoint to = part.bottomRight() - device.topLeft() + QPoint(1, 1);
        // Example: at ratio 1.5, a part that starts 3 device pixels into the screen and ends
        // before pixel 10 gives from.x 3 → floor(2) = 2 and to.x 10 → ceil(6.67) = 7. That is
        // logical x 2 to 6, which covers device pixels 3 to 10.
        const QRect logical(QPoint(qFloor(from.x() / ratio), qFloor(from.y() / ratio)),
                            QPoint(qCeil(to.x() / ratio) - 1, qCeil(to.y() / ratio) - 1));
        QPixmap pixmap =
            screen->grabWindow(0, logical.x(), logical.y(), logical.width(), logical.height());
        // A single failed screen makes the whole rectangle fail, with a null pixmap.
        if (pixmap.isNull())
            return QPixmap();
        // This is the part's start inside the rounded-out grab. In the example, 3 − round(2 × 1.5)
        // = 0, so only the size needs trimming.
        const QPoint offset = from - (QPointF(logical.topLeft()) * ratio).toPoint();
        QImage image = pixmap.toImage();
        image.setDevicePixelRatio(1);
        if (offset != QPoint(0, 0) || image.size() != part.size())
            image = image.copy(QRect(offset, part.size()));
        // When one screen holds the whole rectangle, its image is returned with no compositing.
        if (part == rect)
            return QPixmap::fromImage(std::move(image));
        parts.append({part, std::move(image)});
    }
    if (parts.isEmpty())
        return QPixmap();

    QImage desktop(rect.size(), QImage::Format_RGB32);
    // Areas that no screen covers stay black.
    desktop.fill(Qt::black);
    QPainter painter(&desktop);
    for (const auto &[part, image] : std::as_const(parts))
        painter.drawImage(part.topLeft() - rect.topLeft(), image);
    painter.end();
    return QPixmap::fromImage(std::move(desktop));
}
