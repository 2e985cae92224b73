#include "app/AppCore.h"

#include "app/AppPaths.h"
#include "app/ImageItem.h"
#include "app/MetaTypes.h"
#include "app/Settings.h"
#include "capture/GlobalShortcuts.h"
#include "capture/Grabber.h"
#include "history/RecentModel.h"
#include "history/ShareHistoryDB.h"
#include "maintenance/CrashUpload.h"
#include "pipeline/SaveTask.h"
#include "pipeline/ServiceThread.h"
#include "pipeline/ShareNet.h"
#include "pipeline/ShareNetTask.h"
#include "plugins/Hooks.h"
#include "plugins/IProvider.h"
#include "plugins/Observers.h"
#include "plugins/PluginManager.h"
#include "plugins/Providers.h"
#include "ui/TrayIcon.h"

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
const QString None = QStringLiteral("none");
} // namespace

AppCore::AppCore(QObject *parent) : QObject(parent)
{
    store = new Settings(AppPaths::settingsFile(), this);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    store->setDefault(QStringLiteral("CaptureMouse"), true);
    store->setDefault(QStringLiteral("Editor"), true);
    store->setDefault(QStringLiteral("SaveCopy"), false);
    store->setDefault(QStringLiteral("TextBorder"), 1);
    store->setDefault(QStringLiteral("FirstRun"), true);
    store->setDefault(QStringLiteral("LastOpenDir"), documents);
    store->setDefault(QStringLiteral("LastSaveDir"), documents);
    store->setDefault(QStringLiteral("SaveCopyIn"),
                      QDir::fromNativeSeparators(documents + QLatin1Char('/') +
                                                 QCoreApplication::applicationName()));
    store->setDefault(QStringLiteral("Servers/Site"), QString::fromUtf8(BuildConfig::siteUrl));
    CrashUpload::registerDefaults(store);

    plugins = new PluginManager(this);
    historyDb = new ShareHistoryDB(this);
    historyDb->open(AppPaths::dataDir() + QStringLiteral("/history.db"));
    hotkeys = new GlobalShortcuts(this, this);

    registerMetaTypes();

    registry = new Providers(this, this, plugins->plugins("INetHandle"), this);
    QString edition = this->edition();
    if (edition.isEmpty() || !registry->provider(edition))
        edition = QStringLiteral("imgur");
    store->setDefault(QStringLiteral("Provider"), edition);
    store->setDefault(QStringLiteral("FailbackProvider"), QStringLiteral("plarion"));
    registry->setCurrent(store->value(QStringLiteral("Provider")).toString());

    grab = new Grabber(this);
    grab->setCaptureCursor(store->value(QStringLiteral("CaptureMouse")).toBool());

    thread = new ServiceThread(this);
    netCounter = thread->add(new ShareNetTask(registry));

    observers = new Observers(this, plugins->plugins("IObserver"), this);
    hooks = new Hooks(plugins->plugins("IHook"), this);

    store->addListener(this);

    connect(thread, qOverload<qint64, QObject *>(&ServiceThread::ready), this,
            &AppCore::onTaskReady);
    connect(grab, &Grabber::ready, this, qOverload<UploadItemPtr>(&AppCore::add));
    thread->start(QThread::InheritPriority);
}

AppCore::~AppCore()
{
    store->removeListener(this);
    for (QRunnable *task : std::as_const(pendingTasks))
        if (task->autoDelete())
            delete task;
}

void AppCore::stopServiceThread()
{
    thread->quit();
    thread->wait();
}

ISettings *AppCore::settings()
{
    return store;
}

ITranslation *AppCore::translation()
{
    return nullptr;
}

QString AppCore::edition()
{
    return store->value(QStringLiteral("Edition"), QString()).toString();
}

void AppCore::showMessage(const QString &title, const QString &text)
{
    if (tray)
        tray->showNotice(title, text);
}

void AppCore::request(const ChatId &id, const QString &provider, const QVariant &data)
{
    if (!net)
        return;
    QMetaObject::invokeMethod(net, "add", Qt::QueuedConnection, Q_ARG(ChatId, id),
                              Q_ARG(QString, provider), Q_ARG(QVariant, data));
}

void AppCore::onSettingsChanged(const QString &key, const QVariant &value)
{
    if (key == QLatin1String("Provider"))
        registry->setCurrent(value.toString());
    else if (key == QLatin1String("CaptureMouse"))
        grab->setCaptureCursor(value.toBool());
}

void AppCore::add(QRunnable *task)
{
    pendingTasks.append(task);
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
    if (const auto image = ImageItem::cast(item))
        image->savePath = copyPath(QStringLiteral("png"), image->date);
    onEditingFinished(item);
}

void AppCore::grabRect()
{
    Observers::event(QStringLiteral("capture"), QStringLiteral("rectangle"));
    grab->setMode(1);
    grab->showRegionGrab();
}

void AppCore::grabScreen()
{
    Observers::event(QStringLiteral("capture"), QStringLiteral("fullscreen"));
    grab->setMode(0);
    grab->grabFullScreen();
    grab->emitReady();
}

