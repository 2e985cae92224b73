#pragma once

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QUrl>

class AppCore;
class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QToolButton;
class RecentView;
class SettingsDialog;

// The panel that pops up next to the tray icon: recent uploads, capture commands, menu.
class TrayWindow : public QFrame
{
    Q_OBJECT
public:
    TrayWindow(AppCore *core, QWidget *parent = nullptr);
    ~TrayWindow() override;

    bool isPinned() const { return pin; }
    RecentView *recentView() const { return view; }
    // The open settings dialog, or null.
    SettingsDialog *settings() const;

    // The local image files among the data's URLs, within the provider's limits
    // (0 means no limit); every existing file counts toward the byte total.
    static QList<QUrl> imageUrls(const QMimeData *data, qint64 maxSize, int maxCount);
    // Where a window of `size` goes next to a tray icon at `anchor` on a screen whose
    // whole area is `full` and whose area without the task bar is `avail`.
    static QPoint nearTrayPosition(const QRect &avail, const QRect &full, const QRect &anchor,
                                   const QSize &size);
    // Shows the window next to the tray icon at `anchor`, raised and active.
    static void showNearTray(QWidget *window, const QRect &anchor);

Q_SIGNALS:
    void grabRect();
    void grabScreen();
    void openFile();

public Q_SLOTS:
    void setPin(bool pin);
    void onLangChanged(QAction *action);
    void onSiteClicked();
    void showSettings();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    // Names the current hotkeys in the text of the empty list.
    void updateEmptyText();
    void createMenu();
    void addLanguage(const QString &code);
    QString currentLanguage() const;
    // The accepted image files of the data under the current provider's limits.
    QList<QUrl> acceptedUrls(const QMimeData *data) const;

    bool pin = false;
    AppCore *core;
    int maxButtonWidth = 0;
    QAction *exitAction = nullptr;
    QAction *settingsAction = nullptr;
    QFrame *controlFrame = nullptr;
    QFrame *linksFrame = nullptr;
    QFrame *topFrame = nullptr;
    QLabel *titleLabel = nullptr;
    QMap<int, QToolButton *> buttons;
    QMap<QString, QAction *> languages;
    QMenu *languageMenu = nullptr;
    QMenu *menu = nullptr;
    QToolButton *menuButton = nullptr;
    QToolButton *siteButton = nullptr;
    QToolButton *pinButton = nullptr;
    RecentView *view = nullptr;
    QPointer<SettingsDialog> settingsDialog;
};
