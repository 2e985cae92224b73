/*
 * Builds the general page from the stored settings and writes each change back at once through the
 * check boxes' clicked slots. The autostart entry lives in the system, not in the settings. The
 * page holds its own IAutostart, and the box is set from, and corrected to, what isAutoRun reads
 * back. Toggling save-copy shows or hides the folder row, and any visibility change resizes the
 * page and asks the dialog to follow.
 */
#include "ui/SettingsPage.h"

#include "app/AppCore.h"
#include "app/ISettings.h"
#include "platform/IAutostart.h"
#include "platform/Platform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

SettingsPage::SettingsPage(AppCore *core, QWidget *parent)
    : QWidget(parent), core(core), autostart(Platform::instance()->createAutostart())
{
    setObjectName(QStringLiteral("SettingsPage"));
    ISettings *settings = core->settings();

    autoRunBox = new QCheckBox(this);
    autoRunBox->setChecked(isAutoRun());
    autoRunError = new QLabel(this);
    autoRunError->setObjectName(QStringLiteral("errorLabel"));
    autoRunError->setWordWrap(true);
    autoRunError->hide();
    editorBox = new QCheckBox(this);
    // The Editor setting is stored inverted: the box offers to skip the editor, so a false setting
    // ticks it.
    editorBox->setChecked(!settings->value(QStringLiteral("Editor")).toBool());
    captureMouseBox = new QCheckBox(this);
    captureMouseBox->setChecked(settings->value(QStringLiteral("CaptureMouse")).toBool());
    askDeleteBox = new QCheckBox(this);
    askDeleteBox->setChecked(settings->value(QStringLiteral("AskBeforeDelete")).toBool());
    saveCopyBox = new QCheckBox(this);
    saveCopyBox->setChecked(settings->value(QStringLiteral("SaveCopy")).toBool());
    pathEdit = new QLineEdit(
        QDir::toNativeSeparators(settings->value(QStringLiteral("SaveCopyIn")).toString()), this);
    browseButton = new QPushButton(this);
    browseButton->setAutoDefault(false);
    // The folder row is shown only while saving copies is on.
    pathEdit->setVisible(saveCopyBox->isChecked());
    browseButton->setVisible(saveCopyBox->isChecked());

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(pathEdit);
    folderRow->addWidget(browseButton);
    folderRow->setContentsMargins(18, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(autoRunBox);
    layout->addWidget(autoRunError);
    layout->addWidget(editorBox);
    layout->addWidget(captureMouseBox);
    layout->addWidget(askDeleteBox);
    layout->addWidget(saveCopyBox);
    layout->addLayout(folderRow);
    layout->addStretch();

    connect(autoRunBox, &QCheckBox::clicked, this, &SettingsPage::onAutoRunClicked);
    connect(editorBox, &QCheckBox::clicked, this, &SettingsPage::onEditorClicked);
    connect(captureMouseBox, &QCheckBox::clicked, this, &SettingsPage::onCaptureMouseClicked);
    connect(askDeleteBox, &QCheckBox::clicked, this, &SettingsPage::onAskDeleteClicked);
    connect(saveCopyBox, &QCheckBox::clicked, this, &SettingsPage::onSaveCopyClicked);
    connect(browseButton, &QPushButton::clicked, this, &SettingsPage::browse);
    // textChanged fires on every keystroke, so the path is stored as it is typed.
    connect(pathEdit, &QLineEdit::textChanged, this, &SettingsPage::onPathChanged);

    retranslateUi();
}

// Defined here, where IAutostart is a complete type, so the unique_ptr can delete it.
SettingsPage::~SettingsPage() = default;

QString SettingsPage::autoRunName(const QString &edition)
{
    // One name serves writing and reading, so the box always shows the entry it wrote.
    const QString name = QCoreApplication::applicationName();
    // An edition adds a suffix: name X with edition Beta gives "X Beta edition", and an empty
    // edition gives the bare name.
    return edition.isEmpty() ? name : QStringLiteral("%1 %2 edition").arg(name, edition);
}

bool SettingsPage::isAutoRun() const
{
    const QString program = autostart->program(autoRunName(core->edition()));
    // An entry of another copy of the program does not count: ticking the box replaces it.
    return !program.isEmpty() && program == QCoreApplication::applicationFilePath();
}

void SettingsPage::onAutoRunClicked(bool checked)
{
    const QString name = autoRunName(core->edition());
    if (checked)
        autostart->add(name, QCoreApplication::applicationFilePath());
    else
        autostart->remove(name);
    // The box shows what the system holds now; a refused change is said in words.
    const bool present = isAutoRun();
    autoRunBox->setChecked(present);
    // When the ticked state differs from what the system holds, the change was refused, and the
    // system's reason is kept for the error label.
    if (present != checked) {
        autoRunFailure = autostart->errorString();
        // retranslateUi builds the error text from autoRunFailure, so it must run after that is
        // set.
        retranslateUi();
        autoRunError->show();
        // The page resizes itself first so its size is current when the dialog follows.
        adjustSize();
        Q_EMIT adjustSizeRequest();
    } else if (autoRunError->isVisibleTo(this)) {
        autoRunError->hide();
        adjustSize();
        Q_EMIT adjustSizeRequest();
    }
}

void SettingsPage::onEditorClicked(bool checked)
{
    // Inverted, as in the constructor.
    core->settings()->setValue(QStringLiteral("Editor"), !checked);
}

void SettingsPage::onCaptureMouseClicked(bool checked)
{
    core->settings()->setValue(QStringLiteral("CaptureMouse"), checked);
}

void SettingsPage::onAskDeleteClicked(bool checked)
{
    core->settings()->setValue(QStringLiteral("AskBeforeDelete"), checked);
}

void SettingsPage::onSaveCopyClicked(bool checked)
{
    pathEdit->setVisible(checked);
    browseButton->setVisible(checked);
    core->settings()->setValue(QStringLiteral("SaveCopy"), checked);
    adjustSize();
    Q_EMIT adjustSizeRequest();
}

void SettingsPage::onPathChanged(const QString &text)
{
    // An empty text is not stored, so clearing the field keeps the last folder.
    if (!text.isEmpty())
        core->settings()->setValue(QStringLiteral("SaveCopyIn"), QDir::fromNativeSeparators(text));
}

void SettingsPage::browse()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), pathEdit->text(),
                                                             QFileDialog::ShowDirsOnly);
    // An empty result means the dialog was cancelled, and the stored folder is kept.
    if (folder.isEmpty())
        return;
    core->settings()->setValue(QStringLiteral("SaveCopyIn"), QDir::fromNativeSeparators(folder));
    // setText fires textChanged, so onPathChanged stores the same folder a second time.
    pathEdit->setText(folder);
}

void SettingsPage::retranslateUi()
{
    // The wording names Windows only where QSysInfo reports it.
    autoRunBox->setText(QSysInfo::productType() == QLatin1String("windows")
                            ? tr("Run at Windows start up")
                            : tr("Run at system start up"));
    // The system's own words are already in the user's language.
    autoRunError->setText(autoRunFailure.isEmpty()
                              ? tr("Starting with the system could not be changed: the entry "
                                   "could not be written or removed.")
                              : autoRunFailure);
    editorBox->setText(tr("Skip editor window (instant upload)"));
    captureMouseBox->setText(tr("Capture mouse cursor"));
    askDeleteBox->setText(tr("Ask before deleting an image at its host"));
    saveCopyBox->setText(tr("Save screenshot copy in selected folder"));
    browseButton->setText(tr("Browse..."));
}

void SettingsPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}
