/*
 * Exercises the plug-in registries Providers, Hooks and Observers with fake plug-ins that append
 * every call they receive to the shared calls log. Each fake implements several interfaces, so one
 * object can land in several registries. The tests then compare the log against exact lists to pin
 * down call order, deduplication and filtering by interface. The init slot empties the log before
 * every test slot. One test also checks the plug-ins compiled into the real PluginManager.
 */
#include "plugins/Hooks.h"
#include "plugins/INetHandle.h"
#include "plugins/IObserver.h"
#include "plugins/IProvider.h"
#include "plugins/Observers.h"
#include "plugins/PluginManager.h"
#include "plugins/Providers.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {
// Log of calls made on the fakes, in arrival order; each entry starts with the fake's name, so
// comparing whole lists checks both who was called and in which order.
QStringList calls;

// Both an IProvider and an INetHandle, so the test expects Providers to list it as a provider and
// also keep it in its handle map.
class FakeProvider : public QObject, public IProvider, public INetHandle
{
    Q_OBJECT
    Q_INTERFACES(IProvider INetHandle)
public:
    explicit FakeProvider(const QString &id) : name_(id) {}
    bool isRemote() const override { return true; }
    int maxImages() const override { return 1; }
    QIcon icon() const override { return QIcon(); }
    qint64 maxSize() const override { return 0; }
    // id and name both return the constructor argument, so two instances built with the same
    // string collide on id, which providersRegistry uses to build its duplicate.
    QString id() const override { return name_; }
    QString name() const override { return name_; }
    QVariant data() override { return QVariant(); }
    QWidget *settings(QWidget *) override { return nullptr; }
    void init(IVistrelle *, IProviderListener *) override
    {
        calls << name_ + QStringLiteral(".init");
    }
    Uploader *createUploader(QObject *) override { return nullptr; }
    // Logs the reply data as text, letting the test see which provider a reply was routed to.
    void handleReply(const ChatId &, const QVariant &data) override
    {
        calls << name_ + QStringLiteral(".reply:") + data.toString();
    }
    void start() override { calls << name_ + QStringLiteral(".start"); }

private:
    QString name_;
};

// A handle that is not a provider but is also a hook and an observer: the test expects Providers
// to keep it only among handles, Hooks to call upload on it, and Observers to call event and watch
// on it.
class FakeHandle : public QObject, public INetHandle, public IHook, public IObserver
{
    Q_OBJECT
    Q_INTERFACES(INetHandle IHook IObserver)
public:
    explicit FakeHandle(const QString &id) : name_(id) {}
    QString id() const override { return name_; }
    Uploader *createUploader(QObject *) override { return nullptr; }
    void handleReply(const ChatId &, const QVariant &) override {}
    // The network init logs .netinit, while the observer init below logs .observe or .nolistener;
    // the listener type picks the overload, so the log shows which registry initialised the
    // object.
    void init(IVistrelle *, IProviderListener *) override
    {
        calls << name_ + QStringLiteral(".netinit");
    }
    void start() override { calls << name_ + QStringLiteral(".start"); }
    void settingsPage(QBoxLayout *, QWidget *) override {}
    void upload(const QString &provider, QVariant &data) override
    {
        // Appends name@provider to whatever data already holds, so chained hooks build up in call
        // order: ">" becomes ">1@imgur", then ">1@imgur2@imgur".
        data = data.toString() + name_ + QLatin1Char('@') + provider;
    }
    void event(const QString &category, const QString &action, const QString &label,
               int value) override
    {
        // Entry shape is name:category/action/label/value; an empty label leaves a double slash,
        // as in 1:capture/file//-1.
        calls << QStringLiteral("%1:%2/%3/%4/%5").arg(name_, category, action, label).arg(value);
    }
    void init(IVistrelle *, IObserverListener *listener) override
    {
        calls << name_ + (listener ? QStringLiteral(".observe") : QStringLiteral(".nolistener"));
    }
    void watch(QWidget *widget) override
    {
        // Records only whether a widget arrived, so the test can tell a real widget from a QObject
        // that reached the observer as null.
        calls << name_ + (widget ? QStringLiteral(".watch:widget") : QStringLiteral(".watch:null"));
    }

private:
    QString name_;
};
} // namespace

