/*
 * Serves loopback HTTP for tests. onConnection() gives each accepted socket a buffer of its own
 * and waits until the header block and the declared body have both arrived. It then records the
 * parsed request and asks the handler for a CannedResponse. The reply is written whole, written
 * verbatim from raw, or trickled one byte at a time, optionally after a delay, and each reply ends
 * by closing the connection. Sockets delete themselves once disconnected, and the reply timers are
 * tied to the socket, so none of them outlives it.
 */
#include "testsupport/localhttpserver.h"

#include <QTcpSocket>
#include <QTimer>

namespace glimra::test {

LocalHttpServer::LocalHttpServer(Handler handler, quint16 port) : m_handler(std::move(handler))
{
    // Port 0 lets the system pick a free port, which port() then reports; a failed listen is only
    // visible through isListening() and errorString().
    m_server.listen(QHostAddress::LocalHost, port);
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
}

LocalHttpServer::~LocalHttpServer() { m_server.close(); }

QByteArray LocalHttpServer::baseUrl() const { return "http://127.0.0.1:" + QByteArray::number(port()); }

void LocalHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Shared with the readyRead lambda, so a request that arrives in several pieces builds up
        // across calls.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            ReceivedRequest req;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            // Header lines are split at LF and then trimmed, which also strips the CR of each
            // CRLF.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            req.method = first.value(0);
            req.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const int length = req.headers.value("content-length", "0").toInt();
            // Without a content-length header the length is 0, so a request is complete as soon as
            // its blank line has arrived.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            req.body = buffer->mid(headerEnd + 4, length);
            buffer->clear();
            m_requests << req;
            const CannedResponse res
                = m_handler ? m_handler(req) : CannedResponse { 404, "text/plain", "not found", 0 };
            auto reply = [socket, res] {
                if (!res.raw.isEmpty()) {
                    socket->write(res.raw);
                    socket->disconnectFromHost();
                    return;
                }
                // The reason phrase is a fixed word, and the header always tells the client the
                // connection will close.
                const QByteArray head = "HTTP/1.1 " + QByteArray::number(res.status)
                    + " X\r\nContent-Type: " + res.contentType
                    + "\r\nContent-Length: " + QByteArray::number(res.body.size()) + "\r\nConnection: close\r\n\r\n";
                if (res.trickleMs <= 0) {
                    socket->write(head + res.body);
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(head);
                auto *timer = new QTimer(socket);
                auto sent = std::make_shared<qsizetype>(0);
                QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = res.body] {
                    if (*sent >= body.size()) {
                        timer->stop();
                        socket->disconnectFromHost();
                        return;
                    }
                    // One byte per tick: a 5-byte body with trickleMs 100 takes five ticks to send
                    // and a sixth to close, about 600 ms in all.
                    socket->write(body.mid((*sent)++, 1));
                });
                timer->start(res.trickleMs);
            };
            // With the socket as the context, a delayed reply is dropped if the socket is deleted
            // first.
            if (res.delayMs > 0)
                QTimer::singleShot(res.delayMs, socket, reply);
            else
                reply();
        });
    }
}

} // namespace glimra::test
