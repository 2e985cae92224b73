/*
 * The brush tool: width 16 unless another width is stored for it, a pointing-hand cursor, and
 * strokes drawn with round caps and joins.
 */
#include "editor/BrushCreator.h"

#include "editor/EditorScene.h"
#include "editor/items/BrushItem.h"

int BrushCreator::width() const
{
    return 16;
}

QString BrushCreator::name() const
{
    return QStringLiteral("Brush");
}

Qt::CursorShape BrushCreator::cursorShape() const
{
    return Qt::PointingHandCursor;
}

QGraphicsItem *BrushCreator::createItem(EditorScene *scene, const QPointF &pressPos)
{
    // A copy, so the shared scene pen keeps its own cap and join styles for the other tools.
    QPen pen = scene->pen();
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return draw<BrushItem>(scene, pressPos, pen);
}
