#pragma once

#include "editor/commands/ItemCommand.h"

#include <QPixmap>

// Adds a blur drawn over a snapshot of the picture as it was at the press.
class BlurCommand : public ItemCommand
{
public:
    BlurCommand(EditorScene *scene, const QPointF &pressPos, const QPixmap &snapshot);

    void createItem() override;

private:
    QPixmap snapshot;
};
