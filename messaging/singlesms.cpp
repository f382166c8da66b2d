/*
 * Checks the number and the text typed into the single-message window and reads the window's
 * template list from an ini file. Each check returns a struct in which an empty error means the
 * input is usable, plus a flag asking the caller to confirm before sending.
 */
#include "messaging/singlesms.h"

#include "foundation/texthelpers.h"
#include "settings/inifile.h"

namespace glimra {

SmsNumberCheck checkSmsNumber(const QString &typed)
{
    SmsNumberCheck c;
    QString n = typed.trimmed();
    n.remove(u'-');
    n.remove(u' ');
    // Each "+" becomes "00", so "+45 1234-5678" ends as "004512345678", which has 12 digits.
    n.replace(QStringLiteral("+"), QStringLiteral("00"));
    c.number = n;
    if (n.isEmpty()) {
        c.error = QStringLiteral("Vinsamlega tilgreindu GSM-símanúmer!");
        return c;
    }
    // Any character other than a digit still left fails here, before the length is checked.
    for (const QChar ch : n)
        if (ch < u'0' || ch > u'9') {
            c.error = QStringLiteral("GSM-símanúmer er ógilt!");
            return c;
        }
    if (n.size() < 3 || n.size() > 20) {
        c.error = QStringLiteral("GSM-símanúmer skal vera 3 til 20 tölustafir að lengd!");
        return c;
    }
    // Only a number of exactly 7 digits is tested for being a mobile number; longer numbers are
    // taken as they are.
    c.askNotMobile = n.size() == 7 && !Phone_is_mobile(n);
    return c;
}

SmsTextCheck checkSmsText(const QString &text, int textLimit, bool serviceNamed)
{
    SmsTextCheck c;
    // The checks run in order: empty, over 640, over the service limit, and only then over 160 for
    // confirmation. With a limit of 160, a 200-character text is therefore an error and is never
    // asked about.
    if (text.isEmpty())
        c.error = QStringLiteral("Texta skeytisins vantar!");
    else if (text.size() > 640)
        c.error = QStringLiteral(
            "Textinn er lengri en 640 stafir, sem er hámarkið sem forritið leyfir (skiptist í 4 skeyti)");
    else if (textLimit > 0 && text.size() > textLimit)
        c.error
            = QStringLiteral("Textinn er lengri en %1 stafir, sem er hámarkið sem %2")
                  .arg(textLimit)
                  .arg(serviceNamed ? QStringLiteral("sendiþjónustan leyfir!") : QStringLiteral("forritið leyfir!"));
    else
        c.askParts = text.size() > 160;
    return c;
}

QList<SmsTemplate> readSmsTemplates(const QString &path)
{
    QList<SmsTemplate> out;
    IniFile ini;
    if (!ini.load(path))
        return out;
    // Reading stops at the first empty Heiti_n, so a Texti_n with no name beside it is never read.
    for (int n = 1; n <= 99; ++n) {
        const QString name = ini.value(QStringLiteral("SMS_textar"), QStringLiteral("Heiti_%1").arg(n));
        if (name.isEmpty())
            break;
        out.append({ name, ini.value(QStringLiteral("SMS_textar"), QStringLiteral("Texti_%1").arg(n)) });
    }
    return out;
}

} // namespace glimra
