#pragma once

#include <QKeySequence>
#include <QMap>
#include <QWidget>

class AppCore;
class QCheckBox;
class QLabel;
class QPushButton;

// The settings dialog's page of the three capture hotkeys: each one switched on or off and
// edited in a HotkeyEditor; changes take effect at once.
class HotkeysPage : public QWidget
{
    Q_OBJECT
public:
    HotkeysPage(AppCore *core, QWidget *parent = nullptr);

Q_SIGNALS:
    void adjustSizeRequest();

public Q_SLOTS:
    void edit();
    void onChanged(const QString &id, const QKeySequence &shortcut);
    void onClicked(bool checked);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Row
    {
        QCheckBox *box;
        QPushButton *button;
        // Says that the system refused the keys (another program holds them).
        QLabel *error;
    };

    void retranslateUi();
    void updateRow(const QString &id);

    AppCore *core;
    QLabel *title;
    // How to bind the desktop's own keys, where the system has no global hotkeys.
    QLabel *hint;
    QMap<QString, Row> rows;
};
