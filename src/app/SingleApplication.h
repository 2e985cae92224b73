#pragma once

#include <QApplication>
#include <QHash>

#include <memory>

class IPeerCredentials;
class QLocalServer;
class QLocalSocket;

// One running instance per executable and user session. The first process that asks
// becomes the instance and listens on a local socket; later ones hand it a message.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    // A connection that has not delivered its whole message by then is dropped.
    static constexpr int FrameTimeout = 3000; // ms
    // Connections beyond this many are refused until others have ended.
    static constexpr int MaxConnections = 16;

    SingleApplication(int &argc, char **argv);
    ~SingleApplication() override;

    // True when another process is the instance. The first call that finds none makes
    // this process the instance.
    bool isRunning();
    // Hands the message to the running instance; true once that instance has received it.
    // False when this process is (or has just become) the instance.
    bool sendMessage(const QString &message, int timeout);
    enum class Delivery
    {
        Unreachable, // no instance listens
        NoAnswer,    // the instance took the request but did not answer in time
        Answered
    };
    // Hands a request to the running instance and waits for its answer. The connection
    // is retried for connectTimeout ms (an instance that is just starting), the answer is
    // awaited for answerTimeout ms more.
    Delivery request(const QByteArray &request, int connectTimeout, int answerTimeout,
                     QByteArray *answer);
    // Answers a request from requestReceived(); the peer may have gone meanwhile.
    void answer(quint64 id, const QByteArray &answer);

    // The lock that serialises simultaneous starts; it lives in the per-user runtime folder.
    QString lockFilePath() const;

Q_SIGNALS:
    void messageReceived(const QString &message);
    // A request that waits for answer(id, ...).
    void requestReceived(quint64 id, const QByteArray &request);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    bool deliver(const QString &message, int timeout);
    // Connects and sends one frame; false when no instance answered within the deadline.
    bool connectAndSend(QLocalSocket &socket, const QByteArray &payload, int timeout);

    QString name;
    QLocalServer *server = nullptr;
    std::unique_ptr<IPeerCredentials> peers;
    // What each open connection has sent so far.
    QHash<QLocalSocket *, QByteArray> buffers;
    // Connections whose request is being carried out.
    QHash<quint64, QLocalSocket *> waiting;
    quint64 requests = 0;
};
