/*
 * The Plarion provider has no settings widget and no reply handling. It takes one image per upload
 * up to a fixed size limit, and reads its endpoint from the settings.
 */
#pragma once

#include "plugins/INetHandle.h"
#include "plugins/IPlugin.h"
#include "plugins/IProvider.h"

#include <QObject>

class ISettings;

// Plarion: an image host behind a single upload script; the default failback.
class PlarionProviderPlugin : public QObject, public IPlugin, public IProvider, public INetHandle
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "io.qel.IPlugin/1.0")
    Q_INTERFACES(IPlugin IProvider INetHandle)
public:
    bool isRemote() const override { return true; }
    int maxImages() const override { return 1; }
    QIcon icon() const override;
    qint64 maxSize() const override { return 5242880; }
    QString id() const override { return QStringLiteral("plarion"); }
    QString name() const override { return QStringLiteral("Plarion"); }
    // {"url": the endpoint}
    QVariant data() override;
    QWidget *settings(QWidget *) override { return nullptr; }
    void init(IVistrelle *core, IProviderListener *listener) override;

    Uploader *createUploader(QObject *parent) override;
    void handleReply(const ChatId &, const QVariant &) override {}
    void start() override {}

private:
    // The settings from init(); stays null until then or if the core has none.
    ISettings *store = nullptr;
};
