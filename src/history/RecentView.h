#pragma once

#include <QTreeView>

// The flat list of recent uploads in the tray window.
class RecentView : public QTreeView
{
    Q_OBJECT
public:
    explicit RecentView(QWidget *parent = nullptr);

    // Below the minimum size on purpose: the minimum decides the first layout.
    QSize sizeHint() const override;

    // What the list says while it has no rows.
    QString emptyText() const { return placeholder; }
    void setEmptyText(const QString &text);

protected:
    // The rows' texts are painted, so a new language shows at the next paint.
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString placeholder;
};
