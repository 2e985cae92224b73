#pragma once

#include <QWidget>

// A tool-bar widget that stands for a checkable tool: it reports its checked state and
// follows the state of the action that holds it.
class ToolBarItem : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

Q_SIGNALS:
    void toggled(bool checked);

public Q_SLOTS:
    virtual void setChecked(bool checked) = 0;

protected:
    // Sets the texts; run on every language change.
    virtual void retranslateUi() = 0;
    void changeEvent(QEvent *event) override;
};
