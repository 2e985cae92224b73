/*
 * Shows a frozen picture of the desktop in a top-level window and lets the user draw, move and
 * resize a selection on it. The constructor only sets window attributes. init() runs from the
 * event loop: it copies the Grabber's last pixmap, sizes the window over the desktop, takes the
 * keyboard and paints a first frame straight into the backing store. All selection geometry is in
 * device pixels of that picture: mouse positions are scaled in by ratio, and repaint regions are
 * scaled back out by updateDevice(). The static helpers are pure rectangle arithmetic on a window
 * size. takeSnapshot() and Escape emit regionUpdated() and then regionGrabbed() (a null pixmap on
 * Escape) and close, which deletes the widget.
 */
#include "capture/RegionGrab.h"

#include "capture/Grabber.h"
#include "platform/MemoryPages.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <utility>

namespace {

// Another client may hold the keyboard for a moment (a hotkey still down, a menu).
constexpr int KeyboardGrabAttempts = 40;
// With 40 attempts, the retries last at most about two seconds.
constexpr int KeyboardGrabRetryMs = 50;
// The number of horizontal strips paintFirstFrame() paints and flushes one after another.
constexpr int FirstFrameBands = 16;
// Used both to measure the help text in helpPlace() and to draw it in paint(), so the box and the
// wrapped text agree.
constexpr int HelpFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

QSize measure(const QFont &font, const QString &text)
{
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, 0xffff, 0xffff), Qt::AlignLeft | Qt::AlignTop, text)
        .size();
}

// The outer `line` pixel rows and columns of `rect` in one colour, the inside in another.
void drawBox(QPainter &painter, const QRect &rect, const QColor &outline,
             const QColor &fill = QColor(), int line = 1)
{
    const QRect inside = rect.adjusted(line, line, -line, -line);
    for (const QRect &part : QRegion(rect).subtracted(QRegion(inside)))
        painter.fillRect(part, outline);
    if (fill.isValid() && inside.isValid())
        painter.fillRect(inside, fill);
}

