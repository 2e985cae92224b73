/*
 * Checks the settings dialog, its pages, the hotkey editor and the tray window's language menu
 * against a real AppCore on a private X server. init gives each test an empty temporary home
 * through VISTRELLE_HOME and XDG_CONFIG_HOME, so every test must call startCore before openDialog,
 * and cleanup tears down the dialog, then the core, then the folder. Widgets are reached by their
 * visible text or their "id" property and driven by clicks, as a user would. stored reads the ini
 * file itself, so a test can tell what reached the disk apart from what core->settings() reports.
 */
#include "FakeHttpServer.h"
#include "KeyHolder.h"
#include "XTestMain.h"

#include "app/AppCore.h"
#include "app/AppPaths.h"
#include "app/ISettings.h"
#include "app/ISettingsListener.h"
#include "app/ITranslation.h"
#include "capture/GlobalShortcuts.h"
#include "capture/HotkeyEditor.h"
#include "plugins/IProvider.h"
#include "plugins/Providers.h"
#include "ui/AboutPage.h"
#include "ui/HotkeysPage.h"
#include "ui/ServersPage.h"
#include "ui/SettingsDialog.h"
#include "ui/SettingsPage.h"
#include "ui/TrayWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <X11/keysym.h>

#include <algorithm>

namespace {
// Records every key reported to it, in order and with duplicates kept, so a test that attaches it
// around one action can compare the list against exactly the keys that action wrote.
struct CountingListener : ISettingsListener
{
    QStringList keys;
    void onSettingsChanged(const QString &key, const QVariant &) override { keys.append(key); }
};

// Marks every text it is asked for, so a retranslated widget shows it.
class MarkingTranslator : public QTranslator
{
public:
    // Claims to hold translations; an unloaded QTranslator would otherwise report itself as empty.
    bool isEmpty() const override { return false; }
    // Context, disambiguation and plural count are ignored, so every source text in every context
    // comes back marked: "Capture mouse cursor" becomes "~Capture mouse cursor".
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return QStringLiteral("~") + QString::fromUtf8(source);
    }
};

// The modifier check box texts of the hotkey editor; their order is the order checkedModifiers
// reports.
const QStringList Modifiers{"Win", "Ctrl", "Alt", "Shift"};

// Returns the first child of type T at any depth whose text() is exactly text, or nullptr; most
// callers dereference the result at once, so a text that is not shown ends the test with a crash
// rather than a failure.
template<typename T> T *byText(QWidget *parent, const QString &text)
{
    for (T *widget : parent->findChildren<T *>())
        if (widget->text() == text)
            return widget;
    return nullptr;
}
} // namespace

