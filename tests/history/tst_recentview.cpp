/*
 * Tests RecentView and RecentItemDelegate against a real AppCore whose settings live in a
 * temporary home, with https and file URL opens sent to a UrlRecorder. init builds six rows,
 * newest first as Row lists them: three history rows, for a registered remote host, a local file
 * and an unregistered provider, then one running upload and two failed ones. TextRecorder is a
 * paint device whose engine records each text item with its pen colour, boldness, x and width, so
 * delegate painting can be compared as strings; raster renders are used for pixel checks. Mouse
 * tests drive the view directly, and menus and message boxes are answered by polling timers that
 * must be started before the click that opens them.
 */
#include "UrlRecorder.h"

#include "app/AppCore.h"
#include "app/AppPaths.h"
#include "app/ISettings.h"
#include "app/ImageItem.h"
#include "history/RecentItem.h"
#include "history/RecentItemDelegate.h"
#include "history/RecentModel.h"
#include "history/RecentView.h"
#include "history/ShareHistoryDB.h"
#include "pipeline/UploadResult.h"
#include "plugins/INetHandle.h"
#include "plugins/IPlugin.h"
#include "plugins/IProvider.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

// A registered host that can delete what it stores.
class RemoteHost : public QObject, public IPlugin, public IProvider, public INetHandle
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "io.qel.IPlugin/1.0")
    Q_INTERFACES(IPlugin IProvider INetHandle)
public:
    // Only this host reports itself as remote; the menu test expects Delete for its row alone.
    bool isRemote() const override { return true; }
    int maxImages() const override { return 1; }
    // A plain green 16x16 icon; menuActions checks that the Open link icon of this host's row is
    // exactly green at its centre.
    QIcon icon() const override
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::green);
        return QIcon(pixmap);
    }
    qint64 maxSize() const override { return 0; }
    QString id() const override { return QStringLiteral("remotehost"); }
    QString name() const override { return id(); }
    QVariant data() override { return {}; }
    QWidget *settings(QWidget *) override { return nullptr; }
    void init(IVistrelle *, IProviderListener *) override {}
    Uploader *createUploader(QObject *) override { return nullptr; }
    void handleReply(const ChatId &, const QVariant &) override {}
    void start() override {}
};

// Imports RemoteHost as a static plugin, so the core can find a provider with the id "remotehost".
Q_IMPORT_PLUGIN(RemoteHost)

// A paint device that keeps the texts drawn on it, with their pen and boldness.
class TextRecorder : public QPaintDevice
{
public:
    // One recorded draw: the text, the pen colour at the moment it was drawn, whether the font was
    // bold, the start x and the advance width.
    struct Text
    {
        QString text;
        QColor color;
        bool bold = false;
        qreal x = 0;
        qreal width = 0;
    };

    TextRecorder() : engine(this) {}
    // paintEngine is const but must return a mutable engine, and the engine is held by value.
    QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&engine); }
    QList<Text> texts;

protected:
    // Reports a 400x400, 32-bit, 96-dpi device with ratio 1, so fonts and layout are measured as
    // on a plain screen.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 400;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The scaled ratio is the ratio times devicePixelRatioFScale(); with ratio 1, that is
            // the scale itself.
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming every feature keeps QPainter from emulating any operation, so drawing calls
        // reach this engine directly.
        explicit Engine(TextRecorder *device) : QPaintEngine(AllFeatures), device(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // Tracks the latest pen, so each text item records the colour in effect when it was drawn.
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyPen)
                pen = state.pen();
        }
        // Pixmaps and polygons are dropped; only text is recorded.
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            device->texts.append(
                {item.text(), pen.color(), item.font().bold(), at.x(), item.width()});
        }
        Type type() const override { return User; }

    private:
        TextRecorder *device;
        QPen pen;
    };
    Engine engine;
};

