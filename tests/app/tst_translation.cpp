#include "app/Translation.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {
// A text only the program's Russian file knows, and one of the toolkit's own.
QString appText()
{
    return QCoreApplication::translate("TrayWindow", "Recent uploads");
}
QString toolkitText()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}
const QString RussianAppText = QStringLiteral("Последние загрузки");
const QString RussianToolkitText = QStringLiteral("Отмена");
} // namespace

// Loading and switching the interface language on a Russian system (the environment is
// set before the application starts, see main()).
class TestTranslation : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    Translation *translation = nullptr;

private Q_SLOTS:
    void init()
    {
        translation = new Translation;
        translation->setSearch({});
        translation->setPrefix(QStringLiteral("app_"));
    }
    void cleanup()
    {
        delete translation;
        QCOMPARE(appText(), QStringLiteral("Recent uploads"));
    }

    void embeddedFiles()
    {
        // The toolkit's Russian texts travel with the program, whatever the system holds.
        QTranslator qt;
        QVERIFY(qt.load(QStringLiteral(":/translations/qt_ru.qm")));
        QCOMPARE(qt.translate("QPlatformTheme", "Cancel"), RussianToolkitText);
        QTranslator en;
        QVERIFY(en.load(QStringLiteral(":/translations/app_en.qm")));
        QCOMPARE(en.translate("RecentItemDelegate", "%n bytes", nullptr, 1),
                 QStringLiteral("%n byte"));
    }

    void setLanguage_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("russian");
        QTest::newRow("auto") << "auto"
                              << "ru_RU" << true;
        QTest::newRow("empty follows the system") << ""
                                                  << "ru_RU" << true;
        QTest::newRow("code") << "ru"
                              << "ru" << true;
        QTest::newRow("country found by shortening") << "ru_UA"
                                                     << "ru_UA" << true;
        QTest::newRow("english") << "en"
                                 << "en" << false;
        QTest::newRow("no such language") << "de"
                                          << "en" << false;
        QTest::newRow("missing file, code from its name") << "/nowhere/app_ru.qm"
                                                          << "ru" << true;
        QTest::newRow("missing file of no language") << "/nowhere/app_de.qm"
                                                     << "en" << false;
        // A file given by path is read from there (this one holds the Russian texts).
        QFile::copy(QStringLiteral(":/translations/app_ru.qm"),
                    dir.filePath(QStringLiteral("app_xx.qm")));
        QTest::newRow("file by path") << dir.filePath(QStringLiteral("app_xx.qm")) << "xx" << true;
    }
    void setLanguage()
    {
        QFETCH(QString, value);
        QFETCH(QString, language);
        QFETCH(bool, russian);
        translation->setLanguage(value);
        QCOMPARE(translation->language(), language);
        QCOMPARE(translation->name(),
                 russian ? QStringLiteral("Русский") : QStringLiteral("English"));
        QCOMPARE(appText(), russian ? RussianAppText : QStringLiteral("Recent uploads"));
        if (language != QLatin1String("xx"))
            QCOMPARE(toolkitText(), russian ? RussianToolkitText : QStringLiteral("Cancel"));
        // English plural forms come from the English file.
        if (!russian)
            QCOMPARE(QCoreApplication::translate("RecentItemDelegate", "%n bytes", nullptr, 1),
                     QStringLiteral("1 byte"));
    }

    void switchingRemovesTheOldLanguageFirst()
    {
        translation->setLanguage(QStringLiteral("ru"));
        QCOMPARE(appText(), RussianAppText);

        // Every window retranslates at each change; none may see the Russian texts once
        // the switch has begun.
        struct Recorder : QObject
        {
            QStringList app, toolkit;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::LanguageChange) {
                    app.append(appText());
                    toolkit.append(toolkitText());
                }
                return false;
            }
        } recorder;
        qApp->installEventFilter(&recorder);
        translation->setLanguage(QStringLiteral("en"));
        qApp->removeEventFilter(&recorder);

        QVERIFY(recorder.app.size() >= 3); // two removed, at least one installed
        QCOMPARE(recorder.app, QStringList(recorder.app.size(), QStringLiteral("Recent uploads")));
        QCOMPARE(recorder.toolkit.mid(1),
                 QStringList(recorder.toolkit.size() - 1, QStringLiteral("Cancel")));
        QCOMPARE(translation->language(), QStringLiteral("en"));
        QCOMPARE(translation->name(), QStringLiteral("English"));
    }

    void sameLanguageAgainStaysInstalledOnce()
    {
        translation->setLanguage(QStringLiteral("ru"));
        translation->setLanguage(QStringLiteral("ru"));
        QCOMPARE(appText(), RussianAppText);
        delete translation;
        translation = nullptr;
        // Nothing of the twice-loaded language is left behind.
        QCOMPARE(appText(), QStringLiteral("Recent uploads"));
        QCOMPARE(toolkitText(), QStringLiteral("Cancel"));
    }

    void searchList()
    {
        translation->setSearch(
            {QStringLiteral("/a"), QString(), QStringLiteral("/b"), QStringLiteral("/a")});
        const QStringList search = translation->search();
        QCOMPARE(search.mid(0, 2), (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
        QCOMPARE(search.size(), 4);
        QCOMPARE(search.last(), QStringLiteral(":/translations"));
    }
};

int main(int argc, char **argv)
{
    // A Russian system: read by the toolkit when the application starts.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANG", "ru_RU.UTF-8");
    qunsetenv("LANGUAGE");
    QApplication app(argc, argv);
    TestTranslation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translation.moc"
