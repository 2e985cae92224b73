#pragma once

#include <QColor>
#include <QWidget>

class ItemColorSelector;
class ItemWidthSelector;
class QMenu;
class QToolButton;
class QWidgetAction;
class WebColorWidget;

// The editor's colour and width control: a swatch button whose menu holds the palette, the
// dropper, the hex field and (with Shift held) a free width slider, beside the width dots.
class ItemColorButton : public QWidget
{
    Q_OBJECT
public:
    explicit ItemColorButton(QWidget *parent = nullptr);

    QRgb color() const { return rgb; }
    // 0 disables both width selectors: the tool has no width.
    void setWidth(int width);

    ItemColorSelector *colorSelector() const { return selector; }
    ItemWidthSelector *presetSelector() const { return presets; }
    ItemWidthSelector *sliderSelector() const { return slider; }
    WebColorWidget *hexField() const { return hex; }
    QToolButton *toolButton() const { return button; }
    QMenu *menu() const;

Q_SIGNALS:
    void changed(int width);
    void changed(QRgb color);
    void dropperClicked();

public Q_SLOTS:
    // Shows the colour without announcing it; an invalid colour is ignored.
    void setColor(QColor color);
    void onAboutToShow();
    void onChanged(QRgb color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ItemColorSelector *selector;
    ItemWidthSelector *slider;
    ItemWidthSelector *presets;
    QRgb rgb;
    QToolButton *button;
    QWidgetAction *sliderAction;
    QWidgetAction *hexAction;
    WebColorWidget *hex;
};
