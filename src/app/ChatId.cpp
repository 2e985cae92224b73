/*
 * Builds and converts the 21-byte ids. Object ids are a big-endian seconds stamp, five per-process
 * bytes and a three-byte counter, padded with zeros and given the type letter 'm' at byte 20.
 * Digest ids are a SHA-1 over a salt, a UUID and random bits, followed by the caller's letter.
 * fromBytes tells text from raw input by its length alone. The per-process bytes and the counter
 * are each set up on first use and shared by all later calls.
 */
#include "app/ChatId.h"

#include "platform/Platform.h"
#include "util/Base32.h"
#include "util/SecureRandom.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <atomic>

namespace {
constexpr char ObjectType = 'm';

// Five bytes that tell this process apart from others that make ids in the same second.
std::array<quint8, 5> processUnique()
{
    // Bytes 1 to 4 are XORed with the process id, the high half into bytes 1-2 and the low half
    // into bytes 3-4, so two processes drawing the same random value still differ. Byte 0 stays
    // purely random and bytes 5 to 7 are dropped.
    quint8 random[8];
    qToLittleEndian(Platform::instance()->secureRandom()->generate(), random);
    const quint32 pid = quint32(QCoreApplication::applicationPid());
    const quint16 high = qFromLittleEndian<quint16>(random + 1) ^ quint16(pid >> 16);
    const quint16 low = qFromLittleEndian<quint16>(random + 3) ^ quint16(pid & 0xFFFF);
    qToLittleEndian(high, random + 1);
    qToLittleEndian(low, random + 3);
    return {random[0], random[1], random[2], random[3], random[4]};
}

std::atomic<quint32> &counter()
{
    // Starts at a random value, so runs that begin in the same second rarely share counter values;
    // a function-local static is initialised once, thread-safely, on the first call.
    static std::atomic<quint32> value(quint32(Platform::instance()->secureRandom()->generate()));
    return value;
}
} // namespace

ChatId::ChatId() = default;

bool ChatId::isNull() const
{
    return std::all_of(bytes.begin(), bytes.end(), [](quint8 b) { return b == 0; });
}

QByteArray ChatId::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), Size);
}

QByteArray ChatId::toBase32() const
{
    // Only the object-id part is encoded; the padding and the type letter are left out, which is
    // why fromBytes turns 20 characters back into an object id of type 'm'.
    return Base32::encode(toByteArray().left(12));
}

ChatId ChatId::fromObjectId(const QByteArray &twelve)
{
    ChatId id;
    // Precondition: twelve holds at least 12 bytes; bytes 12 to 19 keep the zeros of the null id.
    std::copy_n(reinterpret_cast<const quint8 *>(twelve.constData()), 12, id.bytes.begin());
    id.bytes[20] = quint8(ObjectType);
    return id;
}

ChatId ChatId::fromBytes(const QByteArray &data)
{
    ChatId id;
    switch (data.size()) {
    case 34: {
        const QByteArray decoded = Base32::decode(data);
        // A 34-character text that does not decode to exactly 21 bytes leaves the id null.
        if (decoded.size() == Size)
            std::copy_n(reinterpret_cast<const quint8 *>(decoded.constData()), Size,
                        id.bytes.begin());
        return id;
    }
    case Size:
        std::copy_n(reinterpret_cast<const quint8 *>(data.constData()), Size, id.bytes.begin());
        return id;
    case 20: {
        // A short decode cannot say which bytes are missing, so it makes no id at all.
        const QByteArray decoded = Base32::decode(data);
        return decoded.size() >= 12 ? fromObjectId(decoded.left(12)) : id;
    }
    case 12:
        return fromObjectId(data);
    default:
        return id;
    }
}

ChatId ChatId::objectId()
{
    static const std::array<quint8, 5> unique = processUnique();
    quint8 raw[12];
    qToBigEndian(quint32(QDateTime::currentSecsSinceEpoch()), raw);
    std::copy(unique.begin(), unique.end(), raw + 4);
    // Relaxed order suffices because only each fetched value's uniqueness matters. Only the low 24
    // bits are used, so the stored value wraps every 16777216 ids; a count of 0x01020304 gives
    // bytes 02 03 04.
    const quint32 count = counter().fetch_add(1, std::memory_order_relaxed);
    raw[9] = quint8(count >> 16);
    raw[10] = quint8(count >> 8);
    raw[11] = quint8(count);
    return fromObjectId(QByteArray(reinterpret_cast<const char *>(raw), 12));
}

ChatId ChatId::make(char type, const QByteArray &salt)
{
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData(salt);
    sha1.addData(QUuid::createUuid().toRfc4122());
    quint8 random[8];
    qToLittleEndian(Platform::instance()->secureRandom()->generate(), random);
    sha1.addData(QByteArrayView(reinterpret_cast<const char *>(random), 8));
    const QByteArray digest = sha1.result();
    ChatId id;
    // The 20-byte SHA-1 digest fills bytes 0 to 19 exactly, and byte 20 then takes the type
    // letter.
    std::copy_n(reinterpret_cast<const quint8 *>(digest.constData()), 20, id.bytes.begin());
    id.bytes[20] = quint8(type);
    return id;
}
