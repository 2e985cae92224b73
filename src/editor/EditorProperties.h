#pragma once

#include "ui/DialogFrame.h"

class IVistrelle;
class QCheckBox;

// The editor's in-window options panel: whether closing the editor publishes the image.
class EditorProperties : public DialogFrame
{
    Q_OBJECT
public:
    explicit EditorProperties(IVistrelle *core, QWidget *parent = nullptr);

    QCheckBox *publishOnClose() const { return checkBox; }

public Q_SLOTS:
    void reload();

protected:
    void retranslateUi() override;

private:
    IVistrelle *core;
    QCheckBox *checkBox;
};
