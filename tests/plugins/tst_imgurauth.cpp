/*
 * Drives the imgur account sign-in through the provider plug-in, its settings widget and a real
 * ImgurUploader against FakeHttpServer. A fake core gives the plug-in a settings file in a
 * temporary directory and records the messages it shows. A listener forwards the plug-in's token
 * requests straight to the uploader. start() connects the uploader's token overload of finished
 * back to the plug-in's handleReply, which closes the loop. init() points the server setting at
 * the fake server and clears the stored account, cleanup() deletes the objects in reverse order,
 * and a restart is simulated by deleting the plug-in and calling start() again over the same
 * settings.
 */
#include "FakeHttpServer.h"

#include "app/ISettings.h"
#include "app/IVistrelle.h"
#include "app/ImageItem.h"
#include "app/MetaTypes.h"
#include "app/Settings.h"
#include "plugins/IProviderListener.h"
#include "plugins/imgur/ImgurProviderPlugin.h"
#include "plugins/imgur/ImgurSettings.h"
#include "plugins/imgur/ImgurUploader.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Settings key holding the plug-in's sealed account; tests read it and write damaged values into
// it.
const QString TokenKey = QStringLiteral("imgur.provider/Token");

// Token endpoint reply with a chosen access token and lifetime in seconds; the refresh token RT-1
// and the account name are fixed, so every sign-in here yields them.
QByteArray tokenReply(const QByteArray &access, qint64 expiresIn)
{
    return "{\"access_token\":\"" + access + "\",\"expires_in\":" + QByteArray::number(expiresIn) +
           ",\"token_type\":\"bearer\",\"refresh_token\":\"RT-1\",\"account_id\":7,"
           "\"account_username\":\"alice\"}";
}

const QByteArray UploadSuccess =
    "{\"data\":{\"id\":\"x\",\"link\":\"https://i.example.test/x.png\",\"deletehash\":\"d\"},"
    "\"success\":true,\"status\":200}";

// The core as the plug-in sees it: the settings file, and balloons it asked for.
class FakeCore : public IVistrelle
{
public:
    // Settings are backed by the given file, so a new plug-in over the same core reads what the
    // previous one stored.
    explicit FakeCore(const QString &file) : store(file) {}
    ISettings *settings() override { return &store; }
    ITranslation *translation() override { return nullptr; }
    QString edition() override { return QString(); }
    // Only the text is kept; tests count the messages and search them for the account name.
    void showMessage(const QString &, const QString &text) override { messages << text; }

    Settings store;
    QStringList messages;
};

// Runs the plug-in's own requests through an uploader right away, as the dispatcher would.
class DirectListener : public IProviderListener
{
public:
    DirectListener(ImgurUploader *uploader, QNetworkAccessManager *net)
        : uploader(uploader), net(net)
    {}
    // Counts calls so a test can show the plug-in asked for nothing, then forwards the request at
    // once through the shared manager.
    void request(const ChatId &id, const QString &, const QVariant &data) override
    {
        ++calls;
        uploader->request(net, id, data);
    }
    ImgurUploader *uploader;
    QNetworkAccessManager *net;
    int calls = 0;
};

// The credential list the plug-in hands to uploads: two entries when signed out, three with a
// refresh token, and four once an access token is also held.
QStringList credentials(ImgurProviderPlugin &plugin)
{
    return plugin.data().toMap().value(QStringLiteral("a")).toStringList();
}

UploadItemPtr image()
{
    auto item = QSharedPointer<ImageItem>::create(0, QImage(8, 8, QImage::Format_RGB32));
    item->body = "png";
    return item;
}
} // namespace

