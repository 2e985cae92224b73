/*
 * Declares the main window used to annotate a capture, which also listens for settings changes
 * through ISettingsListener. It holds the EditorScene shown in a QGraphicsView, two tool bars, and
 * a map of per-mode actions keyed by mode number. It also keeps pointers to the core object, a
 * provider that starts null, and the current upload item. Public getters hand out the scene, view,
 * buttons and actions as raw pointers, and slots take in colour, width, mode, selection, copy and
 * render updates. Results leave through two signals: editingFinished with the item, and
 * taskCreated with a QRunnable.
 */
#pragma once

#include "app/ISettingsListener.h"
#include "app/UploadItem.h"

#include <QColor>
#include <QMainWindow>
#include <QMap>

// Forward declarations are enough because the class only stores or passes pointers to these types,
// which keeps this header's includes small.
class BackdropWidget;
class EditorScene;
class IProvider;
class ItemColorButton;
class ItemTextButton;
class IVistrelle;
class QAction;
class QActionGroup;
class QGraphicsView;
class QMenu;
class QPushButton;
class QRunnable;
class QToolBar;
class TitleWidget;

// The window in which a capture is annotated before it is published: the scene in a view,
// the tool bars, the colour and width button, the title field and a context menu.
class EditorWindow : public QMainWindow, public ISettingsListener
{
    Q_OBJECT
public:
    explicit EditorWindow(IVistrelle *core, QWidget *parent = nullptr);
    ~EditorWindow() override;

    // Loads the picture of an image item; other items are ignored.
    void setItem(UploadItemPtr item);
    // Gives the tool its remembered pen.
    void applyMode(int mode);
    QString publishText() const;
    // Override of ISettingsListener, called with the changed key and its new value.
    void onSettingsChanged(const QString &key, const QVariant &value) override;

    EditorScene *scene() const { return editorScene; }
    QGraphicsView *view() const { return graphicsView; }
    ItemColorButton *colorButton() const { return colorBtn; }
    QAction *colorAction() const { return colorAct; }
    ItemTextButton *textButton() const { return textBtn; }
    // QMap::value returns a null pointer for a mode with no registered action, so callers must
    // check the result.
    QAction *modeAction(int mode) const { return modeActions.value(mode); }
    QPushButton *publishButton() const { return publishBtn; }
    TitleWidget *titleWidget() const { return title; }
    BackdropWidget *backdropWidget() const { return backdrop; }
    QAction *copyAction() const { return copyAct; }
    QAction *saveAction() const { return saveAct; }
    // The scene's context menu, opened at a screen position; it deletes itself when closed.
    QMenu *showContextMenu(const QPoint &screenPos);

Q_SIGNALS:
    void editingFinished(UploadItemPtr item);
    void taskCreated(QRunnable *task);

public Q_SLOTS:
    void setProvider(IProvider *provider);
    void onColorAtCursorChanged(QColor color);
    void onColorChanged(QRgb color);
    void onColorSelected(QColor color);
    void onCopied(QPixmap pixmap);
    void onDropperClicked();
    void onModeChanged(int mode);
    void onRendered(QImage image);
    void onSelectionChanged();
    void onWidthChanged(int width);
    void saveAs();
    void setMode(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QAction *addModeAction(QToolBar *bar, const char *icon, int mode);
    void fillTopToolBar();
    void fillBottomToolBar();
    void applyToolBarStyle();
    void retranslateUi();
    void showProperties();
    void showFailure(const QString &text);
    void matchScreenPixels(qreal ratio);
    // "Modes/<tool name>.<what>"
    static QString modeKey(const QString &name, const char *what);

    BackdropWidget *backdrop;
    bool cancelled = false;
    bool centreOnShow = true;
    bool published = false;
    EditorScene *editorScene;
    IProvider *provider = nullptr;
    IVistrelle *core;
    ItemColorButton *colorBtn = nullptr;
    QAction *colorAct = nullptr;
    QAction *copyAct = nullptr;
    QAction *redoAct = nullptr;
    QAction *saveAct = nullptr;
    QAction *undoAct = nullptr;
    QActionGroup *group;
    QGraphicsView *graphicsView;
    // Keyed by mode number; modeAction reads from it.
    QMap<int, QAction *> modeActions;
    QPushButton *publishBtn = nullptr;
    QToolBar *bottomBar;
    QToolBar *topBar;
    TitleWidget *title = nullptr;
    ItemTextButton *textBtn = nullptr;
    UploadItemPtr item;
};
