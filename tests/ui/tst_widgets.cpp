/*
 * Qt Test cases for the backdrop, the dialog frame, the title field, the spinner and the SVG
 * pictures in the resources, driven through real widgets and synthetic input. Small subclasses
 * record what the widgets under test do, such as each mouse release that reaches the top level,
 * each retranslateUi call and each spinner tick, so the tests can check effects they cannot see
 * from outside. paint renders a widget onto a fully transparent image, and paintedRect and
 * alphaNear then judge what was drawn from the alpha channel alone. The application font is saved
 * once and restored after every test function, because the title-font test replaces it.
 */
#include "ui/BackdropWidget.h"
#include "ui/DialogFrame.h"
#include "ui/Spinner.h"
#include "ui/TitleWidget.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

// Top-level window that counts the mouse releases its children pass on.
class Window : public QWidget
{
public:
    // backdropClick only asks whether this is above zero, to learn whether a release left
    // unaccepted by the children was passed up to the top level.
    int releases = 0;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        ++releases;
        event->accept();
    }
};

// A content panel with one button inside, as a dialog over the backdrop would have.
class Panel : public QFrame
{
public:
    // The default member initializer runs before the constructor body, so the button already
    // exists, parented to this frame, when the layout adds it.
    QPushButton *button = new QPushButton(QStringLiteral("Button"), this);
    explicit Panel(QWidget *parent = nullptr) : QFrame(parent)
    {
        auto *layout = new QVBoxLayout(this);
        // The 20-pixel margins leave a band of bare frame around the button, so the point (5, 5)
        // inside the panel hits the frame itself rather than the button.
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(button);
    }
    // Only the width of this hint survives inside the backdrop:
    // backdropCentresContentBetweenMargins expects 200 pixels wide but the full height between the
    // margins.
    QSize sizeHint() const override { return QSize(200, 100); }
};

// DialogFrame with a counter for retranslateUi and an optional wide child, used to check the size
// hint and the language-change path.
class RecordingFrame : public DialogFrame
{
public:
    int retranslations = 0;
    explicit RecordingFrame(int contentWidth = 0)
    {
        // With the default of 0 nothing is added, so the size hint is the plain frame's, 500
        // pixels wide in dialogFrameSizeHint.
        if (contentWidth > 0) {
            auto *wide = new QWidget(this);
            wide->setMinimumWidth(contentWidth);
            // layout is the frame's inherited member; a child with a minimum width of 700 pushes
            // the frame's size hint to at least that width.
            layout->addWidget(wide);
        }
    }

protected:
    // Only counts the calls; textsFollowTheLanguage expects exactly one per installed or removed
    // translator.
    void retranslateUi() override { ++retranslations; }
};

// Translator without loaded data that answers exactly two context and source pairs and returns a
// null string for everything else, which Qt reads as no translation, so the source text is used.
class FakeTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // The key joins context and source text with a bar, for example "DialogFrame|Close".
        const QString key = QLatin1String(context) + QLatin1Char('|') + QLatin1String(sourceText);
        if (key == QLatin1String("DialogFrame|Close"))
            return QStringLiteral("Schliessen");
        if (key == QLatin1String("TitleWidget|Enter title"))
            return QStringLiteral("Titel eingeben");
        return QString();
    }
    // A plain QTranslator with nothing loaded reports itself empty; this one loads nothing yet
    // translates, so it reports content.
    bool isEmpty() const override { return false; }
};

// Spinner that records the angle after each of its own timer ticks.
class RecordingSpinner : public Spinner
{
public:
    // One entry per tick of any timer of the widget, in order of arrival.
    QList<int> angles;
    // Collected as a set so spinnerSteps can check that all ticks came from a single timer.
    QSet<int> timerIds;

protected:
    void timerEvent(QTimerEvent *event) override
    {
        // The base class handles the tick first, so the recorded angle is the one after the step.
        Spinner::timerEvent(event);
        angles << currentAngle();
        timerIds << event->timerId();
    }
};

