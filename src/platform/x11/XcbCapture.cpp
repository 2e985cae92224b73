/*
 * Captures screen areas under X11 from the root window over an XCB connection into 32-bit RGB
 * images. The constructor probes once whether root pixels are XRGB words in host order, whether a
 * shared-memory segment can be used, and whether XFixes can supply the cursor. grab copies the
 * visible part of an area through a reusable shared-memory segment or, failing that, a plain
 * GetImage reply, makes every pixel opaque, may draw the cursor, and keeps the image for reuse by
 * the next call of the same size. warmUp prepares that buffer and segment ahead of time.
 */
#include "platform/x11/XcbCapture.h"

#include "platform/MemoryPages.h"

#include <QPainter>
#include <QThreadPool>

#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

namespace {

bool hasXrgbPixels(xcb_connection_t *c, const xcb_screen_t *screen)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    // The server's pixel bytes must be in host order for the words to be read directly.
    const int hostOrder =
        Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != hostOrder)
        return false;
    bool wordPixels = false;
    // The pixmap format of the root depth must store each pixel in a whole 32-bit word and pad
    // rows to words; the last matching entry decides.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == screen->root_depth)
            wordPixels = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    if (!wordPixels)
        return false;
    // The root visual must then place red, green and blue in the bytes QImage's RGB32 expects; a
    // root visual that is not found gives false.
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                return v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                       v.data->blue_mask == 0xff;
    return false;
}

bool extensionPresent(xcb_connection_t *c, xcb_extension_t *extension)
{
    const xcb_query_extension_reply_t *data = xcb_get_extension_data(c, extension);
    return data && data->present;
}

// The one copy from the server's buffer into the image; X leaves the top byte undefined.
void copyOpaque(const uchar *source, int sourceStride, QImage &image, const QPoint &at,
                const QSize &size)
{
    uchar *target = image.bits();
    const qsizetype targetStride = image.bytesPerLine();
    for (int y = 0; y < size.height(); ++y) {
        const auto *__restrict from =
            reinterpret_cast<const quint32 *>(source + qsizetype(y) * sourceStride);
        auto *__restrict to =
            reinterpret_cast<quint32 *>(target + (at.y() + y) * targetStride) + at.x();
        // Sets the undefined top byte, so a source word 0x00123456 becomes 0xff123456.
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[x] | 0xff000000u;
    }
}

} // namespace

XcbCapture::XcbCapture()
{
    // Without a connection nothing is probed.
    if (!x.isValid())
        return;
    xcb_connection_t *c = x.get();
    xrgbPixels = hasXrgbPixels(c, x.rootScreen());

    // Shared memory works only when client and server run on the same machine.
    if (x.isLocal() && extensionPresent(c, &xcb_shm_id)) {
        xcb_shm_query_version_reply_t *version =
            xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
        shmUsable = version != nullptr;
        free(version);
    }
    if (extensionPresent(c, &xcb_xfixes_id)) {
        // The version must be negotiated before any other XFixes request.
        xcb_xfixes_query_version_reply_t *version = xcb_xfixes_query_version_reply(
            c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr);
        xfixesUsable = version && version->major_version >= 1;
        free(version);
    }
}

XcbCapture::~XcbCapture()
{
    releaseSegment();
}

bool XcbCapture::isAvailable() const
{
    return x.isValid() && xrgbPixels;
}

QPixmap XcbCapture::grab(WId window, const QRect &rect, int screens, bool cursor)
{
    // The area comes from rect alone; the screen count plays no part.
    Q_UNUSED(screens)
    // Other pixel layouts are left to the toolkit's grab, the next back-end.
    if (!isAvailable() || rect.isEmpty())
        return QPixmap();
    xcb_connection_t *c = x.get();

    QPoint origin = rect.topLeft();
    // A rectangle relative to a window is turned into root coordinates; window 0 or the root
    // itself means it already is in them.
    if (window != 0 && window != x.root()) {
        xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
            c,
            xcb_translate_coordinates(c, xcb_window_t(window), x.root(), qint16(rect.x()),
                                      qint16(rect.y())),
            nullptr);
        if (!reply)
            return QPixmap();
        origin = QPoint(reply->dst_x, reply->dst_y);
        free(reply);
    }
    // The root window holds every screen; what lies outside it stays black.
    const QRect area(origin, rect.size());
    // For example, an area at (-100,0) sized 300x200 on a 1920x1080 root keeps (0,0) sized 200x200
    // visible.
    const QRect visible = area.intersected(x.rootGeometry());
    if (visible.isEmpty())
        return QPixmap();

    QImage image = takeBuffer(area.size());
    if (image.isNull())
        return QPixmap();
    // Only when part of the area is off the root does the image need clearing; otherwise every
    // pixel is overwritten.
    if (visible != area)
        image.fill(Qt::black);
    // Where the visible part starts inside the image: (100,0) in the example above.
    const QPoint at = visible.topLeft() - area.topLeft();
    // Shared memory is tried first when usable, and its failure falls through to GetImage.
    if (!(shmUsable && copyThroughShm(visible, image, at)) &&
        !copyThroughGetImage(visible, image, at))
        return QPixmap();
    // The cursor is placed relative to the area's origin on the root.
    if (cursor && xfixesUsable)
        drawCursor(image, area.topLeft());
    // A second handle is kept so that takeBuffer can reuse the memory once no other holder shares
    // it.
    buffer = image;
    return QPixmap::fromImage(std::move(image));
}

