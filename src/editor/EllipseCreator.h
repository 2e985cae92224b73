/*
 * Declares the ellipse tool, which overrides only its name and item creation.
 */
#pragma once

#include "editor/EditorItem.h"

// The ellipse tool.
class EllipseCreator : public EditorItem
{
public:
    QString name() const override;
    QGraphicsItem *createItem(EditorScene *scene, const QPointF &pressPos) override;
};
