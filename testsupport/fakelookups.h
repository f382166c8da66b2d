#pragma once
// Local stand-ins for the national-registry service and the phone directory, on 127.0.0.1: the
// three registry queries (GetNafn_Grunn, GetFjolskyldu, GetNafnaListi under /tjodarsyn/), the
// phone service (/sms/phones.php) and the public directory's search page (/?q=), with canned
// replies for a few made-up people and families (valid made-up kennitölur whose two digits after
// the birth date are 10-19, which no demo patient has) and the error replies the program handles.
// Tests declare one; the demo practice points at the one `glimra-fakes` runs.
#include "patients/demolookups.h"
#include "testsupport/fakesmsgateway.h"
#include "testsupport/localhttpserver.h"

#include <QList>
#include <QString>

namespace glimra::test {

struct FakePerson {
    QString kennitala; // ten digits
    QString name;
    QString address;
    QString postcode;
    QString place;
    int sex = 0; // the registry's gender code
    int family = 0; // members of one family share the number; 0: alone
    bool withAge = true; // false: the reply gives no age
    QString destiny; // "Afdrif"
    // The phone directory (no entry when home, mobile and e-mail are all empty).
    QStringList phones; // in the directory's order
    QString email;
    QString job;
    QString directoryAddress; // empty: the registry's address
};

class FakeLookupServices {
public:
    // port 0: a free port.
    explicit FakeLookupServices(quint16 port = 0);

    // The made-up people, families in the order the registry lists them.
    static const QList<FakePerson> &people();
    static const FakePerson *person(const QString &kennitala);

    // Kennitölur (valid, made up) whose queries answer with the errors and broken replies.
    static constexpr const char *kNotFound = "0101801049"; // not in the registry or the directory
    static constexpr const char *kServiceError = "0201801029"; // Retkod 3 / the directory's error page
    static constexpr const char *kHttpError = "0301801009"; // HTTP 500 with an HTML page
    static constexpr const char *kHttpErrorText = "0401801099"; // HTTP 503 with the service's text
    static constexpr const char *kTimeout = "0501801079"; // answers after timeoutDelayMs
    static constexpr const char *kCutOff = "0601801059"; // the reply ends in the middle
    static constexpr const char *kLatin1 = "0701801039"; // ISO-8859-1 instead of UTF-8
    static constexpr const char *kHuge = "0801801019"; // a reply of 3 MB
    static constexpr const char *kDeep = "0901801189"; // 100 000 elements inside each other
    static constexpr const char *kEntities = "1001801039"; // entity definitions that grow a billionfold
    static constexpr const char *kNotXml = "1101801019"; // plain text with status 200
    static constexpr const char *kTrickle = "1201801189"; // one byte every 50 ms
    static constexpr const char *kBadRetkod = "1301801089"; // Retkod that is not a number
    static constexpr const char *kEcho = "1401801069"; // an error text that repeats the request address

    QString accessCode = QString::fromLatin1(demo::kRegistryAccessCode); // str_PassWord the registry takes
    QString smsUser = QString::fromLatin1(demo::kSmsUser); // user and pass the phone service takes
    QString smsPass = QString::fromLatin1(demo::kSmsPass);
    int timeoutDelayMs = 30000; // when kTimeout answers

    LocalHttpServer &server() { return m_server; }
    bool isListening() const { return m_server.isListening(); }
    QString baseUrl() const { return QString::fromLatin1(m_server.baseUrl()); }
    // The addresses as the settings hold them, pointing here.
    QString nameInfoUrl() const;
    QString familyUrl() const;
    QString nameListUrl() const;
    QString phoneWsUrl() const;
    QString directoryUrl() const; // on "localhost", another host name than the phone service's
    QString smsServiceUrl() const; // an SMS address on this host carrying user and pass

    CannedResponse answer(const ReceivedRequest &request) const;
    // The SMS gateway on the same port (/sms/send.php), with smsUser and smsPass as its account.
    FakeSmsGateway &smsGateway() const { return m_sms; }

private:
    mutable FakeSmsGateway m_sms { false };
    LocalHttpServer m_server;
};

} // namespace glimra::test
