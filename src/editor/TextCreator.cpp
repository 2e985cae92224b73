/*
 * Text tool whose option integer selects the style; a TextCommand builds the item instead of
 * createItem.
 */
#include "editor/TextCreator.h"

#include "editor/EditorScene.h"
#include "editor/commands/TextCommand.h"

int TextCreator::width() const
{
    return 10;
}

QColor TextCreator::color() const
{
    // Any non-zero style, for example option 1, gets white; style 0 uses defaultColor().
    return option.toInt() != 0 ? QColor(Qt::white) : defaultColor();
}

QString TextCreator::name() const
{
    // Option 2 yields "Text2", which gives each style its own settings name.
    return QStringLiteral("Text") + QString::number(option.toInt());
}

Qt::CursorShape TextCreator::cursorShape() const
{
    return Qt::IBeamCursor;
}

IItemCommand *TextCreator::command(EditorScene *scene, const QPointF &pressPos)
{
    return new TextCommand(scene, pressPos, option.toInt());
}

QGraphicsItem *TextCreator::createItem(EditorScene *, const QPointF &)
{
    // The text command makes the item.
    return nullptr;
}
