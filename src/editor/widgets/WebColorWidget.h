#pragma once

#include <QColor>
#include <QWidget>

class LineEdit;
class QToolButton;

// The colour menu's hex field: shows the colour as #rrggbb, takes a typed colour (hex or a
// colour name) with Enter, and copies the text.
class WebColorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WebColorWidget(QWidget *parent = nullptr);

    LineEdit *field() const { return edit; }

Q_SIGNALS:
    void changed(QColor color);

public Q_SLOTS:
    void copy();
    void setRgb(QRgb color);
    void onReturnPressed();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    LineEdit *edit;
    QToolButton *copyButton;
};
