/*
 * Qt Test cases for the editor's toolbar widgets, each checked on its own. ItemColorButton's popup
 * menu is driven through its palette swatches, hex field, dropper and the preset and slider width
 * selectors. ItemTextButton's style actions are checked against the "TextBorder" store value, and
 * EditorProperties against "PublishOnClose". The helpers in the anonymous namespace find child
 * widgets by their "color" property, tooltip or "width" property, because the widgets expose no
 * direct accessors for them. Fixture puts the button in a real exposed window so synthetic clicks
 * reach visible widgets. Every test builds its own fixture or TestCore; only the application
 * clipboard is shared, and tests clear it before use.
 */
#include "TestCore.h"

#include "editor/EditorProperties.h"
#include "editor/widgets/ItemColorButton.h"
#include "editor/widgets/ItemColorSelector.h"
#include "editor/widgets/ItemTextButton.h"
#include "editor/widgets/ItemWidthSelector.h"
#include "editor/widgets/LineEdit.h"
#include "editor/widgets/WebColorWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Matches on the button's "color" property, compared as full ARGB, so callers pass alpha 0xFF
// (e.g. 0xFFFF7800). Hidden buttons are skipped, so the custom swatch is found only while it is
// shown; nullptr means the colour is not on screen, which tests assert directly.
QToolButton *swatchButton(ItemColorSelector *selector, QRgb rgb)
{
    const QList<QToolButton *> buttons = selector->findChildren<QToolButton *>();
    for (QToolButton *button : buttons)
        if (button->isVisible() && button->property("color").toUInt() == rgb)
            return button;
    return nullptr;
}

// The dropper is told apart from the swatches only by its "Dropper" tooltip; returns nullptr when
// no child button carries it.
QToolButton *dropperButton(ItemColorSelector *selector)
{
    const QList<QToolButton *> buttons = selector->findChildren<QToolButton *>();
    for (QToolButton *button : buttons)
        if (button->toolTip() == QLatin1String("Dropper"))
            return button;
    return nullptr;
}

// Returns the "width" property of every checked preset, in presets() order; an empty list means
// the current width matches no preset, as for 7 in widths_data.
QList<int> checkedPresets(ItemWidthSelector *selector)
{
    QList<int> widths;
    const QList<QAction *> presets = selector->presets();
    for (QAction *action : presets)
        if (action->isChecked())
            widths << action->property("width").toInt();
    return widths;
}

} // namespace

// Each private slot is a test; data slots ending in _data feed rows to the slot of the same name.
class TestEditorWidgets : public QObject
{
    Q_OBJECT

    // The colour button shown in a window, with its menu opened like a click would.
    struct Fixture
    {
        QWidget window;
        // Built after window because window is declared first, and parented to it, so destroying
        // the fixture deletes the button too.
        ItemColorButton *button = new ItemColorButton(&window);
        Fixture()
        {
            // Waiting for exposure matters because mouse clicks sent before the window is mapped
            // would not reach the button's menu.
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        bool openMenu()
        {
            // Pops the menu just under the button's bottom-left corner in global coordinates; the
            // return value lets callers QVERIFY that the popup really became visible before
            // clicking inside it.
            button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
            return QTest::qWaitForWindowExposed(button->menu());
        }
    };

private Q_SLOTS:
    void paletteChoiceEmitsOnceAndClosesTheMenu()
    {
        Fixture f;
        // qOverload picks the QRgb overload of changed; the button also has an int overload that
        // carries widths (see widths()).
        QSignalSpy colors(f.button, qOverload<QRgb>(&ItemColorButton::changed));
        QVERIFY(f.openMenu());
        QToolButton *orange = swatchButton(f.button->colorSelector(), 0xFFFF7800);
        QVERIFY(orange);
        QTest::mouseClick(orange, Qt::LeftButton);
        QCOMPARE(colors.size(), 1);
        QCOMPARE(colors.at(0).at(0).value<QRgb>(), QRgb(0xFFFF7800));
        // Polled because the menu hides after the click is handled rather than inside mouseClick.
        QTRY_VERIFY(!f.button->menu()->isVisible());
        QCOMPARE(f.button->color(), QRgb(0xFFFF7800));
        // The hex field shows lowercase #rrggbb without the alpha byte.
        QCOMPARE(f.button->hexField()->field()->text(), QStringLiteral("#ff7800"));
        QVERIFY(orange->isChecked());

        // Choosing the colour already shown changes nothing and keeps its swatch chosen.
        QVERIFY(f.openMenu());
        QTest::mouseClick(orange, Qt::LeftButton);
        // Still one emission: re-choosing 0xFFFF7800 is not announced again.
        QCOMPARE(colors.size(), 1);
        QVERIFY(orange->isChecked());
        QTRY_VERIFY(!f.button->menu()->isVisible());
    }

