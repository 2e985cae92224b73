#pragma once

#include "editor/EditorItem.h"

// The pen tool: thin freehand strokes.
class PenCreator : public EditorItem
{
public:
    QString name() const override;
    QGraphicsItem *createItem(EditorScene *scene, const QPointF &pressPos) override;
};
