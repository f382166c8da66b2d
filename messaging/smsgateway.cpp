/*
 * Implements the SMS path. Settings become an SmsGatewayConfig, SMS_xlat translates the text,
 * smsAddress puts the number and the escaped text into the configured URL, and SMS_request sends
 * it through http() and sorts the reply with smsAnswer. SendSMS_message runs translation, address
 * and request in that order. SMS_report_add returns a bookmark so that SMS_report_result can later
 * update the same SMS_send row. The gateway account is kept out of logs and errors by shownAddress
 * and by masking the query text.
 */
#include "messaging/smsgateway.h"

#include "datastore/dataform.h"
#include "datastore/fields.h"
#include "datastore/table.h"
#include "foundation/ansi.h"
#include "foundation/eventlog.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "settings/settings.h"

namespace glimra {

namespace {
const QString kMask = QStringLiteral("***");
}

SmsGatewayConfig SmsGatewayConfig::fromSettings(const Settings &settings)
{
    SmsGatewayConfig c;
    c.service = settings.text(SettingKey::SMS_SMS_service);
    c.url = settings.credential(SettingKey::SMS_SMS_service_url).trimmed();
    c.okText = settings.text(SettingKey::SMS_SMS_service_ok);
    c.textLimit = int(settings.number(SettingKey::SMS_SMS_text_limit));
    c.charxlat = settings.text(SettingKey::SMS_SMS_charxlat);
    c.timeoutMs = int(settings.number(SettingKey::SMS_Timeout));
    // A time-out outside 100..20000 ms, an unset 0 included, falls back to 10000, and a negative
    // same-number delay becomes 0.
    if (c.timeoutMs < 100 || c.timeoutMs > 20000)
        c.timeoutMs = 10000;
    c.sameDelayMs = qMax(0, int(settings.number(SettingKey::SMS_SMS_same_delay)));
    return c;
}

QString SMS_xlat(const QString &text, const QString &charxlat)
{
    if (charxlat.isEmpty())
        return text;
    QString out = text;
    const int blank = int(charxlat.indexOf(u' '));
    // The blank at position 2..128 (1-based).
    if (blank >= 1 && blank <= 127) {
        const QString from = charxlat.left(blank);
        // The target part is at most 127 characters long. When its length differs from the source
        // part, no letter is replaced. Example: "áé ae" maps á to a and é to e.
        const QString to = charxlat.mid(blank + 1, 127);
        if (from.size() == to.size()) {
            // The replacements run one after another over the whole text, so a target letter that
            // is also a later source letter is replaced again. With "ab bc", a becomes b and then
            // c.
            for (qsizetype i = 0; i < from.size(); ++i)
                out.replace(from.at(i), to.at(i));
        }
    }
    // These two replacements run after the table, so a table entry for æ takes effect first.
    out.replace(QStringLiteral("æ"), QStringLiteral("ae"));
    out.replace(QStringLiteral("Æ"), QStringLiteral("AE"));
    return out;
}

QByteArray smsEscape(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // Each byte is escaped separately: a blank gives "%20", and "á" (byte 0xE1 in Windows-1252)
    // gives "%E1".
    for (const char ch : toAnsi(text)) {
        const auto b = static_cast<unsigned char>(ch);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-'
            || b == '.' || b == '_' || b == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

QString shownAddress(const QUrl &url)
{
    // User and password are replaced only when they are present, so an address without an account
    // shows no "***".
    QUrl shown = url;
    if (!shown.userName().isEmpty())
        shown.setUserName(kMask);
    if (!shown.password().isEmpty())
        shown.setPassword(kMask);
    shown.setQuery(QString());
    shown.setFragment(QString());
    return shown.toString(QUrl::FullyEncoded);
}

SmsAddress smsAddress(const QString &templ, const QString &phone, const QString &text)
{
    SmsAddress a;
    QString address = templ.trimmed();
    if (address.isEmpty()) {
        a.error = QStringLiteral("Engin slóð SMS-þjónustu er skráð í stillingum (SMS_service_url).");
        return a;
    }
    // Only the first "#PHONE" is replaced, and a later one stays in the address literally. The 6
    // here and the 5 below are the lengths of "#PHONE" and "#TEXT".
    const qsizetype p = address.indexOf(QLatin1String("#PHONE"));
    if (p < 0) {
        a.error = QStringLiteral("Slóð SMS-þjónustu í stillingum vantar #PHONE fyrir símanúmerið.");
        return a;
    }
    // A number typed with "+" keeps its country: Phone_digits sends "+" as "00".
    address.replace(p, 6, Phone_digits(phone));
    // The text goes in last, escaped whole: nothing in it can become part of the address.
    const QString marker = QStringLiteral("\x01TEXT\x01");
    const qsizetype t = address.indexOf(QLatin1String("#TEXT"));
    if (t >= 0)
        address.replace(t, 5, marker);
    QByteArray encoded = address.toUtf8();
    encoded.replace(marker.toUtf8(), smsEscape(text));
    // The address is parsed strictly. An invalid address, a scheme other than http or https, or an
    // empty host clears url and sets the error.
    a.url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    const QString scheme = a.url.scheme().toLower();
    if (!a.url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || a.url.host().isEmpty()) {
        a.error = QStringLiteral("Slóð SMS-þjónustu í stillingum er ekki gild vefslóð (http eða https).");
        a.url = QUrl();
        return a;
    }
    a.shown = shownAddress(a.url);
    return a;
}

SmsAnswer smsAnswer(int status, const QByteArray &body, const QString &okText)
{
    SmsAnswer a;
    a.status = status;
    QString text = QString::fromUtf8(body);
    // Line breaks are removed first, so "0\r\n" counts as starting with "0". The contains test
    // applies only to an okText longer than 5 characters, so with okText "0" the body "Error 0" is
    // refused.
    if (status == 200) {
        text.remove(u'\r');
        text.remove(u'\n');
        const QString printable = Show_control_chars(text);
        const bool accepted = okText.isEmpty() || text.startsWith(okText)
            || (okText.size() > 5 && (text.contains(okText) || printable.contains(okText)));
        if (accepted) {
            a.kind = SmsAnswer::Accepted;
            return a;
        }
        a.kind = SmsAnswer::Refused;
        a.error = printable.trimmed();
        if (a.error.isEmpty())
            a.error = QStringLiteral("SMS-þjónustan svaraði ekki með staðfestingu (tómt svar).");
        return a;
    }
    // Every status other than 200 is Refused. Its error is the printable body, or the status text
    // when the body is empty.
    a.kind = SmsAnswer::Refused;
    a.error = Show_control_chars(text).trimmed();
    if (a.error.isEmpty())
        a.error = QStringLiteral("SMS-þjónustan svaraði með villu (HTTP %1).").arg(status);
    return a;
}

SmsAnswer SMS_request(const SmsAddress &address, const QString &okText, int timeoutMs)
{
    if (!address.ok()) {
        SmsAnswer a;
        a.kind = SmsAnswer::NotSent;
        a.error = address.error;
        return a;
    }
    Log_event(QStringLiteral("Sendasms"), QStringLiteral("url=") + address.shown);
    HttpRequest request;
    request.url = address.url;
    request.connectTimeoutMs = timeoutMs;
    request.readTimeoutMs = timeoutMs;
    // The whole request may take twice the per-step time-out.
    request.totalTimeoutMs = 2 * timeoutMs;
    request.maxReplyBytes = 64 * 1024;
    const HttpResponse response = http().send(request);
    SmsAnswer a;
    if (!response.error.isEmpty() || response.status == 0) {
        a.status = response.status;
        const QString where
            = address.url.host() + (address.url.port() > 0 ? QStringLiteral(":%1").arg(address.url.port()) : QString());
        // Time-out or a broken connection after the request went: the gateway may have sent it.
        const bool reached = response.timedOut
            || !(response.error.contains(QLatin1String("refused"), Qt::CaseInsensitive)
                || response.error.contains(QLatin1String("not found"), Qt::CaseInsensitive));
        if (reached) {
            a.kind = SmsAnswer::NoAnswer;
            a.error = response.timedOut
                ? QStringLiteral("Svar barst ekki frá %1 innan %2 sekúndna; óvíst er hvort skeytið var sent.")
                      .arg(where, QString::number(timeoutMs / 1000.0, 'g', 3))
                : QStringLiteral("Samband við %1 rofnaði áður en svar barst; óvíst er hvort skeytið var sent.")
                      .arg(where);
        } else {
            a.kind = SmsAnswer::NotSent;
            a.error = QStringLiteral("Ekki náðist samband við %1 (%2).").arg(where, response.error);
        }
    } else {
        a = smsAnswer(response.status, response.body, okText);
    }
    // The body is the gateway's own text; a gateway that repeats the address cannot show the account.
    const QString query = address.url.query(QUrl::FullyEncoded);
    // Only exact copies of the fully encoded query in the error text are masked.
    if (!query.isEmpty())
        a.error.replace(query, kMask);
    // The log line holds the status, the expected text, the body made printable and cut to 200
    // characters with the query masked, and whether the message was accepted.
    Log_event(QStringLiteral("Svar"),
        QStringLiteral("rc=%1 want=%2 body=%3 res=%4")
            .arg(response.status)
            .arg(okText, Show_control_chars(QString::fromUtf8(response.body)).left(200).replace(query, kMask),
                a.accepted() ? QStringLiteral("True") : QStringLiteral("False")));
    return a;
}

SmsAnswer SendSMS_message(const SmsGatewayConfig &config, const QString &number, const QString &text, QString *sentText)
{
    const QString translated = SMS_xlat(text, config.charxlat);
    if (sentText)
        *sentText = translated;
    return SMS_request(smsAddress(config.url, number, translated), config.okText, config.timeoutMs);
}

QString smsResultText(const SmsAnswer &answer)
{
    if (answer.accepted())
        return QStringLiteral("OK");
    // The error is cut to 255 characters, the same length SMS_report_add and SMS_report_result
    // allow for Result.
    return answer.error.isEmpty() ? QStringLiteral("Ekki sent") : answer.error.left(255);
}

QString smsPendingResult() { return QStringLiteral("Óvíst: svar SMS-þjónustunnar barst ekki"); }

bool smsSameNumber(const QString &a, const QString &b)
{
    const QString da = Phone_digits(a);
    // An empty digit string never matches, so two numbers without digits are not treated as the
    // same.
    return !da.isEmpty() && da == Phone_digits(b);
}

QString smsReportWriteError(const QString &why)
{
    return QStringLiteral("Villa kom upp við skrift í skrána: SMS_send:\r\nOrsök: ") + why;
}

Status SMS_report_add(TDataForm &data, const SmsReportRow &row, Bookmark *where)
{
    Table t(data.dataStore(), db::sms_send::table);
    QString err;
    // The chain stops at the first step that fails, and err holds its reason. Name, To and Via are
    // cut to 40, 20 and 40 characters, and the bookmark is taken only after post succeeded.
    if (!t.open(&err) || !t.append(&err) || !t.setValue(db::sms_send::Sent, row.sent, &err)
        || !t.setValue(db::sms_send::Id, row.id, &err) || !t.setValue(db::sms_send::Name, row.name.left(40), &err)
        || !t.setValue(db::sms_send::To, row.to.left(20), &err) || !t.setValue(db::sms_send::Text, row.text, &err)
        || !t.setValue(db::sms_send::Result, row.result.left(255), &err)
        || !t.setValue(db::sms_send::Via, row.via.left(40), &err) || !t.post(&err))
        return Status::failure(err);
    if (where)
        *where = t.bookmark();
    return {};
}

Status SMS_report_result(TDataForm &data, const Bookmark &where, const QString &result)
{
    Table t(data.dataStore(), db::sms_send::table);
    QString err;
    if (!t.open(&err))
        return Status::failure(err);
    // A row that can no longer be found gives its own message, separate from open, edit and post
    // errors.
    if (!t.gotoBookmark(where))
        return Status::failure(QStringLiteral("Færslan um skeytið fannst ekki lengur í SMS_send."));
    if (!t.edit(&err) || !t.setValue(db::sms_send::Result, result.left(255), &err) || !t.post(&err))
        return Status::failure(err);
    return {};
}

Result<QList<SmsReportRow>> SMS_report_rows(TDataForm &data)
{
    Table t(data.dataStore(), db::sms_send::table);
    QString err;
    if (!t.open(&err))
        return Result<QList<SmsReportRow>>::failure(err);
    QList<SmsReportRow> rows;
    // Rows are read from first to next in table order. failed() is checked after the loop, so a
    // read error part way through discards every row collected.
    for (bool more = t.first(); more; more = t.next()) {
        SmsReportRow r;
        r.sent = t.value(db::sms_send::Sent).toString();
        r.id = t.value(db::sms_send::Id).toInt();
        r.name = t.value(db::sms_send::Name).toString();
        r.to = t.value(db::sms_send::To).toString();
        r.text = t.value(db::sms_send::Text).toString();
        r.result = t.value(db::sms_send::Result).toString();
        r.via = t.value(db::sms_send::Via).toString();
        rows.append(r);
    }
    if (t.failed())
        return Result<QList<SmsReportRow>>::failure(QStringLiteral("Ekki tókst að lesa SMS_send."));
    return rows;
}

} // namespace glimra
