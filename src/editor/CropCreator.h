#pragma once

#include "editor/EditorItem.h"

// The crop tool: it has neither colour nor width, and its gesture is not an undo step
// of its own (the crop is).
class CropCreator : public EditorItem
{
public:
    int width() const override;
    QColor color() const override;
    QString name() const override;
    IItemCommand *command(EditorScene *scene, const QPointF &pressPos) override;
    QGraphicsItem *createItem(EditorScene *scene, const QPointF &pressPos) override;
};
