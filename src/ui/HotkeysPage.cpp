/*
 * Builds a grid with one row per capture hotkey, in the fixed Order. Each row is a check box, a
 * key button and a hidden error label, and all are tagged with the hotkey id so the shared slots
 * know which row sent them. Clicks and editor results go to GlobalShortcuts at once, and updateRow
 * then reads back the registration state, the key text and any refusal reason to redraw that row.
 * retranslateUi sets the texts and refreshes every row, so it also serves as the handler when the
 * shortcuts report a later refusal.
 */
#include "ui/HotkeysPage.h"

#include "app/AppCore.h"
#include "app/ISettings.h"
#include "capture/GlobalShortcuts.h"
#include "capture/HotkeyEditor.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// Fixes the grid order; rows is a QMap and so iterates by id, not in this order.
const QStringList Order{GlobalShortcuts::Rectangle, GlobalShortcuts::Fullscreen,
                        GlobalShortcuts::Window};
} // namespace

HotkeysPage::HotkeysPage(AppCore *core, QWidget *parent) : QWidget(parent), core(core)
{
    setObjectName(QStringLiteral("HotkeysPage"));
    title = new QLabel(this);
    hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("desktopHint"));
    hint->setWordWrap(true);
    hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const bool keyless = !GlobalShortcuts::systemHasHotkeys();
    hint->setVisible(keyless);
    auto *layout = new QGridLayout(this);
    layout->addWidget(title, 0, 0, 1, 2);
    layout->addWidget(hint, 1, 0, 1, 2);
    // Rows 0 and 1 hold the title and hint, and each hotkey takes two grid rows (2–3, 4–5, 6–7),
    // so line ends at 8, which then gets the stretch.
    int line = 2;
    for (const QString &id : Order) {
        Row row{new QCheckBox(this), new QPushButton(this), new QLabel(this)};
        row.box->setProperty("id", id);
        row.button->setProperty("id", id);
        row.button->setAutoDefault(false);
        row.error->setObjectName(QStringLiteral("errorLabel"));
        row.error->setWordWrap(true);
        row.error->hide();
        layout->addWidget(row.box, line, 0);
        layout->addWidget(row.button, line++, 1);
        layout->addWidget(row.error, line++, 0, 1, 2);
        rows.insert(id, row);
        connect(row.box, &QCheckBox::clicked, this, &HotkeysPage::onClicked);
        connect(row.button, &QPushButton::clicked, this, &HotkeysPage::edit);
        // Nothing to switch on where nothing can be registered.
        row.box->setEnabled(!keyless);
        row.button->setEnabled(!keyless);
    }
    // A desktop that binds keys later may refuse them while the page is open.
    connect(core->shortcuts(), &GlobalShortcuts::refusedLater, this, &HotkeysPage::retranslateUi);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(line, 1);
    retranslateUi();
}

void HotkeysPage::updateRow(const QString &id)
{
    const Row row = rows.value(id);
    GlobalShortcuts *shortcuts = core->shortcuts();
    const bool registered = shortcuts->isRegistered(id);
    row.box->setChecked(registered);
    const QString text = HotkeyEditor::keyText(shortcuts->sequenceOf(id));
    row.button->setText(text.isEmpty() ? tr("None") : text);
    // Switched on in the settings, yet not registered: the system refused the keys.
    const bool switchedOn = !core->settings()->value(id).toString().startsWith(QLatin1Char('-'));
    // The error shows only when there are keys and the system supports hotkeys; with no keys, or
    // no hotkey support, the unticked box says enough.
    const bool refused =
        switchedOn && !text.isEmpty() && !registered && GlobalShortcuts::systemHasHotkeys();
    const QString reason = shortcuts->refusal(id);
    row.error->setText(reason.isEmpty()
                           ? tr("These keys could not be registered: another program may be "
                                "using them. Choose other keys.")
                           : tr("The desktop refused these keys: %1").arg(reason));
    // A resize is requested only when the visibility flips, and isVisibleTo tests against this
    // page, so the comparison holds even while the page itself is hidden.
    if (refused != row.error->isVisibleTo(this)) {
        row.error->setVisible(refused);
        Q_EMIT adjustSizeRequest();
    }
}

void HotkeysPage::onClicked(bool checked)
{
    const QString id = sender()->property("id").toString();
    GlobalShortcuts *shortcuts = core->shortcuts();
    // Both branches pass the current keys, so ticking registers the same sequence the button
    // shows.
    if (checked)
        shortcuts->set(id, shortcuts->sequenceOf(id));
    else
        shortcuts->disable(id, shortcuts->sequenceOf(id));
    updateRow(id);
}

void HotkeysPage::edit()
{
    const QString id = sender()->property("id").toString();
    // The setting's default is parsed as PortableText and handed to the editor together with the
    // current keys.
    const QKeySequence defaultSequence = QKeySequence::fromString(
        core->settings()->defaultValue(id).toString(), QKeySequence::PortableText);
    // The editor is parented to the page and reports back through changed, which onChanged applies
    // and redraws.
    auto *editor = new HotkeyEditor(id, core->shortcuts()->sequenceOf(id), defaultSequence, this);
    connect(editor, &HotkeyEditor::changed, this, &HotkeysPage::onChanged);
    editor->show();
    editor->raise();
    editor->activateWindow();
}

void HotkeysPage::onChanged(const QString &id, const QKeySequence &shortcut)
{
    core->shortcuts()->set(id, shortcut);
    updateRow(id);
}

void HotkeysPage::retranslateUi()
{
    title->setText(QStringLiteral("<b>") + tr("Global shortcuts") + QStringLiteral("</b>"));
    hint->setText(GlobalShortcuts::desktopShortcutHint());
    rows[GlobalShortcuts::Rectangle].box->setText(tr("Capture rectangle"));
    rows[GlobalShortcuts::Fullscreen].box->setText(tr("Capture fullscreen"));
    rows[GlobalShortcuts::Window].box->setText(tr("Capture active window"));
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        updateRow(it.key());
}

void HotkeysPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}
