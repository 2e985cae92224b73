#pragma once

#include "plugins/IHook.h"
#include "plugins/INetHandle.h"
#include "plugins/IObserver.h"
#include "plugins/IPlugin.h"

#include <QList>
#include <QObject>

class ISettings;
class QWidget;

// Anonymous usage statistics that the user can switch off: start and end of the program,
// the windows shown and the usage events, each sent as one hit of the measurement protocol.
// While "Statistics" is off nothing at all is sent and no installation id is made.
class StatisticsPlugin : public QObject,
                         public IPlugin,
                         public IObserver,
                         public IHook,
                         public INetHandle
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "io.qel.IPlugin/1.0")
    Q_INTERFACES(IPlugin IObserver IHook INetHandle)
public:
    // INetHandle
    QString id() const override { return QStringLiteral("statistics"); }
    Uploader *createUploader(QObject *parent) override;
    void handleReply(const ChatId &, const QVariant &) override {}
    void init(IVistrelle *core, IProviderListener *listener) override;
    void start() override;
    // IObserver
    void event(const QString &category, const QString &action, const QString &label,
               int value) override;
    void init(IVistrelle *core, IObserverListener *listener) override;
    void watch(QWidget *widget) override;
    // IHook
    void settingsPage(QBoxLayout *layout, QWidget *parent) override;
    void upload(const QString &provider, QVariant &data) override;

    // The installation id as text; empty while statistics are off.
    QString clientId();
    // Percent-encoding of event fields: UTF-8, all but letters, digits and "-._~" escaped.
    static QByteArray encode(const QString &text);

public Q_SLOTS:
    void onAboutToQuit();
    void onStatisticsToggled(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void send(const QByteArray &hit);
    void screenView(QWidget *widget);

    IProviderListener *listener = nullptr;
    IVistrelle *core = nullptr;
    ISettings *settings = nullptr;
    QString cid;
    QList<QWidget *> visibleWindows;
    QString lastScreen;
};
