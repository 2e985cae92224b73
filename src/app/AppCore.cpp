/*
 * Runs the pipeline from capture to upload and history. The constructor registers setting
 * defaults, sets the language and opens the history. It then sets up hotkeys, providers, the
 * grabber and plugin observers, and starts a ServiceThread. That thread's ShareNetTask later
 * reports its ShareNet dispatcher through onTaskReady. Until then, problems, finished rows and
 * items ready to send are held, and they are replayed there. An item from Grabber::ready or from a
 * file goes to save, which queues a SaveTask on the global thread pool. onImageSaved,
 * onCopyWritten and onThumbnailReady hold the item back until readyToSend passes it to ShareNet.
 * onUploadFinished retries a failure once with the failback provider, and finish records the
 * result; when nothing is in flight, it starts the idle timer.
 */
#include "app/AppCore.h"

#include "app/AppPaths.h"
#include "app/CommandRunner.h"
#include "app/ImageItem.h"
#include "app/MetaTypes.h"
#include "app/Settings.h"
#include "app/Translation.h"
#include "capture/GlobalShortcuts.h"
#include "capture/Grabber.h"
#include "editor/EditorWindow.h"
#include "history/RecentModel.h"
#include "history/ShareHistoryDB.h"
#include "maintenance/AutoUpdate.h"
#include "maintenance/CrashUpload.h"
#include "pipeline/SaveTask.h"
#include "pipeline/ServiceThread.h"
#include "pipeline/ShareNet.h"
#include "pipeline/ShareNetTask.h"
#include "platform/MemoryPages.h"
#include "plugins/Hooks.h"
#include "plugins/IProvider.h"
#include "plugins/Observers.h"
#include "plugins/PluginManager.h"
#include "plugins/Providers.h"
#include "ui/TrayIcon.h"
#include "util/Log.h"

#include <BuildConfig.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

namespace {
// Id of the provider of last resort in uploadProvider; a failback with this id is never used for a
// retry.
const QString None = QStringLiteral("none");

// Two sequences give something like "Ctrl+1, Ctrl+2", written in the platform's own notation.
QString keyNames(const QList<QKeySequence> &sequences)
{
    QStringList names;
    for (const QKeySequence &keys : sequences)
        names.append(keys.toString(QKeySequence::NativeText));
    return names.join(QStringLiteral(", "));
}
} // namespace

