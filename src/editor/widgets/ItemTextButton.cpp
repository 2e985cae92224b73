/*
 * Builds the text tool's split button: its icon part toggles the tool, and its arrow opens a menu
 * that holds a vertical tool bar of three exclusive style actions. Choosing a style runs apply,
 * which checks the tool and stores the style number under "TextBorder". showStyle turns a stored
 * number into the checked action and copies that action's icon to the button. The object registers
 * as a settings listener in the constructor and unregisters in the destructor.
 */
#include "editor/widgets/ItemTextButton.h"

#include "app/ISettings.h"
#include "app/IVistrelle.h"
#include "editor/widgets/EnclosingMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {
const QString TextBorder = QStringLiteral("TextBorder");
}

ItemTextButton::ItemTextButton(IVistrelle *core, QWidget *parent)
    : ToolBarItem(parent), core(core), toolBar(new QToolBar), button(new QToolButton(this))
{
    auto *group = new QActionGroup(this);
    // Each style action joins one exclusive group, so checking one unchecks the others, and any of
    // them triggers apply.
    const auto style = [&](const char *icon) {
        QAction *action = toolBar->addAction(QIcon(QString::fromLatin1(icon)), QString());
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, &ItemTextButton::apply);
        return action;
    };
    // Tool-bar order is boxed, plain, meme, unlike the stored numbers, which follow styleActions:
    // 0 plain, 1 boxed, 2 meme.
    boxed = style(":/images/text-border.svg");
    plain = style(":/images/text.svg");
    meme = style(":/images/text-meme.svg");
    toolBar->setOrientation(Qt::Vertical);
    toolBar->setIconSize(QSize(24, 24));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->setStyleSheet(QStringLiteral("QToolBar QToolButton { min-width: 150px;  }"));
    for (int i = 0; i < toolBar->layout()->count(); ++i)
        toolBar->layout()->itemAt(i)->setAlignment(Qt::AlignLeft);

    auto *menu = new QMenu(this);
    auto *holder = new QWidgetAction(menu);
    // The menu shows the tool bar itself as its only entry; the widget action takes ownership of
    // the parentless tool bar.
    holder->setDefaultWidget(toolBar);
    menu->addAction(holder);

    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setCheckable(true);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setMenu(menu);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    connect(button, &QToolButton::toggled, this, &ToolBarItem::toggled);

    retranslateUi();
    showStyle(core->settings()->value(TextBorder));
    core->settings()->addListener(this);
}

ItemTextButton::~ItemTextButton()
{
    core->settings()->removeListener(this);
}

QList<QAction *> ItemTextButton::styleActions() const
{
    return {plain, boxed, meme};
}

void ItemTextButton::setChecked(bool checked)
{
    button->setChecked(checked);
}

void ItemTextButton::apply()
{
    button->setChecked(true);
    EnclosingMenu::close(toolBar);
    // The exclusive group's checked action picks the number: meme checked gives 2.
    const int style = plain->isChecked() ? 0 : boxed->isChecked() ? 1 : 2;
    core->settings()->setValue(TextBorder, style);
}

void ItemTextButton::onSettingsChanged(const QString &key, const QVariant &value)
{
    if (key == TextBorder)
        showStyle(value);
}

void ItemTextButton::showStyle(const QVariant &style)
{
    bool ok = false;
    const int number = style.toInt(&ok);
    // Rejects values that are not integers or lie outside 0 to 2, such as 3, and leaves the shown
    // style unchanged.
    if (!ok || number < 0 || number > 2)
        return;
    QAction *action = styleActions().at(number);
    action->setChecked(true);
    button->setIcon(action->icon());
}

void ItemTextButton::retranslateUi()
{
    button->setToolTip(tr("Text (T)"));
    boxed->setText(tr("Vistrelle text"));
    plain->setText(tr("Plain text"));
    meme->setText(tr("Meme font"));
}

void ItemTextButton::contextMenuEvent(QContextMenuEvent *event)
{
    button->showMenu();
    event->accept();
}