namespace {
// The hint, error and details colours; they match the "#0066cc", "#d60808" and "#969696" suffixes
// expected in texts().
const QColor HintColor(0x00, 0x66, 0xcc);
const QColor ErrorColor(0xd6, 0x08, 0x08);
const QColor DetailsColor(0x96, 0x96, 0x96);
// Width of the painted text cell; render makes its image 200 pixels wider so that anything drawn
// past the cell shows.
const int CellWidth = 200;

// Rows of the fixture, newest first.
enum Row
{
    FailedLong,
    FailedBare,
    Running,
    Gone,
    Local,
    Remote,
    RowCount
};

const QUrl RemoteLink(QStringLiteral("https://r.example.test/a.png"));
const QUrl GoneLink(QStringLiteral("https://g.example.test/c.png"));

// The image's 800x600 and 123456 bytes become the painted "800x600" and "121 kB"; the deletehash
// is "del-" plus the provider.
UploadResult success(const QString &provider, const QUrl &link)
{
    UploadResult r;
    r.status = 200;
    r.provider = provider;
    UploadImage image;
    image.width = 800;
    image.height = 600;
    image.size = 123456;
    image.deletehash = QStringLiteral("del-") + provider;
    image.link = link;
    r.images.append(image);
    return r;
}

// The sum of the absolute red, green and blue differences, with alpha ignored; a tolerance of 0
// demands an exact match.
bool near(QRgb pixel, const QColor &color, int tolerance = 40)
{
    return qAbs(qRed(pixel) - color.red()) + qAbs(qGreen(pixel) - color.green()) +
               qAbs(qBlue(pixel) - color.blue()) <=
           tolerance;
}

// Counts the pixels near the colour inside area, clipped to the image so that areas reaching past
// its edge are safe to pass.
int countNear(const QImage &image, const QColor &color, const QRect &area)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += near(image.pixel(x, y), color);
    return n;
}
} // namespace

class TestRecentView : public QObject
{
    Q_OBJECT

    QTemporaryDir *home = nullptr;
    AppCore *core = nullptr;
    UrlRecorder recorder;
    ShareHistoryDB *db = nullptr;
    RecentModel *model = nullptr;
    RecentView *view = nullptr;
    RecentItemDelegate *delegate = nullptr;
    QList<qint64> remoteRow;
    QUrl localLink;
    ChatId runningId;

