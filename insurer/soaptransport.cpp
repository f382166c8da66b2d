/*
 * Posts one SOAP envelope over a TLS connection of its own and turns what comes back into an
 * HttpAnswer: the status, body and content type of a complete HTTP answer, or a message for the
 * user. post builds the request bytes and runs a local event loop. In that loop, socket signals
 * feed an AnswerParser and two timers bound the wait; the outcome is then chosen from the flags
 * the lambdas left behind. The free helpers check the address, show it without user info, decide
 * where extra authorities may be trusted, and word the certificate, network and time-out messages,
 * several of which the tests compare exactly.
 */
#include "insurer/soaptransport.h"

#include "foundation/texthelpers.h"
#include "insurer/soapenvelope.h"

#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

namespace glimra::soap {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }

// A call that is still running after this many time-outs ends too (a service that sends its answer
// a few bytes at a time would otherwise hold the program without end).
constexpr int kWholeCallTimeouts = 3;

// Maps one TLS verification error to a short phrase. The six trust-chain errors share one phrase,
// which is why post drops duplicate phrases when several errors arrive together; any error without
// a case falls back to Qt's own text.
QString certificateProblem(const QSslError &e, const QString &host)
{
    switch (e.error()) {
    case QSslError::HostNameMismatch:
        return u8("skilríkin eru ekki gefin út á vélarheitið %1").arg(host);
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return u8("skilríkin eru ekki frá traustum útgefanda");
    case QSslError::CertificateExpired:
        return u8("skilríkin eru útrunnin");
    case QSslError::CertificateNotYetValid:
        return u8("skilríkin eru ekki enn gild");
    case QSslError::CertificateRevoked:
        return u8("skilríkin hafa verið afturkölluð");
    default:
        return e.errorString();
    }
}

// Words a socket error with the shown address. sent tells a close after the request was written
// (the encrypted handler had run) apart from a close during the handshake, when nothing had been
// sent.
QString networkProblem(QAbstractSocket::SocketError error, const QString &qtText, const QString &address, bool sent)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return u8("Tenging við %1 var ekki samþykkt (engin þjónusta svarar þar).").arg(address);
    case QAbstractSocket::HostNotFoundError:
        return u8("Vélarheitið í slóðinni %1 fannst ekki. Athugið nettenginguna og slóð þjónustunnar.").arg(address);
    case QAbstractSocket::RemoteHostClosedError:
        return sent
            ? u8("Þjónustan á %1 lokaði tengingunni áður en svar barst. Beiðnin var ekki send aftur.").arg(address)
            : u8("Þjónustan á %1 lokaði tengingunni áður en örugg tenging komst á. Ekkert var sent.").arg(address);
    case QAbstractSocket::SslHandshakeFailedError:
        return u8("Ekki tókst að koma á öruggri tengingu við %1: %2").arg(address, qtText);
    default:
        return u8("Samskipti við %1 mistókust: %2").arg(address, qtText);
    }
}
} // namespace

QString displayAddress(const QUrl &url) { return url.toString(QUrl::RemoveUserInfo); }

// url.host() gives an IPv6 host without brackets, so "[::1]" parses as an address. A name such as
// "127.0.0.1.example" does not parse, so the null check makes it false without resolving anything.
bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The checks run in order and the first failure is returned: empty, then invalid, relative or
// without a host, then any scheme but https, compared without regard to case. An empty return
// means the address may be used.
QString checkServiceAddress(const QUrl &url)
{
    if (url.isEmpty())
        return u8("Slóð þjónustu SÍ hefur ekki verið skráð í stillingum.");
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return u8("Slóð þjónustu SÍ er ógild: %1").arg(displayAddress(url));
    if (url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0)
        return u8("Slóð þjónustu SÍ verður að byrja á https://, því leyniorðið fer með hverri beiðni og má aðeins "
                  "fara um dulkóðaða tengingu. Skráð slóð er %1")
            .arg(displayAddress(url));
    return {};
}

QString noAnswerText(int ms)
{
    // Rounds up to whole seconds: 1000 ms gives 1, 1001 ms gives 2 and 30000 ms gives 30, so a
    // part of a second is never shown as zero.
    const int seconds = (ms + 999) / 1000;
    return u8("Ekkert svar barst frá SÍ innan %1 %2.")
        .arg(seconds)
        .arg(Number_word(seconds, u8("sekúndu"), u8("sekúndna")));
}

