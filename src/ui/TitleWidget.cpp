/*
 * Wraps one line edit with side margins and a placeholder, and exposes its text.
 */
#include "ui/TitleWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>

TitleWidget::TitleWidget(QWidget *parent) : QWidget(parent), edit(new QLineEdit(this))
{
    edit->setMinimumHeight(24);
    // Titles longer than 512 characters cannot be typed or pasted.
    edit->setMaxLength(512);
    edit->setPlaceholderText(tr("Enter title"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(edit);
}

QString TitleWidget::text() const
{
    return edit->text();
}

void TitleWidget::changeEvent(QEvent *event)
{
    // The placeholder is set again here because a tr() result fixed at construction would keep the
    // old language.
    if (event->type() == QEvent::LanguageChange)
        edit->setPlaceholderText(tr("Enter title"));
    QWidget::changeEvent(event);
}
