/*
 * Tests the editor's text annotations, each case building a SceneFixture scene or a bare TextItem.
 * Texts are placed through f.draw(6, ...) and driven with the fixture's key, drag and render
 * helpers. The checks cover the font chosen for each style and size, focus and selection while
 * editing, undo steps, and the pixels the painting leaves. Pen width, pen colour and text style
 * are set on the scene before a text is drawn, because a new text takes them from the tool when it
 * is created.
 */
#include "SceneFixture.h"

#include "editor/EditorItem.h"
#include "editor/items/TextItem.h"

#include <QFontInfo>
#include <QTest>
#include <QTextDocument>
#include <QUndoStack>

namespace {

// Scans every pixel row by row and counts those the predicate accepts, so an empty image gives 0;
// the tests use it to measure how much of a render is rim.
int countPixels(const QImage &image, const std::function<bool(QRgb)> &match)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += match(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

// A pixel counts only when all three channels are below 60, so lighter anti-aliased edges are left
// out of the count.
bool isDark(QRgb pixel)
{
    return qRed(pixel) < 60 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

} // namespace

// Texts: placing, editing, the three styles and their sizes.
class TestTextItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fontSizes_data();
    void fontSizes();
    void memeFaceIsInstalled();
    void placeAndReopen();
    void memeOutline();
    void boxedText();
    void emptyTextDrawsNothing();
    void escapeAndFinishEndEditing();
    void restyleSelectedText();
};

// Each row holds a style, the size handed to setStyle and the pixel size expected back. The meme
// rows bracket the jumps: size 9 gives 22 but 10 gives 30, and 15 gives 35 but 16 gives 48, so a
// change at those boundaries shows up here.
void TestTextItem::fontSizes_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pixels");

    QTest::newRow("plain 10") << 0 << 10 << 23;
    QTest::newRow("boxed 10") << 1 << 10 << 23;
    QTest::newRow("boxed 20") << 1 << 20 << 33;
    QTest::newRow("meme 3") << 2 << 3 << 16;
    QTest::newRow("meme 9") << 2 << 9 << 22;
    QTest::newRow("meme 10") << 2 << 10 << 30;
    QTest::newRow("meme 15") << 2 << 15 << 35;
    QTest::newRow("meme 16") << 2 << 16 << 48;
    QTest::newRow("meme 19") << 2 << 19 << 51;
    QTest::newRow("meme 20") << 2 << 20 << 66;
}

// The pixel size must match on both the item font and its document's default font. Style 2 must
// carry the meme face's family and weight, and every other style a fixed bold family.
void TestTextItem::fontSizes()
{
    QFETCH(int, style);
    QFETCH(int, size);
    QFETCH(int, pixels);

    TextItem text;
    text.setStyle(style, size);
    QCOMPARE(text.font().pixelSize(), pixels);
    QCOMPARE(text.document()->defaultFont().pixelSize(), pixels);
    if (style == 2) {
        QCOMPARE(text.font().family(), TextItem::memeFont().family());
        QCOMPARE(text.font().weight(), TextItem::memeFont().weight());
    } else {
        QCOMPARE(text.font().family(), QStringLiteral("PT Sans"));
        QCOMPARE(text.font().weight(), QFont::Bold);
    }
}

void TestTextItem::memeFaceIsInstalled()
{
    // Impact where the system has it, otherwise a heavy condensed face that really exists
    // (no silent substitution by an ordinary sans face).
    const QFont meme = TextItem::memeFont();
    // QFontInfo reports the face that was actually resolved, so equal families mean the requested
    // face is installed rather than substituted.
    QCOMPARE(QFontInfo(meme).family(), meme.family());
    if (meme.family() != QStringLiteral("Impact"))
        QCOMPARE(meme.weight(), QFont::Bold);
}

void TestTextItem::placeAndReopen()
{
    SceneFixture f;
    f.scene.pen().setWidth(12);
    f.scene.setTextStyle(1);
    // The click at (60, 80) with pen width 12 must give size 12 and position (60, 68). The new
    // text must have focus and be selected, with no mouse grabber left, so the next keys type into
    // it.
    auto *text = static_cast<TextItem *>(f.draw(6, {{60, 80}}));
    QVERIFY(text);
    QCOMPARE(text->type(), int(QGraphicsItem::UserType) + 84);
    QCOMPARE(text->pos(), QPointF(60, 68));
    QCOMPARE(text->style(), 1);
    QCOMPARE(text->size(), 12);
    QCOMPARE(text->defaultTextColor(), QColor(0xD6, 0x08, 0x08));
    QVERIFY(text->hasFocus());
    QVERIFY(text->isSelected());
    QCOMPARE(f.scene.mouseGrabberItem(), nullptr);
    f.key(Qt::Key_O);
    f.key(Qt::Key_K);
    QCOMPARE(text->toPlainText(), QStringLiteral("ok"));

    // Dragging in text mode does not move the text.
    f.drag({{65, 75}, {120, 120}});
    QCOMPARE(text->pos(), QPointF(60, 68));

    // A click on the text re-opens it: no new text, no undo step.
    f.scene.finishTextEditing();
    text->clearFocus();
    f.draw(6, {{70, 75}});
    QCOMPARE(f.annotations().size(), 1);
    // The single undo step is the placement; reopening adds none.
    QCOMPARE(f.scene.undoStack()->count(), 1);
    QVERIFY(text->hasFocus());
    QCOMPARE(text->textInteractionFlags(), Qt::TextEditorInteraction);

    // Undo takes the text off the scene, and redo must put back the very same item pointer.
    f.scene.undoStack()->undo();
    QVERIFY(f.annotations().isEmpty());
    f.scene.undoStack()->redo();
    QCOMPARE(f.annotations(), QList<QGraphicsItem *>{text});
}

