#pragma once

#include "editor/EditorItem.h"

// The blur tool: it has neither colour nor width.
class BlurCreator : public EditorItem
{
public:
    int width() const override;
    QColor color() const override;
    QString name() const override;
    IItemCommand *command(EditorScene *scene, const QPointF &pressPos) override;
    QGraphicsItem *createItem(EditorScene *scene, const QPointF &pressPos) override;
};
