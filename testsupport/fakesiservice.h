#pragma once
// A local stand-in for the insurer's (SÍ) web service for dentists: HTTPS on 127.0.0.1 with a
// certificate authority of its own, speaking SOAP 1.1 as the real service does. It reads every
// request strictly and refuses, with a SOAP fault, what the real service would not take: another
// path, method or content type, a SOAP action other than "", a wrong envelope namespace, a
// missing or malformed WS-Security header (UsernameToken with wsu:Id "Einkenni", Username, then a
// PasswordText Password; no Timestamp, Nonce or Created), a wrong user or password, an unknown
// operation, parameters missing, extra, out of order, qualified or not of their type, and an
// invoice document that does not hold together.
//
// It answers all seven operations; the participation query from a table the test fills, the
// document submission as the insurer does (a trial is checked and not stored, a real invoice or
// credit note is stored and gets a document number). Told to, it answers the next request (or
// every request) with a SOAP fault with or without detail, an HTTP error, malformed XML, a huge
// body, a body of the test's own, a delay, a closed connection, or nothing at all.
//
// Tests and later parts (sending, credit notes, tariff tools) use it through this interface; the
// program fakesi runs it for the demo practice.
#include "testsupport/testcertificates.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <deque>
#include <optional>

class QSslServer;
class QSslSocket;
class QTcpSocket;

namespace glimra::test {

// One request as the fake read it.
struct FakeSiRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QString operation; // the body element's local name, when the envelope could be read
    QStringList paramNames; // the body element's children, in order
    QMap<QString, QString> params; // their texts
    QString user, password; // from the security header
    QString rejection; // why the fake refused the request (empty when it was taken)
};

// How the fake answers.
struct FakeSiBehaviour {
    enum Kind {
        Normal, // answer the operation
        Fault, // a SOAP fault (HTTP 500)
        HttpError, // an HTTP error status with an HTML body
        MalformedXml, // HTTP 200 with XML that is not well-formed
        HugeBody, // HTTP 200 with a body of `size` bytes
        Raw, // `status` with `body` as given
        NoAnswer, // keep the connection open and say nothing
        Close, // close the connection without an answer
        Chunked, // the normal answer after "100 Continue", in small chunks of the chunked coding
        CutShort, // the normal answer's first half, then the connection closed (Content-Length whole)
    };
    Kind kind = Normal;
    QString faultString;
    QString faultCode = QStringLiteral("soap:Server");
    std::optional<int> errorNumber; // detail ServiceException/errorNumber
    int status = 500;
    QByteArray body;
    QByteArray contentType = "text/xml; charset=utf-8";
    qint64 size = 0;
    bool declareLength = true; // HugeBody: send Content-Length (else the end is the connection's)
    int delayMs = 0; // wait before answering (any kind)

    static FakeSiBehaviour fault(const QString &text, std::optional<int> errorNumber = {})
    {
        FakeSiBehaviour b;
        b.kind = Fault;
        b.faultString = text;
        b.errorNumber = errorNumber;
        return b;
    }
    static FakeSiBehaviour httpError(int status)
    {
        FakeSiBehaviour b;
        b.kind = HttpError;
        b.status = status;
        return b;
    }
    static FakeSiBehaviour raw(const QByteArray &body, int status = 200)
    {
        FakeSiBehaviour b;
        b.kind = Raw;
        b.body = body;
        b.status = status;
        return b;
    }
    static FakeSiBehaviour huge(qint64 size, bool declareLength = true)
    {
        FakeSiBehaviour b;
        b.kind = HugeBody;
        b.size = size;
        b.declareLength = declareLength;
        return b;
    }
    static FakeSiBehaviour of(Kind kind)
    {
        FakeSiBehaviour b;
        b.kind = kind;
        return b;
    }
    static FakeSiBehaviour delayed(int ms)
    {
        FakeSiBehaviour b;
        b.delayMs = ms;
        return b;
    }
};

// The answer to a participation query for a patient.
struct FakeSiParticipation {
    bool handled = true; // false: radnumer_si 0
    int sjukratryggdur = 1;
    QString stada = QStringLiteral("ELLI");
    QString stadalysing = QStringLiteral("Ellilífeyrisþegi");
    int endurgrhlutfall = 50;
    std::optional<int> referencePrice; // per unit; none: the fee table, else the dentist's price
    std::optional<int> payment; // none: reference price x percent / 100
    int alag = 0;
    QString skyring = QStringLiteral("Sjúklingur er sjúkratryggður.\nEndurgreiðsla reiknuð skv. gjaldskrá.");
};

class FakeSiService : public QObject {
    Q_OBJECT
public:
    // With the shared test certificates for 127.0.0.1 and a free port.
    explicit FakeSiService(QObject *parent = nullptr);
    // With certificates of the caller's and a port (0: a free one).
    FakeSiService(const TestCertificates &certificates, quint16 port, QObject *parent = nullptr);
    ~FakeSiService() override;

