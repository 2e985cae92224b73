#pragma once

#include <QWidget>

class AppCore;
class QComboBox;
class QLabel;
class QStackedWidget;

// The settings dialog's page of image hosts: the primary provider with its own settings
// widget below the list, and the failback provider for the one retry.
class ServersPage : public QWidget
{
    Q_OBJECT
public:
    ServersPage(AppCore *core, QWidget *parent = nullptr);

Q_SIGNALS:
    void adjustSizeRequest();

public Q_SLOTS:
    void onFailbackChanged(int index);
    void onIndexChanged(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    // Lets the stack take the size of its current page only.
    void fitStack();

    AppCore *core;
    QComboBox *failbackBox;
    QComboBox *primaryBox;
    QLabel *failbackLabel;
    QLabel *primaryLabel;
    // One settings widget per provider, in list order.
    QStackedWidget *stack;
};