class TestRegistries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test slot, so no test sees entries left by a previous one.
    void init() { calls.clear(); }

    void compiledInPlugins()
    {
        PluginManager manager;
        // Lookup by short interface name; the test expects the same list for the full IID and an
        // empty list for an unknown name.
        const QList<QObject *> handles = manager.plugins("INetHandle");
        QVERIFY(!handles.isEmpty());
        QCOMPARE(qobject_cast<INetHandle *>(handles.first())->id(), QStringLiteral("none"));
        QCOMPARE(manager.plugins("io.qel.INetHandle/1.0"), handles);
        // Only counts are compared: the base plug-in IID must match as many plug-ins as INetHandle
        // does.
        QCOMPARE(manager.plugins("io.qel.IPlugin/1.0").size(), handles.size());
        QVERIFY(manager.plugins("NoSuchInterface").isEmpty());

        // Before the core applies its default, the first registered provider is current.
        Providers providers(nullptr, nullptr, handles);
        QCOMPARE(providers.list().first(), QStringLiteral("none"));
        QCOMPARE(providers.current()->id(), QStringLiteral("none"));
        QCOMPARE(providers.current()->isRemote(), false);
        QCOMPARE(providers.current()->maxSize(), qint64(0));
    }

    void providersRegistry()
    {
        auto *a = new FakeProvider(QStringLiteral("a"));
        auto *b = new FakeProvider(QStringLiteral("b"));
        // QPointer lets the test observe that Providers destroys a provider whose id is already
        // taken instead of listing it.
        QPointer<FakeProvider> duplicate = new FakeProvider(QStringLiteral("a"));
        auto *h = new FakeHandle(QStringLiteral("h"));
        // h is only an INetHandle, so it must appear in handles() but not in list(), and
        // provider("h") must give null.
        Providers providers(nullptr, nullptr, {a, b, duplicate.data(), h});

        QCOMPARE(providers.list(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(providers.current(), static_cast<IProvider *>(a));
        QVERIFY(duplicate.isNull());
        QCOMPARE(providers.handles().keys(),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("h")}));
        QCOMPARE(providers.handles().value(QStringLiteral("a")), static_cast<INetHandle *>(a));
        // Every object is initialised, including the duplicate before it is discarded, which is
        // why a.init appears twice; the plain handle logs .netinit instead.
        QCOMPARE(calls, (QStringList{"a.init", "b.init", "a.init", "h.netinit"}));
        QCOMPARE(providers.provider(QStringLiteral("b")), static_cast<IProvider *>(b));
        QCOMPARE(providers.provider(QStringLiteral("h")), nullptr);

        QSignalSpy changed(&providers, &Providers::currentChanged);
        // An unknown id and the id that is already current both leave currentChanged silent; only
        // the real switch to b emits, exactly once, carrying the new provider.
        providers.setCurrent(QStringLiteral("zzz"));
        providers.setCurrent(QStringLiteral("a"));
        QCOMPARE(changed.size(), 0);
        providers.setCurrent(QStringLiteral("b"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<IProvider *>(), static_cast<IProvider *>(b));
        QCOMPARE(providers.current(), static_cast<IProvider *>(b));

        calls.clear();
        // Replies are routed by provider id, and an unknown id produces no call at all. start then
        // reaches every handle, providers and plain handles alike, in registration order.
        providers.handleReply(ChatId(), QStringLiteral("b"), QStringLiteral("x"));
        providers.handleReply(ChatId(), QStringLiteral("missing"), QStringLiteral("y"));
        providers.start();
        QCOMPARE(calls, (QStringList{"b.reply:x", "a.start", "b.start", "h.start"}));
        delete a;
        delete b;
        delete h;
    }

    void hooksInOrder()
    {
        FakeHandle first(QStringLiteral("1")), second(QStringLiteral("2"));
        FakeProvider notAHook(QStringLiteral("p"));
        // The provider in the middle is not an IHook, so only the two handles run, in list order.
        Hooks hooks({&first, &notAHook, &second});
        QVariant data(QStringLiteral(">"));
        hooks.upload(QStringLiteral("imgur"), data);
        QCOMPARE(data.toString(), QStringLiteral(">1@imgur2@imgur"));
    }

    void observers()
    {
        // With no Observers instance alive the static call does nothing; the same holds once the
        // instance has left its scope below.
        Observers::event(QStringLiteral("capture"), QStringLiteral("file")); // no instance: nothing
        QVERIFY(calls.isEmpty());
        FakeHandle first(QStringLiteral("1")), second(QStringLiteral("2"));
        {
            // Constructing the registry initialises each observer with a listener, in list order.
            Observers observers(nullptr, {&first, &second});
            QCOMPARE(calls, (QStringList{"1.observe", "2.observe"}));
            calls.clear();
            // The value argument is not passed here and shows up in the log as -1.
            Observers::event(QStringLiteral("capture"), QStringLiteral("file"), QString());
            QCOMPARE(calls, (QStringList{"1:capture/file//-1", "2:capture/file//-1"}));
            calls.clear();
            QWidget widget;
            QObject object;
            // A widget is passed on to every observer; a QObject that is not a widget still
            // reaches each observer, but as null.
            Observers::watch(&widget);
            Observers::watch(&object);
            QCOMPARE(calls, (QStringList{"1.watch:widget", "2.watch:widget", "1.watch:null",
                                         "2.watch:null"}));
            calls.clear();
        }
        Observers::event(QStringLiteral("capture"), QStringLiteral("file"));
        QVERIFY(calls.isEmpty());
    }
};

QTEST_MAIN(TestRegistries)
#include "tst_registries.moc"