// The image starts fully transparent and the flags omit DrawWindowBackground, so any pixel with
// nonzero alpha was painted by the widget or its children.
QImage paint(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The painted area: the bounding box of pixels that are not fully transparent.
QRect paintedRect(const QImage &image)
{
    // Starts as a null rectangle and grows by union with each covered pixel, so a blank image
    // gives a null result, which the tests read as nothing painted.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Returns the highest alpha in the 3 by 3 square around the point, which tolerates antialiasing
// that shifts an edge by one pixel; the point must lie at least one pixel inside the image.
int alphaNear(const QImage &image, QPoint at)
{
    int alpha = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            alpha = qMax(alpha, qAlpha(image.pixel(at + QPoint(dx, dy))));
    return alpha;
}

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

    QFont defaultFont;

private Q_SLOTS:
    void initTestCase() { defaultFont = QApplication::font(); }
    // Runs after every test function and every data row, so a font set by one row never reaches
    // the next.
    void cleanup() { QApplication::setFont(defaultFont); }

    void backdropCentresContentBetweenMargins()
    {
        Window window;
        window.resize(600, 400);
        auto *backdrop = new BackdropWidget(&window);
        backdrop->setGeometry(window.rect());
        auto *panel = new Panel;
        backdrop->setWidget(panel);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(panel->parentWidget(), backdrop);
        // Window 600 by 400 and hint width 200: x = (600 - 200) / 2 = 200, and the height is 400
        // minus 42 above and 42 below, 316, not the hinted 100.
        QCOMPARE(panel->geometry(), QRect(200, 42, 200, 400 - 2 * 42));
        // The content fills its own background so the dim area does not show through it.
        QVERIFY(panel->autoFillBackground());
    }

    void backdropClick_data()
    {
        // closes means one closed signal and both the backdrop and the content hidden;
        // windowSeesRelease means the release propagated up to the Window.
        QTest::addColumn<QString>("target");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("windowSeesRelease");
        // The button accepts the release and emits clicked, so nothing reaches the window.
        QTest::newRow("button in the content") << "button" << Qt::LeftButton << false << false;
        QTest::newRow("content itself") << "content" << Qt::LeftButton << false << true;
        // A left click on the dim area closes the backdrop, and the release still travels on to
        // the window.
        QTest::newRow("dim area") << "dim" << Qt::LeftButton << true << true;
        // Only the left button closes; a right click on the dim area leaves everything shown.
        QTest::newRow("dim area, right button") << "dim" << Qt::RightButton << false << true;
    }
    void backdropClick()
    {
        QFETCH(QString, target);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, closes);
        QFETCH(bool, windowSeesRelease);

        Window window;
        window.resize(600, 400);
        auto *backdrop = new BackdropWidget(&window);
        backdrop->setGeometry(window.rect());
        auto *panel = new Panel;
        backdrop->setWidget(panel);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy closed(backdrop, &BackdropWidget::closed);
        QSignalSpy clicked(panel->button, &QPushButton::clicked);

        // The default point (10, 10) lies left of the centred panel, which spans x 200 to 400, so
        // it hits the dim area.
        QPoint at(10, 10);
        if (target == QLatin1String("button"))
            at = panel->button->mapTo(&window, panel->button->rect().center());
        else if (target == QLatin1String("content"))
            at = panel->mapTo(&window, QPoint(5, 5));
        // Through the window, so the toolkit picks the receiver and propagates the release.
        QTest::mouseClick(window.windowHandle(), button, {}, at);

        QCOMPARE(closed.count(), closes ? 1 : 0);
        QCOMPARE(panel->isVisible(), !closes);
        QCOMPARE(backdrop->isVisible(), !closes);
        // Compared as a yes or no, since a single click may reach the window by more than one
        // route only if the toolkit delivers it so; the count itself is not fixed.
        QCOMPARE(window.releases > 0, windowSeesRelease);
        QCOMPARE(clicked.count(), target == QLatin1String("button") ? 1 : 0);
    }

    void backdropSecondContentClosesFirst()
    {
        Window window;
        window.resize(800, 500);
        auto *backdrop = new BackdropWidget(&window);
        backdrop->setGeometry(window.rect());
        QSignalSpy closed(backdrop, &BackdropWidget::closed);
        // QPointer turns null when its widget is deleted, which is how the test learns that the
        // replaced content is gone.
        QPointer<DialogFrame> first = new DialogFrame;
        backdrop->setWidget(first);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QPointer<DialogFrame> second = new DialogFrame;
        backdrop->setWidget(second);
        // Deferred deletions only happen when their posted events are sent, so this flush must
        // come before the isNull check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        // Replacing the content counts as closing the first one: closed fires once and the
        // backdrop hides, yet it already holds the second frame.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!backdrop->isVisible());
        QCOMPARE(backdrop->widget(), second.data());
        QCOMPARE(second->parentWidget(), backdrop);

        // Shown again, the backdrop carries the new content, and closing that ends it again.
        backdrop->show();
        QVERIFY(second->isVisible());
        // Escape on the new content closes it through the same path that deleted the first one.
        QTest::keyClick(second, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(second.isNull());
        QCOMPARE(closed.count(), 2);
        QVERIFY(!backdrop->isVisible());
    }

    void dialogFrameCloses_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("escape") << "escape" << true;
        QTest::newRow("close button") << "button" << true;
        QTest::newRow("other key") << "key" << false;
    }
    void dialogFrameCloses()
    {
        QFETCH(QString, action);
        QFETCH(bool, deleted);
        // A top-level frame, without any backdrop, to show that closing is the frame's own
        // behaviour.
        QPointer<DialogFrame> frame = new DialogFrame;
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        if (action == QLatin1String("escape"))
            QTest::keyClick(frame, Qt::Key_Escape);
        else if (action == QLatin1String("button"))
            QTest::mouseClick(frame->findChild<QToolButton *>(), Qt::LeftButton);
        else
            QTest::keyClick(frame, Qt::Key_A);
        // Closing deletes the frame later through the event loop, so pending deletions are run
        // before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(frame.isNull(), deleted);
        // Frees the frame in the row where it stays alive; in the other rows the pointer is null
        // and deleting it does nothing.
        delete frame;
    }

    void dialogFrameSizeHint()
    {
        RecordingFrame small;
        // 500 is the width with no content wider than the frame's own parts.
        QCOMPARE(small.sizeHint().width(), 500);
        RecordingFrame wide(700);
        QVERIFY(wide.sizeHint().width() >= 700);
    }

    void dialogFrameTitleFont_data()
    {
        QTest::addColumn<qreal>("points");
        QTest::addColumn<int>("titlePoints");
        // Each row pairs the application point size with the expected point size of the title
        // label; the 9.4 and 9.6 rows land on the results for 9 and 10, which shows the rounding.
        QTest::newRow("9") << 9.0 << 11;
        QTest::newRow("10") << 10.0 << 13;
        QTest::newRow("12") << 12.0 << 15;
        // The default size is rounded before it is scaled.
        QTest::newRow("9.4 rounds down") << 9.4 << 11;
        QTest::newRow("9.6 rounds up") << 9.6 << 13;
    }
    void dialogFrameTitleFont()
    {
        QFETCH(qreal, points);
        QFETCH(int, titlePoints);
        QFont font = defaultFont;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        DialogFrame frame;
        // The frame's first QLabel is its title.
        const QFont title = frame.findChild<QLabel *>()->font();
        QCOMPARE(title.pointSize(), titlePoints);
        QCOMPARE(title.weight(), QFont::Bold);
    }

    void textsFollowTheLanguage()
    {
        RecordingFrame frame;
        TitleWidget title;
        auto *close = frame.findChild<QToolButton *>();
        QCOMPARE(close->toolTip(), QStringLiteral("Close"));
        QCOMPARE(title.edit->placeholderText(), QStringLiteral("Enter title"));

        FakeTranslator translator;
        // Installing a translator posts a language-change event rather than sending it, so the
        // texts only change once the posted events are delivered on the next line.
        QCoreApplication::installTranslator(&translator);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(close->toolTip(), QStringLiteral("Schliessen"));
        QCOMPARE(title.edit->placeholderText(), QStringLiteral("Titel eingeben"));
        // One language change gives one retranslateUi call, not one per text that changed.
        QCOMPARE(frame.retranslations, 1);

        // Removing the translator is a language change too, so the texts return to their source
        // strings and the counter reaches 2.
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(close->toolTip(), QStringLiteral("Close"));
        QCOMPARE(title.edit->placeholderText(), QStringLiteral("Enter title"));
        QCOMPARE(frame.retranslations, 2);
    }

    void titleFieldKeepsAtMost512Characters()
    {
        TitleWidget title;
        // 600 characters inserted, only the first 512 kept.
        title.edit->insert(QString(600, QLatin1Char('x')));
        QCOMPARE(title.text().size(), 512);
    }

    void spinnerGeometry_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QList<int>>("expected"); // outer, inner, height, width, radius, x
        QTest::newRow("16") << 16 << QList<int>{7, 3, 4, 1, 0, 0};
        QTest::newRow("32, wide capsules") << 32 << QList<int>{15, 6, 9, 3, 1, -1};
        QTest::newRow("33, slim capsules") << 33 << QList<int>{16, 6, 10, 2, 1, -1};
        QTest::newRow("40") << 40 << QList<int>{19, 7, 12, 2, 1, -1};
    }
    void spinnerGeometry()
    {
        QFETCH(int, side);
        QFETCH(QList<int>, expected);
        // geometryFor is static and depends only on the side length, so no widget is needed.
        const Spinner::Geometry g = Spinner::geometryFor(side);
        QCOMPARE((QList<int>{g.outer, g.inner, g.capsuleHeight, g.capsuleWidth, g.radius, g.x}),
                 expected);
    }

    void spinnerPaintsOnlyWhenRunningOrAsked()
    {
        Spinner spinner;
        spinner.resize(16, 16);
        // A stopped spinner draws nothing unless asked to, as the last step shows.
        QVERIFY(paintedRect(paint(spinner)).isNull());
        spinner.start();
        QVERIFY(!paintedRect(paint(spinner)).isNull());
        spinner.stop();
        QVERIFY(paintedRect(paint(spinner)).isNull());
        // With this flag even the stopped spinner paints.
        spinner.setDisplayedWhenStopped(true);
        QVERIFY(!paintedRect(paint(spinner)).isNull());
    }

    void spinnerCapsulesFadeBehindTheLeader()
    {
        Spinner spinner;
        spinner.resize(40, 40);
        spinner.start();
        const QImage image = paint(spinner);
        // At angle 0 the opaque capsule points up; the others trail anticlockwise, fading.
        const int up = alphaNear(image, {19, 6});
        const int left = alphaNear(image, {6, 19});
        const int down = alphaNear(image, {19, 32});
        const int right = alphaNear(image, {32, 19});
        QCOMPARE(up, 255);
        // right > 0 means even the most faded capsule is still drawn.
        QVERIFY2(up > left && left > down && down > right && right > 0,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(up).arg(left).arg(down).arg(right)));
    }

    void spinnerStaysInsideTheSquareOfTheShorterSide()
    {
        Spinner spinner;
        // An 80 by 40 widget: the spinner must stay within the 40-pixel square centred across x 20
        // to 60, and the allowed rectangle adds one pixel of slack on each side.
        spinner.resize(80, 40);
        spinner.start();
        const QRect painted = paintedRect(paint(spinner));
        QVERIFY(!painted.isNull());
        QVERIFY2(QRect(19, 0, 42, 40).contains(painted), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                        .arg(painted.x())
                                                                        .arg(painted.y())
                                                                        .arg(painted.width())
                                                                        .arg(painted.height())));
    }

    void spinnerSteps()
    {
        RecordingSpinner spinner;
        // Nothing spins before start.
        QVERIFY(!spinner.isSpinning());
        spinner.start();
        QVERIFY(spinner.isSpinning());
        QVERIFY(QTest::qWaitFor([&] { return spinner.angles.size() >= 13; }, 5000));
        // Each tick adds 30 degrees and wraps after 330 back to 0, so twelve ticks make a full
        // turn and the thirteenth repeats 30.
        QCOMPARE(spinner.angles.mid(0, 13),
                 (QList<int>{30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 0, 30}));
        // All thirteen ticks came from one timer.
        QCOMPARE(spinner.timerIds.size(), 1);

        // Another timer of the widget does not turn it.
        const int ownTimer = *spinner.timerIds.begin();
        const int angle = spinner.currentAngle();
        // A timer id that is not the spinner's own; the event must leave the angle untouched.
        QTimerEvent foreign(ownTimer + 1000);
        QCoreApplication::sendEvent(&spinner, &foreign);
        QCOMPARE(spinner.currentAngle(), angle);
        spinner.angles.clear();
        spinner.timerIds.clear();

        // A second start resets the angle and keeps the one timer.
        spinner.start();
        // The reset happens at once, before the next tick.
        QCOMPARE(spinner.currentAngle(), 0);
        QVERIFY(QTest::qWaitFor([&] { return !spinner.angles.isEmpty(); }, 5000));
        QCOMPARE(spinner.angles.first(), 30);
        // The second start reuses the timer it already has instead of adding another.
        QCOMPARE(spinner.timerIds, QSet<int>{ownTimer});

        spinner.stop();
        // A second stop must leave the spinner stopped without complaint.
        spinner.stop();
        QVERIFY(!spinner.isSpinning());
        spinner.angles.clear();
        // 300 ms with no ticks shows the timer really ended.
        QTest::qWait(300);
        QVERIFY(spinner.angles.isEmpty());
    }

    // Every picture is vector art drawn by the SVG icon engine, so it fills a 24-pixel
    // tool button on a screen with a device-pixel ratio of 2 with 48 real pixels.
    void resourceImages_data()
    {
        QTest::addColumn<QString>("name");
        // Walks the whole resource tree under :/images and makes one row per file, named by its
        // path; directories are skipped.
        QDirIterator it(QStringLiteral(":/images"), QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next();
            if (it.fileInfo().isFile())
                QTest::newRow(qPrintable(name)) << name;
        }
    }
    void resourceImages()
    {
        QFETCH(QString, name);
        // Any non-SVG file in the folder fails here.
        QVERIFY(name.endsWith(QLatin1String(".svg")));
        // A 24 by 24 logical size at a device-pixel ratio of 2 must give a 48 by 48 pixmap.
        const QPixmap pixmap = QIcon(name).pixmap(QSize(24, 24), 2.0);
        QCOMPARE(pixmap.size(), QSize(48, 48));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        // The picture must not render blank.
        QVERIFY(!paintedRect(pixmap.toImage()).isNull());
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
