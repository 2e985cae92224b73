/*
 * A main window around one EditorScene: a top tool bar of mutually exclusive mode actions with the
 * text button and the colour-and-width button, a bottom bar with undo, redo, title, copy, save and
 * publish, and a view scaled so capture pixels meet screen device pixels one to one. Tool-bar
 * actions set the scene's mode, and the scene's modeChanged returns to onModeChanged, which checks
 * the matching action and, for drawing modes, loads the tool's stored width and colour into the
 * shared pen. Publishing renders the scene, writes image and title into the item, emits
 * editingFinished and closes; closing otherwise publishes only when the PublishOnClose setting
 * asks for it.
 */
#include "editor/EditorWindow.h"

#include "app/ChatId.h"
#include "app/ISettings.h"
#include "app/IVistrelle.h"
#include "app/ImageItem.h"
#include "editor/EditorItem.h"
#include "editor/EditorProperties.h"
#include "editor/EditorScene.h"
#include "editor/commands/ColorCommand.h"
#include "editor/commands/ItemStyle.h"
#include "editor/commands/WidthCommand.h"
#include "editor/widgets/ItemColorButton.h"
#include "editor/widgets/ItemColorSelector.h"
#include "editor/widgets/ItemTextButton.h"
#include "pipeline/SaveTask.h"
#include "platform/IImageClipboard.h"
#include "platform/Platform.h"
#include "plugins/IProvider.h"
#include "ui/BackdropWidget.h"
#include "ui/TitleWidget.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolBar>
#include <QUndoStack>
#include <QWidgetAction>
#include <QWindow>

namespace {
// Settings key of the text style; a change to it restyles texts through onSettingsChanged.
const QString TextBorder = QStringLiteral("TextBorder");
// Read on close; EditorProperties writes it.
const QString PublishOnClose = QStringLiteral("PublishOnClose");
// Folder of the last save, the starting place of the next save dialog.
const QString LastSaveDir = QStringLiteral("LastSaveDir");
// Colour remembered when the mode has no tool (Move, Picker), and the button's colour at start.
const QString Color = QStringLiteral("Color");
// Drawn in the top bar only when this resource exists.
const QString Logo = QStringLiteral(":/images/logo.svg");

// Tool-bar texts of the modes, by mode number.
QString modeText(int mode)
{
    // The numbers follow EditorScene::Mode; 11, the picker, gets an empty text, which
    // retranslateUi skips.
    switch (mode) {
    case 0:
        return EditorWindow::tr("Hand (H)");
    case 1:
        return EditorWindow::tr("Rectangle (U)");
    case 2:
        return EditorWindow::tr("Ellipse");
    case 3:
        return EditorWindow::tr("Line");
    case 4:
        return EditorWindow::tr("Arrow");
    case 5:
        return EditorWindow::tr("Pen (P)");
    case 6:
        return EditorWindow::tr("Text (T)");
    case 7:
        return EditorWindow::tr("Brush");
    case 8:
        return EditorWindow::tr("Marker");
    case 9:
        return EditorWindow::tr("Blur");
    case 10:
        return EditorWindow::tr("Crop");
    }
    return QString();
}
} // namespace

