#pragma once

#include "editor/EditorItem.h"

// The text tool; its option holds the text style (0 plain, 1 boxed, 2 meme), and
// each style keeps its own remembered colour and width under its own name.
class TextCreator : public EditorItem
{
public:
    int width() const override;
    QColor color() const override;
    QString name() const override;
    Qt::CursorShape cursorShape() const override;
    IItemCommand *command(EditorScene *scene, const QPointF &pressPos) override;
    QGraphicsItem *createItem(EditorScene *scene, const QPointF &pressPos) override;
};
