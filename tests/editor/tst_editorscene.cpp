/*
 * Checks the editor scene as its window uses it. It covers which tool each mode number creates and
 * that tool's defaults, the keys that switch modes or undo, copy, save and publish, moves and
 * their undo steps, growth of the picture past its edge, the colour picker, the colour and width
 * commands, and a capture's device pixel ratio. Move mode is 0, and the tools run from 1,
 * rectangle, to 10, crop. Most checks drive the scene through SceneFixture's view events; some
 * call the scene or a command directly.
 */
#include "SceneFixture.h"

#include "editor/EditorItem.h"
#include "editor/commands/ColorCommand.h"
#include "editor/commands/WidthCommand.h"
#include "editor/items/ArrowItem.h"
#include "editor/items/RectangleItem.h"
#include "editor/items/TextItem.h"

#include <QGraphicsPathItem>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

// The scene as the editor window sees it: tools, keys, moves, undo and the rendered picture.
class TestEditorScene : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tools_data();
    void tools();
    void modeKeys_data();
    void modeKeys();
    void shortcuts();
    void textKeepsItsKeys();
    void rightButtonCreatesNothing();
    void zeroSizeCreationsAreUndoable_data();
    void zeroSizeCreationsAreUndoable();
    void movesAreRecorded();
    void arrowHeadMovesWholeArrow();
    void drawingBeyondEdgeGrowsPicture();
    void colorPicker();
    void colorAndWidthCommands();
    void undoneItemsDieWithTheirCommands();
    void highDensityCaptureKeepsItsPixels();
};

void TestEditorScene::tools_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariant>("option");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("cursor");

    // Each row gives the creator's name, default width, colour and cursor; blur and crop have no
    // width and an invalid colour.
    const QColor red(0xD6, 0x08, 0x08);
    QTest::newRow("rectangle") << 1 << QVariant() << "Rectangle" << 3 << red
                               << int(Qt::CrossCursor);
    QTest::newRow("ellipse") << 2 << QVariant() << "Ellipse" << 3 << red << int(Qt::CrossCursor);
    QTest::newRow("line") << 3 << QVariant() << "Line" << 3 << red << int(Qt::CrossCursor);
    QTest::newRow("arrow") << 4 << QVariant() << "Arrow" << 3 << red << int(Qt::CrossCursor);
    QTest::newRow("pen") << 5 << QVariant() << "Pen" << 3 << red << int(Qt::CrossCursor);
    QTest::newRow("plain text") << 6 << QVariant() << "Text0" << 10 << red << int(Qt::IBeamCursor);
    // The text style option picks the name Text0, Text1 or Text2, and boxed and meme text are
    // white.
    QTest::newRow("boxed text") << 6 << QVariant(1) << "Text1" << 10 << QColor(Qt::white)
                                << int(Qt::IBeamCursor);
    QTest::newRow("meme text") << 6 << QVariant(2) << "Text2" << 10 << QColor(Qt::white)
                               << int(Qt::IBeamCursor);
    QTest::newRow("brush") << 7 << QVariant() << "Brush" << 16 << red
                           << int(Qt::PointingHandCursor);
    QTest::newRow("marker") << 8 << QVariant() << "Marker" << 20 << QColor(0xF3, 0xE0, 0x0E)
                            << int(Qt::IBeamCursor);
    QTest::newRow("blur") << 9 << QVariant() << "Blur" << 0 << QColor() << int(Qt::CrossCursor);
    QTest::newRow("crop") << 10 << QVariant() << "Crop" << 0 << QColor() << int(Qt::CrossCursor);
}

void TestEditorScene::tools()
{
    QFETCH(int, mode);
    QFETCH(QVariant, option);
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(QColor, color);
    QFETCH(int, cursor);

    EditorScene scene;
    // Move and picker modes create nothing, so they have no creator.
    QVERIFY(!scene.creator(EditorScene::MoveMode));
    QVERIFY(!scene.creator(EditorScene::PickerMode));
    EditorItem *tool = scene.creator(mode);
    QVERIFY(tool);
    // The style is set after creator() returns, yet it still shows in that creator's name and
    // colour.
    if (option.isValid())
        scene.setTextStyle(option);
    QCOMPARE(tool->name(), name);
    QCOMPARE(tool->width(), width);
    QCOMPARE(tool->color(), color);
    QCOMPARE(int(tool->cursorShape()), cursor);

    // Asking for creators leaves the scene pen at its defaults: red, width 3, square cap and bevel
    // join.
    QCOMPARE(scene.pen().color(), QColor(0xD6, 0x08, 0x08));
    QCOMPARE(scene.pen().widthF(), 3.0);
    QCOMPARE(scene.pen().capStyle(), Qt::SquareCap);
    QCOMPARE(scene.pen().joinStyle(), Qt::BevelJoin);
}

