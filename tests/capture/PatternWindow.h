#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

// A window whose every pixel is known: a pattern where no two neighbours are alike in the
// top-left part, one flat colour elsewhere.
class PatternWindow : public QWidget
{
public:
    static constexpr QRgb Flat = 0xff2878c8;

    PatternWindow(const QSize &size, const QSize &patternSize) : picture(size, QImage::Format_RGB32)
    {
        picture.fill(Flat);
        for (int y = 0; y < patternSize.height(); ++y)
            for (int x = 0; x < patternSize.width(); ++x)
                picture.setPixel(x, y,
                                 qRgb((x * 37 + y * 11) & 0xff, (x * 5 ^ y * 13) & 0xff,
                                      (x * 7 + y * 3 + x * y) & 0xff));
        setFixedSize(size);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    const QImage &image() const { return picture; }

    // Whether `capture` shows the part `area` of the window at `at`, pixel for pixel.
    bool shownIn(const QImage &capture, const QRect &area, const QPoint &at) const
    {
        return capture.convertToFormat(QImage::Format_RGB32).copy(QRect(at, area.size())) ==
               picture.copy(area);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, picture); }

private:
    QImage picture;
};