QList<QSslCertificate> readAuthorities(const QString &pemFile, QString *error)
{
    // Whatever was read is returned even on failure. The message is written only when nothing was
    // read and a place for it was given, so an empty list with a null error pointer reports
    // nothing.
    const QList<QSslCertificate> list = QSslCertificate::fromPath(pemFile, QSsl::Pem);
    if (list.isEmpty() && error)
        *error = u8("Skilríki útgefanda í skránni %1 fundust ekki eða eru ólæsileg.").arg(pemFile);
    return list;
}

namespace {
// The answer as it arrives: the status line and headers, then the body as Content-Length, chunked
// transfer coding or the end of the connection delimits it.
class AnswerParser {
public:
    // limit bounds the body only; the head has its own bound, kMaxHead.
    explicit AnswerParser(qint64 limit) : m_limit(limit) {}

    // Takes more bytes; true when the whole answer is in.
    bool add(const QByteArray &bytes)
    {
        m_buffer += bytes;
        return parse();
    }
    // The connection ended: true when the answer is whole (a body that runs to the end of the
    // connection ends here).
    bool closed() const { return m_headDone && !m_chunked && m_length < 0; }
    bool tooLarge() const { return m_tooLarge; }
    bool malformed() const { return m_malformed; }
    bool headDone() const { return m_headDone; }
    int status() const { return m_status; }
    QByteArray header(const QByteArray &name) const { return m_headers.value(name); }
    // Without chunks the body is what remains in m_buffer after the head was cut off; with chunks
    // it is the decoded data gathered in m_body.
    QByteArray body() const { return m_chunked ? m_body : m_buffer; }

private:
    // True only when the answer is whole. With neither chunks nor Content-Length this never
    // returns true, and the end of the connection decides through closed(). A 204 or 304 answer
    // has m_length 0 and so completes as soon as its head is in.
    bool parse()
    {
        if (!m_headDone && !parseHead())
            return false;
        if (m_chunked)
            return parseChunks();
        // The body is bounded as it grows, which also covers an answer without Content-Length that
        // would run until the connection closes.
        if (m_buffer.size() > m_limit) {
            m_tooLarge = true;
            return false;
        }
        return m_length >= 0 && m_buffer.size() >= m_length;
    }

