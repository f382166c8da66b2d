#include "diary/bookingchoice.h"

#include "datastore/fields.h"
#include "foundation/texthelpers.h"
#include "patients/search.h"

namespace glimra::diary {

PatientChoice patientChoice(const QString &typed)
{
    PatientChoice c;
    c.filter = Prefix_filter(QString(db::patient::name), typed);
    const PrefixRange r = prefixRange(typed);
    c.rangeStart = r.start;
    c.rangeEnd = r.end;
    return c;
}

QString waitingListSmsNumber(const QString &phones, bool hyphen)
{
    // The row's numbers are joined by "/"; the first one that has a digit is the one texted.
    for (const QString &part : phones.split(u'/')) {
        QString number = part;
        number.remove(u':');
        for (const QChar mark : { u'M', u'F', u'm', u'f' })
            number.remove(mark);
        QString digits = Phone_digits(number.trimmed()); // "+" becomes "00"
        if (digits.isEmpty())
            continue;
        if (digits.startsWith(QStringLiteral("00354")))
            digits = digits.mid(5);
        else if (digits.startsWith(QStringLiteral("00")))
            return digits; // another country's number: whole, never cut to seven digits
        return Phone_display(digits.left(7), hyphen);
    }
    return QString();
}

} // namespace glimra::diary
