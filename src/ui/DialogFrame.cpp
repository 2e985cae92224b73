/*
 * Builds a framed in-window dialog. The top of a vertical layout holds a header row with a
 * wrapping bold title and a close button, and derived classes add their content below it. Closing
 * it by the button or by Escape deletes the frame because of WA_DeleteOnClose. A language change
 * resets the tooltip before calling the derived retranslateUi.
 */
#include "ui/DialogFrame.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

DialogFrame::DialogFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DialogFrame"));
    setStyleSheet(QStringLiteral(
        "DialogFrame{background-color:#fff;border: 1px solid #5b5b5b;border-radius: 5px;}"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::WheelFocus);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);

    title = new QLabel(this);
    title->setWordWrap(true);
    QFont font = title->font();
    // The size is rounded first and then scaled: a 9 pt font gives 9 * 1.3 = 11.7, which is
    // truncated to 11 pt.
    font.setPointSize(int(qRound(font.pointSizeF()) * 1.3));
    font.setWeight(QFont::Bold);
    title->setFont(font);

    closeButton = new QToolButton(this);
    closeButton->setAutoRaise(true);
    closeButton->setIcon(QIcon(QStringLiteral(":/images/times.svg")));
    closeButton->setToolTip(tr("Close"));

    headerLayout = new QHBoxLayout;
    headerLayout->addWidget(title);
    headerLayout->addWidget(closeButton, 0, Qt::AlignRight | Qt::AlignTop);

    layout = new QVBoxLayout(this);
    layout->addLayout(headerLayout);

    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
}

QSize DialogFrame::sizeHint() const
{
    QSize hint = QFrame::sizeHint();
    // Only the width has a floor of 500 pixels; the height stays what the layout asks for.
    hint.setWidth(qMax(hint.width(), 500));
    return hint;
}

void DialogFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void DialogFrame::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        closeButton->setToolTip(tr("Close"));
        retranslateUi();
    }
    QFrame::changeEvent(event);
}
