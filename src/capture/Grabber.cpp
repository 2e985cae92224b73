#include "capture/Grabber.h"

#include "app/ImageItem.h"
#include "capture/QtCapture.h"
#include "capture/RegionGrab.h"
#include "platform/ICapture.h"
#include "platform/IWindowBounds.h"
#include "platform/Platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

Grabber::Grabber(QObject *parent)
    : Grabber({Platform::instance()->createCapture(),
               Platform::instance()->toolkitCaptureWorks() ? new QtCapture : nullptr},
              parent)
{}

Grabber::Grabber(const QList<ICapture *> &backends, QObject *parent)
    : QObject(parent), backends(backends), bounds(Platform::instance()->windowBounds())
{
    // A platform without a back-end of its own leaves the toolkit's grab.
    this->backends.removeAll(nullptr);
    // Memory for the first capture is made ready while nobody waits for it.
    QTimer::singleShot(0, this, &Grabber::warmUp);
}

void Grabber::warmUp()
{
    for (ICapture *backend : std::as_const(backends)) {
        if (backend->isAvailable()) {
            backend->warmUp(virtualDesktop().size());
            return;
        }
    }
}

Grabber::~Grabber()
{
    // An open overlay would outlive the grabber it reports to, holding the keyboard.
    delete overlay;
    qDeleteAll(backends);
}

QRect Grabber::deviceGeometry(const QScreen *screen)
{
    const QRect logical = screen->geometry();
    return QRect(logical.topLeft(), (QSizeF(logical.size()) * screen->devicePixelRatio()).toSize());
}

QRect Grabber::virtualDesktop()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QRect rect;
    if (screens.size() < 2) {
        if (QScreen *primary = QGuiApplication::primaryScreen())
            rect = deviceGeometry(primary);
    } else {
        for (QScreen *screen : screens)
            rect |= deviceGeometry(screen);
    }
    return rect;
}

void Grabber::grabFullScreen()
{
    // The last picture, once nothing else holds it, lends its memory to the next one.
    picture = QPixmap();
    // The region overlay shows this picture under a live cursor of its own; one drawn in
    // would be frozen into the region.
    picture = grabWith(virtualDesktop(), int(QGuiApplication::screens().size()),
                       cursor && captureMode != 1);
}

void Grabber::grabForegroundWindow()
{
    picture = QPixmap();
    if (!bounds) {
        // Where the window is not known, the system may let the user pick it.
        for (ICapture *backend : std::as_const(backends)) {
            if (backend->isAvailable() && backend->picksWindow()) {
                picture = backend->grabPickedWindow(cursor);
                failure = picture.isNull() ? backend->errorString() : QString();
                return;
            }
        }
    }
    // Without window bounds the whole desktop is the best guess.
    picture = grabWith(bounds ? bounds->foregroundWindowRect() : virtualDesktop(), 1, cursor);
}

void Grabber::showRegionGrab()
{
    if (overlay) {
        overlay->raise();
        overlay->activateWindow();
        return;
    }
    // The desktop is frozen before the overlay opens: a capture the system refused ends in
    // words, not on an overlay over a black picture.
    grabFullScreen();
    if (picture.isNull() && !failure.isEmpty()) {
        Q_EMIT failed(failure);
        return;
    }
    overlay = new RegionGrab(this);
    connect(overlay, &RegionGrab::regionGrabbed, this, &Grabber::regionGrabbed);
    connect(overlay, &RegionGrab::regionUpdated, this, &Grabber::regionUpdated);
}

void Grabber::emitReady()
{
    // A capture the system refused ends here; the user is told why.
    if (picture.isNull() && !failure.isEmpty()) {
        Q_EMIT failed(failure);
        return;
    }
    Q_EMIT ready(UploadItemPtr(new ImageItem(captureMode, picture.toImage())));
}

void Grabber::regionGrabbed(const QPixmap &pixmap)
{
    // A null picture means the user cancelled the selection.
    if (pixmap.isNull()) {
        Q_EMIT cancelled();
        return;
    }
    picture = pixmap;
    emitReady();
}

void Grabber::regionUpdated(const QRect &rect)
{
    lastRegion = rect;
}

QPixmap Grabber::grabWith(const QRect &rect, int screens, bool withCursor)
{
    failure.clear();
    for (ICapture *backend : backends) {
        const QPixmap pixmap = backend->grab(0, rect, screens, withCursor);
        if (!pixmap.isNull())
            return pixmap;
        if (failure.isEmpty())
            failure = backend->errorString();
    }
    return QPixmap();
}
