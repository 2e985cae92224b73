/*
 * Keeps the default height and sets the width to fit "#000000".
 */
#include "editor/widgets/LineEdit.h"

QSize LineEdit::sizeHint() const
{
    QSize hint = QLineEdit::sizeHint();
    hint.setWidth(fontMetrics().horizontalAdvance(QStringLiteral("#000000")));
    return hint;
}