void TestEditorScene::modeKeys_data()
{
    QTest::addColumn<int>("startMode");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("emitted");

    // H returns to move mode, and pressing it while already there emits nothing.
    QTest::newRow("H") << 5 << int(Qt::Key_H) << 0 << 0 << 1;
    QTest::newRow("H in move mode") << 0 << int(Qt::Key_H) << 0 << 0 << 0;
    QTest::newRow("U") << 0 << int(Qt::Key_U) << 0 << 1 << 1;
    QTest::newRow("P") << 0 << int(Qt::Key_P) << 0 << 5 << 1;
    QTest::newRow("T") << 0 << int(Qt::Key_T) << 0 << 6 << 1;
    // A shifted letter, or a letter bound to nothing, leaves the mode alone and emits nothing.
    QTest::newRow("Shift+U") << 0 << int(Qt::Key_U) << int(Qt::ShiftModifier) << 0 << 0;
    QTest::newRow("other letter") << 3 << int(Qt::Key_A) << 0 << 3 << 0;
}

void TestEditorScene::modeKeys()
{
    QFETCH(int, startMode);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, mode);
    QFETCH(int, emitted);

    SceneFixture f;
    f.scene.setMode(startMode);
    QSignalSpy changes(&f.scene, &EditorScene::modeChanged);
    f.key(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.scene.mode(), mode);
    QCOMPARE(changes.count(), emitted);
    // The signal carries the new mode.
    if (emitted)
        QCOMPARE(changes.first().first().toInt(), mode);
}

void TestEditorScene::shortcuts()
{
    SceneFixture f;
    QSignalSpy rendered(&f.scene, &EditorScene::rendered);
    QSignalSpy copied(&f.scene, &EditorScene::copied);
    QSignalSpy saves(&f.scene, &EditorScene::saveRequest);

    f.draw(EditorScene::RectangleMode, {{10, 10}, {50, 40}});
    f.draw(EditorScene::RectangleMode, {{60, 10}, {90, 40}});
    QCOMPARE(f.scene.undoStack()->count(), 2);
    // Ctrl+Z undoes, and both Ctrl+Y and Ctrl+Shift+Z redo.
    f.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.annotations().size(), 1);
    f.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.annotations().size(), 0);
    f.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(f.annotations().size(), 1);
    f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.annotations().size(), 2);

    f.key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copied.count(), 1);
    // Copy hands over a pixmap of the whole 200x150 picture.
    QCOMPARE(copied.first().first().value<QPixmap>().size(), QSize(200, 150));
    f.key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(saves.count(), 1);
    // Save only asks for a save and does not render.
    QCOMPARE(rendered.count(), 0);
    f.key(Qt::Key_Return, Qt::ControlModifier);
    // Ctrl+Return and the keypad's Enter both publish, each rendering once.
    f.key(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(rendered.count(), 2);
    QCOMPARE(rendered.first().first().value<QImage>().size(), QSize(200, 150));
}

