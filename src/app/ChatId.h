#pragma once

#include <QByteArray>
#include <QMetaType>

#include <array>

// A 21-byte identifier: 20 id bytes and a type letter. Ordered bytewise.
class ChatId
{
public:
    static constexpr int Size = 21;

    ChatId(); // the null id

    bool isNull() const;
    char type() const { return char(bytes[20]); }
    QByteArray toByteArray() const;
    // The first 12 bytes (an object id) in base32: 20 characters.
    QByteArray toBase32() const;

    // From text or raw bytes: 34 base32 characters or 21 raw bytes for a whole id,
    // 20 base32 characters or 12 raw bytes for an object id; anything else is null.
    static ChatId fromBytes(const QByteArray &data);
    // A new object id (type "m"), laid out like a BSON ObjectId; safe on any thread.
    static ChatId objectId();
    // A random digest id: SHA-1 over the salt, a fresh UUID and 64 secure random bits.
    static ChatId make(char type, const QByteArray &salt);

    friend bool operator==(const ChatId &a, const ChatId &b) { return a.bytes == b.bytes; }
    friend bool operator!=(const ChatId &a, const ChatId &b) { return a.bytes != b.bytes; }
    friend bool operator<(const ChatId &a, const ChatId &b) { return a.bytes < b.bytes; }

private:
    static ChatId fromObjectId(const QByteArray &twelve);

    std::array<quint8, Size> bytes{};
};

Q_DECLARE_METATYPE(ChatId)
