/*
 * Defaults every tool inherits unless it overrides them: width 3, the default colour, an empty
 * name, a crosshair cursor, and a press turned into an ItemCommand for this tool.
 */
#include "editor/EditorItem.h"

#include "editor/EditorScene.h"
#include "editor/commands/ItemCommand.h"

#include <QGraphicsItem>

EditorItem::~EditorItem() = default;

int EditorItem::width() const
{
    return 3;
}

QColor EditorItem::color() const
{
    return defaultColor();
}

QString EditorItem::name() const
{
    return QString();
}

Qt::CursorShape EditorItem::cursorShape() const
{
    return Qt::CrossCursor;
}

IItemCommand *EditorItem::command(EditorScene *scene, const QPointF &pressPos)
{
    return new ItemCommand(scene, pressPos, this);
}

QColor EditorItem::defaultColor()
{
    return QColor(0xD6, 0x08, 0x08);
}

QGraphicsItem *EditorItem::addDrawnItem(EditorScene *scene, QGraphicsItem *item)
{
    // setFlags replaces whatever flags the item's constructor set.
    item->setFlags(QGraphicsItem::ItemIsSelectable);
    scene->addItem(item);
    item->grabMouse();
    return item;
}
