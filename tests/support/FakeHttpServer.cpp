/*
 * Implements a loopback HTTP/1.1 server for tests. It records every parsed request and answers
 * from a queue of scripted replies, falling back to a default reply when the queue is empty.
 * onNewConnection wires each socket to onReadyRead, which gathers bytes in a per-socket buffer
 * property and cuts out complete requests, framed by Content-Length or chunked. It then parses
 * multipart forms, records each request, emits requestReceived and answers it. Replies can be
 * delayed, dropped, left unanswered or streamed without end, and waitForRequests spins the event
 * loop until enough requests are recorded.
 */
#include "FakeHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Splits on "\n" only, so trimmed() removes the "\r". Names are stored lower-cased, lines without
// a colon or starting with one are skipped, and a repeated header keeps its last value.
QMap<QByteArray, QByteArray> parseHeaders(const QByteArray &block)
{
    QMap<QByteArray, QByteArray> headers;
    for (const QByteArray &line : block.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return headers;
}

// Finds name=value among the ";"-separated pieces and strips one pair of surrounding quotes, so
// `form-data; name="cid"` gives cid. Matching is by prefix of the trimmed piece, so asking for
// name does not hit filename=; an absent parameter gives an empty result.
QByteArray parameter(const QByteArray &header, const QByteArray &name)
{
    for (QByteArray piece : header.split(';')) {
        piece = piece.trimmed();
        if (piece.startsWith(name + '=')) {
            QByteArray value = piece.mid(name.size() + 1);
            if (value.startsWith('"') && value.endsWith('"') && value.size() >= 2)
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return QByteArray();
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

// The first part with that name wins; with no match, a default part with an empty name is
// returned, which tests read as absent.
MultipartPart RecordedRequest::part(const QByteArray &name) const
{
    for (const MultipartPart &p : parts)
        if (p.name == name)
            return p;
    return MultipartPart();
}

// A "+" is turned into %20 first because QUrlQuery does not read "+" as a space, while a literal
// plus sent as %2B still decodes to "+". Duplicate keys keep the last value.
QMap<QString, QString> RecordedRequest::formFields() const
{
    QMap<QString, QString> fields;
    QByteArray plusFixed = body;
    plusFixed.replace('+', "%20");
    const QUrlQuery query(QString::fromLatin1(plusFixed));
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        fields.insert(item.first, item.second);
    return fields;
}

// Port 0 lets the system pick a free loopback port, which port() and url() report.
FakeHttpServer::FakeHttpServer(QObject *parent) : QObject(parent), server(new QTcpServer(this))
{
    server->listen(QHostAddress::LocalHost, 0);
    connect(server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer() = default;

quint16 FakeHttpServer::port() const
{
    return server->serverPort();
}

QString FakeHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void FakeHttpServer::enqueue(const ScriptedReply &reply)
{
    script.enqueue(reply);
}

void FakeHttpServer::enqueue(int status, const QByteArray &body)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    script.enqueue(reply);
}

void FakeHttpServer::setDefaultReply(const ScriptedReply &reply)
{
    defaultReply = reply;
}

// Polls the event loop in slices of up to 20 ms until n requests from any connection are recorded
// or timeout ms have passed; the return value says whether enough arrived.
bool FakeHttpServer::waitForRequests(int n, int timeout)
{
    QDeadlineTimer deadline(timeout);
    while (recorded.size() < n && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return recorded.size() >= n;
}

void FakeHttpServer::onNewConnection()
{
    // Takes every pending connection. Each socket starts with an empty buffer property that
    // carries partial requests across reads, and each socket deletes itself when it disconnects.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        socket->setProperty("buffer", QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket *socket)
{
    // Earlier leftovers are prepended because a request can span several reads; the loop then
    // handles every complete request present, so pipelined requests each get their own answer.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        // Without the blank line that ends the headers the request is incomplete; the buffer is
        // saved below and parsing resumes on the next read.
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            break;
        const QByteArray head = buffer.left(end);
        const int lineEnd = head.indexOf("\r\n");
        // Method and target come from the space-split request line; missing pieces come back empty
        // from value().
        const QList<QByteArray> requestLine =
            head.left(lineEnd < 0 ? head.size() : lineEnd).split(' ');
        RecordedRequest request;
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        request.headers = parseHeaders(lineEnd < 0 ? QByteArray() : head.mid(lineEnd + 2));

        qsizetype consumed = end + 4;
        // Each chunk is a hex size line, with extensions after ";" ignored, followed by the data
        // and a CRLF; a zero-size chunk ends the body. For "5\r\nhello\r\n0\r\n\r\n" the body is
        // hello, and pos ends just after the final CRLF.
        if (request.header("transfer-encoding").toLower() == "chunked") {
            QByteArray body;
            qsizetype pos = consumed;
            bool complete = false;
            for (;;) {
                const qsizetype lineStop = buffer.indexOf("\r\n", pos);
                if (lineStop < 0)
                    break;
                bool ok = false;
                const qsizetype size = buffer.mid(pos, lineStop - pos)
                                           .split(';')
                                           .value(0)
                                           .trimmed()
                                           .toLongLong(&ok, 16);
                if (!ok)
                    break;
                // Stops when the chunk data or its trailing CRLF has not fully arrived yet.
                if (buffer.size() < lineStop + 2 + size + 2)
                    break;
                body += buffer.mid(lineStop + 2, size);
                pos = lineStop + 2 + size + 2;
                if (size == 0) {
                    complete = true;
                    break;
                }
            }
            // An incomplete or unparsable chunked body leaves the whole request in the buffer.
            if (!complete)
                break;
            request.body = body;
            consumed = pos;
        } else {
            // A missing Content-Length reads as 0, so a request without a body is complete right
            // after its headers.
            const qsizetype length = request.header("content-length").toLongLong();
            if (buffer.size() < consumed + length)
                break;
            request.body = buffer.mid(consumed, length);
            consumed += length;
        }
        // Bytes are removed only once the whole request has been parsed, so a partial request is
        // never half-consumed.
        buffer.remove(0, consumed);

        const QByteArray contentType = request.header("content-type");
        if (contentType.toLower().startsWith("multipart/"))
            request.parts = parseMultipart(contentType, request.body);
        recorded.append(request);
        Q_EMIT requestReceived(request);

        // Scripted replies are used up one per request, across all connections, in arrival order.
        const ScriptedReply reply = script.isEmpty() ? defaultReply : script.dequeue();
        if (reply.delayMs > 0) {
            // If the socket is deleted on disconnect before the timer fires, the guard turns null
            // and no answer is sent.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(reply.delayMs, this, [this, guard, reply] {
                if (guard)
                    answer(guard, reply);
            });
        } else {
            answer(socket, reply);
        }
    }
    socket->setProperty("buffer", buffer);
}

void FakeHttpServer::answer(QTcpSocket *socket, const ScriptedReply &reply)
{
    // drop resets the connection with no response; silent leaves it open with no response.
    if (reply.drop) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (reply.silent)
        return;
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto &header : reply.headers)
        out += header.first + ": " + header.second + "\r\n";
    // An endless reply has no Content-Length and is framed by closing the connection; its body is
    // streamed in 64 KiB blocks of "x".
    if (reply.endless) {
        out += "Connection: close\r\n\r\n";
        socket->write(out);
        // Refills whenever the client has taken most of what was sent, until it hangs up.
        auto refill = [socket] {
            // A new block is queued only while less than 64 KiB is waiting, so the client stays
            // supplied without the write buffer growing.
            if (socket->state() == QAbstractSocket::ConnectedState &&
                socket->bytesToWrite() < 64 * 1024)
                socket->write(QByteArray(64 * 1024, 'x'));
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, refill);
        refill();
        return;
    }
    // Normal replies carry Content-Length and keep-alive, so the client may reuse the connection,
    // which the buffer loop in onReadyRead supports.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    out += reply.body;
    socket->write(out);
    socket->flush();
}

QList<MultipartPart> FakeHttpServer::parseMultipart(const QByteArray &contentType,
                                                    const QByteArray &body)
{
    QList<MultipartPart> parts;
    const QByteArray boundary = parameter(contentType, "boundary");
    if (boundary.isEmpty())
        return parts;
    // Each part starts after a "--boundary" line, and a "--" right after the boundary marks the
    // closing delimiter. A part runs up to the CRLF before the next delimiter, and its headers end
    // at its first blank line.
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        // Without a further delimiter the part is unterminated and is not recorded.
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos, next - pos);
        const qsizetype headEnd = chunk.indexOf("\r\n\r\n");
        MultipartPart part;
        if (headEnd >= 0) {
            part.headers = parseHeaders(chunk.left(headEnd));
            part.body = chunk.mid(headEnd + 4);
        } else {
            part.headers = parseHeaders(chunk);
        }
        const QByteArray disposition = part.headers.value("content-disposition");
        part.name = parameter(disposition, "name");
        part.fileName = parameter(disposition, "filename");
        parts.append(part);
        // Resumes at the next delimiter itself, past the CRLF, so the loop head steps over it.
        pos = next + 2;
    }
    return parts;
}
