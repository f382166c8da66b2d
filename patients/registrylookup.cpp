/*
 * Builds HTTP requests to the registry and phone-directory services from configured URL templates,
 * sends them with the configured timeouts, and reads the XML replies into Name_info_record and
 * Phone_info_record values. makeRequest fills placeholders such as #ID into the template's query,
 * puts the secret under its key, and keeps a masked copy for logs and status. send runs the
 * request. registryCall maps each failure to an errcode and a one-line message. Get_name_info
 * calls Get_family for anyone under 18 to find a guardian, and Get_family stores its list in the
 * process-wide registryMemory. scrub masks the access code and SMS password in the texts passed
 * through it.
 */
#include "patients/registrylookup.h"

#include "foundation/eventlog.h"
#include "foundation/kennitala.h"
#include "foundation/texthelpers.h"
#include "settings/settings.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace glimra {

namespace {
const QString kUndefined = QStringLiteral("Óskilgreind villa kom í ljós!");
const QString kRegistrySubject = QStringLiteral("Svarið frá Þjóðskrá");
const QString kPhoneSubject = QStringLiteral("Svarið frá símaskránni");
const QString kMask = QStringLiteral("***");

void logBasic(const QString &caption, const QString &text)
{
    // Writes only when the basic log level is switched on.
    if (logLevels().basic)
        Log_event(caption, text);
}

// A number of the reply, or the fallback when the text is not one.
int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    // Used where the service may send an empty or non-numeric field: numberOr("", 111) gives 111.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// The key by which the oldest member of a family is found: "1" or "2" (century digit 0), the
// century digit, year, month and day. Empty for a text that is not a valid kennitala.
QString ageKey(const QString &kennitala)
{
    // The key is built so that comparing keys as strings compares the dates. A century digit of 0
    // gets prefix "2" and any other digit gets "1", so a key with digit 0 sorts after the others.
    // Century digit 9 with year 80, month 01 and day 15 gives "19800115". Century digit 0 with
    // year 05 gives "2005…", which is larger.
    const QString kt = Kt_strip(kennitala);
    if (!Kt_valid(kt))
        return {};
    const QChar century = kt[9];
    return (century == u'0' ? QStringLiteral("2") : QStringLiteral("1")) + century + kt.mid(4, 2) + kt.mid(2, 2)
        + kt.left(2);
}

// "host" or "host:port" of an address, as the address is written.
QString hostPart(const QUrl &url)
{
    // An address without a host gives an empty text, and registryHosts skips it.
    if (url.host().isEmpty())
        return {};
    // port() is -1 when the address names no port, so only an explicit port is written out.
    return url.port() >= 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

// The part of a template before its query.
QUrl baseOf(const QString &templ) { return QUrl(templ.section(QLatin1Char('?'), 0, 0).trimmed()); }

// QUrl::toPercentEncoding leaves only unreserved characters as they are, so '&', '=' or '#' inside
// a value cannot end or split a query item.
QString percent(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }
} // namespace

// ---- Settings ------------------------------------------------------------------------------------

LookupConfig LookupConfig::fromSettings(const Settings &settings)
{
    LookupConfig c;
    c.nameInfoUrl = settings.text(SettingKey::Thjodskra_GetNafn_Grunn);
    c.familyUrl = settings.text(SettingKey::Thjodskra_GetFjolskyldu);
    c.nameListUrl = settings.text(SettingKey::Thjodskra_GetNafnaListi);
    c.accessCode = settings.credential(SettingKey::Thjodskra_Adgangskodi);
    // Registry and phone requests both take their timeout from the SMS_Timeout setting.
    c.timeoutMs = int(settings.number(SettingKey::SMS_Timeout));
    c.phoneWsUrl = settings.text(SettingKey::Get_phone_Get_phone_ws_URL);
    c.phoneWsOk = settings.text(SettingKey::Get_phone_Get_phone_ws_ok);
    c.phoneDirectoryUrl = settings.text(SettingKey::Get_phone_Get_phone_URL);
    c.smsServiceUrl = settings.credential(SettingKey::SMS_SMS_service_url);
    return c;
}

QStringList LookupConfig::registryHosts() const
{
    QStringList hosts;
    // Hosts are collected in the order of the three templates, each once regardless of case. A
    // template without a host adds nothing.
    for (const QString &templ : { nameInfoUrl, familyUrl, nameListUrl }) {
        const QString h = hostPart(baseOf(templ));
        if (!h.isEmpty() && !hosts.contains(h, Qt::CaseInsensitive))
            hosts << h;
    }
    return hosts;
}

// ---- The last look-up ------------------------------------------------------------------------------

RegistryMemory &registryMemory()
{
    // One memory for the whole process, created on first use. It is shared by every
    // RegistryLookups and by lastLookupFor.
    static RegistryMemory memory;
    return memory;
}

bool lastLookupFor(const QString &kennitala, LastRegistryLookup *out)
{
    const auto &last = registryMemory().last;
    // Kennitalas are compared after Kt_strip. An empty stripped input never matches, even when the
    // stored one is empty too.
    if (!last || Kt_strip(kennitala).isEmpty() || Kt_strip(last->kennitala) != Kt_strip(kennitala))
        return false;
    if (out)
        *out = *last;
    return true;
}

// ---- Requests --------------------------------------------------------------------------------------

RegistryLookups::RegistryLookups(LookupConfig config) : m_config(std::move(config))
{
    // The SMS account rides along to the phone service only when both are on the same host.
    const QUrl sms(m_config.smsServiceUrl.trimmed());
    const QUrl phone = baseOf(m_config.phoneWsUrl);
    // The user and pass values are fully decoded here, so makeRequest can encode them once. Both
    // stay empty when the hosts differ or the SMS address has no host.
    if (!sms.host().isEmpty() && sms.host().compare(phone.host(), Qt::CaseInsensitive) == 0) {
        const QUrlQuery q(sms);
        m_smsUser = q.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
        m_smsPass = q.queryItemValue(QStringLiteral("pass"), QUrl::FullyDecoded);
    }
}

RegistryLookups::Request RegistryLookups::makeRequest(const QString &templ,
    const QList<std::pair<QString, QString>> &placeholders, const QString &secretKey, const QString &secret)
{
    Request r;
    const QString t = templ.trimmed();
    const QUrl base = baseOf(t);
    // Only absolute http or https addresses with a host are accepted. The error quotes at most 120
    // characters of the template.
    if (!base.isValid() || base.host().isEmpty()
        || (base.scheme() != QLatin1String("http") && base.scheme() != QLatin1String("https"))) {
        r.error = QStringLiteral("Slóð þjónustunnar í stillingunum er ógild: „%1“.").arg(t.left(120));
        return r;
    }
    // The query of the template, item by item in its order; each value with its placeholders
    // filled and then encoded whole, so that nothing typed can add an item or end the query.
    const qsizetype q = t.indexOf(QLatin1Char('?'));
    const QStringList items = q < 0 ? QStringList() : t.mid(q + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    QStringList sent, shown;
    bool secretPlaced = false;
    for (const QString &item : items) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        QString value = item.section(QLatin1Char('='), 1);
        // The secret's item is found by key, ignoring case. Its template value is dropped, the
        // real secret is sent, and the shown copy carries the mask.
        const bool isSecret = (!secretKey.isEmpty() && key.compare(secretKey, Qt::CaseInsensitive) == 0);
        if (isSecret) {
            sent << key + QLatin1Char('=') + percent(secret);
            shown << key + QLatin1Char('=') + kMask;
            secretPlaced = true;
            continue;
        }
        // Every placeholder is replaced in turn inside the value. With {"#ID", kt}, "id=#ID"
        // becomes "id=" followed by the encoded kt. The key itself is copied unchanged.
        for (const auto &[name, filled] : placeholders)
            value.replace(name, filled);
        sent << key + QLatin1Char('=') + percent(value);
        shown << key + QLatin1Char('=') + percent(value);
    }
    // A secret whose key is not in the template is appended at the end of the query. An empty
    // secret is not added.
    if (!secretKey.isEmpty() && !secretPlaced && !secret.isEmpty()) {
        sent << secretKey + QLatin1Char('=') + percent(secret);
        shown << secretKey + QLatin1Char('=') + kMask;
    }
    r.url = base;
    // The query is already percent-encoded item by item, so the whole of it is set in one call.
    r.url.setQuery(sent.join(QLatin1Char('&')), QUrl::StrictMode);
    QUrl display = base;
    display.setQuery(shown.join(QLatin1Char('&')), QUrl::StrictMode);
    r.shown = display.toString(QUrl::FullyEncoded); // as sent, the code masked
    return r;
}

HttpResponse RegistryLookups::send(const Request &request)
{
    HttpRequest req;
    req.url = request.url;
    req.connectTimeoutMs = m_config.timeoutMs;
    req.readTimeoutMs = m_config.timeoutMs;
    // The whole exchange may take twice the per-phase timeout: 10000 ms per phase allows 20000 ms
    // in all.
    req.totalTimeoutMs = 2 * m_config.timeoutMs;
    req.maxReplyBytes = m_config.maxReplyBytes;
    // When set, the status callback shows the masked address during the call and is cleared
    // afterwards, whatever the outcome.
    if (status)
        status(QStringLiteral("Sækir: ") + request.shown);
    HttpResponse response = http().send(req);
    if (status)
        status(QString());
    return response;
}

QString RegistryLookups::scrub(const QString &text) const
{
    QString out = text;
    for (const QString &secret : { m_config.accessCode, m_smsPass }) {
        if (secret.isEmpty())
            continue;
        out.replace(secret, kMask);
        out.replace(percent(secret), kMask);
        // Each secret is masked in three spellings: as typed, percent-encoded, and form-encoded
        // with '+' for spaces. The last encoding leaves spaces unencoded so they can then be
        // swapped for '+'.
        out.replace(QString::fromLatin1(QUrl::toPercentEncoding(secret, " ")).replace(u' ', u'+'), kMask);
    }
    return out;
}

QString RegistryLookups::serviceText(const QString &text) const
{
    // Shown in a message box: markup of a service's page dropped, one line of plain text.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString t = text;
    t.remove(tags);
    t = Visible_text(t).simplified();
    // Long texts are cut to 300 characters plus an ellipsis, and are masked after the cut.
    if (t.size() > 300)
        t = t.left(300) + QStringLiteral(" …");
    return scrub(t);
}

QString RegistryLookups::transportError(const HttpResponse &response, const Request &request) const
{
    const QString where = hostPart(request.url);
    QString why = response.error;
    // With timeoutMs 15000 the message gives 15 seconds. Three significant digits show 2500 ms as
    // 2.5.
    if (response.timedOut)
        why = QStringLiteral("%1 svaraði ekki innan %2 sekúndna (tími rann út).")
                  .arg(where)
                  .arg(QString::number(m_config.timeoutMs / 1000.0, 'g', 3));
    else if (why.contains(QLatin1String("refused"), Qt::CaseInsensitive))
        why = QStringLiteral("%1 tók ekki við tengingu (%2).").arg(where, why);
    else if (why.contains(QLatin1String("not found"), Qt::CaseInsensitive))
        why = QStringLiteral("vélin %1 fannst ekki (%2).").arg(request.url.host(), why);
    return scrub(QStringLiteral("Villa kom í ljós: ") + why);
}

// ---- The registry --------------------------------------------------------------------------------

RegistryLookups::Answer RegistryLookups::registryCall(const QString &templ,
    const QList<std::pair<QString, QString>> &placeholders, const QString &caption, bool statusTextOnError)
{
    Answer a;
    // The access code is sent under the key str_PassWord, whether or not the template names it.
    const Request request = makeRequest(templ, placeholders, QStringLiteral("str_PassWord"), m_config.accessCode);
    if (!request.error.isEmpty()) {
        // 900 marks a bad address or a transport failure. 999 marks a reply that is too large with
        // status 200 or 0, cannot be decoded, or is not XML. Other codes come from the HTTP status
        // or from Retkod.
        a.errcode = 900;
        a.error = scrub(request.error);
        return a;
    }
    logBasic(caption, QStringLiteral("url=") + request.shown);
    const HttpResponse response = send(request);
    logBasic(QStringLiteral("Svar"), QStringLiteral("rc=%1 stærð=%2").arg(response.status).arg(response.body.size()));
    if (response.tooLarge) {
        // A too-large reply keeps its HTTP status unless that status was 200 or 0.
        a.errcode = response.status == 200 || response.status == 0 ? 999 : response.status;
        a.error = kRegistrySubject
            + QStringLiteral(" er of stórt (meira en %1 bæti) og var ekki lesið.").arg(m_config.maxReplyBytes);
        return a;
    }
    if (!response.error.isEmpty()) {
        a.errcode = 900;
        a.error = transportError(response, request);
        return a;
    }
    const QByteArray contentType = response.headers.value("content-type");
    if (response.status != 200) {
        a.errcode = response.status;
        // With statusTextOnError the message is a standard phrase for the status rather than the
        // RetLys of the error page. Get_name_list asks for this.
        if (statusTextOnError) {
            a.error = Http_status_text(response.status);
        } else {
            // An error page need not be the service's XML; its text is read leniently.
            const QString text = QString::fromUtf8(response.body.left(m_config.maxReplyBytes));
            const Result<ReplyXml> xml = ReplyXml::read(text, kRegistrySubject);
            a.error
                = serviceText(xml ? xml->value(QStringLiteral("RetLys")) : Tag_value(text, QStringLiteral("RetLys")));
        }
        if (a.error.isEmpty())
            a.error = kUndefined;
        return a;
    }
    const Result<QString> text = decodeUtf8Reply(response.body, contentType, kRegistrySubject);
    if (!text) {
        a.errcode = 999;
        a.error = text.error();
        return a;
    }
    Result<ReplyXml> xml = ReplyXml::read(*text, kRegistrySubject);
    if (!xml) {
        a.errcode = 999;
        a.error = scrub(xml.error());
        return a;
    }
    const QString retkod = xml->value(QStringLiteral("Retkod"));
    // Only a Retkod of exactly "0" counts as success. A code that is not a number is reported as
    // 999.
    if (retkod != QLatin1String("0")) {
        a.errcode = numberOr(retkod, 999);
        a.error = serviceText(xml->value(QStringLiteral("RetLys")));
        if (a.error.isEmpty())
            a.error = kUndefined;
        return a;
    }
    a.ok = true;
    a.xml = std::move(xml.value());
    return a;
}

bool RegistryLookups::Get_name_info(const QString &kennitala, Name_info_record *out)
{
    *out = Name_info_record {};
    out->Natid = kennitala;
    // Input is checked before any request. Empty input gets one message and an invalid kennitala
    // another, both with Errcode 0.
    if (kennitala.trimmed().isEmpty()) {
        out->Error = QStringLiteral("Kennitölu vantar!");
        return false;
    }
    if (!Kt_valid(kennitala.trimmed())) {
        out->Error = QStringLiteral("Kennitalan er ógild!");
        return false;
    }
    const QString kt = Kt_strip(kennitala);
    Answer a
        = registryCall(m_config.nameInfoUrl, { { QStringLiteral("#ID"), kt } }, QStringLiteral("Kennitala"), false);
    if (!a.ok) {
        out->Errcode = a.errcode;
        out->Error = a.error;
        return false;
    }
    const ReplyXml &x = *a.xml;
    out->Name = x.value(QStringLiteral("Nafn"));
    out->Address = x.value(QStringLiteral("Heimili"));
    out->Zipcode = x.value(QStringLiteral("Postnr"));
    out->Zipname = x.value(QStringLiteral("Postfang"));
    // A missing or non-numeric age becomes 111, so that person counts as an adult and no family
    // lookup is made.
    out->Age = numberOr(x.value(QStringLiteral("Aldur")), 111);
    out->Sex = quint8(qBound(0, numberOr(x.value(QStringLiteral("KYNKODI")), 0), 255));
    out->Destiny = x.value(QStringLiteral("Afdrif"));
    auto logGender = [&](const char *caption) {
        if (out->Sex != 0)
            Log_very_detailed(QString::fromLatin1(caption),
                QStringLiteral("Nafn: ") + out->Name + QStringLiteral("  Kynkódi: ") + QString::number(out->Sex));
    };
    logGender("Get_name_info #1");
    if (out->Age >= 18)
        return true;

    // A child: the guardian from the family.
    QString joined;
    int count = 0;
    QList<Name_info_record> family;
    // Get_family returns the 1-based place of kt in the family, 0 when kt is not in it, or -1 with
    // the error in the first record.
    const int position = Get_family(kt, &joined, &count, &family);
    if (position < 0) {
        logBasic(QStringLiteral("Villa"), family.value(0).Error);
    } else if (position > 0) {
        const Name_info_record &self = family[position - 1];
        out->Sex = self.Sex;
        out->Familyid = self.Familyid;
        // The guardian defaults to the family's oldest member. Any member with sex code 2 replaces
        // that default, and the last such member in list order wins.
        QString guardianId = self.Familyid;
        for (const Name_info_record &member : family)
            if (member.Sex == 2)
                guardianId = member.Natid;
        for (const Name_info_record &member : family)
            if (!guardianId.isEmpty() && Kt_strip(member.Natid) == Kt_strip(guardianId))
                out->Guardian = member.Name;
        out->Guardianid = guardianId;
    }
    // When the family lookup failed or kt was not found, Guardianid stays empty and Guardian holds
    // the not-found message.
    if (out->Guardianid.isEmpty())
        out->Guardian = QStringLiteral("Ekki tókst að finna upplýsingar um forráðamann!");
    logGender("Get_name_info #2");
    return true;
}

int RegistryLookups::Get_family(const QString &kennitala, QString *joined, int *count, QList<Name_info_record> *out)
{
    out->clear();
    if (joined)
        joined->clear();
    if (count)
        *count = 0;
    // Every failure returns -1 with exactly one record holding the given kennitala, the code and
    // the message.
    auto failure = [&](int code, const QString &error) {
        Name_info_record r;
        r.Natid = kennitala;
        r.Errcode = code;
        r.Error = error;
        out->append(r);
        return -1;
    };
    const QString kt = Kt_strip(kennitala);
    if (kt.isEmpty())
        return failure(0, QStringLiteral("Kennitölu vantar!"));
    if (!Kt_valid(kt))
        return failure(0, QStringLiteral("Kennitalan er ógild!"));
    Answer a = registryCall(m_config.familyUrl, { { QStringLiteral("#ID"), kt } }, QStringLiteral("Fjölskylda"), false);
    if (!a.ok)
        return failure(a.errcode, a.error);
    const ReplyXml &x = *a.xml;
    QString oldestKey, oldest;
    // Members without a kennitala are skipped, and the list stops at kRegistryListMax. The oldest
    // is the member with the smallest ageKey among those with a valid kennitala.
    for (int person : x.elementsStartingWith(QStringLiteral("XMLFJOLSK1"))) {
        Name_info_record r;
        r.Natid = x.valueIn(person, QStringLiteral("KENNITALA"));
        if (r.Natid.isEmpty())
            continue;
        if (out->size() >= kRegistryListMax)
            break;
        r.Name = x.valueIn(person, QStringLiteral("NAFN"));
        r.Address = x.valueIn(person, QStringLiteral("HEIMILI"));
        r.Zipcode = x.valueIn(person, QStringLiteral("PONR"));
        r.Zipname = x.valueIn(person, QStringLiteral("POSTFANG"));
        r.Age = numberOr(x.valueIn(person, QStringLiteral("ALDUR")), 111);
        r.Sex = quint8(qBound(0, numberOr(x.valueIn(person, QStringLiteral("KYNKODI")), 0), 255));
        const QString key = ageKey(r.Natid);
        if (!key.isEmpty() && (oldestKey.isEmpty() || key < oldestKey)) {
            oldestKey = key;
            oldest = r.Natid;
        }
        out->append(r);
    }
    int position = 0;
    QStringList kts;
    for (int i = 0; i < out->size(); ++i) {
        Name_info_record &r = (*out)[i];
        // Every member gets the oldest member's kennitala as Familyid. Familyid is empty when no
        // member had a valid kennitala.
        r.Familyid = oldest;
        kts << r.Natid;
        if (position == 0 && Kt_strip(r.Natid) == kt)
            position = i + 1;
    }
    if (joined)
        *joined = kts.join(QLatin1Char(','));
    if (count)
        *count = int(out->size());
    // Only a successful lookup replaces the remembered family.
    registryMemory().lastFamily = *out;
    return position;
}

int RegistryLookups::Get_name_list(const QString &name, const QString &kennitala, QList<Name_info_record> *out)
{
    out->clear();
    Answer a = registryCall(m_config.nameListUrl,
        { { QStringLiteral("#NAME"), name.trimmed() }, { QStringLiteral("#ID"), Kt_strip(kennitala) },
            { QStringLiteral("#READ"), QStringLiteral("A") } },
        QStringLiteral("Nafnalisti"), true);
    if (!a.ok) {
        Name_info_record r;
        r.Errcode = a.errcode;
        r.Error = a.error;
        out->append(r);
        return -1;
    }
    const ReplyXml &x = *a.xml;
    // Entries without a kennitala are skipped, and at most kRegistryListMax records are returned.
    for (int person : x.elementsStartingWith(QStringLiteral("XMLNOFN1"))) {
        if (out->size() >= kRegistryListMax)
            break;
        Name_info_record r;
        r.Natid = x.valueIn(person, QStringLiteral("KENNITALA"));
        if (r.Natid.isEmpty())
            continue;
        r.Name = x.valueIn(person, QStringLiteral("NAFN"));
        r.Address = x.valueIn(person, QStringLiteral("HEIMILI"));
        r.Zipcode = x.valueIn(person, QStringLiteral("PONR"));
        r.Zipname = x.valueIn(person, QStringLiteral("POSTFANG"));
        out->append(r);
    }
    return int(out->size());
}

// ---- The phone directory ---------------------------------------------------------------------------

bool RegistryLookups::Get_phone_info(const QString &kennitala, Phone_info_record *out)
{
    *out = Phone_info_record {};
    out->Natid = kennitala;
    const QString kt = Kt_strip(kennitala);
    if (kt.isEmpty()) {
        out->Error = QStringLiteral("Kennitölu vantar!");
        return false;
    }
    if (!Kt_valid(kt)) {
        out->Error = QStringLiteral("Kennitalan er röng!");
        return false;
    }
    // The SMS account taken in the constructor fills #SMS_user and the pass item. Both are empty
    // when the SMS and phone hosts differ.
    const Request request = makeRequest(m_config.phoneWsUrl,
        { { QStringLiteral("#SMS_user"), m_smsUser }, { QStringLiteral("#ID"), kt } }, QStringLiteral("pass"),
        m_smsPass);
    if (!request.error.isEmpty()) {
        out->Errcode = 900;
        out->Error = scrub(request.error);
        return false;
    }
    out->URL = request.shown;
    Log_details(QStringLiteral("Get_phone_data"), QStringLiteral("iurl=") + request.shown);
    const HttpResponse response = send(request);
    if (response.tooLarge) {
        // Unlike registryCall, a too-large reply keeps its raw status, 200 included.
        out->Errcode = response.status;
        out->Error = kPhoneSubject
            + QStringLiteral(" er of stórt (meira en %1 bæti) og var ekki lesið.").arg(m_config.maxReplyBytes);
        return false;
    }
    if (!response.error.isEmpty()) {
        out->Errcode = 900;
        out->Error = transportError(response, request);
        return false;
    }
    if (response.status != 200) {
        out->Errcode = response.status;
        const QString text = QString::fromUtf8(response.body.left(m_config.maxReplyBytes));
        const Result<ReplyXml> xml = ReplyXml::read(text, kPhoneSubject);
        // A non-200 reply is reported by its title element, read as XML when possible and by
        // Tag_value otherwise.
        out->Error = serviceText(xml ? xml->value(QStringLiteral("title")) : Tag_value(text, QStringLiteral("title")));
        if (out->Error.isEmpty())
            out->Error = kUndefined;
        return false;
    }
    Result<QString> text = decodeUtf8Reply(response.body, response.headers.value("content-type"), kPhoneSubject);
    if (!text) {
        out->Errcode = 200;
        out->Error = text.error();
        return false;
    }
    QString data = text.value();
    // Line breaks become spaces, and Data keeps this one-line text. The reply is used only when it
    // contains the configured phoneWsOk text.
    data.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    out->Data = data;
    if (!data.contains(m_config.phoneWsOk)) {
        out->Errcode = 200;
        out->Error = QStringLiteral("Ekki tókst að finna áreiðanlegar upplýsingar um símanúmer!");
        return false;
    }
    const Result<ReplyXml> xml = ReplyXml::read(data, kPhoneSubject);
    if (!xml) {
        out->Errcode = 200;
        out->Error = scrub(xml.error());
        return false;
    }
    out->Fullname = xml->value(QStringLiteral("name"));
    // A name longer than 36 characters is rebuilt from the first and last names.
    if (out->Fullname.size() > 36)
        out->Fullname
            = xml->value(QStringLiteral("firstName")) + QLatin1Char(' ') + xml->value(QStringLiteral("lastName"));
    out->Address = xml->value(QStringLiteral("address"));
    out->Postal = xml->value(QStringLiteral("postalStation"));
    out->Email = xml->value(QStringLiteral("email"));
    out->Jobname = xml->value(QStringLiteral("occupation"));
    out->Forbidden = xml->value(QStringLiteral("solicitationProhibited"));
    const QStringList numbers = xml->values(QStringLiteral("phoneNumber"));
    // The first two phoneNumber values, each cut to 7 characters, become home and mobile. If the
    // first is a mobile number the two are swapped, so a lone mobile number ends up in Mobile with
    // Hometel empty.
    QString first = numbers.value(0).left(7);
    QString second = numbers.value(1).left(7);
    if (Phone_is_mobile(first))
        std::swap(first, second);
    out->Hometel = first;
    out->Mobile = second;
    // Success needs at least one of a home phone, a mobile or an email.
    return !out->Hometel.isEmpty() || !out->Mobile.isEmpty() || !out->Email.isEmpty();
}

QString Http_status_text(int status)
{
    // Codes not listed give "HTTP " and the number, for example "HTTP 418".
    switch (status) {
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 408:
        return QStringLiteral("Request Timeout");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    default:
        return QStringLiteral("HTTP %1").arg(status);
    }
}

} // namespace glimra
