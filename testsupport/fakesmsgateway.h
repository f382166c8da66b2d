#pragma once
// A local stand-in for the SMS gateway: GET /sms/send.php?user=..&pass=..&to=..&text=.. on
// 127.0.0.1. The text arrives percent-encoded in Windows-1252, as the program sends it. It checks
// the account, records every request and answers, per number or for all: "0" and a message id
// (taken), an error text (refused), an HTTP error, or nothing at all (the client times out).
// Tests declare one with its own server; the demo practice's glimra-fakes serves it beside the
// registry stand-ins (FakeLookupServices hands it /sms/send.php).
#include "testsupport/localhttpserver.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

namespace glimra::test {

struct FakeSms {
    QString user;
    QString pass;
    QString to;
    QString text; // decoded
    QByteArray rawText; // as it came in the address
    bool taken = false; // the gateway answered that it took it
};

class FakeSmsGateway {
public:
    enum class Mode { Ok, ErrorText, HttpError, NoAnswer };
    static constexpr const char *kPath = "/sms/send.php";

    // listen: a server of its own on a free port of 127.0.0.1; else only answer() is used.
    explicit FakeSmsGateway(bool listen = true);
    ~FakeSmsGateway();

    QString user = QStringLiteral("stofa1");
    QString pass = QStringLiteral("Fake-Sms-3mZt8Lw");
    Mode mode = Mode::Ok; // for numbers without their own
    QMap<QString, Mode> byNumber; // digits as sent
    QString errorText = QStringLiteral("3 Ógilt símanúmer");
    int noAnswerDelayMs = 30000;
    // Told of every request after it was answered (glimra-fakes prints it).
    std::function<void(const FakeSms &)> onMessage;

    // Every request, in order (wrong account and refused ones included).
    const QList<FakeSms> &messages() const { return m_messages; }
    QList<FakeSms> taken() const;
    void clear() { m_messages.clear(); }

    LocalHttpServer *server() { return m_server.get(); }
    QString baseUrl() const;
    // The address as the settings hold it, pointing at this gateway (the given base, or its own).
    QString serviceUrl(const QString &base = QString()) const;

    CannedResponse answer(const ReceivedRequest &request);

private:
    std::unique_ptr<LocalHttpServer> m_server;
    QList<FakeSms> m_messages;
    int m_nextId = 1000;
};

} // namespace glimra::test
