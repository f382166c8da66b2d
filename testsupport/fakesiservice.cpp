/*
 * Runs a local HTTPS SOAP endpoint that stands in for the insurer's service. Accepted TLS
 * connections are buffered by onReadable until the headers and the Content-Length body are in.
 * handle then checks the HTTP layer, and readEnvelope and checkParameters check the envelope,
 * security header and parameters against a private table of operation shapes. answerOperation
 * builds the normal reply, with storeDocument validating and storing submitted invoices. send
 * writes either that reply or a scripted misbehaviour. Each request is appended to m_requests with
 * its rejection reason before requestReceived is emitted; serials, stored documents and queued
 * behaviours persist across connections.
 */
#include "testsupport/fakesiservice.h"

#include "foundation/kennitala.h"
#include "settings/settingkeys.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <memory>

namespace glimra::test {

namespace {
// Shorthand for the UTF-8 literals that hold non-ASCII letters.
QString u8(const char *s) { return QString::fromUtf8(s); }

// The fake's own copy of the contract: it must not borrow the client's, or a fault shared by
// both would pass unseen.
const QString kEnv = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEnv12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kTns = QStringLiteral("http://tlk.sjukra.is/");
const QString kSecext
    = QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
const QString kUtility
    = QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");
const QString kPasswordText
    = QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText");

// One operation's contract: params holds one type letter per entry of names, in the same order,
// and result names the element that wraps the reply fields.
struct OperationShape {
    const char *name;
    const char *params; // one letter per parameter: s string, i integer, d date-time
    QList<const char *> names;
    const char *result;
};
// Built once on first use; findOp hands out pointers into this static list, which is never
// modified afterwards.
const QList<OperationShape> &ops()
{
    static const QList<OperationShape> list = {
        { "fagreidsluskjal", "si", { "sendandi", "radnumer_greidslu" }, "FaGreidsluSkjalType" },
        { "vistaskjal", "siss", { "sendandi", "tegundskjals", "tegundvistunar", "skjal" }, "VistaSkjalType" },
        { "greidsluthatttaka", "sssdssissi",
            { "sendandi", "kennitala", "kennitala_laeknis", "dagsetning", "adgerdarnumer", "gjaldlidur", "verdlaeknis",
                "svaedi", "flotur", "fjoldi" },
            "GreidsluThatttakaType" },
        { "fagreidsluyfirlit", "ssdd", { "sendandi", "kerfi", "dagsfra", "dagstil" }, "FaGreidsluYfirlitType" },
        { "profun", "s", { "sendandi" }, "SvarType" },
        { "stadfestaskjal", "sis", { "sendandi", "tegundskjals", "skjal" }, "SvarType" },
        { "faskjolgreidslu", "si", { "sendandi", "radnumer_greidslu" }, "FaSkjolGreidsluType" },
    };
    return list;
}
// Linear search by exact, case-sensitive name; an unknown operation gives nullptr.
const OperationShape *findOp(const QString &name)
{
    for (const OperationShape &op : ops())
        if (name == QLatin1String(op.name))
            return &op;
    return nullptr;
}

// A minimal element tree: text concatenates all character data directly inside the element, and
// children keep document order.
struct Node {
    QString ns, name, text;
    QXmlStreamAttributes attributes;
    QList<Node> children;
};

// Reads XML refusing a document type declaration, entity references and processing instructions.
bool parseXml(const QByteArray &xml, Node *root, QString *why)
{
    // Builds the tree with a stack of open elements. A start tag pushes a node, and an end tag
    // pops it into its parent's children; popping the last one yields the root.
    QXmlStreamReader r(xml);
    QList<Node> stack;
    bool done = false;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        // Parsing stops at the first forbidden token, so nothing after a DOCTYPE, entity reference
        // or processing instruction is read.
        case QXmlStreamReader::DTD:
            *why = QStringLiteral("DOCTYPE is not allowed");
            return false;
        case QXmlStreamReader::EntityReference:
            *why = QStringLiteral("entity reference is not allowed");
            return false;
        case QXmlStreamReader::ProcessingInstruction:
            *why = QStringLiteral("processing instruction is not allowed");
            return false;
        case QXmlStreamReader::StartElement: {
            Node n;
            n.ns = r.namespaceUri().toString();
            n.name = r.name().toString();
            n.attributes = r.attributes();
            stack.push_back(n);
            break;
        }
        case QXmlStreamReader::EndElement: {
            Node n = stack.takeLast();
            // An empty stack after the pop means the document element has just closed.
            if (stack.isEmpty()) {
                *root = n;
                done = true;
            } else {
                stack.back().children.push_back(n);
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Character data outside the document element, such as whitespace before it, is
            // dropped.
            if (!stack.isEmpty())
                stack.back().text += r.text();
            break;
        default:
            break;
        }
    }
    // Reader errors, such as malformed or truncated XML, take precedence. Without a closed
    // document element, as with an empty body, a reason is still set and false returned.
    if (r.hasError()) {
        *why = r.errorString();
        return false;
    }
    if (!done)
        *why = QStringLiteral("no document element");
    return done;
}

// Matches namespace URI and local name exactly; an unprefixed attribute has an empty namespace. An
// absent attribute yields an empty string, the same as an empty value.
QString attribute(const Node &n, const QString &ns, const QString &name)
{
    for (const QXmlStreamAttribute &a : n.attributes)
        if (a.namespaceUri() == ns && a.name() == name)
            return a.value().toString();
    return {};
}

// The pattern admits only an optional minus and digits, so "+5" and " 5" fail. toInt then rejects
// values beyond int, so "3000000000" matches the pattern but is refused.
bool isInt(const QString &t)
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+$"));
    if (!re.match(t).hasMatch())
        return false;
    bool ok = false;
    t.toInt(&ok);
    return ok;
}
// Requires exactly yyyy-mm-ddThh:mm:ss with no fraction or zone, and a real calendar time:
// "2024-02-30T10:00:00" matches the pattern but fails the ISO parse.
bool isLocalDateTime(const QString &t)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}$"));
    return re.match(t).hasMatch() && QDateTime::fromString(t, Qt::ISODate).isValid();
}
// Only the form is checked: exactly ten ASCII digits, no separators.
bool isKennitala(const QString &t)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{10}$"));
    return re.match(t).hasMatch();
}

