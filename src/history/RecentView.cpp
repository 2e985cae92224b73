/*
 * Sets up a frameless, headerless, flat tree view for the recent-uploads list and draws a wrapped,
 * centred placeholder text over the viewport while the model has no rows.
 */
#include "history/RecentView.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>

RecentView::RecentView(QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("RecentView"));
    setFrameShadow(QFrame::Plain);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlternatingRowColors(true);
    setRootIsDecorated(false);
    setHeaderHidden(true);
    setMinimumHeight(164);
    setMinimumWidth(200);
    // The delegate needs mouse moves without a pressed button for its copy hint.
    setMouseTracking(true);
    // Columns size to their contents, so the thumbnail column takes its own width.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

QSize RecentView::sizeHint() const
{
    return QSize(164, 128);
}

void RecentView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        viewport()->update();
    QTreeView::changeEvent(event);
}

void RecentView::setEmptyText(const QString &text)
{
    placeholder = text;
    viewport()->update();
}

void RecentView::paintEvent(QPaintEvent *event)
{
    // The base view paints first, so the text lies on top of the empty rows.
    QTreeView::paintEvent(event);
    // No model counts as empty.
    if (placeholder.isEmpty() || (model() && model()->rowCount() > 0))
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12),
                     Qt::AlignCenter | Qt::TextWordWrap, placeholder);
}
