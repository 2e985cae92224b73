#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

// A white, rounded, shadowed in-window dialog with a bold title and a close button. It
// deletes itself when closed; derived classes add their content to `layout`.
class DialogFrame : public QFrame
{
    Q_OBJECT
public:
    explicit DialogFrame(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Sets the texts of derived classes; called on every language change.
    virtual void retranslateUi() {}

    QHBoxLayout *headerLayout;
    QLabel *title;
    QToolButton *closeButton;
    QVBoxLayout *layout;
};
