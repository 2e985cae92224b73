/*
 * A panel below the dialog frame's title: a one-pixel rule, then a check box that shows the
 * PublishOnClose setting when built and writes it back on each click through reload.
 */
#include "editor/EditorProperties.h"

#include "app/ISettings.h"
#include "app/IVistrelle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The same key EditorWindow reads when it closes.
const QString PublishOnClose = QStringLiteral("PublishOnClose");
}

EditorProperties::EditorProperties(IVistrelle *core, QWidget *parent)
    : DialogFrame(parent), core(core), checkBox(new QCheckBox(this))
{
    auto *rule = new QFrame(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("border:1px solid #e5e5e5;"));
    layout->addWidget(rule);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 10, 0, 0);
    row->setSpacing(10);
    row->addWidget(checkBox);
    layout->addLayout(row);

    checkBox->setChecked(core->settings()->value(PublishOnClose).toBool());
    retranslateUi();
    // Connected to clicked rather than toggled, so the setChecked at construction writes nothing;
    // only the user's clicks do.
    connect(checkBox, &QCheckBox::clicked, this, &EditorProperties::reload);
}

void EditorProperties::reload()
{
    core->settings()->setValue(PublishOnClose, checkBox->isChecked());
}

void EditorProperties::retranslateUi()
{
    title->setText(tr("Editor properties"));
    checkBox->setText(tr("Publish image when closing the editor"));
}
