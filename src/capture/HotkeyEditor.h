#pragma once

#include <QDialog>
#include <QKeySequence>

class QCheckBox;
class QComboBox;
class QPushButton;

// A small window that composes one hotkey from modifier boxes and a list of keys; the
// choice counts only when the user presses OK.
class HotkeyEditor : public QDialog
{
    Q_OBJECT
public:
    HotkeyEditor(const QString &id, const QKeySequence &current,
                 const QKeySequence &defaultSequence, QWidget *parent = nullptr);

    // A sequence as users read it: "Win" for Meta, "Print Screen", "Page Up", the keypad
    // digits (held as F20 to F29) as "Num Pad 0" to "Num Pad 9".
    static QString keyText(const QKeySequence &sequence);
    // The keys offered, in list order, with their texts; the first entry, "None", has key 0.
    static QList<QPair<QString, int>> keyList();

Q_SIGNALS:
    void changed(const QString &id, const QKeySequence &shortcut);

public Q_SLOTS:
    void apply();
    void clear();
    void reset();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showSequence(const QKeySequence &sequence);
    void retranslateUi();

    QCheckBox *altBox;
    QCheckBox *ctrlBox;
    QCheckBox *winBox;
    QCheckBox *shiftBox;
    QComboBox *keyBox;
    QKeySequence defaultSequence;
    QPushButton *cancelButton;
    QPushButton *clearButton;
    QPushButton *okButton;
    QPushButton *resetButton;
    QString id;
};
