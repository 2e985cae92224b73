#pragma once

#include <QWidget>

class AppCore;
class QCheckBox;
class QLabel;

// The settings dialog's last page: name, version and copyright, the automatic-update
// switch, and the check boxes that plug-ins add below it.
class AboutPage : public QWidget
{
    Q_OBJECT
public:
    AboutPage(AppCore *core, QWidget *parent = nullptr);

Q_SIGNALS:
    // The updater should check now: the page was shown (`onShow`; a check may be skipped
    // when an update is already downloaded), or the user switched updates on (always).
    void updateCheckRequested(bool onShow);

public Q_SLOTS:
    void onUpdateClicked(bool checked);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();

    AppCore *core;
    QCheckBox *updateBox;
    QLabel *copyright;
};
