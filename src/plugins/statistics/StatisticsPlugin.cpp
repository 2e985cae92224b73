/*
 * Collects anonymous usage data: program start and end, window changes and usage events. Each is
 * built as one form-encoded hit and handed to the listener under this plugin's id, which routes it
 * to the StatisticsUploader. clientId() is the gate: while statistics are off it is empty, and
 * send() then drops the hit. The same object also watches windows through an event filter, and it
 * adds the installation id to Plarion uploads.
 */
#include "plugins/statistics/StatisticsPlugin.h"

#include "app/ISettings.h"
#include "app/ITranslation.h"
#include "app/IVistrelle.h"
#include "plugins/IProviderListener.h"
#include "plugins/statistics/StatisticsUploader.h"

#include <BuildConfig.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QUuid>
#include <QWidget>

namespace {
const QString Enabled = QStringLiteral("Statistics");
const QString ClientIdKey = QStringLiteral("CID");
const QString ServerKey = QStringLiteral("Servers/Statistics");
const char *const BoxText = QT_TRANSLATE_NOOP("StatisticsPlugin", "Send anonymous usage data");
} // namespace

Uploader *StatisticsPlugin::createUploader(QObject *parent)
{
    return new StatisticsUploader(parent);
}

// The UniqueConnection keeps a second init() from sending the end hit twice at quit.
void StatisticsPlugin::init(IVistrelle *core, IProviderListener *listener)
{
    this->core = core;
    this->listener = listener;
    settings = core ? core->settings() : nullptr;
    if (settings) {
        settings->setDefault(Enabled, true);
        settings->setDefault(ServerKey, QString::fromUtf8(BuildConfig::statisticsUrl));
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &StatisticsPlugin::onAboutToQuit,
                Qt::UniqueConnection);
}

// This init() sets no listener, so hits go out only once the provider init() has run.
void StatisticsPlugin::init(IVistrelle *core, IObserverListener *)
{
    this->core = core;
    settings = core ? core->settings() : nullptr;
}

void StatisticsPlugin::start()
{
    send(QByteArrayLiteral("&t=screenview&cd=app&sc=start"));
}

void StatisticsPlugin::onAboutToQuit()
{
    send(QByteArrayLiteral("&t=screenview&cd=app&sc=end"));
}

QByteArray StatisticsPlugin::encode(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

void StatisticsPlugin::event(const QString &category, const QString &action, const QString &label,
                             int value)
{
    // event("upload", "done", "", -1) gives "&t=event&ec=upload&ea=done"; an empty label and a
    // negative value are left out, while a value of 0 is sent.
    QByteArray hit = "&t=event&ec=" + encode(category) + "&ea=" + encode(action);
    if (!label.isEmpty())
        hit += "&el=" + encode(label);
    if (value >= 0)
        hit += "&ev=" + QByteArray::number(value);
    send(hit);
}

QString StatisticsPlugin::clientId()
{
    if (!settings || !settings->value(Enabled).toBool())
        return QString();
    // Read once and then cached in `cid` until statistics are switched off.
    if (cid.isEmpty()) {
        QUuid uuid = QUuid::fromRfc4122(
            QByteArray::fromBase64(settings->value(ClientIdKey).toString().toLatin1()));
        // Missing or damaged: a new installation id.
        if (uuid.isNull())
            uuid = QUuid::createUuid();
        cid = uuid.toString(QUuid::WithoutBraces);
        // Written back each time the cache is filled, so a new id is kept for the next start.
        settings->setValue(ClientIdKey,
                           QString::fromLatin1(uuid.toRfc4122().toBase64(
                               QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals)));
    }
    return cid;
}

void StatisticsPlugin::send(const QByteArray &hit)
{
    const QString client = clientId();
    // Statistics off, or no provider listener yet: the hit is dropped and not queued.
    if (client.isEmpty() || !listener)
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize();
    ITranslation *translation = core->translation();
    // A language such as "pt_BR" is sent as "pt-br"; with no translation service "en" is used.
    const QString language = (translation ? translation->language() : QStringLiteral("en"))
                                 .toLower()
                                 .replace(QLatin1Char('_'), QLatin1Char('-'));
    const QByteArray body =
        "v=1&tid=" + QByteArray(BuildConfig::trackingId) + "&cid=" + client.toLatin1() +
        "&an=" + QCoreApplication::applicationName().toLatin1() +
        "&av=" + QCoreApplication::applicationVersion().toLatin1() +
        "&sr=" + QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toLatin1() +
        "&ul=" + language.toLatin1() + "&fl=" + QByteArray(qVersion()) + hit;
    QVariantMap data;
    data.insert(QStringLiteral("url"), settings->value(ServerKey).toString());
    data.insert(QStringLiteral("hit"), body);
    listener->request(ChatId::make('m', QByteArray()), id(), data);
}

void StatisticsPlugin::watch(QWidget *widget)
{
    if (!widget)
        return;
    widget->installEventFilter(this);
    // A destroyed window leaves the list even if it never sent a Hide.
    connect(widget, &QObject::destroyed, this,
            [this](QObject *object) { visibleWindows.removeAll(object); });
}

bool StatisticsPlugin::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowActivate:
        if (auto *widget = qobject_cast<QWidget *>(watched)) {
            if (!visibleWindows.contains(widget))
                visibleWindows.append(widget);
            // Each Show and each activation is passed on, and screenView() drops a repeat of the
            // last screen.
            screenView(widget);
        }
        break;
    case QEvent::Hide:
        // Only when the last known window hides is the screen "app" sent; a Hide from a window not
        // in the list changes nothing.
        if (visibleWindows.removeAll(watched) > 0 && visibleWindows.isEmpty())
            screenView(nullptr);
        break;
    case QEvent::LanguageChange:
        // The check box made in settingsPage() uses this same filter to follow language changes.
        if (auto *box = qobject_cast<QCheckBox *>(watched))
            box->setText(tr(BoxText));
        break;
    default:
        break;
    }
    // Events are only watched, never eaten.
    return false;
}

void StatisticsPlugin::screenView(QWidget *widget)
{
    const QString name = widget ? widget->objectName() : QStringLiteral("app");
    // The settings dialog is followed through its pages only.
    if (name == QLatin1String("SettingsDialog") || name == lastScreen)
        return;
    lastScreen = name;
    send("&t=screenview&cd=" + name.toLatin1());
}

void StatisticsPlugin::settingsPage(QBoxLayout *layout, QWidget *parent)
{
    auto *box = new QCheckBox(tr(BoxText), parent);
    box->setChecked(settings && settings->value(Enabled).toBool());
    box->installEventFilter(this);
    connect(box, &QCheckBox::toggled, this, &StatisticsPlugin::onStatisticsToggled);
    layout->addWidget(box);
}

void StatisticsPlugin::onStatisticsToggled(bool checked)
{
    // The id stays in the settings, so switching back on uses the same installation id again.
    if (!checked)
        cid.clear();
    if (settings)
        settings->setValue(Enabled, checked);
}

void StatisticsPlugin::upload(const QString &provider, QVariant &data)
{
    // Only Plarion uploads get the installation id, and only while statistics are on.
    if (provider != QLatin1String("plarion"))
        return;
    const QString client = clientId();
    if (client.isEmpty())
        return;
    QVariantMap map = data.toMap();
    map.insert(QStringLiteral("cid"), client);
    data = map;
}
