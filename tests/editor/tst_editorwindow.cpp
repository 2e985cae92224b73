/*
 * Drives a real EditorWindow over a white 240x160 capture through its actions, keyboard, mouse and
 * modal dialogs. It checks per-tool colours and widths kept under "Modes/<tool>.color" and
 * ".width" keys, the dropper's temporary colour, and editing a selected item with undo steps. It
 * also covers every way of closing with or without publishing, retranslation, pixel-exact display,
 * Save As through a background task, clipboard copy and the properties panel. init gives each test
 * a fresh TestCore and cleanup deletes the window, spy, item and core; open() seeds the store
 * before the window exists, then sets the item and waits for exposure. Publishing is observed only
 * through the editingFinished spy.
 */
#include "FileSizeLimit.h"
#include "TestCore.h"

#include "app/ImageItem.h"
#include "editor/EditorItem.h"
#include "editor/EditorProperties.h"
#include "editor/EditorScene.h"
#include "editor/EditorWindow.h"
#include "editor/widgets/ItemColorButton.h"
#include "editor/widgets/ItemColorSelector.h"
#include "editor/widgets/ItemTextButton.h"
#include "editor/widgets/ItemWidthSelector.h"
#include "plugins/IProvider.h"
#include "ui/BackdropWidget.h"
#include "ui/TitleWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QUndoStack>

namespace {

// A minimal IProvider: id "none" counts as local and every other id as remote; only the id and
// name carry data, which is all the publish button's text needs.
class FakeProvider : public IProvider
{
public:
    FakeProvider(const QString &id, const QString &name) : providerId(id), providerName(name) {}
    bool isRemote() const override { return providerId != QLatin1String("none"); }
    int maxImages() const override { return 1; }
    QIcon icon() const override { return QIcon(); }
    qint64 maxSize() const override { return 0; }
    QString id() const override { return providerId; }
    QString name() const override { return providerName; }
    QVariant data() override { return QVariant(); }
    QWidget *settings(QWidget *) override { return nullptr; }
    void init(IVistrelle *, IProviderListener *) override {}

private:
    QString providerId, providerName;
};

// RGB32 filled white; the default 240x160 is the size that published, saved and copied images are
// compared against.
QImage picture(int w = 240, int h = 160)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Red is the default pen for rectangles, arrows and plain text, Yellow the marker's, White the
// capture and the other text styles; all carry alpha 0xFF because QImage::pixel on RGB32 images
// returns it.
constexpr QRgb Red = 0xFFD60808;
constexpr QRgb Yellow = 0xFFF3E00E;
constexpr QRgb White = 0xFFFFFFFF;

} // namespace

// One editor window over a white capture, shown offscreen and driven like a user would.
class TestEditorWindow : public QObject
{
    Q_OBJECT

    TestCore *core = nullptr;
    // QPointer turns null when the window deletes itself on close, which tests poll with
    // QTRY_VERIFY(!window); deleting a null QPointer in cleanup does nothing.
    QPointer<EditorWindow> window;
    QSharedPointer<ImageItem> item;
    // Heap-allocated because it needs the window at construction; the first argument of its first
    // emission is the published UploadItemPtr.
    QSignalSpy *finished = nullptr;

    EditorScene *scene() const { return window->scene(); }
    // The scene's pen and the button's shown colour are read separately because they can differ,
    // e.g. after the picker.
    QRgb pen() const { return scene()->pen().color().rgba(); }
    QRgb shown() const { return window->colorButton()->color(); }
    QVariant setting(const QString &key) const { return core->store.value(key); }