AppCore::AppCore(QObject *parent) : QObject(parent)
{
    // Defaults are registered before any value is read, so every read below has a value.
    store = new Settings(AppPaths::settingsFile(), this);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    store->setDefault(QStringLiteral("CaptureMouse"), true);
    store->setDefault(QStringLiteral("Editor"), true);
    store->setDefault(QStringLiteral("SaveCopy"), false);
    store->setDefault(QStringLiteral("AskBeforeDelete"), true);
    store->setDefault(QStringLiteral("TextBorder"), 1);
    store->setDefault(QStringLiteral("FirstRun"), true);
    store->setDefault(QStringLiteral("LastOpenDir"), documents);
    store->setDefault(QStringLiteral("LastSaveDir"), documents);
    // The copy folder is the documents folder plus the application name, with '/' as separator.
    store->setDefault(QStringLiteral("SaveCopyIn"),
                      QDir::fromNativeSeparators(documents + QLatin1Char('/') +
                                                 QCoreApplication::applicationName()));
    store->setDefault(QStringLiteral("Upload/StallTimeout"), 30);
    store->setDefault(QStringLiteral("Servers/Site"), QString::fromUtf8(BuildConfig::siteUrl));
    CrashUpload::registerDefaults(store);

    // The language comes before every part that may put a text together (the history's
    // problems are worded when they happen).
    languages = new Translation(this);
    languages->setSearch({});
    languages->setPrefix(QStringLiteral("app_"));
    store->setDefault(QStringLiteral("Translation"), QStringLiteral("auto"));
    // The stored choice, or "auto" by default, is passed to setLanguage as it stands.
    languages->setLanguage(store->value(QStringLiteral("Translation")).toString());

    plugins = new PluginManager(this);
    historyDb = new ShareHistoryDB(this);
    // Connected before open, so a failure to open the history is reported. It is held until the
    // tray exists.
    connect(historyDb, &ShareHistoryDB::problem, this, &AppCore::onHistoryProblem);
    historyDb->open(AppPaths::dataDir() + QStringLiteral("/history.db"));
    hotkeys = new GlobalShortcuts(this, this);
    const QString hotkeysTitle =
        tr("%1 - Hotkeys not available").arg(QCoreApplication::applicationName());
    // Refused hotkeys are reported at once; notifyProblem holds the text until the tray exists.
    if (const QList<QKeySequence> refused = hotkeys->refused(); !refused.isEmpty()) {
        notifyProblem(hotkeysTitle,
                      tr("These hotkeys could not be registered, another program may be using "
                         "them: %1. Choose other keys in the settings.")
                          .arg(keyNames(refused)));
    }
    // Told once: nothing in the program can change it, the desktop's own settings can.
    const QString hintShown = QStringLiteral("Shortcuts/DesktopHintShown");
    // The flag is stored once the hint has been given, so later starts do not repeat it.
    if (!GlobalShortcuts::systemHasHotkeys() && !store->value(hintShown).toBool()) {
        notifyProblem(hotkeysTitle, GlobalShortcuts::desktopShortcutHint());
        store->setValue(hintShown, true);
    }
    // A desktop that binds hotkeys later (a Wayland desktop's portal) says no later.
    connect(
        hotkeys, &GlobalShortcuts::refusedLater, this,
        [this](const QList<QKeySequence> &refused, const QString &reason) {
            // Worded in the language of the moment.
            notifyProblem(
                tr("%1 - Hotkeys not available").arg(QCoreApplication::applicationName()),
                tr("These hotkeys could not be registered: %1. %2").arg(keyNames(refused), reason));
        });

    registerMetaTypes();

    registry = new Providers(this, this, plugins->plugins("INetHandle"), this);
    QString edition = this->edition();
    // An edition that is unset, or that names no known provider, falls back to a built-in default.
    if (edition.isEmpty() || !registry->provider(edition))
        edition = QStringLiteral("imgur");
    // Only the default depends on the edition; a provider the user has stored overrides it.
    store->setDefault(QStringLiteral("Provider"), edition);
    store->setDefault(QStringLiteral("FailbackProvider"), QStringLiteral("plarion"));
    registry->setCurrent(store->value(QStringLiteral("Provider")).toString());

    grab = new Grabber(this);
    runner = new CommandRunner(this);
    // Later changes to the setting arrive through onSettingsChanged.
    grab->setCaptureCursor(store->value(QStringLiteral("CaptureMouse")).toBool());
    // A capture the desktop refused (a portal the user denied) is told in the system's words.
    connect(grab, &Grabber::failed, this, [this](const QString &message) {
        notifyProblem(tr("%1 - Capture failed").arg(QCoreApplication::applicationName()), message);
    });

    idleTimer = new QTimer(this);
    idleTimer->setSingleShot(true);
    // Single shot: it fires only after the pipeline has been empty for IdleTrimMs, and finish and
    // onPipelineIdle restart it.
    idleTimer->setInterval(IdleTrimMs);
    connect(idleTimer, &QTimer::timeout, this, &AppCore::onPipelineIdle);

    thread = new ServiceThread(this);
    // The task's counter is kept so that onTaskReady can tell its ready signal from that of other
    // tasks.
    netCounter = thread->add(new ShareNetTask(registry));

    observers = new Observers(this, plugins->plugins("IObserver"), this);
    hooks = new Hooks(plugins->plugins("IHook"), this);

    // From here on, onSettingsChanged receives changes; the destructor removes the listener.
    store->addListener(this);

    // Connected before the thread starts, so the dispatcher's ready signal cannot be missed.
    connect(thread, qOverload<qint64, QObject *>(&ServiceThread::ready), this,
            &AppCore::onTaskReady);
    connect(grab, &Grabber::ready, this, qOverload<UploadItemPtr>(&AppCore::add));
    thread->start(QThread::InheritPriority);
}

AppCore::~AppCore()
{
    store->removeListener(this);
    // Only tasks not yet handed to the pool are still in the list. Those that delete themselves
    // are deleted here.
    for (QRunnable *task : std::as_const(pendingTasks))
        if (task->autoDelete())
            delete task;
}

void AppCore::stopServiceThread()
{
    // Called by App::stopCore before the core is deleted; wait blocks until the thread's loop has
    // ended.
    thread->quit();
    thread->wait();
}

ISettings *AppCore::settings()
{
    return store;
}

ITranslation *AppCore::translation()
{
    return languages;
}

