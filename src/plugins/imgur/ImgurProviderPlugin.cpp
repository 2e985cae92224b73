/*
 * Implements the Imgur host. At init, an account sealed in the settings replaces the build's
 * client credentials. data() hands the credentials and tokens to every upload. The settings page
 * drives sign-in: a PIN goes out as a request through the listener, and handleReply either keeps
 * the tokens of a successful reply or shows the error or asks the user to sign in again. seal and
 * unseal turn the account into its stored text and back.
 */
#include "plugins/imgur/ImgurProviderPlugin.h"

#include "app/ISettings.h"
#include "app/IVistrelle.h"
#include "plugins/IProviderListener.h"
#include "plugins/imgur/ImgurSettings.h"
#include "plugins/imgur/ImgurUploader.h"
#include "util/Blowfish.h"
#include "util/Json.h"

#include <BuildConfig.h>

#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>
#include <QUrlQuery>

namespace {
const QString ServerKey = QStringLiteral("Servers/Imgur");
const QString TokenKey = QStringLiteral("imgur.provider/Token");
const QString DefaultServer = QStringLiteral("https://api.imgur.com");
// An access token this close to its end is refreshed before an upload instead of used.
constexpr qint64 RefreshMargin = 600000;

// Each call builds a new cipher from the build's key with padding on, so seal and unseal always
// use the same setup.
Blowfish tokenCipher()
{
    Blowfish cipher(QByteArray(BuildConfig::tokenKey));
    cipher.setPaddingEnabled(true);
    return cipher;
}
} // namespace

QIcon ImgurProviderPlugin::icon() const
{
    return QIcon(QStringLiteral(":/images/providers/imgur.svg"));
}

QString ImgurProviderPlugin::seal(const QStringList &account)
{
    // The account list becomes a JSON array, which is enciphered and then Base64-encoded into
    // Latin-1 text.
    const QByteArray sealed = tokenCipher().encrypted(Json::generate(QVariant(account)));
    return QString::fromLatin1(sealed.toBase64());
}

QStringList ImgurProviderPlugin::unseal(const QString &stored)
{
    const QByteArray clear = tokenCipher().decrypted(QByteArray::fromBase64(stored.toLatin1()));
    // If deciphering yields nothing, the result is an empty list.
    if (clear.isEmpty())
        return {};
    const QVariant list = Json::parse(clear);
    // Anything other than a JSON array also yields an empty list.
    if (list.typeId() != QMetaType::QVariantList)
        return {};
    return list.toStringList();
}

void ImgurProviderPlugin::init(IVistrelle *core, IProviderListener *listener)
{
    this->core = core;
    this->listener = listener;
    clientId = QString::fromUtf8(BuildConfig::imgurClientId);
    clientSecret = QString::fromUtf8(BuildConfig::imgurClientSecret).toLower();
    if (!store())
        return;
    // The default applies when no server has been set, so apiBase finds a value.
    store()->setDefault(ServerKey, DefaultServer);
    const QString stored = store()->value(TokenKey).toString();
    if (stored.isEmpty())
        return;
    const QStringList account = unseal(stored);
    // Only a list of at least four entries replaces the build's credentials; a shorter one leaves
    // them in place and signs no account in.
    if (account.size() > 3) {
        clientId = account[0];
        clientSecret = account[1];
        refreshToken = account[2];
        user = account[3];
    }
}

ISettings *ImgurProviderPlugin::store() const
{
    return core ? core->settings() : nullptr;
}

QString ImgurProviderPlugin::apiBase() const
{
    return store() ? store()->value(ServerKey).toString() : DefaultServer;
}

QVariant ImgurProviderPlugin::data()
{
    QVariantList credentials{clientId, clientSecret};
    // Example: with a refresh token and an access token that expires in 900000 ms, 900000 >
    // 600000, so the list is [id, secret, refresh, access]; with 300000 ms left, the access token
    // is left out and the uploader gets only the refresh token.
    if (!refreshToken.isEmpty()) {
        credentials.append(refreshToken);
        if (!accessToken.isEmpty() && expiry != 0 &&
            expiry - QDateTime::currentMSecsSinceEpoch() > RefreshMargin)
            credentials.append(accessToken);
    }
    QVariantMap data;
    data.insert(QStringLiteral("a"), credentials);
    data.insert(QStringLiteral("url"), apiBase());
    return data;
}

QWidget *ImgurProviderPlugin::settings(QWidget *parent)
{
    // Each call makes a new page. The QPointer becomes null when the page is destroyed, and
    // handleReply checks it before using the page.
    widget = new ImgurSettings(parent);
    if (!user.isEmpty())
        widget->showUser(user);
    connect(widget, &ImgurSettings::pinRequest, this, &ImgurProviderPlugin::onPinRequest);
    connect(widget, &ImgurSettings::pinReady, this, &ImgurProviderPlugin::onPinReady);
    connect(widget, &ImgurSettings::logout, this, &ImgurProviderPlugin::onLogout);
    return widget;
}

