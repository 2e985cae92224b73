/*
 * Puts a line edit and a copy button in one row. setRgb fills the edit, Enter parses its text into
 * a colour and emits changed, and the button copies the text; both of these close the enclosing
 * menu.
 */
#include "editor/widgets/WebColorWidget.h"

#include "editor/widgets/EnclosingMenu.h"
#include "editor/widgets/LineEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

WebColorWidget::WebColorWidget(QWidget *parent)
    : QWidget(parent), edit(new LineEdit(this)), copyButton(new QToolButton(this))
{
    edit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    copyButton->setAutoRaise(true);
    copyButton->setIcon(QIcon(QStringLiteral(":/images/copy_sm.svg")));
    copyButton->setToolTip(tr("Copy"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 6, 0, 4);
    layout->setSpacing(0);
    layout->addWidget(edit);
    layout->addWidget(copyButton);
    layout->addStretch();

    connect(edit, &QLineEdit::returnPressed, this, &WebColorWidget::onReturnPressed);
    connect(copyButton, &QToolButton::clicked, this, &WebColorWidget::copy);
}

void WebColorWidget::copy()
{
    // Selecting everything first makes copy take the whole text rather than only the selected
    // part.
    edit->selectAll();
    edit->copy();
    EnclosingMenu::close(this);
}

void WebColorWidget::setRgb(QRgb color)
{
    edit->setText(QColor(color).name());
}

void WebColorWidget::onReturnPressed()
{
    // Trimmed so surrounding spaces still parse; text that is not a colour keeps the menu open and
    // emits nothing.
    const QColor color = QColor::fromString(edit->text().trimmed());
    if (!color.isValid())
        return;
    EnclosingMenu::close(this);
    Q_EMIT changed(color);
}

void WebColorWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        copyButton->setToolTip(tr("Copy"));
    QWidget::changeEvent(event);
}

void WebColorWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focused and selected on each show, so typing replaces the old colour.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}