QString AppCore::edition()
{
    return store->value(QStringLiteral("Edition"), QString()).toString();
}

void AppCore::showMessage(const QString &title, const QString &text)
{
    notifyProblem(title, text);
}

void AppCore::request(const ChatId &id, const QString &provider, const QVariant &data)
{
    // Requests made before the dispatcher is known are dropped, not held back like uploads.
    if (!net)
        return;
    // ShareNet lives in the service thread, so add runs there through the queue; each argument
    // type must be a registered meta type.
    QMetaObject::invokeMethod(net, "add", Qt::QueuedConnection, Q_ARG(ChatId, id),
                              Q_ARG(QString, provider), Q_ARG(QVariant, data));
}

void AppCore::onSettingsChanged(const QString &key, const QVariant &value)
{
    if (key == QLatin1String("Provider"))
        registry->setCurrent(value.toString());
    else if (key == QLatin1String("CaptureMouse"))
        grab->setCaptureCursor(value.toBool());
    else if (key == QLatin1String("Upload/StallTimeout"))
        applyStallTimeout();
}

void AppCore::applyStallTimeout()
{
    // Before the dispatcher exists this does nothing; onTaskReady calls it again once it does.
    if (!net)
        return;
    QMetaObject::invokeMethod(
        net, "setStallTimeout", Qt::QueuedConnection,
        Q_ARG(int, store->value(QStringLiteral("Upload/StallTimeout")).toInt()));
}

void AppCore::add(QRunnable *task)
{
    pendingTasks.append(task);
    // Only the first task of a batch schedules startTasks. Three adds in one pass of the loop make
    // one timer and three starts.
    if (pendingTasks.size() == 1)
        QTimer::singleShot(0, this, &AppCore::startTasks);
}

void AppCore::startTasks()
{
    while (!pendingTasks.isEmpty())
        QThreadPool::globalInstance()->start(pendingTasks.takeFirst());
}

void AppCore::add(UploadItemPtr item)
{
    // Items claimed by a running command skip the editor and the upload here.
    if (runner->claim(item))
        return;
    const auto image = ImageItem::cast(item);
    if (!image)
        return;
    // A null image from the grabber is reported instead of being uploaded.
    if (image->image.isNull()) {
        notifyProblem(tr("%1 - Capture failed").arg(QCoreApplication::applicationName()),
                      tr("The screen could not be captured."));
        return;
    }
    // The copy name is chosen and reserved before editing starts.
    image->savePath = copyPath(QStringLiteral("png"), image->date);
    if (store->value(QStringLiteral("Editor")).toBool())
        openEditor(item);
    else
        onEditingFinished(item);
}

void AppCore::publish(const UploadItemPtr &item)
{
    const auto image = ImageItem::cast(item);
    if (!image)
        return;
    // Unlike add, publishing skips the editor.
    image->savePath = copyPath(QStringLiteral("png"), image->date);
    onEditingFinished(item);
}

void AppCore::openEditor(const UploadItemPtr &item)
{
    auto *editor = new EditorWindow(this);
    editor->setProvider(registry->current());
    Observers::watch(editor);
    connect(editor, &EditorWindow::taskCreated, this, qOverload<QRunnable *>(&AppCore::add));
    connect(editor, &EditorWindow::editingFinished, this, &AppCore::onEditingFinished);
    // The open editor follows changes of the current provider.
    connect(registry, &Providers::currentChanged, editor, &EditorWindow::setProvider);
    // A cancelled editor drops its item: its saved-copy name is free again.
    connect(editor, &QObject::destroyed, this, [this, item] {
        const auto image = ImageItem::cast(item);
        if (image && !items.contains(item->id))
            copyPaths.remove(image->savePath);
    });
    editor->setItem(item);
    editor->show();
    editor->raise();
    editor->activateWindow();
}

void AppCore::grabRect()
{
    Observers::event(QStringLiteral("capture"), QStringLiteral("rectangle"));
    // The region overlay emits ready later by itself, whereas full-screen and window captures emit
    // it right after grabbing.
    afterBalloon([this] {
        grab->setMode(1);
        grab->showRegionGrab();
    });
}

void AppCore::grabScreen()
{
    Observers::event(QStringLiteral("capture"), QStringLiteral("fullscreen"));
    afterBalloon([this] {
        grab->setMode(0);
        grab->grabFullScreen();
        grab->emitReady();
    });
}

