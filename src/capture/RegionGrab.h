#pragma once

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

class Grabber;
class QPainter;

// A window over the whole desktop showing a frozen picture of it, on which the user drags,
// moves and resizes a rectangle; the chosen part of the picture goes to the grabber. The
// window deletes itself when it closes.
class RegionGrab : public QWidget
{
    Q_OBJECT
public:
    // In the order the handles are searched when the pointer hovers over them.
    enum Handle
    {
        NoHandle = -1,
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight,
        LeftMiddle,
        TopMiddle,
        RightMiddle,
        BottomMiddle
    };
    static constexpr int DefaultHandleSize = 10;

    // Where the size label goes: its framed box and the rectangle its text is drawn in.
    struct Label
    {
        QRect box;
        QRect text;
    };

    // Shows itself on the next turn of the event loop.
    explicit RegionGrab(Grabber *grabber);
    ~RegionGrab() override;

    // In device pixels, as is the help tip's place.
    QRect selection() const { return selected; }
    Handle activeHandle() const { return active; }
    // Whether the help tip is drawn, and where it was drawn last (null before).
    bool isHelpShown() const { return outsideHelp; }
    QRect helpRect() const { return helpArea; }
    QPixmap frozenPicture() const { return frozen; }

    // The geometry of selecting, in the window's device pixels, for a window of that size.
    // Reversed edges swapped, so both corners stay inside.
    static QRect normalised(const QRect &rect);
    static QPoint clampedInto(const QPoint &point, const QSize &window);
    // The rectangle dragged from `start` to `pointer`.
    static QRect created(const QPoint &start, const QPoint &pointer, const QSize &window);
    // `start` moved by `offset` but kept inside; `current` when it cannot fit at all.
    static QRect moved(const QRect &current, const QRect &start, const QPoint &offset,
                       const QSize &window);
    // `start` with the edges of `handle` moved by `offset`; flips past the opposite edge.
    static QRect resized(const QRect &start, Handle handle, const QPoint &offset,
                         const QSize &window);
    // After the window changed size; null when too little of the selection remains.
    static QRect fittedInto(const QRect &selection, const QSize &window);
    // The eight handles in the order of Handle.
    static QList<QRect> handleRects(const QRect &selection, int size = DefaultHandleSize);
    static Handle handleAt(const QRect &selection, const QPoint &point,
                           int size = DefaultHandleSize);
    // The place of a label of `text` size for the selection: centred inside, above, left,
    // below, right, or at the window's corner, the first that fits.
    static Label sizeLabel(const QRect &selection, const QSize &text, const QSize &window,
                           int handleSize = DefaultHandleSize);
    // The framed box of the help tip around the measured text; `unit` scales its margins.
    static QRect helpBox(const QRect &text, int unit = 1);

Q_SIGNALS:
    // A null picture means the user cancelled.
    void regionGrabbed(const QPixmap &pixmap);
    void regionUpdated(const QRect &rect);

public Q_SLOTS:
    // Shows the desktop the grabber froze in a window over all of it.
    void init();
    // Hands over the selected part, if any, and closes.
    void takeSnapshot();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString helpText() const;
    QString sizeText() const;
    // Where the help tip goes: at the top of the primary screen.
    QRect helpPlace() const;
    // What is drawn over the picture because of the selection: frame, handles, label.
    QRegion decorations() const;
    void setSelection(const QRect &rect);
    // The window in device pixels, and an event's logical position there.
    QSize deviceSize() const;
    QPoint devicePoint(const QPointF &logical) const;
    // Frames are this many device pixels wide, so they stay visible at any ratio.
    int lineWidth() const;
    // Repaints the logical pixels covering a region of device pixels.
    void updateDevice(const QRegion &region);
    void updateCursor(const QPoint &pos);
    void holdKeyboard();
    // The buffer of a new window this size is fresh memory, slow to touch for the first
    // time: its pages are mapped in at once, and it is painted and sent in bands, so the
    // server copies one band while the next is painted.
    void paintFirstFrame();
    void paint(QPainter &painter, const QRegion &logicalDirty);

    bool accepted = false;
    bool pressed = false;
    bool creating = false;
    bool outsideHelp = true;
    int handleSize = DefaultHandleSize;
    qreal ratio = 1.0;
    QFont labelFont;
    QPointer<Grabber> grabber;
    QPixmap frozen;
    QPoint dragStart;
    QRect selected;
    QRect selectedAtDragStart;
    Handle active = NoHandle;
    QRect helpArea;
    int keyboardGrabTries = 0;
};
