#pragma once

#include "app/ISettingsListener.h"
#include "editor/widgets/ToolBarItem.h"

class IVistrelle;
class QAction;
class QToolBar;
class QToolButton;

// The text tool's button; its menu chooses the text style, kept in "TextBorder".
class ItemTextButton : public ToolBarItem, public ISettingsListener
{
    Q_OBJECT
public:
    explicit ItemTextButton(IVistrelle *core, QWidget *parent = nullptr);
    ~ItemTextButton() override;

    void onSettingsChanged(const QString &key, const QVariant &value) override;
    QToolButton *toolButton() const { return button; }
    // The style actions in the order 0 plain, 1 boxed, 2 meme.
    QList<QAction *> styleActions() const;

public Q_SLOTS:
    void setChecked(bool checked) override;
    void apply();

protected:
    void retranslateUi() override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void showStyle(const QVariant &style);

    IVistrelle *core;
    QAction *boxed;
    QAction *plain;
    QAction *meme;
    QToolBar *toolBar;
    QToolButton *button;
};
