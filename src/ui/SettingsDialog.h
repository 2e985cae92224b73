#pragma once

#include <QDialog>
#include <QList>

class AboutPage;
class AppCore;
class HotkeysPage;
class QStackedWidget;
class QToolButton;
class ServersPage;
class SettingsPage;

// The settings: a strip of page buttons over the pages. Every change is stored at once, so
// there is no OK or Cancel; the dialog takes the size of the page it shows.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsDialog(AppCore *core);

public Q_SLOTS:
    void adjustSize();
    void onAdjustSizeRequest();
    void tooglePage();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QToolButton *addButton(const QString &icon, const QString &text);
    void retranslateUi();

    AboutPage *aboutPage;
    HotkeysPage *hotkeysPage;
    int buttonWidth = 0;
    QList<QToolButton *> buttons;
    QStackedWidget *stack;
    QToolButton *aboutButton;
    QToolButton *hotkeysButton;
    QToolButton *serversButton;
    QToolButton *settingsButton;
    ServersPage *serversPage;
    SettingsPage *settingsPage;
};
