/*
 * Test plugins that stand in for upload hosts and for a usage observer. FakeHostA and FakeHostB
 * differ only in their id. Each reads its server address from the core's settings when data() is
 * called, then hands that address to a FakeHostUploader. The uploader posts the image body there
 * and turns a 200 reply's "link" member into one result image. RecordingObserver appends every
 * event to a process-wide list, which tests clear and then inspect.
 */
#pragma once

#include "app/ISettings.h"
#include "app/IVistrelle.h"
#include "app/ImageItem.h"
#include "pipeline/Uploader.h"
#include "plugins/INetHandle.h"
#include "plugins/IObserver.h"
#include "plugins/IPlugin.h"
#include "plugins/IProvider.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// Hosts for tests of the core: they post the body to the address in "Servers/<id>" and
// take the link from the reply's "link" member.
class FakeHostUploader : public Uploader
{
    Q_OBJECT
public:
    FakeHostUploader(const QString &id, QObject *parent) : Uploader(parent), host(id) {}
    // data is the URL that FakeHostBase::data() returned; an item that is not an ImageItem is
    // posted with an empty body.
    void upload(QNetworkAccessManager *net, UploadItemPtr item, const QVariant &data) override
    {
        const auto image = ImageItem::cast(item);
        track(net->post(QNetworkRequest(data.toUrl()), image ? image->body : QByteArray()),
              item->id);
    }
    void read(UploadResult &result, QNetworkReply *reply) override
    {
        // Text that is not a JSON object gives an empty object, so a missing "link" becomes an
        // empty QUrl rather than an error.
        const QJsonObject reply_ = QJsonDocument::fromJson(reply->readAll()).object();
        // Any status but 200 returns before touching result.images or result.provider.
        if (result.status != 200)
            return;
        UploadImage image;
        image.link = QUrl(reply_.value(QStringLiteral("link")).toString());
        result.images.append(image);
        result.provider = host;
    }

private:
    QString host;
};

class FakeHostBase : public QObject, public IPlugin, public IProvider, public INetHandle
{
    Q_OBJECT
    Q_INTERFACES(IPlugin IProvider INetHandle)
public:
    explicit FakeHostBase(const QString &id) : hostId(id) {}
    QString id() const override { return hostId; }
    bool isRemote() const override { return true; }
    int maxImages() const override { return 1; }
    QIcon icon() const override { return QIcon(); }
    qint64 maxSize() const override { return 0; }
    QString name() const override { return id(); }
    QVariant data() override
    {
        // Read on every call, so a test can repoint a host through settings; core is null until
        // init runs, so init must come first.
        return core->settings()->value(QStringLiteral("Servers/") + id()).toUrl();
    }
    QWidget *settings(QWidget *) override { return nullptr; }
    void init(IVistrelle *c, IProviderListener *) override { core = c; }
    Uploader *createUploader(QObject *parent) override
    {
        return new FakeHostUploader(id(), parent);
    }
    void handleReply(const ChatId &, const QVariant &) override {}
    void start() override {}

private:
    QString hostId;
    IVistrelle *core = nullptr;
};

class FakeHostA : public FakeHostBase
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "io.qel.IPlugin/1.0")
public:
    FakeHostA() : FakeHostBase(QStringLiteral("hosta")) {}
};

class FakeHostB : public FakeHostBase
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "io.qel.IPlugin/1.0")
public:
    FakeHostB() : FakeHostBase(QStringLiteral("hostb")) {}
};

// Records every usage event as "category/action/label".
class RecordingObserver : public QObject, public IPlugin, public IObserver
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "io.qel.IPlugin/1.0")
    Q_INTERFACES(IPlugin IObserver)
public:
    // A function-local static, so every RecordingObserver instance appends to the same list.
    static QStringList &events()
    {
        static QStringList list;
        return list;
    }
    // Example: category "upload", action "hosta" and an empty label give "upload/hosta/"; the
    // integer argument is ignored.
    void event(const QString &category, const QString &action, const QString &label, int) override
    {
        events().append(category + QLatin1Char('/') + action + QLatin1Char('/') + label);
    }
    void init(IVistrelle *, IObserverListener *) override {}
    void watch(QWidget *) override {}
};
