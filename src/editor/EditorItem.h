#pragma once

#include <QColor>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QVariant>

class EditorScene;
class IItemCommand;
class QGraphicsItem;

// The tool behind one drawing mode: its default pen, cursor and settings name, and how a
// left press in that mode becomes an item.
class EditorItem
{
public:
    virtual ~EditorItem();

    virtual int width() const;
    virtual QColor color() const;
    virtual QString name() const;
    virtual Qt::CursorShape cursorShape() const;
    // The undoable step for a press, or none when the tool acts without one (crop).
    virtual IItemCommand *command(EditorScene *scene, const QPointF &pressPos);
    // Creates the tool's item in the scene, grabbing the mouse so the drag shapes it.
    virtual QGraphicsItem *createItem(EditorScene *scene, const QPointF &pressPos) = 0;

    // Tool-specific setting; the text tool keeps its style number here.
    QVariant option;

    static QColor defaultColor();

protected:
    // Adds a freshly made item that is shaped by the drag that follows the press.
    static QGraphicsItem *addDrawnItem(EditorScene *scene, QGraphicsItem *item);

    // A new item of a drawing tool, starting at the press with the given pen.
    template<class Item>
    static Item *draw(EditorScene *scene, const QPointF &pressPos, const QPen &pen)
    {
        auto *item = new Item(pressPos);
        item->setPen(pen);
        addDrawnItem(scene, item);
        return item;
    }
};
