#include "ui/AboutPage.h"

#include "app/AppCore.h"
#include "app/ISettings.h"
#include "maintenance/AutoUpdate.h"
#include "plugins/Hooks.h"

#include <BuildConfig.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString Enabled = QStringLiteral("Update/Enabled");
} // namespace

AboutPage::AboutPage(AppCore *core, QWidget *parent) : QWidget(parent), core(core)
{
    setObjectName(QStringLiteral("AboutPage"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    updateBox = new QCheckBox(this);
    // Updates are on unless switched off, also before the updater has registered its default.
    updateBox->setChecked(core->settings()->value(Enabled, true).toBool());

    auto *name = new QLabel(
        QStringLiteral("<h2>%1 %2</h2>")
            .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion()),
        this);
    copyright = new QLabel(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(copyright);
    layout->addStretch();
    // A distribution package is kept current by the package manager.
    updateBox->setVisible(!BuildConfig::packaged);
    layout->addSpacing(16);
    layout->addWidget(updateBox);
    core->hookRegistry()->settingsPage(layout, this);

    retranslateUi();
    connect(updateBox, &QCheckBox::clicked, this, &AboutPage::onUpdateClicked);
    if (AutoUpdate *updater = core->autoUpdate()) {
        connect(this, &AboutPage::updateCheckRequested, updater, [updater](bool onShow) {
            // A downloaded update waits for its install: showing the page does not check.
            if (!onShow || updater->lastStatus() != AutoUpdate::Ready)
                updater->check();
        });
    }
}

void AboutPage::onUpdateClicked(bool checked)
{
    ISettings *settings = core->settings();
    settings->setValue(Enabled, checked);
    if (checked)
        Q_EMIT updateCheckRequested(false);
    else
        // A downloaded update must not be installed at the next start.
        settings->setValue(QStringLiteral("Update/Ready"), false);
}

void AboutPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Q_EMIT updateCheckRequested(true);
}

void AboutPage::retranslateUi()
{
    updateBox->setText(tr("Automatic update"));
    copyright->setText(tr("Copyright © 2026 The Vistrelle developers"));
}

void AboutPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}
