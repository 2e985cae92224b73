#pragma once

#include <QColor>
#include <QWidget>

// Busy indicator: twelve capsules around the centre, the brightest one stepping 30 degrees
// per tick and the others fading behind it.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    // Capsule layout for a square of the given side, in whole pixels.
    struct Geometry
    {
        int outer;         // distance of the capsules' outer ends from the centre
        int inner;         // distance of their inner ends
        int capsuleHeight; // outer - inner
        int capsuleWidth;
        int radius; // corner radius of a capsule
        int x;      // left edge of a capsule before rotation
    };
    static Geometry geometryFor(int side);

    explicit Spinner(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

    bool isSpinning() const { return timerId != -1; }
    int currentAngle() const { return angle; }
    void setColor(const QColor &value);
    void setDisplayedWhenStopped(bool value);

public Q_SLOTS:
    void start();
    void stop();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool displayedWhenStopped = false;
    int angle = 0;
    int delay = 100;
    int timerId = -1;
    QColor color = Qt::black;
};
