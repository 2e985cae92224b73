#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QQueue>
#include <QString>

class QTcpServer;
class QTcpSocket;

// One part of a multipart/form-data body.
struct MultipartPart
{
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray name;
    QByteArray fileName;
    QByteArray body;
};

// A request as the server saw it.
struct RecordedRequest
{
    QByteArray method;
    QByteArray path;                      // with the query
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QList<MultipartPart> parts; // filled for multipart bodies

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // The part with this form name, or an empty part.
    MultipartPart part(const QByteArray &name) const;
    // Fields of an application/x-www-form-urlencoded body, decoded.
    QMap<QString, QString> formFields() const;
};

struct ScriptedReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    // Close the connection instead of answering.
    bool drop = false;
    // Keep the connection open and never answer.
    bool silent = false;
    // Send the status line and headers, then body bytes without end (no length).
    bool endless = false;
};

Q_DECLARE_METATYPE(ScriptedReply)

// An HTTP/1.1 server on 127.0.0.1 that records every request and answers from a script.
class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString &path = QString()) const;

    // Replies are used in order; when the script is empty the default reply answers.
    void enqueue(const ScriptedReply &reply);
    void enqueue(int status, const QByteArray &body);
    void setDefaultReply(const ScriptedReply &reply);

    QList<RecordedRequest> requests() const { return recorded; }
    // Runs the event loop until at least n requests arrived.
    bool waitForRequests(int n, int timeout = 10000);

    static QList<MultipartPart> parseMultipart(const QByteArray &contentType,
                                               const QByteArray &body);

Q_SIGNALS:
    void requestReceived(const RecordedRequest &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const ScriptedReply &reply);

    QTcpServer *server;
    QQueue<ScriptedReply> script;
    ScriptedReply defaultReply;
    QList<RecordedRequest> recorded;
};
