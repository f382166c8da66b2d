// The demo practice's people: kennitölur, names, addresses, phones and ages of the patients,
// their notes; the practitioners and the practice.
#include "tool/demosections.h"

#include "datastore/dataform.h"
#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "tool/demodata.h"

#include <QFile>
#include <QTextStream>
#include <cmath>

namespace glimra::demo {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Days divided by the mean Gregorian year; 3652 days gives about 9.999.
double yearsBetween(int from, int to) { return (to - from) / 365.2425; }
int ageOn(int birth, int day)
{
    const QDate b = Day_to_qdate(birth), d = Day_to_qdate(day);
    int age = d.year() - b.year();
    // Day_make gives 0 for 29 February in a common year; that birthday is then taken as 1 March.
    int birthday = Day_make(b.day(), b.month(), d.year());
    if (birthday == 0)
        birthday = Day_make(1, 3, d.year()); // 29 February in a common year
    // The age rises only on the day after the birthday. Someone born 10 May 2000 is 19 on 10 May
    // 2020 and 20 on 11 May.
    if (birthday >= day)
        --age;
    return age;
}

// ---- Kennitölur ----------------------------------------------------------------------------
QString makeKennitala(const QDate &birth, bool company, Rng &rng, QSet<QString> &used)
{
    // Weights of the check digit over the first eight digits.
    static const int weights[8] = { 3, 2, 7, 6, 5, 4, 3, 2 };
    // The last digit gives the century: 8 for the 1800s, 9 for the 1900s, 0 for the 2000s.
    const int century = birth.year() < 1900 ? 8 : (birth.year() < 2000 ? 9 : 0);
    for (;;) {
        // The head is the day (plus 40 for a company), month, two-digit year and two random digits
        // from 20 to 99.
        const QString head = QStringLiteral("%1%2%3%4")
                                 .arg(birth.day() + (company ? 40 : 0), 2, 10, QLatin1Char('0'))
                                 .arg(birth.month(), 2, 10, QLatin1Char('0'))
                                 .arg(birth.year() % 100, 2, 10, QLatin1Char('0'))
                                 .arg(rng.between(20, 99), 2, 10, QLatin1Char('0'));
        int sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += (head[i].unicode() - '0') * weights[i];
        // Worked example: 1 January 1980 with random digits 20 gives head 01018020. The weighted
        // sum is 2 + 6 + 40 + 6 = 54, and 54 % 11 = 10, so check = 1 and the result is 0101802019.
        int check = 11 - sum % 11;
        if (check == 11)
            check = 0;
        // Remainder 1 would give a two-digit check, so new random digits are drawn.
        if (check == 10)
            continue;
        const QString kt = head + QString::number(check) + QString::number(century);
        // A number already in used is drawn again, so each one returned is unique within that set.
        if (used.contains(kt))
            continue;
        used.insert(kt);
        return kt;
    }
}

// ---- Post codes ----------------------------------------------------------------------------
QList<PostCode> readPostcodes(QString *error)
{
    // Each line is split on ';'. Lines whose first field does not start with a digit (headers,
    // blank lines) are skipped. *error is set when the file cannot be opened or when no line
    // qualifies.
    QList<PostCode> out;
    QFile f(postcodesFile());
    // An empty path from postcodesFile() counts as a missing file.
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr8("Póstnúmeraskráin (postcodes.csv) finnst ekki.");
        return out;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char(';'));
        if (parts.size() < 2 || parts[0].trimmed().isEmpty() || !parts[0].trimmed().at(0).isDigit())
            continue;
        out.append({ parts[0].trimmed(), parts[1].trimmed() });
    }
    if (out.isEmpty() && error)
        *error = tr8("Póstnúmeraskráin (postcodes.csv) er tóm.");
    return out;
}
bool capitalArea(const QString &num)
{
    // Text that is not a number gives 0 from toInt, which lies outside every range.
    const int n = num.toInt();
    return (n >= 101 && n <= 116) || n == 170 || (n >= 200 && n <= 225) || (n >= 270 && n <= 276);
}

