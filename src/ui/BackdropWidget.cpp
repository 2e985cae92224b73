/*
 * Shows one content widget centred over a dimmed layer and ties their lifetimes: the backdrop
 * filters the content's events, and when the content closes, the backdrop closes too and emits
 * closed.
 */
#include "ui/BackdropWidget.h"

#include <QEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>

BackdropWidget::BackdropWidget(QWidget *parent) : QFrame(parent), layout(new QGridLayout(this))
{
    // Stretching the surrounding cells keeps the content at its preferred width, centred.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(1, 1);
    layout->setContentsMargins(42, 42, 42, 42);
}

void BackdropWidget::setWidget(QWidget *widget)
{
    if (content) {
        layout->removeWidget(content);
        content->close();
    }
    widget->setParent(this);
    widget->setAutoFillBackground(true);
    widget->installEventFilter(this);
    widget->setFocus(Qt::OtherFocusReason);
    content = widget;
    layout->addWidget(widget, 1, 1);
}

bool BackdropWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == content && event->type() == QEvent::Close) {
        layout->removeWidget(content);
        close();
        Q_EMIT closed();
    }
    // Returning false lets the content still receive and handle its own Close event.
    return false;
}

void BackdropWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // childAt is null only where the click hit the backdrop itself, outside the content; closing
    // the content then closes the backdrop through eventFilter.
    if (event->button() == Qt::LeftButton && content && !childAt(event->position().toPoint()))
        content->close();
    // The window below may want the release too.
    event->ignore();
}

void BackdropWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Alpha 170 of 255 dims the window below but leaves it visible.
    painter.fillRect(rect(), QColor(0, 0, 0, 170));
}
