/*
 * Builds the panel that pops up beside the tray icon: a top bar with a pin and a settings menu,
 * the recent-uploads view, three capture buttons and a site link. The capture buttons close the
 * panel and then emit grabRect, grabScreen or openFile. Pasted and dropped images go straight to
 * the core, filtered by imageUrls under the current provider's limits. retranslateUi sets all
 * texts at construction and on each language change, and the hint of the empty list is rebuilt on
 * every show. The static nearTrayPosition and showNearTray place a window next to the tray icon.
 */
#include "ui/TrayWindow.h"

#include "app/AppCore.h"
#include "app/ISettings.h"
#include "app/ITranslation.h"
#include "app/ImageItem.h"
#include "capture/GlobalShortcuts.h"
#include "history/RecentView.h"
#include "plugins/IProvider.h"
#include "plugins/Observers.h"
#include "plugins/Providers.h"
#include "ui/SettingsDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

namespace {
// Gap in pixels kept between the window and the available screen edges or the icon.
constexpr int Margin = 7;
const QString SiteName = QStringLiteral("vistrelle.app");

// Without focus, clicking one of these buttons leaves keyboard focus with the window.
QToolButton *toolButton(QWidget *parent, const QString &objectName, const QString &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setIcon(QIcon(icon));
    return button;
}
} // namespace

