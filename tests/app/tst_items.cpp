/*
 * Checks the base32 codec, chat id creation and parsing, and the rules of upload and image items,
 * mostly through fixed byte or text expectations. Base32 rows run each vector through both encode
 * and decode, then separate cases show where decoding stops. Object ids are taken apart byte by
 * byte: a big-endian second count, bytes that match between successive ids, a 24-bit counter and a
 * zero tail. Other cases cover uniqueness across threads, which input lengths fromBytes accepts,
 * unsigned ordering, when items count as null, and the folder and file name of a saved copy.
 */
#include "app/ChatId.h"
#include "app/ImageItem.h"
#include "util/Base32.h"

#include <QDateTime>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimeZone>

class TestItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void base32_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        // RFC 4648 test vectors without the fill.
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("f") << QByteArray("f") << QByteArray("MY");
        QTest::newRow("fo") << QByteArray("fo") << QByteArray("MZXQ");
        QTest::newRow("foo") << QByteArray("foo") << QByteArray("MZXW6");
        QTest::newRow("foob") << QByteArray("foob") << QByteArray("MZXW6YQ");
        QTest::newRow("fooba") << QByteArray("fooba") << QByteArray("MZXW6YTB");
        QTest::newRow("foobar") << QByteArray("foobar") << QByteArray("MZXW6YTBOI");
        // Three bytes are 24 bits, so five 5-bit characters are needed; the last character carries
        // one unused bit.
        QTest::newRow("high bytes") << QByteArray("\xff\x00\x80", 3) << QByteArray("74AIA");
    }
    void base32()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        // Checking both directions on every row also proves the round trip.
        QCOMPARE(Base32::encode(bytes), text);
        QCOMPARE(Base32::decode(text), bytes);
    }

    void base32DecoderStopsAtForeignCharacters()
    {
        // "=" counts as foreign, so only "MZXW6" is read: 25 bits give three whole bytes and the
        // spare bit is dropped.
        QCOMPARE(Base32::decode("MZXW6===="), QByteArray("foo"));
        QCOMPARE(Base32::decode("MZXw6YTB"), QByteArray("f")); // "w" stops it after 15 bits
        // Lower case is foreign from the very first character, so nothing is decoded.
        QCOMPARE(Base32::decode("mzxw6"), QByteArray());
    }

    void objectIdsInOneSecond()
    {
        ChatId a, b;
        // Retrying until the first four bytes (the seconds) agree keeps a second boundary between
        // the two calls from upsetting the byte comparisons below.
        do {
            a = ChatId::objectId();
            b = ChatId::objectId();
        } while (a.toByteArray().left(4) != b.toByteArray().left(4));
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        // Bytes 4 to 8 are expected to be identical for ids made one after the other, while the
        // counter in bytes 9 to 11 must differ.
        QCOMPARE(x.left(9), y.left(9));
        QVERIFY(x.mid(9, 3) != y.mid(9, 3));
        QCOMPARE(x.mid(12, 8), QByteArray(8, '\0'));
        QCOMPARE(a.type(), 'm');
        const quint32 time =
            (quint8(x[0]) << 24) | (quint8(x[1]) << 16) | (quint8(x[2]) << 8) | quint8(x[3]);
        QVERIFY(qAbs(qint64(time) - QDateTime::currentSecsSinceEpoch()) <= 1);
        // The counter counts up by one per id.
        const quint32 cx = (quint8(x[9]) << 16) | (quint8(x[10]) << 8) | quint8(x[11]);
        const quint32 cy = (quint8(y[9]) << 16) | (quint8(y[10]) << 8) | quint8(y[11]);
        // The mask covers the counter wrapping around: from 0xFFFFFF the next id holds 0.
        QCOMPARE((cx + 1) & 0xFFFFFF, cy);
    }

    void objectIdsFromManyThreadsAreUnique()
    {
        constexpr int Threads = 4, PerThread = 5000;
        // Each thread appends only to its own list, and the lists are read only after wait()
        // returns.
        QList<QList<QByteArray>> made(Threads);
        QList<QThread *> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.append(QThread::create([&made, t] {
                for (int i = 0; i < PerThread; ++i)
                    made[t].append(ChatId::objectId().toByteArray());
            }));
            threads.last()->start();
        }
        QSet<QByteArray> all;
        for (int t = 0; t < Threads; ++t) {
            threads[t]->wait();
            delete threads[t];
            for (const QByteArray &id : made[t])
                all.insert(id);
        }
        // 4 threads times 5000 ids is 20000; any duplicate would make the set smaller.
        QCOMPARE(all.size(), Threads * PerThread);
    }

    void fromBytes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected"); // 21 bytes, or empty for the null id
        const ChatId object = ChatId::objectId();
        const ChatId digest = ChatId::make('u', "salt");
        const QByteArray whole = digest.toByteArray();
        // 21 bytes are 168 bits, which take 34 base32 characters (168 / 5 rounded up).
        QTest::newRow("34 base32") << Base32::encode(whole) << whole;
        QTest::newRow("34 lower case") << Base32::encode(whole).toLower() << QByteArray();
        QTest::newRow("21 raw") << whole << whole;
        // An object id's first 12 bytes are 96 bits, which take 20 base32 characters; parsing
        // restores the full 21 bytes with the zero tail.
        QTest::newRow("20 base32 object id") << object.toBase32() << object.toByteArray();
        // The right length alone is not enough: fill characters make the text invalid.
        QTest::newRow("20 with fill") << QByteArray("MZXW6YTBOI==========") << QByteArray();
        QTest::newRow("12 raw") << object.toByteArray().left(12) << object.toByteArray();
        QTest::newRow("other length") << QByteArray("abc") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void fromBytes()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        const ChatId id = ChatId::fromBytes(data);
        if (expected.isEmpty())
            QVERIFY(id.isNull());
        else
            QCOMPARE(id.toByteArray(), expected);
    }

    void digestIds()
    {
        const ChatId a = ChatId::make('u', "same"), b = ChatId::make('u', "same");
        QCOMPARE(a.type(), 'u');
        QVERIFY(a != b); // the UUID and the random bits differ
        QVERIFY(!a.isNull());
        QCOMPARE(ChatId::make('m', QByteArray()).type(), 'm');
    }

    void orderIsBytewise()
    {
        QByteArray low(21, '\0'), high(21, '\0');
        low[0] = 0x7f;
        high[0] = char(0x80); // above 0x7f when read unsigned
        QVERIFY(ChatId::fromBytes(low) < ChatId::fromBytes(high));
        QVERIFY(!(ChatId::fromBytes(high) < ChatId::fromBytes(low)));
        QVERIFY(ChatId().isNull());
    }

    void itemsAndNullRules()
    {
        ImageItem capture(0, QImage(4, 3, QImage::Format_RGB32));
        QVERIFY(!capture.isNull());
        QCOMPARE(capture.kind, 0);
        QCOMPARE(capture.retries, 0);
        QVERIFY(qAbs(capture.date - QDateTime::currentMSecsSinceEpoch()) < 5000);
        QCOMPARE(capture.type(), 0x51494D47);
        capture.body = "12345";
        // The text holds the type tag, the 20-character id, the kind, the picture size and the
        // body length of 5.
        QCOMPARE(
            capture.toString(),
            QStringLiteral("QIMG/%1/0 4x3 - 5").arg(QString::fromLatin1(capture.id.toBase32())));
        QCOMPARE(capture.toString().section(QLatin1Char('/'), 1, 1).size(), 20);

        ImageItem opened;
        // A default-made image has kind -1 and, with no picture, counts as null.
        QCOMPARE(opened.kind, -1);
        QVERIFY(opened.isNull()); // no picture decoded
        UploadItem plain;
        QVERIFY(!plain.isNull());
        // A plain item turns null once its date is zero or its id is null.
        plain.date = 0;
        QVERIFY(plain.isNull());
        UploadItem noId;
        noId.id = ChatId();
        QVERIFY(noId.isNull());

        UploadItemPtr asBase(new ImageItem(2, QImage(1, 1, QImage::Format_RGB32)));
        // cast succeeds only when the object really is an ImageItem; a plain item and an empty
        // pointer both give nothing.
        QVERIFY(ImageItem::cast(asBase));
        QVERIFY(!ImageItem::cast(UploadItemPtr(new UploadItem)));
        QVERIFY(!ImageItem::cast(UploadItemPtr()));
    }

    void savedCopyPath()
    {
        // A local time is used so the expected names read the same clock fields: a year-month
        // folder, then date_time with the extension.
        const QDateTime local(QDate(2017, 3, 3), QTime(14, 5, 9), Qt::LocalTime);
        QCOMPARE(
            ImageItem::savedCopyPath(QStringLiteral("C:/Users/Ann/Documents/Vistrelle"),
                                     QStringLiteral("png"), local.toMSecsSinceEpoch()),
            QStringLiteral("C:/Users/Ann/Documents/Vistrelle/2017-03/2017-03-03_14-05-09.png"));
    }
};

QTEST_GUILESS_MAIN(TestItems)
#include "tst_items.moc"
