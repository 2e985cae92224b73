/*
 * Paints a desktop-like test picture from three kinds of content: flat bars and a side panel with
 * buttons, a dark editor area filled with coloured words, and a gradient region with per-pixel
 * noise. A QPainter draws the flat areas and the text. It is then ended, and the gradient is
 * written straight into the scan lines. One random generator, seeded from the size, supplies every
 * random choice for both the text and the noise.
 */
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

// A heavy desktop for encoding benchmarks: flat interface areas (title bar, side panel,
// tool bar), a code editor full of coloured text and a photo-like region of noisy colour
// gradients. The same size always gives the same pixels.
inline QImage syntheticScreen(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xf3, 0xf3, 0xf3));
    QPainter painter(&image);
    // Bar height is a fortieth of the height, 54 pixels at 2160. The top bar and the dark bottom
    // bar take one each.
    const int bar = height / 40;
    painter.fillRect(0, 0, width, bar, QColor(0x2b, 0x57, 0x9a));
    painter.fillRect(0, height - bar, width, bar, QColor(0x20, 0x20, 0x28));
    // The side panel is a sixth of the width (640 pixels at 3840) and fills the height between the
    // two bars.
    const int panel = width / 6;
    painter.fillRect(0, bar, panel, height - 2 * bar, QColor(0xe6, 0xe8, 0xeb));
    // Twelve buttons, each 80% of the panel's width, placed every second bar height below the top
    // bar. When i % 3 is zero (i = 0, 3, 6, 9) the button is blue; the others are grey.
    for (int i = 0; i < 12; ++i)
        painter.fillRect(panel / 10, bar + (i + 1) * bar * 2, panel * 8 / 10, bar,
                         i % 3 ? QColor(0xd0, 0xd4, 0xda) : QColor(0x3d, 0x7b, 0xd9));

    // Code: the middle of the screen.
    const QRect code(panel, bar, width / 2, height - 2 * bar);
    painter.fillRect(code, QColor(0x1e, 0x1e, 0x1e));
    QFont font(QStringLiteral("monospace"));
    // The text is an eightieth of the height but never under 8 pixels: 27 at 2160, 13 at 1080.
    font.setPixelSize(qMax(8, height / 80));
    painter.setFont(font);
    const QColor colours[] = {QColor(0x56, 0x9c, 0xd6), QColor(0xce, 0x91, 0x78),
                              QColor(0xd4, 0xd4, 0xd4), QColor(0x6a, 0x99, 0x55),
                              QColor(0xc5, 0x86, 0xc0)};
    const char *words[] = {"const",
                           "QImage",
                           "return",
                           "encode(image);",
                           "// strips",
                           "for",
                           "(int y = 0;",
                           "y < rows;",
                           "++y)",
                           "auto *line =",
                           "scanLine(y);",
                           "if",
                           "nullptr",
                           "png.size()",
                           "{",
                           "}"};
    // The seed is 7 * 3840 + 2160 = 29040 for the large screen, so each size gets its own
    // repeatable sequence.
    QRandomGenerator random(width * 7 + height);
    const int lineHeight = font.pixelSize() + 3;
    // Baselines start one line below the top of the editor area, with 3 pixels between lines.
    for (int y = code.top() + lineHeight; y < code.bottom(); y += lineHeight) {
        // A random indent of 0 to 5 character widths imitates nested code.
        int x = code.left() + 8 + int(random.bounded(6)) * font.pixelSize();
        // A new word starts only while it is more than 100 pixels from the editor's right edge;
        // the word itself may run past that point.
        while (x < code.right() - 100) {
            painter.setPen(colours[random.bounded(5)]);
            const QString word = QString::fromLatin1(words[random.bounded(16)]);
            painter.drawText(x, y, word);
            // The advance is estimated, not measured: 0.6 of the pixel size per character plus one
            // space. For "return" at 27 pixels, (6 + 1) * 27 * 6 / 10 = 113.
            x += (word.size() + 1) * font.pixelSize() * 6 / 10;
            // Each word has a one in eight chance of ending its line early, so line lengths vary.
            if (random.bounded(8) == 0)
                break;
        }
    }
    // The painter is finished before the pixels are written directly through scanLine.
    painter.end();

    // Photo: the right third, smooth gradients with sensor-like noise.
    const QRect photo(code.right() + 1, bar * 3, width - code.right() - 1 - bar, height / 2);
    for (int y = photo.top(); y <= photo.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = photo.left(); x <= photo.right(); ++x) {
            // Noise lies between -8 and 8 inclusive.
            const int n = int(random.bounded(17)) - 8;
            // u and v run from 0 to 254 across the region, because the offset is always smaller
            // than the width or height.
            const int u = (x - photo.left()) * 255 / photo.width();
            const int v = (y - photo.top()) * 255 / photo.height();
            // Noise can push a channel outside 0..255, so each channel is clamped. Red follows the
            // mean of u and v, green falls with v, and blue rises with u.
            line[x] = qRgb(qBound(0, (u + v) / 2 + n, 255), qBound(0, 180 - v / 2 + n, 255),
                           qBound(0, 90 + u / 3 + n, 255));
        }
    }
    return image;
}
