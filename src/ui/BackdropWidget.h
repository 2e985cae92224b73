#pragma once

#include <QFrame>
#include <QPointer>

class QGridLayout;

// A dimmed layer over a window that shows one content widget in its middle and closes
// together with it.
class BackdropWidget : public QFrame
{
    Q_OBJECT
public:
    explicit BackdropWidget(QWidget *parent = nullptr);

    // Replaces the content; a previous content is closed, which closes the backdrop too.
    void setWidget(QWidget *widget);
    QWidget *widget() const { return content; }

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QGridLayout *layout;
    QPointer<QWidget> content;
};