// The order matters: the two fill calls create colorBtn, textBtn, publishBtn, copyAct and saveAct
// that the connections below use, and both bars must exist before applyToolBarStyle.
EditorWindow::EditorWindow(IVistrelle *core, QWidget *parent) : QMainWindow(parent), core(core)
{
    setObjectName(QStringLiteral("EditorWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vistrelle"));
    setWindowIcon(QIcon(QStringLiteral(":/images/icon16.svg")));
    setContextMenuPolicy(Qt::NoContextMenu);
    ISettings *settings = core->settings();
    // Paired with removeListener in the destructor, so no settings change reaches a deleted
    // window.
    settings->addListener(this);

    editorScene = new EditorScene(this);
    // Loads the remembered text style into the text tool before any text is placed.
    editorScene->setTextStyle(settings->value(TextBorder));

    bottomBar = new QToolBar(this);
    topBar = new QToolBar(this);
    for (QToolBar *bar : {bottomBar, topBar}) {
        bar->setMovable(false);
        bar->setIconSize(QSize(24, 24));
    }
    group = new QActionGroup(this);
    group->setExclusive(true);
    fillTopToolBar();
    fillBottomToolBar();
    addToolBar(Qt::BottomToolBarArea, bottomBar);
    addToolBar(Qt::TopToolBarArea, topBar);
    // Checking Move goes through setMode to the scene, which is already in Move and emits nothing.
    modeActions.value(0)->setChecked(true);

    graphicsView = new QGraphicsView(editorScene, this);
    graphicsView->setDragMode(QGraphicsView::ScrollHandDrag);
    graphicsView->setRenderHint(QPainter::Antialiasing);
    graphicsView->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    graphicsView->setFocus(Qt::OtherFocusReason);
    graphicsView->setMouseTracking(true);
    applyToolBarStyle();
    setCentralWidget(graphicsView);

    // The window sees the scene's key and context-menu events before the scene does, so Escape and
    // the menu are handled here.
    editorScene->installEventFilter(this);
    connect(editorScene, &EditorScene::modeChanged, this, &EditorWindow::onModeChanged);
    connect(editorScene, &EditorScene::rendered, this, &EditorWindow::onRendered);
    connect(editorScene, &EditorScene::copied, this, &EditorWindow::onCopied);
    connect(editorScene, &EditorScene::saveRequest, this, &EditorWindow::saveAs);
    connect(editorScene, &QGraphicsScene::selectionChanged, this,
            &EditorWindow::onSelectionChanged);
    connect(editorScene, &EditorScene::colorAtCursorChanged, this,
            &EditorWindow::onColorAtCursorChanged);
    connect(editorScene, &EditorScene::colorSelected, this, &EditorWindow::onColorSelected);
    connect(colorBtn, qOverload<QRgb>(&ItemColorButton::changed), this,
            &EditorWindow::onColorChanged);
    connect(colorBtn, &ItemColorButton::dropperClicked, this, &EditorWindow::onDropperClicked);
    connect(colorBtn, qOverload<int>(&ItemColorButton::changed), this,
            &EditorWindow::onWidthChanged);
    connect(publishBtn, &QPushButton::clicked, editorScene, &EditorScene::renderImage);
    connect(copyAct, &QAction::triggered, editorScene, &EditorScene::copy);
    connect(saveAct, &QAction::triggered, this, &EditorWindow::saveAs);

    // Created hidden; showProperties shows it over the whole window.
    backdrop = new BackdropWidget(this);
    backdrop->close();
}

EditorWindow::~EditorWindow()
{
    core->settings()->removeListener(this);
}

// The action's data holds the mode number setMode reads back; in the exclusive group checking one
// action unchecks the previous one, whose toggled(false) setMode ignores.
QAction *EditorWindow::addModeAction(QToolBar *bar, const char *icon, int mode)
{
    QAction *action = bar->addAction(QIcon(QString::fromLatin1(icon)), modeText(mode));
    action->setData(mode);
    action->setCheckable(true);
    group->addAction(action);
    connect(action, &QAction::toggled, this, &EditorWindow::setMode);
    modeActions.insert(mode, action);
    return action;
}