    // The centre of a cell in viewport coordinates, used as the mouse target.
    QPoint center(int row, int column) const
    {
        return view->visualRect(model->index(row, column)).center();
    }
    void hover(int row, int column) { QTest::mouseMove(view->viewport(), center(row, column)); }
    // A 200x40 enabled cell at the origin, optionally hovered, with any extra state flags such as
    // selection added on top.
    QStyleOptionViewItem option(bool mouseOver, QStyle::State extra = {}) const
    {
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.widget = view;
        option.rect = QRect(0, 0, CellWidth, 40);
        option.state = QStyle::State_Enabled;
        if (mouseOver)
            option.state |= QStyle::State_MouseOver;
        option.state |= extra;
        return option;
    }
    // Paints column 1 of the row straight through the delegate. A default-constructed font means
    // the view's font, and the pen starts black, which is the colour the normal date text is
    // expected in.
    void paint(QPaintDevice *device, int row, bool mouseOver, QStyle::State extra = {},
               const QFont &font = QFont()) const
    {
        QPainter painter(device);
        painter.setFont(font == QFont() ? view->font() : font);
        painter.setPen(Qt::black);
        delegate->paint(&painter, option(mouseOver, extra), model->index(row, 1));
    }
    // The text cell of a row as the view would paint it, in a wider image so that
    // anything drawn past the cell shows.
    QImage render(int row) const
    {
        // The white fill means colour counts see only what the delegate drew.
        QImage image(CellWidth + 200, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        paint(&image, row, false);
        return image;
    }
    // The texts of the text cell as "text[ bold] #colour".
    QStringList texts(int row, bool mouseOver = false) const
    {
        // Every text drawn is listed in paint order; a bold text gets " bold" before its colour
        // name.
        TextRecorder device;
        paint(&device, row, mouseOver);
        QStringList result;
        for (const TextRecorder::Text &text : std::as_const(device.texts))
            result << QStringLiteral("%1%2 %3").arg(
                text.text, text.bold ? QStringLiteral(" bold") : QString(), text.color.name());
        return result;
    }
    // A 640x480 upload with a 2000-byte body, painted as "2 kB"; it stays running until something
    // finishes it.
    QSharedPointer<ImageItem> running()
    {
        auto item = QSharedPointer<ImageItem>::create(0, QImage(640, 480, QImage::Format_RGB32));
        item->body = QByteArray(2000, 'x');
        model->add(item);
        return item;
    }
    // The upload is added and at once finished with status 404 and the given text, which leaves a
    // failed row on top.
    QSharedPointer<ImageItem> failed(const QString &errorText)
    {
        const auto item = running();
        UploadResult r;
        r.id = item->id;
        r.status = 404;
        r.errorText = errorText;
        model->finish(r);
        return item;
    }
    // Chooses the command in the row's menu once it is open.
    void chooseFromMenu(int command)
    {
        // The menu runs its own event loop inside the click, so a timer started beforehand is what
        // acts on it. The timer deletes itself the first time it finds the popup.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll, command] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll->deleteLater();
            poll->stop();
            for (QAction *action : menu->actions())
                if (action->data().toInt() == command)
                    menu->setActiveAction(action);
            // Return triggers the action made active above.
            QTest::keyClick(menu, Qt::Key_Return);
        });
        poll->start(20);
    }
    // Answers the next question box; its text lands in `asked`.
    void answer(bool yes, bool dontAskAgain, QString *asked)
    {
        // The box is modal and opened inside the click, so it is found by polling as well. `asked`
        // must stay alive until the click has returned.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll, yes, dontAskAgain, asked] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->deleteLater();
            poll->stop();
            *asked = box->text();
            // The question box is expected to carry the "do not ask again" check box; its state is
            // set before the button is clicked.
            box->checkBox()->setChecked(dontAskAgain);
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        poll->start(20);
    }
    QList<qint64> storedIds() const
    {
        QList<qint64> ids;
        for (const RecentItem &row : db->recent())
            ids.append(row.id);
        return ids;
    }