void AppCore::grabWindow()
{
    Observers::event(QStringLiteral("capture"), QStringLiteral("window"));
    afterBalloon([this] {
        grab->setMode(2);
        grab->grabForegroundWindow();
        grab->emitReady();
    });
}

void AppCore::afterBalloon(const std::function<void()> &capture)
{
    // The last balloon, with its link, would end up in the picture. Once it is taken down
    // the windows below need a moment to paint themselves again.
    if (tray && tray->hideMessage())
        QTimer::singleShot(BalloonGoneMs, this, capture);
    else
        capture();
}

void AppCore::openFile()
{
    Observers::event(QStringLiteral("capture"), QStringLiteral("file"));
    openFile(QFileDialog::getOpenFileName(nullptr, tr("Open image"),
                                          store->value(QStringLiteral("LastOpenDir")).toString(),
                                          tr("Images (*.jpg *.jpeg *.png *.gif *.JPG *.PNG)")));
}

QSharedPointer<ImageItem> AppCore::readImageFile(const QString &fileName, QString *error)
{
    // With an error pointer the reason goes to the caller; without one it is shown as a balloon.
    // Either way a null item is returned.
    const auto fail = [this, error](const QString &reason) {
        if (error)
            *error = reason;
        else
            notifyProblem(tr("%1 - File not uploaded").arg(QCoreApplication::applicationName()),
                          reason);
        return QSharedPointer<ImageItem>();
    };
    const QString name = QDir::toNativeSeparators(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("%1 could not be read: %2").arg(name, file.errorString()));
    if (file.size() > MaxFileSize)
        return fail(tr("%1 is larger than %2 MB.").arg(name).arg(MaxFileSize >> 20));
    auto item = QSharedPointer<ImageItem>::create();
    // The file's own bytes are kept in body and passed to SaveTask together with the decoded
    // image.
    item->body = file.readAll();
    item->image = QImage::fromData(item->body);
    if (item->image.isNull())
        return fail(tr("%1 is not an image that can be read.").arg(name));
    return item;
}

void AppCore::openFile(const QString &fileName)
{
    openFile(fileName, nullptr);
}

UploadItemPtr AppCore::openFile(const QString &fileName, QString *error)
{
    if (fileName.isEmpty())
        return {};
    const auto item = readImageFile(fileName, error);
    if (!item)
        return {};
    // The copy keeps the original file's suffix.
    item->savePath = copyPath(QFileInfo(fileName).suffix(), item->date);
    // The folder is remembered only after the file proved to be a readable image.
    store->setValue(QStringLiteral("LastOpenDir"), QFileInfo(fileName).absolutePath());
    onEditingFinished(item);
    return item;
}

void AppCore::retry(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    const auto item = readImageFile(fileName, nullptr);
    if (!item)
        return;
    // The file is the kept copy already; it is neither copied again nor moved.
    item->savePath = fileName;
    save(item, QString());
}

void AppCore::onEditingFinished(UploadItemPtr item)
{
    if (const auto image = ImageItem::cast(item))
        save(item, image->savePath);
}

void AppCore::save(const UploadItemPtr &item, const QString &copyFile)
{
    const auto image = ImageItem::cast(item);
    // The item stays in items until its upload has ended.
    items.insert(item->id, item);
    if (copyFile.isEmpty() && !image->savePath.isEmpty())
        copies.insert(item->id, QString()); // the file is on disk already
    // The clipboard keeps what the user copied until a link replaces it.
    auto *task = new SaveTask(image->id, image->image, copyFile, image->body, QSize(32, 32));
    connect(task, &SaveTask::ready, this, &AppCore::onImageSaved);
    connect(task, &SaveTask::thumbnailReady, this, &AppCore::onThumbnailReady);
    connect(task, &SaveTask::written, this, &AppCore::onCopyWritten);
    // A thumbnail is awaited only for decoded images; onUploadFinished waits for it through
    // thumbnailsDue.
    if (!image->image.isNull())
        thumbnailsDue.append(item->id);
    IProvider *provider = uploadProvider();
    // With a local provider the item waits until its copy is on disk.
    if (!copyFile.isEmpty() && provider && !provider->isRemote())
        awaitingCopy.append(item->id);
    // The task starts on the next pass of the event loop, through startTasks.
    add(task);
}

