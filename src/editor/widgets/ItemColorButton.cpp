/*
 * Keeps one colour, rgb, in step across the swatch icon, the palette, the hex field and both width
 * selectors: setColor pushes a colour to all of them without emitting, while onChanged does the
 * same for palette picks and then emits changed. Width picks from the slider or the dots go
 * straight out as changed(int), and the copy key in the menu or hex field puts the colour's
 * #rrggbb name on the clipboard.
 */
#include "editor/widgets/ItemColorButton.h"

#include "editor/widgets/ItemColorSelector.h"
#include "editor/widgets/ItemWidthSelector.h"
#include "editor/widgets/LineEdit.h"
#include "editor/widgets/WebColorWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace {
QWidgetAction *widgetAction(QMenu *menu, QWidget *widget)
{
    // The menu owns the action, and the action shows the widget as its menu entry.
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(widget);
    menu->addAction(action);
    return action;
}
} // namespace

ItemColorButton::ItemColorButton(QWidget *parent) : QWidget(parent), rgb(0xFFD60808)
{
    auto *dropDown = new QMenu(this);
    selector = new ItemColorSelector;
    hex = new WebColorWidget;
    slider = new ItemWidthSelector(ItemWidthSelector::Slider);
    widgetAction(dropDown, selector);
    hexAction = widgetAction(dropDown, hex);
    sliderAction = widgetAction(dropDown, slider);
    // The field holds the focus while the menu is open, so its keys are watched as well.
    dropDown->installEventFilter(this);
    hex->field()->installEventFilter(this);

    button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(dropDown);
    presets = new ItemWidthSelector(ItemWidthSelector::Presets, this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    layout->addWidget(presets);

    connect(selector, &ItemColorSelector::changed, this, &ItemColorButton::onChanged);
    connect(selector, &ItemColorSelector::dropperClicked, this, &ItemColorButton::dropperClicked);
    connect(selector, &ItemColorSelector::changed, hex, &WebColorWidget::setRgb);
    connect(hex, &WebColorWidget::changed, this, &ItemColorButton::setColor);
    // qOverload picks the int signal out of the two changed overloads.
    connect(slider, &ItemWidthSelector::changed, this, qOverload<int>(&ItemColorButton::changed));
    connect(presets, &ItemWidthSelector::changed, this, qOverload<int>(&ItemColorButton::changed));
    connect(dropDown, &QMenu::aboutToShow, this, &ItemColorButton::onAboutToShow);

    // Pushes the starting colour to the icon and every child widget.
    setColor(QColor(rgb));
}

QMenu *ItemColorButton::menu() const
{
    return button->menu();
}

void ItemColorButton::setColor(QColor color)
{
    if (!color.isValid())
        return;
    rgb = color.rgb();
    button->setIcon(ItemColorSelector::swatch(rgb, 24));
    selector->setColor(color);
    slider->setColor(color);
    presets->setColor(color);
    hex->setRgb(rgb);
}

void ItemColorButton::onChanged(QRgb color)
{
    // Picking the current colour again emits nothing.
    if (color == rgb)
        return;
    setColor(QColor(color));
    Q_EMIT changed(color);
}

void ItemColorButton::setWidth(int width)
{
    slider->setWidth(width);
    presets->setWidth(width);
    slider->setEnabled(width != 0);
    presets->setEnabled(width != 0);
}

void ItemColorButton::onAboutToShow()
{
    // Only Shift alone shows the slider, since the whole modifier set is compared: Shift with
    // Control gives false. Hiding the action as well as the widget keeps its entry out of the
    // menu.
    const bool shift = QGuiApplication::queryKeyboardModifiers() == Qt::ShiftModifier;
    slider->setVisible(shift);
    sliderAction->setVisible(shift);
}

bool ItemColorButton::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == menu() || watched == hex->field()) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy))
        QGuiApplication::clipboard()->setText(QColor(rgb).name());
    // The copy key is not consumed; the event still goes on to its target.
    return QWidget::eventFilter(watched, event);
}