    // Answers the next file dialog with the chosen path, noting what it proposed.
    void answerSaveDialog(QTimer &answer, const QString &chosen, QString *proposed = nullptr)
    {
        connect(&answer, &QTimer::timeout, this, [&answer, chosen, proposed] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            if (proposed)
                *proposed = dialog->directory().filePath(
                    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text());
            // Typed as a whole path: selectFile() races with the dialog's listing of its
            // folder and may leave the proposed name in place.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(chosen);
            // Invoked by name through the meta-object, so the dialog is accepted through its slot
            // just as a click on its accept button would.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        answer.start(10);
    }

    void open(const QVariantMap &settings = {})
    {
        // Stored before the window is built so it sees these values from the start.
        for (auto it = settings.begin(); it != settings.end(); ++it)
            core->store.setValue(it.key(), it.value());
        window = new EditorWindow(core);
        // The shared pointer is kept so tests can check that the published item is this very
        // object.
        item = QSharedPointer<ImageItem>::create(0, picture());
        finished = new QSignalSpy(window.data(), &EditorWindow::editingFinished);
        window->setItem(item);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    // Mouse on the view at scene coordinates.
    QPoint at(QPointF scenePos) const { return window->view()->mapFromScene(scenePos); }
    // Press, a move through the midpoint, then the end point: the scene sees real movement before
    // the release.
    void drag(QPointF from, QPointF to)
    {
        QWidget *viewport = window->view()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(from));
        QTest::mouseMove(viewport, at((from + to) / 2));
        QTest::mouseMove(viewport, at(to));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(to));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // Keys go to the view, where the editor's shortcuts and scene input are handled.
        QTest::keyClick(window->view(), Qt::Key(key), modifiers);
    }
    // Triggers the toolbar action, exactly as a user switching tools.
    void tool(int mode) { window->modeAction(mode)->trigger(); }

    QImage published() const
    {
        // A null QImage when nothing was published, so callers can compare sizes safely.
        return finished->isEmpty()
                   ? QImage()
                   : ImageItem::cast(finished->first().first().value<UploadItemPtr>())->image;
    }

private Q_SLOTS:
    void init() { core = new TestCore; }
    void cleanup()
    {
        // The window goes first since it uses core; the spy is nulled so a later test never sees a
        // stale pointer.
        delete window;
        delete finished;
        finished = nullptr;
        item.reset();
        delete core;
    }

    void publishTextFollowsTheProvider()
    {
        open();
        FakeProvider none(QStringLiteral("none"), QStringLiteral("Local"));
        FakeProvider imgur(QStringLiteral("imgur"), QStringLiteral("Imgur"));
        // Plain "Publish" before any provider and for the local "none" provider; remote ones add
        // their name.
        QCOMPARE(window->publishButton()->text(), QStringLiteral("Publish"));
        window->setProvider(&imgur);
        QCOMPARE(window->publishButton()->text(), QStringLiteral("Publish to Imgur"));
        window->setProvider(&none);
        QCOMPARE(window->publishButton()->text(), QStringLiteral("Publish"));
    }

    void openWindowTurnsRussian()
    {
        // Translations are longer, so the narrowest window is the hardest case for the button fit
        // checked below.
        open(); // a small capture: the window is at its narrowest
        FakeProvider imgur(QStringLiteral("imgur"), QStringLiteral("Imgur"));
        window->setProvider(&imgur);
        QTranslator russian;
        QVERIFY(russian.load(QStringLiteral(":/translations/app_ru.qm")));
        QCoreApplication::installTranslator(&russian);
        // Polled because installing a translator posts a LanguageChange event that the window
        // handles later.
        QTRY_COMPARE(window->publishButton()->text(), QStringLiteral("Опубликовать на Imgur"));
        QCOMPARE(window->modeAction(0)->text(), QStringLiteral("Рука (H)"));
        QCOMPARE(window->findChild<TitleWidget *>()->findChild<QLineEdit *>()->placeholderText(),
                 QStringLiteral("Заголовок"));
        // The longer text still fits on the button.
        QTRY_VERIFY(window->publishButton()->width() >=
                    window->publishButton()->sizeHint().width());
        QCoreApplication::removeTranslator(&russian);
        // Removing the translator retranslates back to English the same way.
        QTRY_COMPARE(window->publishButton()->text(), QStringLiteral("Publish to Imgur"));
    }

