#include "insurer/soaptransport.h"

#include "foundation/texthelpers.h"
#include "insurer/soapenvelope.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

namespace glimra::soap {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }

// A call that is still running after this many time-outs ends too (a service that sends its answer
// a few bytes at a time would otherwise hold the program without end).
constexpr int kWholeCallTimeouts = 3;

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

QString networkProblem(QNetworkReply::NetworkError error, const QString &qtText, const QString &address)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return u8("Tenging við %1 var ekki samþykkt (engin þjónusta svarar þar).").arg(address);
    case QNetworkReply::HostNotFoundError:
        return u8("Vélarheitið í slóðinni %1 fannst ekki. Athugið nettenginguna og slóð þjónustunnar.").arg(address);
    case QNetworkReply::RemoteHostClosedError:
        return u8("Þjónustan á %1 lokaði tengingunni áður en svar barst.").arg(address);
    case QNetworkReply::SslHandshakeFailedError:
        return u8("Ekki tókst að koma á öruggri tengingu við %1: %2").arg(address, qtText);
    default:
        return u8("Samskipti við %1 mistókust: %2").arg(address, qtText);
    }
}
} // namespace

QString displayAddress(const QUrl &url) { return url.toString(QUrl::RemoveUserInfo); }

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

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
    const int seconds = (ms + 999) / 1000;
    return u8("Ekkert svar barst frá SÍ innan %1 %2.")
        .arg(seconds)
        .arg(Number_word(seconds, u8("sekúndu"), u8("sekúndna")));
}

QList<QSslCertificate> readAuthorities(const QString &pemFile, QString *error)
{
    const QList<QSslCertificate> list = QSslCertificate::fromPath(pemFile, QSsl::Pem);
    if (list.isEmpty() && error)
        *error = u8("Skilríki útgefanda í skránni %1 fundust ekki eða eru ólæsileg.").arg(pemFile);
    return list;
}

HttpAnswer post(const HttpCall &call)
{
    HttpAnswer answer;
    answer.error = checkServiceAddress(call.url);
    if (!answer.error.isEmpty())
        return answer;
    const QString address = displayAddress(call.url);
    const qint64 limit = call.maxAnswerBytes > 0 ? call.maxAnswerBytes : kMaxAnswerBytes;
    const int timeout = qMax(1, call.timeoutMs);

    QNetworkAccessManager manager;
    QNetworkRequest request(call.url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", "\"\"");
    request.setRawHeader("Accept", "text/xml");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setProtocol(QSsl::SecureProtocols);
    if (!call.localAuthorities.isEmpty() && isLoopback(call.url))
        ssl.addCaCertificates(call.localAuthorities);
    request.setSslConfiguration(ssl);

    QNetworkReply *reply = manager.post(request, call.envelope);
    QList<QSslError> sslErrors;
    bool timedOut = false;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer idle, whole;
    idle.setSingleShot(true);
    whole.setSingleShot(true);
    auto stop = [&](bool *flag) {
        *flag = true;
        reply->abort();
    };
    QObject::connect(&idle, &QTimer::timeout, reply, [&] { stop(&timedOut); });
    QObject::connect(&whole, &QTimer::timeout, reply, [&] { stop(&timedOut); });
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&](const QList<QSslError> &errors) {
        sslErrors = errors; // never ignored: the handshake fails
    });
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [&] { idle.start(timeout); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [&](qint64 sent, qint64) {
        if (sent > 0)
            idle.start(timeout);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            stop(&tooLarge);
        else
            idle.start(timeout);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        if (received > limit)
            stop(&tooLarge);
        else if (received > 0)
            idle.start(timeout);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start(timeout);
    whole.start(timeout * kWholeCallTimeouts);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    idle.stop();
    whole.stop();

    if (tooLarge) {
        answer.error = u8("Svar SÍ er of stórt (meira en %1 MB) og var ekki lesið.").arg(limit / (1024 * 1024));
    } else if (timedOut) {
        answer.timedOut = true;
        answer.error = noAnswerText(timeout) + u8(" (%1)").arg(address);
    } else if (!sslErrors.isEmpty()) {
        QStringList problems;
        for (const QSslError &e : std::as_const(sslErrors)) {
            const QString p = certificateProblem(e, call.url.host());
            if (!problems.contains(p))
                problems << p;
        }
        answer.error = u8("Skilríki þjónustunnar á %1 stóðust ekki prófun: %2. Ekkert var sent.")
                           .arg(address, problems.join(QStringLiteral("; ")));
    } else {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (answer.status == 0) {
            answer.error = reply->error() == QNetworkReply::TimeoutError
                ? noAnswerText(timeout) + u8(" (%1)").arg(address)
                : networkProblem(reply->error(), reply->errorString(), address);
            answer.timedOut = reply->error() == QNetworkReply::TimeoutError;
        } else {
            answer.body = reply->readAll();
            answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
            if (answer.body.size() > limit) {
                answer.body.clear();
                answer.error = u8("Svar SÍ er of stórt (meira en %1 MB) og var ekki lesið.").arg(limit / (1024 * 1024));
            }
        }
    }
    delete reply;
    return answer;
}

} // namespace glimra::soap
