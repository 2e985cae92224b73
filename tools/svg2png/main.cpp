// Renders an SVG picture to a PNG of the given size; used by the build for the icons.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

// Checks the arguments, loads the SVG, paints it onto a transparent image of the requested size
// and saves that, returning 2 for usage or size errors and 1 for read or write failures.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    // The program name is entry 0, so four or five entries mean two paths, a width and an optional
    // height.
    if (args.size() != 4 && args.size() != 5) {
        err << "usage: svg2png <input.svg> <output.png> <width> [<height>]\n";
        return 2;
    }
    bool okWidth = false;
    // Starts true because the height is not parsed when omitted; "64" alone gives 64 by 64.
    bool okHeight = true;
    const int width = args.at(3).toInt(&okWidth);
    const int height = args.size() == 5 ? args.at(4).toInt(&okHeight) : width;
    if (!okWidth || !okHeight || width <= 0 || height <= 0) {
        err << "svg2png: bad size\n";
        return 2;
    }

    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        err << "svg2png: cannot read " << args.at(1) << "\n";
        return 1;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // Scoped so the painter ends before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }

    const QString output = args.at(2);
    // Creates any missing parent directories of the output file first.
    QDir().mkpath(QFileInfo(output).absolutePath());
    if (!image.save(output, "PNG")) {
        err << "svg2png: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