void AppCore::grabWindow()
{
    Observers::event(QStringLiteral("capture"), QStringLiteral("window"));
    grab->setMode(2);
    grab->grabForegroundWindow();
    grab->emitReady();
}

void AppCore::openFile()
{
    Observers::event(QStringLiteral("capture"), QStringLiteral("file"));
    openFile(QFileDialog::getOpenFileName(nullptr, tr("Open image"),
                                          store->value(QStringLiteral("LastOpenDir")).toString(),
                                          tr("Images (*.jpg *.jpeg *.png *.gif *.JPG *.PNG)")));
}

void AppCore::openFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return;
    auto item = QSharedPointer<ImageItem>::create();
    item->body = file.readAll();
    item->image = QImage::fromData(item->body);
    if (item->image.isNull())
        return;
    item->savePath = copyPath(QFileInfo(fileName).suffix(), item->date);
    store->setValue(QStringLiteral("LastOpenDir"), QFileInfo(fileName).absolutePath());
    onEditingFinished(item);
}

void AppCore::onEditingFinished(UploadItemPtr item)
{
    const auto image = ImageItem::cast(item);
    if (!image)
        return;
    items.insert(item->id, item);
    QGuiApplication::clipboard()->setText(QString());
    auto *task = new SaveTask(image->id, image->image, image->savePath, image->body, QSize(32, 32));
    connect(task, &SaveTask::ready, this, &AppCore::onImageSaved);
    add(task);
}

void AppCore::onImageSaved(ChatId id, QByteArray body, Thumbnail thumbnail)
{
    const UploadItemPtr item = items.value(id);
    if (!item)
        return;
    item->thumbnail = thumbnail.image;
    item->thumbnailData = thumbnail.data;
    const auto image = ImageItem::cast(item);
    if (!image)
        return;
    image->body = body;
    if (!net) {
        // The dispatcher is not known yet; the item goes out as soon as it is.
        if (!waiting.contains(id))
            waiting.append(id);
        return;
    }
    dispatch(item, uploadProvider());
}

QString AppCore::copyPath(const QString &suffix, qint64 date)
{
    // An image that is not uploaded anywhere would otherwise be kept nowhere.
    IProvider *provider = uploadProvider();
    const bool keep =
        store->value(QStringLiteral("SaveCopy")).toBool() || (provider && !provider->isRemote());
    if (!keep)
        return QString();
    const QString path = ImageItem::savedCopyPath(
        store->value(QStringLiteral("SaveCopyIn")).toString(), suffix, date);
    // Names have a resolution of one second: a second capture within it gets a number
    // instead of overwriting the first one's copy.
    QString unique = path;
    const qsizetype dot = path.size() - suffix.size() - 1;
    for (int n = 2; copyPaths.contains(unique) || QFile::exists(unique); ++n)
        unique = path.left(dot) + QStringLiteral("_%1").arg(n) + path.mid(dot);
    copyPaths.insert(unique);
    return unique;
}

IProvider *AppCore::uploadProvider() const
{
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
    model->add(item);
}

void AppCore::send(const UploadItemPtr &item, IProvider *provider, const QString &event)
{
    const QString id = provider->id();
    Observers::event(event, id);
    QVariant data = provider->data();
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

    model = new RecentModel(historyDb, this);
    connect(model, &RecentModel::taskCreated, this, qOverload<QRunnable *>(&AppCore::add));
    model->load();
    tray = new TrayIcon(this);

    // The tray first: it puts the link on the clipboard before the core records the result.
    connect(net, qOverload<UploadResult>(&ShareNet::finished), tray, &TrayIcon::onUploadFinished);
    connect(net, qOverload<UploadResult>(&ShareNet::finished), this, &AppCore::onUploadFinished);
    connect(net, qOverload<ChatId, QString, QVariant>(&ShareNet::finished), registry,
            &Providers::handleReply);
    connect(net, &ShareNet::uploadProgress, this, &AppCore::onUploadProgress);
    registry->start();

    const QList<ChatId> saved = std::exchange(waiting, {});
    for (const ChatId &id : saved)
        if (const UploadItemPtr item = items.value(id))
            dispatch(item, uploadProvider());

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
    if (result.failed() && item->retries == 0) {
        item->retries = 1;
        IProvider *failback =
            registry->provider(store->value(QStringLiteral("FailbackProvider")).toString());
        if (ImageItem::cast(item) && net && failback && failback->id() != None) {
            send(item, failback, QStringLiteral("retry"));
            return;
        }
    }
    items.remove(result.id);
    const auto image = ImageItem::cast(item);
    const QList<qint64> rows = historyDb->add(
        result, item->date, image ? image->savePath : QString(), item->thumbnailData);
    model->finish(result, rows);
}

void AppCore::onUploadProgress(ChatId id, int percent)
{
    if (model)
        model->setProgress(id, percent);
}

void AppCore::remove(const QString &deletehash, const QString &provider)
{
    IProvider *target = registry->provider(provider);
    if (!target || !net)
        return;
    Observers::event(QStringLiteral("remove"), target->id());
    QMetaObject::invokeMethod(net, "remove", Qt::QueuedConnection, Q_ARG(QString, deletehash),
                              Q_ARG(QString, target->id()), Q_ARG(QVariant, target->data()));
}