// Reason phrases for status lines; any other code gets the generic word "Status".
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// A reply element: a leaf writes value, while a structure writes its children and ignores value.
struct Field {
    QString name;
    QString value;
    QList<Field> children; // a structure (an entry of an array) when not empty
};

// Recursive, in list order; no namespace is given, so the reply's inner elements are written
// unqualified.
void writeField(QXmlStreamWriter &w, const Field &f)
{
    w.writeStartElement(f.name);
    if (f.children.isEmpty())
        w.writeCharacters(f.value);
    for (const Field &c : f.children)
        writeField(w, c);
    w.writeEndElement();
}

// The invoice document's layout: the header elements in order (the credit reference may follow
// the number) and each item's elements in order.
const QStringList kHeader = { "numer_reiknings", "kennitala_vinnustadar", "heiti_vinnustadar",
    "kennitala_eiganda_reiknings", "heiti_eiganda_reiknings", "kennitala_tannlaeknis", "heiti_tannlaeknis",
    "kennitala_sjuklings", "nafn_sjuklings", "dags_reiknings", "profunarreikningur", "gjaldlidafaerslur" };
// Each item must contain exactly these elements, in this order.
const QStringList kItem = { "numer_gjaldlidafaerslu", "dags_verks", "adgerdarnumer", "gjaldlidur", "heiti_gjaldlidar",
    "fjoldi", "svaedi", "flotur", "stada_sjuklings_kodi", "endurgreidsluhlutfall_si", "gjaldskrarverd_si",
    "endurgreidsla_si", "verd_laeknis" };
// The item elements that storeDocument requires to pass isInt.
const QStringList kItemNumbers = { "numer_gjaldlidafaerslu", "fjoldi", "endurgreidsluhlutfall_si", "gjaldskrarverd_si",
    "endurgreidsla_si", "verd_laeknis" };

// line is 0 for a header or document-wide error, otherwise the 1-based item number.
struct DocumentError {
    int line;
    QString text;
};
} // namespace

QString FakeSiService::trialNotice()
{
    return u8("Innsendur reikningur er prófunarreikningur og var ekki vistaður í kerfum SÍ.");
}

QString FakeSiService::authenticationFailed() { return u8("Auðkenning mistókst: einkenni eða leyniorð er rangt."); }

// Uses the shared local test certificates and port 0, so the system picks a free port, which
// port() then reports.
FakeSiService::FakeSiService(QObject *parent) : QObject(parent), m_certificates(localTestCertificates()) { start(0); }

FakeSiService::FakeSiService(const TestCertificates &certificates, quint16 port, QObject *parent)
    : QObject(parent), m_certificates(certificates)
{
    start(port);
}

// Connections kept open by NoAnswer are aborted here; QPointer skips any socket already deleted.
FakeSiService::~FakeSiService()
{
    for (const QPointer<QSslSocket> &s : std::as_const(m_silent))
        if (s)
            s->abort();
}

// Any failure leaves m_server null or not listening and records the reason in m_error, so
// isListening() returns false.
void FakeSiService::start(quint16 port)
{
    if (!m_certificates.ok()) {
        m_error = m_certificates.error;
        return;
    }
    QFile cert(m_certificates.certificateFile), key(m_certificates.keyFile);
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read the service's certificate or key");
        return;
    }
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
    // The key file must hold an elliptic-curve key in PEM form.
    conf.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem));
    conf.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
    m_server = new QSslServer(this);
    m_server->setSslConfiguration(conf);
    // QSslServer offers a connection as pending once its TLS handshake has finished, so onPending
    // gets sockets ready for decrypted reads.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeSiService::onPending);
    if (!m_server->listen(QHostAddress::LocalHost, port))
        m_error = m_server->errorString();
}

bool FakeSiService::isListening() const { return m_server && m_server->isListening(); }
quint16 FakeSiService::port() const { return m_server ? m_server->serverPort() : 0; }
QString FakeSiService::address() const { return QStringLiteral("https://127.0.0.1:%1/tlk").arg(port()); }

