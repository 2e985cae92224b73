/*
 * Declares the line tool, which overrides only its name and item creation.
 */
#pragma once

#include "editor/EditorItem.h"

// The line tool.
class LineCreator : public EditorItem
{
public:
    QString name() const override;
    QGraphicsItem *createItem(EditorScene *scene, const QPointF &pressPos) override;
};