// The settings dialog and its pages on a private X server, with the real core.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

    XServer &server;
    // Created fresh in init and deleted in cleanup.
    QTemporaryDir *home = nullptr;
    // Stays null until startCore, which lets cleanup skip tests that never started a core.
    AppCore *core = nullptr;
    // A QPointer, so it turns null when the dialog is deleted elsewhere, and delete on it is
    // harmless before the first dialog.
    QPointer<SettingsDialog> dialog;
    // The updater's checks go here and stay unanswered, so "Update/Ready" keeps its value.
    FakeHttpServer updates;

    // Path of a desktop entry under the XDG_CONFIG_HOME set in init; the default name gives
    // <home>/config/autostart/vistrelle.desktop.
    QString autostartFile(const QString &name = QStringLiteral("vistrelle")) const
    {
        return home->filePath(QStringLiteral("config/autostart/") + name +
                              QStringLiteral(".desktop"));
    }
    // Writes the ini before the core exists: no first run, no statistics, no provider and update
    // checks sent to the fake server. The given values are written after these, so they override
    // them.
    void startCore(const QVariantMap &values = {})
    {
        QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("FirstRun"), false);
        ini.setValue(QStringLiteral("Statistics"), false);
        ini.setValue(QStringLiteral("Provider"), QStringLiteral("none"));
        ini.setValue(QStringLiteral("Update/Url"), updates.url(QStringLiteral("/release.json")));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ini.setValue(it.key(), it.value());
        // Flushes the file before AppCore is built, so the core reads these values.
        ini.sync();
        core = new AppCore;
    }
    // Replaces any open dialog, so a reopened one reads its state afresh; returns nullptr when the
    // window is not exposed in time, which fails QVERIFY(openDialog()).
    SettingsDialog *openDialog()
    {
        delete dialog;
        dialog = new SettingsDialog(core);
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            return nullptr;
        return dialog;
    }
    // A new QSettings per call reads the file as it is now; an invalid QVariant means the key is
    // absent, which tests take as "back to its default".
    QVariant stored(const QString &key) const
    {
        return QSettings(AppPaths::settingsFile(), QSettings::IniFormat).value(key);
    }
    // Clicks the page button with that text; the text must be the shown one, so Russian names are
    // passed once the language is switched.
    void showPage(const QString &button) { byText<QToolButton>(dialog, button)->click(); }
    // Texts of visible buttons and labels that are cut off: the widget is narrower than the
    // width its text asks for.
    static QStringList clippedTexts(QWidget *window)
    {
        // Only labels without word wrap count, since a wrapping label may be narrower than its
        // one-line size hint; hidden widgets and empty texts are skipped.
        QStringList clipped;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            QString text;
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                text = button->text();
            else if (auto *label = qobject_cast<QLabel *>(widget); label && !label->wordWrap())
                text = label->text();
            if (!text.isEmpty() && widget->isVisible() &&
                widget->width() < widget->sizeHint().width())
                clipped.append(text);
        }
        return clipped;
    }
    // The widgets of one hotkey line; any of them stays null when not found.
    struct HotkeyRow
    {
        QCheckBox *box = nullptr;
        QPushButton *button = nullptr;
        QLabel *error = nullptr;
    };
    // Check box and button are matched by their "id" property, the last match winning. The error
    // label is picked by position: the id's place among Rectangle, Fullscreen and Window indexes
    // the errorLabel children, so Fullscreen takes the second; an unknown id gives -1 and value()
    // returns null.
    HotkeyRow hotkeyRow(const QString &id)
    {
        HotkeyRow row;
        auto *page = dialog->findChild<HotkeysPage *>();
        for (QCheckBox *box : page->findChildren<QCheckBox *>())
            if (box->property("id") == id)
                row.box = box;
        for (QPushButton *button : page->findChildren<QPushButton *>())
            if (button->property("id") == id)
                row.button = button;
        // The error line sits in the layout right after the row's button.
        const auto labels = page->findChildren<QLabel *>(QStringLiteral("errorLabel"));
        const int index = QStringList{GlobalShortcuts::Rectangle, GlobalShortcuts::Fullscreen,
                                      GlobalShortcuts::Window}
                              .indexOf(id);
        row.error = labels.value(index);
        return row;
    }
    // Goes to the Hotkeys page, clicks the row's button and returns the dialog's first
    // HotkeyEditor child, null when none opened.
    HotkeyEditor *openEditor(const QString &id)
    {
        showPage(QStringLiteral("Hotkeys"));
        hotkeyRow(id).button->click();
        return dialog->findChild<HotkeyEditor *>();
    }
    // Sets every modifier box, unchecking those not listed, then picks the key by its text; a text
    // not in the list gives findText -1, which leaves no key selected.
    static void choose(HotkeyEditor *editor, const QStringList &modifiers, const QString &key)
    {
        for (const QString &name : Modifiers)
            byText<QCheckBox>(editor, name)->setChecked(modifiers.contains(name));
        auto *keys = editor->findChild<QComboBox *>();
        keys->setCurrentIndex(keys->findText(key));
    }
    // Names come out in Modifiers order, so expected lists must be written as Win, Ctrl, Alt,
    // Shift.
    static QStringList checkedModifiers(HotkeyEditor *editor)
    {
        QStringList names;
        for (const QString &name : Modifiers)
            if (byText<QCheckBox>(editor, name)->isChecked())
                names.append(name);
        return names;
    }

public:
    // Every request to the fake update server waits a day, so no check ever answers during a test.
    explicit TestSettingsDialog(XServer &server) : server(server)
    {
        ScriptedReply never;
        // 24 * 3600 * 1000 = 86,400,000 ms, which still fits an int.
        never.delayMs = 24 * 3600 * 1000;
        updates.setDefaultReply(never);
    }