    void toolsRememberTheirColours()
    {
        open();
        tool(EditorScene::ArrowMode);
        QCOMPARE(scene()->mode(), int(EditorScene::ArrowMode));
        // Arrow starts red with width 3, marker yellow with width 20.
        QCOMPARE(pen(), Red);
        tool(EditorScene::MarkerMode);
        QCOMPARE(pen(), Yellow);
        QCOMPARE(shown(), Yellow);
        QCOMPARE(scene()->pen().width(), 20);

        // A palette colour chosen for the marker stays with the marker only.
        window->colorButton()->onChanged(0xFF1B7100);
        QCOMPARE(pen(), QRgb(0xFF1B7100));
        QCOMPARE(setting(QStringLiteral("Modes/Marker.color")).toUInt(), 0xFF1B7100u);
        tool(EditorScene::ArrowMode);
        QCOMPARE(pen(), Red);
        QCOMPARE(scene()->pen().width(), 3);
        tool(EditorScene::MarkerMode);
        QCOMPARE(pen(), QRgb(0xFF1B7100));

        // A width chosen for a tool is remembered for it.
        window->colorButton()->presetSelector()->presets().at(1)->trigger();
        QCOMPARE(scene()->pen().width(), 10);
        QCOMPARE(setting(QStringLiteral("Modes/Marker.width")).toInt(), 10);
        tool(EditorScene::RectangleMode);
        QCOMPARE(scene()->pen().width(), 3);
        tool(EditorScene::MarkerMode);
        QCOMPARE(scene()->pen().width(), 10);

        // Text styles keep their own colours: plain red, the other two white.
        core->store.setValue(QStringLiteral("TextBorder"), 0);
        tool(EditorScene::TextMode);
        QVERIFY(window->textButton()->toolButton()->isChecked());
        QCOMPARE(pen(), Red);
        core->store.setValue(QStringLiteral("TextBorder"), 2);
        QCOMPARE(pen(), White);
        QCOMPARE(scene()->pen().width(), 10);
    }

    void pickedColourSticksToEveryTool()
    {
        open();
        tool(EditorScene::ArrowMode);
        // Emitted as the button would; the window switches the scene to PickerMode and keeps the
        // colour action enabled.
        emit window->colorButton()->dropperClicked();
        QCOMPARE(scene()->mode(), int(EditorScene::PickerMode));
        QVERIFY(window->colorAction()->isEnabled());
        // No tool action stays checked while picking.
        for (const int mode : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10})
            QVERIFY(!window->modeAction(mode)->isChecked());