void AppCore::onImageSaved(ChatId id, QByteArray body, Thumbnail thumbnail)
{
    const UploadItemPtr item = items.value(id);
    if (!item)
        return;
    if (!thumbnail.image.isNull()) {
        item->thumbnail = thumbnail.image;
        item->thumbnailData = thumbnail.data;
    }
    const auto image = ImageItem::cast(item);
    if (!image)
        return;
    // The body is replaced by the bytes SaveTask produced, which are the bytes sent.
    image->body = body;
    // A locally kept image is stored only once its copy is on disk.
    if (!awaitingCopy.contains(id))
        readyToSend(item);
}

void AppCore::readyToSend(const UploadItemPtr &item)
{
    if (!net) {
        // The dispatcher is not known yet; the item goes out as soon as it is.
        if (!waiting.contains(item->id))
            waiting.append(item->id);
        return;
    }
    dispatch(item, uploadProvider());
}

void AppCore::onCopyWritten(ChatId id, QString fileName, QString error)
{
    // A copy written for a failed upload: the failure is shown now, saying either where the image
    // is kept or why it could not be kept.
    if (failures.contains(id)) {
        showFailure(failures.take(id), fileName, error);
        return;
    }
    const UploadItemPtr item = items.value(id);
    // The copy a local provider waited for. On success the item is sent. On error the item ends as
    // failed with status 503, without a retry; keep is false, so no second copy is tried.
    if (awaitingCopy.removeOne(id) && item) {
        if (error.isEmpty()) {
            readyToSend(item);
            return;
        }
        // Nothing was stored anywhere: the local provider has failed.
        UploadResult result;
        result.id = id;
        result.status = 503;
        result.errorText = tr("The image could not be saved as %1: %2")
                               .arg(QDir::toNativeSeparators(fileName), error);
        notifyProblem(tr("%1 - Image not saved").arg(QCoreApplication::applicationName()),
                      result.errorText);
        // Added here because dispatch never ran for this item; without a list, finish holds the
        // rows.
        if (model)
            model->add(item);
        items.remove(id);
        finish(item, result, false);
        return;
    }
    if (item) {
        // The upload is still running: the copy's outcome is kept for finish, and an empty error
        // means it was written.
        copies.insert(id, error);
        return;
    }
    // The item has already finished and no failure waits for this copy, so only an error is
    // reported.
    if (!error.isEmpty())
        notifyProblem(tr("%1 - Copy not saved").arg(QCoreApplication::applicationName()),
                      tr("The copy %1 could not be written: %2")
                          .arg(QDir::toNativeSeparators(fileName), error));
}

void AppCore::onThumbnailReady(ChatId id, Thumbnail thumbnail)
{
    thumbnailsDue.removeOne(id);
    if (const UploadItemPtr item = items.value(id)) {
        item->thumbnail = thumbnail.image;
        item->thumbnailData = thumbnail.data;
        if (model)
            model->setThumbnail(id, thumbnail.image);
    }
    // An upload result that arrived before the thumbnail is processed now.
    if (finishedEarly.contains(id))
        onUploadFinished(finishedEarly.take(id));
}

QString AppCore::copyPath(const QString &suffix, qint64 date, bool always)
{
    // An image that is not uploaded anywhere would otherwise be kept nowhere.
    IProvider *provider = uploadProvider();
    // A copy is kept when forced, when the user asked for copies, or when the provider stores
    // locally.
    const bool keep = always || store->value(QStringLiteral("SaveCopy")).toBool() ||
                      (provider && !provider->isRemote());
    if (!keep)
        return QString();
    const QString path = ImageItem::savedCopyPath(
        store->value(QStringLiteral("SaveCopyIn")).toString(), suffix, date);
    // Names have a resolution of one second: a second capture within it gets a number
    // instead of overwriting the first one's copy.
    QString unique = path;
    // Index of the dot before the suffix: for "shot.png" it is 8 - 3 - 1 = 4.
    const qsizetype dot = path.size() - suffix.size() - 1;
    // If shot.png is reserved or exists, the name becomes shot_2.png, then shot_3.png, and so on.
    for (int n = 2; copyPaths.contains(unique) || QFile::exists(unique); ++n)
        unique = path.left(dot) + QStringLiteral("_%1").arg(n) + path.mid(dot);
    // The name stays reserved; in this code only a cancelled editor frees it.
    copyPaths.insert(unique);
    return unique;
}

