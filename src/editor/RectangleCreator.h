#pragma once

#include "editor/EditorItem.h"

// The rectangle tool: outlines with sharp corners.
class RectangleCreator : public EditorItem
{
public:
    QString name() const override;
    QGraphicsItem *createItem(EditorScene *scene, const QPointF &pressPos) override;
};
