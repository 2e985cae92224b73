/*
 * Test double of Platform whose parts write back into it. Capture records each grabbed rectangle
 * and cursor flag in the platform's lists and cuts its pixmap out of picture. Bounds reports
 * whatever rect the test sets. Hotkeys keeps registrations under increasing ids so the test can
 * press them. windowBounds and hotkeys return pointers to members, which live as long as the
 * platform. Each Capture from createCapture holds a raw pointer back, so the platform must outlive
 * it.
 */
#pragma once

#include "platform/ICapture.h"
#include "platform/IHotkeys.h"
#include "platform/IWindowBounds.h"
#include "platform/Platform.h"

#include <QImage>
#include <QMap>

// A platform for tests of the code above it: captures return a known picture, the
// foreground window has fixed bounds, hotkeys are pressed by the test.
class FakePlatform : public Platform
{
public:
    struct Capture : ICapture
    {
        explicit Capture(FakePlatform *platform) : platform(platform) {}
        bool isAvailable() const override { return true; }
        // The window id and the int argument are ignored. grabbed and cursors each gain one entry
        // per call, so they stay parallel and index i describes the i-th grab.
        QPixmap grab(WId, const QRect &rect, int, bool cursor) override
        {
            platform->grabbed.append(rect);
            platform->cursors.append(cursor);
            return QPixmap::fromImage(platform->picture.copy(rect));
        }
        FakePlatform *platform;
    };
    struct Bounds : IWindowBounds
    {
        QRect rect;
        QRect foregroundWindowRect() override { return rect; }
    };
    struct Hotkeys : IHotkeys
    {
        QMap<int, QPair<QKeyCombination, std::function<void()>>> registered;
        QList<QKeyCombination> refused; // what the "system" will not register
        int lastId = 0;
        // Ids start at 1 (the first add returns 1), so 0 can mean a refused combination, and a
        // refusal uses up no id.
        int add(QKeyCombination keys, std::function<void()> activated) override
        {
            if (refused.contains(keys))
                return 0;
            registered.insert(++lastId, {keys, std::move(activated)});
            return lastId;
        }
        void remove(int id) override { registered.remove(id); }
        // The keys come back in id order, because QMap iterates by key; a combination registered
        // twice appears twice.
        QList<QKeyCombination> keys() const
        {
            QList<QKeyCombination> all;
            for (const auto &entry : registered)
                all.append(entry.first);
            return all;
        }
        // Presses the keys; false when nothing is registered for them.
        bool press(QKeyCombination keys)
        {
            // Only the lowest-id registration with matching keys fires. The callable is copied
            // before the call, so it stays alive even if it removes its own entry.
            for (const auto &entry : std::as_const(registered)) {
                if (entry.first == keys) {
                    const auto activated = entry.second;
                    activated();
                    return true;
                }
            }
            return false;
        }
    };

    QImage picture;
    QList<QRect> grabbed;
    QList<bool> cursors;
    Bounds bounds;
    Hotkeys hotkeyTable;

    QString name() const override { return QStringLiteral("fake"); }
    ICapture *createCapture() override { return new Capture(this); }
    IWindowBounds *windowBounds() override { return &bounds; }
    IHotkeys *hotkeys() override { return &hotkeyTable; }
};