private Q_SLOTS:
    // Name and version are set once for all tests; aboutPage expects the heading built from
    // VISTRELLE_VERSION.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vistrelle"));
        QCoreApplication::setApplicationVersion(QStringLiteral(VISTRELLE_VERSION));
    }
    // The environment must be set before startCore so the core and autostart paths land in this
    // test's folder and nothing leaks between tests.
    void init()
    {
        home = new QTemporaryDir;
        qputenv("VISTRELLE_HOME", home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home->filePath(QStringLiteral("config")).toUtf8());
    }
    // The dialog goes first because it was built on the core; the service thread stops before the
    // core is deleted, and the folder goes last, when nothing uses its files.
    void cleanup()
    {
        delete dialog;
        if (core) {
            core->stopServiceThread();
            delete core;
            core = nullptr;
        }
        delete home;
    }

    // Each row: the check box text, the only key one click may write, and the value it leaves;
    // "copies" starts unchecked and so becomes true, the others start checked.
    void generalBoxesStoreAtOnce_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("value");
        QTest::newRow("skip editor") << "Skip editor window (instant upload)"
                                     << "Editor" << false;
        QTest::newRow("cursor") << "Capture mouse cursor"
                                << "CaptureMouse" << false;
        QTest::newRow("ask before deleting") << "Ask before deleting an image at its host"
                                             << "AskBeforeDelete" << false;
        QTest::newRow("copies") << "Save screenshot copy in selected folder"
                                << "SaveCopy" << true;
    }
    // The listener is attached only around the click, so anything opening the dialog wrote is not
    // counted.
    void generalBoxesStoreAtOnce()
    {
        QFETCH(QString, box);
        QFETCH(QString, key);
        startCore();
        QVERIFY(openDialog());
        CountingListener listener;
        core->settings()->addListener(&listener);
        byText<QCheckBox>(dialog, box)->click();
        core->settings()->removeListener(&listener);
        QCOMPARE(listener.keys, QStringList{key});
        QTEST(core->settings()->value(key).toBool(), "value");
    }

    void savedCopiesFolderRow()
    {
        const QString folder = home->filePath(QStringLiteral("copies"));
        startCore({{QStringLiteral("SaveCopy"), true}, {QStringLiteral("SaveCopyIn"), folder}});
        QVERIFY(openDialog());
        auto *path = dialog->findChild<SettingsPage *>()->findChild<QLineEdit *>();
        // The field shows the folder with native separators.
        QCOMPARE(path->text(), QDir::toNativeSeparators(folder));
        QVERIFY(path->isVisible());
        QVERIFY(byText<QPushButton>(dialog, QStringLiteral("Browse..."))->isVisible());
        // Height with the folder row shown, to check the dialog shrinks once the row hides.
        const int tall = dialog->height();

        byText<QCheckBox>(dialog, QStringLiteral("Save screenshot copy in selected folder"))
            ->click();
        QVERIFY(!path->isVisible());
        QVERIFY(!byText<QPushButton>(dialog, QStringLiteral("Browse..."))->isVisible());
        // Unchecking removes the key from the file, since off is its default.
        QCOMPARE(stored(QStringLiteral("SaveCopy")), QVariant()); // back to its default
        // QTRY because the dialog shrinks only after pending layout events run.
        QTRY_VERIFY2(dialog->height() < tall, qPrintable(QString::number(dialog->height())));

        // An empty field writes nothing; a typed folder is stored with "/" separators.
        path->clear();
        // Clearing the field keeps the previous folder in the core.
        QCOMPARE(core->settings()->value(QStringLiteral("SaveCopyIn")).toString(), folder);
        const QString other = home->filePath(QStringLiteral("other folder"));
        path->setText(QDir::toNativeSeparators(other));
        // The text is typed with native separators but read back with "/", so on Linux both forms
        // are the same string.
        QCOMPARE(core->settings()->value(QStringLiteral("SaveCopyIn")).toString(), other);
    }

    // Checking the box writes a desktop entry for this executable; reopening the dialog reads the
    // box back from that entry.
    void startWithTheSystem()
    {
        startCore();
        QVERIFY(openDialog());
        const QString program = QCoreApplication::applicationFilePath();
        auto *box = byText<QCheckBox>(dialog, QStringLiteral("Run at system start up"));
        QVERIFY(!box->isChecked());
        box->click();
        QVERIFY(box->isChecked());
        QFile entry(autostartFile());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // Newlines on both sides keep a longer path that merely starts with the program's path
        // from matching.
        QVERIFY(entry.readAll().contains("\nExec=" + program.toUtf8() + "\n"));
        entry.close();
        QVERIFY(openDialog());
        box = byText<QCheckBox>(dialog, QStringLiteral("Run at system start up"));
        QVERIFY(box->isChecked());

        // The executable moved: the entry starts another copy and the box shows unchecked.
        QVERIFY(entry.open(QIODevice::WriteOnly));
        // An Exec line for another path: the box must read unchecked, as the entry would not start
        // this program.
        entry.write("[Desktop Entry]\nType=Application\nExec=/old/place/vistrelle\n");
        entry.close();
        QVERIFY(openDialog());
        box = byText<QCheckBox>(dialog, QStringLiteral("Run at system start up"));
        QVERIFY(!box->isChecked());
        box->click();
        QVERIFY(box->isChecked());
        box->click();
        QVERIFY(!box->isChecked());
        // Checking rewrites the entry and unchecking then deletes the file.
        QVERIFY(!QFile::exists(autostartFile()));
    }

    // With Edition set to Pro the entry is named vistrelle-pro-edition.desktop, no plain entry is
    // made, and the box still reads back checked.
    void editionEntryIsReadBack()
    {
        startCore({{QStringLiteral("Edition"), QStringLiteral("Pro")}});
        QVERIFY(openDialog());
        byText<QCheckBox>(dialog, QStringLiteral("Run at system start up"))->click();
        QVERIFY(QFile::exists(autostartFile(QStringLiteral("vistrelle-pro-edition"))));
        QVERIFY(!QFile::exists(autostartFile()));
        QVERIFY(openDialog());
        QVERIFY(byText<QCheckBox>(dialog, QStringLiteral("Run at system start up"))->isChecked());
    }

    void refusedAutostartIsSaid()
    {
        // A file where the autostart folder should be.
        QVERIFY(QDir().mkpath(home->filePath(QStringLiteral("config"))));
        // A plain file at the autostart path makes creating that folder fail.
        QFile blocker(home->filePath(QStringLiteral("config/autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        startCore();
        QVERIFY(openDialog());
        auto *box = byText<QCheckBox>(dialog, QStringLiteral("Run at system start up"));
        auto *error =
            dialog->findChild<SettingsPage *>()->findChild<QLabel *>(QStringLiteral("errorLabel"));
        QVERIFY(!error->isVisible());
        box->click();
        QVERIFY(!box->isChecked());
        // The refused click leaves the box unchecked and shows the page's error label.
        QVERIFY(error->isVisible());
    }

    // A leading "-" stores a switched-off hotkey with its keys kept: "-Alt+Print" shows "Alt+Print
    // Screen" unchecked. Checking registers it and, as Alt+Print is this hotkey's default, removes
    // the key; unchecking writes "-Alt+Print" back and unregisters it.
    void switchedOffHotkeyComesBack()
    {
        startCore({{GlobalShortcuts::Window, QStringLiteral("-Alt+Print")}});
        QVERIFY(openDialog());
        showPage(QStringLiteral("Hotkeys"));
        HotkeyRow row = hotkeyRow(GlobalShortcuts::Window);
        QVERIFY(!row.box->isChecked());
        QCOMPARE(row.button->text(), QStringLiteral("Alt+Print Screen"));
        QVERIFY(!row.error->isVisible());
        row.box->click();
        QVERIFY(row.box->isChecked());
        QVERIFY(core->shortcuts()->isRegistered(GlobalShortcuts::Window));
        QCOMPARE(stored(GlobalShortcuts::Window), QVariant()); // the default again
        row.box->click();
        QCOMPARE(stored(GlobalShortcuts::Window).toString(), QStringLiteral("-Alt+Print"));
        QVERIFY(!core->shortcuts()->isRegistered(GlobalShortcuts::Window));
    }

    void editorStoresOnOk()
    {
        startCore();
        QVERIFY(openDialog());
        HotkeyEditor *editor = openEditor(GlobalShortcuts::Fullscreen);
        QVERIFY(editor);
        // The full-screen hotkey starts as Ctrl with Print Screen.
        QCOMPARE(checkedModifiers(editor), QStringList{"Ctrl"});
        QCOMPARE(editor->findChild<QComboBox *>()->currentText(), QStringLiteral("Print Screen"));
        choose(editor, {"Ctrl"}, QStringLiteral("Num Pad 5"));
        // Choosing in the editor writes nothing until OK.
        QCOMPARE(stored(GlobalShortcuts::Fullscreen), QVariant()); // nothing before OK
        QPointer<HotkeyEditor> guard(editor);
        byText<QPushButton>(editor, QStringLiteral("OK"))->click();
        // OK deletes the editor; the guard turns null once that deletion has run.
        QTRY_VERIFY(!guard);
        // Keypad keys are stored as F keys: Num Pad 5 becomes F25, so Ctrl+F25.
        QCOMPARE(stored(GlobalShortcuts::Fullscreen).toString(), QStringLiteral("Ctrl+F25"));
        HotkeyRow row = hotkeyRow(GlobalShortcuts::Fullscreen);
        QCOMPARE(row.button->text(), QStringLiteral("Ctrl+Num Pad 5"));
        QVERIFY(row.box->isChecked());

        // Cancel changes nothing; Reset shows the default of the region hotkey.
        editor = openEditor(GlobalShortcuts::Rectangle);
        choose(editor, {"Win", "Shift"}, QStringLiteral("Q"));
        // Reset shows the region hotkey's default, no modifiers with Print Screen.
        byText<QPushButton>(editor, QStringLiteral("Reset"))->click();
        QCOMPARE(checkedModifiers(editor), QStringList());
        QCOMPARE(editor->findChild<QComboBox *>()->currentText(), QStringLiteral("Print Screen"));
        choose(editor, {"Win"}, QStringLiteral("Q"));
        guard = editor;
        byText<QPushButton>(editor, QStringLiteral("Cancel"))->click();
        QTRY_VERIFY(!guard);
        QCOMPARE(hotkeyRow(GlobalShortcuts::Rectangle).button->text(),
                 QStringLiteral("Print Screen"));

        // Clear, then OK: no hotkey at all.
        editor = openEditor(GlobalShortcuts::Fullscreen);
        byText<QPushButton>(editor, QStringLiteral("Clear"))->click();
        QCOMPARE(checkedModifiers(editor), QStringList());
        QCOMPARE(editor->findChild<QComboBox *>()->currentText(), QStringLiteral("None"));
        byText<QPushButton>(editor, QStringLiteral("OK"))->click();
        row = hotkeyRow(GlobalShortcuts::Fullscreen);
        QCOMPARE(row.button->text(), QStringLiteral("None"));
        QVERIFY(!row.box->isChecked());
        QVERIFY(!row.error->isVisible());
        QVERIFY(!core->shortcuts()->isRegistered(GlobalShortcuts::Fullscreen));
        // Clear then OK stores an empty string rather than removing the key, leaves the row
        // unchecked without error and unregisters the hotkey.
        QCOMPARE(stored(GlobalShortcuts::Fullscreen).toString(), QString());
    }

    void heldHotkeyIsSaidOnItsRow()
    {
        // Another client grabs plain Print on the display, so the core cannot register the region
        // hotkey's default.
        KeyHolder other(server.display(), XK_Print, 0);
        QVERIFY(other.held);
        startCore();
        QVERIFY(openDialog());
        showPage(QStringLiteral("Hotkeys"));
        HotkeyRow row = hotkeyRow(GlobalShortcuts::Rectangle);
        QVERIFY(!row.box->isChecked());
        QCOMPARE(row.button->text(), QStringLiteral("Print Screen"));
        QVERIFY(row.error->isVisible());
        // Only the taken row reports it; the full-screen hotkey adds Ctrl and is not blocked.
        QVERIFY(!hotkeyRow(GlobalShortcuts::Fullscreen).error->isVisible());

        // Other keys: registered, and the line goes.
        HotkeyEditor *editor = openEditor(GlobalShortcuts::Rectangle);
        choose(editor, {"Shift"}, QStringLiteral("F11"));
        byText<QPushButton>(editor, QStringLiteral("OK"))->click();
        // The same row widgets are checked after the editor closes, so the page updates its rows
        // in place.
        QVERIFY(row.box->isChecked());
        QVERIFY(!row.error->isVisible());

        // Keys another program holds, chosen in the editor.
        KeyHolder ctrlF9(server.display(), XK_F9, XCB_MOD_MASK_CONTROL);
        // Now Ctrl+F9 is held elsewhere too.
        QVERIFY(ctrlF9.held);
        editor = openEditor(GlobalShortcuts::Rectangle);
        choose(editor, {"Ctrl"}, QStringLiteral("F9"));
        byText<QPushButton>(editor, QStringLiteral("OK"))->click();
        QVERIFY(!row.box->isChecked());
        QCOMPARE(row.button->text(), QStringLiteral("Ctrl+F9"));
        // The taken choice is still shown on the button, unchecked and with the error line.
        QVERIFY(row.error->isVisible());
    }

    // Meta reads as Win, F20 to F29 as Num Pad 0 to 9, a real F key like F2 keeps its name, and an
    // empty sequence gives an empty text.
    void keyText_data()
    {
        QTest::addColumn<QKeySequence>("sequence");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QKeySequence() << "";
        QTest::newRow("meta is win")
            << QKeySequence(Qt::META | Qt::Key_Print) << "Win+Print Screen";
        QTest::newRow("page keys") << QKeySequence(Qt::CTRL | Qt::Key_PageUp) << "Ctrl+Page Up";
        QTest::newRow("page down") << QKeySequence(Qt::Key_PageDown) << "Page Down";
        QTest::newRow("insert") << QKeySequence(Qt::SHIFT | Qt::Key_Insert) << "Shift+Insert";
        QTest::newRow("delete") << QKeySequence(Qt::ALT | Qt::Key_Delete) << "Alt+Delete";
        QTest::newRow("keypad") << QKeySequence(Qt::CTRL | Qt::Key_F25) << "Ctrl+Num Pad 5";
        QTest::newRow("keypad 0") << QKeySequence(Qt::Key_F20) << "Num Pad 0";
        QTest::newRow("F2 stays") << QKeySequence(Qt::Key_F2) << "F2";
    }
    void keyText()
    {
        QFETCH(QKeySequence, sequence);
        QTEST(HotkeyEditor::keyText(sequence), "text");
    }

    void keyList()
    {
        const auto keys = HotkeyEditor::keyList();
        // 76 entries: None with code 0 first, Print Screen second and F12 last; Num Pad 9 carries
        // Key_F29.
        QCOMPARE(keys.size(), 76);
        QCOMPARE(keys.first(), qMakePair(QStringLiteral("None"), 0));
        QCOMPARE(keys.at(1), qMakePair(QStringLiteral("Print Screen"), int(Qt::Key_Print)));
        QVERIFY(keys.contains(qMakePair(QStringLiteral("Num Pad 9"), int(Qt::Key_F29))));
        QCOMPARE(keys.last(), qMakePair(QStringLiteral("F12"), int(Qt::Key_F12)));
    }

    // An unknown failback id shows the first item but writes nothing: the listener stays empty and
    // the file keeps "gone".
    void serversPage()
    {
        startCore({{QStringLiteral("Provider"), QStringLiteral("plarion")},
                   {QStringLiteral("FailbackProvider"), QStringLiteral("gone")}});
        CountingListener listener;
        core->settings()->addListener(&listener);
        QVERIFY(openDialog());
        showPage(QStringLiteral("Servers"));
        auto *page = dialog->findChild<ServersPage *>();
        auto *primary = page->findChild<QComboBox *>(QStringLiteral("primaryBox"));
        auto *failback = page->findChild<QComboBox *>(QStringLiteral("failbackBox"));
        QCOMPARE(primary->itemData(0).toString(), QStringLiteral("none"));
        // One item per provider the core lists, "none" first.
        QCOMPARE(primary->count(), core->providers()->list().size());
        QCOMPARE(primary->currentData().toString(), QStringLiteral("plarion"));
        QCOMPARE(failback->currentIndex(), 0); // an unknown id shows the first item
        QCOMPARE(listener.keys, QStringList());
        QCOMPARE(stored(QStringLiteral("FailbackProvider")).toString(), QStringLiteral("gone"));

        auto *stack = page->findChild<QStackedWidget *>();
        primary->setCurrentIndex(primary->findData(QStringLiteral("imgur")));
        // A new primary choice switches the core's provider at once.
        QCOMPARE(core->providers()->current()->id(), QStringLiteral("imgur"));
        QCOMPARE(stack->currentIndex(), primary->currentIndex());
        QCOMPARE(stack->currentWidget()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        // The shown provider page expands while the others are Ignored, so hidden pages do not
        // widen the stack.
        QCOMPARE(stack->widget(0)->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        failback->setCurrentIndex(failback->findData(QStringLiteral("imgur")));
        QCOMPARE(stored(QStringLiteral("FailbackProvider")).toString(), QStringLiteral("imgur"));
        // Exactly two keys were written, primary before failback.
        QCOMPARE(listener.keys, (QStringList{"Provider", "FailbackProvider"}));
        core->settings()->removeListener(&listener);
    }

    void aboutPage()
    {
        // Update/Ready starts true; showing the About page asks for one check and passes that
        // flag.
        startCore({{QStringLiteral("Update/Ready"), true}});
        QVERIFY(openDialog());
        auto *page = dialog->findChild<AboutPage *>();
        QSignalSpy checks(page, &AboutPage::updateCheckRequested);
        showPage(QStringLiteral("About"));
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.takeFirst().value(0).toBool(), true);
        QVERIFY(
            byText<QLabel>(page, QStringLiteral("<h2>Vistrelle %1</h2>").arg(VISTRELLE_VERSION)));
        bool copyright = false;
        for (QLabel *label : page->findChildren<QLabel *>())
            copyright = copyright || label->text().startsWith(QStringLiteral("Copyright \u00a9 "));
        QVERIFY(copyright);

        auto *update = byText<QCheckBox>(page, QStringLiteral("Automatic update"));
        QVERIFY(update->isChecked());
        // The plug-ins' boxes come below it (statistics are off in these tests).
        auto *statistics = byText<QCheckBox>(page, QStringLiteral("Send anonymous usage data"));
        QVERIFY(statistics);
        QVERIFY(!statistics->isChecked());
        QVERIFY(statistics->y() > update->y());
        QCOMPARE(stored(QStringLiteral("Update/Ready")).toBool(), true);
        update->click();
        // Unchecking writes Enabled false, clears Ready and asks for no check.
        QCOMPARE(stored(QStringLiteral("Update/Enabled")).toBool(), false);
        QCOMPARE(stored(QStringLiteral("Update/Ready")).toBool(), false);
        QCOMPARE(checks.size(), 0);
        update->click();
        // Checking again removes Enabled and asks for a check with false, as Ready was cleared.
        QCOMPARE(stored(QStringLiteral("Update/Enabled")), QVariant());
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.takeFirst().value(0).toBool(), false);
    }

    void pagesAndLanguage()
    {
        startCore();
        QVERIFY(openDialog());
        auto *stack = dialog->findChild<QStackedWidget *>();
        const QStringList names{"Settings", "Hotkeys", "Servers", "About"};
        const QStringList pages{"SettingsPage", "HotkeysPage", "ServersPage", "AboutPage"};
        QCOMPARE(stack->currentWidget()->objectName(), pages[0]);
        for (const QString &name : names)
            QVERIFY2(!byText<QToolButton>(dialog, name)->icon().pixmap(32).isNull(),
                     qPrintable(name));
        // Pages are visited out of order so no page is reached only from its neighbour; each time
        // exactly one page button is checked.
        for (int i : {2, 1, 3, 0}) {
            showPage(names[i]);
            QCOMPARE(stack->currentWidget()->objectName(), pages[i]);
            for (const QString &name : names)
                QCOMPARE(byText<QToolButton>(dialog, name)->isChecked(), name == names[i]);
        }

        MarkingTranslator translator;
        // Installing a translator makes widgets retranslate through a language change event, hence
        // QTRY; the window title stays untranslated and markup around a label's text is kept.
        QCoreApplication::installTranslator(&translator);
        QTRY_VERIFY(byText<QToolButton>(dialog, QStringLiteral("~Hotkeys")));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings"));
        QVERIFY(byText<QCheckBox>(dialog, QStringLiteral("~Capture mouse cursor")));
        QVERIFY(byText<QCheckBox>(dialog, QStringLiteral("~Capture active window")));
        QVERIFY(byText<QCheckBox>(dialog, QStringLiteral("~Automatic update")));
        QVERIFY(byText<QLabel>(dialog, QStringLiteral("<b>~Primary server</b>")));
        QCoreApplication::removeTranslator(&translator);
        // Removing the translator brings the plain texts back.
        QTRY_VERIFY(byText<QToolButton>(dialog, QStringLiteral("Hotkeys")));
    }

    void languageMenuSwitchesLive()
    {
        startCore({{QStringLiteral("Translation"), QStringLiteral("en")}});
        TrayWindow window(core);
        QVERIFY(openDialog());
        auto *menu = window.findChild<QMenu *>();
        QAction *languageEntry = nullptr;
        // The language entry is the last menu action that has a submenu.
        for (QAction *action : menu->actions())
            if (action->menu())
                languageEntry = action;
        QVERIFY(languageEntry);
        // Each language in its own tongue; the active one checked.
        const QList<QAction *> entries = languageEntry->menu()->actions();
        QStringList names;
        for (QAction *entry : entries)
            names.append(entry->text());
        QCOMPARE(names, (QStringList{QStringLiteral("English"), QStringLiteral("Русский")}));
        QVERIFY(entries[0]->isChecked());
        const auto titled = [&](const QString &text) { return byText<QLabel>(&window, text); };
        QVERIFY(titled(QStringLiteral("Recent uploads")));

        // The active language again changes nothing, not even the stored value.
        QSettings(AppPaths::settingsFile(), QSettings::IniFormat)
            .remove(QStringLiteral("Translation"));
        entries[0]->trigger();
        QVERIFY(!stored(QStringLiteral("Translation")).isValid());

        // Russian sets the core's language, stores "ru" and retranslates the tray window, the
        // submenu title and the open dialog, except the dialog's title.
        entries[1]->trigger();
        QCOMPARE(core->translation()->language(), QStringLiteral("ru"));
        QCOMPARE(stored(QStringLiteral("Translation")).toString(), QStringLiteral("ru"));
        QTRY_VERIFY(titled(QStringLiteral("Последние загрузки")));
        QVERIFY(entries[1]->isChecked() && !entries[0]->isChecked());
        QCOMPARE(languageEntry->text(), QStringLiteral("Язык"));
        // Two words on two lines under the command buttons.
        QVERIFY(byText<QToolButton>(&window, QStringLiteral("Весь\nэкран")));
        // The open dialog follows, its own title excepted.
        QTRY_VERIFY(byText<QToolButton>(dialog, QStringLiteral("Клавиши")));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings"));
        // The longer Russian texts fit: no button or label is narrower than its text.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // No text may be clipped in the tray window or on any page after the switch; pages are
        // named by their Russian buttons.
        QCOMPARE(clippedTexts(&window), QStringList());
        for (const QString &page : {QStringLiteral("Основные"), QStringLiteral("Клавиши"),
                                    QStringLiteral("Серверы"), QStringLiteral("О программе")}) {
            showPage(page);
            QTRY_COMPARE(clippedTexts(dialog), QStringList());
        }

        // Going back to English stores "en" explicitly rather than removing the key.
        entries[0]->trigger();
        QTRY_VERIFY(titled(QStringLiteral("Recent uploads")));
        QTRY_VERIFY(byText<QToolButton>(dialog, QStringLiteral("Hotkeys")));
        QCOMPARE(stored(QStringLiteral("Translation")).toString(), QStringLiteral("en"));
    }

    // showSettings reuses an open dialog, so only one top-level SettingsDialog exists; closing
    // deletes it, settings() turns null and the next call makes a new one.
    void trayOpensOneDialog()
    {
        startCore();
        TrayWindow window(core);
        window.showSettings();
        SettingsDialog *first = window.settings();
        QVERIFY(first);
        QTRY_VERIFY(first->isVisible());
        window.showSettings();
        QCOMPARE(window.settings(), first);
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.cbegin(), windows.cend(),
                               [](QWidget *w) { return qobject_cast<SettingsDialog *>(w); }),
                 1);
        first->close(); // deletes it
        QTRY_VERIFY(!window.settings());
        window.showSettings();
        QVERIFY(window.settings());
    }
};

int main(int argc, char **argv)
{
    XServer::Options options;
    // Widgets are driven directly here, so the server runs without a window manager or tray.
    options.windowManager = false;
    options.tray = false;
    return runOnXServer<TestSettingsDialog>(argc, argv, options);
}

#include "tst_settingsdialog.moc"
