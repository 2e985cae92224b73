/*
 * Tests the usage statistics plug-in by driving it directly, without a network. A fake core
 * supplies a real Settings file in a temporary directory, and a HitRecorder stands in for the
 * request dispatcher. init gives every test a fresh directory, core, recorder and plug-in, and
 * startPlugin rebuilds the plug-in over the same settings to act as a later run. Hits are compared
 * as raw form-encoded bytes: commonPart rebuilds the prefix every hit must carry, and
 * HitRecorder::parts strips that prefix so tests compare only the hit-specific tail.
 */
#include "app/IVistrelle.h"
#include "app/Settings.h"
#include "plugins/IProviderListener.h"
#include "plugins/statistics/StatisticsPlugin.h"

#include <BuildConfig.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// Only settings are backed by real storage, a Settings object on the given file; translation and
// edition return nothing.
struct FakeCore : IVistrelle
{
    Settings *store;
    explicit FakeCore(const QString &file) : store(new Settings(file)) {}
    ~FakeCore() override { delete store; }
    ISettings *settings() override { return store; }
    ITranslation *translation() override { return nullptr; }
    QString edition() override { return QString(); }
};

// Keeps the hits the plug-in hands to the dispatcher.
struct HitRecorder : IProviderListener
{
    QList<QByteArray> hits;
    QStringList urls;
    // Every request must target the statistics provider; the hit body and the collector URL are
    // taken from the data map's hit and url keys.
    void request(const ChatId &, const QString &provider, const QVariant &data) override
    {
        QCOMPARE(provider, QStringLiteral("statistics"));
        hits.append(data.toMap().value(QStringLiteral("hit")).toByteArray());
        urls.append(data.toMap().value(QStringLiteral("url")).toString());
    }
    // The hit-specific parts, after the common part.
    QList<QByteArray> parts() const
    {
        QList<QByteArray> result;
        // Cuts each hit at its first "&t=", so "v=1&tid=...&t=event&ec=capture&ea=file" becomes
        // "&t=event&ec=capture&ea=file".
        for (const QByteArray &hit : hits)
            result.append(hit.mid(hit.indexOf("&t=")));
        return result;
    }
};
} // namespace

// The usage statistics plug-in with a recording dispatcher: what is sent, and when nothing is.
class TestStatistics : public QObject
{
    Q_OBJECT

    QTemporaryDir *dir = nullptr;
    FakeCore *core = nullptr;
    HitRecorder *recorder = nullptr;
    StatisticsPlugin *plugin = nullptr;

