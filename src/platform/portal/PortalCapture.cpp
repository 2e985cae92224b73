/*
 * Takes screenshots through the desktop's screenshot portal. Every grab goes through shot, which
 * runs one blocking Screenshot request, loads the file named in the portal's answer and deletes
 * it. grab then crops that whole-desktop image to the requested rectangle, scaling from logical
 * desktop coordinates to image pixels. grabPickedWindow returns the image of the user's picked
 * window unchanged. error keeps the reason for the last failure until the next shot clears it.
 */
#include "platform/portal/PortalCapture.h"

#include "platform/portal/PortalRequest.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QUrl>

namespace {
// The desktop may ask the user first, so the answer can take a while.
constexpr int AnswerTimeoutMs = 120000;
const QString ScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");

QRect desktopRect()
{
    // The union of all screen geometries in logical coordinates; it stays empty when there are no
    // screens.
    QRect desktop;
    for (QScreen *screen : QGuiApplication::screens())
        desktop |= screen->geometry();
    return desktop;
}
} // namespace

PortalCapture::PortalCapture(const QDBusConnection &bus) : bus(bus) {}

bool PortalCapture::isAvailable() const
{
    // Only checks the bus connection; whether a portal actually answers is learned on the first
    // shot.
    return bus.isConnected();
}

bool PortalCapture::picksWindow() const
{
    // Portals before version 2 ignore "interactive" and take the whole desktop at once.
    return PortalRequest::version(bus, ScreenshotInterface) >= 2;
}

QPixmap PortalCapture::grabPickedWindow(bool cursor)
{
    Q_UNUSED(cursor) // the desktop's dialog offers it
    return QPixmap::fromImage(shot(true));
}

QPixmap PortalCapture::grab(WId window, const QRect &rect, int screens, bool cursor)
{
    Q_UNUSED(window)
    Q_UNUSED(screens)
    Q_UNUSED(cursor) // the portal decides whether the cursor shows
    const QImage image = shot(false);
    if (image.isNull())
        return QPixmap();

    // The portal's picture is the whole desktop, at the desktop's own pixel density.
    const QRect desktop = desktopRect();
    QRect part = rect;
    // With no screens known there is nothing to scale against, so the rect is used as given.
    if (!desktop.isEmpty()) {
        // The same factor serves both axes. For example, a desktop 1920 wide at (0,0) and an image
        // 3840 wide give scale 2, so a rect at (100,50) sized 200x100 becomes (200,100) sized
        // 400x200.
        const qreal scale = qreal(image.width()) / desktop.width();
        part = QRect(
            QPointF((rect.x() - desktop.x()) * scale, (rect.y() - desktop.y()) * scale).toPoint(),
            (QSizeF(rect.size()) * scale).toSize());
    }
    // Clipping to the image means a rect wholly outside the desktop leaves part empty and is
    // reported as unreadable.
    part = part.intersected(image.rect());
    if (part.isEmpty()) {
        error = QCoreApplication::translate("PortalCapture",
                                            "The desktop's screenshot could not be read.");
        return QPixmap();
    }
    // A part that covers the whole image is returned without copying.
    return QPixmap::fromImage(part == image.rect() ? image : image.copy(part));
}

QImage PortalCapture::shot(bool interactive)
{
    error.clear();
    const QString token = PortalRequest::newToken();
    QDBusMessage call =
        QDBusMessage::createMethodCall(PortalRequest::Service, PortalRequest::Path,
                                       ScreenshotInterface, QStringLiteral("Screenshot"));
    // The empty string is the portal's parent-window argument. The handle_token lets PortalRequest
    // predict the request path before the call is sent.
    call << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("interactive"), interactive}};
    PortalRequest request(bus);
    switch (request.run(call, token, AnswerTimeoutMs)) {
    case PortalRequest::Success:
        break;
    case PortalRequest::Cancelled:
        error = QCoreApplication::translate("PortalCapture",
                                            "The desktop did not allow the screenshot.");
        return QImage();
    case PortalRequest::Unavailable:
        error = QCoreApplication::translate("PortalCapture",
                                            "The desktop offers no screenshot service (portal): %1")
                    .arg(request.error());
        return QImage();
    case PortalRequest::Failed:
        error = QCoreApplication::translate("PortalCapture", "The desktop's screenshot failed.");
        return QImage();
    }

    // Only a local file URI is read. Any other URI gives an empty name, and loading an empty path
    // yields a null image.
    const QUrl uri(request.results().value(QStringLiteral("uri")).toString());
    const QString file = uri.isLocalFile() ? uri.toLocalFile() : QString();
    const QImage image(file);
    // The portal leaves its copy behind; a capture must not pile up files.
    if (!file.isEmpty())
        QFile::remove(file);
    if (image.isNull())
        error = QCoreApplication::translate("PortalCapture",
                                            "The desktop's screenshot could not be read.");
    return image;
}
