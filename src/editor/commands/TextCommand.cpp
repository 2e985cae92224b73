/*
 * Text tool step on top of ItemCommand: isValid decides whether a new text is made at all, and
 * createItem builds one at the press.
 */
#include "editor/commands/TextCommand.h"

#include "editor/EditorScene.h"
#include "editor/items/TextItem.h"

TextCommand::TextCommand(EditorScene *scene, const QPointF &pressPos, int style)
    : ItemCommand(scene, pressPos, nullptr), style(style)
{}

bool TextCommand::isValid()
{
    auto *text = qgraphicsitem_cast<TextItem *>(scene->itemAt(pressPos, QTransform()));
    if (!text)
        return true;
    // Returning false makes no new item; the hit text becomes editable and takes the keyboard
    // instead.
    text->setTextInteractionFlags(Qt::TextEditorInteraction);
    text->setFocus(Qt::OtherFocusReason);
    return false;
}

void TextCommand::createItem()
{
    auto *text = new TextItem;
    text->setStyle(style, 0);
    scene->addItem(text);
    text->place(pressPos, scene->pen());
    createdItem = text;
}
