/*
 * Holds the capture and the items drawn over it and turns input into tool actions. The constructor
 * maps each drawing mode to a tool; Move and Picker have none. A left press is routed by mode:
 * Move remembers the pressed top-level item and its position so the release can push a
 * MoveCommand, Picker emits the colour under the pointer, and any other mode asks its tool for an
 * undo command or, failing that, for the item itself. renderToPixmap serves publishing, copying,
 * cropping and the blur refresh.
 */
#include "editor/EditorScene.h"

#include "editor/ArrowCreator.h"
#include "editor/BlurCreator.h"
#include "editor/BrushCreator.h"
#include "editor/CropCreator.h"
#include "editor/EllipseCreator.h"
#include "editor/HighlightCreator.h"
#include "editor/LineCreator.h"
#include "editor/PenCreator.h"
#include "editor/RectangleCreator.h"
#include "editor/TextCreator.h"
#include "editor/commands/CropCommand.h"
#include "editor/commands/IItemCommand.h"
#include "editor/commands/MoveCommand.h"
#include "editor/items/BlurItem.h"
#include "editor/items/TextItem.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QUndoStack>
#include <QtMath>

// Starting pen; the brush draws with a rounded copy, and the window sets width and colour per tool
// when the mode changes.
EditorScene::EditorScene(QObject *parent)
    : QGraphicsScene(parent),
      drawingPen(EditorItem::defaultColor(), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
      stack(new QUndoStack(this))
{
    creators.insert(RectangleMode, new RectangleCreator);
    creators.insert(EllipseMode, new EllipseCreator);
    creators.insert(LineMode, new LineCreator);
    creators.insert(ArrowMode, new ArrowCreator);
    creators.insert(PenMode, new PenCreator);
    creators.insert(TextMode, new TextCreator);
    creators.insert(BrushMode, new BrushCreator);
    creators.insert(MarkerMode, new HighlightCreator);
    creators.insert(BlurMode, new BlurCreator);
    creators.insert(CropMode, new CropCreator);

    // A drag whose item an undo or redo takes away (or a crop destroys) is not recorded.
    connect(stack, &QUndoStack::indexChanged, this, [this] { movingItem = nullptr; });
}

EditorScene::~EditorScene()
{
    // Undone items belong to their commands; the rest go with the scene.
    delete stack;
    clear();
    qDeleteAll(creators);
}

// Forcing ratio 1 makes the picture item as large as its pixel count: a 2880 by 1800 capture at
// ratio 2 covers 2880 by 1800 scene units, matching the scene rectangle taken from its pixel size.
void EditorScene::setImage(const QImage &image)
{
    QPixmap picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(1);
    stack->clear();
    setPicture(picture);
}

// The moving item is dropped before clear() deletes it, and the scene rectangle returns to the
// picture's size, losing any growth from earlier fitted renders.
void EditorScene::setPicture(const QPixmap &picture)
{
    movingItem = nullptr;
    clear();
    addPixmap(picture);
    setSceneRect(0, 0, picture.width(), picture.height());
}

// A repeated mode emits nothing, which ends the round trip when the window checks the mode's
// action and that action calls back here.
void EditorScene::setMode(int mode)
{
    if (mode == currentMode)
        return;
    currentMode = mode;
    Q_EMIT modeChanged(mode);
}

QPixmap EditorScene::renderToPixmap(bool fit, const QRectF &source)
{
    // Keeps selection frames and the text cursor out of the rendered pixels.
    clearSelection();
    if (currentMode == TextMode && focusItem())
        focusItem()->clearFocus();
    // An arrow drawn out to x = -20 left of the picture moves the rectangle's left edge at least
    // that far, adding transparent columns to the output.
    if (fit)
        setSceneRect(itemsBoundingRect());
    const QRectF region = source.isNull() ? sceneRect() : source;
    // The pixel size is the region rounded: 100.4 by 50.6 gives 100 by 51, and the null target
    // stretches the region over all of it.
    QPixmap pixmap(qRound(region.width()), qRound(region.height()));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    render(&painter, QRectF(), region);
    return pixmap;
}

QColor EditorScene::colorAt(const QPointF &scenePos)
{
    QPixmap pixel(1, 1);
    pixel.fill(Qt::transparent);
    {
        QPainter painter(&pixel);
        painter.setRenderHint(QPainter::Antialiasing);
        render(&painter, QRectF(), QRectF(scenePos.x(), scenePos.y(), 1, 1));
    }
    // With alpha forced to 255, a point on the transparent area outside the picture reads as
    // opaque black.
    QColor color = pixel.toImage().pixelColor(0, 0);
    color.setAlpha(255);
    return color;
}

void EditorScene::renderImage()
{
    Q_EMIT rendered(renderToPixmap(true).toImage());
}

void EditorScene::copy()
{
    Q_EMIT copied(renderToPixmap(true));
}

void EditorScene::reload()
{
    // Each blur is hidden before the snapshot so none samples its own output, then shown and given
    // the unfitted snapshot, which leaves the scene rectangle alone; with no blurs nothing
    // renders.
    QList<BlurItem *> blurs;
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        if (auto *blur = qgraphicsitem_cast<BlurItem *>(item)) {
            blur->hide();
            blurs.append(blur);
        }
    }
    if (blurs.isEmpty())
        return;
    const QPixmap snapshot = renderToPixmap(false);
    for (BlurItem *blur : std::as_const(blurs)) {
        blur->show();
        blur->updatePixmap(snapshot);
    }
}

