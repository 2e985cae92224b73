/*
 * Builds the page that signs an Imgur account in with a PIN and shows the account once it is
 * signed in. Two group boxes take turns: the numbered steps (open the page, enter the PIN,
 * complete) while signed out, and the user name with a logout button after showUser. The page
 * emits pinRequest, pinReady and logout, and learns the outcome through showError or showUser.
 * After each swap, the enclosing window is resized on the next pass of the event loop.
 */
#include "plugins/imgur/ImgurSettings.h"

#include "ui/Spinner.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Each child is parented to its panel, so the panels must already exist when the children are
// created.
ImgurSettings::ImgurSettings(QWidget *parent)
    : QWidget(parent), authPanel(new QGroupBox(this)), accountPanel(new QGroupBox(this)),
      openButton(new QPushButton(authPanel)), pinEdit(new QLineEdit(authPanel)),
      pasteButton(new QToolButton(authPanel)), completeButton(new QPushButton(authPanel)),
      spinner(new Spinner(authPanel)), errorLabel(new QLabel(authPanel)),
      userCaption(new QLabel(accountPanel)), userLabel(new QLabel(accountPanel)),
      logoutButton(new QPushButton(accountPanel))
{
    pasteButton->setObjectName(QStringLiteral("toolButton"));
    pasteButton->setIcon(QIcon(QStringLiteral(":/images/edit-paste.svg")));
    errorLabel->setObjectName(QStringLiteral("errorLabel"));
    errorLabel->setWordWrap(true);
    errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLabel->hide();
    // The button stays off until the PIN field has text.
    completeButton->setEnabled(false);
    spinner->setFixedSize(16, 16);

    auto *steps = new QGridLayout(authPanel);
    steps->addWidget(new QLabel(QStringLiteral("1."), authPanel), 0, 0);
    steps->addWidget(openButton, 0, 1, Qt::AlignLeft);
    steps->addWidget(new QLabel(QStringLiteral("2."), authPanel), 1, 0);
    auto *pinRow = new QHBoxLayout;
    pinRow->addWidget(pinEdit, 1);
    pinRow->addWidget(pasteButton);
    steps->addLayout(pinRow, 1, 1);
    steps->addWidget(new QLabel(QStringLiteral("3."), authPanel), 2, 0);
    auto *completeRow = new QHBoxLayout;
    completeRow->addWidget(completeButton);
    completeRow->addWidget(spinner);
    completeRow->addStretch(1);
    steps->addLayout(completeRow, 2, 1);
    // The error label spans both columns, under the steps.
    steps->addWidget(errorLabel, 3, 0, 1, 2);
    steps->setColumnStretch(1, 1);

    auto *account = new QHBoxLayout(accountPanel);
    account->addWidget(userCaption);
    account->addWidget(userLabel, 1);
    account->addWidget(logoutButton);
    // Only the sign-in steps show until showUser is called.
    accountPanel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(authPanel);
    layout->addWidget(accountPanel);

    connect(openButton, &QPushButton::clicked, this, &ImgurSettings::pinRequest);
    connect(pasteButton, &QToolButton::clicked, this, &ImgurSettings::onPaste);
    connect(pinEdit, &QLineEdit::textChanged, this, &ImgurSettings::onTextChanged);
    // Pressing Return in the PIN field goes through the same checks as the button.
    connect(pinEdit, &QLineEdit::returnPressed, this, &ImgurSettings::onCompleteClicked);
    connect(completeButton, &QPushButton::clicked, this, &ImgurSettings::onCompleteClicked);
    connect(logoutButton, &QPushButton::clicked, this, &ImgurSettings::onLogout);
    // Sets every text once; changeEvent sets them again when the language changes.
    retranslate();
}

void ImgurSettings::retranslate()
{
    authPanel->setTitle(tr("User account"));
    accountPanel->setTitle(tr("User account"));
    openButton->setText(tr("Open authorize page..."));
    pinEdit->setPlaceholderText(tr("Enter verification PIN from authorize page"));
    // Wide enough that the hint is read whole, in every language.
    const QFontMetrics metrics = pinEdit->fontMetrics();
    // Example: with a 300-pixel hint and an average character width of 7, the field is at least
    // 321 pixels wide.
    pinEdit->setMinimumWidth(metrics.horizontalAdvance(pinEdit->placeholderText()) +
                             3 * metrics.averageCharWidth());
    pasteButton->setToolTip(tr("Paste"));
    completeButton->setText(tr("Complete authorization"));
    userCaption->setText(tr("Username:"));
    logoutButton->setText(tr("Logout"));
}

void ImgurSettings::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ImgurSettings::onTextChanged(const QString &text)
{
    // Text made only of blanks enables the button, but onCompleteClicked trims it and returns.
    completeButton->setEnabled(!text.isEmpty());
}

void ImgurSettings::onPaste()
{
    // Clearing first makes the clipboard's text replace the field's contents instead of being
    // inserted at the cursor.
    pinEdit->clear();
    pinEdit->paste();
}

void ImgurSettings::onCompleteClicked()
{
    // PINs are copied from a web page and often carry stray blanks.
    const QString pin = pinEdit->text().trimmed();
    // The check on the disabled button stops a second pinReady while one is pending, for example
    // when Return is pressed again before the reply arrives.
    if (pin.isEmpty() || !completeButton->isEnabled())
        return;
    // The button stays off and the spinner keeps running until showError or showUser is called.
    completeButton->setEnabled(false);
    spinner->start();
    errorLabel->hide();
    Q_EMIT pinReady(pin);
}

void ImgurSettings::showError(const QString &text)
{
    // The button comes back only if a PIN is still there to retry with.
    completeButton->setEnabled(!pinEdit->text().isEmpty());
    spinner->stop();
    errorLabel->setText(text);
    errorLabel->show();
    // Runs on the next pass of the event loop, after the newly shown label has entered the layout.
    QTimer::singleShot(0, this, &ImgurSettings::queuedAdjustSize);
}

void ImgurSettings::showUser(const QString &name)
{
    spinner->stop();
    errorLabel->hide();
    // Cleared so the steps start empty if the user logs out later.
    pinEdit->clear();
    authPanel->hide();
    userLabel->setText(name);
    accountPanel->show();
    QTimer::singleShot(0, this, &ImgurSettings::queuedAdjustSize);
}

void ImgurSettings::onLogout()
{
    accountPanel->hide();
    authPanel->show();
    // This resets only the page; the account itself is dropped by whoever handles the signal.
    Q_EMIT logout();
    QTimer::singleShot(0, this, &ImgurSettings::queuedAdjustSize);
}

void ImgurSettings::queuedAdjustSize()
{
    // The dialog holding this page grows or shrinks with the panel that is shown.
    QWidget *dialog = window();
    // A page that is not yet inside a dialog is its own window and is left as it is.
    if (dialog != this)
        dialog->adjustSize();
}
