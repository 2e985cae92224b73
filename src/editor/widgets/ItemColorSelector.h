#pragma once

#include <QColor>
#include <QMap>
#include <QToolBar>

class QToolButton;
class QVBoxLayout;

// The colour menu's swatches: an eight-colour palette, a swatch for a colour outside it,
// and the dropper that picks a colour from the picture.
class ItemColorSelector : public QToolBar
{
    Q_OBJECT
public:
    explicit ItemColorSelector(QWidget *parent = nullptr);

    // Checks the palette swatch of the colour, or shows it as the custom swatch.
    void setColor(const QColor &color);
    // The colour shown when it is not one of the palette's; invalid otherwise.
    QColor customColor() const;

    // A square of the colour outlined in a darker shade; side 16 for the swatches, 24 for
    // the colour button (with a margin of 4 around a smaller square).
    static QPixmap swatch(QRgb color, int side);

Q_SIGNALS:
    void changed(QRgb color);
    void dropperClicked();

public Q_SLOTS:
    void onClicked(bool checked);
    void onDropperClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    QColor custom;
    QMap<QRgb, QToolButton *> paletteButtons;
    QToolButton *customButton;
    QToolButton *dropper;
    QVBoxLayout *rightColumn;
};
