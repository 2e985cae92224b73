#pragma once

#include "plugins/INetHandle.h"
#include "plugins/IPlugin.h"
#include "plugins/IProvider.h"

#include <QObject>
#include <QPointer>

class ISettings;
class ImgurSettings;

// Imgur: uploads through its public API, anonymously or on behalf of an account the user
// connected with a PIN. The account's refresh token is kept enciphered in the settings.
class ImgurProviderPlugin : public QObject, public IPlugin, public IProvider, public INetHandle
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "io.qel.IPlugin/1.0")
    Q_INTERFACES(IPlugin IProvider INetHandle)
public:
    bool isRemote() const override { return true; }
    int maxImages() const override { return 1; }
    QIcon icon() const override;
    qint64 maxSize() const override { return 5242880; }
    QString id() const override { return QStringLiteral("imgur"); }
    QString name() const override { return QStringLiteral("Imgur"); }
    // {"a": [client id, client secret(, refresh token(, access token))], "url": the API base};
    // the access token only while it stays valid for more than ten minutes.
    QVariant data() override;
    QWidget *settings(QWidget *parent) override;
    void init(IVistrelle *core, IProviderListener *listener) override;

    Uploader *createUploader(QObject *parent) override;
    void handleReply(const ChatId &id, const QVariant &data) override;
    void start() override {}

    QString userName() const { return user; }

    // The stored form of an account: Base64 of the enciphered JSON array; empty or an
    // empty list on failure.
    static QString seal(const QStringList &account);
    static QStringList unseal(const QString &stored);

public Q_SLOTS:
    void onPinRequest();
    void onPinReady(const QString &pin);
    void onLogout();

private:
    ISettings *store() const;
    QString apiBase() const;
    void storeAccount();
    // A balloon asking for a new sign-in, with the host's words when there are any.
    void askForSignIn(const QString &detail);

    IProviderListener *listener = nullptr;
    IVistrelle *core = nullptr;
    qint64 expiry = 0;
    QPointer<ImgurSettings> widget;
    QString accessToken;
    QString clientId;
    QString clientSecret;
    QString refreshToken;
    QString user;
    // The PIN request whose reply the widget waits for; other token replies are refreshes.
    QByteArray pinRequestId;
};
