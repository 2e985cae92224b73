#pragma once

#include <QGraphicsScene>
#include <QMap>
#include <QPen>
#include <QPixmap>

class EditorItem;
class QUndoStack;

// The annotation canvas: the capture as a picture at the origin and the items drawn over
// it. It owns the tool mode, the pen all tools draw with, one tool per drawing mode and the
// undo stack, and it renders the picture that is published, copied or saved.
class EditorScene : public QGraphicsScene
{
    Q_OBJECT
public:
    enum Mode
    {
        MoveMode = 0,
        RectangleMode = 1,
        EllipseMode = 2,
        LineMode = 3,
        ArrowMode = 4,
        PenMode = 5,
        TextMode = 6,
        BrushMode = 7,
        MarkerMode = 8,
        BlurMode = 9,
        CropMode = 10,
        PickerMode = 11
    };

    explicit EditorScene(QObject *parent = nullptr);
    ~EditorScene() override;

    // Loads the capture pixel for pixel, whatever its device-pixel ratio: a capture from a
    // high-density screen is edited and rendered at its full resolution. Forgets the history.
    void setImage(const QImage &image);
    // Replaces all content by one flattened picture (crop and its undo).
    void setPicture(const QPixmap &picture);

    int mode() const { return currentMode; }
    void setMode(int mode);

    // The pen every tool draws with; the window and the tools change it in place.
    QPen &pen() { return drawingPen; }
    QUndoStack *undoStack() const { return stack; }
    EditorItem *creator(int mode) const { return creators.value(mode); }

    // Renders the scene: with fit the scene rectangle first grows (for good) to hold every
    // item; a null source means the whole scene rectangle. Outside the picture is transparent.
    QPixmap renderToPixmap(bool fit, const QRectF &source = QRectF());
    // The opaque colour of the rendered picture at a scene position.
    QColor colorAt(const QPointF &scenePos);

    void setTextStyle(const QVariant &style);
    void finishTextEditing();
    // Flattens everything and crops it to the rectangle as one undo step that replaces the
    // whole history. A rectangle less than a pixel wide or high crops nothing (false).
    bool crop(const QRectF &rect);

public Q_SLOTS:
    void copy();
    void reload();
    void renderImage();

Q_SIGNALS:
    void colorAtCursorChanged(QColor color);
    void colorSelected(QColor color);
    void copied(QPixmap pixmap);
    void modeChanged(int mode);
    void rendered(QImage image);
    void saveRequest();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    int currentMode = MoveMode;
    QGraphicsItem *movingItem = nullptr;
    QMap<int, EditorItem *> creators;
    QPen drawingPen;
    QPointF pressPos;
    QUndoStack *stack;
};
