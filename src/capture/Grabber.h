#pragma once

#include "app/UploadItem.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>

class ICapture;
class IWindowBounds;
class QScreen;
class RegionGrab;

// Turns capture requests into image items: the whole desktop, the foreground window, or a
// region chosen on the overlay. Back-ends are tried in order until one delivers pixels.
class Grabber : public QObject
{
    Q_OBJECT
public:
    // The platform's back-end first, the toolkit's grab second.
    explicit Grabber(QObject *parent = nullptr);
    // Takes ownership of the back-ends, tried in the given order.
    Grabber(const QList<ICapture *> &backends, QObject *parent = nullptr);
    ~Grabber() override;

    // Whether full-screen and window captures show the mouse cursor; region captures never do.
    bool captureCursor() const { return cursor; }
    void setCaptureCursor(bool on) { cursor = on; }
    // 0 full screen, 1 region, 2 active window; becomes the kind of the next item.
    int mode() const { return captureMode; }
    void setMode(int mode) { captureMode = mode; }
    // The last captured picture; null when every back-end failed.
    QPixmap pixmap() const { return picture; }
    // The last rectangle the region overlay reported.
    QRect region() const { return lastRegion; }

    // Captures are in device pixels, where the window system keeps its pixels: a screen's
    // logical rectangle keeps its origin and grows by the screen's device-pixel ratio.
    static QRect deviceGeometry(const QScreen *screen);
    // The primary screen, or with several screens the rectangle around them all, in
    // device pixels.
    static QRect virtualDesktop();

    void grabForegroundWindow();
    // Freezes the desktop and opens the region overlay on it; its item arrives later through
    // regionGrabbed(), or failed() at once when the system refused the capture. An overlay
    // that is still open is raised instead of opening a second one.
    void showRegionGrab();
    void emitReady();

Q_SIGNALS:
    void ready(UploadItemPtr item);
    // Every back-end failed and one said why: no item follows.
    void failed(const QString &message);
    // The user closed the region overlay without choosing a region.
    void cancelled();

public Q_SLOTS:
    void grabFullScreen();
    void regionGrabbed(const QPixmap &pixmap);
    void regionUpdated(const QRect &rect);

private:
    void warmUp();
    QPixmap grabWith(const QRect &rect, int screens, bool withCursor);

    bool cursor = true;
    int captureMode = 0;
    QList<ICapture *> backends;
    IWindowBounds *bounds;
    QPixmap picture;
    QString failure;
    QRect lastRegion;
    QPointer<RegionGrab> overlay;
};