    // Loops because interim 1xx answers come before the real one in the same buffer; each pass
    // cuts one head off, its blank line included (end + 4).
    bool parseHead()
    {
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                // Without the blank line the head is not yet whole; once more than 64 KiB has come
                // without it, the answer is taken as not HTTP rather than waited on.
                if (m_buffer.size() > kMaxHead)
                    m_malformed = true;
                return false;
            }
            // Splits on LF alone; the CR left at each line end is removed by the trimmed() calls
            // below.
            const QList<QByteArray> lines = m_buffer.left(end).split('\n');
            m_buffer.remove(0, end + 4);
            const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
            bool ok = false;
            const int status = statusLine.value(1).toInt(&ok);
            // Example: "HTTP/1.1 200 OK" splits into "HTTP/1.1", "200" and "OK", giving status
            // 200; "HTTP/2 200" or a status of 1000 is malformed.
            if (!statusLine.value(0).startsWith("HTTP/1.") || !ok || status < 100 || status > 999) {
                m_malformed = true;
                return false;
            }
            if (status >= 100 && status < 200)
                continue; // an interim answer (100 Continue): the real one follows
            m_status = status;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // Header names are lower-cased for lookup, and a repeated header keeps its last
                // value because insert replaces. A line without a colon, or one that starts with
                // it, is skipped.
                if (colon > 0)
                    m_headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // Chunked coding takes precedence: a Content-Length beside it is not read.
            m_chunked = m_headers.value("transfer-encoding").toLower().contains("chunked");
            if (!m_chunked && m_headers.contains("content-length")) {
                m_length = m_headers.value("content-length").toLongLong(&ok);
                if (!ok || m_length < 0) {
                    m_malformed = true;
                    return false;
                }
                // A declared length above the limit is refused from the head alone, before any of
                // the body arrives.
                if (m_length > m_limit)
                    m_tooLarge = true;
            }
            if (m_status == 204 || m_status == 304)
                m_length = 0;
            m_headDone = true;
            return true;
        }
    }

    // Decodes as far as the buffer allows and resumes on the next add. Example:
    // "5\r\nhello\r\n0\r\n\r\n" sets m_chunkLeft to 7, copies the 5 data bytes and drops the CR
    // LF, then the zero size enters the trailer, whose empty line ends the answer.
    bool parseChunks()
    {
        for (;;) {
            if (m_inTrailer) {
                const qsizetype end = m_buffer.indexOf("\r\n");
                if (end < 0)
                    return false;
                m_buffer.remove(0, end + 2);
                if (end == 0)
                    return true; // the empty line after the last chunk
                continue;
            }
            if (m_chunkLeft == 0) {
                const qsizetype end = m_buffer.indexOf("\r\n");
                if (end < 0)
                    return false;
                bool ok = false;
                // The size is hexadecimal and any chunk extension after ';' is ignored, so
                // "1a;x=y" announces 26 bytes.
                const qint64 size = m_buffer.left(end).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    m_malformed = true;
                    return false;
                }
                m_buffer.remove(0, end + 2);
                if (size == 0) {
                    m_inTrailer = true;
                    continue;
                }
                // Checked before any of the chunk is read, so an oversized chunk is refused from
                // its size line.
                if (m_body.size() + size > m_limit) {
                    m_tooLarge = true;
                    return false;
                }
                m_chunkLeft = size + 2; // the chunk and its CR LF
            }
            // A chunk may arrive in pieces. take is the part of it that is at hand, and data
            // leaves out the closing CR LF, which counts in m_chunkLeft but is never copied.
            const qint64 take = qMin<qint64>(m_chunkLeft, m_buffer.size());
            if (take == 0)
                return false;
            const qint64 data = qMin<qint64>(take, m_chunkLeft - 2);
            if (data > 0)
                m_body += m_buffer.left(data);
            m_buffer.remove(0, take);
            m_chunkLeft -= take;
        }
    }

    static constexpr qsizetype kMaxHead = 64 * 1024;
    qint64 m_limit;
    QByteArray m_buffer, m_body;
    QHash<QByteArray, QByteArray> m_headers;
    int m_status = 0;
    // -1 when there is no Content-Length or the body is chunked; without chunks the body then ends
    // with the connection.
    qint64 m_length = -1;
    // Bytes still expected of the current chunk, its CR LF included; 0 means the next line is a
    // size line.
    qint64 m_chunkLeft = 0;
    bool m_headDone = false, m_chunked = false, m_inTrailer = false, m_tooLarge = false, m_malformed = false;
};
} // namespace