void FakeSiService::setCredentials(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

void FakeSiService::onPending()
{
    // Drains every pending connection in one call; a socket that is not a QSslSocket is discarded.
    while (QTcpSocket *tcp = m_server->nextPendingConnection()) {
        auto *socket = qobject_cast<QSslSocket *>(tcp);
        if (!socket) {
            tcp->deleteLater();
            continue;
        }
        // Per-socket state lives in dynamic properties. glimraBuffer holds the bytes received so
        // far, and glimraDone marks that the one request has been taken.
        socket->setProperty("glimraBuffer", QByteArray());
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes may have arrived before readyRead was connected, so the socket is read once right
        // away.
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadable(socket); });
        if (socket->bytesAvailable() > 0)
            onReadable(socket);
    }
}

void FakeSiService::onReadable(QSslSocket *socket)
{
    // One request per connection: after it is answered or rejected, further bytes are read and
    // thrown away.
    if (socket->property("glimraDone").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property("glimraBuffer").toByteArray() + socket->readAll();
    socket->setProperty("glimraBuffer", buffer);
    // Waits for the blank line that ends the headers; until it arrives the bytes stay buffered.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    FakeSiRequest req;
    // Splits on \n and trims, so CRLF endings are tolerated. Method and path are the first two
    // space-separated words of the request line, and header names are lowercased.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    bool lengthOk = false;
    const qlonglong length = req.headers.value("content-length").toLongLong(&lengthOk);
    // A missing or non-numeric length gets 411, and a negative length or one over 16 MiB gets 413.
    // For example, "Content-Length: 20000000" parses but exceeds 16777216, so it gets 413. The
    // request is recorded without being handled.
    if (!lengthOk || length < 0 || length > 16 * 1024 * 1024) {
        socket->setProperty("glimraDone", true);
        req.rejection = QStringLiteral("no usable Content-Length");
        m_requests << req;
        send(socket, FakeSiBehaviour::httpError(lengthOk ? 413 : 411), {});
        return;
    }
    // The body is complete once the buffer holds the headers, the four-byte blank line and length
    // further bytes; anything beyond that is ignored.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    req.body = buffer.mid(headerEnd + 4, length);
    socket->setProperty("glimraDone", true);
    socket->setProperty("glimraBuffer", QByteArray());
    handle(socket, req);
}

void FakeSiService::handle(QSslSocket *socket, FakeSiRequest request)
{
    // A queued behaviour is used for exactly this request and overrides the standing one.
    FakeSiBehaviour behaviour = m_behaviour;
    bool queued = false;
    if (!m_next.empty()) {
        behaviour = m_next.front();
        m_next.pop_front();
        queued = true;
    }
    Answer normal;
    // The checks run in order and the first failure decides: method, path, content type,
    // SOAPAction, then the envelope.
    if (request.method != "POST") {
        request.rejection = QStringLiteral("method ") + QString::fromLatin1(request.method);
        normal = { 405, "text/plain", "POST only" };
    } else if (request.path != "/tlk") {
        request.rejection = QStringLiteral("path ") + QString::fromLatin1(request.path);
        normal = { 404, "text/plain", "no such service" };
    } else if (!request.headers.value("content-type").startsWith("text/xml")
        || !request.headers.value("content-type").toLower().contains("charset=utf-8")) {
        request.rejection
            = QStringLiteral("content type ") + QString::fromLatin1(request.headers.value("content-type"));
        normal = { 415, "text/plain", "text/xml; charset=utf-8 only" };
    } else if (!request.headers.contains("soapaction") || request.headers.value("soapaction") != "\"\"") {
        request.rejection = QStringLiteral("SOAPAction ") + QString::fromLatin1(request.headers.value("soapaction"));
        normal = fault(QStringLiteral("soap:Client"), QStringLiteral("SOAPAction must be \"\""));
    } else {
        request.rejection = readEnvelope(request);
        // Authentication failures are recognised by their reason text and get a fault carrying
        // error number 401.
        if (request.rejection == authenticationFailed())
            normal = fault(QStringLiteral("soap:Client"), authenticationFailed(), 401);
        else if (!request.rejection.isEmpty())
            normal = fault(QStringLiteral("soap:Client"), u8("Ógild beiðni: ") + request.rejection);
        else
            normal = answerOperation(request);
    }
    // The real behaviour applies only to an accepted vistaskjal whose document contains
    // profunarreikningur 0, and never to a request that used a queued behaviour.
    if (!queued && m_realBehaviour && request.operation == u"vistaskjal" && request.rejection.isEmpty()
        && request.params.value(QStringLiteral("skjal")).contains(QStringLiteral("<profunarreikningur>0</")))
        behaviour = *m_realBehaviour;
    // The request is recorded and announced before any delay, so a test sees it even while the
    // reply is held back.
    m_requests << request;
    emit requestReceived();
    if (behaviour.delayMs > 0) {
        // If the client disconnects during the delay, the socket is deleted and the guard drops
        // the reply.
        QPointer<QSslSocket> guard(socket);
        QTimer::singleShot(behaviour.delayMs, this, [this, guard, behaviour, normal] {
            if (guard)
                send(guard, behaviour, normal);
        });
        return;
    }
    send(socket, behaviour, normal);
}

// Turns the normal answer into bytes according to the behaviour. Normal, Fault, HttpError,
// MalformedXml and Raw fall through to a single response with Content-Length; the other kinds
// return early with their own framing or none.
void FakeSiService::send(QSslSocket *socket, const FakeSiBehaviour &b, const Answer &normal)
{
    Answer a = normal;
    switch (b.kind) {
    case FakeSiBehaviour::Normal:
        // A Normal behaviour given an answer whose status is 0 sends the behaviour's own status
        // with a small HTML body instead.
        if (a.status == 0)
            a = { b.status, "text/html", "<html><body>error</body></html>" };
        break;
    case FakeSiBehaviour::Fault:
        a = fault(b.faultCode, b.faultString, b.errorNumber);
        break;
    case FakeSiBehaviour::HttpError:
        a = { b.status, "text/html; charset=utf-8",
            "<html><head><title>" + QByteArray::number(b.status) + "</title></head><body><h1>"
                + QByteArray::number(b.status) + " " + reason(b.status) + "</h1></body></html>" };
        break;
    // The response and Envelope elements are left unclosed, so a strict parser fails on this body.
    case FakeSiBehaviour::MalformedXml:
        a = { 200, "text/xml; charset=utf-8",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><tlk:profunResponse "
            "xmlns:tlk=\"http://tlk.sjukra.is/\"><SvarType><radnumer_si>5</radnumer_si></SvarType></soap:Body>" };
        break;
    case FakeSiBehaviour::Raw:
        a = { b.status, b.contentType, b.body };
        break;
    case FakeSiBehaviour::NoAnswer:
        // The socket is kept open and unanswered until the client gives up or the service is
        // destroyed.
        m_silent << QPointer<QSslSocket>(socket);
        return;
    case FakeSiBehaviour::Close:
        socket->abort();
        return;
    case FakeSiBehaviour::Chunked: {
        // Sends an interim 100 Continue, then the answer in 7-byte chunks with a chunk extension
        // each, and a trailer. For example, a 20-byte body goes as chunks of 7, 7 and 6 bytes,
        // then the final 0 chunk.
        QByteArray out = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 " + QByteArray::number(a.status) + " "
            + reason(a.status) + "\r\nContent-Type: " + a.contentType
            + "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        for (qsizetype at = 0; at < a.body.size(); at += 7) {
            const QByteArray piece = a.body.mid(at, 7);
            out += QByteArray::number(piece.size(), 16) + ";x=1\r\n" + piece + "\r\n";
        }
        out += "0\r\nX-Trailer: 1\r\n\r\n";
        socket->write(out);
        socket->disconnectFromHost();
        return;
    }
    case FakeSiBehaviour::CutShort:
        // Declares the full length but sends only the first half, rounded down, then closes.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + a.contentType + "\r\nContent-Length: "
            + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body.left(a.body.size() / 2));
        socket->disconnectFromHost();
        return;
    case FakeSiBehaviour::HugeBody: {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n";
        // Without declareLength, the client can tell where the body ends only from the connection
        // closing.
        if (b.declareLength)
            head += "Content-Length: " + QByteArray::number(b.size) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        // Written as the connection takes it, so the fake never holds the whole body.
        auto left = std::make_shared<qint64>(b.size);
        auto chunk = std::make_shared<QByteArray>(QByteArray(64 * 1024, 'x'));
        QByteArray start = "<?xml version=\"1.0\"?><soap:Envelope "
                           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><p>";
        socket->write(start);
        *left -= start.size();
        auto more = [socket, left, chunk] {
            // Keeps under about 256 KiB queued, topping up whenever encrypted bytes are written,
            // and disconnects once the declared size has gone out; the XML is never closed.
            while (*left > 0 && socket->bytesToWrite() < 256 * 1024) {
                const qint64 n = qMin<qint64>(*left, chunk->size());
                socket->write(chunk->constData(), n);
                *left -= n;
            }
            if (*left <= 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
        more();
        return;
    }
    }
    // The common framing for an answer with a status line, length and body, closed after writing.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " " + reason(a.status)
        + "\r\nContent-Type: " + a.contentType + "\r\nContent-Length: " + QByteArray::number(a.body.size())
        + "\r\nConnection: close\r\n\r\n" + a.body;
    socket->write(out);
    socket->disconnectFromHost();
}

// Builds a SOAP 1.1 fault sent with HTTP status 500; with a number, a detail ServiceException
// carries it as errorNumber.
FakeSiService::Answer FakeSiService::fault(const QString &code, const QString &text, std::optional<int> number) const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(kEnv, QStringLiteral("S"));
    w.writeStartElement(kEnv, QStringLiteral("Envelope"));
    w.writeStartElement(kEnv, QStringLiteral("Body"));
    w.writeStartElement(kEnv, QStringLiteral("Fault"));
    // Declares the soap prefix for the envelope namespace on Fault, so that the prefix in a fault
    // code such as "soap:Client" is bound in scope.
    w.writeNamespace(kEnv, QStringLiteral("soap"));
    w.writeTextElement(QStringLiteral("faultcode"), code);
    w.writeTextElement(QStringLiteral("faultstring"), text);
    if (number) {
        w.writeStartElement(QStringLiteral("detail"));
        w.writeNamespace(kTns, QStringLiteral("ns2"));
        w.writeStartElement(kTns, QStringLiteral("ServiceException"));
        w.writeTextElement(QStringLiteral("errorNumber"), QString::number(*number));
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return { 500, "text/xml; charset=utf-8", out };
}

// Returns an empty string when the envelope is accepted, otherwise the first reason found. User,
// password, operation and parameters are filled in as far as checking got, so a rejected request
// still shows them.
QString FakeSiService::readEnvelope(FakeSiRequest &request) const
{
    Node root;
    QString why;
    if (!parseXml(request.body, &root, &why))
        return QStringLiteral("not well-formed XML: ") + why;
    // A SOAP 1.2 envelope gets a reason of its own rather than the generic one.
    if (root.ns == kEnv12)
        return QStringLiteral("SOAP 1.2 envelope; SOAP 1.1 expected");
    if (root.ns != kEnv || root.name != u"Envelope")
        return QStringLiteral("the document element is not a SOAP 1.1 Envelope");
    const Node *header = nullptr;
    const Node *body = nullptr;
    // Allows at most one Header, only before the Body, and exactly one Body; any other child, a
    // second Header or a Header after the Body is refused.
    for (const Node &c : root.children) {
        if (c.ns == kEnv && c.name == u"Header" && !header && !body)
            header = &c;
        else if (c.ns == kEnv && c.name == u"Body" && !body)
            body = &c;
        else
            return QStringLiteral("unexpected element in the envelope: {%1}%2").arg(c.ns, c.name);
    }
    if (!body)
        return QStringLiteral("no Body");

    // The security header.
    if (!header)
        return QStringLiteral("no Header: the Security header is missing");
    const Node *security = nullptr;
    for (const Node &c : header->children) {
        if (c.ns == kSecext && c.name == u"Security") {
            // Only Security in the secext namespace counts; other header entries are ignored, but
            // a second Security is refused.
            if (security)
                return QStringLiteral("more than one Security header");
            security = &c;
        }
    }
    if (!security)
        return QStringLiteral("the Security header is missing");
    if (attribute(*security, kEnv, QStringLiteral("mustUnderstand")) == u"1")
        return QStringLiteral("the Security header must not be marked mustUnderstand");
    if (security->children.size() != 1 || security->children[0].ns != kSecext
        || security->children[0].name != u"UsernameToken")
        return QStringLiteral("the Security header must hold exactly one UsernameToken (no Timestamp)");
    const Node &token = security->children[0];
    if (attribute(token, kUtility, QStringLiteral("Id")) != u"Einkenni")
        return QStringLiteral("the UsernameToken's wsu:Id must be \"Einkenni\"");
    if (token.children.size() != 2 || token.children[0].ns != kSecext || token.children[0].name != u"Username"
        || token.children[1].ns != kSecext || token.children[1].name != u"Password")
        return QStringLiteral("the UsernameToken must hold Username and then Password, and nothing else (no "
                              "Nonce, no Created)");
    const Node &password = token.children[1];
    // Type is read as an unqualified attribute of Password.
    if (attribute(password, QString(), QStringLiteral("Type")) != kPasswordText)
        return QStringLiteral("the Password's Type must be PasswordText");
    // Username and Password must contain no child elements; their text is taken as the
    // credentials.
    if (!token.children[0].children.isEmpty() || !password.children.isEmpty())
        return QStringLiteral("Username and Password hold text only");
    request.user = token.children[0].text;
    request.password = password.text;

    // The body.
    if (body->children.size() != 1)
        return QStringLiteral("the Body must hold one element");
    const Node &op = body->children[0];
    if (op.ns != kTns)
        return QStringLiteral("the operation's element is in namespace \"%1\", not \"%2\"").arg(op.ns, kTns);
    const OperationShape *shape = findOp(op.name);
    if (!shape)
        return QStringLiteral("no such operation: ") + op.name;
    request.operation = op.name;
    // Parameters are kept in document order; a repeated name shows up twice in paramNames, so the
    // order check in checkParameters then fails.
    for (const Node &p : op.children) {
        if (!p.ns.isEmpty())
            return QStringLiteral("the parameter %1 must be unqualified").arg(p.name);
        if (!p.children.isEmpty())
            return QStringLiteral("the parameter %1 must hold text only").arg(p.name);
        request.paramNames << p.name;
        request.params.insert(p.name, p.text);
    }
    // Credentials are compared only after the body's shape is accepted, so a malformed body
    // reports its shape error rather than an authentication failure.
    if (request.user != m_user || request.password != m_password)
        return authenticationFailed();
    return checkParameters(request);
}

QString FakeSiService::checkParameters(FakeSiRequest &request) const
{
    // Called only after readEnvelope found the operation, so shape is not null here.
    const OperationShape *shape = findOp(request.operation);
    QStringList expected;
    for (const char *n : shape->names)
        expected << QString::fromLatin1(n);
    // Names must match the contract exactly in count and order, so a missing, extra or reordered
    // parameter fails before any type check.
    if (request.paramNames != expected)
        return QStringLiteral("parameters %1; expected %2")
            .arg(request.paramNames.join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString v = request.params.value(expected[i]);
        // Type 's' is not checked; 'i' and 'd' go through isInt and isLocalDateTime.
        const char type = shape->params[i];
        if (type == 'i' && !isInt(v))
            return QStringLiteral("%1 is not an xs:int: \"%2\"").arg(expected[i], v);
        if (type == 'd' && !isLocalDateTime(v))
            return QStringLiteral("%1 is not a local date-time yyyy-mm-ddThh:mm:ss: \"%2\"").arg(expected[i], v);
    }
    // The sendandi parameter must equal the Username from the security header.
    if (request.params.value(QStringLiteral("sendandi")) != request.user)
        return QStringLiteral("sendandi differs from the Username of the security header");
    return {};
}

// Uses the age from Kt_age. An age from 0 to 17 gives BASA with endurgrhlutfall 100, and 18 to 66
// gives EALM with 0 plus an explanation. Any other result, including a negative one, gives a
// default-constructed value.
FakeSiParticipation FakeSiService::participationByAge(const QString &kennitala)
{
    FakeSiParticipation part;
    const int age = Kt_age(kennitala);
    if (age >= 0 && age < 18) {
        part.stada = QStringLiteral("BASA");
        part.stadalysing = QStringLiteral("Barn, sjúkratryggt");
        part.endurgrhlutfall = 100;
    } else if (age < 67) {
        part.stada = QStringLiteral("EALM");
        part.stadalysing = QStringLiteral("Almennur, sjúkratryggður");
        part.endurgrhlutfall = 0;
        part.skyring = QStringLiteral("Sjúklingur er sjúkratryggður.\nSÍ endurgreiðir ekki almennar aðgerðir.");
    }
    return part;
}

FakeSiService::Answer FakeSiService::answerOperation(FakeSiRequest &request)
{
    const QString op = request.operation;
    const OperationShape *shape = findOp(op);
    const auto p = [&](const char *name) { return request.params.value(QString::fromLatin1(name)); };
    QList<Field> fields;
    auto add = [&](const char *name, const QString &value) {
        fields.push_back({ QString::fromLatin1(name), value, {} });
    };
    auto num = [&](const char *name, qint64 value) { add(name, QString::number(value)); };
    // Every answered operation consumes one serial, whether or not its reply shows it.
    const int serial = m_nextSerial++;

    if (op == u"profun" || op == u"stadfestaskjal") {
        num("radnumer_si", serial);
    } else if (op == u"greidsluthatttaka") {
        // A participation set for this kennitala wins. Otherwise the age rule applies when
        // enabled, and the default participation when not.
        const FakeSiParticipation part = m_participation.value(
            p("kennitala"), m_answerByAge ? participationByAge(p("kennitala")) : m_defaultParticipation);
        // With adgerdarnumer STADA no price is looked up and reference stays 0.
        const bool status = p("adgerdarnumer") == u"STADA";
        // Quantity is at least 1, so a missing, zero or non-numeric fjoldi counts as one.
        const int quantity = qMax(1, p("fjoldi").toInt());
        int reference = 0;
        // reference comes from the first source found: the participation's fixed price times
        // quantity, then the fee table entry times quantity, then the verdlaeknis parameter once,
        // unmultiplied.
        if (!status) {
            if (part.referencePrice)
                reference = *part.referencePrice * quantity;
            else if (m_fees.contains(p("gjaldlidur")))
                reference = m_fees.value(p("gjaldlidur")) * quantity;
            else
                reference = p("verdlaeknis").toInt();
        }
        // A fixed payment wins; otherwise reference times endurgrhlutfall, divided by 100 with
        // truncation, in 64-bit arithmetic. For example, 12345 at 80 gives 987600 / 100 = 9876.
        const int payment = part.payment ? *part.payment : int(qint64(reference) * part.endurgrhlutfall / 100);
        // A participation not marked handled answers with radnumer_si 0 instead of the serial.
        num("radnumer_si", part.handled ? serial : 0);
        num("sjukratryggdur", part.sjukratryggdur);
        add("stada", part.stada);
        add("stadalysing", part.stadalysing);
        num("endurgrhlutfall_si", part.endurgrhlutfall);
        num("greidsluthatttokuverd", reference);
        num("greidsluthatttaka", payment);
        num("alag", part.alag);
        add("skyring_utreikninga", part.skyring);
    } else if (op == u"vistaskjal") {
        QList<QPair<QString, QString>> scalars;
        num("radnumer_si", serial);
        storeDocument(request, &scalars);
        for (const auto &s : std::as_const(scalars)) {
            if (s.first == u"villulisti") {
                // villulisti values pack line, code, kind and text joined by U+001F; here they are
                // unpacked into a structure.
                const QStringList parts = s.second.split(QChar(0x1F));
                fields.push_back({ s.first, QString(),
                    { { QStringLiteral("linuNumer"), parts.value(0), {} },
                        { QStringLiteral("villa"), parts.value(1), {} },
                        { QStringLiteral("tegundVillu"), parts.value(2), {} },
                        { QStringLiteral("villulysing"), parts.value(3), {} } } });
            } else {
                fields.push_back({ s.first, s.second, {} });
            }
        }
    } else if (op == u"fagreidsluskjal") {
        num("radnumer_si", serial);
        add("skraarnafn", QStringLiteral("greidsluskjal-%1.pdf").arg(p("radnumer_greidslu")));
        // The payment document is the Base64 of a short fixed text.
        add("greidsluskjal", QString::fromLatin1(QByteArray("%PDF-1.4 greidsluskjal").toBase64()));
    } else if (op == u"fagreidsluyfirlit") {
        num("radnumer_si", serial);
        fields.push_back({ QStringLiteral("greidslur"), QString(),
            { { QStringLiteral("linunumer"), QStringLiteral("1"), {} },
                { QStringLiteral("radnumer"), QString::number(serial), {} },
                { QStringLiteral("dagsetning"), p("dagsfra"), {} },
                { QStringLiteral("kennitala"), QStringLiteral("5002692529"), {} },
                { QStringLiteral("heiti"), u8("Endurgreiðsla SÍ"), {} },
                { QStringLiteral("greidsla"), QStringLiteral("12500"), {} },
                { QStringLiteral("kerfi"), p("kerfi"), {} } } });
    } else if (op == u"faskjolgreidslu") {
        num("radnumer_si", serial);
        int line = 1;
        // One skjol entry per stored document, numbered from 1, each with fjarhaed 0.
        for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it)
            fields.push_back({ QStringLiteral("skjol"), QString(),
                { { QStringLiteral("linunumer"), QString::number(line++), {} },
                    { QStringLiteral("skjalanumer_si"), QString::number(it.key()), {} },
                    { QStringLiteral("fjarhaed"), QStringLiteral("0"), {} } } });
    }

    // The fields are wrapped in the result type's element inside the operation's Response element
    // in the service namespace; everything inside it is unqualified.
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(kEnv, QStringLiteral("S"));
    w.writeStartElement(kEnv, QStringLiteral("Envelope"));
    w.writeStartElement(kEnv, QStringLiteral("Body"));
    w.writeNamespace(kTns, QStringLiteral("ns2"));
    w.writeStartElement(kTns, op + QStringLiteral("Response"));
    w.writeStartElement(QString::fromLatin1(shape->result));
    for (const Field &f : std::as_const(fields))
        writeField(w, f);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return { 200, "text/xml; charset=utf-8", out };
}

