/*
 * Ellipse tool: named "Ellipse", it draws an EllipseItem with the scene's current pen unchanged.
 */
#include "editor/EllipseCreator.h"

#include "editor/EditorScene.h"
#include "editor/items/EllipseItem.h"

QString EllipseCreator::name() const
{
    return QStringLiteral("Ellipse");
}

QGraphicsItem *EllipseCreator::createItem(EditorScene *scene, const QPointF &pressPos)
{
    return draw<EllipseItem>(scene, pressPos, scene->pen());
}
