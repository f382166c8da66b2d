#pragma once
// The single-message window's checks (TSendSMSForm, "Senda SMS-skeyti") and its templates from
// SMS_textar.ini, without widgets.
#include <QList>
#include <QString>

namespace glimra {

struct SmsNumberCheck {
    QString number; // as sent: digits, "+" made "00"
    QString error; // empty: usable
    bool askNotMobile = false; // 7 digits that are no mobile number: ask before sending
};
// The typed number trimmed, "-" and " " removed, "+" made "00", then checked.
SmsNumberCheck checkSmsNumber(const QString &typed);

struct SmsTextCheck {
    QString error; // empty: usable
    bool askParts = false; // longer than 160: ask whether to send it in several parts
};
SmsTextCheck checkSmsText(const QString &text, int textLimit, bool serviceNamed);

struct SmsTemplate {
    QString name; // Heiti_n
    QString text; // Texti_n
};
// The templates of section SMS_textar, Heiti_1.. in order up to the first missing or empty name
// (and at most 99).
QList<SmsTemplate> readSmsTemplates(const QString &path);

} // namespace glimra