// Actions go into the bar in the order added, so these calls set the tool bar's layout; each mode
// gets one entry in modeActions.
void EditorWindow::fillTopToolBar()
{
    if (QFile::exists(Logo)) {
        auto *logo = new QLabel(topBar);
        logo->setPixmap(QIcon(Logo).pixmap(QSize(24, 24)));
        logo->setContentsMargins(0, 0, 6, 0);
        topBar->addWidget(logo);
        topBar->addSeparator();
    }
    addModeAction(topBar, ":/images/move-tool.svg", 0)->setText(tr("Move (H)"));
    addModeAction(topBar, ":/images/crop.svg", 10);
    topBar->addSeparator();
    addModeAction(topBar, ":/images/rectangle.svg", 1);
    addModeAction(topBar, ":/images/ellipse.svg", 2);
    topBar->addSeparator();
    addModeAction(topBar, ":/images/arrow.svg", 4);
    addModeAction(topBar, ":/images/line.svg", 3);
    topBar->addSeparator();
    addModeAction(topBar, ":/images/pen.svg", 5);
    addModeAction(topBar, ":/images/brush.svg", 7);
    addModeAction(topBar, ":/images/highlight.svg", 8);
    topBar->addSeparator();

    // The text tool is a widget action so its button can show the style menu; action and button
    // check each other.
    textBtn = new ItemTextButton(core, topBar);
    auto *textAction = new QWidgetAction(topBar);
    textAction->setDefaultWidget(textBtn);
    textAction->setText(modeText(6));
    textAction->setData(6);
    textAction->setCheckable(true);
    group->addAction(textAction);
    topBar->addAction(textAction);
    modeActions.insert(6, textAction);
    connect(textAction, &QAction::toggled, this, &EditorWindow::setMode);
    connect(textAction, &QAction::toggled, textBtn, &ToolBarItem::setChecked);
    // Example: clicking the checked text button unchecks it, and the lambda checks it again;
    // choosing another tool unchecks the action first, whose toggled unchecks the button, and then
    // the lambda finds the action unchecked and just agrees.
    connect(textBtn, &ToolBarItem::toggled, this, [this, textAction](bool checked) {
        // The text tool is left by choosing another tool, not by clicking it again.
        if (!checked && textAction->isChecked())
            textBtn->setChecked(true);
        else
            textAction->setChecked(checked);
    });

    addModeAction(topBar, ":/images/blur.svg", 9);
    topBar->addSeparator();

    colorBtn = new ItemColorButton(topBar);
    // The stored colour, or the given fallback when none is stored yet.
    colorBtn->setColor(QColor::fromRgb(core->settings()->value(Color, 0xFFD60808u).toUInt()));
    colorAct = topBar->addWidget(colorBtn);

    // The picker has no button of its own: the dropper in the colour menu starts it, and
    // while it runs no visible tool is checked.
    auto *picker = new QAction(this);
    // Data 11 is EditorScene::PickerMode; being in the group, checking it unchecks the visible
    // tool.
    picker->setData(11);
    picker->setCheckable(true);
    group->addAction(picker);
    modeActions.insert(11, picker);
    connect(picker, &QAction::toggled, this, &EditorWindow::setMode);
}

// The stack makes the undo and redo actions, so their enabled state follows the history by itself.
void EditorWindow::fillBottomToolBar()
{
    QUndoStack *stack = editorScene->undoStack();
    undoAct = stack->createUndoAction(this, tr("Undo (Ctrl+Z)"));
    undoAct->setIcon(QIcon(QStringLiteral(":/images/undo.svg")));
    redoAct = stack->createRedoAction(this, tr("Redo (Ctrl+Y)"));
    redoAct->setIcon(QIcon(QStringLiteral(":/images/redo.svg")));
    bottomBar->addAction(undoAct);
    bottomBar->addAction(redoAct);
    bottomBar->addSeparator();
    title = new TitleWidget(bottomBar);
    bottomBar->addWidget(title);
    bottomBar->addSeparator();
    copyAct = bottomBar->addAction(QIcon(QStringLiteral(":/images/copy.svg")), tr("Copy (Ctrl+C)"));
    saveAct =
        bottomBar->addAction(QIcon(QStringLiteral(":/images/save.svg")), tr("Save as... (Ctrl+S)"));
    bottomBar->addSeparator();
    publishBtn = new QPushButton(bottomBar);
    publishBtn->setText(publishText());
    publishBtn->setToolTip(tr("Publish (Ctrl+Enter)"));
    publishBtn->setIcon(QIcon(QStringLiteral(":/images/publish.svg")));
    publishBtn->setIconSize(QSize(24, 24));
    // The default button, so Return in the bar's focus chain presses Publish.
    publishBtn->setDefault(true);
    bottomBar->addWidget(publishBtn);
}

