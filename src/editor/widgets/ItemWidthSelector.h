#pragma once

#include <QColor>
#include <QWidget>

class QAction;
class QActionGroup;
class QSlider;
class QSpinBox;
class QToolBar;

// Line width: four preset dots (mode 0) or a free slider with a spin box (mode 1).
class ItemWidthSelector : public QWidget
{
    Q_OBJECT
public:
    enum Mode
    {
        Presets = 0,
        Slider = 1
    };

    explicit ItemWidthSelector(int mode, QWidget *parent = nullptr);

    void setMode(int mode);
    // Checks the preset of that width (none when no preset matches) and moves the slider;
    // 0 means the tool has no width and leaves the slider where it is.
    void setWidth(int width);
    int width() const;
    // Redraws the preset dots in the colour.
    void setColor(const QColor &color);

    QList<QAction *> presets() const;

Q_SIGNALS:
    void changed(int width);

public Q_SLOTS:
    void onTriggered(QAction *action);
    void onValueChanged(int value);

private:
    QActionGroup *group;
    QSlider *slider;
    QSpinBox *spinBox;
    QToolBar *toolBar;
};
