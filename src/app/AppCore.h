#pragma once

#include "app/ISettingsListener.h"
#include "app/IVistrelle.h"
#include "app/Thumbnail.h"
#include "app/UploadItem.h"
#include "pipeline/UploadResult.h"
#include "plugins/IProviderListener.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>

class AutoUpdate;
class CommandRunner;
class GlobalShortcuts;
class Grabber;
class Hooks;
class IProvider;
class ImageItem;
class Observers;
class PluginManager;
class Providers;
class QRunnable;
class QTimer;
class RecentModel;
class ServiceThread;
class Settings;
class ShareHistoryDB;
class ShareNet;
class Translation;
class TrayIcon;

// Owns every long-lived part of the running program and moves each image from capture
// through saving and upload into the history.
class AppCore : public QObject,
                public IProviderListener,
                public IVistrelle,
                public ISettingsListener
{
    Q_OBJECT
public:
    static constexpr qint64 MaxFileSize = 10 * 1024 * 1024;
    // How long the pipeline must stay idle before freed memory goes back to the system.
    static constexpr int IdleTrimMs = 2000;
    // How long a capture waits for the screen once a balloon has been taken down.
    static constexpr int BalloonGoneMs = 150;

    explicit AppCore(QObject *parent = nullptr);
    ~AppCore() override;

    // Ends the background thread; called before the core is deleted.
    void stopServiceThread();

    ISettings *settings() override;
    ITranslation *translation() override;
    QString edition() override;
    void showMessage(const QString &title, const QString &text) override;
    void request(const ChatId &id, const QString &provider, const QVariant &data) override;
    void onSettingsChanged(const QString &key, const QVariant &value) override;

    // Deletes a published image at its provider.
    void remove(const QString &deletehash, const QString &provider);
    // Uploads a kept copy of a failed upload again; the file stays where it is.
    void retry(const QString &fileName);
    // A balloon about something that went wrong; held back until the tray icon exists.
    void notifyProblem(const QString &title, const QString &text);

    Providers *providers() const { return registry; }
    Hooks *hookRegistry() const { return hooks; }
    ShareHistoryDB *history() const { return historyDb; }
    Grabber *grabber() const { return grab; }
    GlobalShortcuts *shortcuts() const { return hotkeys; }
    ServiceThread *serviceThread() const { return thread; }
    CommandRunner *commands() const { return runner; }

    // Uploads a captured item as it is, without the editor.
    void publish(const UploadItemPtr &item);
    // Uploads an image file; the item on its way, or null with the reason in error.
    UploadItemPtr openFile(const QString &fileName, QString *error);
    // Null until the upload dispatcher is known.
    RecentModel *recentModel() const { return model; }
    TrayIcon *trayIcon() const { return tray; }
    // Null until the upload dispatcher is known, and always in a packaged build.
    AutoUpdate *autoUpdate() const { return updater; }

public Q_SLOTS:
    void add(QRunnable *task);
    void add(UploadItemPtr item);
    void grabRect();
    void grabScreen();
    void grabWindow();
    void openFile();
    void openFile(const QString &fileName);
    void onEditingFinished(UploadItemPtr item);
    void onImageSaved(ChatId id, QByteArray body, Thumbnail thumbnail);
    void onCopyWritten(ChatId id, QString fileName, QString error);
    void onThumbnailReady(ChatId id, Thumbnail thumbnail);
    void onTaskReady(qint64 counter, QObject *object);
    void onUploadFinished(UploadResult result);
    void onUploadProgress(ChatId id, int percent);
    void onHistoryProblem(const QString &message);
    void startTasks();
    void onPipelineIdle();

private:
    // Runs the capture at once, or a moment later when a balloon had to be taken down.
    void afterBalloon(const std::function<void()> &capture);
    // The provider uploads go to: the current one, else the default of "Provider".
    IProvider *uploadProvider() const;
    // Where a copy of the image goes: below "SaveCopyIn" when copies are wanted or the
    // image stays local; empty otherwise.
    QString copyPath(const QString &suffix, qint64 date, bool always = false);
    // Reads an image file within the size limit into a new item; null when the file cannot
    // be used, with the reason in error, or in a balloon when error is null.
    QSharedPointer<ImageItem> readImageFile(const QString &fileName, QString *error);
    // Files the item and queues its save task; copyFile empty: no copy is written.
    void save(const UploadItemPtr &item, const QString &copyFile);
    // The item is encoded (and, for a local provider, its copy is on disk).
    void readyToSend(const UploadItemPtr &item);
    // Ends an upload: history, recent list and, for a failure, a kept copy and a balloon
    // (unless keep is false: nothing can be kept and the user has been told).
    void finish(const UploadItemPtr &item, const UploadResult &result, bool keep = true);
    void showFailure(const UploadResult &result, const QString &kept, const QString &copyError);
    // Passes "Upload/StallTimeout" to the dispatcher.
    void applyStallTimeout();
    // Opens an editor window for a new capture; publishing it hands the item on.
    void openEditor(const UploadItemPtr &item);
    // Hands the item to the dispatcher and shows it in the recent list.
    void dispatch(const UploadItemPtr &item, IProvider *provider);
    // Reports the event with the provider's id, lets the hooks adjust the provider's data
    // and invokes the dispatcher.
    void send(const UploadItemPtr &item, IProvider *provider, const QString &event);

    Settings *store;
    Translation *languages;
    PluginManager *plugins;
    ShareHistoryDB *historyDb;
    GlobalShortcuts *hotkeys;
    Providers *registry;
    Grabber *grab;
    CommandRunner *runner;
    ServiceThread *thread;
    qint64 netCounter = -1;
    Observers *observers;
    Hooks *hooks;
    ShareNet *net = nullptr;
    RecentModel *model = nullptr;
    TrayIcon *tray = nullptr;
    AutoUpdate *updater = nullptr;
    QList<QRunnable *> pendingTasks;
    QTimer *idleTimer;
    QMap<ChatId, UploadItemPtr> items;
    // Saved items that wait for the dispatcher to become known.
    QList<ChatId> waiting;
    // Outcome of the copies of items still in flight: empty when written, else the error.
    QMap<ChatId, QString> copies;
    // Final failures whose copy is still being written.
    QMap<ChatId, UploadResult> failures;
    // Items of a local provider that wait for their copy before they count as stored.
    QList<ChatId> awaitingCopy;
    // Problems met before the tray icon could show them.
    QList<QPair<QString, QString>> heldProblems;
    struct HeldRow
    {
        UploadItemPtr item;
        UploadResult result;
        QList<qint64> rows;
        QString file;
    };
    QList<HeldRow> heldRows;
    // Items whose thumbnail is still being made, and the results that came back before
    // it: the history row is written with the thumbnail.
    QList<ChatId> thumbnailsDue;
    QMap<ChatId, UploadResult> finishedEarly;
    // Name of the provider each item in flight was last sent to.
    QMap<ChatId, QString> sentTo;
    // Saved-copy names given out in this run (their files may not be written yet).
    QSet<QString> copyPaths;
};
