/*
 * Plays the gateway's side of one send request. answer() takes a request that the local server has
 * already parsed and reads the account, number and text from its query. It records the result as a
 * FakeSms in m_messages and returns the canned reply picked by the account check and the mode for
 * that number. When built with listen, the owned LocalHttpServer routes every request to answer();
 * without it, tests call answer() themselves. messages() and taken() read the same list, so
 * clear() resets both, while the message id keeps rising.
 */
#include "testsupport/fakesmsgateway.h"

#include "foundation/ansi.h"

#include <QUrl>

namespace glimra::test {

FakeSmsGateway::FakeSmsGateway(bool listen)
{
    if (listen)
        m_server = std::make_unique<LocalHttpServer>([this](const ReceivedRequest &r) { return answer(r); });
}

FakeSmsGateway::~FakeSmsGateway() = default;

QList<FakeSms> FakeSmsGateway::taken() const
{
    QList<FakeSms> out;
    for (const FakeSms &m : m_messages)
        if (m.taken)
            out.append(m);
    return out;
}

// Empty when there is no server of its own, so serviceUrl() then needs a base passed in.
QString FakeSmsGateway::baseUrl() const { return m_server ? QString::fromLatin1(m_server->baseUrl()) : QString(); }

QString FakeSmsGateway::serviceUrl(const QString &base) const
{
    // Only the account is percent-encoded here; #PHONE and #TEXT stay in the query as literal
    // markers.
    return (base.isEmpty() ? baseUrl() : base) + QString::fromLatin1(kPath)
        + QStringLiteral("?user=%1&pass=%2&to=#PHONE&text=#TEXT")
              .arg(QString::fromLatin1(QUrl::toPercentEncoding(user)),
                  QString::fromLatin1(QUrl::toPercentEncoding(pass)));
}

CannedResponse FakeSmsGateway::answer(const ReceivedRequest &request)
{
    const qsizetype q = request.path.indexOf('?');
    const QByteArray path = q < 0 ? request.path : request.path.left(q);
    // Requests for any other path get a 404 and are not recorded in m_messages.
    if (path != kPath)
        return { 404, "text/plain; charset=utf-8", "Not found" };
    FakeSms sms;
    // The query as a gateway reads it: items split at "&", each value percent-decoded (the
    // message text from Windows-1252).
    const QList<QByteArray> items = q < 0 ? QList<QByteArray>() : request.path.mid(q + 1).split('&');
    for (const QByteArray &item : items) {
        const qsizetype eq = item.indexOf('=');
        const QByteArray key = eq < 0 ? item : item.left(eq);
        const QByteArray raw = eq < 0 ? QByteArray() : item.mid(eq + 1);
        const QByteArray value = QByteArray::fromPercentEncoding(raw);
        if (key == "user")
            sms.user = QString::fromUtf8(value);
        else if (key == "pass")
            sms.pass = QString::fromUtf8(value);
        else if (key == "to")
            sms.to = QString::fromLatin1(value);
        else if (key == "text") {
            sms.text = fromAnsi(value);
            sms.rawText = raw;
        }
    }
    CannedResponse r;
    if (request.method != "GET") {
        r = { 405, "text/plain; charset=utf-8", "Method not allowed" };
    } else if (sms.user != user || sms.pass != pass) {
        // Account and missing-field refusals still go out as HTTP 200; the refusal is in the
        // leading code of the body.
        r.body = QStringLiteral("9 Rangt notandanafn eða lykilorð").toUtf8();
    } else if (sms.to.isEmpty() || sms.text.isEmpty()) {
        r.body = QStringLiteral("4 Símanúmer eða texta vantar").toUtf8();
    } else {
        // A number listed in byNumber overrides the gateway-wide mode, so one number can be
        // refused while all others are taken.
        switch (byNumber.value(sms.to, mode)) {
        case Mode::Ok:
            sms.taken = true;
            // Ids start at 1000 and keep rising across clear(), so the first accepted message is
            // answered "0 1000" and a CRLF.
            r.body = "0 " + QByteArray::number(m_nextId++) + "\r\n";
            break;
        case Mode::ErrorText:
            r.body = errorText.toUtf8() + "\r\n";
            break;
        case Mode::HttpError:
            r = { 500, "text/plain; charset=utf-8", "Innri villa í SMS-gátt" };
            break;
        case Mode::NoAnswer:
            sms.taken = true; // it went out; the answer is what never comes
            r.delayMs = noAnswerDelayMs;
            r.body = "0 seint\r\n";
            break;
        }
    }
    m_messages.append(sms);
    if (onMessage)
        onMessage(sms);
    return r;
}

} // namespace glimra::test
