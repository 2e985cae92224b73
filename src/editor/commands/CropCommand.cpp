/*
 * Undoable crop that keeps both pictures; redo shows the cropped one and undo shows the full one.
 */
#include "editor/commands/CropCommand.h"

#include "editor/EditorScene.h"

CropCommand::CropCommand(EditorScene *scene, const QPixmap &cropped, const QPixmap &full)
    : scene(scene), cropped(cropped), full(full)
{}

void CropCommand::undo()
{
    scene->setPicture(full);
}

void CropCommand::redo()
{
    scene->setPicture(cropped);
}
