#pragma once

#include <QPixmap>
#include <QUndoCommand>

class EditorScene;

// Replaces the whole content by the cropped picture; undo brings back the uncropped one,
// with all annotations flattened into it.
class CropCommand : public QUndoCommand
{
public:
    CropCommand(EditorScene *scene, const QPixmap &cropped, const QPixmap &full);

    void undo() override;
    void redo() override;

private:
    EditorScene *scene;
    QPixmap cropped;
    QPixmap full;
};