Qt::CursorShape cursorFor(RegionGrab::Handle handle)
{
    switch (handle) {
    case RegionGrab::TopLeft:
    case RegionGrab::BottomRight:
        return Qt::SizeFDiagCursor;
    case RegionGrab::TopRight:
    case RegionGrab::BottomLeft:
        return Qt::SizeBDiagCursor;
    case RegionGrab::LeftMiddle:
    case RegionGrab::RightMiddle:
        return Qt::SizeHorCursor;
    case RegionGrab::TopMiddle:
    case RegionGrab::BottomMiddle:
        return Qt::SizeVerCursor;
    case RegionGrab::NoHandle:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace

// The window has no parent. init() is queued with a zero timer, so it runs from the event loop
// after the constructor returns.
RegionGrab::RegionGrab(Grabber *grabber)
    : QWidget(nullptr,
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      grabber(grabber)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Every pixel is painted from the frozen picture; clearing first would only cost time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Hovering must update the cursor over handles even with no button held.
    setMouseTracking(true);
    QTimer::singleShot(0, this, &RegionGrab::init);
}

RegionGrab::~RegionGrab() = default;

// Swaps the edges so that left ≤ right and top ≤ bottom. A rectangle from (10,5) to (2,8) becomes
// (2,5)–(10,8).
QRect RegionGrab::normalised(const QRect &rect)
{
    int x1 = rect.left();
    int x2 = rect.right();
    int y1 = rect.top();
    int y2 = rect.bottom();
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// Limits each coordinate to 0 … size − 1. In a window 1920 wide, x 2000 becomes 1919 and x −5
// becomes 0.
QPoint RegionGrab::clampedInto(const QPoint &point, const QSize &window)
{
    return QPoint(qBound(0, point.x(), window.width() - 1),
                  qBound(0, point.y(), window.height() - 1));
}

// Dragging from (100,100) to (40,300) gives (40,100)–(100,300), which is 61 by 201 pixels
// inclusive.
QRect RegionGrab::created(const QPoint &start, const QPoint &pointer, const QSize &window)
{
    return normalised(QRect(clampedInto(start, window), clampedInto(pointer, window)));
}

// The selection keeps the size it had at drag start and is shifted by the total offset, clamped to
// stay inside. In a window 1000 wide, a 150-wide selection at x 800 moved by +100 stops at x 850.
// A selection larger than the window is left as it is.
QRect RegionGrab::moved(const QRect &current, const QRect &start, const QPoint &offset,
                        const QSize &window)
{
    if (start.width() > window.width() || start.height() > window.height())
        return current;
    const QPoint corner = start.topLeft() + offset;
    return QRect(QPoint(qBound(0, corner.x(), window.width() - start.width()),
                        qBound(0, corner.y(), window.height() - start.height())),
                 start.size());
}

// Each handle moves only its own edges by the offset. normalise() then flips a rectangle whose
// edge was dragged past the opposite one, so resizing can turn the selection inside out.
QRect RegionGrab::resized(const QRect &start, Handle handle, const QPoint &offset,
                          const QSize &window)
{
    QRect rect = start;
    if (handle == TopLeft || handle == TopMiddle || handle == TopRight)
        rect.setTop(rect.top() + offset.y());
    if (handle == TopLeft || handle == LeftMiddle || handle == BottomLeft)
        rect.setLeft(rect.left() + offset.x());
    if (handle == BottomLeft || handle == BottomMiddle || handle == BottomRight)
        rect.setBottom(rect.bottom() + offset.y());
    if (handle == TopRight || handle == RightMiddle || handle == BottomRight)
        rect.setRight(rect.right() + offset.x());
    return normalised(
        QRect(clampedInto(rect.topLeft(), window), clampedInto(rect.bottomRight(), window)));
}

// A null selection stays null. A clamped selection narrower or shorter than 2 pixels is dropped.
QRect RegionGrab::fittedInto(const QRect &selection, const QSize &window)
{
    if (selection.isNull())
        return QRect();
    const QRect rect = normalised(QRect(clampedInto(selection.topLeft(), window),
                                        clampedInto(selection.bottomRight(), window)));
    return rect.width() >= 2 && rect.height() >= 2 ? rect : QRect();
}

// The index of each square must equal the Handle value handleAt() casts it to: the four corners
// first, then left, top, right and bottom middles. Example: a 100x50 selection at the origin with
// size 8 gives right 92, bottom 42, middleX 46 and middleY 21.
QList<QRect> RegionGrab::handleRects(const QRect &selection, int size)
{
    const int x1 = selection.left();
    const int y1 = selection.top();
    const int right = selection.right() - size + 1;
    const int bottom = selection.bottom() - size + 1;
    const int middleX = x1 + selection.width() / 2 - size / 2;
    const int middleY = y1 + selection.height() / 2 - size / 2;
    const QSize square(size, size);
    return {QRect(QPoint(x1, y1), square),         QRect(QPoint(right, y1), square),
            QRect(QPoint(x1, bottom), square),     QRect(QPoint(right, bottom), square),
            QRect(QPoint(x1, middleY), square),    QRect(QPoint(middleX, y1), square),
            QRect(QPoint(right, middleY), square), QRect(QPoint(middleX, bottom), square)};
}

// The first matching square wins, so where squares overlap on a tiny selection the corners take
// precedence.
RegionGrab::Handle RegionGrab::handleAt(const QRect &selection, const QPoint &point, int size)
{
    if (selection.isNull())
        return NoHandle;
    const QList<QRect> handles = handleRects(selection, size);
    for (int i = 0; i < handles.size(); ++i)
        if (handles.at(i).contains(point))
            return Handle(i);
    return NoHandle;
}

// The label's places are tried in order: centred inside the selection (only above 100 pixels each
// way, with room past the handles), above its top-left, left of it, below its bottom-right, and
// right of it. If none fits, the label stays at the window's origin. The box reaches 4 pixels left
// of the text, and the text sits 2 pixels in from the box edge.
RegionGrab::Label RegionGrab::sizeLabel(const QRect &selection, const QSize &text,
                                        const QSize &window, int handleSize)
{
    const int tw = text.width();
    const int th = text.height();
    const int x1 = selection.left();
    const int y1 = selection.top();
    const int x2 = selection.right();
    const int y2 = selection.bottom();
    QRect textRect(QPoint(0, 0), text);
    QRect box = textRect.adjusted(-4, 0, 0, 0);
    if (tw < selection.width() - 2 * handleSize && th < selection.height() - 2 * handleSize &&
        selection.width() > 100 && selection.height() > 100) {
        box.moveCenter(selection.center());
        textRect.moveCenter(selection.center());
    } else if (th < y1 - 3 && x1 + tw < window.width() - 1) {
        box.moveBottomLeft(QPoint(x1, y1 - 3));
        textRect.moveBottomLeft(QPoint(x1 + 2, y1 - 3));
    } else if (tw < x1 - 3) {
        box.moveTopRight(QPoint(x1 - 3, y1));
        textRect.moveTopRight(QPoint(x1 - 5, y1));
    } else if (y2 + th + 3 < window.height() - 1 && x2 > tw) {
        box.moveTopRight(QPoint(x2, y2 + 3));
        textRect.moveTopRight(QPoint(x2 - 2, y2 + 3));
    } else if (x2 + tw + 3 < window.width()) {
        box.moveBottomLeft(QPoint(x2 + 3, y2));
        textRect.moveBottomLeft(QPoint(x2 + 5, y2));
    }
    return {box, textRect};
}

// With unit 2, the box grows by 8 pixels left, top and bottom, and by 16 on the right.
QRect RegionGrab::helpBox(const QRect &text, int unit)
{
    return text.adjusted(-4 * unit, -4 * unit, 8 * unit, 4 * unit);
}

void RegionGrab::init()
{
    // Without a grabber, frozen stays null and paint() fills black.
    if (grabber) {
        frozen = grabber->pixmap();
        // With ratio 1, copying and drawing the picture use its raw device-pixel coordinates.
        frozen.setDevicePixelRatio(1);
    }
    const QScreen *primary = QGuiApplication::primaryScreen();
    // Everything inside is worked out in device pixels, the picture's own; the window is
    // placed in the toolkit's logical pixels, which are device pixels over the ratio of the
    // screen the window belongs to. One window covers screens of every ratio that way.
    QRect desktop = QGuiApplication::screens().size() < 2 ? QRect(QPoint(0, 0), frozen.size())
                                                          : Grabber::virtualDesktop();
    // The ratio comes from the screen holding the desktop's top-left corner; if several hold it,
    // the last one wins.
    const QScreen *origin = primary;
    for (const QScreen *screen : QGuiApplication::screens())
        if (Grabber::deviceGeometry(screen).contains(desktop.topLeft()))
            origin = screen;
    ratio = origin ? origin->devicePixelRatio() : 1.0;
    // Without a picture the window still has to cover the screen, so it can be cancelled.
    if (desktop.isEmpty() && primary) {
        ratio = primary->devicePixelRatio();
        // This is the logical geometry of the primary screen, since there is no picture to size
        // from.
        setGeometry(primary->geometry());
    } else {
        // The toolkit settles the window's screen from its logical place, which depends on
        // the ratio assumed: follow it once if it chose another screen.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The origin is kept as a device coordinate and the size is divided by ratio. For
            // example, 3840x2160 at ratio 2 becomes 1920x1080.
            setGeometry(QRect(desktop.topLeft(), (QSizeF(desktop.size()) / ratio).toSize()));
            // Creates the native window, so windowHandle() is not null and reports the ratio the
            // toolkit actually chose.
            winId();
            const qreal actual = windowHandle()->devicePixelRatio();
            if (qFuzzyCompare(actual, ratio))
                break;
            ratio = actual;
        }
    }
    labelFont = QToolTip::font();
    // The painter works in device pixels, so the font grows with the ratio: 12 pixels at 1.5
    // become 18.
    labelFont.setPixelSize(qMax(1, qRound(QFontInfo(labelFont).pixelSize() * ratio)));
    handleSize = qRound(DefaultHandleSize * ratio);
    setCursor(Qt::CrossCursor);
    // Where the compositor places every window (the toolkit's Wayland platform), only a
    // full-screen one covers the screen, panels included.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        showFullScreen();
    else
        show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    // The window manager does not give focus to a window it does not manage.
    grabKeyboard();
    // grabKeyboard() may fail while another client holds the keyboard; this retries it on a timer.
    holdKeyboard();
    // Paints at once from init() instead of waiting for the first paint event.
    paintFirstFrame();
}

void RegionGrab::takeSnapshot()
{
    // With no selection the overlay just closes and emits nothing.
    if (!selected.isNull() && selected.right() >= selected.left() &&
        selected.bottom() >= selected.top()) {
        // Set before emitting, so paintEvent() draws nothing more after the picture has been
        // handed on.
        accepted = true;
        Q_EMIT regionUpdated(selected);
        Q_EMIT regionGrabbed(frozen.copy(selected));
    }
    close();
}

QString RegionGrab::helpText() const
{
    return tr("Drag over a region to capture it: it is taken when you let go of the mouse. "
              "Hold Shift while letting go to adjust it first, then press Enter or double "
              "click. Press Esc to cancel.");
}

QString RegionGrab::sizeText() const
{
    // For example "640x480", in device pixels.
    return QStringLiteral("%1x%2").arg(selected.width()).arg(selected.height());
}

QRect RegionGrab::helpPlace() const
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return QRect();
    const int margin = qRound(20 * ratio);
    // The primary screen's device rectangle moved into window coordinates, with a margin that
    // scales with ratio (20 pixels at ratio 1).
    const QRect area = Grabber::deviceGeometry(primary)
                           .translated(-geometry().topLeft())
                           .adjusted(margin, margin, -margin, -margin);
    // A few lines of a readable width rather than one across the screen.
    const QFontMetrics metrics(labelFont);
    // The column is at most 72 average characters wide, centred on the screen.
    const int width = qMin(area.width(), metrics.averageCharWidth() * 72);
    const QRect column(area.center().x() - width / 2, area.top(), width, area.height());
    return helpBox(metrics.boundingRect(column, HelpFlags, helpText()), lineWidth());
}

// Everything that is drawn over the picture and can move with the selection: a ring one handle
// size wide and the size label. Both are needed before and after each change.
QRegion RegionGrab::decorations() const
{
    if (selected.isNull())
        return QRegion();
    // Frame and handles lie within one handle size of the edges.
    QRegion region = QRegion(selected).subtracted(
        QRegion(selected.adjusted(handleSize, handleSize, -handleSize, -handleSize)));
    // Glyphs may reach a pixel past their measured box.
    region += sizeLabel(selected, measure(labelFont, sizeText()), deviceSize(), handleSize)
                  .box.adjusted(-2, -2, 2, 2);
    return region;
}

// Example: widening a 100x100 selection to 110x100 repaints a 10x100 strip, plus the old and new
// frames, handles and labels.
void RegionGrab::setSelection(const QRect &rect)
{
    if (rect == selected)
        return;
    QRegion dirty = decorations();
    // Only where the selection changed does the dimming change.
    dirty += QRegion(selected).xored(QRegion(rect));
    selected = rect;
    dirty += decorations();
    updateDevice(dirty);
}

QSize RegionGrab::deviceSize() const
{
    return (QSizeF(size()) * ratio).toSize();
}

QPoint RegionGrab::devicePoint(const QPointF &logical) const
{
    return (logical * ratio).toPoint();
}

// At least 1; ratio 1.25 gives 1 and ratio 2 gives 2.
int RegionGrab::lineWidth() const
{
    return qMax(1, qRound(ratio));
}

void RegionGrab::updateDevice(const QRegion &region)
{
    // Whole logical pixels around every device rectangle, so no edge is left unpainted.
    QRegion logical;
    // Each device rectangle is divided by the ratio, rounded outward to whole logical pixels and
    // grown by one more.
    for (const QRect &rect : region)
        logical += QRectF(QPointF(rect.topLeft()) / ratio, QSizeF(rect.size()) / ratio)
                       .toAlignedRect()
                       .adjusted(-1, -1, 1, 1);
    update(logical);
}

// Stores the hovered handle in active and shows a resize cursor there, an open hand elsewhere
// inside the selection, and a cross outside it.
void RegionGrab::updateCursor(const QPoint &pos)
{
    if (selected.isNull())
        return;
    active = handleAt(selected, pos, handleSize);
    if (active != NoHandle)
        setCursor(cursorFor(active));
    else
        setCursor(selected.contains(pos) ? Qt::OpenHandCursor : Qt::CrossCursor);
}

void RegionGrab::holdKeyboard()
{
    QWindow *window = windowHandle();
    // Stops when the grab succeeds, when the window is hidden or has no handle, or after
    // KeyboardGrabAttempts tries.
    if (!isVisible() || !window || window->setKeyboardGrabEnabled(true) ||
        ++keyboardGrabTries >= KeyboardGrabAttempts)
        return;
    QTimer::singleShot(KeyboardGrabRetryMs, this, &RegionGrab::holdKeyboard);
}

void RegionGrab::paintEvent(QPaintEvent *event)
{
    // After a snapshot nothing is painted, so the frame or handles never appear again before the
    // window closes.
    if (accepted)
        return;
    QPainter painter(this);
    paint(painter, event->region());
}

// Each strip is painted and flushed on its own, so the frozen desktop appears at once without a
// paint event. The first strip also hands the whole image buffer to MemoryPages::populate().
void RegionGrab::paintFirstFrame()
{
    QBackingStore *store = backingStore();
    if (!store || !windowHandle())
        return;
    store->resize(size());
    const int bands = FirstFrameBands;
    for (int i = 0; i < bands; ++i) {
        // Integer division splits the height evenly: 1080 pixels in 16 strips give tops 0, 67, 135
        // and so on.
        const int top = height() * i / bands;
        const QRect band(0, top, width(), height() * (i + 1) / bands - top);
        store->beginPaint(band);
        // The buffer exists only once painting has begun (on Wayland, say).
        const QPaintDevice *device = store->paintDevice();
        if (i == 0 && device && device->devType() == QInternal::Image) {
            const auto *image = static_cast<const QImage *>(device);
            MemoryPages::populate(image->constBits(), image->sizeInBytes());
        }
        {
            QPainter painter(store->paintDevice());
            painter.setClipRect(band);
            paint(painter, band);
        }
        store->endPaint();
        store->flush(band);
    }
}

void RegionGrab::paint(QPainter &painter, const QRegion &logicalDirty)
{
    // One unit of the painter is one device pixel.
    painter.scale(1 / ratio, 1 / ratio);
    QRegion dirty;
    // The logical dirty area is scaled to device pixels and clipped to the window before anything
    // is drawn.
    for (const QRect &rect : logicalDirty)
        dirty += QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio)
                     .toAlignedRect()
                     .intersected(QRect(QPoint(0, 0), deviceSize()));
    const int line = lineWidth();
    for (const QRect &rect : dirty) {
        if (frozen.isNull())
            painter.fillRect(rect, Qt::black);
        else
            painter.drawPixmap(rect, frozen, rect);
    }
    // Everything outside the selection is darkened with a translucent black; without a selection
    // the whole dirty area is.
    const QRegion dimmed = selected.isNull() ? dirty : dirty.subtracted(QRegion(selected));
    const QColor shade(0, 0, 0, 100);
    for (const QRect &rect : dimmed)
        painter.fillRect(rect, shade);

    const QPalette palette = QToolTip::palette();
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    highlight.setAlpha(160);
    QColor handleInside = highlight;
    handleInside.setAlpha(60);
    painter.setFont(labelFont);

    if (!selected.isNull())
        drawBox(painter, selected, highlight, QColor(), line);

    if (outsideHelp) {
        // Recomputed on every paint, so mouseMoveEvent() always tests the current place.
        helpArea = helpPlace();
        // The help box is shown only while the pointer is outside it, so the user can see what
        // lies beneath.
        if (dirty.intersects(helpArea)) {
            drawBox(painter, helpArea, text, base, line);
            painter.setPen(text);
            const int inset = 3 * line;
            painter.drawText(helpArea.adjusted(inset, inset, -inset, -inset), HelpFlags,
                             helpText());
        }
    }

    if (selected.isNull())
        return;
    const QString size = sizeText();
    const Label label = sizeLabel(selected, measure(labelFont, size), deviceSize(), handleSize);
    drawBox(painter, label.box, text, base, line);
    painter.setPen(text);
    painter.drawText(label.text, Qt::AlignLeft | Qt::AlignTop, size);

    // While dragging a selection no bigger than two handles, the handles are left out so they do
    // not hide it.
    if (pressed && (selected.width() <= 2 * handleSize || selected.height() <= 2 * handleSize))
        return;
    for (const QRect &handle : handleRects(selected, handleSize))
        drawBox(painter, handle, highlight, handleInside, line);
}