void TestEditorScene::textKeepsItsKeys()
{
    SceneFixture f;
    QSignalSpy rendered(&f.scene, &EditorScene::rendered);
    QSignalSpy copied(&f.scene, &EditorScene::copied);
    f.draw(EditorScene::RectangleMode, {{10, 10}, {50, 40}});
    auto *text = static_cast<TextItem *>(f.draw(EditorScene::TextMode, {{60, 60}}));
    QVERIFY(text);
    // A click in text mode makes a text item and gives it keyboard focus.
    QVERIFY(text->hasFocus());

    // Mode letters go into the text instead of switching tools.
    for (int key : {Qt::Key_H, Qt::Key_U, Qt::Key_P, Qt::Key_T})
        f.key(key);
    QCOMPARE(text->toPlainText(), QStringLiteral("hupt"));
    QCOMPARE(f.scene.mode(), int(EditorScene::TextMode));

    // Undo and copy act on the text, not on the picture's history.
    const int steps = f.scene.undoStack()->index();
    f.key(Qt::Key_Z, Qt::ControlModifier);
    f.key(Qt::Key_Y, Qt::ControlModifier);
    f.key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(f.scene.undoStack()->index(), steps);
    QCOMPARE(copied.count(), 0);

    // Ctrl+Return still publishes during editing, and the text is left as typed.
    f.key(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(rendered.count(), 1);
    QCOMPARE(text->toPlainText(), QStringLiteral("hupt"));
}

void TestEditorScene::rightButtonCreatesNothing()
{
    SceneFixture f;
    // Right-button drags are tried in every tool mode, from rectangle to crop.
    for (int mode = 1; mode <= 10; ++mode) {
        f.scene.setMode(mode);
        f.press({20, 20}, Qt::NoModifier, Qt::RightButton);
        f.move({60, 60});
        f.release({60, 60}, Qt::NoModifier, Qt::RightButton);
    }
    QCOMPARE(f.annotations().size(), 0);
    QCOMPARE(f.scene.undoStack()->count(), 0);
}

void TestEditorScene::zeroSizeCreationsAreUndoable_data()
{
    QTest::addColumn<int>("mode");
    // Text (6) and crop (10) are left out; every other drawing tool must make an item from a click
    // alone.
    for (int mode : {1, 2, 3, 4, 5, 7, 8, 9})
        QTest::newRow(qPrintable(QString::number(mode))) << mode;
}

void TestEditorScene::zeroSizeCreationsAreUndoable()
{
    QFETCH(int, mode);
    SceneFixture f;
    const QImage before = f.render();
    // A single point is a click: press and release at (40, 40).
    QGraphicsItem *item = f.draw(mode, {{40, 40}});
    QVERIFY(item);
    QCOMPARE(f.scene.undoStack()->count(), 1);
    // The scene must not keep the mouse grab after a zero-size creation.
    QCOMPARE(f.scene.mouseGrabberItem(), nullptr);
    // The item has no visible size, so the picture is unchanged.
    QCOMPARE(f.render(), before);

    f.scene.undoStack()->undo();
    // Undo takes the item out of the scene, and redo puts the same item back.
    QVERIFY(!item->scene());
    f.scene.undoStack()->redo();
    QCOMPARE(f.annotations(), QList<QGraphicsItem *>{item});
}

void TestEditorScene::movesAreRecorded()
{
    SceneFixture f;
    QGraphicsItem *rect = f.draw(EditorScene::RectangleMode, {{10, 10}, {50, 40}});
    f.scene.setMode(EditorScene::MoveMode);

    // A click on the item, and a drag that comes back to its start, record nothing.
    f.drag({{30, 10}});
    // From (30, 10), on the rectangle's top edge, out to (60, 60) and back, the net move is zero.
    f.drag({{30, 10}, {60, 60}, {30, 10}});
    // Only the rectangle's creation is on the stack.
    QCOMPARE(f.scene.undoStack()->count(), 1);
    QCOMPARE(rect->pos(), QPointF(0, 0));

    // From (30, 10) to (55, 35) moves the rectangle by (25, 25) and adds one step.
    f.drag({{30, 10}, {40, 20}, {55, 35}});
    QCOMPARE(rect->pos(), QPointF(25, 25));
    QCOMPARE(f.scene.undoStack()->count(), 2);
    f.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rect->pos(), QPointF(0, 0));
    f.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(rect->pos(), QPointF(25, 25));

    // An undo in the middle of a drag leaves that drag unrecorded.
    f.press({55, 35});
    f.move({70, 70});
    // Undo while the button is down takes back the recorded move, and the release then records
    // nothing, so the index stays at 1, the creation.
    f.key(Qt::Key_Z, Qt::ControlModifier);
    f.release({70, 70});
    QCOMPARE(f.scene.undoStack()->index(), 1);
}

