#pragma once

#include "editor/EditorItem.h"

// The brush tool: broad freehand strokes with round ends.
class BrushCreator : public EditorItem
{
public:
    int width() const override;
    QString name() const override;
    Qt::CursorShape cursorShape() const override;
    QGraphicsItem *createItem(EditorScene *scene, const QPointF &pressPos) override;
};