// Colours come from the application palette and are reapplied on ApplicationPaletteChange, so the
// bars follow a theme switch.
void EditorWindow::applyToolBarStyle()
{
    const QPalette palette = QApplication::palette();
    const QString window = palette.color(QPalette::Window).name();
    const QString midlight = palette.color(QPalette::Midlight).name();
    bottomBar->setStyleSheet(QStringLiteral("QToolBar { background-color: %1; margin:0px; "
                                            "border:0px; border-top: 1px solid %2; }")
                                 .arg(window, midlight));
    topBar->setStyleSheet(QStringLiteral("QToolBar { background-color: %1; margin:0px; "
                                         "border:0px; border-bottom: 1px solid %2; }")
                              .arg(window, midlight));
}

void EditorWindow::retranslateUi()
{
    // The picker is skipped because it has no visible text.
    for (auto it = modeActions.cbegin(); it != modeActions.cend(); ++it)
        if (it.key() != 11)
            it.value()->setText(modeText(it.key()));
    publishBtn->setText(publishText());
    publishBtn->setToolTip(tr("Publish (Ctrl+Enter)"));
    undoAct->setText(tr("Undo (Ctrl+Z)"));
    redoAct->setText(tr("Redo (Ctrl+Y)"));
    copyAct->setText(tr("Copy (Ctrl+C)"));
    saveAct->setText(tr("Save as... (Ctrl+S)"));
}

// Non-image items are ignored and the window keeps its previous item; otherwise the scene loads
// the picture and forgets its history.
void EditorWindow::setItem(UploadItemPtr newItem)
{
    const auto image = ImageItem::cast(newItem);
    if (!image)
        return;
    item = newItem;
    editorScene->setImage(image->image);
    matchScreenPixels(devicePixelRatioF());
}

// Example: at ratio 2 the view scales by 0.5, so a 2880-pixel-wide capture spans 1440 logical
// pixels, which is 2880 device pixels. A non-positive ratio leaves the view as it is.
void EditorWindow::matchScreenPixels(qreal ratio)
{
    // A capture holds the screen's device pixels: shown one to one it looks as it did on
    // the screen, not magnified by the screen's scale factor.
    if (ratio > 0)
        graphicsView->setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
}

QString EditorWindow::publishText() const
{
    // A missing provider or one with the id "none" gives the plain text.
    if (!provider || provider->id() == QLatin1String("none"))
        return tr("Publish");
    return tr("Publish to %1").arg(provider->name());
}

void EditorWindow::setProvider(IProvider *newProvider)
{
    provider = newProvider;
    publishBtn->setText(publishText());
}

void EditorWindow::onSettingsChanged(const QString &key, const QVariant &value)
{
    // Only the text style concerns the editor.
    if (key != TextBorder)
        return;
    editorScene->setTextStyle(value);
    if (editorScene->mode() == EditorScene::TextMode) {
        // The text tool takes the pen remembered for the new style, and a selected text
        // is restyled with it.
        applyMode(EditorScene::TextMode);
        editorScene->setTextStyle(value);
    }
}

QString EditorWindow::modeKey(const QString &name, const char *what)
{
    // Example: name "Arrow" and "width" give "Modes/Arrow.width".
    return QStringLiteral("Modes/") + name + QLatin1Char('.') + QLatin1String(what);
}