void TestEditorScene::arrowHeadMovesWholeArrow()
{
    SceneFixture f;
    auto *arrow = static_cast<ArrowItem *>(f.draw(EditorScene::ArrowMode, {{20, 50}, {100, 50}}));
    QVERIFY(arrow->head());
    f.scene.setMode(EditorScene::MoveMode);
    // Just behind the tip: only the head lies there.
    f.drag({{97, 50}, {110, 70}, {127, 80}});
    // The drag from (97, 50) to (127, 80) moves the arrow by (30, 30); the head is a child and
    // keeps its place relative to the arrow.
    QCOMPARE(arrow->pos(), QPointF(30, 30));
    QCOMPARE(arrow->head()->pos(), QPointF(0, 0));
    f.scene.undoStack()->undo();
    QCOMPARE(arrow->pos(), QPointF(0, 0));
}

void TestEditorScene::drawingBeyondEdgeGrowsPicture()
{
    SceneFixture f(QSize(100, 80), Qt::white);
    f.scene.pen().setWidth(4);
    f.draw(EditorScene::RectangleMode, {{50, 40}, {150, 120}});
    const QImage image = f.render();
    // The outline (width 4) sticks out 2 pixels beyond the corner at (150, 120).
    QCOMPARE(image.size(), QSize(152, 122));
    // The scene rect grows along with the picture.
    QCOMPARE(f.scene.sceneRect(), QRectF(0, 0, 152, 122));
    // The new area past the old picture is transparent, including the unfilled inside of the
    // rectangle at (120, 100).
    QCOMPARE(qAlpha(image.pixel(120, 20)), 0);
    QCOMPARE(qAlpha(image.pixel(120, 100)), 0);
    QCOMPARE(image.pixel(10, 10), qRgb(255, 255, 255));
    // (149, 100) lies on the right edge, which a 4-wide stroke covers from x = 148 to 152.
    QCOMPARE(image.pixel(149, 100), qRgb(0xD6, 0x08, 0x08));
}

void TestEditorScene::colorPicker()
{
    SceneFixture f(QSize(100, 80), QColor(10, 200, 30));
    f.draw(EditorScene::RectangleMode, {{50, 40}, {150, 120}}, Qt::ControlModifier);
    f.render(); // grows the scene beyond the picture

    // Over the area outside the capture, the picker sees opaque black.
    QCOMPARE(f.scene.colorAt({120, 20}), QColor(Qt::black));
    // Inside the capture, colorAt reads the picture's own colour.
    QCOMPARE(f.scene.colorAt({10, 10}), QColor(10, 200, 30));

    QSignalSpy selected(&f.scene, &EditorScene::colorSelected);
    QSignalSpy hovered(&f.scene, &EditorScene::colorAtCursorChanged);
    f.scene.setMode(EditorScene::PickerMode);
    // The hover move reports the colour under the cursor: (100, 100) lies in the filled rectangle.
    f.move({100, 100});
    QCOMPARE(hovered.count(), 1);
    QCOMPARE(hovered.last().first().value<QColor>(), QColor(0xD6, 0x08, 0x08));
    f.press({5, 5});
    f.release({5, 5});
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().value<QColor>(), QColor(10, 200, 30));
    // Picking a colour adds no undo step; the one step is the rectangle.
    QCOMPARE(f.scene.undoStack()->count(), 1);
}

