#pragma once
// The national-registry (Þjóðskrá) and phone-directory look-ups over HTTP: the person record
// (Name_info_record) and the phone record (Phone_info_record), the three registry queries
// Get_name_info, Get_family and Get_name_list, and Get_phone_info; the last registry look-up of
// this run, which a new patient made from a kennitala search is filled from.
//
// Every request goes through the HTTP seam with the connect and read time-outs of the setting
// SMS/Timeout, a limit on the whole exchange and on the reply's size. The registry's access code
// rides in the request address (str_PassWord), as does the SMS account's password in the phone
// service's: wherever an address is shown or logged, and in every error text, each of them is
// written "***".
//
//   RegistryLookups lookups(LookupConfig::fromSettings(settings));
//   lookups.status = [&](const QString &t) { host.setStatusText(t); };
//   Name_info_record r;
//   if (!lookups.Get_name_info(kennitala, &r)) Show_error(r.Error);
#include "foundation/seams.h"
#include "patients/replyreader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace glimra {

class Settings;

// One person of a registry reply; lists hold at most kRegistryListMax.
struct Name_info_record {
    int Userid = 0; // not used
    QString Natid; // kennitala as sent or received
    QString Name;
    int Age = 111; // 111 when the reply gives none
    quint8 Sex = 0; // 1 and 3 men, 2 and 4 women, 0 unknown
    QString Address;
    QString Zipcode;
    QString Zipname; // the post code's place
    QString Guardianid; // the guardian's kennitala
    QString Guardian; // the guardian's name
    QString Familyid; // the family number (the oldest member's kennitala)
    QString Destiny; // "Afdrif"
    QString Mobile, Email; // not filled by these queries
    int Errcode = 0; // HTTP status or the service's code; 900 for a transport failure
    QString Error; // the text shown to the user
};
inline constexpr int kRegistryListMax = 30;

// One reply of the phone directory.
struct Phone_info_record {
    int Unique = 0; // not used here
    QString Natid;
    QString Guardian_id; // not used here
    QString Fullname; // the name as listed
    QString Address;
    QString Postal; // post code, a space and the place
    QString Hometel, Mobile, Email, Jobname;
    QString Forbidden; // the marketing ban
    int Errcode = 0;
    QString Error;
    QString URL; // the request sent, with the password written "***"
    QString Data; // the reply
};

// Where and how the look-ups are made: the settings (see fromSettings) in one value, so that the
// look-ups run without the settings object (tests, VorpTool).
struct LookupConfig {
    QString nameInfoUrl; // Þjóðskrá/GetNafn_Grunn: "#ID" the kennitala, str_PassWord the access code
    QString familyUrl; // Þjóðskrá/GetFjolskyldu
    QString nameListUrl; // Þjóðskrá/GetNafnaListi: "#NAME", "#ID", "#READ"
    QString accessCode; // Þjóðskrá/Aðgangskóði (a credential)
    int timeoutMs = 10000; // SMS/Timeout: connect and read time-outs
    QString phoneWsUrl; // Get_phone/Get_phone_ws_URL: "#SMS_user", "#SMS_pass", "#ID"
    QString phoneWsOk; // Get_phone/Get_phone_ws_ok: the marker of a reliable reply
    QString phoneDirectoryUrl; // Get_phone/Get_phone_URL: the public directory's search page
    QString smsServiceUrl; // SMS/SMS_service_url (a credential): its "user" and "pass"
    qint64 maxReplyBytes = 1024 * 1024;

    static LookupConfig fromSettings(const Settings &settings);
    // The hosts of the registry addresses as they stand in a logged address ("host" or
    // "host:port"), each followed by "/tjodarsyn/" in the lines the statistics count.
    QStringList registryHosts() const;
};

// The last registry look-up of this run: the window's "Sækja sjúkling" and the name list's
// "Velja" store it; a new patient made from a kennitala search is filled from it.
struct LastRegistryLookup {
    QString kennitala; // with hyphen
    QString name, address;
    QString postcode; // 3 characters
    QString place;
    QString guardianId; // the family number, with hyphen
    QString guardian; // the family member whose kennitala it is
};

// What the run remembers of the registry: the last look-up and the last family reply.
struct RegistryMemory {
    std::optional<LastRegistryLookup> last;
    QList<Name_info_record> lastFamily;
};
RegistryMemory &registryMemory();
// The last look-up's values for a new patient with this kennitala (either form); false when the
// last look-up was of another kennitala or there was none.
bool lastLookupFor(const QString &kennitala, LastRegistryLookup *out);

class RegistryLookups {
public:
    explicit RegistryLookups(LookupConfig config);

    // Told "Sækir: " and the address while a request runs, and an empty text after it.
    std::function<void(const QString &)> status;

    bool Get_name_info(const QString &kennitala, Name_info_record *out);
    // The asked person's 1-based position in the family, 0 when absent, -1 on failure (the list
    // then holds one record with Errcode and Error). *joined: the members' kennitölur joined by ",".
    int Get_family(const QString &kennitala, QString *joined, int *count, QList<Name_info_record> *out);
    // The number of persons, -1 on failure (one record with Errcode and Error).
    int Get_name_list(const QString &name, const QString &kennitala, QList<Name_info_record> *out);
    bool Get_phone_info(const QString &kennitala, Phone_info_record *out);

    // Any text with the access code and the SMS password (as typed and as encoded in an address)
    // written "***".
    QString scrub(const QString &text) const;
    const LookupConfig &config() const { return m_config; }

    // A request address: as sent, and as shown in the status text and the event log.
    struct Request {
        QUrl url;
        QString shown;
        QString error; // the address in the settings cannot be used
    };
    // placeholders: "#ID" -> value ...; secretKey: the query key whose value is the secret.
    static Request makeRequest(const QString &templ, const QList<std::pair<QString, QString>> &placeholders,
        const QString &secretKey, const QString &secret);

private:
    struct Answer {
        bool ok = false;
        std::optional<ReplyXml> xml; // the reply read (a success)
        int errcode = 0;
        QString error;
    };
    HttpResponse send(const Request &request);
    // The registry's reply: status 200 with Retkod "0" is a success.
    Answer registryCall(const QString &templ, const QList<std::pair<QString, QString>> &placeholders,
        const QString &caption, bool statusTextOnError);
    QString transportError(const HttpResponse &response, const Request &request) const;
    QString serviceText(const QString &text) const;

    LookupConfig m_config;
    QString m_smsUser, m_smsPass;
};

// The standard words of an HTTP status ("Not Found").
QString Http_status_text(int status);

} // namespace glimra
