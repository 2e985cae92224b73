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

protected:
    // The rows' texts are painted, so a new language shows at the next paint.
    void changeEvent(QEvent *event) override;
};
