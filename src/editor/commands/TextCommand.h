#pragma once

#include "editor/commands/ItemCommand.h"

// Adds a text at the press, unless the press landed on a text, which it opens for editing.
class TextCommand : public ItemCommand
{
public:
    TextCommand(EditorScene *scene, const QPointF &pressPos, int style);

    bool isValid() override;
    void createItem() override;

private:
    int style;
};
