/*
 * Paints and handles the rows of the recent-uploads list, reading each row's record straight from
 * the model index. Column 0 is a 40×40 cell left to the base delegate. Column 1 shows a status
 * line (progress bar, error or relative time) above a line with the dimensions and file size, or a
 * bold copy-link hint while hovered. Mouse events copy or open links or raise a context menu, and
 * execMenu carries out the chosen action by removing rows, retrying uploads or deleting images
 * through the core. hoverColumn and menuOpen link editorEvent and execMenu to painting.
 */
#include "history/RecentItemDelegate.h"

#include "app/AppCore.h"
#include "app/ISettings.h"
#include "history/RecentItem.h"
#include "history/RecentModel.h"
#include "plugins/IProvider.h"
#include "plugins/Providers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTimer>

namespace {
const QColor HintColor(0x00, 0x66, 0xcc);
const QColor ErrorColor(0xd6, 0x08, 0x08);
const QColor DetailsColor(0x96, 0x96, 0x96);
const QString AskBeforeDelete = QStringLiteral("AskBeforeDelete");

// Only the recent-uploads model puts records into its indexes.
const RecentItem *record(const QModelIndex &index)
{
    // Returns null for any other model, since only that model's internal pointer holds a
    // RecentItem.
    if (!index.isValid() || !qobject_cast<const RecentModel *>(index.model()))
        return nullptr;
    return static_cast<const RecentItem *>(index.internalPointer());
}

bool isFile(const QUrl &link)
{
    return link.scheme() == QLatin1String("file");
}

QFont boldFont(QFont font)
{
    font.setWeight(QFont::Bold);
    return font;
}
} // namespace

RecentItemDelegate::RecentItemDelegate(AppCore *core, QObject *parent)
    : QStyledItemDelegate(parent), core(core), linkIcon(QStringLiteral(":/images/link.svg"))
{}

void RecentItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    // Insets column 0 on the left and column 1 on the right, and both by 3 at top and bottom, so
    // the two cells read as one inset row.
    opt.rect.adjust(index.column() == 0 ? 3 : 0, 3, index.column() == 1 ? -3 : 0, -3);
    QStyledItemDelegate::paint(painter, opt, index);
    const RecentItem *item = record(index);
    if (index.column() != 1 || !item)
        return;
    const QRect content = opt.rect;
    // Grey and red cannot be read on the highlight: a selected row uses its text colour.
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor selectedText = option.palette.color(group, QPalette::HighlightedText);

    // The hint shows only over column 1 of a finished upload with a non-file link, and never while
    // a context menu is open.
    if (!menuOpen && (option.state & QStyle::State_MouseOver) && hoverColumn == 1 &&
        item->udate != 0 && !isFile(item->link)) {
        painter->save();
        painter->setFont(boldFont(painter->font()));
        painter->setPen(selected ? selectedText : HintColor);
        // An offset of 19 leaves room for the link icon at the left edge; putting the icon's top 8
        // above the centre centres a 16-high pixmap.
        painter->drawText(content.adjusted(19, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          tr("Copy link"));
        painter->drawPixmap(content.left(), content.top() + content.height() / 2 - 8, linkIcon);
        painter->restore();
        return;
    }

    const QRect status = content.adjusted(0, 3, 0, 0);
    // Receives the bounds of the bar or of the drawn text; the details line is placed below it.
    QRect reported;
    painter->save();
    // A zero udate with a non-negative state is a running upload: state 42 draws the bar at 42
    // with the text "42%".
    if (item->udate == 0 && item->state >= 0) {
        QStyleOptionProgressBar bar;
        bar.rect = QRect(status.left(), status.top(), status.width(), 13);
        // Qt 6 reads the orientation from the state alone.
        bar.state = option.state | QStyle::State_Horizontal;
        bar.direction = option.direction;
        bar.palette = option.palette;
        bar.fontMetrics = painter->fontMetrics();
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = item->state;
        bar.text = QString::number(item->state) + QLatin1Char('%');
        bar.textVisible = true;
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter);
        reported = bar.rect;
    } else {
        const QFont font = boldFont(painter->font());
        painter->setFont(font);
        QString text;
        painter->setPen(selected ? selectedText : option.palette.color(group, QPalette::Text));
        // A failed row shows the host's text, or else the negated state: state -500 gives "Upload
        // error: 500".
        if (item->state < 0) {
            if (!selected)
                painter->setPen(ErrorColor);
            // Host error texts may span lines; the cell has room for one.
            text = item->error.isEmpty() ? tr("Upload error: %1").arg(qAbs(item->state))
                                         : item->error.simplified();
            text = QFontMetrics(font).elidedText(text, Qt::ElideRight, status.width());
        } else {
            // Reached only for a finished upload, whose udate is non-zero.
            text = RecentModel::relativeTime(item->udate);
        }
        painter->drawText(status, Qt::AlignLeft | Qt::AlignTop, text, &reported);
    }
    painter->restore();

    // Offsets the details from the cell top by the status height plus 6: a 13-high bar puts them
    // 19 below.
    QRect details = content.adjusted(0, reported.bottom() - reported.top() + 1 + 6, 0, 0);
    painter->save();
    painter->setPen(selected ? selectedText : DetailsColor);
    const QFontMetrics metrics = painter->fontMetrics();
    const QString dimensions = QStringLiteral("%1x%2").arg(item->width).arg(item->height);
    // The size starts in a column of its own unless the dimensions reach into it.
    const int sizeColumn = qMax(64, metrics.horizontalAdvance(dimensions) +
                                        metrics.horizontalAdvance(QLatin1Char(' ')) * 2);
    painter->drawText(details, Qt::AlignLeft | Qt::AlignTop,
                      metrics.elidedText(dimensions, Qt::ElideRight, details.width()));
    details.setLeft(details.left() + sizeColumn);
    // Skipped when the cell is too narrow to leave any room after the size column.
    if (details.width() > 0)
        painter->drawText(
            details, Qt::AlignLeft | Qt::AlignTop,
            metrics.elidedText(sizeText(item->size), Qt::ElideRight, details.width()));
    painter->restore();
}

