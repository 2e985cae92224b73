/*
 * Builds a small tool dialog that edits one hotkey with four modifier check boxes and a combo box
 * of keys, each key code kept as the item's data. showSequence() copies a sequence into those
 * controls: the constructor uses it with the current hotkey, Reset with the default one and Clear
 * with an empty one. Only OK rebuilds a sequence from the controls in apply(), emits changed()
 * with the id given at construction and closes. Cancel closes without emitting anything. Every
 * visible text is set in retranslateUi(), which runs again on each language change.
 */
#include "capture/HotkeyEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

HotkeyEditor::HotkeyEditor(const QString &id, const QKeySequence &current,
                           const QKeySequence &defaultSequence, QWidget *parent)
    : QDialog(parent, Qt::Tool), defaultSequence(defaultSequence), id(id)
{
    // Each way of closing (OK, Cancel, the window's close button) deletes the dialog, so no caller
    // may use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HotkeyEditor"));

    altBox = new QCheckBox(this);
    ctrlBox = new QCheckBox(this);
    winBox = new QCheckBox(this);
    shiftBox = new QCheckBox(this);
    keyBox = new QComboBox(this);
    keyBox->setMaxVisibleItems(50);
    // "None" gets a null QVariant instead of 0, so findData() never matches it; apply() still
    // reads it as 0 through toInt().
    for (const auto &[text, key] : keyList())
        keyBox->addItem(text, key == 0 ? QVariant() : QVariant(key));
    cancelButton = new QPushButton(this);
    clearButton = new QPushButton(this);
    okButton = new QPushButton(this);
    resetButton = new QPushButton(this);
    // Return in any control presses OK.
    okButton->setDefault(true);

    auto *keysRow = new QHBoxLayout;
    keysRow->addWidget(winBox);
    keysRow->addWidget(ctrlBox);
    keysRow->addWidget(altBox);
    keysRow->addWidget(shiftBox);
    keysRow->addWidget(keyBox, 1);
    auto *buttonsRow = new QHBoxLayout;
    buttonsRow->addWidget(okButton);
    buttonsRow->addWidget(cancelButton);
    buttonsRow->addWidget(resetButton);
    buttonsRow->addWidget(clearButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(keysRow);
    layout->addLayout(buttonsRow);

    // Must run after every widget exists, because it writes into each one, including item 0 of the
    // key list.
    retranslateUi();
    showSequence(current);
    // Typing a key's name picks it from the list at once.
    keyBox->setFocus();

    connect(okButton, &QPushButton::clicked, this, &HotkeyEditor::apply);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(resetButton, &QPushButton::clicked, this, &HotkeyEditor::reset);
    connect(clearButton, &QPushButton::clicked, this, &HotkeyEditor::clear);
}

// The list order is the combo box order. Index 0 must stay "None": retranslateUi() renames item 0
// and showSequence() falls back to index 0.
QList<QPair<QString, int>> HotkeyEditor::keyList()
{
    QList<QPair<QString, int>> keys{
        {QStringLiteral("None"), 0},
        {QStringLiteral("Print Screen"), Qt::Key_Print},
        {QStringLiteral("Insert"), Qt::Key_Insert},
        {QStringLiteral("Delete"), Qt::Key_Delete},
        {QStringLiteral("Home"), Qt::Key_Home},
        {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("Page Up"), Qt::Key_PageUp},
        {QStringLiteral("Page Down"), Qt::Key_PageDown},
        {QStringLiteral("Space"), Qt::Key_Space},
        {QStringLiteral("Backspace"), Qt::Key_Backspace},
        {QStringLiteral("Left"), Qt::Key_Left},
        {QStringLiteral("Up"), Qt::Key_Up},
        {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("Down"), Qt::Key_Down},
    };
    // Letter, digit and F-key codes are consecutive in the toolkit, so Key_A + i runs from A to Z.
    for (int i = 0; i < 26; ++i)
        keys.append({QString(QChar('A' + i)), Qt::Key_A + i});
    for (int i = 0; i < 10; ++i)
        keys.append({QString::number(i), Qt::Key_0 + i});
    // The toolkit cannot tell keypad digits from the others by key code: F20 to F29 stand in.
    for (int i = 0; i < 10; ++i)
        keys.append({QStringLiteral("Num Pad %1").arg(i), Qt::Key_F20 + i});
    keys.append({QStringLiteral("/"), Qt::Key_Slash});
    keys.append({QStringLiteral("*"), Qt::Key_Asterisk});
    keys.append({QStringLiteral("-"), Qt::Key_Minus});
    keys.append({QStringLiteral("+"), Qt::Key_Plus});
    for (int i = 0; i < 12; ++i)
        keys.append({QStringLiteral("F%1").arg(i + 1), Qt::Key_F1 + i});
    return keys;
}

QString HotkeyEditor::keyText(const QKeySequence &sequence)
{
    // PortableText gives fixed English names such as "Meta+Print", which the replacements below
    // expect whatever the locale.
    QString text = sequence.toString(QKeySequence::PortableText);
    static const QList<QPair<QString, QString>> names{
        {QStringLiteral("Meta"), QStringLiteral("Win")},
        {QStringLiteral("Print"), QStringLiteral("Print Screen")},
        {QStringLiteral("PgUp"), QStringLiteral("Page Up")},
        {QStringLiteral("PgDown"), QStringLiteral("Page Down")},
        {QStringLiteral("Ins"), QStringLiteral("Insert")},
        {QStringLiteral("Del"), QStringLiteral("Delete")},
    };
    // These are substring replacements over the whole text. For example, "Meta+Shift+F23" becomes
    // "Win+Shift+F23" here and then "Win+Shift+Num Pad 3" in the next loop.
    for (const auto &[from, to] : names)
        text.replace(from, to);
    for (int i = 0; i < 10; ++i)
        text.replace(QStringLiteral("F2%1").arg(i), QStringLiteral("Num Pad %1").arg(i));
    return text;
}

void HotkeyEditor::showSequence(const QKeySequence &sequence)
{
    // Only the first key combination is shown. An empty sequence gives a combination with no
    // modifiers and key 0, so every box is cleared and "None" is chosen.
    const QKeyCombination first = sequence.isEmpty() ? QKeyCombination() : sequence[0];
    const Qt::KeyboardModifiers modifiers = first.keyboardModifiers();
    winBox->setChecked(modifiers & Qt::MetaModifier);
    ctrlBox->setChecked(modifiers & Qt::ControlModifier);
    altBox->setChecked(modifiers & Qt::AltModifier);
    shiftBox->setChecked(modifiers & Qt::ShiftModifier);
    // A key missing from the list falls back to "None" while its modifiers stay ticked. Ctrl+F13,
    // for example, shows Ctrl ticked and "None".
    const int index = first.key() == 0 ? -1 : keyBox->findData(int(first.key()));
    keyBox->setCurrentIndex(index < 0 ? 0 : index);
}

void HotkeyEditor::apply()
{
    // "None" stores a null QVariant, which toInt() turns into 0.
    const int key = keyBox->currentData().toInt();
    // "None" means no hotkey, whatever boxes are ticked.
    QKeySequence sequence;
    if (key != 0) {
        Qt::KeyboardModifiers modifiers;
        modifiers.setFlag(Qt::MetaModifier, winBox->isChecked());
        modifiers.setFlag(Qt::ControlModifier, ctrlBox->isChecked());
        modifiers.setFlag(Qt::AltModifier, altBox->isChecked());
        modifiers.setFlag(Qt::ShiftModifier, shiftBox->isChecked());
        // For example, Win and Shift ticked with "Num Pad 3" give the single combination
        // Meta+Shift+F23.
        sequence = QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
    }
    // This is the only place changed() is emitted; Clear and Reset take effect only through it.
    Q_EMIT changed(id, sequence);
    close();
}

void HotkeyEditor::clear()
{
    // Clear only resets the controls; nothing reaches the caller until OK.
    showSequence(QKeySequence());
}

void HotkeyEditor::reset()
{
    showSequence(defaultSequence);
}

void HotkeyEditor::retranslateUi()
{
    setWindowTitle(tr("Edit Hotkey"));
    altBox->setText(tr("Alt"));
    ctrlBox->setText(tr("Ctrl"));
    winBox->setText(tr("Win"));
    shiftBox->setText(tr("Shift"));
    // Only item 0 is translated; the other key names stay as keyList() gives them.
    keyBox->setItemText(0, tr("None"));
    cancelButton->setText(tr("Cancel"));
    clearButton->setText(tr("Clear"));
    okButton->setText(tr("OK"));
    resetButton->setText(tr("Reset"));
}

void HotkeyEditor::changeEvent(QEvent *event)
{
    // Sent when the application's translators change, so the open dialog switches language in
    // place.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}