void RegionGrab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // After a resize the selection is clamped into the new device size, or dropped if it no longer
    // fits.
    selected = fittedInto(selected, deviceSize());
}

void RegionGrab::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = devicePoint(event->position());
    if (event->button() == Qt::LeftButton) {
        pressed = true;
        dragStart = pos;
        selectedAtDragStart = selected;
        // A press inside the selection moves or resizes it; a press outside starts a new one.
        if (selected.contains(pos)) {
            // The same handle hovering would have found; a press may come without a move.
            active = handleAt(selected, pos, handleSize);
            setCursor(Qt::ClosedHandCursor);
            // Repaints the decorations, since pressed now hides the handles of a small selection.
            updateDevice(decorations());
        } else {
            creating = true;
            active = NoHandle;
            setSelection(QRect());
        }
    } else if (event->button() == Qt::RightButton) {
        creating = false;
        active = NoHandle;
        setSelection(QRect());
        setCursor(Qt::CrossCursor);
    }
}

void RegionGrab::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = devicePoint(event->position());
    // Entering or leaving the help box repaints it, so it hides under the pointer and comes back
    // afterwards.
    const bool outside = !helpArea.contains(pos);
    if (outside != outsideHelp) {
        outsideHelp = outside;
        updateDevice(helpArea);
    }
    if (!pressed) {
        updateCursor(pos);
        return;
    }
    // The offset is always from the press and is applied to the selection as it was then, so moves
    // do not add up rounding.
    const QPoint offset = pos - dragStart;
    if (creating)
        setSelection(created(dragStart, pos, deviceSize()));
    else if (active == NoHandle)
        setSelection(moved(selected, selectedAtDragStart, offset, deviceSize()));
    else
        setSelection(resized(selectedAtDragStart, active, offset, deviceSize()));
}

