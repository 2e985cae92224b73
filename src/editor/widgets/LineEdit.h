#pragma once

#include <QLineEdit>

// A line edit just wide enough for a colour in the #rrggbb form.
class LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    QSize sizeHint() const override;
};