// Moves a tool's stored settings into the shared pen. Width: the stored width, else the tool's
// default; 0 (blur, crop) leaves the pen width alone. Colour: only for tools with a colour, the
// pinned custom colour, else the stored colour, else the tool's own, always made opaque.
void EditorWindow::applyMode(int mode)
{
    ISettings *settings = core->settings();
    // A colour picked from the picture or typed in stays with every tool; palette colours
    // are remembered per tool.
    QColor pinned = colorBtn->colorSelector()->customColor();
    EditorItem *creator = editorScene->creator(mode);
    int width = 0;
    if (creator) {
        graphicsView->viewport()->setCursor(creator->cursorShape());
        width = settings->value(modeKey(creator->name(), "width"), creator->width()).toInt();
        if (width != 0)
            editorScene->pen().setWidth(width);
        if (creator->color().isValid()) {
            if (!pinned.isValid())
                pinned = QColor::fromRgb(
                    settings->value(modeKey(creator->name(), "color"), creator->color().rgb())
                        .toUInt());
            pinned.setAlpha(255);
            editorScene->pen().setColor(pinned);
            colorBtn->setColor(pinned);
        }
    }
    // Disabled for tools without a colour and when no tool belongs to the mode.
    colorAct->setEnabled(creator && creator->color().isValid() && pinned.isValid());
    // The pen is set already; the button only shows the width.
    const QSignalBlocker blocker(colorBtn);
    // The blocker stops the button's width signal, which would otherwise reach onWidthChanged and
    // restyle selected items.
    colorBtn->setWidth(width);
}

void EditorWindow::setMode(bool checked)
{
    // Only the action becoming checked sets the mode; the one losing its check also toggles and is
    // ignored.
    auto *action = qobject_cast<QAction *>(sender());
    if (checked && action)
        editorScene->setMode(action->data().toInt());
}

void EditorWindow::onDropperClicked()
{
    editorScene->setMode(EditorScene::PickerMode);
}

void EditorWindow::onModeChanged(int mode)
{
    // Any mode change ends text editing and deselects texts; focus stays only when entering the
    // text mode.
    editorScene->finishTextEditing();
    if (mode != EditorScene::TextMode && editorScene->focusItem())
        editorScene->setFocusItem(nullptr);
    if (mode == EditorScene::MoveMode) {
        graphicsView->setDragMode(QGraphicsView::ScrollHandDrag);
        graphicsView->unsetCursor();
        graphicsView->viewport()->setCursor(Qt::OpenHandCursor);
        colorAct->setEnabled(true);
    } else if (mode == EditorScene::PickerMode) {
        graphicsView->setDragMode(QGraphicsView::NoDrag);
        // The hotspot (0, 15) puts the click point at the bottom-left pixel of the 16-pixel
        // dropper image.
        const QCursor dropper(QIcon(QStringLiteral(":/images/dropper-cur.svg")).pixmap(16), 0, 15);
        graphicsView->viewport()->setCursor(dropper);
        graphicsView->setCursor(dropper);
        colorAct->setEnabled(true);
    } else {
        editorScene->clearSelection();
        graphicsView->setDragMode(QGraphicsView::NoDrag);
        graphicsView->unsetCursor();
        // Items sticking out of the scene rectangle make the scene grow first, so the blur later
        // samples the whole drawing; the render itself is thrown away.
        if (mode == EditorScene::BlurMode &&
            editorScene->itemsBoundingRect() != editorScene->sceneRect())
            editorScene->renderToPixmap(true);
        applyMode(mode);
    }
    // Modes set by keys or the dropper check their action here; an already checked action emits
    // nothing, so this does not loop.
    if (QAction *action = modeActions.value(mode))
        action->setChecked(true);
}

void EditorWindow::onColorAtCursorChanged(QColor) {}

void EditorWindow::onColorChanged(QRgb color)
{
    // The pen changes for later items; the colour is remembered per tool, or under Color when the
    // mode has no tool.
    editorScene->pen().setColor(QColor(color));
    if (EditorItem *creator = editorScene->creator(editorScene->mode()))
        core->settings()->setValue(modeKey(creator->name(), "color"), color);
    else
        core->settings()->setValue(Color, color);
    const QList<QGraphicsItem *> selected = editorScene->selectedItems();
    if (selected.isEmpty())
        return;
    // Selected items are recoloured as one undo step, pushed only when the command found an item
    // to act on.
    auto *command = new ColorCommand(QColor(color), selected);
    if (command->target())
        editorScene->undoStack()->push(command);
    else
        delete command;
}

