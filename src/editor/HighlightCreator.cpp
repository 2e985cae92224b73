#include "editor/HighlightCreator.h"

#include "editor/EditorScene.h"
#include "editor/items/HighlightItem.h"

int HighlightCreator::width() const
{
    return 20;
}

QColor HighlightCreator::color() const
{
    return QColor(0xF3, 0xE0, 0x0E);
}

QString HighlightCreator::name() const
{
    return QStringLiteral("Marker");
}

Qt::CursorShape HighlightCreator::cursorShape() const
{
    return Qt::IBeamCursor;
}

QGraphicsItem *HighlightCreator::createItem(EditorScene *scene, const QPointF &pressPos)
{
    QPen pen = scene->pen();
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    QGraphicsItem *item = draw<HighlightItem>(scene, pressPos, pen);
    // Translucent as a whole item, so a stroke does not darken where it crosses itself.
    item->setOpacity(0.5);
    return item;
}