private Q_SLOTS:
    // VISTRELLE_HOME must be set before AppPaths and AppCore are used, so that settings and data
    // go to the temporary home. The ini turns off the first-run flow, statistics and update
    // checks.
    void initTestCase()
    {
        home = new QTemporaryDir;
        qputenv("VISTRELLE_HOME", home->path().toUtf8());
        QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("FirstRun"), false);
        ini.setValue(QStringLiteral("Statistics"), false);
        ini.setValue(QStringLiteral("Update/Enabled"), false); // no real update server
        ini.sync();
        core = new AppCore;
        // Opening URLs goes to recorder's open slot, so tests read recorder.opened instead of
        // launching anything.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // The core's service thread is stopped before the core is deleted.
        core->stopServiceThread();
        delete core;
        delete home;
    }

    void init()
    {
        const QString file = home->filePath(QStringLiteral("view.db"));
        QFile::remove(file);
        // The test's database gets its own connection name, "viewtest".
        db = new ShareHistoryDB(nullptr, QStringLiteral("viewtest"));
        QCOMPARE(db->open(file), 0);
        localLink = QUrl::fromLocalFile(home->filePath(QStringLiteral("shots/b.png")));
        // remoteRow keeps the ids of the remote host's history row, which the delete and hide
        // tests look for.
        remoteRow = db->add(success(QStringLiteral("remotehost"), RemoteLink), 1, {}, {});
        db->add(success(QStringLiteral("none"), localLink), 1, {}, {});
        db->add(success(QStringLiteral("gone"), GoneLink), 1, {}, {});
        model = new RecentModel(db);
        connect(model, &RecentModel::taskCreated, this,
                [](QRunnable *task) { QThreadPool::globalInstance()->start(task); });
        model->load();
        runningId = running()->id;
        // The running row shows 50% until a test changes it.
        model->setProgress(runningId, 50);
        failed(QString());
        failed(QStringLiteral("The host answered with a very long complaint that cannot fit "
                              "into the narrow cell of the list\nand goes on after a line break"));
        // Six rows, in the order Row lists.
        QCOMPARE(model->rowCount(), int(RowCount));

        view = new RecentView;
        delegate = new RecentItemDelegate(core, view);
        view->setItemDelegate(delegate);
        view->setModel(model);
        view->resize(320, 320);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Cleared after the window is shown, so only opens made by a test count. The clipboard is
        // seeded with "before", so a copy can be detected.
        recorder.opened.clear();
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void cleanup()
    {
        // Thumbnail tasks from load are waited for before the model and database are deleted.
        QThreadPool::globalInstance()->waitForDone();
        delete view;
        delete model;
        delete db;
    }

    // Sizes below 1024 are shown in bytes, whole kB below 1 MiB, rounded to the nearest, and MB
    // with two decimals above that. 1048575 bytes is 1023.999 kB, shown as 1024 kB, and 3 GiB,
    // past the 32-bit range, stays in MB as 3072.00.
    void sizeTexts_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 bytes";
        QTest::newRow("1023") << qint64(1023) << "1023 bytes";
        QTest::newRow("1024") << qint64(1024) << "1 kB";
        QTest::newRow("1535") << qint64(1535) << "1 kB";
        QTest::newRow("1048575 rounds") << qint64(1048575) << "1024 kB";
        QTest::newRow("1048576") << qint64(1048576) << "1.00 MB";
        QTest::newRow("1.5 MB") << qint64(1572864) << "1.50 MB";
        QTest::newRow("above 2 GiB") << qint64(3) * 1024 * 1048576 << "3072.00 MB";
    }
    void sizeTexts()
    {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QCOMPARE(RecentItemDelegate::sizeText(size), text);
    }

    // Delete appears only for the remote host's row. Local files, running rows and failed rows get
    // only a separator and Hide. A link whose provider is not registered keeps Copy and Open, with
    // the gray globe as its icon.
    void menuActions_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("openIcon");
        const QStringList all{"Copy link", "Open link", "-", "Hide", "Delete"};
        QTest::newRow("remote finished") << int(Remote) << all << "provider";
        QTest::newRow("local file") << int(Local) << QStringList{"-", "Hide"} << "";
        QTest::newRow("provider not registered")
            << int(Gone) << QStringList{"Copy link", "Open link", "-", "Hide"} << "globe";
        QTest::newRow("running") << int(Running) << QStringList{"-", "Hide"} << "";
        QTest::newRow("failed") << int(FailedBare) << QStringList{"-", "Hide"} << "";
    }
    // The menu is built directly from the delegate. Each non-separator action must carry the
    // command that matches its text, and the Open link icon is then checked as the row's data
    // asks.
    void menuActions()
    {
        QFETCH(int, row);
        QFETCH(QStringList, texts);
        QFETCH(QString, openIcon);
        const QHash<QString, int> commands{{"Copy link", RecentItemDelegate::CopyLink},
                                           {"Open link", RecentItemDelegate::OpenLink},
                                           {"Hide", RecentItemDelegate::Hide},
                                           {"Delete", RecentItemDelegate::Delete}};
        QMenu menu;
        delegate->buildMenu(&menu, model->index(row, 1));
        QStringList actual;
        QAction *open = nullptr;
        for (QAction *action : menu.actions()) {
            actual << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (!action->isSeparator())
                QCOMPARE(action->data().toInt(), commands.value(action->text()));
            if (action->data().toInt() == RecentItemDelegate::OpenLink)
                open = action;
        }
        QCOMPARE(actual, texts);
        const QImage icon = open ? open->icon().pixmap(16).toImage() : QImage();
        // An empty openIcon means no icon check.
        if (openIcon == QLatin1String("provider"))
            QVERIFY(near(icon.pixel(8, 8), Qt::green, 0));
        else if (openIcon == QLatin1String("globe"))
            QCOMPARE(icon, QIcon(QStringLiteral(":/images/globe_gray.svg")).pixmap(16).toImage());
    }

    // Of these cases, only a click on the text cell of a finished remote row copies.
    void leftClick_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("copies");
        QTest::newRow("finished text cell") << int(Remote) << 1 << true;
        QTest::newRow("finished thumbnail") << int(Remote) << 0 << false;
        QTest::newRow("running") << int(Running) << 1 << false;
        QTest::newRow("failed") << int(FailedBare) << 1 << false;
        QTest::newRow("local file") << int(Local) << 1 << false;
    }
    // A copy puts the link on the clipboard and emits linkCopied with the URL once; closeRequest
    // follows later, within ten seconds.
    void leftClick()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, copies);
        QSignalSpy copied(delegate, &RecentItemDelegate::linkCopied);
        QSignalSpy closing(delegate, &RecentItemDelegate::closeRequest);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, center(row, column));
        if (!copies) {
            // Waits long enough for a copy to show if one were going to happen.
            QTest::qWait(100);
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
            QVERIFY(copied.isEmpty());
            QVERIFY(closing.isEmpty());
            return;
        }
        QCOMPARE(QApplication::clipboard()->text(), RemoteLink.toString());
        QCOMPARE(copied.size(), 1);
        QCOMPARE(copied.first().first().toUrl(), RemoteLink);
        QVERIFY(closing.isEmpty()); // the balloon comes first, the window closes later
        QVERIFY(closing.wait(10000));
    }

    void doubleClickOnThumbnailOpens_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("remote") << int(Remote);
        QTest::newRow("local file") << int(Local);
    }
    // A double click on the thumbnail opens the row's link, remote or local, through the recorded
    // URL handler and asks once for the window to close.
    void doubleClickOnThumbnailOpens()
    {
        QFETCH(int, row);
        QSignalSpy closing(delegate, &RecentItemDelegate::closeRequest);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, center(row, 0));
        QCOMPARE(recorder.opened, QList<QUrl>{row == Remote ? RemoteLink : localLink});
        QCOMPARE(closing.size(), 1);
        // The button goes up again, as after a real double click; that copies nothing.
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, center(row, 0));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    // Hovering the text cell of a finished remote row replaces its texts with one bold blue "Copy
    // link". Hovering the thumbnail, or a local file's text, keeps the normal date, dimensions and
    // size. A failed row without text shows "Upload error: " and the status in bold red.
    void paintedTexts_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("hoverColumn"); // -1: the mouse is elsewhere
        QTest::addColumn<QStringList>("texts");
        const QStringList finished{"less than a minute ago bold #000000", "800x600 #969696",
                                   "121 kB #969696"};
        const QStringList hint{"Copy link bold #0066cc"};
        QTest::newRow("finished") << int(Remote) << -1 << finished;
        QTest::newRow("finished, text hovered") << int(Remote) << 1 << hint;
        QTest::newRow("finished, thumbnail hovered") << int(Remote) << 0 << finished;
        QTest::newRow("local file, text hovered") << int(Local) << 1 << finished;
        QTest::newRow("failed without error text")
            << int(FailedBare) << 1
            << QStringList{"Upload error: 404 bold #d60808", "640x480 #969696", "2 kB #969696"};
    }
    // With hoverColumn -1 there is no mouse move, and the style option is not marked as hovered.
    void paintedTexts()
    {
        QFETCH(int, row);
        QFETCH(int, hoverColumn);
        QFETCH(QStringList, texts);
        if (hoverColumn >= 0)
            hover(row, hoverColumn);
        QCOMPARE(this->texts(row, hoverColumn >= 0), texts);
    }

    // The long error is drawn as one bold red text, cut to the cell and ending in an ellipsis,
    // followed by the two details texts. In pixels, red must show in the cell's top half but
    // nowhere from three pixels inside its right edge onward.
    void failedRowIsRedAndElided()
    {
        const QStringList drawn = texts(FailedLong);
        QCOMPARE(drawn.size(), 3);
        QVERIFY2(drawn.first().startsWith(QStringLiteral("The host answered")),
                 qPrintable(drawn.first()));
        QVERIFY2(drawn.first().endsWith(QStringLiteral("\u2026 bold #d60808")),
                 qPrintable(drawn.first()));
        const QImage image = render(FailedLong);
        QVERIFY(countNear(image, ErrorColor, QRect(0, 0, CellWidth, 20)) > 20);
        QCOMPARE(countNear(image, ErrorColor, QRect(CellWidth - 3, 0, 200, 40)), 0);
    }

    void selectedRowUsesHighlightedText_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("mouseOver");
        QTest::newRow("finished") << int(Remote) << false;
        QTest::newRow("copy hint") << int(Remote) << true;
        QTest::newRow("failed") << int(FailedLong) << false;
    }
    // In a selected, active row, every text, including the copy hint and the error, takes the
    // palette's HighlightedText colour.
    void selectedRowUsesHighlightedText()
    {
        QFETCH(int, row);
        QFETCH(bool, mouseOver);
        if (mouseOver)
            hover(row, 1);
        TextRecorder device;
        paint(&device, row, mouseOver, QStyle::State_Selected | QStyle::State_Active);
        const QColor highlighted =
            view->palette().color(QPalette::Active, QPalette::HighlightedText);
        QVERIFY(!device.texts.isEmpty());
        for (const TextRecorder::Text &text : std::as_const(device.texts))
            QVERIFY2(text.color == highlighted,
                     qPrintable(text.text + QLatin1Char(' ') + text.color.name()));
    }

    // With a 24-pixel font, the size text must start at least one space's width after the
    // dimensions end.
    void sizeKeepsClearOfLongDimensions()
    {
        // At a large font "800x600" alone is wider than the usual column of the size.
        QFont large = view->font();
        large.setPixelSize(24);
        TextRecorder device;
        paint(&device, Remote, false, {}, large);
        QCOMPARE(device.texts.size(), 3);
        const TextRecorder::Text &dimensions = device.texts[1], &size = device.texts[2];
        QCOMPARE(dimensions.text, QStringLiteral("800x600"));
        // If the dimensions are 64 pixels wide or less, the check below would prove nothing.
        QVERIFY2(dimensions.width > 64, "the font does not show the fault");
        QVERIFY2(size.x >=
                     dimensions.x + dimensions.width + QFontMetrics(large).horizontalAdvance(' '),
                 qPrintable(QStringLiteral("%1 starts at %2, dimensions end at %3")
                                .arg(size.text)
                                .arg(size.x)
                                .arg(dimensions.x + dimensions.width)));
    }

    // The running row is 40 pixels high. Its first text is the percentage, and its bar grows with
    // progress while the details stay gray in the lower half.
    void runningRowShowsGrowingBar()
    {
        QCOMPARE(view->visualRect(model->index(Running, 0)).height(), 40);
        model->setProgress(runningId, 10);
        const QImage low = render(Running);
        QCOMPARE(texts(Running).first().section(QLatin1Char(' '), 0, 0), QStringLiteral("10%"));
        model->setProgress(runningId, 90);
        const QImage high = render(Running);
        const int y = 3 + 3 + 6; // the bar's middle line
        const int start = 6;
        // Four fifths of the cell width less 3, which is 157 for a 200-pixel cell; a 90% bar
        // reaches it and a 10% bar does not.
        const int end = (CellWidth - 3) * 4 / 5;
        // At 90% the bar's start and end look alike. At 10% the start matches but the end differs.
        QVERIFY(near(high.pixel(start, y), QColor(high.pixel(end, y)), 60));
        QVERIFY(near(low.pixel(start, y), QColor(high.pixel(start, y)), 60));
        QVERIFY(!near(low.pixel(end, y), QColor(high.pixel(end, y)), 60));
        QVERIFY(countNear(high, DetailsColor, QRect(0, 20, CellWidth, 20)) > 10);
        // Never the copy hint while it runs.
        hover(Running, 1);
        QVERIFY(!texts(Running, true).contains(QStringLiteral("Copy link bold #0066cc")));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("dontAskAgain");
        QTest::newRow("no") << false << false;
        QTest::newRow("no, do not ask again") << false << true;
        QTest::newRow("yes") << true << false;
        QTest::newRow("yes, do not ask again") << true << true;
    }
    // Delete in the remote row's menu asks a question that names the provider, and a yes removes
    // the row and its history row. The setting stays on unless the answer is yes with do not ask
    // again.
    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        QFETCH(bool, dontAskAgain);
        ISettings *settings = core->settings();
        settings->setValue(QStringLiteral("AskBeforeDelete"), true);
        QString asked;
        chooseFromMenu(RecentItemDelegate::Delete);
        answer(yes, dontAskAgain, &asked);
        // The right click blocks first in the menu and then in the box, which is why both timers
        // are started before it.
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, center(Remote, 1));
        QVERIFY2(asked.contains(QStringLiteral("from remotehost?")), qPrintable(asked));
        QCOMPARE(model->rowCount(), int(RowCount) - (yes ? 1 : 0));
        QCOMPARE(storedIds().contains(remoteRow.first()), !yes);
        // Only a yes stops the question: a no would otherwise delete without asking.
        const bool asksAgain = !(yes && dontAskAgain);
        QCOMPARE(settings->value(QStringLiteral("AskBeforeDelete")).toBool(), asksAgain);
        if (asksAgain)
            return;
        // A question now would be turned down, so it would not count as a yes.
        QTimer refuse;
        connect(&refuse, &QTimer::timeout, this, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->reject();
        });
        refuse.start(20);
        // With asking turned off, confirmDelete returns true without showing any box; a box shown
        // here would be rejected and return false.
        QVERIFY(delegate->confirmDelete(view, QStringLiteral("remotehost")));
        // Turns asking back on for the tests that follow.
        settings->setValue(QStringLiteral("AskBeforeDelete"), true);
    }

    // Hide in the remote row's menu removes the row and its history row only. While the menu is
    // open, the hovered row draws its normal texts, not the hint.
    void menuHideRemovesRowAndItsHistory()
    {
        // While the menu is open the hovered row shows its normal texts.
        hover(Remote, 1);
        bool sawMenu = false;
        QStringList drawnInMenu;
        // The single shot fires inside the menu's event loop, 50 ms after the click opens it.
        QTimer::singleShot(50, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            sawMenu = true;
            drawnInMenu = texts(Remote, true);
            for (QAction *action : menu->actions())
                if (action->data().toInt() == RecentItemDelegate::Hide)
                    menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, center(Remote, 1));
        QVERIFY(sawMenu);
        QCOMPARE(drawnInMenu.value(0), QStringLiteral("less than a minute ago bold #000000"));
        QCOMPARE(model->rowCount(), int(RowCount) - 1);
        QVERIFY(!storedIds().contains(remoteRow.first()));
        // The local and unregistered rows' history rows remain.
        QCOMPARE(storedIds().size(), 2);
        // Hiding copies nothing.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        // The menu is closed again: the hint is back.
        hover(Gone, 1);
        QCOMPARE(texts(Gone, true), QStringList{"Copy link bold #0066cc"});
    }
};

QTEST_MAIN(TestRecentView)
#include "tst_recentview.moc"
