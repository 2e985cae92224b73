#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class Spinner;

// The Imgur account on the servers page: the three steps of a PIN sign-in, or the
// signed-in user with a way out.
class ImgurSettings : public QWidget
{
    Q_OBJECT
public:
    explicit ImgurSettings(QWidget *parent = nullptr);

    void showError(const QString &text);
    void showUser(const QString &name);

Q_SIGNALS:
    void pinRequest();
    void pinReady(const QString &pin);
    void logout();

public Q_SLOTS:
    void onCompleteClicked();
    void onLogout();
    void onPaste();
    void onTextChanged(const QString &text);
    void queuedAdjustSize();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QGroupBox *authPanel;
    QGroupBox *accountPanel;
    QPushButton *openButton;
    QLineEdit *pinEdit;
    QToolButton *pasteButton;
    QPushButton *completeButton;
    Spinner *spinner;
    QLabel *errorLabel;
    QLabel *userCaption;
    QLabel *userLabel;
    QPushButton *logoutButton;
};
