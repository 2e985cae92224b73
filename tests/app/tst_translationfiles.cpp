/*
 * Runs the toolkit's lupdate over the source tree into a writable copy of each shipped .ts file,
 * then streams the updated XML. Every message that is unfinished, vanished, short of plural forms
 * or carrying different placeholders is collected as a fault. All faults are reported together, so
 * one run lists every text to translate. The shipped files are never modified.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// Every translatable text of the code has a finished translation: the toolkit's lupdate
// reads the sources into a copy of each shipped .ts file, and whatever it adds (a new
// text), marks as gone (a text the code no longer has) or finds incomplete fails the test.
class TestTranslationFiles : public QObject
{
    Q_OBJECT

    static QSet<QString> placeholders(const QString &text)
    {
        // Captures the number or n after each %, with an optional L. For example, "%L1 of %n"
        // gives {"1", "n"}.
        static const QRegularExpression marker(QStringLiteral("%L?(\\d|n)"));
        // A set, so placeholder order and repetition do not count; only which ones appear.
        QSet<QString> found;
        for (const QRegularExpressionMatch &match : marker.globalMatch(text))
            found.insert(match.captured(1));
        return found;
    }

private Q_SLOTS:
    void everyTextTranslated_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("forms");
        // English: the source texts are English; only plural forms need the file.
        QTest::newRow("English") << "app_en.ts" << QStringList{QStringLiteral("-pluralonly")} << 2;
        // Russian needs three plural forms for each numerus message.
        QTest::newRow("Russian") << "app_ru.ts" << QStringList() << 3;
    }
    void everyTextTranslated()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, options);
        QFETCH(int, forms);
        QTemporaryDir dir;
        const QString copy = dir.filePath(file);
        QVERIFY(QFile::copy(QStringLiteral(VISTRELLE_SOURCE_DIR "/resources/translations/") + file,
                            copy));
        // The copy keeps the source file's permissions, which may be read-only, while lupdate must
        // rewrite it.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // Location references are turned off; the options of the row are appended to the fixed
        // arguments.
        lupdate.start(QStringLiteral(VISTRELLE_LUPDATE),
                      QStringList{QStringLiteral(VISTRELLE_SOURCE_DIR "/src"),
                                  QStringLiteral("-ts"), copy, QStringLiteral("-locations"),
                                  QStringLiteral("none")} +
                          options);
        // Fails if lupdate has not finished within two minutes.
        QVERIFY(lupdate.waitForFinished(120000));
        // Standard output and error are merged, so lupdate's complete output explains a non-zero
        // exit.
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

        QFile ts(copy);
        QVERIFY(ts.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&ts);
        QStringList faults;
        QString context, source, type;
        QStringList texts;
        bool numerus = false;
        int messages = 0;
        // Context, source, type, numerus flag and collected texts carry over between elements and
        // are checked when a message closes.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("name")) {
                    context = xml.readElementText();
                } else if (xml.name() == QLatin1String("message")) {
                    // The numerus flag and the text list are reset at each message, so nothing
                    // from the previous message is counted.
                    numerus =
                        xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
                    texts.clear();
                    ++messages;
                } else if (xml.name() == QLatin1String("source")) {
                    source = xml.readElementText();
                } else if (xml.name() == QLatin1String("translation")) {
                    type = xml.attributes().value(QLatin1String("type")).toString();
                    // For a numerus message the element text is not read here, so the reader goes
                    // on into the numerusform children and collects them one by one.
                    if (!numerus)
                        texts.append(xml.readElementText());
                } else if (xml.name() == QLatin1String("numerusform")) {
                    texts.append(xml.readElementText());
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
                const QString where = context + QStringLiteral(": \"") + source + QLatin1Char('"');
                if (type == QLatin1String("unfinished"))
                    faults.append(QStringLiteral("not translated: ") + where);
                else if (type == QLatin1String("vanished") || type == QLatin1String("obsolete"))
                    faults.append(QStringLiteral("no longer in the code: ") + where);
                else if (texts.size() != (numerus ? forms : 1) || texts.contains(QString()))
                    faults.append(QStringLiteral("forms missing: ") + where);
                // Empty texts were already reported above and are skipped here.
                for (const QString &text : std::as_const(texts))
                    if (!text.isEmpty() && placeholders(text) != placeholders(source))
                        faults.append(QStringLiteral("placeholders differ: ") + where +
                                      QStringLiteral(" -> \"") + text + QLatin1Char('"'));
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Guards against a file that yields no messages passing with no faults.
        QVERIFY(messages > 0);
        // The fix: `cmake --build build --target update_translations`, then translate what it
        // added to resources/translations (for example with linguist).
        QVERIFY2(faults.isEmpty(),
                 qPrintable(faults.join(QLatin1Char('\n')) +
                            QStringLiteral("\nRun the build target update_translations and "
                                           "translate the new texts in resources/translations/") +
                            file));
    }
};

// Runs without a GUI application object, since only files and a child process are used.
QTEST_GUILESS_MAIN(TestTranslationFiles)

#include "tst_translationfiles.moc"
