/*
 * The arrow tool: EditorItem's defaults, with its own name and item.
 */
#pragma once

#include "editor/EditorItem.h"

// The arrow tool.
class ArrowCreator : public EditorItem
{
public:
    QString name() const override;
    QGraphicsItem *createItem(EditorScene *scene, const QPointF &pressPos) override;
};