    bool isListening() const;
    QString error() const { return m_error; }
    quint16 port() const;
    // https://127.0.0.1:PORT/tlk
    QString address() const;
    // The PEM file of the authority the client must trust.
    QString authorityFile() const { return m_certificates.authorityFile; }

    static QString defaultUser() { return QStringLiteral("tannsi"); }
    static QString defaultPassword() { return QStringLiteral("Leyndó-123"); }
    void setCredentials(const QString &user, const QString &password);

    void setBehaviour(const FakeSiBehaviour &behaviour) { m_behaviour = behaviour; }
    // The next request only (queued in order); then the standing behaviour again.
    void pushBehaviour(const FakeSiBehaviour &behaviour) { m_next.push_back(behaviour); }

    void setDefaultParticipation(const FakeSiParticipation &p) { m_defaultParticipation = p; }
    // For the demo practice: a patient without an answer of its own is answered by age (under 18 a
    // child, "BASA" 100 %; 67 and over "ELLI" 50 %; otherwise "EALM" 0 %) in place of the default.
    void setAnswerByAge(bool on) { m_answerByAge = on; }
    static FakeSiParticipation participationByAge(const QString &kennitala);
    void setParticipation(const QString &kennitala, const FakeSiParticipation &p) { m_participation[kennitala] = p; }
    // The insurer's reference price of a fee code, per unit.
    void setFeeReference(const QString &feeCode, int price) { m_fees[feeCode] = price; }
    // Whether a stored invoice's answer carries the storage notice (the code of Options/SI_geymsla).
    void setStorageNotice(bool on) { m_storageNotice = on; }
    // Whether a trial's answer carries the storage notice too (as the insurer's does when it would
    // put the invoice in storage).
    void setTrialStorageNotice(bool on) { m_trialStorageNotice = on; }
    // The insurer's refusal of a well-formed document: every trial (or every real submission)
    // answered with tokst 0 and these errors (each "kind = text" in the answer), until cleared with
    // an empty list. A trial may pass and the real submission still be refused.
    struct Refusal {
        QString kind; // tegundVillu, e.g. "s201_reikn_villa"
        QString text; // villulysing
        int line = 0;
    };
    void setTrialErrors(const QList<Refusal> &errors) { m_trialErrors = errors; }
    void setRealErrors(const QList<Refusal> &errors) { m_realErrors = errors; }
    // How the fake answers a real submission (a document that is not a trial) once it has stored
    // it, e.g. NoAnswer or a delay past the client's time-out: the insurer holds the invoice but
    // the sender never hears so. A queued pushBehaviour goes first.
    void setRealBehaviour(std::optional<FakeSiBehaviour> behaviour) { m_realBehaviour = std::move(behaviour); }

    const QList<FakeSiRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // The documents stored (real invoices and credit notes), by document number.
    const QMap<int, QString> &storedDocuments() const { return m_stored; }
    int nextDocumentNumber() const { return m_nextDocument; }
    void setNextDocumentNumber(int n) { m_nextDocument = n; }

    // The texts the fake answers with.
    static QString trialNotice(); // "Innsendur reikningur er prófunarreikningur ..."
    static QString authenticationFailed();

signals:
    void requestReceived();

private:
    struct Answer {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
    };
    void start(quint16 port);
    void onPending();
    void onReadable(QSslSocket *socket);
    void handle(QSslSocket *socket, FakeSiRequest request);
    void send(QSslSocket *socket, const FakeSiBehaviour &behaviour, const Answer &normal);
    Answer answerOperation(FakeSiRequest &request);
    Answer fault(const QString &code, const QString &text, std::optional<int> errorNumber = {}) const;
    QString readEnvelope(FakeSiRequest &request) const;
    QString checkParameters(FakeSiRequest &request) const;
    void storeDocument(FakeSiRequest &request, QList<QPair<QString, QString>> *fields);

    TestCertificates m_certificates;
    QSslServer *m_server = nullptr;
    QString m_error;
    QString m_user = defaultUser();
    QString m_password = defaultPassword();
    FakeSiBehaviour m_behaviour;
    std::deque<FakeSiBehaviour> m_next;
    FakeSiParticipation m_defaultParticipation;
    bool m_answerByAge = false;
    QMap<QString, FakeSiParticipation> m_participation;
    QMap<QString, int> m_fees;
    bool m_storageNotice = true;
    bool m_trialStorageNotice = false;
    QList<Refusal> m_trialErrors, m_realErrors;
    std::optional<FakeSiBehaviour> m_realBehaviour;
    QList<FakeSiRequest> m_requests;
    QMap<int, QString> m_stored;
    int m_nextSerial = 7001;
    int m_nextDocument = 500001;
    QList<QPointer<QSslSocket>> m_silent; // connections held open without an answer
};

} // namespace glimra::test
