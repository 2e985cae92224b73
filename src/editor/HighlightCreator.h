#pragma once

#include "editor/EditorItem.h"

// The marker tool: broad, translucent yellow strokes.
class HighlightCreator : public EditorItem
{
public:
    int width() const override;
    QColor color() const override;
    QString name() const override;
    Qt::CursorShape cursorShape() const override;
    QGraphicsItem *createItem(EditorScene *scene, const QPointF &pressPos) override;
};
