/*
 * Draws a busy indicator of twelve rounded capsules around the widget's centre. While a timer
 * runs, each tick turns the pattern by 30 degrees. The capsule sizes come from geometryFor, which
 * is called with the smaller side on every paint.
 */
#include "ui/Spinner.h"

#include <QPainter>
#include <QTimerEvent>

Spinner::Geometry Spinner::geometryFor(int side)
{
    Geometry g;
    // For side 48: outer = int(23.5) = 23, inner = int(9.4) = 9, height 14, width int(3.22) = 3,
    // radius 1, x = int(-1.5) = -1, so the capsule is centred on the vertical axis.
    g.outer = int((side - 1) * 0.5);
    g.inner = int((side - 1) * 0.5 * 0.4);
    g.capsuleHeight = g.outer - g.inner;
    // Large spinners get relatively slimmer capsules.
    g.capsuleWidth = int(g.capsuleHeight * (side > 32 ? 0.23 : 0.35));
    g.radius = g.capsuleWidth / 2;
    g.x = int(-g.capsuleWidth * 0.5);
    return g;
}

Spinner::Spinner(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(16, 16);
}

QSize Spinner::sizeHint() const
{
    return QSize(16, 16);
}

int Spinner::heightForWidth(int width) const
{
    return width;
}

void Spinner::setColor(const QColor &value)
{
    color = value;
    update();
}

void Spinner::setDisplayedWhenStopped(bool value)
{
    displayedWhenStopped = value;
    update();
}

void Spinner::start()
{
    angle = 0;
    // Calling start again while spinning only rewinds the angle and never starts a second timer.
    if (timerId == -1)
        timerId = startTimer(delay);
}

void Spinner::stop()
{
    if (timerId != -1)
        killTimer(timerId);
    // A timerId of -1 marks the spinner as stopped, both for isSpinning and for paintEvent.
    timerId = -1;
    update();
}

void Spinner::timerEvent(QTimerEvent *event)
{
    // Timers this widget did not start go to the base class untouched.
    if (event->timerId() != timerId) {
        QWidget::timerEvent(event);
        return;
    }
    angle = (angle + 30) % 360;
    update();
}

void Spinner::paintEvent(QPaintEvent *)
{
    // When stopped, nothing is drawn unless displayedWhenStopped is set.
    if (!displayedWhenStopped && timerId == -1)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const Geometry g = geometryFor(qMin(width(), height()));
    for (int i = 0; i < 12; ++i) {
        QColor capsule = color;
        // The capsule at i = 0 is opaque and the one at i = 11 keeps 1/12 of the alpha.
        capsule.setAlphaF(1.0f - i / 12.0f);
        painter.setBrush(capsule);
        painter.save();
        painter.translate(rect().center());
        // Capsule i lags the leading one by 30*i degrees, so the faded ones trail it.
        painter.rotate(angle - 30 * i);
        // Before rotation the rectangle spans from inner + capsuleHeight to inner pixels above the
        // centre.
        painter.drawRoundedRect(
            QRect(g.x, -(g.inner + g.capsuleHeight), g.capsuleWidth, g.capsuleHeight), g.radius,
            g.radius);
        painter.restore();
    }
}