void EditorWindow::onWidthChanged(int width)
{
    colorBtn->setWidth(width);
    // Example: a pen of width 3.0 and a request for 3 change nothing, so showing a width never
    // records a step.
    if (qRound(editorScene->pen().widthF()) == width)
        return;
    editorScene->pen().setWidth(width);
    EditorItem *creator = editorScene->creator(editorScene->mode());
    // Remembered only for tools with a width of their own, so the crop and blur tools store none.
    if (creator && creator->width() != 0)
        core->settings()->setValue(modeKey(creator->name(), "width"), width);
    const QList<QGraphicsItem *> selected = editorScene->selectedItems();
    if (selected.isEmpty())
        return;
    auto *command = new WidthCommand(selected, width);
    if (command->target())
        editorScene->undoStack()->push(command);
    else
        delete command;
}

void EditorWindow::onSelectionChanged()
{
    // Only in Move mode, where selecting is how items are picked for editing.
    if (editorScene->mode() != EditorScene::MoveMode)
        return;
    // Showing the selection's pen must not change the pen or add an undo step.
    const QSignalBlocker blocker(colorBtn);
    const QList<QGraphicsItem *> selected = editorScene->selectedItems();
    // The button shows the first selected item with a valid colour and, separately, the first with
    // a positive width; with nothing matching it keeps its values.
    for (const QGraphicsItem *selectedItem : selected) {
        const QColor color = ItemStyle::color(selectedItem);
        if (color.isValid()) {
            colorBtn->setColor(QColor::fromRgb(color.rgb()));
            break;
        }
    }
    for (const QGraphicsItem *selectedItem : selected) {
        const int width = ItemStyle::width(selectedItem);
        if (width > 0) {
            colorBtn->setWidth(width);
            break;
        }
    }
}

void EditorWindow::onColorSelected(QColor color)
{
    colorBtn->setColor(color);
}

void EditorWindow::onCopied(QPixmap pixmap)
{
    // A failed copy tells the user in a window-modal message box; success says nothing.
    if (!Platform::instance()->imageClipboard()->setImage(pixmap.toImage()))
        showFailure(tr("The image could not be copied: another program is using the clipboard. "
                       "Please try again."));
}

void EditorWindow::onRendered(QImage image)
{
    // A window publishes its item once; a second Ctrl+Enter before it is gone does nothing.
    if (published)
        return;
    published = true;
    // The rendered picture replaces the item's image, and the title field becomes the item's
    // title.
    if (const auto imageItem = ImageItem::cast(item))
        imageItem->image = image;
    if (item)
        item->title = title->edit->text();
    Q_EMIT editingFinished(item);
    // The published flag is set, so the closeEvent that follows does not publish again.
    close();
}

void EditorWindow::saveAs()
{
    ISettings *settings = core->settings();
    QString start = settings->value(LastSaveDir).toString();
    // The dialog starts in the last folder with the item's own file name filled in.
    if (const auto imageItem = ImageItem::cast(item))
        start += QLatin1Char('/') + QFileInfo(imageItem->savePath).fileName();
    const QString fileName =
        QFileDialog::getSaveFileName(this, tr("Save"), start, tr("PNG (*.png)"));
    if (fileName.isEmpty())
        return;
    // The folder is remembered as soon as a name is chosen, whether or not the write succeeds.
    settings->setValue(LastSaveDir, QFileInfo(fileName).absolutePath());
    // Saved from a fitted render, so drawing outside the picture is kept on a transparent
    // background.
    const QImage image = editorScene->renderToPixmap(true).toImage();
    auto *task = new SaveTask(ChatId::make('u', fileName.toUtf8()), image, fileName, QByteArray(),
                              QSize(-1, -1));
    // The editor may be closed by the time the disk answers; the core outlives it.
    IVistrelle *owner = core;
    // Connected with qApp as context, so the error message can still be shown after this window
    // has deleted itself.
    connect(
        task, &SaveTask::written, qApp, [owner](ChatId, const QString &file, const QString &error) {
            if (!error.isEmpty())
                owner->showMessage(
                    tr("%1 - Not saved").arg(QCoreApplication::applicationName()),
                    tr("%1 could not be written: %2").arg(QDir::toNativeSeparators(file), error));
        });
    // The window only creates the task; whoever receives taskCreated runs it.
    Q_EMIT taskCreated(task);
}

