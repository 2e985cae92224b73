#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>
#include <QUrl>

class AppCore;
class QMenu;

// Paints and operates the rows of the recent-uploads list: progress, age or error over
// the dimensions and size; click copies, double click opens, right click offers a menu.
class RecentItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The commands of the row menu, kept in each action's data().
    enum MenuCommand
    {
        CopyLink = 1,
        OpenLink,
        Hide,
        Delete,
        Retry,
        ShowFile
    };
    Q_ENUM(MenuCommand)

    static constexpr int CloseDelay = 40; // ms after copying or opening a link

    RecentItemDelegate(AppCore *core, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Fills the row menu of index into menu, which owns the actions.
    void buildMenu(QMenu *menu, const QModelIndex &index) const;
    // The file size as shown under the status line.
    static QString sizeText(qint64 size);
    // Asks whether the image may be deleted at its host, unless the user said not to ask
    // again; true to delete.
    bool confirmDelete(QWidget *parent, const QString &provider);

Q_SIGNALS:
    void closeRequest();
    void linkCopied(QUrl url);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void copyLink(const QUrl &link);
    void execMenu(QWidget *parent, const QPoint &globalPos, QAbstractItemModel *model,
                  const QModelIndex &index);

    AppCore *core;
    bool menuOpen = false;
    int hoverColumn = 0;
    QPixmap linkIcon;
};
