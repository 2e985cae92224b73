/*
 * Qt Test cases for the Blowfish class: known answers for single blocks, the padding rule,
 * rejection of bad padding and the warnings for input it refuses. Every case builds a fresh
 * instance from a key; padding is off unless setPaddingEnabled(true) is called, and a second
 * instance without padding is used to look at or forge the padding bytes directly. Keys, clear
 * text and cipher text in the known-answer rows are written in hex and decoded before use.
 */
#include "util/Blowfish.h"

#include <QTest>

class TestBlowfish : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Published test vectors of the cipher (single blocks, no padding).
    void knownAnswers_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("clear");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("zero") << QByteArray("0000000000000000") << QByteArray("0000000000000000")
                              << QByteArray("4ef997456198dd78");
        QTest::newRow("ones") << QByteArray("ffffffffffffffff") << QByteArray("ffffffffffffffff")
                              << QByteArray("51866fd5b85ecb8a");
        QTest::newRow("3000") << QByteArray("3000000000000000") << QByteArray("1000000000000001")
                              << QByteArray("7d856f9a613063f2");
        QTest::newRow("1111") << QByteArray("1111111111111111") << QByteArray("1111111111111111")
                              << QByteArray("2466dd878b963c9d");
        QTest::newRow("0123") << QByteArray("0123456789abcdef") << QByteArray("1111111111111111")
                              << QByteArray("61f9c3802281b096");
        QTest::newRow("fedc") << QByteArray("fedcba9876543210") << QByteArray("0123456789abcdef")
                              << QByteArray("0aceab0fc6a0a28d");
    }
    void knownAnswers()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, clear);
        QFETCH(QByteArray, cipher);
        // The key is the decoded bytes of the hex text, unlike the later tests, which pass the 16
        // ASCII characters themselves.
        const Blowfish blowfish(QByteArray::fromHex(key));
        QCOMPARE(blowfish.encrypted(QByteArray::fromHex(clear)).toHex(), cipher);
        // Decrypting the expected cipher must give the clear text back, so each row checks both
        // directions.
        QCOMPARE(blowfish.decrypted(QByteArray::fromHex(cipher)).toHex(), clear);
    }

    void paddingAlwaysAddsOneToEightBytes_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("cipherLength");
        // Even empty input gains a full block of padding.
        QTest::newRow("empty") << 0 << 8;
        QTest::newRow("7") << 7 << 8;
        // A length already a multiple of 8 still gains a whole 8-byte block, so the padding is
        // never empty and decryption can always find it.
        QTest::newRow("8") << 8 << 16;
        QTest::newRow("16") << 16 << 24;
        QTest::newRow("17") << 17 << 24;
    }
    void paddingAlwaysAddsOneToEightBytes()
    {
        QFETCH(int, length);
        QFETCH(int, cipherLength);
        // Padding applies to both directions: encrypted adds it and decrypted strips it.
        Blowfish blowfish("0123456789abcdef");
        blowfish.setPaddingEnabled(true);
        const QByteArray clear(length, 'x');
        const QByteArray cipher = blowfish.encrypted(clear);
        QCOMPARE(cipher.size(), cipherLength);
        QCOMPARE(blowfish.decrypted(cipher), clear);

        // The padding is n bytes of value n.
        Blowfish raw("0123456789abcdef");
        // Decrypting without padding keeps the padding bytes; for a length of 7 the cipher is 8
        // bytes, n is 1 and the last byte is 1.
        const QByteArray padded = raw.decrypted(cipher);
        const int n = cipherLength - length;
        QCOMPARE(padded.right(n), QByteArray(n, char(n)));
    }

    void badPaddingGivesNothing_data()
    {
        QTest::addColumn<QByteArray>("lastBlock");
        // Padding lengths run from 1 to 8, so a last byte of 0 or 9 cannot be valid.
        QTest::newRow("last byte 0") << QByteArray("abcdefg\x00", 8);
        QTest::newRow("last byte 9") << QByteArray("abcdefg\x09", 8);
        QTest::newRow("unequal bytes") << QByteArray("abcde\x03\x02\x03", 8);
    }
    void badPaddingGivesNothing()
    {
        QFETCH(QByteArray, lastBlock);
        const Blowfish raw("0123456789abcdef");
        // Encrypted without padding, so the forged last block reaches the padded decryption
        // unchanged as the second of two blocks.
        const QByteArray cipher = raw.encrypted(QByteArray("12345678") + lastBlock);
        QCOMPARE(cipher.size(), 16);
        Blowfish padded("0123456789abcdef");
        padded.setPaddingEnabled(true);
        // Invalid padding yields an empty array rather than the unpadded text.
        QVERIFY(padded.decrypted(cipher).isEmpty());
    }

    void refusals()
    {
        // ignoreMessage expects exactly this warning; the test fails if it is missing, and the
        // message is not printed.
        QTest::ignoreMessage(QtWarningMsg, "Cannot init. Key is empty.");
        // An empty key gives a warning and empty output.
        QVERIFY(Blowfish(QByteArray()).encrypted("12345678").isEmpty());

        QTest::ignoreMessage(QtWarningMsg, "Cannot encrypt. Clear-text length is not a "
                                           "multiple of 8 and padding is not enabled.");
        // 7 bytes cannot fill a block without padding, so nothing is encrypted.
        QVERIFY(Blowfish("0123456789abcdef").encrypted("1234567").isEmpty());

        // A cipher text cut short is no cipher text.
        Blowfish padded("0123456789abcdef");
        padded.setPaddingEnabled(true);
        // "secret" pads to 8 cipher bytes; cutting them to 5 leaves no whole block, and decryption
        // returns nothing.
        QVERIFY(padded.decrypted(padded.encrypted("secret").left(5)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBlowfish)
#include "tst_blowfish.moc"
