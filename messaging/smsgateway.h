#pragma once
// The SMS gateway every message of the system goes through: the settings of section SMS, the
// character translation (SMS_xlat), the request address (the number and the text put into the
// address the practice configured), the request itself and the gateway's answer, and the report
// table SMS_send.db.
//
// The address may carry the gateway account (a user and password in the query or before the
// host): it is never logged or shown as it stands, only as shownAddress() writes it.
#include "foundation/result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace glimra {

class Settings;
class TDataForm;
struct Bookmark;

struct SmsGatewayConfig {
    QString service; // SMS_service: recorded with each message
    QString url; // SMS_service_url (a credential): "#PHONE" and "#TEXT" stand for the number and text
    QString okText = QStringLiteral("0"); // SMS_service_ok
    int textLimit = 160; // SMS_text_limit; 0 or less: none
    QString charxlat; // SMS_charxlat
    int timeoutMs = 10000; // Timeout (connect and read)
    int sameDelayMs = 0; // SMS_same_delay
    static SmsGatewayConfig fromSettings(const Settings &settings);
};

// The character translation: the letters before the first blank of charxlat (at position 2..128)
// are replaced one by one by those after it when both have the same length; then "æ" -> "ae"
// and "Æ" -> "AE".
QString SMS_xlat(const QString &text, const QString &charxlat);

// The message text as it goes into the address: its Windows-1252 bytes, every byte but the
// letters, digits and "-", ".", "_", "~" written "%" and two upper-case hex digits. So "&", "#",
// "%" and "+" of a message reach the gateway as letters of the text, never as parts of the
// address. A character the code page has no place for is sent as "?".
QByteArray smsEscape(const QString &text);

struct SmsAddress {
    QUrl url; // as sent
    QString shown; // for the log and the user: the account masked, the query left out
    QString error; // the setting cannot be used (empty, no "#PHONE", not http/https)
    bool ok() const { return error.isEmpty(); }
};
// The configured address with its first "#PHONE" replaced by the number (digits only) and its
// first "#TEXT" by the escaped text.
SmsAddress smsAddress(const QString &templ, const QString &phone, const QString &text);
// An address as it may be logged or shown: user and password "***", the query left out.
QString shownAddress(const QUrl &url);

// The gateway's answer.
struct SmsAnswer {
    enum Kind {
        Accepted, // the gateway took the message
        Refused, // the gateway answered and did not take it: error says why
        NotSent, // the request never reached the gateway (no connection, no address): error says why
        NoAnswer, // sent, but no answer came (time-out, connection broken): whether it went out is unknown
    };
    Kind kind = NotSent;
    int status = 0;
    QString error; // made printable
    bool accepted() const { return kind == Accepted; }
};

// The answer check: status 200, line breaks removed from the body; accepted when okText is
// empty, the body begins with it, or (okText longer than 5 characters) the body or the body made
// printable contains it. Else the error text is the body made printable, or a text that names
// the status when the body is empty.
SmsAnswer smsAnswer(int status, const QByteArray &body, const QString &okText);

// Sends the request (GET, connect and read time-out config.timeoutMs) and checks the answer. With
// the detailed log on, "Sendasms" (the address as shownAddress writes it) and "Svar".
SmsAnswer SMS_request(const SmsAddress &address, const QString &okText, int timeoutMs);

// Both at once: translation, address, request. *sentText gets the translated text.
SmsAnswer SendSMS_message(
    const SmsGatewayConfig &config, const QString &number, const QString &text, QString *sentText = nullptr);

// ---- SMS_send.db ---------------------------------------------------------------------------
struct SmsReportRow {
    QString sent; // date and time as text
    int id = 0;
    QString name;
    QString to;
    QString text; // made printable
    QString result; // "OK" or the error text
    QString via;
};
// The Result text of an answer: "OK" only for a message the gateway took.
QString smsResultText(const SmsAnswer &answer);
// The Result text of a message handed to the gateway whose answer has not come (yet).
QString smsPendingResult();
// The report row's patient: the open patient when the number sent is the patient's GSM number
// (compared by digits, so "690-1234" and "6901234" are one number), else 0 and empty.
bool smsSameNumber(const QString &a, const QString &b);

// Appends a row (inside the caller's unit when one runs); *where gets its bookmark.
Status SMS_report_add(TDataForm &data, const SmsReportRow &row, Bookmark *where = nullptr);
// Sets the Result of the row appended earlier.
Status SMS_report_result(TDataForm &data, const Bookmark &where, const QString &result);
// Every row, oldest first.
Result<QList<SmsReportRow>> SMS_report_rows(TDataForm &data);
// The error text of a failed write of the table, for the user.
QString smsReportWriteError(const QString &why);

} // namespace glimra