Uploader *ImgurProviderPlugin::createUploader(QObject *parent)
{
    return new ImgurUploader(parent);
}

void ImgurProviderPlugin::onPinRequest()
{
    // The user reads the PIN off this page and types it into the settings; nothing here waits for
    // the browser.
    QUrl url(apiBase() + QStringLiteral("/oauth2/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), clientId);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("pin"));
    url.setQuery(query);
    QDesktopServices::openUrl(url);
}

void ImgurProviderPlugin::onPinReady(const QString &pin)
{
    if (pin.isEmpty() || !listener)
        return;
    // The PIN request carries the same credentials and server as an upload, with the PIN added.
    QVariantMap map = data().toMap();
    map.insert(QStringLiteral("pin"), pin);
    const ChatId requestId = ChatId::make('m', QByteArray());
    // The kept id lets handleReply tell the reply to this PIN apart from other token replies.
    pinRequestId = requestId.toByteArray();
    listener->request(requestId, id(), map);
}

void ImgurProviderPlugin::handleReply(const ChatId &id, const QVariant &data)
{
    const QVariantMap map = data.toMap();
    const QString type = map.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("unauthorized")) {
        // The host refused the access token: take a fresh one before the next upload, and
        // tell the user, since a revoked account cannot recover on its own.
        accessToken.clear();
        // A zero expiry alone is enough to keep data() from sending an access token.
        expiry = 0;
        askForSignIn(QString());
        return;
    }
    if (type != QLatin1String("token"))
        return;
    const QVariantMap reply = map.value(QStringLiteral("reply")).toMap();
    // The id is compared before it is cleared, so a second reply with the same id is treated as a
    // refresh.
    const bool fromPin = id.toByteArray() == pinRequestId;
    if (fromPin)
        pinRequestId.clear();
    if (reply.contains(QStringLiteral("access_token"))) {
        accessToken = reply.value(QStringLiteral("access_token")).toString();
        user = reply.value(QStringLiteral("account_username")).toString();
        refreshToken = reply.value(QStringLiteral("refresh_token")).toString();
        // expires_in is in seconds: 3600 sets expiry an hour past now, so data() sends the token
        // for the first 50 minutes.
        expiry = QDateTime::currentMSecsSinceEpoch() +
                 reply.value(QStringLiteral("expires_in")).toLongLong() * qint64(1000);
        if (widget)
            widget->showUser(user);
        // Only the refresh token is stored, together with the credentials and user name; the
        // access token stays in memory.
        storeAccount();
        return;
    }
    // The error text is the first non-empty one of data.error, error_description and error, with a
    // generic message as the last resort.
    QString error =
        reply.value(QStringLiteral("data")).toMap().value(QStringLiteral("error")).toString();
    if (error.isEmpty())
        error = reply.value(QStringLiteral("error_description")).toString();
    if (error.isEmpty())
        error = reply.value(QStringLiteral("error")).toString();
    if (error.isEmpty())
        error = tr("Imgur did not answer. Check the connection and try again.");
    // A failed PIN is shown on the page only and never raises the sign-in balloon.
    if (fromPin) {
        if (widget)
            widget->showError(error);
        return;
    }
    // A refresh the host refused (as opposed to one that never reached it) means the
    // account's grant is gone; uploads fall back until the user signs in again.
    const int status = map.value(QStringLiteral("status")).toInt();
    // A missing status reads as 0 and, like any other status not listed, is ignored without
    // telling the user.
    if (status == 400 || status == 401 || status == 403)
        askForSignIn(error);
}

void ImgurProviderPlugin::askForSignIn(const QString &detail)
{
    // Without a refresh token no account is signed in, so anonymous use never sees this balloon.
    if (!core || refreshToken.isEmpty())
        return;
    const QString text =
        detail.isEmpty()
            ? tr("Imgur did not accept the sign-in of %1. Sign in again under Settings, Servers.")
                  .arg(user)
            : tr("Imgur did not accept the sign-in of %1 (%2). Sign in again under Settings, "
                 "Servers.")
                  .arg(user, detail);
    core->showMessage(tr("Imgur account"), text);
}

void ImgurProviderPlugin::onLogout()
{
    expiry = 0;
    user.clear();
    refreshToken.clear();
    accessToken.clear();
    // A reply to an abandoned PIN that arrives after this is no longer matched to the page.
    pinRequestId.clear();
    if (store())
        store()->setValue(TokenKey, QString());
}

void ImgurProviderPlugin::storeAccount()
{
    if (!store())
        return;
    // init reads these entries back by position, so the order must stay: client id, client secret,
    // refresh token, user.
    store()->setValue(TokenKey, seal({clientId, clientSecret, refreshToken, user}));
}