// A street is kept only when it has post codes and every one of them names the street's own town.
// A code missing from the file looks up an empty place and drops the street. When the file repeats
// a code, its later line wins.
QList<Street> streetsIn(const QList<PostCode> &postcodes)
{
    QHash<QString, QString> place;
    for (const PostCode &p : postcodes)
        place.insert(p.num, p.place);
    QList<Street> out;
    for (const Street &s : streets()) {
        bool inTown = !s.postcodes.isEmpty();
        for (const QString &num : s.postcodes)
            inTown = inTown && place.value(num) == s.town;
        if (inTown)
            out.append(s);
    }
    return out;
}

// ---- The practice --------------------------------------------------------------------------
int practitionerCount(int patients) { return qBound(3, 3 + patients / 15000, 7); }

QList<DemoPractitioner> makePractitioners(const DemoOptions &o)
{
    // A stream of its own, so the practitioners do not depend on the patients' draws.
    Rng rng(o.seed ^ 0x5eed1234u);
    QSet<QString> used;
    const int n = practitionerCount(o.patients);
    static const quint32 colours[7] = { 0xC0FFC0, 0xFFE0C0, 0xC0E0FF, 0xFFC0FF, 0xC0FFFF, 0xE0E0E0, 0xFFFFC0 };
    static const char *titles[7] = { "Tannlæknir", "Tannlæknir", "Sérfræðingur í tannholdslækningum", "Tannlæknir",
        "Barnatannlæknir", "Tannlæknir", "Tannlæknir" };
    static const qint32 specialties[7] = { 0x3, 0x3, 0x4, 0x13, 0x20, 0x9, 0x3 };
    QList<DemoPractitioner> out;
    for (int i = 0; i < n; ++i) {
        // Even indexes are men, odd ones women.
        const bool male = i % 2 == 0;
        const QStringList &firsts = male ? maleFirstNames() : femaleFirstNames();
        DemoPractitioner p;
        // Names are drawn again until Gender_from_name reads the whole name as the intended
        // gender.
        for (;;) {
            p.name = rng.pick(firsts) + QLatin1Char(' ') + rng.pick(patronymStems())
                + (male ? QStringLiteral("son") : tr8("dóttir"));
            if (Gender_from_name(p.name) == (male ? 0 : 1))
                break;
        }
        p.title = tr8(titles[i]);
        p.number = QString::number(rng.between(1000, 4999));
        // Days run only to 28, so every month gives a valid date.
        const QDate birth(rng.between(1955, 1990), rng.between(1, 12), rng.between(1, 28));
        // The used set is local, so these kennitölur are unique only among the practitioners.
        p.kennitala = Kt_hyphenate(makeKennitala(birth, false, rng, used));
        p.colour = colours[i];
        p.specialties = specialties[i];
        out.append(p);
    }
    return out;
}

DemoPractice makePracticeInfo(const DemoOptions &o, const QList<DemoPractitioner> &practitioners)
{
    Rng rng(o.seed ^ 0x57afa000u);
    QSet<QString> used;
    DemoPractice p;
    // The owner is the first practitioner; the practice name takes the first word of the owner's
    // name.
    const DemoPractitioner owner = practitioners.value(0);
    p.owner = tr8("Tannlæknastofa %1").arg(owner.name.section(QLatin1Char(' '), 0, 0));
    p.ownerKennitala = owner.kennitala;
    p.kennitala = Kt_hyphenate(
        makeKennitala(QDate(rng.between(1995, 2015), rng.between(1, 12), rng.between(1, 28)), true, rng, used));
    // A street of the capital area, with one of its own post codes.
    QList<Street> capital;
    // The capital-area test looks only at a street's first post code, and it reads the built-in
    // street list, not the one checked against the file.
    for (const Street &s : streets())
        if (capitalArea(s.postcodes.value(0)))
            capital.append(s);
    const Street &street = rng.pick(capital);
    const int number = rng.between(1, 120);
    p.address = street.name + QLatin1Char(' ') + QString::number(number);
    p.postLine = street.postcodes[rng.index(int(street.postcodes.size()))] + QLatin1Char(' ') + street.town;
    p.phone = QStringLiteral("5%1-%2").arg(rng.between(10, 99)).arg(rng.between(1000, 9999));
    p.bank = QStringLiteral("0%1-26-%2").arg(rng.between(101, 599)).arg(rng.between(100000, 999999));
    return p;
}