// Validates a submitted document and appends the reply fields to out as name/value pairs; only a
// valid, non-trial document is stored. Errors accumulate, so one reply can list several.
void FakeSiService::storeDocument(FakeSiRequest &request, QList<QPair<QString, QString>> *out)
{
    const QString text = request.params.value(QStringLiteral("skjal"));
    QList<DocumentError> errors;
    auto error = [&](int line, const QString &t) { errors.push_back({ line, t }); };
    auto entry = [](int line, int code, const QString &kind, const QString &t) {
        return QPair<QString, QString>(QStringLiteral("villulisti"),
            QString::number(line) + QChar(0x1F) + QString::number(code) + QChar(0x1F) + kind + QChar(0x1F) + t);
    };

    Node root;
    QString why;
    // trial starts true, so a document that cannot be read is never treated as real.
    bool trial = true;
    QString reference;
    // Only document type 201 and storage type S are accepted. These errors join the others rather
    // than stopping the checks.
    if (request.params.value(QStringLiteral("tegundskjals")) != u"201")
        error(0, u8("Óþekkt tegund skjals: ") + request.params.value(QStringLiteral("tegundskjals")));
    if (request.params.value(QStringLiteral("tegundvistunar")) != u"S")
        error(0, u8("Óþekkt tegund vistunar: ") + request.params.value(QStringLiteral("tegundvistunar")));
    if (!parseXml(text.toUtf8(), &root, &why)) {
        error(0, u8("Skjalið er ekki gilt XML: ") + why);
    } else if (!root.ns.isEmpty() || root.name != u"TLK_reikningur") {
        error(0, u8("Skjalið er ekki TLK_reikningur"));
    } else {
        QStringList names;
        QMap<QString, const Node *> byName;
        for (const Node &c : root.children) {
            names << c.name;
            byName.insert(c.name, &c);
        }
        QStringList expected = kHeader;
        // The credit reference is accepted only as the second element, right after
        // numer_reiknings.
        if (byName.contains(QStringLiteral("tilvisun_bakfaerslu")))
            expected.insert(1, QStringLiteral("tilvisun_bakfaerslu"));
        // A missing, extra or misordered header element gives a single error listing the names
        // received.
        if (names != expected)
            error(0, u8("Röð eða heiti reita í haus: ") + names.join(QLatin1Char(',')));
        const auto value = [&](const char *name) {
            const Node *n = byName.value(QString::fromLatin1(name));
            return n ? n->text : QString();
        };
        for (const char *kt :
            { "kennitala_vinnustadar", "kennitala_eiganda_reiknings", "kennitala_tannlaeknis", "kennitala_sjuklings" })
            if (!isKennitala(value(kt)))
                error(0, u8("Ógild kennitala í %1: %2").arg(QString::fromLatin1(kt), value(kt)));
        if (!QDate::fromString(value("dags_reiknings"), QStringLiteral("yyyy-MM-dd")).isValid())
            error(0, u8("Ógild dagsetning reiknings: ") + value("dags_reiknings"));
        if (value("profunarreikningur") != u"0" && value("profunarreikningur") != u"1")
            error(0, u8("Ógilt gildi í profunarreikningur: ") + value("profunarreikningur"));
        // Anything other than exactly 0 counts as a trial, even a value already reported as
        // invalid.
        trial = value("profunarreikningur") != u"0";
        reference = value("tilvisun_bakfaerslu");
        // A credit note must point at a number this service stored earlier; a non-numeric
        // reference converts to 0.
        if (byName.contains(QStringLiteral("tilvisun_bakfaerslu")) && !m_stored.contains(reference.toInt()))
            error(0, u8("Bakfærður reikningur finnst ekki: ") + reference);
        const Node *items = byName.value(QStringLiteral("gjaldlidafaerslur"));
        if (!items || items->children.isEmpty())
            error(0, u8("Engar gjaldliðafærslur"));
        int line = 0;
        // Items are numbered from 1 in order whatever their element name. A malformed item is
        // reported once and its other checks are skipped.
        for (const Node &item : items ? items->children : QList<Node>()) {
            ++line;
            QStringList itemNames;
            QMap<QString, QString> v;
            for (const Node &c : item.children) {
                itemNames << c.name;
                v.insert(c.name, c.text);
            }
            if (item.name != u"gjaldlidafaersla" || itemNames != kItem) {
                error(line, u8("Röð eða heiti reita í gjaldliðafærslu: ") + itemNames.join(QLatin1Char(',')));
                continue;
            }
            for (const QString &n : kItemNumbers)
                if (!isInt(v.value(n)))
                    error(line, u8("Ógild tala í %1: %2").arg(n, v.value(n)));
            if (!QDate::fromString(v.value(QStringLiteral("dags_verks")), QStringLiteral("yyyy-MM-dd")).isValid())
                error(line, u8("Ógild dagsetning verks: ") + v.value(QStringLiteral("dags_verks")));
            if (v.value(QStringLiteral("gjaldlidur")).isEmpty())
                error(line, u8("Gjaldlið vantar"));
        }
    }

    // The outcome follows a fixed precedence: validation errors, then scripted refusals, then the
    // trial reply, and only then storage.
    if (!errors.isEmpty()) {
        out->push_back({ QStringLiteral("tokst"), QStringLiteral("0") });
        out->push_back({ QStringLiteral("villulysing"), u8("Villa við vistun skjals.") });
        for (const DocumentError &e : std::as_const(errors))
            out->push_back(entry(e.line, 1, QStringLiteral("s201_reikn_villa"), e.text));
        return;
    }
    // Scripted refusals apply only to documents that passed validation, taking the trial or the
    // real list according to the document.
    if (const QList<Refusal> &refusal = trial ? m_trialErrors : m_realErrors; !refusal.isEmpty()) {
        out->push_back({ QStringLiteral("tokst"), QStringLiteral("0") });
        out->push_back({ QStringLiteral("villulysing"), u8("Villa við vistun skjals.") });
        for (const Refusal &e : refusal)
            out->push_back(entry(e.line, 1, e.kind, e.text));
        return;
    }
    // A trial is answered as not stored, with the trial notice as a code-0 entry. When enabled,
    // the storage notice's default setting code is appended to the description.
    if (trial) {
        out->push_back({ QStringLiteral("tokst"), QStringLiteral("0") });
        // The storage notice of a trial is its code in the answer's text.
        out->push_back({ QStringLiteral("villulysing"),
            u8("Villa við vistun skjals.")
                + (m_trialStorageNotice ? QLatin1Char(' ') + settingDefault(SettingKey::Options_SI_geymsla)
                                        : QString()) });
        out->push_back(entry(0, 0, QStringLiteral("s201_reikn_profun"), trialNotice()));
        return;
    }
    // Numbers rise from m_nextDocument. The stored text is what faskjolgreidslu lists and what
    // credit references are checked against.
    const int number = m_nextDocument++;
    m_stored.insert(number, text);
    out->push_back({ QStringLiteral("tokst"), QStringLiteral("1") });
    out->push_back({ QStringLiteral("skjalanumer_si"), QString::number(number) });
    // The storage notice entry follows a successful store only when m_storageNotice is set.
    if (m_storageNotice)
        // The service's code of the notice, the one the program's setting looks for by default.
        out->push_back(entry(0, 0, settingDefault(SettingKey::Options_SI_geymsla), u8("Reikningur settur í geymslu.")));
}

} // namespace glimra::test
