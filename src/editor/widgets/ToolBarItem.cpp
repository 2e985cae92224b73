/*
 * Calls each subclass's retranslateUi on a language change, then passes the event on.
 */
#include "editor/widgets/ToolBarItem.h"

#include <QEvent>

void ToolBarItem::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}
