#pragma once

#include <QWidget>

#include <memory>

class AppCore;
class IAutostart;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings dialog's general page: start with the system, skip the editor, capture the
// cursor, ask before deleting at a host, keep copies of the captures in a folder. Every change is
// stored at once.
class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    SettingsPage(AppCore *core, QWidget *parent = nullptr);
    ~SettingsPage() override;

    // The name of the autostart entry: the application's, with the edition when one is set.
    static QString autoRunName(const QString &edition);
    // Whether the autostart entry starts this very executable.
    bool isAutoRun() const;

Q_SIGNALS:
    void adjustSizeRequest();

public Q_SLOTS:
    void browse();
    void onAutoRunClicked(bool checked);
    void onCaptureMouseClicked(bool checked);
    void onAskDeleteClicked(bool checked);
    void onEditorClicked(bool checked);
    void onPathChanged(const QString &text);
    void onSaveCopyClicked(bool checked);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();

    AppCore *core;
    QCheckBox *autoRunBox;
    QCheckBox *captureMouseBox;
    QCheckBox *askDeleteBox;
    QCheckBox *editorBox;
    QCheckBox *saveCopyBox;
    QLineEdit *pathEdit;
    QPushButton *browseButton;
    // Shown when the autostart entry could not be changed.
    QLabel *autoRunError;
    // Why the autostart entry could not be changed, in the system's words; empty for ours.
    QString autoRunFailure;
    std::unique_ptr<IAutostart> autostart;
};