    // Deletes any previous plug-in and builds a new one over the same core and settings file, as a
    // restart would. It is initialised twice, once as a provider with the recorder and once as an
    // observer with no listener; the casts pick the overload.
    void startPlugin()
    {
        delete plugin;
        plugin = new StatisticsPlugin;
        plugin->init(core, static_cast<IProviderListener *>(recorder));
        plugin->init(core, static_cast<IObserverListener *>(nullptr));
    }
    // Reads CID straight from the ini file with its own QSettings, so tests see what was actually
    // persisted rather than what the plug-in reports.
    QString storedCid() const
    {
        return QSettings(dir->filePath(QStringLiteral("vistrelle.ini")), QSettings::IniFormat)
            .value(QStringLiteral("CID"))
            .toString();
    }
    // Prefix every hit must start with: protocol version, the build's tracking id, client id, the
    // name and version set in initTestCase, primary screen size, language and Qt version. On a
    // 1920x1080 screen the screen field reads sr=1920x1080.
    static QByteArray commonPart(const QString &cid)
    {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        return "v=1&tid=" + QByteArray(BuildConfig::trackingId) + "&cid=" + cid.toLatin1() +
               "&an=Vistrelle&av=0.15.2&sr=" + QByteArray::number(screen.width()) + "x" +
               QByteArray::number(screen.height()) + "&ul=en&fl=" + QByteArray(qVersion());
    }

private Q_SLOTS:
    // These feed the an and av fields that commonPart expects.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vistrelle"));
        QCoreApplication::setApplicationVersion(QStringLiteral("0.15.2"));
    }
    // A fresh settings file per test keeps the client id and the Statistics switch from leaking
    // between tests.
    void init()
    {
        dir = new QTemporaryDir;
        core = new FakeCore(dir->filePath(QStringLiteral("vistrelle.ini")));
        recorder = new HitRecorder;
        startPlugin();
    }
    void cleanup()
    {
        // The plug-in goes first, before the recorder and core it was handed.
        delete plugin;
        plugin = nullptr;
        delete recorder;
        delete core;
        delete dir;
    }

    void hitBodies()
    {
        // The collector URL set here must come back in each request's url; the recorder only
        // stores it.
        core->store->setValue(QStringLiteral("Servers/Statistics"),
                              QStringLiteral("http://127.0.0.1:9/collect"));
        plugin->start();
        plugin->event(QStringLiteral("capture"), QStringLiteral("file"), QString(), -1);
        plugin->event(QStringLiteral("shortcut"), QStringLiteral("fullscreen"),
                      QStringLiteral("Ctrl+Print"), -1);
        // Checks percent-encoding of the action: ä becomes %C3%A4 (its UTF-8 bytes), the space %20
        // and the slash %2F, while ~ stays as is. A value other than -1 adds ev=3, and the empty
        // label adds no el field.
        plugin->event(QStringLiteral("upload"), QStringLiteral("ä b/c~"), QString(), 3);
        QWidget window;
        window.setObjectName(QStringLiteral("EditorWindow"));
        // Showing a watched window sends a screenview named after its objectName, and
        // onAboutToQuit closes the session with sc=end.
        plugin->watch(&window);
        window.show();
        plugin->onAboutToQuit();

        const QString cid = plugin->clientId();
        // The id survives a round trip through QUuid unchanged, so it must be a UUID string
        // without braces.
        QCOMPARE(QUuid::fromString(cid).toString(QUuid::WithoutBraces), cid);
        QCOMPARE(recorder->hits.first(), commonPart(cid) + "&t=screenview&cd=app&sc=start");
        QCOMPARE(
            recorder->parts(),
            (QList<QByteArray>{"&t=screenview&cd=app&sc=start", "&t=event&ec=capture&ea=file",
                               "&t=event&ec=shortcut&ea=fullscreen&el=Ctrl%2BPrint",
                               "&t=event&ec=upload&ea=%C3%A4%20b%2Fc~&ev=3",
                               "&t=screenview&cd=EditorWindow", "&t=screenview&cd=app&sc=end"}));
        for (const QByteArray &hit : std::as_const(recorder->hits))
            QVERIFY(hit.startsWith(commonPart(cid)));
        QCOMPARE(recorder->urls.last(), QStringLiteral("http://127.0.0.1:9/collect"));
    }

    void clientIdIsStoredWithoutPadding()
    {
        const QString cid = plugin->clientId();
        const QByteArray bytes = QUuid::fromString(cid).toRfc4122();
        // On disk the id is its 16 RFC 4122 bytes in base64 with the padding removed: 16 bytes
        // give 24 characters ending in "==", which leaves 22.
        QCOMPARE(storedCid(), QString::fromLatin1(bytes.toBase64()).remove(QLatin1Char('=')));
        QCOMPARE(storedCid().size(), 22);

        // The next run reads it back; a damaged value is replaced.
        startPlugin();
        QCOMPARE(plugin->clientId(), cid);
        // The damaged value does not decode back to an id, so the next start is expected to make a
        // new one and store it in the same format.
        core->store->setValue(QStringLiteral("CID"), QStringLiteral("not*base64"));
        startPlugin();
        const QString fresh = plugin->clientId();
        QVERIFY(!fresh.isEmpty() && fresh != cid);
        QCOMPARE(QUuid::fromRfc4122(QByteArray::fromBase64(storedCid().toLatin1()))
                     .toString(QUuid::WithoutBraces),
                 fresh);
    }

    void offSendsNothing()
    {
        // With Statistics off, nothing may be sent, no id may be created or stored, and the
        // plarion upload data must not gain a cid.
        core->store->setValue(QStringLiteral("Statistics"), false);
        startPlugin();
        plugin->start();
        plugin->event(QStringLiteral("capture"), QStringLiteral("file"), QString(), -1);
        QWidget window;
        window.setObjectName(QStringLiteral("EditorWindow"));
        plugin->watch(&window);
        window.show();
        window.hide();
        plugin->onAboutToQuit();
        QVariant data = QVariantMap{{QStringLiteral("url"), QStringLiteral("x")}};
        plugin->upload(QStringLiteral("plarion"), data);
        QCOMPARE(recorder->hits.size(), 0);
        QVERIFY(!data.toMap().contains(QStringLiteral("cid")));
        QCOMPARE(storedCid(), QString());
        QCOMPARE(plugin->clientId(), QString());
    }

    void checkBoxSwitchesAndKeepsTheId()
    {
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        // The checkbox must go to the top of the layout, and it starts checked because a fresh
        // settings file leaves statistics on.
        plugin->settingsPage(layout, &page);
        auto *box = page.findChild<QCheckBox *>();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Send anonymous usage data"));
        QVERIFY(box->isChecked());
        QCOMPARE(layout->indexOf(box), 0);

        const QString cid = plugin->clientId();
        // Unchecking writes Statistics=false at once and stops hits; checking again resumes them
        // under the same id instead of a new one.
        box->setChecked(false);
        QCOMPARE(core->store->value(QStringLiteral("Statistics")).toBool(), false);
        plugin->event(QStringLiteral("capture"), QStringLiteral("file"), QString(), -1);
        QCOMPARE(recorder->hits.size(), 0);
        box->setChecked(true);
        plugin->event(QStringLiteral("capture"), QStringLiteral("file"), QString(), -1);
        QCOMPARE(recorder->hits.size(), 1);
        QCOMPARE(plugin->clientId(), cid);
        QVERIFY(recorder->hits.first().contains("&cid=" + cid.toLatin1() + "&"));
    }

    void windowTracking()
    {
        QWidget editor, tray, dialog;
        editor.setObjectName(QStringLiteral("EditorWindow"));
        tray.setObjectName(QStringLiteral("TrayWindow"));
        dialog.setObjectName(QStringLiteral("SettingsDialog"));
        for (QWidget *w : {&editor, &tray, &dialog})
            plugin->watch(w);
        // A null widget must be accepted and add nothing to the trace.
        plugin->watch(nullptr);

        editor.show();
        editor.hide(); // the last visible window: "app"
        editor.show();
        editor.show(); // nothing new
        tray.show();
        dialog.show(); // never sent
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&tray, &activate);
        tray.hide();
        dialog.hide();
        editor.hide();
        // Expected trace: showing the editor gives EditorWindow, hiding it gives app, and showing
        // it again gives EditorWindow. The repeated show and the dialog give nothing, and the tray
        // show gives TrayWindow. Activating the already reported tray gives nothing, as does
        // hiding the tray and the dialog while the editor is still visible. Hiding the editor last
        // gives app.
        QCOMPARE(recorder->parts(),
                 (QList<QByteArray>{"&t=screenview&cd=EditorWindow", "&t=screenview&cd=app",
                                    "&t=screenview&cd=EditorWindow", "&t=screenview&cd=TrayWindow",
                                    "&t=screenview&cd=app"}));
    }

    void plarionGainsTheClientId()
    {
        QVariant data = QVariantMap{{QStringLiteral("url"), QStringLiteral("x")}};
        // Only data for the plarion provider gains a cid key, while existing keys stay; data for
        // other providers keeps its single entry.
        plugin->upload(QStringLiteral("imgur"), data);
        QCOMPARE(data.toMap().size(), 1);
        plugin->upload(QStringLiteral("plarion"), data);
        QCOMPARE(data.toMap().value(QStringLiteral("cid")).toString(), plugin->clientId());
        QCOMPARE(data.toMap().value(QStringLiteral("url")).toString(), QStringLiteral("x"));
    }
};

QTEST_MAIN(TestStatistics)

#include "tst_statistics.moc"
