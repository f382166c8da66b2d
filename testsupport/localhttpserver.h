#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of code that talks to outside services.
// The handler sees each request and gives the answer; requests are recorded.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <functional>

namespace glimra::test {

struct ReceivedRequest {
    QByteArray method;
    QByteArray path; // with the query
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct CannedResponse {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    int delayMs = 0; // wait before answering (for time-out tests)
    // When not empty, written as it stands instead of the answer made of the fields above (a cut
    // or otherwise broken answer), then the connection is closed.
    QByteArray raw {};
    // When above 0, the body is written one byte at a time with this pause between bytes (an
    // answer that trickles in); it goes on until the client gives up or the body ends.
    int trickleMs = 0;
};

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<CannedResponse(const ReceivedRequest &)>;
    // Listens on 127.0.0.1, on the given port or (0) on a free one.
    explicit LocalHttpServer(Handler handler = {}, quint16 port = 0);
    ~LocalHttpServer() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    bool isListening() const { return m_server.isListening(); }
    QString errorString() const { return m_server.errorString(); }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray baseUrl() const; // http://127.0.0.1:PORT
    const QList<ReceivedRequest> &requests() const { return m_requests; }

private:
    void onConnection();
    QTcpServer m_server;
    Handler m_handler;
    QList<ReceivedRequest> m_requests;
};

} // namespace glimra::test
