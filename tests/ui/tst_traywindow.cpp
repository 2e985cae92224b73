/*
 * Table-driven tests of two static helpers of TrayWindow. imageUrls is checked on which dropped
 * URLs it accepts, given a size limit and a count limit. nearTrayPosition is checked on where a
 * 300 by 400 window goes beside the tray icon in a 1920 by 1080 screen. The files for the first
 * test are made in a temporary directory, sized with resize and never filled.
 */
#include "ui/TrayWindow.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

class TestTrayWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Creates or resizes the file only when its size differs, so a rerun of the data function
    // reuses it; returns its local file URL.
    QUrl file(const QString &name, qint64 size)
    {
        QFile f(dir.filePath(name));
        if (f.size() != size) {
            f.open(QIODevice::WriteOnly);
            f.resize(size);
        }
        return QUrl::fromLocalFile(f.fileName());
    }

private Q_SLOTS:
    void imageFilter_data()
    {
        // Hosted, 5 MB, is the size limit passed for a host; 0 means no size limit, as the
        // kept-locally row shows.
        constexpr qint64 MB = 1024 * 1024;
        constexpr qint64 Hosted = 5 * MB;
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<qint64>("maxSize");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<QList<QUrl>>("accepted");
        // The upper- and mixed-case extensions here and on c.JpEg show that the type is read
        // regardless of case.
        const QUrl a = file(QStringLiteral("a.png"), 1000), b = file(QStringLiteral("b.PNG"), 1000);
        const QUrl big = file(QStringLiteral("big.png"), 6 * MB);
        // 4.5 MB text: with the 1 MB jpeg the total is 5.5 MB, over Hosted, so nothing is taken;
        // with the 10-byte gif it is under, so the gif is.
        const QUrl text = file(QStringLiteral("notes.txt"), 4 * MB + 512 * 1024);
        const QUrl jpeg = file(QStringLiteral("c.JpEg"), MB);
        const QUrl gif = file(QStringLiteral("d.gif"), 10);
        const QUrl web(QStringLiteral("https://example.test/e.png"));
        const QUrl missing = QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png")));
        const QUrl folder = QUrl::fromLocalFile(dir.path());

        // A count limit of 1 takes only the first acceptable file; 0 removes the limit.
        QTest::newRow("two files, one taken") << QList<QUrl>{a, b} << Hosted << 1 << QList<QUrl>{a};
        QTest::newRow("no count limit") << QList<QUrl>{a, b} << Hosted << 0 << QList<QUrl>{a, b};
        QTest::newRow("too big for a host") << QList<QUrl>{big} << Hosted << 1 << QList<QUrl>{};
        QTest::newRow("any size kept locally")
            << QList<QUrl>{big} << qint64(0) << 1 << QList<QUrl>{big};
        QTest::newRow("text counts toward the limit")
            << QList<QUrl>{text, jpeg} << Hosted << 1 << QList<QUrl>{};
        QTest::newRow("text alone refused") << QList<QUrl>{text} << qint64(0) << 1 << QList<QUrl>{};
        QTest::newRow("text then small image")
            << QList<QUrl>{text, gif} << Hosted << 1 << QList<QUrl>{gif};
        QTest::newRow("web address refused")
            << QList<QUrl>{web, a} << Hosted << 1 << QList<QUrl>{a};
        QTest::newRow("missing and folder skipped")
            << QList<QUrl>{missing, folder, jpeg} << Hosted << 1 << QList<QUrl>{jpeg};
    }
    void imageFilter()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(qint64, maxSize);
        QFETCH(int, maxCount);
        QMimeData data;
        data.setUrls(urls);
        // QTEST compares the returned list with the row's accepted column.
        QTEST(TrayWindow::imageUrls(&data, maxSize, maxCount), "accepted");
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("avail");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QPoint>("position");
        // Bottom bar 40 high; icon in the middle, and near the right end.
        QTest::newRow("bottom, centred on icon")
            << QRect(0, 0, 1920, 1040) << QRect(900, 1050, 24, 24)
            << QPoint(912 - 150, 1039 - 400 - 7);
        // Centring gives 1752, and 1752 + 300 passes 1919, so x is pulled back to 1919 - 300 - 7 =
        // 1612.
        QTest::newRow("bottom, pushed left") << QRect(0, 0, 1920, 1040) << QRect(1890, 1050, 24, 24)
                                             << QPoint(1919 - 300 - 7, 1039 - 400 - 7);
        // The window sits 7 px below the top of avail: 40 + 7 = 47; x is centred as in the first
        // row.
        QTest::newRow("top") << QRect(0, 40, 1920, 1040) << QRect(900, 8, 24, 24)
                             << QPoint(762, 47);
        // x is 7 px inside avail's right edge, 1552; y centres on the icon, 512 - 200 = 312.
        QTest::newRow("right, centred on icon")
            << QRect(0, 0, 1860, 1080) << QRect(1880, 500, 24, 24)
            << QPoint(1859 - 300 - 7, 512 - 200);
        QTest::newRow("right, pushed up")
            << QRect(0, 0, 1860, 1080) << QRect(1880, 1050, 24, 24) << QPoint(1552, 1079 - 400 - 7);
        QTest::newRow("left") << QRect(60, 0, 1860, 1080) << QRect(10, 500, 24, 24)
                              << QPoint(67, 312);
        // Panels that reserve nothing: the window keeps clear of the icon all the same.
        const QRect screen(0, 0, 1920, 1080);
        // avail is the whole screen, so the window is placed 7 px above the icon's top, 1055 - 400
        // - 7 = 648.
        QTest::newRow("no space, bottom")
            << screen << QRect(900, 1056, 24, 24) << QPoint(762, 1055 - 400 - 7);
        QTest::newRow("no space, top") << screen << QRect(900, 0, 24, 24) << QPoint(762, 24 + 7);
        QTest::newRow("no space, right")
            << screen << QRect(1896, 500, 24, 24) << QPoint(1895 - 300 - 7, 312);
        QTest::newRow("no space, left") << screen << QRect(0, 500, 24, 24) << QPoint(24 + 7, 312);
        QTest::newRow("no space, bottom right corner")
            << screen << QRect(1896, 1056, 24, 24) << QPoint(1919 - 300 - 7, 1055 - 400 - 7);
        QTest::newRow("no space, top left corner")
            << screen << QRect(0, 0, 24, 24) << QPoint(7, 24 + 7);
        // A bottom panel under a top bar; an icon low on a right panel.
        QTest::newRow("two panels")
            << QRect(0, 30, 1920, 1010) << QRect(900, 1050, 24, 24) << QPoint(762, 1039 - 400 - 7);
        QTest::newRow("right panel, icon at its foot")
            << QRect(0, 0, 1860, 1080) << QRect(1880, 1054, 24, 24)
            << QPoint(1859 - 300 - 7, 1079 - 400 - 7);
        // An empty anchor puts the window in avail's bottom right corner, 7 px in from each edge.
        QTest::newRow("unknown icon place")
            << screen << QRect() << QPoint(1919 - 300 - 7, 1079 - 400 - 7);
        // An anchor outside the screen is placed like an unknown one.
        QTest::newRow("icon off the screen") << QRect(0, 0, 1920, 1040) << QRect(5000, 5000, 24, 24)
                                             << QPoint(1919 - 300 - 7, 1039 - 400 - 7);
    }
    void placement()
    {
        QFETCH(QRect, avail);
        QFETCH(QRect, anchor);
        const QSize size(300, 400);
        // The screen is fixed at 1920 by 1080; only avail and the anchor vary from row to row.
        const QPoint position =
            TrayWindow::nearTrayPosition(avail, QRect(0, 0, 1920, 1080), anchor, size);
        QTEST(position, "position");
        // Both checks hold for every row: the window fits inside avail and never covers the icon;
        // an empty anchor intersects nothing.
        QVERIFY(avail.contains(QRect(position, size)));
        QVERIFY(!QRect(position, size).intersects(anchor));
    }
};

QTEST_MAIN(TestTrayWindow)
#include "tst_traywindow.moc"
