#pragma once

#include <QUndoCommand>

// A command that adds one item to the editor scene.
class IItemCommand : public QUndoCommand
{
public:
    ~IItemCommand() override = default;

    // False when the press should not add anything (it re-opened an existing item).
    virtual bool isValid() = 0;
    virtual void createItem() = 0;
};
