/*
 * Builds the colour menu's swatch strip: two rows of four checkable palette buttons, a separator,
 * then a column with a hidden custom-colour button above the dropper. Every swatch button keeps
 * its colour in a "color" property and sends clicks to onClicked, which reads the colour back,
 * passes it through setColor and emits changed. setColor alone sets the checked states and decides
 * whether the custom button shows. Showing it pads the column and shrinks the dropper to 16
 * pixels; hiding it restores a 24-pixel dropper.
 */
#include "editor/widgets/ItemColorSelector.h"

#include "editor/widgets/EnclosingMenu.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Laid out in the grid in this order, two rows of four; the leading FF byte makes each colour
// opaque.
const QRgb Palette[2][4] = {{0xFFD60808, 0xFFFF7800, 0xFFF3E00E, 0xFF000000},
                            {0xFF1B7100, 0xFF2343E8, 0xFFDC54B7, 0xFFFFFFFF}};
const char *ColorProperty = "color";
} // namespace

ItemColorSelector::ItemColorSelector(QWidget *parent) : QToolBar(parent)
{
    setStyleSheet(QStringLiteral("QToolBar { border:none; }"));

    auto *palette = new QWidget(this);
    auto *rows = new QVBoxLayout(palette);
    rows->setSpacing(0);
    for (const auto &colors : Palette) {
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        for (const QRgb rgb : colors) {
            auto *button = new QToolButton(palette);
            button->setCheckable(true);
            button->setAutoRaise(true);
            button->setIconSize(QSize(16, 16));
            button->setIcon(swatch(rgb, 16));
            button->setProperty(ColorProperty, rgb);
            button->setToolTip(QColor(rgb).name());
            connect(button, &QToolButton::clicked, this, &ItemColorSelector::onClicked);
            // Keyed by QRgb so setColor finds a colour's button with one lookup; a colour missing
            // from this map becomes the custom colour.
            paletteButtons.insert(rgb, button);
            row->addWidget(button);
        }
        rows->addLayout(row);
    }
    addWidget(palette);
    addSeparator();

    auto *column = new QWidget(this);
    rightColumn = new QVBoxLayout(column);
    customButton = new QToolButton(column);
    customButton->setCheckable(true);
    customButton->setAutoRaise(true);
    customButton->setIconSize(QSize(16, 16));
    customButton->hide();
    connect(customButton, &QToolButton::clicked, this, &ItemColorSelector::onClicked);
    dropper = new QToolButton(column);
    dropper->setAutoRaise(true);
    dropper->setIcon(QIcon(QStringLiteral(":/images/dropper.svg")));
    dropper->setToolTip(tr("Dropper"));
    connect(dropper, &QToolButton::clicked, this, &ItemColorSelector::onDropperClicked);
    rightColumn->addWidget(customButton);
    rightColumn->addWidget(dropper);
    addWidget(column);

    // Runs last because setColor uses customButton, dropper and rightColumn; it checks the first
    // swatch and keeps the custom button hidden.
    setColor(QColor(Palette[0][0]));
}

QPixmap ItemColorSelector::swatch(QRgb color, int side)
{
    // Drawn at the screen's density so the swatch stays crisp on high-density screens.
    const qreal ratio = qApp->devicePixelRatio();
    // The physical size scales with the ratio while drawing stays in logical units: side 16 at
    // ratio 2 gives a 32×32 pixmap painted as 16×16.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(color).darker(130));
    painter.setBrush(QColor(color));
    // The 13-unit square sits at the corner for side 16 and is inset by 4 for side 24; any other
    // side also gets no margin.
    const int margin = side == 24 ? 4 : 0;
    painter.drawRect(margin, margin, 13, 13);
    return pixmap;
}

QColor ItemColorSelector::customColor() const
{
    // custom keeps its last value after a palette colour is chosen, so the checked state decides
    // whether it is reported.
    return customButton->isChecked() ? custom : QColor();
}

void ItemColorSelector::setColor(const QColor &color)
{
    QToolButton *found = paletteButtons.value(color.rgb());
    for (QToolButton *button : std::as_const(paletteButtons))
        if (button != found)
            button->setChecked(false);
    if (found) {
        customButton->setChecked(false);
        found->setChecked(true);
    } else {
        customButton->setChecked(true);
        custom = color;
    }

    // The custom button was checked above only when no swatch matched, so this branch means a
    // valid colour outside the palette.
    if (customButton->isChecked() && custom.isValid()) {
        rightColumn->setContentsMargins(4, 4, 4, 4);
        dropper->setIconSize(QSize(16, 16));
        customButton->setToolTip(custom.name());
        customButton->setIcon(swatch(custom.rgb(), 16));
        customButton->setProperty(ColorProperty, custom.rgb());
        customButton->show();
    } else {
        // Reached for a palette colour, or for an invalid colour outside the palette, which is
        // unchecked here so customColor reports nothing.
        customButton->setChecked(false);
        customButton->hide();
        rightColumn->setContentsMargins(0, 0, 0, 0);
        dropper->setIconSize(QSize(24, 24));
    }
}

void ItemColorSelector::onClicked(bool checked)
{
    auto *button = qobject_cast<QToolButton *>(sender());
    if (!button)
        return;
    if (!checked) {
        // The colour already shown was chosen again: it stays chosen.
        button->setChecked(true);
        EnclosingMenu::close(this);
        return;
    }
    const QRgb rgb = button->property(ColorProperty).toUInt();
    setColor(QColor(rgb));
    EnclosingMenu::close(this);
    // Emitted after setColor so listeners see the checked states already updated.
    Q_EMIT changed(rgb);
}

void ItemColorSelector::onDropperClicked()
{
    EnclosingMenu::close(this);
    Q_EMIT dropperClicked();
}

void ItemColorSelector::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        dropper->setToolTip(tr("Dropper"));
    QToolBar::changeEvent(event);
}
