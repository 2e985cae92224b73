#include "app/SingleApplication.h"

#include "platform/IPeerCredentials.h"
#include "platform/SystemInfo.h"
#include "util/Log.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {
constexpr char Ack = 'A';
// A frame whose payload starts with this byte is a request that waits for its answer.
constexpr char RequestMark = '\x01';
constexpr quint32 MaxMessage = 1 << 20;
// Local socket names live in the abstract namespace on Linux (no file, so nothing stale
// after a crash, but no file permissions either: the peer's credentials are checked);
// on Windows the pipe is open to the user alone.
const QLocalServer::SocketOptions SocketOptions =
    QLocalServer::AbstractNamespaceOption | QLocalServer::UserAccessOption;
} // namespace

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv), peers(createPeerCredentials())
{
    const QString exe = QFileInfo(applicationFilePath()).canonicalFilePath();
    const QByteArray scope = (SystemInfo::sessionScope() + QLatin1Char('\n') + exe).toUtf8();
    name = QStringLiteral("vistrelle-") +
           QString::fromLatin1(
               QCryptographicHash::hash(scope, QCryptographicHash::Sha1).toHex().left(24));
}

SingleApplication::~SingleApplication() = default;

bool SingleApplication::isRunning()
{
    if (server)
        return false;
    // Two processes starting at the same moment take turns: the lock covers the probe and
    // the listen, so exactly one of them ends up listening. QLockFile clears the lock of a
    // crashed holder by itself.
    QLockFile lock(lockFilePath());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(10000))
        return true;

    // Some systems let two servers listen on one name, so a successful listen proves
    // nothing: ask first.
    QLocalSocket probe;
    probe.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    probe.connectToServer(name);
    if (probe.waitForConnected(1000))
        return true;

    auto *candidate = new QLocalServer(this);
    candidate->setSocketOptions(SocketOptions);
    if (!candidate->listen(name)) {
        QLocalServer::removeServer(name);
        if (!candidate->listen(name)) {
            delete candidate;
            return true;
        }
    }
    server = candidate;
    connect(server, &QLocalServer::newConnection, this, &SingleApplication::onNewConnection);
    return false;
}

QString SingleApplication::lockFilePath() const
{
    return SystemInfo::runtimeDir() + QLatin1Char('/') + name + QStringLiteral(".lock");
}

bool SingleApplication::sendMessage(const QString &message, int timeout)
{
    // A second try covers an instance that ended between the probe and the delivery: this
    // process then becomes the instance itself.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!isRunning())
            return false;
        if (deliver(message, timeout))
            return true;
    }
    return false;
}

bool SingleApplication::connectAndSend(QLocalSocket &socket, const QByteArray &payload, int timeout)
{
    QDeadlineTimer deadline(timeout);
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    QByteArray frame;
    {
        QDataStream out(&frame, QIODevice::WriteOnly);
        out << payload;
    }
    socket.write(frame);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.read(1) == QByteArray(1, Ack);
}

bool SingleApplication::deliver(const QString &message, int timeout)
{
    QLocalSocket socket;
    return connectAndSend(socket, message.toUtf8(), timeout);
}

SingleApplication::Delivery SingleApplication::request(const QByteArray &request,
                                                       int connectTimeout, int answerTimeout,
                                                       QByteArray *answer)
{
    QLocalSocket socket;
    if (!connectAndSend(socket, RequestMark + request, connectTimeout))
        return Delivery::Unreachable;
    QDeadlineTimer deadline(answerTimeout);
    QByteArray buffer;
    for (;;) {
        buffer.append(socket.readAll());
        if (buffer.size() >= 4) {
            QDataStream in(buffer);
            QByteArray payload;
            in >> payload;
            if (in.status() == QDataStream::Ok) {
                *answer = payload;
                return Delivery::Answered;
            }
        }
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState ||
            !socket.waitForReadyRead(int(deadline.remainingTime())))
            return Delivery::NoAnswer;
    }
}

void SingleApplication::answer(quint64 id, const QByteArray &answer)
{
    QLocalSocket *socket = waiting.take(id);
    if (!socket)
        return;
    QByteArray frame;
    {
        QDataStream out(&frame, QIODevice::WriteOnly);
        out << answer;
    }
    socket->write(frame);
    socket->flush();
    socket->disconnectFromServer();
}

void SingleApplication::onNewConnection()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        if (!peers->isSameUser(socket->socketDescriptor())) {
            qCWarning(lcVistrelle) << "instance channel: refused a connection of another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (buffers.size() + waiting.size() >= MaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        buffers.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] {
            buffers.remove(socket);
            waiting.remove(waiting.key(socket));
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A peer that never finishes its message would hold the connection forever.
        QTimer::singleShot(FrameTimeout, socket, [this, socket] {
            if (buffers.contains(socket))
                socket->abort();
        });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void SingleApplication::onReadyRead(QLocalSocket *socket)
{
    auto it = buffers.find(socket);
    if (it == buffers.end())
        return;
    QByteArray &buffer = it.value();
    buffer.append(socket->readAll());
    if (buffer.size() < 4)
        return;
    QDataStream in(buffer);
    quint32 length = 0;
    in >> length;
    if (length == 0xFFFFFFFFu)
        length = 0; // a null byte array
    if (length > MaxMessage) {
        socket->abort();
        return;
    }
    if (quint64(buffer.size()) < 4 + quint64(length))
        return;
    const QByteArray payload = buffer.mid(4, int(length));
    buffers.erase(it);
    socket->write(QByteArray(1, Ack));
    socket->flush();
    if (payload.startsWith(RequestMark)) {
        const quint64 id = ++requests;
        waiting.insert(id, socket);
        Q_EMIT requestReceived(id, payload.mid(1));
        return;
    }
    socket->disconnectFromServer();
    Q_EMIT messageReceived(QString::fromUtf8(payload));
}