void TestTextItem::memeOutline()
{
    // White letters on a white picture: only the black rim shows. Up to a 16-pixel font the
    // rim comes from a 3-pixel pen, above it from a 5-pixel pen.
    auto rim = [](int size) {
        SceneFixture f(QSize(300, 120));
        f.scene.setTextStyle(2);
        f.scene.pen().setColor(Qt::white);
        f.scene.pen().setWidth(size);
        auto *text = static_cast<TextItem *>(f.draw(6, {{20, 40}}));
        text->setPlainText(QStringLiteral("MEME"));
        const int undoSteps = text->document()->availableUndoSteps();
        const int dark = countPixels(f.render(), isDark);
        // Painting leaves the user's text and its typing history alone.
        if (text->toPlainText() != QStringLiteral("MEME") ||
            text->document()->availableUndoSteps() != undoSteps)
            return -1;
        return dark;
    };
    // Pen widths 3 and 4 are fed to rim(), and the thicker one must give more than one and a half
    // times as many dark pixels: a thin count of 100 needs thick above 150. A -1 from either call
    // fails these checks.
    const int thin = rim(3);
    const int thick = rim(4);
    QVERIFY(thin > 50);
    QVERIFY2(thick > thin * 3 / 2, qPrintable(QStringLiteral("%1 %2").arg(thin).arg(thick)));

    // A plain text has no rim.
    SceneFixture f(QSize(300, 120));
    f.scene.setTextStyle(0);
    f.scene.pen().setColor(Qt::white);
    auto *plain = static_cast<TextItem *>(f.draw(6, {{20, 40}}));
    plain->setPlainText(QStringLiteral("MEME"));
    // With white letters on white, any dark pixel here would be a rim, and style 0 must draw none.
    QCOMPARE(countPixels(f.render(), isDark), 0);
}

void TestTextItem::boxedText()
{
    SceneFixture f;
    f.scene.setTextStyle(1);
    f.scene.pen().setColor(Qt::white);
    auto *text = static_cast<TextItem *>(f.draw(6, {{40, 60}}));
    text->setPlainText(QStringLiteral("box"));
    const QRectF box = text->mapRectToScene(text->boundingRect());
    const QImage image = f.render();
    // Inside the box, away from the letters: 80 % black over the white picture.
    const QRgb inside = image.pixel(box.left() + 4, box.bottom() - 4);
    QVERIFY(qAbs(qRed(inside) - 51) <= 2);
    // The border is blue.
    const QRgb border = image.pixel(box.center().x(), box.top());
    QVERIFY(qBlue(border) > qRed(border) + 40);
}

void TestTextItem::emptyTextDrawsNothing()
{
    // Styles 1 and 2 paint a box or a rim beyond the glyphs, so an empty text in either must leave
    // the render equal to the picture taken before drawing.
    for (int style : {1, 2}) {
        SceneFixture f;
        const QImage picture = f.render();
        f.scene.setTextStyle(style);
        auto *text = static_cast<TextItem *>(f.draw(6, {{40, 60}}));
        QVERIFY(text->hasFocus());
        f.scene.setMode(0);
        // The render ends editing; the empty text leaves no box behind.
        text->clearFocus();
        QCOMPARE(f.render(), picture);
    }
}

void TestTextItem::escapeAndFinishEndEditing()
{
    SceneFixture f;
    auto *text = static_cast<TextItem *>(f.draw(6, {{40, 60}}));
    f.key(Qt::Key_A);
    // Escape ends editing and deselects, but it keeps the typed "a" and leaves the scene in text
    // mode.
    f.key(Qt::Key_Escape);
    QVERIFY(!text->hasFocus());
    QVERIFY(!text->isSelected());
    QCOMPARE(text->toPlainText(), QStringLiteral("a"));
    QCOMPARE(f.scene.mode(), int(EditorScene::TextMode));

    f.draw(6, {{45, 65}});
    QVERIFY(text->hasFocus());
    // After the click at (45, 65) reopens the text, finishTextEditing switches interaction off
    // completely and deselects it.
    f.scene.finishTextEditing();
    QCOMPARE(text->textInteractionFlags(), Qt::NoTextInteraction);
    QVERIFY(!text->isSelected());
}

void TestTextItem::restyleSelectedText()
{
    SceneFixture f;
    f.scene.setTextStyle(0);
    auto *text = static_cast<TextItem *>(f.draw(6, {{40, 60}}));
    f.key(Qt::Key_A);
    QVERIFY(text->isSelected());
    f.scene.pen().setColor(Qt::white);
    f.scene.pen().setWidth(16);
    // Changing the tool while a text is selected restyles that text in place. Style 2 at width 16
    // gives 48 pixels, as in the "meme 16" row, plus the white colour and the tool name Text2. The
    // undo count stays at the single placement step.
    f.scene.setTextStyle(2);
    QCOMPARE(text->style(), 2);
    QCOMPARE(text->font().pixelSize(), 48);
    QCOMPARE(text->defaultTextColor(), QColor(Qt::white));
    QCOMPARE(f.scene.creator(6)->name(), QStringLiteral("Text2"));
    QCOMPARE(f.scene.undoStack()->count(), 1);

    // A new text takes the tool's style.
    f.scene.finishTextEditing();
    // The style and size stay on the tool, so a new text starts at style 2 and 48 pixels.
    auto *next = static_cast<TextItem *>(f.draw(6, {{100, 100}}));
    QCOMPARE(next->style(), 2);
    QCOMPARE(next->font().pixelSize(), 48);
}

QTEST_MAIN(TestTextItem)
#include "tst_textitem.moc"