void RegionGrab::mouseReleaseEvent(QMouseEvent *event)
{
    // The right button only ends any drag; the selection was already dropped on press.
    if (event->button() == Qt::RightButton) {
        pressed = false;
        creating = false;
        return;
    }
    // A release whose press went to another window (the tray icon) is not ours.
    if (event->button() != Qt::LeftButton || !pressed)
        return;
    pressed = false;
    creating = false;
    if (active == NoHandle && selected.contains(devicePoint(event->position())))
        setCursor(Qt::OpenHandCursor);
    // pressed is now false, so handles hidden during the drag come back.
    updateDevice(decorations());
    // Only Shift alone keeps the overlay open for adjusting; any other modifiers take the
    // snapshot.
    if (event->modifiers() != Qt::ShiftModifier)
        takeSnapshot();
}

void RegionGrab::mouseDoubleClickEvent(QMouseEvent *)
{
    // Goes through the same check as Enter, so a double click with no selection just closes.
    takeSnapshot();
}

void RegionGrab::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        takeSnapshot();
        break;
    case Qt::Key_Escape:
        // Escape reports the current selection and a null pixmap, then closes.
        Q_EMIT regionUpdated(selected);
        Q_EMIT regionGrabbed(QPixmap());
        close();
        break;
    default:
        // Other keys are left to default handling.
        event->ignore();
    }
}

void RegionGrab::hideEvent(QHideEvent *event)
{
    // Releases the keyboard taken by grabKeyboard() in init(), whichever way the overlay goes
    // away.
    releaseKeyboard();
    QWidget::hideEvent(event);
}
