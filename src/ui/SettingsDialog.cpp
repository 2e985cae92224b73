/*
 * Builds the settings window as a row of checkable page buttons over a stack of four pages, with
 * the buttons acting as tabs through tooglePage. Only the shown page takes the Expanding size
 * policy and the others Ignored, so adjustSize fits the dialog to that page. Pages that change
 * their own height emit adjustSizeRequest, and the resize is deferred to the event loop. Language
 * changes retranslate the buttons here and the pages in their own changeEvent.
 */
#include "ui/SettingsDialog.h"

#include "plugins/Observers.h"
#include "ui/AboutPage.h"
#include "ui/HotkeysPage.h"
#include "ui/ServersPage.h"
#include "ui/SettingsPage.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// With no parent the dialog is a top-level window, and it deletes itself when closed.
SettingsDialog::SettingsDialog(AppCore *core) : QDialog(nullptr)
{
    setObjectName(QStringLiteral("SettingsDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("Settings"));
    setMinimumWidth(400);

    auto *topFrame = new QFrame(this);
    topFrame->setObjectName(QStringLiteral("TopFrame"));
    topFrame->setStyleSheet(QStringLiteral("#TopFrame{background-color:#fff;}"));

    settingsButton = addButton(QStringLiteral(":/images/cog.svg"), tr("Settings"));
    // Matches the stack, which shows its first widget, the settings page, until a button is
    // clicked.
    settingsButton->setChecked(true);
    hotkeysButton = addButton(QStringLiteral(":/images/hotkeys.svg"), tr("Hotkeys"));
    serversButton = addButton(QStringLiteral(":/images/servers.svg"), tr("Servers"));
    aboutButton = addButton(QStringLiteral(":/images/icon.svg"), tr("About"));

    stack = new QStackedWidget(this);
    settingsPage = new SettingsPage(core, this);
    hotkeysPage = new HotkeysPage(core, this);
    serversPage = new ServersPage(core, this);
    aboutPage = new AboutPage(core, this);
    stack->addWidget(settingsPage);
    stack->addWidget(hotkeysPage);
    stack->addWidget(serversPage);
    stack->addWidget(aboutPage);
    // Only the first page counts for the size until another is chosen.
    for (int i = 1; i < stack->count(); ++i)
        stack->widget(i)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    auto *topLayout = new QHBoxLayout(topFrame);
    topLayout->addWidget(settingsButton);
    topLayout->addWidget(hotkeysButton);
    topLayout->addWidget(serversButton);
    // The stretch pushes About to the right end of the strip.
    topLayout->addStretch();
    topLayout->addWidget(aboutButton, 0, Qt::AlignTop);
    topLayout->setContentsMargins(4, 4, 4, 4);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(topFrame);
    layout->addWidget(separator);
    layout->addWidget(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The first page gets the dialog's 400-pixel minimum, so the dialog never starts narrower than
    // that.
    settingsPage->setMinimumWidth(minimumWidth());

    Observers::watch(this);
    for (int i = 0; i < stack->count(); ++i)
        Observers::watch(stack->widget(i));

    // AboutPage has no adjustSizeRequest signal, so only three pages are connected.
    connect(settingsPage, &SettingsPage::adjustSizeRequest, this,
            &SettingsDialog::onAdjustSizeRequest);
    connect(hotkeysPage, &HotkeysPage::adjustSizeRequest, this,
            &SettingsDialog::onAdjustSizeRequest);
    connect(serversPage, &ServersPage::adjustSizeRequest, this,
            &SettingsDialog::onAdjustSizeRequest);
}

QToolButton *SettingsDialog::addButton(const QString &icon, const QString &text)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("settings_btn"));
    button->setIcon(QIcon(icon));
    button->setText(text);
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    buttons.append(button);
    connect(button, &QToolButton::clicked, this, &SettingsDialog::tooglePage);
    return button;
}

// Wraps QDialog::adjustSize in a slot of this class for the deferred calls.
void SettingsDialog::adjustSize()
{
    QDialog::adjustSize();
}

void SettingsDialog::onAdjustSizeRequest()
{
    // The page's layout has changed; it settles on the next turn of the event loop.
    QTimer::singleShot(0, this, &SettingsDialog::adjustSize);
}

void SettingsDialog::tooglePage()
{
    QObject *clicked = sender();
    // Unchecks every other button so exactly one shows as active; a click on the active button,
    // which unchecks it, is undone here.
    for (QToolButton *button : std::as_const(buttons))
        button->setChecked(button == clicked);
    if (clicked == settingsButton)
        stack->setCurrentWidget(settingsPage);
    else if (clicked == hotkeysButton)
        stack->setCurrentWidget(hotkeysPage);
    else if (clicked == serversButton)
        stack->setCurrentWidget(serversPage);
    else if (clicked == aboutButton)
        stack->setCurrentWidget(aboutPage);
    // The same sizing rule as in the constructor: only the shown page is Expanding, so the dialog
    // can shrink after a tall page.
    for (int i = 0; i < stack->count(); ++i) {
        const QSizePolicy::Policy policy = stack->widget(i) == stack->currentWidget()
                                               ? QSizePolicy::Expanding
                                               : QSizePolicy::Ignored;
        stack->widget(i)->setSizePolicy(policy, policy);
    }
    // Deferred so the new size policies reach the layout before the dialog measures.
    QTimer::singleShot(0, this, &SettingsDialog::adjustSize);
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs once: the widths are read on the first show, after the buttons have been laid out.
    if (buttonWidth != 0)
        return;
    // The widest button, but at least 64 pixels, becomes every button's minimum; buttons of 70,
    // 58, 80 and 66 pixels all get 80.
    buttonWidth = 64;
    for (QToolButton *button : std::as_const(buttons))
        buttonWidth = qMax(buttonWidth, button->width());
    for (QToolButton *button : std::as_const(buttons))
        button->setMinimumWidth(buttonWidth);
}

void SettingsDialog::retranslateUi()
{
    settingsButton->setText(tr("Settings"));
    hotkeysButton->setText(tr("Hotkeys"));
    serversButton->setText(tr("Servers"));
    aboutButton->setText(tr("About"));
}

void SettingsDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}