QMenu *EditorWindow::showContextMenu(const QPoint &screenPos)
{
    // A new menu per request, deleted once it closes.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(publishBtn->icon(), tr("Publish"), editorScene, &EditorScene::renderImage);
    menu->addAction(QIcon(QStringLiteral(":/images/remove.svg")), tr("Cancel"), this, [this] {
        // The cancelled flag keeps closeEvent from publishing.
        cancelled = true;
        close();
    });
    menu->addSeparator();
    menu->addAction(QIcon(QStringLiteral(":/images/cog.svg")), tr("Properties"), this,
                    &EditorWindow::showProperties);
    menu->popup(screenPos);
    return menu;
}

void EditorWindow::showProperties()
{
    // A fresh properties panel each time, shown over the whole window.
    backdrop->setWidget(new EditorProperties(core));
    backdrop->setGeometry(rect());
    backdrop->show();
    backdrop->raise();
}

void EditorWindow::showFailure(const QString &text)
{
    // open() returns at once; the box deletes itself when closed.
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool EditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != editorScene)
        return QMainWindow::eventFilter(watched, event);
    // Escape closes the editor in every mode but Text, where it ends the typing instead.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        editorScene->mode() != EditorScene::TextMode) {
        close();
        return true;
    }
    // Outside text editing, the scene's context menu is replaced by this window's menu at the
    // pointer.
    if (event->type() == QEvent::GraphicsSceneContextMenu) {
        // A text being edited has its own menu.
        if (editorScene->mode() == EditorScene::TextMode && editorScene->focusItem())
            return false;
        showContextMenu(static_cast<QGraphicsSceneContextMenuEvent *>(event)->screenPos());
        return true;
    }
    return false;
}

void EditorWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape ends the typing of a text, not the editor.
    if (event->key() == Qt::Key_Escape && editorScene->mode() != EditorScene::TextMode) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void EditorWindow::changeEvent(QEvent *event)
{
    // Texts follow a language change; the tool bars follow a palette change.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    else if (event->type() == QEvent::ApplicationPaletteChange)
        applyToolBarStyle();
    QMainWindow::changeEvent(event);
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    // Rendering here is synchronous: rendered reaches onRendered, which emits editingFinished
    // before the window goes.
    if (!cancelled && !published && core->settings()->value(PublishOnClose).toBool())
        editorScene->renderImage();
    event->accept();
}

void EditorWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Keeps the backdrop covering the whole window.
    backdrop->setGeometry(rect());
}

void EditorWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show scales and centres; later shows keep the user's place.
    if (!centreOnShow)
        return;
    centreOnShow = false;
    if (QWindow *window = windowHandle()) {
        matchScreenPixels(window->devicePixelRatio());
        // Moving to a screen with another ratio rescales the view to match it.
        connect(window, &QWindow::screenChanged, this,
                [this](QScreen *screen) { matchScreenPixels(screen->devicePixelRatio()); });
    }
    QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize frame = frameGeometry().size();
    // Example: available area 1920 by 1040 at (0, 40) and a 1000 by 700 frame give the position
    // (460, 210).
    move(available.left() + (available.width() - frame.width()) / 2,
         available.top() + (available.height() - frame.height()) / 2);
}