bool World::make(const DemoOptions &o, World *w, QString *error)
{
    // A today of 0 or less means the real current day.
    w->today = o.today > 0 ? o.today : Day_today();
    // With 10 years, the history starts 3652 days back.
    w->start = w->today - int(o.years * 365.2425);
    w->postcodes = readPostcodes(error);
    if (w->postcodes.isEmpty())
        return false;
    w->streets = streetsIn(w->postcodes);
    if (w->streets.isEmpty()) {
        if (error)
            *error = tr8("Póstnúmeraskráin (postcodes.csv) nefnir enga af götum sýnistofunnar.");
        return false;
    }
    for (const Street &s : w->streets)
        if (capitalArea(s.postcodes.first()))
            w->capitalStreets.append(s);
    // With no capital-area street, every street serves, so makePerson never picks from an empty
    // list.
    if (w->capitalStreets.isEmpty())
        w->capitalStreets = w->streets;
    // First names whose gender the name rule reads as meant.
    for (const QString &n : maleFirstNames())
        if (Gender_from_name(n) == 0)
            w->males << n;
    for (const QString &n : femaleFirstNames())
        if (Gender_from_name(n) == 1)
            w->females << n;
    // Practitioners come before the practice, because the owner is taken from them.
    w->practitioners = makePractitioners(o);
    w->practice = makePracticeInfo(o, w->practitioners);
    return true;
}

