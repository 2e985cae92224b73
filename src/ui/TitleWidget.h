#pragma once

#include <QWidget>

class QLineEdit;

// One-line field for the title of the image being edited.
class TitleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TitleWidget(QWidget *parent = nullptr);

    QString text() const;

    // The owner reads the title from here when the image is published.
    QLineEdit *const edit;

protected:
    void changeEvent(QEvent *event) override;
};
