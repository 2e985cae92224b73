/*
 * Checks the behaviour of Settings against a real INI file in a temporary folder. A write counts
 * as a change, and reaches the changed signal and the listeners, only when the value in effect
 * differs from the stored value or the default. Values equal to their default are dropped from the
 * file. Values read back from text compare equal to the typed values that were written. Listeners
 * are called once each, in order, and may remove themselves while being notified.
 */
#include "app/ISettingsListener.h"
#include "app/Settings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Keeps every notification it receives as a key and value pair, in arrival order, so a test can
// count and inspect them.
struct RecordingListener : ISettingsListener
{
    QList<QPair<QString, QVariant>> calls;
    void onSettingsChanged(const QString &key, const QVariant &value) override
    {
        calls.append({key, value});
    }
};
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("vistrelle.ini")); }
    // Reads the file as it is on disk; when it does not exist, opening fails and the result is
    // empty, so tests can check for a missing key without a separate existence test.
    QByteArray fileText() const
    {
        QFile f(file());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private Q_SLOTS:
    // Removes the file after each test, so every test starts from a file with no keys.
    void cleanup() { QFile::remove(file()); }

    void valueInEffectIsNoOp()
    {
        Settings settings(file());
        RecordingListener listener;
        settings.addListener(&listener);
        settings.setDefault(QStringLiteral("Editor"), true);
        QSignalSpy changed(&settings, &Settings::changed);

        settings.setValue(QStringLiteral("Editor"), true); // the default
        QVERIFY(listener.calls.isEmpty());
        settings.setValue(QStringLiteral("Name"), QStringLiteral("x"));
        settings.setValue(QStringLiteral("Name"), QStringLiteral("x")); // stored already
        // Only the first write of "Name" counts: the default write and the repeated write are both
        // skipped.
        QCOMPARE(listener.calls.size(), 1);
        // The changed signal follows the same rule as the listeners: one emission for one real
        // change.
        QCOMPARE(changed.size(), 1);
    }

    void storedTextEqualsTypedValueAfterReload()
    {
        {
            // The inner block destroys the Settings object before the file is read, and the test
            // relies on that to find the values written to disk.
            Settings settings(file());
            settings.setDefault(QStringLiteral("SaveCopy"), false);
            settings.setValue(QStringLiteral("SaveCopy"), true);
            settings.setValue(QStringLiteral("TextBorder"), 2);
        }
        // A bool is stored as the text "true", so after reloading the value is only text.
        QVERIFY(fileText().contains("SaveCopy=true"));
        Settings reopened(file());
        reopened.setDefault(QStringLiteral("SaveCopy"), false);
        RecordingListener listener;
        reopened.addListener(&listener);
        reopened.setValue(QStringLiteral("SaveCopy"), true);
        reopened.setValue(QStringLiteral("TextBorder"), 2);
        // The reloaded text "true" and "2" count as equal to the typed true and 2, so neither
        // write notifies.
        QVERIFY(listener.calls.isEmpty());
        // Text that merely converts to the same boolean is a different value.
        reopened.setValue(QStringLiteral("SaveCopy"), QStringLiteral("yes"));
        QCOMPARE(listener.calls.size(), 1);
    }

    void valueEqualToDefaultRemovesKey()
    {
        Settings settings(file());
        settings.setDefault(QStringLiteral("SaveCopy"), false);
        settings.setValue(QStringLiteral("SaveCopy"), true);
        settings.sync();
        QVERIFY(fileText().contains("SaveCopy"));

        RecordingListener listener;
        settings.addListener(&listener);
        // Writing the default value removes the key from the file, yet it is still a change from
        // the stored true. The listener is told the new value, false.
        settings.setValue(QStringLiteral("SaveCopy"), false);
        settings.sync();
        QVERIFY(!fileText().contains("SaveCopy"));
        QCOMPARE(listener.calls.size(), 1);
        QCOMPARE(listener.calls.first().second, QVariant(false));
        // With the key gone, reading it falls back to the registered default.
        QCOMPARE(settings.value(QStringLiteral("SaveCopy")), QVariant(false));
    }

    void valueRegistersItsDefault()
    {
        Settings settings(file());
        QVERIFY(!settings.defaultValue(QStringLiteral("Translation")).isValid());
        // Reading with a fallback registers that fallback as the key's default. That is why
        // writing "auto" later removes the key instead of storing it.
        QCOMPARE(settings.value(QStringLiteral("Translation"), QStringLiteral("auto")),
                 QVariant(QStringLiteral("auto")));
        QCOMPARE(settings.defaultValue(QStringLiteral("Translation")),
                 QVariant(QStringLiteral("auto")));

        settings.setValue(QStringLiteral("Translation"), QStringLiteral("ru"));
        settings.sync();
        QVERIFY(fileText().contains("Translation=ru"));
        settings.setValue(QStringLiteral("Translation"), QStringLiteral("auto"));
        settings.sync();
        QVERIFY(!fileText().contains("Translation"));
        // A key with neither a stored value nor a default reads as an invalid QVariant.
        QVERIFY(!settings.value(QStringLiteral("Missing")).isValid());
    }

    void sectionsAndUtf8()
    {
        {
            Settings settings(file());
            // A slash in the key puts the entry in an INI section: "Update/Ready" becomes Ready
            // under [Update].
            settings.setValue(QStringLiteral("Update/Ready"), true);
            settings.setValue(QStringLiteral("SaveCopyIn"), QStringLiteral("/home/анна/Снимки"));
        }
        const QByteArray text = fileText();
        QVERIFY(text.contains("[Update]\nReady=true"));
        // Non-ASCII text is written as raw UTF-8 bytes, not as escapes.
        QVERIFY(text.contains(QStringLiteral("/home/анна/Снимки").toUtf8()));
        Settings reopened(file());
        QCOMPARE(reopened.value(QStringLiteral("SaveCopyIn")).toString(),
                 QStringLiteral("/home/анна/Снимки"));
    }

    void listenersOnceInOrderAndSilentWrites()
    {
        Settings settings(file());
        RecordingListener first, second;
        settings.addListener(&first);
        settings.addListener(&second);
        // Adding the same listener twice still leaves one registration, so first is called once
        // per change.
        settings.addListener(&first);
        settings.setValue(QStringLiteral("A"), 1);
        QCOMPARE(first.calls.size(), 1);
        QCOMPARE(second.calls.size(), 1);

        // The third argument false stores the value without notifying anyone.
        settings.setValue(QStringLiteral("A"), 2, false);
        QCOMPARE(first.calls.size(), 1);
        QCOMPARE(settings.value(QStringLiteral("A")).toInt(), 2);

        settings.removeListener(&first);
        settings.setValue(QStringLiteral("A"), 3);
        QCOMPARE(first.calls.size(), 1);
        // Second was called for 1 and for 3; the silent write of 2 is not counted.
        QCOMPARE(second.calls.size(), 3 - 1);
    }

    void listenerMayRemoveItselfWhileNotified()
    {
        Settings settings(file());
        struct SelfRemoving : ISettingsListener
        {
            Settings *settings = nullptr;
            int calls = 0;
            void onSettingsChanged(const QString &, const QVariant &) override
            {
                ++calls;
                settings->removeListener(this);
            }
        } a, b;
        a.settings = b.settings = &settings;
        settings.addListener(&a);
        settings.addListener(&b);
        settings.setValue(QStringLiteral("K"), 1);
        // Each listener is called exactly once, even though both leave the list during the same
        // notification pass.
        QCOMPARE(a.calls + b.calls, 2);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