// ---- A patient -----------------------------------------------------------------------------
void PatientMaker::makePerson(Patient &p)
{
    Rng &r = m_rng;
    const World &w = m_world;
    // Age today: children, adults and the elderly as a practice sees them.
    const double u = r.unit();
    // 22 % are children aged 2–17, 60 % are 18–66 and 18 % are 67–96.
    int age = u < 0.22 ? r.between(2, 17) : (u < 0.82 ? r.between(18, 66) : r.between(67, 96));
    // The extra 1–364 days keep today from being the birthday, so the whole years usually equal
    // age.
    QDate birth = Day_to_qdate(w.today).addYears(-age).addDays(-r.between(1, 364));
    p.birth = Day_from_qdate(birth);
    p.ageNow = yearsBetween(p.birth, w.today);
    p.years = ageOn(p.birth, w.today);
    // m_kts is shared by every patient and guardian, so none of them share a kennitala.
    p.kt = makeKennitala(birth, false, r, m_kts);

    // The name: first name, sometimes a middle name, and the patronymic (a few family names).
    p.gender = r.chance(0.5) ? 0 : 1;
    const QStringList &firsts = p.gender == 0 ? w.males : w.females;
    // A middle name is tried only in the first 20 tries, so a name of at most 36 characters is
    // soon found. The name must also pass the same gender check as the practitioners' names.
    for (int tries = 0;; ++tries) {
        QString n = r.pick(firsts);
        if (r.chance(0.25) && tries < 20)
            n += QLatin1Char(' ') + r.pick(firsts);
        if (r.chance(0.03))
            n += QLatin1Char(' ') + r.pick(familyNames());
        else
            n += QLatin1Char(' ') + r.pick(patronymStems()) + (p.gender == 0 ? QStringLiteral("son") : tr8("dóttir"));
        if (n.size() <= 36 && Gender_from_name(n) == p.gender) {
            p.name = n;
            break;
        }
    }

    // Address: a street of a town with one of the street's own post codes; phones, e-mail.
    const Street &street = r.chance(0.65) ? r.pick(w.capitalStreets) : r.pick(w.streets);
    // The post code is one of the street's own codes, together with its town.
    p.post = { street.postcodes[r.index(int(street.postcodes.size()))], street.town };
    const int number = r.between(1, 140);
    p.address = street.name + QLatin1Char(' ') + QString::number(number);
    if (r.chance(0.1))
        p.address += QChar(u'a' + r.between(0, 2));
    if (r.chance(0.12))
        p.address += tr8(", íb. ") + QString::number(r.between(101, 412));
    // Mobile numbers start with 6, 7 or 8.
    auto mobile = [&] {
        return QStringLiteral("%1%2-%3")
            .arg(QChar(u"678"[r.between(0, 2)]))
            .arg(r.between(10, 99))
            .arg(r.between(1000, 9999));
    };
    // A home phone is likelier (55 % against 20 %) for patients of 50 or more.
    if (r.chance(p.ageNow >= 50 ? 0.55 : 0.2))
        p.hphone = QStringLiteral("5%1-%2").arg(r.between(10, 99)).arg(r.between(1000, 9999));
    if (p.ageNow >= 18 && p.ageNow < 67 && r.chance(0.15))
        p.wphone = QStringLiteral("5%1-%2").arg(r.between(10, 99)).arg(r.between(1000, 9999));
    if (p.ageNow >= 12 ? r.chance(0.93) : r.chance(0.85))
        p.gsm = mobile(); // a young child's is the parent's
    if (!p.gsm.isEmpty())
        p.gsmop = r.between(1, 3);
    if (p.ageNow >= 16 && r.chance(0.55)) {
        // The first and last words of the name are folded to ASCII, and "first.last" is cut to 24
        // characters before the optional number and the domain.
        const QString first = asciiFold(p.name.section(QLatin1Char(' '), 0, 0));
        const QString last = asciiFold(p.name.section(QLatin1Char(' '), -1));
        p.email = (first + QLatin1Char('.') + last).left(24)
            + (r.chance(0.3) ? QString::number(r.between(1, 99)) : QString()) + QLatin1Char('@')
            + r.pick(emailDomains());
    }
    // Under-18s get a guardian (the mother 65 % of the time), born 22–42 years and up to 364 days
    // before the child.
    if (p.years < 18) {
        const bool mother = r.chance(0.65);
        p.guardian = r.pick(mother ? w.females : w.males) + QLatin1Char(' ') + r.pick(patronymStems())
            + (mother ? tr8("dóttir") : QStringLiteral("son"));
        const QDate gb = birth.addYears(-r.between(22, 42)).addDays(-r.between(0, 364));
        p.guardianKt = makeKennitala(gb, false, r, m_kts);
    }
    if (p.ageNow >= 18 && r.chance(0.5))
        p.job = r.pick(p.ageNow >= 67 ? QStringList { tr8("Ellilífeyrisþegi") } : occupations());
    // Staff are 1 % of patients of working age; a patient who is staff gets no drawn group.
    p.staff = p.years >= 18 && p.years < 67 && r.chance(0.01);
    if (p.staff)
        p.group = tr8("Starfsmenn");
    else if (r.chance(0.08))
        p.group = r.pick(patientGroups());
    if (r.chance(0.15))
        p.reference = r.pick(referrers());
    p.sms = !p.gsm.isEmpty() && r.chance(0.85);
    p.perio = p.ageNow >= 35 && r.chance(0.12);
    p.main = r.between(1, int(w.practitioners.size()));

    // When the patient came, and whether the patient still comes.
    const int earliest = qMax(w.start, p.birth + 2 * 365 + 180);
    const int latest = w.today - 20;
    // Squaring the draw pulls registrations toward the latest day. Over a 3000-day span, u = 0.5
    // gives 750 days before latest. Moving to a working day can push the date a few days further.
    p.reg = earliest >= latest ? latest : latest - int((latest - earliest) * std::pow(r.unit(), 2.0));
    p.reg = nextWorkday(p.reg);
    p.end = w.today;
    // 7 % of patients aged 70 or more are deceased, ending between registration and today.
    // Otherwise, 12 % of those registered over 800 days ago become inactive, ending between
    // registration and 400 days before today.
    if (p.ageNow >= 70 && r.chance(0.07)) {
        p.deceased = true;
        p.end = p.reg + int((w.today - p.reg) * r.unit());
    } else if (r.chance(0.12) && w.today - p.reg > 800) {
        p.inactive = true;
        p.end = p.reg + int((w.today - 400 - p.reg) * r.unit());
    }
    // The interval in months: 6 for children and perio patients, otherwise 12 (70 %) or 6. Then 15
    // % get 0, so bookComing does not recompute their recall.
    p.recRepeat = p.ageNow < 18 || p.perio ? 6 : (r.chance(0.7) ? 12 : 6);
    if (r.chance(0.15))
        p.recRepeat = 0;
}

// The draws (note, diagnosis, warning) are made in a fixed order on the shared stream. Changing
// their order or number changes every later patient for the same seed.
void PatientMaker::makeTexts(Patient &p)
{
    Rng &r = m_rng;
    if (r.chance(0.3))
        p.note = r.pick(noteTexts());
    if (p.perio)
        p.diag = tr8("Tannvegsbólga");
    else if (p.ageNow >= 18 && r.chance(0.15))
        p.diag = r.pick(diagnosisTexts());
    if (r.chance(0.08))
        p.warn = r.pick(warningTexts());
}

} // namespace glimra::demo