// A top-level window that stays above others, with CustomizeWindowHint so the default title-bar
// buttons are not added.
TrayWindow::TrayWindow(AppCore *core, QWidget *parent)
    : QFrame(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint), core(core)
{
    setObjectName(QStringLiteral("TrayWindow"));
    // The window must be able to take focus to get Escape, paste and the FocusOut that TrayIcon's
    // event filter watches.
    setFocusPolicy(Qt::WheelFocus);
    setAcceptDrops(true);
    setWindowIcon(QIcon(QStringLiteral(":/images/icon16.svg")));

    topFrame = new QFrame(this);
    topFrame->setObjectName(QStringLiteral("top_frame"));
    titleLabel = new QLabel(topFrame);
    view = new RecentView(this);

    pinButton =
        toolButton(topFrame, QStringLiteral("menu_btn"), QStringLiteral(":/images/pin.svg"));
    // The checked state travels through clicked(bool) into setPin.
    pinButton->setCheckable(true);

    // topFrame must already exist, because the menu button is its child. This must also come
    // before retranslateUi, which sets the action texts.
    createMenu();

    controlFrame = new QFrame(this);
    controlFrame->setObjectName(QStringLiteral("control_frame"));
    const char *icons[] = {":/images/rect.svg", ":/images/desktop.svg", ":/images/open.svg"};
    // The keys 0, 1 and 2 stand for rectangle, screen and open. The signal connections and
    // retranslateUi both rely on this order.
    for (int i = 0; i < 3; ++i) {
        QToolButton *button =
            toolButton(controlFrame, QStringLiteral("action_btn"), QString::fromLatin1(icons[i]));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        buttons.insert(i, button);
    }

    linksFrame = new QFrame(this);
    linksFrame->setObjectName(QStringLiteral("links_frame"));
    siteButton =
        toolButton(linksFrame, QStringLiteral("site_btn"), QStringLiteral(":/images/globe.svg"));
    siteButton->setText(SiteName);
    siteButton->setCursor(Qt::PointingHandCursor);
    siteButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // This runs only after every label, action and button it writes to has been created.
    retranslateUi();

    auto *topLayout = new QHBoxLayout(topFrame);
    topLayout->addWidget(titleLabel);
    topLayout->addStretch();
    topLayout->addWidget(pinButton);
    topLayout->addWidget(menuButton);
    topLayout->setContentsMargins(8, 6, 4, 6);
    topLayout->setSpacing(0);

    auto *controlLayout = new QHBoxLayout(controlFrame);
    for (QToolButton *button : std::as_const(buttons))
        controlLayout->addWidget(button);
    controlLayout->setSpacing(0);

    auto *linksLayout = new QHBoxLayout(linksFrame);
    linksLayout->addStretch();
    linksLayout->addWidget(siteButton);
    linksLayout->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(topFrame);
    layout->addWidget(view);
    layout->addWidget(controlFrame);
    layout->addWidget(linksFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Closing first means the window is gone before the capture starts.
    for (QToolButton *button : std::as_const(buttons))
        connect(button, &QToolButton::clicked, this, &QWidget::close);
    connect(buttons[0], &QToolButton::clicked, this, &TrayWindow::grabRect);
    connect(buttons[1], &QToolButton::clicked, this, &TrayWindow::grabScreen);
    connect(buttons[2], &QToolButton::clicked, this, &TrayWindow::openFile);
    connect(siteButton, &QToolButton::clicked, this, &TrayWindow::onSiteClicked);
    connect(pinButton, &QToolButton::clicked, this, &TrayWindow::setPin);

    Observers::watch(this);
}

TrayWindow::~TrayWindow()
{
    // The dialog has no parent, but its pages need the core, which goes with this window.
    delete settingsDialog;
}

void TrayWindow::createMenu()
{
    menu = new QMenu(this);
    settingsAction = menu->addAction(QIcon(QStringLiteral(":/images/cog.svg")), QString(), this,
                                     &TrayWindow::showSettings);
    languageMenu = new QMenu(menu);
    languageMenu->menuAction()->setIcon(QIcon(QStringLiteral(":/images/language.svg")));
    menu->addAction(languageMenu->menuAction());
    // A language other than English appears only if its translation file loads.
    addLanguage(QStringLiteral("en"));
    addLanguage(QStringLiteral("ru"));
    // The group is filled after both addLanguage calls, since only then does languages hold the
    // actions. Exclusivity keeps one language checked.
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (QAction *action : std::as_const(languages))
        group->addAction(action);
    menu->addSeparator();
    exitAction = menu->addAction(QIcon(QStringLiteral(":/images/quit.svg")), QString(), qApp,
                                 &QCoreApplication::quit);

    menuButton =
        toolButton(topFrame, QStringLiteral("menu_btn"), QStringLiteral(":/images/cog.svg"));
    menuButton->setMenu(menu);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    // Only actions of the language submenu reach onLangChanged, with the chosen action.
    connect(languageMenu, &QMenu::triggered, this, &TrayWindow::onLangChanged);
}

void TrayWindow::addLanguage(const QString &code)
{
    // The translator is used only to read the language's display name: each translation file gives
    // it as its translation of "English" in the "Translation" context.
    QTranslator translator;
    QString name;
    if (translator.load(QStringLiteral(":/translations/app_") + code + QStringLiteral(".qm")))
        name = translator.translate("Translation", "English");
    // Without a translation file only English can be offered: its texts are built in.
    if (name.isEmpty()) {
        // A missing non-English file leaves that language out of both the menu and languages.
        if (code != QLatin1String("en"))
            return;
        name = QStringLiteral("English");
    }
    QAction *action = languageMenu->addAction(
        QIcon(QStringLiteral(":/images/") + code + QStringLiteral(".svg")), name);
    action->setCheckable(true);
    // The code stored here is read back by onLangChanged.
    action->setData(code);
    languages.insert(code, action);
}

QString TrayWindow::currentLanguage() const
{
    // Without a core or a translation service, English is assumed.
    ITranslation *translation = core ? core->translation() : nullptr;
    const QString language = translation ? translation->language() : QStringLiteral("en");
    // Only the first two letters are kept, so for example "ru_RU" becomes "ru", the key used in
    // languages.
    return language.left(2);
}

void TrayWindow::retranslateUi()
{
    // Zero makes the next showEvent measure the buttons again, since new texts may be wider.
    maxButtonWidth = 0;
    // An unknown code finds no action and leaves the checks as they were. Otherwise the exclusive
    // group unchecks the previous language.
    if (QAction *entry = languages.value(currentLanguage()))
        entry->setChecked(true);
    titleLabel->setText(tr("Recent uploads"));
    settingsAction->setText(tr("Settings"));
    languageMenu->menuAction()->setText(tr("Language"));
    exitAction->setText(tr("Exit"));
    buttons[0]->setText(tr("Rectangle"));
    buttons[0]->setToolTip(tr("Capture Rectangle"));
    buttons[1]->setText(tr("Fullscreen"));
    buttons[1]->setToolTip(tr("Capture Fullscreen"));
    buttons[2]->setText(tr("Open"));
    buttons[2]->setToolTip(tr("Open Image"));
    updateEmptyText();
}

void TrayWindow::updateEmptyText()
{
    // The empty list shows an opening line, one line per usable capture hotkey and a closing line.
    QStringList lines{tr("Nothing uploaded yet.")};
    GlobalShortcuts *shortcuts = core ? core->shortcuts() : nullptr;
    const QList<QPair<QString, QString>> captures{
        {GlobalShortcuts::Rectangle, tr("%1: capture a region")},
        {GlobalShortcuts::Fullscreen, tr("%1: capture the full screen")},
        {GlobalShortcuts::Window, tr("%1: capture the active window")}};
    // A non-null shortcuts pointer implies a core, so core->settings() is reached only when core
    // is set.
    for (const auto &[key, text] : captures) {
        // Switched-off hotkeys are not offered.
        if (!shortcuts || core->settings()->value(key).toString().startsWith(QLatin1Char('-')))
            continue;
        const QKeySequence keys = shortcuts->sequenceOf(key);
        if (keys.isEmpty())
            continue;
        QString line = text.arg(keys.toString(QKeySequence::NativeText));
        // A hotkey that is configured but not registered is still listed, with "(not available)"
        // after it.
        if (!shortcuts->isRegistered(key))
            line += QLatin1Char(' ') + tr("(not available)");
        lines.append(line);
    }
    lines.append(tr("Or click the tray icon, or use the buttons below."));
    view->setEmptyText(lines.join(QLatin1Char('\n')));
}

void TrayWindow::setPin(bool pin)
{
    // TrayIcon's focus-out filter leaves a pinned window open.
    this->pin = pin;
}

void TrayWindow::onLangChanged(QAction *action)
{
    const QString code = action->data().toString();
    ITranslation *translation = core ? core->translation() : nullptr;
    // If the language is unchanged or there is no translation service, nothing happens. Otherwise
    // the choice is applied and saved under "Translation".
    if (!translation || code == currentLanguage())
        return;
    translation->setLanguage(code);
    core->settings()->setValue(QStringLiteral("Translation"), code);
}

void TrayWindow::onSiteClicked()
{
    // The site address comes from the "Servers/Site" setting. The window closes even without a
    // core.
    if (core)
        QDesktopServices::openUrl(
            QUrl(core->settings()->value(QStringLiteral("Servers/Site")).toString()));
    close();
}

SettingsDialog *TrayWindow::settings() const
{
    return settingsDialog;
}

void TrayWindow::showSettings()
{
    if (!core)
        return;
    // The dialog is created once and reused. The QPointer becomes null if the dialog is deleted,
    // so a new one is made on the next call.
    if (!settingsDialog)
        settingsDialog = new SettingsDialog(core);
    settingsDialog->show();
    settingsDialog->raise();
    settingsDialog->activateWindow();
}

QList<QUrl> TrayWindow::imageUrls(const QMimeData *data, qint64 maxSize, int maxCount)
{
    // URLs are checked in the data's order. Non-file URLs, missing paths and directories are
    // skipped and not counted. Since total only grows, once it passes maxSize every later file is
    // rejected as well. Example: with maxSize 100 and files png 60, txt 50, png 10, the totals are
    // 60 (accepted), 110 (skipped) and 120 (skipped), so one URL is returned.
    QList<QUrl> accepted;
    if (!data)
        return accepted;
    qint64 total = 0;
    static const QStringList suffixes{QStringLiteral("png"), QStringLiteral("gif"),
                                      QStringLiteral("jpg"), QStringLiteral("jpeg")};
    for (const QUrl &url : data->urls()) {
        // The count limit is checked before each further URL, and a maxCount of 0 means no limit.
        if (maxCount != 0 && accepted.size() >= maxCount)
            break;
        if (url.scheme() != QLatin1String("file"))
            continue;
        const QFileInfo file(url.toLocalFile());
        if (!file.exists() || !file.isFile())
            continue;
        total += file.size();
        if (maxSize != 0 && total > maxSize)
            continue;
        // The suffix is lowercased, so "PNG" and "Jpg" are accepted.
        if (suffixes.contains(file.suffix().toLower()))
            accepted.append(url);
    }
    return accepted;
}

QList<QUrl> TrayWindow::acceptedUrls(const QMimeData *data) const
{
    // With no current provider, nothing is accepted, so both drops and pasted files are refused.
    IProvider *provider = core ? core->providers()->current() : nullptr;
    if (!provider)
        return {};
    return imageUrls(data, provider->maxSize(), provider->maxImages());
}

void TrayWindow::keyPressEvent(QKeyEvent *event)
{
    // The base handler runs first. Escape closes the window, and only a paste shortcut goes on.
    QFrame::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape)
        close();
    if (!event->matches(QKeySequence::Paste))
        return;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QList<QUrl> urls = acceptedUrls(data);
    if (!urls.isEmpty()) {
        // Only the first accepted file is opened, even when several were pasted.
        core->openFile(urls.first().toLocalFile());
    } else if (data && data->hasImage() && !data->hasUrls()) {
        // A picture copied from another program goes out like an opened file.
        const QImage image = qvariant_cast<QImage>(data->imageData());
        // An image that fails to convert is ignored.
        if (!image.isNull())
            core->add(UploadItemPtr(new ImageItem(-1, image)));
    }
}

void TrayWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag that is not accepted here never reaches dropEvent.
    if (!acceptedUrls(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TrayWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = acceptedUrls(event->mimeData());
    // Unsupported drops stay unaccepted, so the source sees the drop as refused.
    if (urls.isEmpty())
        return;
    event->acceptProposedAction();
    core->openFile(urls.first().toLocalFile());
}

void TrayWindow::showEvent(QShowEvent *event)
{
    // The hotkeys may have changed in the settings since the last time.
    updateEmptyText();
    // The widest command button becomes the minimum width of all three. This is done once per
    // language because retranslateUi resets the value.
    if (maxButtonWidth == 0) {
        for (QToolButton *button : std::as_const(buttons))
            maxButtonWidth = qMax(maxButtonWidth, button->width());
        for (QToolButton *button : std::as_const(buttons))
            button->setMinimumWidth(maxButtonWidth);
    }
    QFrame::showEvent(event);
}

void TrayWindow::changeEvent(QEvent *event)
{
    // Qt sends LanguageChange when a translator is installed or removed.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

QPoint TrayWindow::nearTrayPosition(const QRect &avail, const QRect &full, const QRect &anchor,
                                    const QSize &size)
{
    const int w = size.width(), h = size.height();
    const auto clamp = [](int value, int low, int high) { return qMax(low, qMin(value, high)); };
    // Without the icon's place the corner where most trays are is the best guess.
    if (!anchor.isValid() || !full.intersects(anchor))
        return QPoint(avail.right() - w - Margin, avail.bottom() - h - Margin);

    // The icon's panel is the one whose reserved strip holds the icon; a panel that
    // reserves nothing lies along the nearest screen edge. Ties go to the usual places of
    // a tray: bottom, top, right, left.
    enum Edge
    {
        Bottom,
        Top,
        Right,
        Left
    };
    // The distance from each screen edge to the matching side of the icon, in the order of Edge.
    const int distance[] = {full.bottom() - anchor.bottom(), anchor.top() - full.top(),
                            full.right() - anchor.right(), anchor.left() - full.left()};
    // A side is true when the icon lies beyond the available area there, that is, inside a panel's
    // reserved strip.
    const bool inStrip[] = {anchor.bottom() > avail.bottom(), anchor.top() < avail.top(),
                            anchor.right() > avail.right(), anchor.left() < avail.left()};
    const bool anyStrip = inStrip[Bottom] || inStrip[Top] || inStrip[Right] || inStrip[Left];
    int edge = -1;
    // If any strip holds the icon, only those edges compete. Because the test is strictly less
    // than, ties keep the earlier edge in the order.
    for (int e : {Bottom, Top, Right, Left})
        if ((!anyStrip || inStrip[e]) && (edge < 0 || distance[e] < distance[edge]))
            edge = e;

    // Next to the icon, never over it, whether the panel reserves space or not.
    const int centreX = anchor.left() + anchor.width() / 2 - w / 2;
    const int centreY = anchor.top() + anchor.height() / 2 - h / 2;
    // The window is centred on the icon along the panel and clamped inside the available area,
    // Margin from its ends. For example, with an available right edge of 1919, w = 300 and an icon
    // at x 1800 of width 16, centreX 1658 is clamped to 1612.
    const int x = clamp(centreX, avail.left() + Margin, avail.right() - w - Margin);
    const int y = clamp(centreY, avail.top() + Margin, avail.bottom() - h - Margin);
    switch (edge) {
    case Bottom:
        // The window goes above the higher of the available bottom and the icon's top, so it never
        // covers the icon.
        return QPoint(x, qMin(avail.bottom(), anchor.top() - 1) - h - Margin);
    case Top:
        // The window goes below the lower of the available top and the icon's bottom.
        return QPoint(x, qMax(avail.top(), anchor.bottom() + 1) + Margin);
    case Right:
        // The window goes left of whichever lies further left, the available right edge or the
        // icon.
        return QPoint(qMin(avail.right(), anchor.left() - 1) - w - Margin, y);
    default:
        // The Left edge is the only case that reaches here.
        return QPoint(qMax(avail.left(), anchor.right() + 1) + Margin, y);
    }
}

void TrayWindow::showNearTray(QWidget *window, const QRect &anchor)
{
    // The screen is chosen by the icon's top-left corner, falling back to the primary screen.
    QScreen *screen = QGuiApplication::screenAt(anchor.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The window is moved off-screen before it is shown, so it is not seen at a stale place while
    // its final size settles.
    window->move(-20000, -20000);
    window->show();
    // Showing can widen the window (equal command buttons); take the size it ends up with.
    window->adjustSize();
    // The frame size includes any window decoration, so that is the size the window needs on
    // screen.
    const QPoint position = nearTrayPosition(screen->availableGeometry(), screen->geometry(),
                                             anchor, window->frameGeometry().size());
    window->move(position);
    window->raise();
    // Activating the window gives it focus. Losing focus later lets TrayIcon's filter close it.
    window->activateWindow();
}