void EditorScene::setTextStyle(const QVariant &style)
{
    // Stored on the text tool for later texts; only the first selected item is restyled, and only
    // if it is a text, with the pen's rounded width and colour.
    creators.value(TextMode)->option = style;
    const QList<QGraphicsItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    if (auto *text = qgraphicsitem_cast<TextItem *>(selected.first())) {
        text->setStyle(style.toInt(), qRound(drawingPen.widthF()));
        text->setDefaultTextColor(drawingPen.color());
    }
}

void EditorScene::finishTextEditing()
{
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        if (auto *text = qgraphicsitem_cast<TextItem *>(item)) {
            text->setTextInteractionFlags(Qt::NoTextInteraction);
            text->setSelected(false);
        }
    }
}

bool EditorScene::crop(const QRectF &rect)
{
    // Rounding sets the minimum: 0.4 by 10 rounds to 0 wide and is refused, 0.5 by 10 rounds to 1
    // and is cropped.
    if (qRound(rect.width()) < 1 || qRound(rect.height()) < 1)
        return false;
    // The full render settles the fitted scene rectangle before the crop is cut from it; clearing
    // the stack makes the crop the only step.
    const QPixmap full = renderToPixmap(true);
    const QPixmap cropped = renderToPixmap(true, rect);
    stack->clear();
    stack->push(new CropCommand(this, cropped, full));
    return true;
}

void EditorScene::keyPressEvent(QKeyEvent *event)
{
    QGraphicsScene::keyPressEvent(event);

    // Dropping the keypad flag lets Ctrl with the keypad's Enter publish like Ctrl+Return, even
    // while a text is being typed.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (modifiers == Qt::ControlModifier && (key == Qt::Key_Enter || key == Qt::Key_Return))
        renderImage();

    // Letters and shortcuts typed into a text belong to the text.
    if (currentMode == TextMode && qgraphicsitem_cast<TextItem *>(focusItem()))
        return;

    if (modifiers == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_H:
            setMode(MoveMode);
            break;
        case Qt::Key_U:
            setMode(RectangleMode);
            break;
        case Qt::Key_P:
            setMode(PenMode);
            break;
        case Qt::Key_T:
            setMode(TextMode);
            break;
        default:
            break;
        }
    }

    // Ctrl+Y redoes everywhere, as the editor's tool tips promise, besides the system's Redo.
    if (event->matches(QKeySequence::Undo))
        stack->undo();
    else if (event->matches(QKeySequence::Redo) ||
             (modifiers == Qt::ControlModifier && key == Qt::Key_Y))
        stack->redo();
    else if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Save))
        Q_EMIT saveRequest();
}

void EditorScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Taken before the base handler can move the item, so the release compares against where the
    // drag began; clearing the selection lets the press select afresh.
    if (currentMode == MoveMode) {
        movingItem = nullptr;
        if (event->button() == Qt::LeftButton) {
            // A press on a part of an item (an arrow's head) moves and records the whole item.
            if (QGraphicsItem *item =
                    itemAt(event->buttonDownScenePos(Qt::LeftButton), QTransform())) {
                movingItem = item->topLevelItem();
                pressPos = movingItem->scenePos();
            }
        }
        clearSelection();
    }

    QGraphicsScene::mousePressEvent(event);

    if (event->button() != Qt::LeftButton)
        return;
    if (currentMode == PickerMode) {
        Q_EMIT colorSelected(colorAt(event->scenePos()));
        return;
    }
    if (currentMode == MoveMode)
        return;
    EditorItem *tool = creators.value(currentMode);
    if (!tool)
        return;
    // A tool giving no command (crop) makes its item outside the undo history; an invalid command
    // is deleted and the press makes nothing.
    IItemCommand *command = tool->command(this, event->scenePos());
    if (!command) {
        tool->createItem(this, event->scenePos());
        event->accept();
    } else if (command->isValid()) {
        // The first redo creates the item, which grabs the mouse for the drag that follows.
        stack->push(command);
        event->accept();
    } else {
        delete command;
    }
}

void EditorScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // Texts are placed by a click, never dragged into shape.
    if (currentMode == TextMode) {
        event->ignore();
        return;
    }
    QGraphicsScene::mouseMoveEvent(event);
    if (currentMode == PickerMode)
        Q_EMIT colorAtCursorChanged(colorAt(event->scenePos()));
}

void EditorScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    // Only a left release ending a Move-mode press on an item passes; the fuzzy compare keeps a
    // plain click from adding an undo step.
    if (!movingItem || event->button() != Qt::LeftButton)
        return;
    QGraphicsItem *item = movingItem;
    movingItem = nullptr;
    const QPointF newPos = item->scenePos();
    if (!qFuzzyIsNull(newPos.x() - pressPos.x()) || !qFuzzyIsNull(newPos.y() - pressPos.y())) {
        // The command's first redo re-blurs the picture under the moved item.
        stack->push(new MoveCommand(item, pressPos, newPos));
    }
}
