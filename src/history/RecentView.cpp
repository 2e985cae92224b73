#include "history/RecentView.h"

#include <QEvent>

#include <QHeaderView>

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