QSize RecentItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    if (index.column() == 0)
        return QSize(40, 40);
    return QStyledItemDelegate::sizeHint(option, index);
}

QString RecentItemDelegate::sizeText(qint64 size)
{
    // Below 1024 the count is exact and plural-aware; 3000 bytes gives "3 kB" and 5242880 gives
    // "5.00 MB".
    if (size < 1024)
        return tr("%n bytes", nullptr, int(size));
    if (size < 1048576)
        return tr("%1 kB").arg(double(size) / 1024, 0, 'f', 0);
    return tr("%1 MB").arg(double(size) / 1048576, 0, 'f', 2);
}

void RecentItemDelegate::buildMenu(QMenu *menu, const QModelIndex &index) const
{
    const RecentItem *item = record(index);
    if (!item)
        return;
    // With no core, no provider list or an unknown provider name, no provider is found: the globe
    // icon is used and Delete is not offered.
    IProvider *provider =
        core && core->providers() ? core->providers()->provider(item->provider) : nullptr;
    // The link actions need a valid non-file link, and Retry and Show file need a failed upload
    // with a local file; Hide is always offered.
    if (item->link.isValid() && !isFile(item->link)) {
        menu->addAction(QIcon(QStringLiteral(":/images/copy_sm.svg")), tr("Copy link"))
            ->setData(CopyLink);
        menu->addAction(provider ? provider->icon()
                                 : QIcon(QStringLiteral(":/images/globe_gray.svg")),
                        tr("Open link"))
            ->setData(OpenLink);
    }
    if (item->state < 0 && !item->file.isEmpty()) {
        menu->addAction(tr("Retry"))->setData(Retry);
        menu->addAction(tr("Show file"))->setData(ShowFile);
    }
    menu->addSeparator();
    menu->addAction(QIcon(QStringLiteral(":/images/times.svg")), tr("Hide"))->setData(Hide);
    if (provider && provider->isRemote())
        menu->addAction(QIcon(QStringLiteral(":/images/trash.svg")), tr("Delete"))->setData(Delete);
}