class TestImgurAuth : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QNetworkAccessManager net;
    // Created in init and deleted in cleanup, so each test starts with an empty request log and
    // reply queue.
    FakeHttpServer *server = nullptr;
    FakeCore *core = nullptr;
    ImgurUploader *uploader = nullptr;
    DirectListener *listener = nullptr;
    ImgurProviderPlugin *plugin = nullptr;

    // Creates a fresh plug-in over the existing core and listener and routes token replies into
    // it; init calls it, and tests call it again after deleting the plug-in to simulate a restart.
    void start()
    {
        plugin = new ImgurProviderPlugin;
        plugin->init(core, listener);
        connect(uploader, qOverload<ChatId, QString, QVariant>(&Uploader::finished), plugin,
                [this](const ChatId &id, const QString &, const QVariant &data) {
                    plugin->handleReply(id, data);
                });
    }

    // The user's steps in the account widget: type a PIN and complete.
    ImgurSettings *signIn(const QString &pin)
    {
        // The caller deletes the returned widget, as every test here does.
        auto *widget = qobject_cast<ImgurSettings *>(plugin->settings(nullptr));
        // The first QLineEdit found is taken as the PIN field.
        widget->findChild<QLineEdit *>()->setText(pin);
        button(widget, QStringLiteral("Complete authorization"))->click();
        return widget;
    }

    // Finds a button by its visible label and returns null when no label matches.
    static QPushButton *button(QWidget *widget, const QString &text)
    {
        for (QPushButton *b : widget->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

private Q_SLOTS:
    // Lets the spies hold UploadResult and ChatId arguments.
    void initTestCase() { registerMetaTypes(); }

    void init()
    {
        server = new FakeHttpServer;
        core = new FakeCore(dir.filePath(QStringLiteral("vistrelle.ini")));
        core->store.setValue(QStringLiteral("Servers/Imgur"), server->url());
        // Clears the account so the plug-in starts signed out, whatever an earlier test left in
        // the shared settings file.
        core->store.setValue(TokenKey, QString());
        uploader = new ImgurUploader;
        listener = new DirectListener(uploader, &net);
        start();
    }

    void cleanup()
    {
        delete plugin;
        delete listener;
        delete uploader;
        delete core;
        delete server;
    }

    void pinSignInSwitchesUploadsToTheAccountAndSurvivesARestart()
    {
        // Signed out, the plug-in offers only the client id and secret.
        QCOMPARE(credentials(*plugin).size(), 2);
        // 28 days in seconds: milliseconds overflow 32 bits.
        server->enqueue(200, tokenReply("AT-1", 28 * 24 * 3600));
        // The PIN is typed with surrounding spaces; the form checked below shows they are trimmed
        // to 1234.
        ImgurSettings *widget = signIn(QStringLiteral(" 1234 "));
        QTRY_COMPARE(plugin->userName(), QStringLiteral("alice"));

        const QMap<QString, QString> form = server->requests().first().formFields();
        QCOMPARE(server->requests().first().path, QByteArray("/oauth2/token"));
        QCOMPARE(form.value("grant_type"), QStringLiteral("pin"));
        QCOMPARE(form.value("pin"), QStringLiteral("1234"));
        QTRY_VERIFY(button(widget, QStringLiteral("Logout"))->isVisibleTo(widget));

        // The token is valid for 28 days, so uploads carry it.
        QCOMPARE(credentials(*plugin).mid(2), QStringList({"RT-1", "AT-1"}));
        server->enqueue(200, UploadSuccess);
        // plugin->data() is passed as-is, so the upload uses whatever credentials the plug-in now
        // holds.
        uploader->upload(&net, image(), plugin->data());
        QVERIFY(server->waitForRequests(2));
        QCOMPARE(server->requests().at(1).header("authorization"), QByteArray("Bearer AT-1"));

        // What is stored is neither the token nor the name in the clear.
        const QString stored = core->store.value(TokenKey).toString();
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains(QStringLiteral("RT-1")));
        // After the first two entries, the sealed list holds only the refresh token and the
        // account name; the access token is not kept, which is why a restart yields three
        // credentials.
        QCOMPARE(ImgurProviderPlugin::unseal(stored).mid(2),
                 QStringList({QStringLiteral("RT-1"), QStringLiteral("alice")}));
        delete widget;

        // After a restart the account is back, without an access token.
        delete plugin;
        start();
        QCOMPARE(plugin->userName(), QStringLiteral("alice"));
        // The refresh token comes back but the access token does not, so the next upload would
        // refresh first.
        QCOMPARE(credentials(*plugin).size(), 3);

        // Logout, restart: no account.
        plugin->onLogout();
        delete plugin;
        start();
        QCOMPARE(plugin->userName(), QString());
        QCOMPARE(credentials(*plugin).size(), 2);
    }

    // A token lasting 300 seconds counts as close to its end: the upload first sends a refresh
    // grant, then uploads with the new token, three requests in all.
    void tokenCloseToItsEndIsRefreshedBeforeTheUpload()
    {
        server->enqueue(200, tokenReply("AT-short", 300));
        delete signIn(QStringLiteral("1234"));
        QTRY_COMPARE(plugin->userName(), QStringLiteral("alice"));
        QCOMPARE(credentials(*plugin).size(), 3);

        server->enqueue(200, tokenReply("AT-fresh", 3600));
        server->enqueue(200, UploadSuccess);
        QSignalSpy results(uploader, qOverload<UploadResult>(&Uploader::finished));
        uploader->upload(&net, image(), plugin->data());
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(server->requests().size(), 3);
        QCOMPARE(server->requests().at(1).formFields().value("grant_type"),
                 QStringLiteral("refresh_token"));
        QCOMPARE(server->requests().at(1).formFields().value("refresh_token"),
                 QStringLiteral("RT-1"));
        QCOMPARE(server->requests().at(2).header("authorization"), QByteArray("Bearer AT-fresh"));
        // The refresh reply reached the plug-in too.
        QTRY_COMPARE(credentials(*plugin).value(3), QStringLiteral("AT-fresh"));
    }

    // The complete button starts disabled, and calling the click handler or onPinReady directly
    // with no PIN must still send nothing.
    void emptyPinDoesNothing()
    {
        auto *widget = qobject_cast<ImgurSettings *>(plugin->settings(nullptr));
        QPushButton *complete = button(widget, QStringLiteral("Complete authorization"));
        QVERIFY(!complete->isEnabled());
        widget->onCompleteClicked();
        plugin->onPinReady(QString());
        QCOMPARE(listener->calls, 0);
        QCOMPARE(server->requests().size(), 0);
        delete widget;
    }

    // A refused PIN shows the host's error text in the widget, enables the button again, keeps the
    // plug-in signed out and raises no message.
    void refusedPinShowsTheHostsWordsAndAllowsAnotherTry()
    {
        server->enqueue(400, "{\"data\":{\"error\":\"Invalid Pin\",\"request\":\"/oauth2/token\"},"
                             "\"success\":false,\"status\":400}");
        ImgurSettings *widget = signIn(QStringLiteral("9999"));
        QPushButton *complete = button(widget, QStringLiteral("Complete authorization"));
        // Disabled while the token request is in flight.
        QVERIFY(!complete->isEnabled());
        auto *error = widget->findChild<QLabel *>(QStringLiteral("errorLabel"));
        QTRY_VERIFY(error->isVisibleTo(widget));
        QCOMPARE(error->text(), QStringLiteral("Invalid Pin"));
        QVERIFY(complete->isEnabled());
        QCOMPARE(plugin->userName(), QString());
        QCOMPARE(credentials(*plugin).size(), 2);
        QVERIFY(core->messages.isEmpty());
        delete widget;
    }

    // A 403 on upload marks the access token as refused: the result adds a sign-in hint, one
    // message naming the account is shown, and the access token is dropped from the credentials.
    void refusedAccountTokenAsksForANewSignIn()
    {
        server->enqueue(200, tokenReply("AT-1", 3600));
        delete signIn(QStringLiteral("1234"));
        QTRY_COMPARE(credentials(*plugin).size(), 4);

        server->enqueue(403, "{\"data\":{\"error\":\"The access token was revoked\"},"
                             "\"success\":false,\"status\":403}");
        QSignalSpy results(uploader, qOverload<UploadResult>(&Uploader::finished));
        uploader->upload(&net, image(), plugin->data());
        QTRY_COMPARE(results.size(), 1);
        const UploadResult result = results.first().first().value<UploadResult>();
        QVERIFY(result.failed());
        QVERIFY(result.errorText.contains(QStringLiteral("The access token was revoked")));
        QVERIFY(result.errorText.contains(QStringLiteral("Sign in again")));
        QCOMPARE(core->messages.size(), 1);
        QVERIFY(core->messages.first().contains(QStringLiteral("alice")));
        // The refused token is not offered again; the next upload refreshes first.
        QCOMPARE(credentials(*plugin).size(), 3);
    }

    // Rows give text that is not base64, a sealed list one entry short, and a sealed four-entry
    // list cut to its first 12 characters; each must load as signed out.
    void damagedStoredAccountIsIgnored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not base64") << QStringLiteral("!!!");
        QTest::newRow("short list") << ImgurProviderPlugin::seal({"a", "b", "c"});
        QTest::newRow("cut short") << ImgurProviderPlugin::seal({"a", "b", "c", "d"}).left(12);
    }
    void damagedStoredAccountIsIgnored()
    {
        QFETCH(QString, stored);
        core->store.setValue(TokenKey, stored);
        delete plugin;
        start();
        QCOMPARE(plugin->userName(), QString());
        QCOMPARE(credentials(*plugin).size(), 2);
    }
};

// A full application is needed because these tests create widgets.
QTEST_MAIN(TestImgurAuth)
#include "tst_imgurauth.moc"
