/*
 * The provider that needs no network: it has no settings widget, no data, no icon and no setup,
 * and its init(), start() and handleReply() do nothing.
 */
#pragma once

#include "plugins/INetHandle.h"
#include "plugins/IPlugin.h"
#include "plugins/IProvider.h"

#include <QObject>

// Keeps images locally: the "upload" answers at once with the saved copy's file URL.
class NoneProviderPlugin : public QObject, public IPlugin, public IProvider, public INetHandle
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "io.qel.IPlugin/1.0")
    Q_INTERFACES(IPlugin IProvider INetHandle)
public:
    bool isRemote() const override { return false; }
    // One image per upload.
    int maxImages() const override { return 1; }
    QIcon icon() const override { return QIcon(); }
    // The size is 0 here, while Plarion gives a fixed number.
    qint64 maxSize() const override { return 0; }
    QString id() const override { return QStringLiteral("none"); }
    QString name() const override;
    QVariant data() override { return QVariant(); }
    QWidget *settings(QWidget *) override { return nullptr; }
    void init(IVistrelle *, IProviderListener *) override {}

    Uploader *createUploader(QObject *parent) override;
    void handleReply(const ChatId &, const QVariant &) override {}
    void start() override {}
};