// HTTP/1.1 written here on a TLS socket rather than through QNetworkAccessManager: that one sends a
// request again when the connection closes before any answer, and a document sent twice is an
// invoice paid twice. Here every call is one request on one connection, never repeated.
HttpAnswer post(const HttpCall &call)
{
    HttpAnswer answer;
    answer.error = checkServiceAddress(call.url);
    if (!answer.error.isEmpty())
        return answer;
    const QString address = displayAddress(call.url);
    // A maxAnswerBytes of 0 or less selects the default limit; a time-out below 1 ms becomes 1.
    const qint64 limit = call.maxAnswerBytes > 0 ? call.maxAnswerBytes : kMaxAnswerBytes;
    const int timeout = qMax(1, call.timeoutMs);

    // The user info is cleared so that no name or password reaches the request line or the Host
    // header.
    QUrl target = call.url;
    target.setUserInfo(QString());
    QByteArray request = "POST " + target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.path().isEmpty())
        request += '/';
    // Content-Length is the envelope's byte count. Connection: close asks the server to end the
    // connection after its answer, which is what delimits an answer that has neither a length nor
    // chunks.
    request += " HTTP/1.1\r\nHost: " + target.authority(QUrl::FullyEncoded).toLatin1()
        + "\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \"\"\r\nAccept: text/xml\r\nContent-Length: "
        + QByteArray::number(call.envelope.size()) + "\r\nConnection: close\r\n\r\n" + call.envelope;

    QSslSocket socket;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setProtocol(QSsl::SecureProtocols);
    // The extra authorities are added only for a loopback host; any other host is verified against
    // the default configuration's authorities alone.
    if (!call.localAuthorities.isEmpty() && isLoopback(call.url))
        ssl.addCaCertificates(call.localAuthorities);
    socket.setSslConfiguration(ssl);

    AnswerParser parser(limit);
    QList<QSslError> sslErrors;
    // sent turns true once the handshake is done and the request is written. complete is set only
    // from the parser, never by a bare close.
    bool timedOut = false, complete = false, sent = false;
    QAbstractSocket::SocketError socketError = QAbstractSocket::UnknownSocketError;
    QString socketText;
    QEventLoop loop;
    QTimer idle, whole;
    idle.setSingleShot(true);
    whole.setSingleShot(true);
    const auto stopTimedOut = [&] {
        timedOut = true;
        loop.quit();
    };
    // Runs for each readyRead. The idle timer restarts whenever data came and the answer is not
    // yet whole, so a slow but steady answer is bounded only by the whole-call timer.
    const auto take = [&] {
        if (parser.add(socket.readAll()))
            complete = true;
        if (complete || parser.tooLarge() || parser.malformed())
            loop.quit();
        else
            idle.start(timeout);
    };
    QObject::connect(&idle, &QTimer::timeout, &loop, stopTimedOut);
    QObject::connect(&whole, &QTimer::timeout, &loop, stopTimedOut);
    QObject::connect(&socket, &QSslSocket::sslErrors, &loop, [&](const QList<QSslError> &errors) {
        sslErrors = errors; // never ignored: the handshake fails
    });
    QObject::connect(&socket, &QSslSocket::encrypted, &loop, [&] {
        sent = true;
        socket.write(request);
        idle.start(timeout);
    });
    // Writing progress also counts as activity, so sending a large request does not trip the idle
    // timer.
    QObject::connect(&socket, &QSslSocket::bytesWritten, &loop, [&] { idle.start(timeout); });
    QObject::connect(&socket, &QSslSocket::readyRead, &loop, take);
    // Bytes still buffered are parsed first, so an answer followed at once by the server's close
    // is not lost. A remote close after an answer that the close delimits counts as complete.
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        if (socket.bytesAvailable() > 0 && parser.add(socket.readAll()))
            complete = true;
        if (error == QAbstractSocket::RemoteHostClosedError && parser.closed())
            complete = true;
        socketError = error;
        socketText = socket.errorString();
        loop.quit();
    });
    QObject::connect(&socket, &QAbstractSocket::disconnected, &loop, [&] {
        if (socket.bytesAvailable() > 0 && parser.add(socket.readAll()))
            complete = true;
        if (parser.closed())
            complete = true;
        loop.quit();
    });
    // Example: a time-out of 3000 ms allows each wait 3000 ms and the whole call at most 9000 ms.
    idle.start(timeout);
    whole.start(timeout * kWholeCallTimeouts);
    socket.connectToHostEncrypted(target.host(), quint16(target.port(443)));
    // Only user input is held back; painting and timers keep running meanwhile, which a test
    // checks with a ticking timer.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    idle.stop();
    whole.stop();
    // What the closing says no longer counts: a time-out stays a time-out.
    QObject::disconnect(&socket, nullptr, nullptr, nullptr);
    // abort ends the connection at once without flushing; it comes after the disconnect, so its
    // signals reach none of the handlers above.
    socket.abort();
    request.fill('\0'); // it held the password

    // The outcome is chosen in this order: too large, complete, certificate failure, time-out, not
    // HTTP, then the socket error. A complete answer therefore wins over a later time-out, and the
    // certificate reasons are shown instead of the general handshake failure.
    if (parser.tooLarge()) {
        // Whole mebibytes: the default of 4 * 1024 * 1024 bytes shows as 4 MB.
        answer.error = u8("Svar SÍ er of stórt (meira en %1 MB) og var ekki lesið.").arg(limit / (1024 * 1024));
    } else if (complete) {
        answer.status = parser.status();
        answer.body = parser.body();
        answer.contentType = parser.header("content-type");
    } else if (!sslErrors.isEmpty()) {
        QStringList problems;
        for (const QSslError &e : std::as_const(sslErrors)) {
            // The URL's host is used, so a name mismatch names the host the user configured.
            const QString p = certificateProblem(e, call.url.host());
            if (!problems.contains(p))
                problems << p;
        }
        answer.error = u8("Skilríki þjónustunnar á %1 stóðust ekki prófun: %2. Ekkert var sent.")
                           .arg(address, problems.join(QStringLiteral("; ")));
    } else if (timedOut) {
        answer.timedOut = true;
        answer.error = noAnswerText(timeout) + u8(" (%1)").arg(address);
    } else if (parser.malformed()) {
        answer.error = u8("Þjónustan á %1 svaraði ekki á HTTP-formi.").arg(address);
    } else {
        answer.error = networkProblem(socketError, socketText, address, sent);
    }
    return answer;
}

} // namespace glimra::soap
