#pragma once
// The HTTPS transport of the insurer's service: one HTTP/1.1 POST of a SOAP envelope on a TLS
// connection of its own, on the calling (window) thread with the window messages running
// meanwhile, so the program keeps painting.
//   - Only https:// addresses; the server's certificate and host name are verified against the
//     system's trust store. An extra certificate authority can be trusted for a service on this
//     machine only (the local test service of the tests and the demo practice); verification is
//     never switched off.
//   - The time-out (the insurer section's Timeout) covers connecting and every wait for data; when
//     it runs out the call ends with "no answer within N seconds".
//   - An answer larger than soap::kMaxAnswerBytes is cut off and refused.
//   - Redirections are not followed (the request carries the password).
//   - A request is sent once: a connection that closes before the answer is an error, never a
//     second sending (a document sent twice would be paid twice).
// Error texts name the address without any user part; the request is never put into a text.
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

namespace glimra::soap {

struct HttpCall {
    QUrl url;
    QByteArray envelope;
    int timeoutMs = 30000;
    qint64 maxAnswerBytes = 0; // 0: soap::kMaxAnswerBytes
    // Trusted besides the system's authorities, for a loopback address only.
    QList<QSslCertificate> localAuthorities;
};

struct HttpAnswer {
    int status = 0; // 0: no HTTP answer
    QByteArray body;
    QByteArray contentType;
    QString error; // set when no usable HTTP answer came (the message for the user)
    bool timedOut = false;
};

// The address as messages show it (no user name or password part).
QString displayAddress(const QUrl &url);
// Whether the host of the address is this machine (127.0.0.0/8, ::1, "localhost").
bool isLoopback(const QUrl &url);
// Refuses what is not an absolute https:// address with a host; the message says why.
QString checkServiceAddress(const QUrl &url);
// The message of a time-out after ms milliseconds: whole seconds, with the number's agreement.
QString noAnswerText(int ms);

// Sends the envelope and waits for the whole answer, the time-out or an error.
HttpAnswer post(const HttpCall &call);

// The certificates of a PEM file (the local authority setting); an error when none can be read.
QList<QSslCertificate> readAuthorities(const QString &pemFile, QString *error);

} // namespace glimra::soap