        // The picker shows the colour; the pen takes it at the next tool switch.
        window->onColorSelected(QColor(0x12, 0x34, 0x56));
        QCOMPARE(shown(), QRgb(0xFF123456));
        QCOMPARE(pen(), Red);
        // Each tool switch now takes the picked 0xFF123456 instead of its own remembered colour.
        for (const int mode : {EditorScene::MarkerMode, EditorScene::RectangleMode,
                               EditorScene::PenMode, EditorScene::ArrowMode}) {
            tool(mode);
            QCOMPARE(pen(), QRgb(0xFF123456));
            QCOMPARE(shown(), QRgb(0xFF123456));
        }
        // A palette colour ends it: tools go back to their own colours.
        window->colorButton()->onChanged(0xFF2343E8);
        tool(EditorScene::MarkerMode);
        // Yellow again: the palette choice ended the picked colour, and the marker still has its
        // own default.
        QCOMPARE(pen(), Yellow);
    }

    void blurAndCropHaveNoColourOrWidth()
    {
        open();
        ItemColorButton *button = window->colorButton();
        // Each round starts from a drawing tool so the check sees the colour action turn off on
        // the switch itself.
        for (const int mode : {EditorScene::BlurMode, EditorScene::CropMode}) {
            tool(EditorScene::RectangleMode);
            QVERIFY(window->colorAction()->isEnabled());
            tool(mode);
            QVERIFY(!window->colorAction()->isEnabled());
            QVERIFY(!button->presetSelector()->isEnabled());
            QVERIFY(!button->sliderSelector()->isEnabled());
            // The pen keeps the rectangle's width 3; blur and crop leave it untouched.
            QCOMPARE(scene()->pen().width(), 3);
        }
        tool(EditorScene::MoveMode);
        QVERIFY(window->colorAction()->isEnabled());

        // Chosen without a drawing tool, the colour is the general one.
        button->onChanged(0xFFFF7800);
        // With the move tool active, the colour goes to the general "Color" key, no per-tool key
        // is written and nothing is added to the undo stack.
        QCOMPARE(setting(QStringLiteral("Color")).toUInt(), 0xFFFF7800u);
        QVERIFY(!core->store.contains(QStringLiteral("Modes/Arrow.color")));
        QCOMPARE(scene()->undoStack()->count(), 0);
    }

    void colourAndWidthChangeTheSelectedItem()
    {
        open();
        tool(EditorScene::RectangleMode);
        // One drag makes one rectangle and one undo step.
        drag({20, 20}, {120, 90});
        QCOMPARE(scene()->undoStack()->count(), 1);
        tool(EditorScene::MoveMode);
        // Scene point (20, 50) lies on the rectangle's left edge at x = 20.
        QGraphicsItem *rectangle = scene()->itemAt(QPointF(20, 50), QTransform());
        QVERIFY(rectangle);
        rectangle->setSelected(true);

        window->colorButton()->onChanged(0xFF2343E8);
        // Changing the selected item's colour adds an undo step and enables publishing; preset
        // index 3 (width 20, as read back below) adds a third.
        QCOMPARE(scene()->undoStack()->count(), 2);
        QCOMPARE(window->publishButton()->isEnabled(), true);
        window->colorButton()->presetSelector()->presets().at(3)->trigger();
        QCOMPARE(scene()->undoStack()->count(), 3);

        // Selecting shows the item's pen without changing the pen or adding an undo step.
        scene()->clearSelection();
        // Black goes to the pen only, since nothing is selected now.
        window->colorButton()->onChanged(0xFF000000);
        const int steps = scene()->undoStack()->count();
        rectangle->setSelected(true);
        // Re-selecting shows the rectangle's blue and width 20 on the button, while the pen stays
        // black and the undo count stays put.
        QCOMPARE(shown(), QRgb(0xFF2343E8));
        QCOMPARE(window->colorButton()->presetSelector()->width(), 20);
        QCOMPARE(pen(), QRgb(0xFF000000));
        QCOMPARE(scene()->undoStack()->count(), steps);
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("publishOnClose");
        QTest::addColumn<int>("publishes");
        // Title bar and Escape publish only with PublishOnClose set; Cancel never publishes; the
        // button, Ctrl+Enter and menu Publish always do.
        QTest::newRow("title bar, publish on close") << "close" << true << 1;
        QTest::newRow("Escape, publish on close") << "escape" << true << 1;
        QTest::newRow("Cancel, publish on close") << "cancel" << true << 0;
        QTest::newRow("title bar") << "close" << false << 0;
        QTest::newRow("Escape") << "escape" << false << 0;
        QTest::newRow("publish button") << "button" << false << 1;
        QTest::newRow("publish button, publish on close") << "button" << true << 1;
        QTest::newRow("Ctrl+Enter, publish on close") << "ctrl+enter" << true << 1;
        QTest::newRow("menu Publish") << "menu" << false << 1;
    }
    void closing()
    {
        QFETCH(QString, how);
        QFETCH(bool, publishOnClose);
        QFETCH(int, publishes);
        // PublishOnClose is stored before open() so the window starts with it.
        open({{QStringLiteral("PublishOnClose"), publishOnClose}});
        // A title typed before closing, checked on the published item below.
        window->titleWidget()->edit->setText(QStringLiteral("A title"));
        if (how == QLatin1String("close")) {
            window->close();
        } else if (how == QLatin1String("escape")) {
            key(Qt::Key_Escape);
        } else if (how == QLatin1String("button")) {
            QTest::mouseClick(window->publishButton(), Qt::LeftButton);
        } else if (how == QLatin1String("ctrl+enter")) {
            key(Qt::Key_Return, Qt::ControlModifier);
            key(Qt::Key_Return, Qt::ControlModifier);
        } else {
            // The context menu has four actions: index 0 publishes, 1 cancels, 3 opens properties.
            QMenu *menu = window->showContextMenu(window->mapToGlobal(QPoint(50, 50)));
            QCOMPARE(menu->actions().size(), 4);
            menu->actions().at(how == QLatin1String("cancel") ? 1 : 0)->trigger();
        }
        // Every way closes and deletes the window, which nulls the QPointer.
        QTRY_VERIFY(!window);
        QCOMPARE(finished->size(), publishes);
        if (publishes) {
            // The published item is the same object given to setItem, carrying the typed title and
            // the original image size.
            QCOMPARE(finished->first().first().value<UploadItemPtr>(), item);
            QCOMPARE(item->title, QStringLiteral("A title"));
            QCOMPARE(item->image.size(), QSize(240, 160));
        }
    }

    void escapeWhileTypingKeepsTheWindow()
    {
        open({{QStringLiteral("PublishOnClose"), true}});
        tool(EditorScene::TextMode);
        QWidget *viewport = window->view()->viewport();
        // Clicking in text mode starts a text item, so the keys that follow go to its editing.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at({40, 60}));
        key(Qt::Key_A);
        // This Escape is consumed by text editing, so even with PublishOnClose set the window
        // stays and nothing is published.
        key(Qt::Key_Escape);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(finished->isEmpty());
    }

    // On a screen of any scale factor the capture's pixels are the screen's own pixels.
    void pictureShownPixelForPixel()
    {
        core->store.setValue(QStringLiteral("Editor"), true);
        window = new EditorWindow(core);
        QImage image = picture(240, 160);
        // Red follows x, green follows y and blue alternates 0 and 255 like a checkerboard, so any
        // shift or smoothing changes the compared pixels.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x, y, (x + y) % 2 ? 255 : 0));
        item = QSharedPointer<ImageItem>::create(0, image);
        window->setItem(item);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QWidget *viewport = window->view()->viewport();
        // The window opens big enough for the whole picture.
        const QPointF end = window->view()->mapFromScene(QPointF(240, 160));
        // The picture's far corner, one pixel in, must lie inside the viewport, so the whole
        // capture is visible without scrolling.
        QVERIFY2(viewport->rect().contains(end.toPoint() - QPoint(1, 1)),
                 qPrintable(QStringLiteral("%1,%2").arg(end.x()).arg(end.y())));
        // grab() returns device pixels; resetting the ratio to 1 and scaling the origin by it
        // addresses them directly, so the 240x160 crop must equal the source exactly.
        QImage shown = viewport->grab().toImage();
        const qreal ratio = shown.devicePixelRatio();
        shown.setDevicePixelRatio(1);
        const QPoint origin =
            (QPointF(window->view()->mapFromScene(QPointF(0, 0))) * ratio).toPoint();
        QCOMPARE(shown.copy(QRect(origin, image.size())).convertToFormat(QImage::Format_RGB32),
                 image);
    }

    void publishedImageHasTheDrawing()
    {
        open();
        tool(EditorScene::RectangleMode);
        drag({40, 30}, {200, 130});
        QTest::mouseClick(window->publishButton(), Qt::LeftButton);
        QTRY_VERIFY(!window);
        const QImage image = published();
        QCOMPARE(image.size(), QSize(240, 160));
        // The rectangle spans x 40..200: its red outline is hit at both edges on y = 80, while its
        // inside at 120 and the corner at 10,10 stay white, so it is drawn unfilled.
        QCOMPARE(image.pixel(40, 80), Red);
        QCOMPARE(image.pixel(200, 80), Red);
        QCOMPARE(image.pixel(120, 80), White);
        QCOMPARE(image.pixel(10, 10), White);
    }

    void saveAsWritesAPngAndStaysOpen()
    {
        QTemporaryDir target;
        open({{QStringLiteral("LastSaveDir"), target.path()}});
        // Only the file name of savePath is used: the dialog proposes it inside LastSaveDir.
        item->savePath = QStringLiteral("/shots/2026-12/2026-12-15_10-00-00.png");
        tool(EditorScene::EllipseMode);
        drag({40, 30}, {200, 130});
        QList<QRunnable *> tasks;
        // The save runs as a QRunnable handed out through taskCreated; the test starts it itself.
        connect(window, &EditorWindow::taskCreated, this, [&](QRunnable *task) { tasks << task; });

        QString proposed;
        const QString chosen = target.filePath(QStringLiteral("sub/picked.png"));
        QDir().mkpath(target.filePath(QStringLiteral("sub")));
        QTimer answer;
        answerSaveDialog(answer, chosen, &proposed);
        // Ctrl+S opens the dialog; keyClick returns only after the timer has accepted it.
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(proposed, target.filePath(QStringLiteral("2026-12-15_10-00-00.png")));
        // LastSaveDir moves to the folder actually chosen.
        QCOMPARE(setting(QStringLiteral("LastSaveDir")).toString(), target.filePath("sub"));
        QCOMPARE(tasks.size(), 1);
        QThreadPool::globalInstance()->start(tasks.first());
        // The ellipse's bounding box is 40..200 by 30..130, so (120, 30) is the top of its red
        // outline.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(chosen), 20000);
        QThreadPool::globalInstance()->waitForDone();
        const QImage saved(chosen, "PNG");
        QCOMPARE(saved.size(), QSize(240, 160));
        QCOMPARE(saved.pixel(120, 30), Red);
        QVERIFY(window->isVisible());
        QVERIFY(finished->isEmpty());

        // Cancelling the dialog saves nothing.
        answer.disconnect();
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                answer.stop();
                QMetaObject::invokeMethod(dialog, "reject");
            }
        });
        answer.start(10);
        window->saveAction()->trigger();
        // Still one task: a rejected dialog creates none.
        QCOMPARE(tasks.size(), 1);
    }

    void saveAsFailureIsSaid()
    {
        QTemporaryDir target;
        const QString chosen = target.filePath(QStringLiteral("picked.png"));
        open();
        QList<QRunnable *> tasks;
        connect(window, &EditorWindow::taskCreated, this, [&](QRunnable *task) { tasks << task; });
        QTimer answer;
        answerSaveDialog(answer, chosen);
        window->saveAction()->trigger();
        QCOMPARE(tasks.size(), 1);
        // Closed before the disk answers: the words must still reach the user.
        window->close();
        {
            // A disk that takes 100 bytes, root included.
            const FileSizeLimit full(100);
            QThreadPool::globalInstance()->start(tasks.first());
            // Polled with a long timeout because the write runs on a pool thread; the limit lasts
            // until the message has arrived.
            QTRY_COMPARE_WITH_TIMEOUT(core->messages.size(), 1, 20000);
        }
        // The message names the chosen file in native separators, and no partial file is left
        // behind.
        QVERIFY2(core->messages.first().contains(QDir::toNativeSeparators(chosen)),
                 qPrintable(core->messages.first()));
        QVERIFY(!QFile::exists(chosen));
    }

    void copyPutsThePictureOnTheClipboard()
    {
        open();
        tool(EditorScene::RectangleMode);
        drag({40, 30}, {200, 130});
        QGuiApplication::clipboard()->clear();
        // Ctrl+C copies the rendered capture with its drawing at full size and leaves the window
        // open.
        key(Qt::Key_C, Qt::ControlModifier);
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(240, 160));
        QCOMPARE(copied.pixel(40, 80), Red);
        QVERIFY(window->isVisible());
    }

    void propertiesOpenOverTheBackdrop()
    {
        open();
        QMenu *menu = window->showContextMenu(window->mapToGlobal(QPoint(50, 50)));
        // Index 3 of the context menu opens the properties panel inside the backdrop.
        menu->actions().at(3)->trigger();
        BackdropWidget *backdrop = window->backdropWidget();
        QTRY_VERIFY(backdrop->isVisible());
        // The backdrop covers the whole window.
        QCOMPARE(backdrop->geometry(), window->rect());
        auto *properties = qobject_cast<EditorProperties *>(backdrop->widget());
        QVERIFY(properties);
        QTest::mouseClick(properties->publishOnClose(), Qt::LeftButton);
        QCOMPARE(setting(QStringLiteral("PublishOnClose")).toBool(), true);
        // Escape hides the backdrop but keeps the window open.
        QTest::keyClick(properties, Qt::Key_Escape);
        QTRY_VERIFY(!backdrop->isVisible());
        QVERIFY(window);

        // Now closing publishes.
        window->close();
        QTRY_VERIFY(!window);
        QCOMPARE(finished->size(), 1);
    }

    void onlyImageItemsAreEdited()
    {
        open();
        auto other = UploadItemPtr::create();
        // The second item is not an ImageItem, so the window keeps editing and publishes the first
        // one.
        window->setItem(other);
        QTest::mouseClick(window->publishButton(), Qt::LeftButton);
        QTRY_VERIFY(!window);
        QCOMPARE(finished->first().first().value<UploadItemPtr>(), item);
    }
};

// Generates main() running every test slot; the .moc include is needed for the Q_OBJECT class in
// this .cpp file.
QTEST_MAIN(TestEditorWindow)
#include "tst_editorwindow.moc"