IProvider *AppCore::uploadProvider() const
{
    // The current provider comes first, then the default provider, then "none".
    if (IProvider *current = registry->current())
        return current;
    if (IProvider *fallback =
            registry->provider(store->defaultValue(QStringLiteral("Provider")).toString()))
        return fallback;
    return registry->provider(None);
}

void AppCore::dispatch(const UploadItemPtr &item, IProvider *provider)
{
    if (!provider)
        return;
    send(item, provider, QStringLiteral("upload"));
    // dispatch runs only once net is known, and onTaskReady creates the list right after setting
    // net.
    model->add(item);
}

void AppCore::send(const UploadItemPtr &item, IProvider *provider, const QString &event)
{
    const QString id = provider->id();
    // The provider's name is remembered for the log and for CommandRunner in finish.
    sentTo.insert(item->id, provider->name());
    Observers::event(event, id);
    QVariant data = provider->data();
    // Hooks may change the provider's data before it goes out.
    hooks->upload(id, data);
    QMetaObject::invokeMethod(net, "add", Qt::QueuedConnection, Q_ARG(UploadItemPtr, item),
                              Q_ARG(QString, id), Q_ARG(QVariant, data));
}

void AppCore::onTaskReady(qint64 counter, QObject *object)
{
    if (counter != netCounter)
        return;
    auto *dispatcher = qobject_cast<ShareNet *>(object);
    if (!dispatcher)
        return;
    net = dispatcher;
    // From here on net is set, and the stall timeout is applied to it.
    applyStallTimeout();

    model = new RecentModel(historyDb, this);
    connect(model, &RecentModel::taskCreated, this, qOverload<QRunnable *>(&AppCore::add));
    model->load();
    // Items that ended before the list existed, such as failed local copies.
    for (const HeldRow &held : std::exchange(heldRows, {})) {
        model->add(held.item);
        model->finish(held.result, held.rows, held.file);
    }
    tray = new TrayIcon(this);
    // A distribution package is kept current by the package manager.
    if (!BuildConfig::packaged) {
        updater = new AutoUpdate(store, this);
        connect(updater, &AutoUpdate::done, tray, &TrayIcon::onUpdateDone);
    }

    // The tray first: it puts the link on the clipboard before the core records the result.
    connect(net, qOverload<UploadResult>(&ShareNet::finished), tray, &TrayIcon::onUploadFinished);
    // Connected after the tray, so the tray's slot runs first for the same result.
    connect(net, qOverload<UploadResult>(&ShareNet::finished), this, &AppCore::onUploadFinished);
    connect(net, qOverload<ChatId, QString, QVariant>(&ShareNet::finished), registry,
            &Providers::handleReply);
    connect(net, &ShareNet::uploadProgress, this, &AppCore::onUploadProgress);
    registry->start();
    // One balloon: a second one would replace the first at once.
    const auto held = std::exchange(heldProblems, {});
    // A single held problem keeps its title; several are joined line by line under no title.
    if (held.size() == 1) {
        tray->showProblem(held.first().first, held.first().second);
    } else if (!held.isEmpty()) {
        QStringList texts;
        for (const auto &[title, text] : held)
            texts.append(text);
        tray->showProblem(QString(), texts.join(QLatin1Char('\n')));
    }

    // Waiting items go to whichever provider is current now.
    const QList<ChatId> saved = std::exchange(waiting, {});
    for (const ChatId &id : saved)
        if (const UploadItemPtr item = items.value(id))
            dispatch(item, uploadProvider());

    // The first-run page opens once; the flag is then cleared.
    if (store->value(QStringLiteral("FirstRun")).toBool()) {
        QDesktopServices::openUrl(QUrl(store->value(QStringLiteral("Servers/Site")).toString() +
                                       QStringLiteral("/firstrun")));
        store->setValue(QStringLiteral("FirstRun"), false);
    }
}

void AppCore::onUploadFinished(UploadResult result)
{
    const UploadItemPtr item = items.value(result.id);
    if (!item)
        return;
    // The result is held until the thumbnail arrives, so the history row gets the thumbnail data.
    if (thumbnailsDue.contains(result.id)) {
        finishedEarly.insert(result.id, result);
        return;
    }
    // Only the first failure is retried, and only for images with a usable failback whose id is
    // not "none".
    if (result.failed() && item->retries == 0) {
        item->retries = 1;
        IProvider *failback =
            registry->provider(store->value(QStringLiteral("FailbackProvider")).toString());
        if (ImageItem::cast(item) && net && failback && failback->id() != None) {
            send(item, failback, QStringLiteral("retry"));
            return;
        }
    }
    // Removed before finish, so its check for an empty pipeline already counts this item as gone.
    items.remove(result.id);
    finish(item, result);
}

