/*
 * Walks up from the widget's parent and closes the first QMenu it finds; a null widget does
 * nothing.
 */
#include "editor/widgets/EnclosingMenu.h"

#include <QMenu>

void EnclosingMenu::close(QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *menu = qobject_cast<QMenu *>(w)) {
            menu->close();
            return;
        }
}