void TestEditorScene::colorAndWidthCommands()
{
    SceneFixture f;
    auto *rect = static_cast<RectangleItem *>(
        f.draw(EditorScene::RectangleMode, {{10, 10}, {50, 40}}, Qt::ControlModifier));
    QGraphicsItem *text = f.draw(EditorScene::TextMode, {{100, 60}});
    f.key(Qt::Key_A);
    f.scene.finishTextEditing();
    QUndoStack *stack = f.scene.undoStack();
    // The count is taken after the rectangle and the finished text, so later steps are counted
    // from here.
    const int base = stack->count();

    // Neither the picture nor a blur has a colour or a width: the first item with one wins.
    QGraphicsItem *picture = f.scene.items(Qt::AscendingOrder).first();
    QGraphicsItem *blur = f.draw(EditorScene::BlurMode, {{150, 100}, {180, 130}});
    // The target is the first item in the list that has a colour: here the rectangle, after the
    // picture and the blur.
    auto *color = new ColorCommand(Qt::blue, {picture, blur, rect, text});
    QCOMPARE(color->target(), rect);
    stack->push(color);
    QCOMPARE(rect->pen().color(), QColor(Qt::blue));
    // Only the pen changes; the brush keeps its red fill.
    QCOMPARE(rect->brush().color(), QColor(0xD6, 0x08, 0x08));
    stack->push(new ColorCommand(Qt::green, {rect}));
    // Three more steps: the blur drawn above and both colour commands.
    QCOMPARE(stack->count(), base + 3);
    stack->undo();
    stack->undo();
    QCOMPARE(rect->pen().color(), QColor(0xD6, 0x08, 0x08));
    QCOMPARE(rect->brush().color(), QColor(0xD6, 0x08, 0x08));

    auto *textColor = new ColorCommand(Qt::green, {text, rect});
    QCOMPARE(textColor->target(), text);
    // redo() and undo() are called directly, off the stack, so the command is deleted by hand.
    textColor->redo();
    QCOMPARE(static_cast<TextItem *>(text)->defaultTextColor(), QColor(Qt::green));
    textColor->undo();
    QCOMPARE(static_cast<TextItem *>(text)->defaultTextColor(), QColor(0xD6, 0x08, 0x08));
    delete textColor;

    // With no item that has a colour or a width, there is no target.
    QVERIFY(!ColorCommand(Qt::red, {picture, blur}).target());
    QVERIFY(!WidthCommand({picture, blur}, 5).target());

    WidthCommand width({blur, text, rect}, 20);
    // The text comes before the rectangle in the list, so it is the width target, and for text the
    // width sets its size.
    QCOMPARE(width.target(), text);
    width.redo();
    QCOMPARE(static_cast<TextItem *>(text)->size(), 20);
    // Size 20 gives a 33-pixel font.
    QCOMPARE(static_cast<TextItem *>(text)->font().pixelSize(), 33);
    width.undo();
    // Undo restores the earlier size, 3.
    QCOMPARE(static_cast<TextItem *>(text)->size(), 3);

    WidthCommand rectWidth({rect}, 7);
    rectWidth.redo();
    QCOMPARE(rect->pen().widthF(), 7.0);
    // A width change keeps the colour.
    QCOMPARE(rect->pen().color(), QColor(0xD6, 0x08, 0x08));
    rectWidth.undo();
    QCOMPARE(rect->pen().widthF(), 3.0);
}

void TestEditorScene::undoneItemsDieWithTheirCommands()
{
    // Run under the address sanitizer this shows leaks and double frees; here it checks that
    // undone items leave the scene and that the history goes on past them.
    auto *f = new SceneFixture;
    f->draw(EditorScene::ArrowMode, {{10, 10}, {50, 40}});
    f->draw(EditorScene::PenMode, {{10, 10}, {50, 40}, {70, 20}});
    f->draw(EditorScene::BlurMode, {{10, 10}, {50, 40}});
    f->draw(EditorScene::TextMode, {{100, 100}});
    f->key(Qt::Key_X);
    f->scene.finishTextEditing();
    QUndoStack *stack = f->scene.undoStack();
    // The two undos take back the text and then the blur, leaving the arrow and the pen stroke.
    stack->undo();
    stack->undo();
    QCOMPARE(f->annotations().size(), 2);
    // A new step drops the undone ones, with their items.
    f->draw(EditorScene::LineMode, {{5, 5}, {30, 30}});
    // The line replaces both undone steps, leaving the arrow, the pen stroke and the line.
    QCOMPARE(stack->count(), 3);
    stack->undo();
    // The scene goes with one undone item and two live ones.
    delete f;
}

void TestEditorScene::highDensityCaptureKeepsItsPixels()
{
    QImage capture(400, 300, QImage::Format_ARGB32);
    capture.fill(Qt::white);
    // Every other pixel of row 7 is black, and any resampling would smear this row toward grey.
    for (int x = 0; x < 400; x += 2)
        capture.setPixel(x, 7, qRgb(0, 0, 0));
    // A ratio of 2 makes the capture 200x150 in device-independent units.
    capture.setDevicePixelRatio(2);

    EditorScene scene;
    scene.setImage(capture);
    // The scene rect takes the capture's pixel size, 400x300, not its 200x150 logical size.
    QCOMPARE(scene.sceneRect(), QRectF(0, 0, 400, 300));
    const QImage rendered =
        scene.renderToPixmap(true).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(rendered.size(), QSize(400, 300));
    capture.setDevicePixelRatio(1);
    // With the ratio reset, the render must match the capture pixel for pixel, alternating row
    // included.
    QCOMPARE(rendered, capture);
}

QTEST_MAIN(TestEditorScene)
#include "tst_editorscene.moc"