    void offPaletteColourShowsTheCustomSwatch()
    {
        Fixture f;
        ItemColorSelector *selector = f.button->colorSelector();
        QSignalSpy colors(f.button, qOverload<QRgb>(&ItemColorButton::changed));
        QVERIFY(f.openMenu());
        QVERIFY(!swatchButton(selector, 0xFF123456));
        // With no custom swatch the dropper icon is 24x24; it drops to 16x16 while the custom
        // swatch is shown.
        QCOMPARE(dropperButton(selector)->iconSize(), QSize(24, 24));

        // setColor is a programmatic change: the spy must stay empty (checked below) even though
        // the selector updates.
        f.button->setColor(QColor(0x12, 0x34, 0x56));
        QToolButton *custom = swatchButton(selector, 0xFF123456);
        QVERIFY(custom);
        QVERIFY(custom->isChecked());
        QCOMPARE(custom->toolTip(), QStringLiteral("#123456"));
        QCOMPARE(dropperButton(selector)->iconSize(), QSize(16, 16));
        QCOMPARE(selector->customColor(), QColor(0x12, 0x34, 0x56));
        // 0xFFD60808 is the default colour (the hex field starts at "#d60808"), so its swatch is
        // unchecked once a custom colour is set.
        QVERIFY(!swatchButton(selector, 0xFFD60808)->isChecked());
        QVERIFY(colors.isEmpty());

        f.button->setColor(QColor(0x23, 0x43, 0xE8));
        // A palette colour hides the custom swatch and resets customColor to an invalid QColor.
        QVERIFY(!custom->isVisible());
        QVERIFY(!selector->customColor().isValid());
        QVERIFY(swatchButton(selector, 0xFF2343E8)->isChecked());
        QCOMPARE(dropperButton(selector)->iconSize(), QSize(24, 24));

        // An invalid colour is no colour at all.
        f.button->setColor(QColor());
        // The previous colour 0xFF2343E8 survives the invalid setColor.
        QCOMPARE(f.button->color(), QRgb(0xFF2343E8));
    }

    void dropperClosesTheMenuAndAsksForThePicker()
    {
        Fixture f;
        QSignalSpy dropper(f.button, &ItemColorButton::dropperClicked);
        QVERIFY(f.openMenu());
        QTest::mouseClick(dropperButton(f.button->colorSelector()), Qt::LeftButton);
        QCOMPARE(dropper.size(), 1);
        QTRY_VERIFY(!f.button->menu()->isVisible());
    }

