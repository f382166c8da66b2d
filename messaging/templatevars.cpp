/*
 * Fills practice-configured templates by swapping "#" words for patient, card and practice data,
 * and prepares the filled text for another program or a mail address. Replace_variables builds one
 * ordered table of variable and value pairs and replaces every occurrence of each in turn, so a
 * longer variable sits before any shorter one it begins with. Variables whose values take work
 * (#NDATE, #NTIME, the gender words) are added only when the template contains them.
 * claimArguments splits a command line into arguments before filling each one, and mailtoAddress
 * percent-encodes a single recipient into a mailto template.
 */
#include "messaging/templatevars.h"

#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "foundation/texthelpers.h"

#include <QUrl>
#include <utility>
#include <vector>

namespace glimra {

namespace {

QString firstNameOf(const QString &name)
{
    // A name with no blank is its own first name, and an empty or all-blank name gives an empty
    // result.
    const QString t = name.trimmed();
    const qsizetype sp = t.indexOf(u' ');
    return sp < 0 ? t : t.left(sp);
}

QString monthName(int month)
{
    static const char *const names[] = { "janúar", "febrúar", "mars", "apríl", "maí", "júní", "júlí", "ágúst",
        "september", "október", "nóvember", "desember" };
    // Any month outside 1 to 12 gives an empty name rather than indexing past the array.
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

QString balanceText(const QString &idText, const TemplateSources &s)
{
    // With no card id the balance is 0. Otherwise it is charges minus payments, for example 4500 −
    // 6000 = −1500.
    const qint64 balance = idText.isEmpty() ? 0 : s.charges - s.payments;
    const QString money = Thousands_text(qAbs(balance));
    // A negative balance is written in parentheses with a minus sign, so −1500 gives "(-" +
    // Thousands_text(1500) + ")".
    return balance < 0 ? QStringLiteral("(-") + money + u')' : money;
}

} // namespace

QString Replace_variables(const QString &templ, const QString &idText, const TemplateSources &s)
{
    QString out = templ;
    // Name parts.
    const QString name = s.name.trimmed();
    // With no blank the whole trimmed name is the first name, and the middle and last names stay
    // empty.
    QString first = name, middle, last;
    const qsizetype a = name.indexOf(u' ');
    if (a >= 0) {
        const qsizetype b = name.lastIndexOf(u' ');
        first = name.left(a);
        // The last name is the word after the last blank, cut to 50 characters.
        last = name.mid(b + 1).left(50);
        // For "A B C D" the first blank is at 1 and the last at 5, so the middle name is "B C".
        // With two words both blanks are the same, so the middle name is empty.
        middle = b > a ? name.mid(a + 1, b - a - 1).trimmed() : QString();
    }
    const int age = Kt_age(s.kennitala);
    // The guardian's first name is used only for a patient aged 0 to 17. Any other age, including
    // a negative result from Kt_age, leaves it empty, and #XFNAME then falls back to the patient's
    // own first name.
    const QString guardianFirst = age >= 0 && age < 18 ? firstNameOf(s.guardian) : QString();
    const QString kt = s.kennitala;
    const QString ktDigits = Kt_strip(kt);
    // For the digits "1203803389" this gives "12.03.80". If the digits are shorter, mid returns
    // empty pieces and only the dots remain.
    const QString shortBirth = ktDigits.mid(0, 2) + u'.' + ktDigits.mid(2, 2) + u'.' + ktDigits.mid(4, 2);
    bool numberOk = false;
    // #IDZ drops leading zeros, so "0042" becomes "42", and an id that is not a number becomes
    // "0".
    const qint64 idNumber = idText.trimmed().toLongLong(&numberOk);
    QString dataFolder = s.dataFolder;
    // This is the position of the last separator of either kind, or −1 when there is none. #EDBDIR
    // then gives the folder above, or the whole path when there is no separator.
    const qsizetype delim = qMax(dataFolder.lastIndexOf(u'\\'), dataFolder.lastIndexOf(u'/'));
    QString appDir = s.programFolder;
    // Every trailing separator is removed, so "C:\\App\\\\" becomes "C:\\App".
    while (appDir.endsWith(u'\\') || appDir.endsWith(u'/'))
        appDir.chop(1);
    // The guardian counts as present only if the guardian's kennitala has digits left after
    // Kt_strip. Only then do #XKENN and #XNAME use the guardian's values instead of the patient's.
    const bool hasGuardianId = !Kt_strip(s.guardianId).isEmpty();

    // The order here matters because replacement runs top to bottom. Examples are #IDZ and #ID00
    // before #ID, #NATIDD before #NATID, #BDATEC before #BDATE, #YYYY before #YY, #GUARDID before
    // #GUARD and #CRLF2 before #CRLF. A new variable must go before every existing one that its
    // name begins with.
    std::vector<std::pair<QString, QString>> table = {
        { QStringLiteral("#IDZ"), QString::number(numberOk ? idNumber : 0) },
        { QStringLiteral("#ID00"), idText.left(qMax<qsizetype>(0, idText.size() - 2)) + QStringLiteral("00") },
        { QStringLiteral("#ID"), idText },
        { QStringLiteral("#NATIDD"), kt },
        { QStringLiteral("#KENN"), kt },
        { QStringLiteral("#XKENN"), hasGuardianId ? s.guardianId : kt },
        { QStringLiteral("#NATID"), ktDigits },
        { QStringLiteral("#FNAME"), first },
        { QStringLiteral("#LNAME"), last },
        { QStringLiteral("#MNAME"), middle },
        { QStringLiteral("#MI"), middle.left(1) },
        { QStringLiteral("#LFNAME"), last + u';' + first },
        { QStringLiteral("#NAME"), s.name },
        { QStringLiteral("#XNAME"), hasGuardianId ? s.guardian : s.name },
        { QStringLiteral("#HOME"), s.address },
        { QStringLiteral("#POST"), s.postcode + u' ' + s.town },
        { QStringLiteral("#TELS"), (s.gsm + u' ' + s.hphone + u' ' + s.wphone).trimmed() },
        { QStringLiteral("#TELH"), s.hphone },
        { QStringLiteral("#TELW"), s.wphone },
        { QStringLiteral("#TELG"), s.gsm },
        { QStringLiteral("#BDATEC"), Kt_birth_date_text(ktDigits) },
        { QStringLiteral("#BDATE"), shortBirth },
        { QStringLiteral("#DBDIR"), dataFolder },
        { QStringLiteral("#EDBDIR"), delim < 0 ? dataFolder : dataFolder.left(delim) },
        { QStringLiteral("#APPDIR"), appDir },
        { QStringLiteral("#APPPATH"), appDir },
        { QStringLiteral("#YYYY"), Kt_birth_year(ktDigits) },
        { QStringLiteral("#DD"), ktDigits.mid(0, 2) },
        { QStringLiteral("#MM"), ktDigits.mid(2, 2) },
        { QStringLiteral("#YY"), ktDigits.mid(4, 2) },
        { QStringLiteral("#GUARDID"), s.guardianId },
        { QStringLiteral("#GUARD"), s.guardian },
        { QStringLiteral("#XFNAME"), guardianFirst.isEmpty() ? first : guardianFirst },
        { QStringLiteral("#CRLF2"), QStringLiteral("\r\n\r\n") },
        { QStringLiteral("#CRLF"), QStringLiteral("\r\n") },
        { QStringLiteral("#NL"), QStringLiteral("\r\n") },
        { QStringLiteral("%N"), QStringLiteral("\r\n") },
        { QStringLiteral("#TAB"), QStringLiteral("\t") },
        { QStringLiteral("#ESC"), QString(QChar(27)) },
        { QStringLiteral("#AGE"), QString::number(age) },
        { QStringLiteral("#EMAIL"), s.email },
        { QStringLiteral("#JOB"), s.job },
        { QStringLiteral("#GROUP"), s.group },
    };
    // Without a booking, or with no patient open, the placeholder text is kept. A booking on day
    // 15 of February 2024 gives "15. febrúar 2024".
    if (out.contains(QLatin1String("#NDATE"))) {
        QString date = QStringLiteral("(engin bókun)");
        if (s.patientOpen && s.nextBookingDay) {
            const QDate d = Day_to_qdate(*s.nextBookingDay);
            date = QStringLiteral("%1. %2 %3").arg(d.day()).arg(monthName(d.month())).arg(d.year());
        }
        table.emplace_back(QStringLiteral("#NDATE"), date);
    }
    // The time is used only when a booking day exists and the time is not empty. Otherwise the
    // template gets "__:__".
    if (out.contains(QLatin1String("#NTIME")))
        table.emplace_back(QStringLiteral("#NTIME"),
            s.patientOpen && s.nextBookingDay && !s.nextBookingTime.isEmpty() ? s.nextBookingTime
                                                                              : QStringLiteral("__:__"));
    const QString balance = balanceText(idText, s);
    const std::pair<QString, QString> practice[] = {
        { QStringLiteral("#DNAME"), s.practiceName },
        { QStringLiteral("#LKENN"), s.practiceKennitala },
        { QStringLiteral("#DPRAC"), s.stofa },
        { QStringLiteral("#DHOME"),
            s.heimili2.isEmpty() ? s.heimili1 : s.heimili1 + QStringLiteral(", ") + s.heimili2 },
        { QStringLiteral("#DTELS"), s.simi },
        { QStringLiteral("#DKENN"), s.stofa },
        { QStringLiteral("#BANKAR"), s.bankareikn },
        { QStringLiteral("#SKULD"), balance },
        { QStringLiteral("#BALANCE"), balance },
    };
    // The practice variables come after the patient ones. They are added on every call, unlike
    // #NDATE and #NTIME.
    table.insert(table.end(), std::begin(practice), std::end(practice));
    if (out.contains(QLatin1String("#GENDER")) || out.contains(QLatin1String("#KYN"))) {
        int number = s.genderIndex;
        // Indexes 0 and 3 of the gender box carry no gender, so one is guessed from the first
        // name.
        if (number == 0 || number == 3)
            number = Gender_code_from_name(first);
        // Any number other than 1 or 2, including a guess that fails, counts as unknown.
        const QString word = number == 1 ? QStringLiteral("Male")
            : number == 2                ? QStringLiteral("Female")
                                         : QStringLiteral("Unknown");
        // #GENDERCODE and #KYNKÓDI are pushed before #GENDER and #KYN, whose names they begin
        // with.
        table.emplace_back(QStringLiteral("#GENDERCODE"), word.left(1));
        table.emplace_back(QStringLiteral("#GENDER"), word);
        table.emplace_back(QStringLiteral("#KYNKÓDI"), QString::number(number));
        // QStringList::value returns an empty string for an index outside the list, so an
        // unexpected number empties #KYN instead of failing.
        table.emplace_back(QStringLiteral("#KYN"), s.genderItems.value(number));
    }
    for (const auto &[variable, value] : table)
        out.replace(variable, value, Qt::CaseSensitive);
    return out;
}

QStringList claimArguments(const QString &parameterTemplate, const QString &idText, const TemplateSources &s)
{
    // Split as a command line is: blanks between arguments, a double quote starts and ends a part
    // in which blanks belong to the argument.
    QStringList parts;
    QString current;
    bool quoted = false, any = false;
    for (const QChar c : parameterTemplate) {
        // The quote characters themselves are dropped. Setting any makes a quoted empty pair ("")
        // still give an empty argument.
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (c == u' ' && !quoted) {
            if (any)
                parts << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        parts << current;
    QStringList out;
    // Filling happens after splitting, so a blank or quote inside a value never changes how many
    // arguments there are.
    for (const QString &part : parts)
        out << Replace_variables(part, idText, s);
    return out;
}

QString mailtoAddress(const QString &mailtoTemplate, const QString &recipient)
{
    QString out = mailtoTemplate;
    // Only the first "#MAIL" is replaced, and a template without one is returned unchanged.
    const qsizetype at = out.indexOf(QLatin1String("#MAIL"));
    if (at >= 0)
        out.replace(at, 5, QString::fromLatin1(QUrl::toPercentEncoding(recipient.trimmed(), "@")));
    return out;
}

} // namespace glimra
