#pragma once

#include "platform/IHotkeys.h"

#include <memory>

class WinHotkeyWindow;

// RegisterHotKey on a message-only window of the main thread.
class WinHotkeys : public IHotkeys
{
public:
    WinHotkeys();
    ~WinHotkeys() override;

    int add(QKeyCombination keys, std::function<void()> activated) override;
    void remove(int id) override;

    // The virtual-key code of a toolkit key; 0 when the key cannot be registered.
    static quint32 virtualKey(Qt::Key key);

private:
    std::unique_ptr<WinHotkeyWindow> window;
};
