/*
 * Lists every provider in two combo boxes with the same items in the same order. A stacked widget
 * holds one settings widget per provider at the matching index. Choosing a primary provider
 * switches the stack, stores the Provider setting and asks the dialog to resize, while choosing a
 * failback only stores FailbackProvider. fitStack makes the stack size itself on the visible page
 * alone.
 */
#include "ui/ServersPage.h"

#include "app/AppCore.h"
#include "app/ISettings.h"
#include "plugins/IProvider.h"
#include "plugins/Providers.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

ServersPage::ServersPage(AppCore *core, QWidget *parent) : QWidget(parent), core(core)
{
    setObjectName(QStringLiteral("ServersPage"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    primaryLabel = new QLabel(this);
    failbackLabel = new QLabel(this);
    primaryBox = new QComboBox(this);
    primaryBox->setObjectName(QStringLiteral("primaryBox"));
    stack = new QStackedWidget(this);
    failbackBox = new QComboBox(this);
    failbackBox->setObjectName(QStringLiteral("failbackBox"));

    Providers *providers = core->providers();
    for (const QString &id : providers->list()) {
        IProvider *provider = providers->provider(id);
        primaryBox->addItem(provider->icon(), provider->name(), id);
        failbackBox->addItem(provider->icon(), provider->name(), id);
        // A provider without settings still gets its page, so page i belongs to item i.
        QWidget *widget = provider->settings(this);
        if (!widget)
            widget = new QWidget(this);
        widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        stack->addWidget(widget);
    }

    // Selected before the signals are connected: building the page writes nothing.
    const IProvider *current = providers->current();
    // With no current provider, or an id not in the list, the index is -1 and the box stays on its
    // first item.
    const int primary = current ? primaryBox->findData(current->id()) : -1;
    if (primary >= 0)
        primaryBox->setCurrentIndex(primary);
    // The two boxes hold identical item lists, so an index found in primaryBox also selects the
    // matching failbackBox item.
    const int failback = primaryBox->findData(
        core->settings()->value(QStringLiteral("FailbackProvider")).toString());
    if (failback >= 0)
        failbackBox->setCurrentIndex(failback);

    auto *primaryGrid = new QGridLayout;
    primaryGrid->addWidget(primaryBox, 0, 0);
    primaryGrid->addWidget(stack, 1, 0, 1, 2);
    primaryGrid->setColumnStretch(1, 1);
    primaryGrid->setRowStretch(2, 1);
    primaryGrid->setContentsMargins(10, 0, 0, 0);
    auto *failbackGrid = new QGridLayout;
    failbackGrid->addWidget(failbackBox, 0, 0);
    failbackGrid->setColumnStretch(1, 1);
    failbackGrid->setRowStretch(2, 1);
    failbackGrid->setContentsMargins(10, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(primaryLabel);
    layout->addLayout(primaryGrid);
    layout->addWidget(failbackLabel);
    layout->addLayout(failbackGrid);
    layout->addStretch();

    // The stack follows the box by index, which holds because both were filled in the same loop.
    stack->setCurrentIndex(primaryBox->currentIndex());
    fitStack();

    connect(primaryBox, &QComboBox::currentIndexChanged, this, &ServersPage::onIndexChanged);
    connect(failbackBox, &QComboBox::currentIndexChanged, this, &ServersPage::onFailbackChanged);
    retranslateUi();
}

void ServersPage::fitStack()
{
    for (int i = 0; i < stack->count(); ++i) {
        // Only the current page is Expanding; Ignored pages count for nothing, so a tall settings
        // widget of another provider does not stretch the stack.
        const QSizePolicy::Policy policy =
            i == stack->currentIndex() ? QSizePolicy::Expanding : QSizePolicy::Ignored;
        stack->widget(i)->setSizePolicy(policy, policy);
    }
}

void ServersPage::onIndexChanged(int index)
{
    stack->setCurrentIndex(index);
    // The item data is the provider id, so the setting stores the id rather than the shown name.
    core->settings()->setValue(QStringLiteral("Provider"), primaryBox->itemData(index));
    // The new page must be Expanding before the dialog measures again, so fitStack runs before the
    // signal.
    fitStack();
    Q_EMIT adjustSizeRequest();
}

void ServersPage::onFailbackChanged(int index)
{
    core->settings()->setValue(QStringLiteral("FailbackProvider"), failbackBox->itemData(index));
}

void ServersPage::retranslateUi()
{
    primaryLabel->setText(QStringLiteral("<b>") + tr("Primary server") + QStringLiteral("</b>"));
    failbackLabel->setText(QStringLiteral("<b>") + tr("Failback server") + QStringLiteral("</b>"));
    // Provider names may be translated too ("None").
    Providers *providers = core->providers();
    for (int i = 0; i < primaryBox->count(); ++i) {
        // An id with no provider keeps its old item text.
        if (IProvider *provider = providers->provider(primaryBox->itemData(i).toString())) {
            primaryBox->setItemText(i, provider->name());
            failbackBox->setItemText(i, provider->name());
        }
    }
}

void ServersPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}