void AppCore::finish(const UploadItemPtr &item, const UploadResult &result, bool keep)
{
    const auto image = ImageItem::cast(item);
    // Whether the copy's outcome is known is checked before take, because an empty error can mean
    // either unknown or written.
    const bool copySettled = copies.contains(item->id);
    const QString copyError = copies.take(item->id);
    // keep is false for a failed local copy, so no further copy is tried for it.
    if (keep && result.failed() && image && !image->body.isEmpty()) {
        // The capture must survive the failure: it is kept as a copy (written now if
        // no copy was wanted), and the balloon says where once the copy is on disk.
        if (image->savePath.isEmpty()) {
            // A forced copy with the image's own format: SaveTask gets only the bytes, with no
            // image and no thumbnail size.
            image->savePath = copyPath(image->format(), image->date, true);
            failures.insert(item->id, result);
            auto *task =
                new SaveTask(item->id, QImage(), image->savePath, image->body, QSize(-1, -1));
            connect(task, &SaveTask::written, this, &AppCore::onCopyWritten);
            add(task);
        } else if (!copySettled) {
            // The copy is still being written; onCopyWritten shows the failure once it is.
            failures.insert(item->id, result);
        } else {
            showFailure(result, image->savePath, copyError);
        }
    }
    // The history row records the path where the image is kept, if any.
    const QList<qint64> rows = historyDb->add(
        result, item->date, image ? image->savePath : QString(), item->thumbnailData);
    const QString file = image ? image->savePath : QString();
    if (model)
        model->finish(result, rows, file);
    else
        heldRows.append({item, result, rows, file});
    const QString provider = sentTo.take(item->id);
    if (result.failed())
        qCWarning(lcVistrelle).noquote()
            << "upload to" << provider << "failed: status" << result.status
            << (result.errorText.isEmpty() ? result.description : result.errorText);
    runner->onUploadFinished(result, provider);
    // With nothing in flight, the idle timer starts.
    if (items.isEmpty())
        idleTimer->start();
}

void AppCore::showFailure(const UploadResult &result, const QString &kept, const QString &copyError)
{
    // simplified folds line breaks and runs of spaces into single spaces, so the reason stays on
    // one line.
    QString text = result.errorText.simplified();
    if (text.isEmpty())
        text = tr("Upload error: %1").arg(result.status);
    if (copyError.isEmpty())
        text +=
            QLatin1Char('\n') + tr("The image is kept in %1").arg(QDir::toNativeSeparators(kept));
    else
        text += QLatin1Char('\n') + tr("The image could not be kept: %1").arg(copyError);
    notifyProblem(tr("%1 - Upload failed").arg(QCoreApplication::applicationName()), text);
}

void AppCore::notifyProblem(const QString &title, const QString &text)
{
    if (tray)
        tray->showProblem(title, text);
    else
        heldProblems.append({title, text});
}

void AppCore::onHistoryProblem(const QString &message)
{
    notifyProblem(QString(), message);
}

void AppCore::onPipelineIdle()
{
    // Anything still in flight cancels the trim; the next finish restarts the timer.
    if (!items.isEmpty() || !pendingTasks.isEmpty())
        return;
    // A saved copy may still be being written.
    if (QThreadPool::globalInstance()->activeThreadCount() > 0) {
        // Pool threads are still running, so the check is made again after another interval.
        idleTimer->start();
        return;
    }
    // A burst of captures leaves hundreds of megabytes freed but held by the allocator.
    MemoryPages::releaseFreed();
}

void AppCore::onUploadProgress(ChatId id, int percent)
{
    // Progress that arrives before the list exists is dropped.
    if (model)
        model->setProgress(id, percent);
}

void AppCore::remove(const QString &deletehash, const QString &provider)
{
    IProvider *target = registry->provider(provider);
    // A removal for an unknown provider, or before the dispatcher exists, is ignored.
    if (!target || !net)
        return;
    Observers::event(QStringLiteral("remove"), target->id());
    QMetaObject::invokeMethod(net, "remove", Qt::QueuedConnection, Q_ARG(QString, deletehash),
                              Q_ARG(QString, target->id()), Q_ARG(QVariant, target->data()));
}