void XcbCapture::warmUp(const QSize &size)
{
    if (!isAvailable() || size.isEmpty())
        return;
    QImage image = takeBuffer(size);
    // For a 1920x1080 size this reserves 8294400 bytes, four per pixel.
    if (shmUsable)
        reserveSegment(qsizetype(size.width()) * 4 * size.height());
    buffer = image;
    // The pages are mapped in on a pool thread; the copy it holds only delays reuse until
    // then. The segment stays attached for the back-end's lifetime.
    const uchar *segmentPages = segmentData;
    const qsizetype segmentBytes = segmentSize;
    QThreadPool::globalInstance()->start([image, segmentPages, segmentBytes] {
        MemoryPages::populate(image.constBits(), image.sizeInBytes());
        MemoryPages::populate(segmentPages, segmentBytes);
    });
}

QImage XcbCapture::takeBuffer(const QSize &size)
{
    // Writing to an image that a capture item still shares would copy it; a new one is
    // then as cheap.
    if (buffer.size() == size && buffer.isDetached())
        return std::exchange(buffer, QImage());
    buffer = QImage();
    return QImage(size, QImage::Format_RGB32);
}

bool XcbCapture::copyThroughShm(const QRect &area, QImage &image, const QPoint &at)
{
    // Tightly packed rows of four bytes per pixel, so 200 pixels wide is 800 bytes per row.
    const qsizetype stride = qsizetype(area.width()) * 4;
    if (!reserveSegment(stride * area.height()))
        return false;
    xcb_connection_t *c = x.get();
    xcb_generic_error_t *error = nullptr;
    xcb_shm_get_image_reply_t *reply = xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, x.root(), qint16(area.x()), qint16(area.y()), quint16(area.width()),
                          quint16(area.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
        &error);
    // Any error is discarded; a missing reply alone marks failure and lets GetImage try.
    free(error);
    if (!reply)
        return false;
    free(reply);
    copyOpaque(segmentData, int(stride), image, at, area.size());
    return true;
}

bool XcbCapture::copyThroughGetImage(const QRect &area, QImage &image, const QPoint &at)
{
    xcb_connection_t *c = x.get();
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), qint16(area.x()), qint16(area.y()),
                      quint16(area.width()), quint16(area.height()), ~0u),
        nullptr);
    if (!reply)
        return false;
    const int stride = area.width() * 4;
    // A reply shorter than the packed rows would overrun the read, so it counts as failure.
    const bool complete = xcb_get_image_data_length(reply) >= qsizetype(stride) * area.height();
    if (complete)
        copyOpaque(xcb_get_image_data(reply), stride, image, at, area.size());
    free(reply);
    return complete;
}

bool XcbCapture::reserveSegment(qsizetype bytes)
{
    // Reused while big enough: creating and attaching a segment costs more than the copy.
    if (segmentData && segmentSize >= bytes)
        return true;
    releaseSegment();
    // A private segment readable and writable only by this user; the server attaches it by id.
    const int id = shmget(IPC_PRIVATE, size_t(bytes), IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void *data = shmat(id, nullptr, 0);
    // shmat signals failure with (void *)-1, not null, and the unused segment is removed at once.
    if (data == reinterpret_cast<void *>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    xcb_connection_t *c = x.get();
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    xcb_generic_error_t *error = xcb_request_check(c, xcb_shm_attach_checked(c, seg, id, 0));
    // Marked for removal now, so it goes away with the last detach even after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        // The server cannot see our memory: never try again.
        free(error);
        shmdt(data);
        shmUsable = false;
        return false;
    }
    // Only a fully attached segment is recorded, so a non-null segmentData always means the server
    // has attached it.
    segment = seg;
    segmentData = static_cast<uchar *>(data);
    segmentSize = bytes;
    return true;
}

void XcbCapture::releaseSegment()
{
    if (!segmentData)
        return;
    // The server side is detached only while a connection exists; the local mapping is released
    // either way.
    if (x.isValid()) {
        xcb_shm_detach(x.get(), segment);
        xcb_flush(x.get());
    }
    shmdt(segmentData);
    segment = 0;
    segmentData = nullptr;
    segmentSize = 0;
}

void XcbCapture::drawCursor(QImage &image, const QPoint &origin)
{
    xcb_connection_t *c = x.get();
    xcb_xfixes_get_cursor_image_reply_t *reply =
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
    if (!reply)
        return;
    // A hidden cursor is fully transparent (or empty) and leaves no mark.
    if (reply->width > 0 && reply->height > 0) {
        const QImage shape(
            reinterpret_cast<const uchar *>(xcb_xfixes_get_cursor_image_cursor_image(reply)),
            reply->width, reply->height, reply->width * 4, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // Cursor position minus hotspot is the shape's top-left on the root, then shifted into the
        // capture: cursor at (500,400), hotspot (5,5) and origin (100,100) draw at (395,295).
        painter.drawImage(QPoint(reply->x - reply->xhot, reply->y - reply->yhot) - origin, shape);
    }
    free(reply);
}
