/*
 * Builds a width picker with two faces: a tool bar of four preset widths, each drawn as a dot, and
 * a slider paired with a spin box over 1 to 50; setMode shows one face. The slider holds the
 * width. Picking a preset sets the slider, and every slider change goes through onValueChanged,
 * which checks the matching preset and emits changed. Slider and spin box mirror each other, and
 * the loop between them stops because setValue with the current value emits nothing.
 */
#include "editor/widgets/ItemWidthSelector.h"

#include "editor/widgets/EnclosingMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const char *WidthProperty = "width";
const char *SizeProperty = "size";

QWidget *spacer(QWidget *parent, int width = -1)
{
    auto *widget = new QWidget(parent);
    // A negative width gives a stretching spacer; otherwise the spacer is fixed at that width by
    // 20 pixels.
    if (width < 0)
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        widget->setFixedSize(width, 20);
    return widget;
}

QIcon dot(int size, const QColor &color)
{
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(20, 20) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // A circle of radius size centred on the 20×20 canvas: size 8 fills the rect from (2,2) to
    // (18,18).
    painter.drawEllipse(QRectF(10 - size, 10 - size, 2 * size, 2 * size));
    return QIcon(pixmap);
}
} // namespace

ItemWidthSelector::ItemWidthSelector(int mode, QWidget *parent)
    : QWidget(parent), group(new QActionGroup(this)), slider(new QSlider(Qt::Horizontal, this)),
      spinBox(new QSpinBox(this)), toolBar(new QToolBar(this))
{
    group->setExclusive(true);
    slider->setRange(1, 50);
    slider->setValue(3);
    spinBox->setRange(1, 50);
    spinBox->setValue(3);
    toolBar->setIconSize(QSize(20, 20));
    toolBar->setStyleSheet(QStringLiteral("QToolBar { border:none; }"));

    // width is the label and the slider value; size is the dot radius, so preset 16 draws radius
    // 8.
    const auto addPreset = [this](int width, int size) {
        QAction *action = toolBar->addAction(QString::number(width));
        action->setCheckable(true);
        action->setProperty(WidthProperty, width);
        action->setProperty(SizeProperty, size);
        group->addAction(action);
    };
    // Stretching spacers at both ends centre the presets, with fixed gaps between them.
    toolBar->addWidget(spacer(toolBar));
    addPreset(3, 3);
    addPreset(10, 5);
    toolBar->addWidget(spacer(toolBar, 5));
    addPreset(16, 8);
    toolBar->addWidget(spacer(toolBar, 10));
    addPreset(20, 10);
    toolBar->addWidget(spacer(toolBar, 5));
    toolBar->addWidget(spacer(toolBar));
    // The first preset is width 3, which matches the slider's starting value.
    group->actions().constFirst()->setChecked(true);
    setColor(QColor(0xD6, 0x08, 0x08));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(slider);
    row->addWidget(spinBox);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addLayout(row);

    connect(slider, &QSlider::valueChanged, spinBox, &QSpinBox::setValue);
    connect(spinBox, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    connect(slider, &QSlider::valueChanged, this, &ItemWidthSelector::onValueChanged);
    connect(group, &QActionGroup::triggered, this, &ItemWidthSelector::onTriggered);

    setMode(mode);
}

void ItemWidthSelector::setMode(int mode)
{
    toolBar->setVisible(mode == Presets);
    slider->setVisible(mode == Slider);
    spinBox->setVisible(mode == Slider);
}

void ItemWidthSelector::setWidth(int width)
{
    const QList<QAction *> actions = group->actions();
    for (QAction *action : actions)
        action->setChecked(action->property(WidthProperty).toInt() == width);
    // setValue emits only for a new value; that runs onValueChanged, which calls setWidth again
    // and emits changed.
    if (width > 0)
        slider->setValue(width);
}

int ItemWidthSelector::width() const
{
    return slider->value();
}

void ItemWidthSelector::setColor(const QColor &color)
{
    const QList<QAction *> actions = group->actions();
    for (QAction *action : actions)
        action->setIcon(dot(action->property(SizeProperty).toInt(), color));
}

QList<QAction *> ItemWidthSelector::presets() const
{
    return group->actions();
}

void ItemWidthSelector::onTriggered(QAction *action)
{
    EnclosingMenu::close(this);
    // Goes through the slider so the spin box, the preset check and changed all follow.
    slider->setValue(action->property(WidthProperty).toInt());
}

void ItemWidthSelector::onValueChanged(int value)
{
    setWidth(value);
    Q_EMIT changed(value);
}