    // Text that does not parse as a colour leaves the button on the default 0xFFD60808; "#0f0"
    // expands each digit, giving 0xFF00FF00.
    void hexField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("shown");
        QTest::newRow("colour name") << QStringLiteral("red") << QRgb(0xFFFF0000);
        QTest::newRow("short hex") << QStringLiteral("#0f0") << QRgb(0xFF00FF00);
        QTest::newRow("hex") << QStringLiteral("#123456") << QRgb(0xFF123456);
        QTest::newRow("no colour") << QStringLiteral("reddish") << QRgb(0xFFD60808);
        QTest::newRow("bad hex") << QStringLiteral("#12345g") << QRgb(0xFFD60808);
    }
    void hexField()
    {
        QFETCH(QString, text);
        QFETCH(QRgb, shown);
        Fixture f;
        QSignalSpy colors(f.button, qOverload<QRgb>(&ItemColorButton::changed));
        QVERIFY(f.openMenu());
        LineEdit *field = f.button->hexField()->field();
        // Opening the menu focuses the field with its text selected, so the typed text replaces
        // "#d60808" entirely.
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), QStringLiteral("#d60808"));
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(f.button->color(), shown);
        // The button only shows a typed colour; the pen follows at the next tool switch.
        QVERIFY(colors.isEmpty());
        // Rows are told apart by comparing with the default; no valid row in hexField_data equals
        // it, so the else branch covers exactly the two rejected inputs, which keep the menu open.
        if (shown != 0xFFD60808) {
            QTRY_VERIFY(!f.button->menu()->isVisible());
            // The field is rewritten in canonical form, e.g. "#0f0" becomes "#00ff00".
            QCOMPARE(field->text(), QColor(shown).name());
        } else {
            QVERIFY(f.button->menu()->isVisible());
        }
    }

    void copyInTheMenuCopiesTheColour()
    {
        Fixture f;
        f.button->setColor(QColor(0xAB, 0xCD, 0xEF));
        QGuiApplication::clipboard()->clear();
        QVERIFY(f.openMenu());
        LineEdit *field = f.button->hexField()->field();
        QTRY_VERIFY(field->hasFocus());
        // With the selection removed, Ctrl+C must still copy the whole colour text.
        field->deselect();
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#abcdef"));

        // The same with the menu itself focused.
        QGuiApplication::clipboard()->clear();
        // The menu, not the field, receives this key event, so the shortcut works from either.
        QTest::keyClick(f.button->menu(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#abcdef"));

        // The copy button copies the field and closes the menu.
        QGuiApplication::clipboard()->clear();
        f.button->hexField()->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#abcdef"));
        QTRY_VERIFY(!f.button->menu()->isVisible());
    }

    void widths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<int>("slider");
        // Presets include 3, 16 and 20, which get their action checked; 7 and 50 match none, so
        // only the slider shows them.
        QTest::newRow("3") << 3 << QList<int>{3} << 3;
        QTest::newRow("7") << 7 << QList<int>{} << 7;
        QTest::newRow("16") << 16 << QList<int>{16} << 16;
        QTest::newRow("20") << 20 << QList<int>{20} << 20;
        QTest::newRow("50") << 50 << QList<int>{} << 50;
    }
    void widths()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, checked);
        QFETCH(int, slider);
        ItemColorButton button;
        QSignalSpy widths(&button, qOverload<int>(&ItemColorButton::changed));
        button.setWidth(width);
        // Both selectors mirror the same width and checked state, whichever one is inspected.
        for (ItemWidthSelector *selector : {button.presetSelector(), button.sliderSelector()}) {
            QCOMPARE(checkedPresets(selector), checked);
            QCOMPARE(selector->width(), slider);
            QVERIFY(selector->isEnabled());
        }
        // A width that moved is announced, whatever moved it.
        QCOMPARE(widths.isEmpty(), width == 3);
        if (!widths.isEmpty())
            QCOMPARE(widths.last().at(0).toInt(), width);
    }

    void noWidthDisablesBothSelectors()
    {
        ItemColorButton button;
        // A known width before 0, so the test can show that 0 keeps 16 on the selectors.
        button.setWidth(16);
        QSignalSpy widths(&button, qOverload<int>(&ItemColorButton::changed));
        // Width 0 means the tool has no width: both selectors are disabled, no preset is checked,
        // the last width 16 is kept and nothing is emitted.
        button.setWidth(0);
        for (ItemWidthSelector *selector : {button.presetSelector(), button.sliderSelector()}) {
            QVERIFY(!selector->isEnabled());
            QVERIFY(checkedPresets(selector).isEmpty());
            QCOMPARE(selector->width(), 16);
        }
        QVERIFY(widths.isEmpty());
        // Any positive width enables both selectors again.
        button.setWidth(10);
        QVERIFY(button.presetSelector()->isEnabled());
        QVERIFY(button.sliderSelector()->isEnabled());
    }

    void presetAndSliderAnnounceTheirWidth()
    {
        ItemColorButton button;
        QSignalSpy widths(&button, qOverload<int>(&ItemColorButton::changed));
        // Preset index 2 is width 16; triggering it emits once and checks only that preset.
        button.presetSelector()->presets().at(2)->trigger();
        QCOMPARE(widths.size(), 1);
        QCOMPARE(widths.last().at(0).toInt(), 16);
        QCOMPARE(checkedPresets(button.presetSelector()), QList<int>{16});

        QSpinBox *spin = button.sliderSelector()->findChild<QSpinBox *>();
        // The spin box and slider are linked: the slider follows to 42 and the button emits a
        // second time.
        spin->setValue(42);
        QCOMPARE(button.sliderSelector()->findChild<QSlider *>()->value(), 42);
        QCOMPARE(widths.size(), 2);
        QCOMPARE(widths.last().at(0).toInt(), 42);
    }

    // The slider row is shown only if Shift is held when the menu opens.
    void sliderRowOnlyWithShift()
    {
        Fixture f;
        QWidgetAction *sliderAction = nullptr;
        const QList<QAction *> actions = f.button->menu()->actions();
        // Finds the menu action that hosts the slider selector, so its visibility can be checked
        // apart from the widget's.
        for (QAction *action : actions)
            if (auto *widgetAction = qobject_cast<QWidgetAction *>(action))
                if (widgetAction->defaultWidget() == f.button->sliderSelector())
                    sliderAction = widgetAction;
        QVERIFY(sliderAction);

        // Sent to the window handle so the application's keyboard modifier state holds Shift
        // before the popup opens.
        QTest::keyPress(f.window.windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
        QVERIFY(f.openMenu());
        QVERIFY(sliderAction->isVisible());
        QVERIFY(f.button->sliderSelector()->isVisible());
        // Closed and waited for so the next openMenu decides visibility afresh with Shift
        // released.
        f.button->menu()->close();
        QTRY_VERIFY(!f.button->menu()->isVisible());

        QTest::keyRelease(f.window.windowHandle(), Qt::Key_Shift, Qt::NoModifier);
        QVERIFY(f.openMenu());
        QVERIFY(!sliderAction->isVisible());
        QVERIFY(!f.button->sliderSelector()->isVisible());
    }

    void textStyleMenuWritesTextBorder()
    {
        TestCore core;
        // TextBorder values 0, 1 and 2 select the style actions at the same indices.
        core.store.setValue(QStringLiteral("TextBorder"), 0);
        ItemTextButton button(&core);
        QSignalSpy toggled(&button, &ToolBarItem::toggled);
        const QList<QAction *> styles = button.styleActions();
        QVERIFY(styles.at(0)->isChecked());
        // Icons are compared by cacheKey: the tool button shows the very icon of the checked
        // style.
        QCOMPARE(button.toolButton()->icon().cacheKey(), styles.at(0)->icon().cacheKey());

        styles.at(2)->trigger(); // "Meme font"
        // Triggering a style writes its index to the store, checks the tool button and emits
        // toggled(true) once.
        QCOMPARE(core.store.value(QStringLiteral("TextBorder")).toInt(), 2);
        QVERIFY(button.toolButton()->isChecked());
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled.at(0).at(0).toBool(), true);
        QCOMPARE(button.toolButton()->icon().cacheKey(), styles.at(2)->icon().cacheKey());
        QCOMPARE(styles.at(2)->text(), QStringLiteral("Meme font"));

        // A change made elsewhere shows too; values that are no style change nothing.
        core.store.setValue(QStringLiteral("TextBorder"), 1);
        // Written straight to the store, the value still moves the checked style and icon.
        QVERIFY(styles.at(1)->isChecked());
        QCOMPARE(button.toolButton()->icon().cacheKey(), styles.at(1)->icon().cacheKey());
        // Out-of-range numbers and a non-numeric string keep style 1 checked.
        for (const QVariant &bad : {QVariant(3), QVariant(-1), QVariant(QStringLiteral("x"))}) {
            core.store.setValue(QStringLiteral("TextBorder"), bad);
            QVERIFY(styles.at(1)->isChecked());
        }

        // Unchecking emits toggled(false) and unchecks the tool button.
        button.setChecked(false);
        QVERIFY(!button.toolButton()->isChecked());
        QCOMPARE(toggled.last().at(0).toBool(), false);
    }

    void propertiesStorePublishOnClose()
    {
        TestCore core;
        QWidget window;
        // EditorProperties reads PublishOnClose when constructed and writes it on each click; both
        // panels are parented to window and deleted with it.
        auto *first = new EditorProperties(&core, &window);
        QVERIFY(!first->publishOnClose()->isChecked());
        // Shown first so the synthetic click lands on a visible checkbox.
        first->show();
        QTest::mouseClick(first->publishOnClose(), Qt::LeftButton);
        QCOMPARE(core.store.value(QStringLiteral("PublishOnClose")).toBool(), true);
        first->close();

        // A second panel shows what is stored now.
        auto *second = new EditorProperties(&core, &window);
        QVERIFY(second->publishOnClose()->isChecked());
        second->show();
        QTest::mouseClick(second->publishOnClose(), Qt::LeftButton);
        QCOMPARE(core.store.value(QStringLiteral("PublishOnClose")).toBool(), false);
    }
};

// Generates main(), which creates the application and runs every test slot; the .moc include is
// needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestEditorWidgets)
#include "tst_editorwidgets.moc"