bool RecentItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const RecentItem *item = record(index);
    switch (event->type()) {
    case QEvent::MouseMove:
        // Recorded for paint, which draws the copy-link hint only when the pointer is over column
        // 1.
        hoverColumn = index.column();
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!item)
            break;
        // A left release on column 1 copies a remote link; returning true keeps the base delegate
        // from handling the event.
        if (mouse->button() == Qt::LeftButton && index.column() == 1 && item->link.isValid() &&
            !isFile(item->link)) {
            copyLink(item->link);
            return true;
        }
        // A right release anywhere on a row with a record opens the context menu.
        if (mouse->button() == Qt::RightButton) {
            execMenu(const_cast<QWidget *>(option.widget), mouse->globalPosition().toPoint(), model,
                     index);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A double-click on column 0 opens the link, file links included, and asks to close at
        // once rather than after the delay.
        if (item && mouse->button() == Qt::LeftButton && index.column() == 0 &&
            item->link.isValid()) {
            QDesktopServices::openUrl(item->link);
            Q_EMIT closeRequest();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void RecentItemDelegate::copyLink(const QUrl &link)
{
    QApplication::clipboard()->setText(link.toString());
    Q_EMIT linkCopied(link);
    // Bound to this, so the delayed close is dropped if the delegate is destroyed first.
    QTimer::singleShot(CloseDelay, this, [this] { Q_EMIT closeRequest(); });
}

bool RecentItemDelegate::confirmDelete(QWidget *parent, const QString &provider)
{
    ISettings *settings = core ? core->settings() : nullptr;
    // Without settings the question is always asked; with settings it is skipped once
    // AskBeforeDelete is false.
    if (settings && !settings->value(AskBeforeDelete).toBool())
        return true;
    IProvider *host = core && core->providers() ? core->providers()->provider(provider) : nullptr;
    QMessageBox box(QMessageBox::Question, tr("Delete image"),
                    tr("Delete the image from %1? Its link stops working for everyone, and this "
                       "cannot be undone.")
                        .arg(host ? host->name() : provider),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(tr("Delete"));
    // No is the default, so Enter does not delete.
    box.setDefaultButton(QMessageBox::No);
    auto *again = new QCheckBox(tr("Do not ask again"), &box);
    box.setCheckBox(again);
    const bool yes = box.exec() == QMessageBox::Yes;
    // Not asking again means deleting without a question, so only a yes is remembered.
    if (yes && again->isChecked() && settings)
        settings->setValue(AskBeforeDelete, false);
    return yes;
}

void RecentItemDelegate::execMenu(QWidget *parent, const QPoint &globalPos,
                                  QAbstractItemModel *model, const QModelIndex &index)
{
    const RecentItem *item = record(index);
    // The menu's event loop may let the row, the model or this delegate go away.
    const QUrl link = item->link;
    const QString deletehash = item->deletehash;
    const QString provider = item->provider;
    const QString file = item->file;
    const QPersistentModelIndex row(index);
    const QPointer<QAbstractItemModel> guard(model);
    const QPointer<RecentItemDelegate> self(this);
    const QPointer<QWidget> menuParent(parent);

    // Hides the hover hint while the menu is up.
    menuOpen = true;
    QMenu menu;
    buildMenu(&menu, index);
    QAction *chosen = menu.exec(globalPos);
    // menuOpen is a member, so it is reset only after checking that the delegate still exists.
    if (!self)
        return;
    menuOpen = false;
    if (!chosen)
        return;

    // The action's data holds the value that buildMenu gave it.
    switch (chosen->data().toInt()) {
    case CopyLink:
        copyLink(link);
        break;
    case OpenLink:
        QDesktopServices::openUrl(link);
        QTimer::singleShot(CloseDelay, this, [this] { Q_EMIT closeRequest(); });
        break;
    case ShowFile:
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
        QTimer::singleShot(CloseDelay, this, [this] { Q_EMIT closeRequest(); });
        break;
    case Retry:
        // The new attempt gets a row of its own; the failed one makes way for it.
        if (auto *recent = qobject_cast<RecentModel *>(guard.data()); recent && row.isValid())
            recent->remove(row);
        if (core)
            core->retry(file);
        break;
    case Delete:
        // The dialog runs its own event loop, so the delegate is checked again; a declined
        // question leaves the row in place.
        if (!confirmDelete(menuParent.data(), provider) || !self)
            return;
        if (core)
            core->remove(deletehash, provider);
        // After the core is asked to delete, the row is dropped from the list just as Hide drops
        // it.
        [[fallthrough]];
    case Hide:
        if (auto *recent = qobject_cast<RecentModel *>(guard.data()); recent && row.isValid())
            recent->remove(row);
        break;
    default:
        break;
    }
}
