/*
 * Generates a complete demo practice into freshly created stores. A seeded Generator makes the
 * practitioners and practice details and fills the procedure register. It then invents patients
 * one at a time, each with a chart, visits, card lines, postings, bookings and documents, and
 * queues their rows in BulkWriter objects. Patients are written in batches, each batch in its own
 * unit of work, with the local register rows committed separately in the local store. The
 * appointment book, waiting list, SMS log, giro slips and rate tables follow in one more unit,
 * then the name index and the settings. makeDemoPractice() refuses an existing data store and
 * removes the store files it created when the run fails or is stopped.
 */
#include "tool/demo.h"
#include "foundation/ansi.h"

#include "card/procedures.h"
#include "card/procedurestore.h"
#include "card/starterdata.h"
#include "chart/tooth/gagnatenging.h"
#include "chart/tooth/toothmodel.h"
#include "chart/tooth/toothstore.h"
#include "datastore/dataform.h"
#include "datastore/unitofwork.h"
#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "foundation/texthelpers.h"
#include "patients/nameindex.h"
#include "tool/demodata.h"
#include "tool/demowriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace glimra {

// Given as the error whenever the progress callback ended the run, whichever step noticed it.
const char *const kDemoStopped = "Hætt við: engin gögn vistuð.";

namespace {

using demo::BulkWriter;
using Teeth = std::array<TannFaersla, kTennur>;

QString tr8(const char *s) { return QString::fromUtf8(s); }

// Gives the message (when asked for) and false.
bool fail(QString *error, const QString &message)
{
    // A null error pointer is allowed: the message is then dropped, and false is still returned.
    if (error)
        *error = message;
    return false;
}

// ---- Random choices -----------------------------------------------------------------------
class Rng {
public:
    // QRandomGenerator with a fixed seed gives the same sequence every time, so one seed and one
    // day always give the same practice.
    explicit Rng(quint32 seed) : m_g(seed) {}
    // lo..hi, both included.
    int between(int lo, int hi) { return hi <= lo ? lo : lo + int(m_g.bounded(quint32(hi - lo + 1))); }
    double unit() { return m_g.generateDouble(); }
    // unit() lies in [0, 1), so chance(0.25) is true for about a quarter of the calls.
    bool chance(double p) { return unit() < p; }
    template <typename L>
    const auto &pick(const L &list)
    {
        // Every index from 0 to size-1 is equally likely.
        return list[between(0, int(list.size()) - 1)];
    }

private:
    QRandomGenerator m_g;
};

// ---- Days ---------------------------------------------------------------------------------
int weekday(int day) { return ((day - 1) % 7 + 7) % 7; } // 0 Sunday .. 6 Saturday
bool workdayUncached(int day)
{
    // weekday() puts day 1 on Sunday (0), so 6 is Saturday; every other day is decided by
    // Is_holiday().
    if (weekday(day) == 6)
        return false;
    const QDate d = Day_to_qdate(day);
    return !Is_holiday(d.day(), d.month(), d.year());
}
// Working days of 1900-2099, worked out once (the holiday rule is not cheap).
bool workday(int day)
{
    // Built on first use: 0 for days 0 and 1, which are never filled, 1 for a working day and 2
    // for a day off; days outside the table use the uncached rule.
    static const std::vector<char> table = [] {
        std::vector<char> t(size_t(Day_make(31, 12, 2099) + 1), 0);
        for (size_t d = 2; d < t.size(); ++d)
            t[d] = workdayUncached(int(d)) ? 1 : 2;
        return t;
    }();
    return day >= 2 && size_t(day) < table.size() ? table[size_t(day)] == 1 : workdayUncached(day);
}
int nextWorkday(int day)
{
    // Returns the day itself when it is already a working day.
    while (!workday(day))
        ++day;
    return day;
}
// Uses the mean Gregorian year: 3652 days come to about 9.9988 years.
double yearsBetween(int from, int to) { return (to - from) / 365.2425; }
// Whole years on a day, rising on the day after the birthday (as Kt_age counts).
int ageOn(int birth, int day)
{
    const QDate b = Day_to_qdate(birth), d = Day_to_qdate(day);
    int age = d.year() - b.year();
    int birthday = Day_make(b.day(), b.month(), d.year());
    if (birthday == 0)
        birthday = Day_make(1, 3, d.year()); // 29 February in a common year
    // Example: for someone born 15 May 2000, on 15 May 2020 the birthday equals the day and the
    // age is 19; on 16 May it is 20.
    if (birthday >= day)
        --age;
    return age;
}

// ---- Kennitölur ----------------------------------------------------------------------------
QString makeKennitala(const QDate &birth, bool company, Rng &rng, QSet<QString> &used)
{
    static const int weights[8] = { 3, 2, 7, 6, 5, 4, 3, 2 };
    // The last digit is the century: 8 before 1900, 9 for 1900-1999, 0 from 2000 on.
    const int century = birth.year() < 1900 ? 8 : (birth.year() < 2000 ? 9 : 0);
    for (;;) {
        // Companies add 40 to the day, so a company founded on the 5th starts with 45; the last
        // two head digits are random, 20-99.
        const QString head = QStringLiteral("%1%2%3%4")
                                 .arg(birth.day() + (company ? 40 : 0), 2, 10, QLatin1Char('0'))
                                 .arg(birth.month(), 2, 10, QLatin1Char('0'))
                                 .arg(birth.year() % 100, 2, 10, QLatin1Char('0'))
                                 .arg(rng.between(20, 99), 2, 10, QLatin1Char('0'));
        // The check digit is 11 minus the weighted sum mod 11, with 11 turned into 0; a result of
        // 10 draws a new random pair. Example: head 01019020 sums to 59, 59 mod 11 is 4, the check
        // digit is 7, and with century 9 the kennitala is 0101902079.
        int sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += (head[i].unicode() - '0') * weights[i];
        int check = 11 - sum % 11;
        if (check == 11)
            check = 0;
        if (check == 10)
            continue;
        const QString kt = head + QString::number(check) + QString::number(century);
        // The set is the caller's, so a kennitala is never given twice within it; a clash just
        // draws again.
        if (used.contains(kt))
            continue;
        used.insert(kt);
        return kt;
    }
}

// ---- Post codes ----------------------------------------------------------------------------
struct PostCode {
    QString num, place;
};
QList<PostCode> readPostcodes(QString *error)
{
    QList<PostCode> out;
    QFile f(postcodesFile());
    // An empty file name and a file that will not open give the same message.
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr8("Póstnúmeraskráin (postcodes.csv) finnst ekki.");
        return out;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char(';'));
        // Rows with fewer than two fields, and rows whose first field does not start with a digit
        // (a header line, for instance), are skipped.
        if (parts.size() < 2 || parts[0].trimmed().isEmpty() || !parts[0].trimmed().at(0).isDigit())
            continue;
        out.append({ parts[0].trimmed(), parts[1].trimmed() });
    }
    // An empty list makes prepare() stop the run.
    if (out.isEmpty() && error)
        *error = tr8("Póstnúmeraskráin (postcodes.csv) er tóm.");
    return out;
}
bool capitalArea(const QString &num)
{
    const int n = num.toInt();
    // Codes 101-116, 170, 200-225 and 270-276 count as the capital area; prepare() uses all codes
    // when none of these is in the file.
    return (n >= 101 && n <= 116) || n == 170 || (n >= 200 && n <= 225) || (n >= 270 && n <= 276);
}

// ---- The procedures the generator uses -------------------------------------------------------
struct Register {
    // Procedures by number, filled once by fillRegister() and read by addLine(), the visit totals,
    // the cost estimates and the insurer rate tables.
    QHash<QString, Adgerd> byNum;
    // The first practitioner's specialties, passed to reiknaVerd() for every price.
    quint32 serfr1 = 0;
    const Adgerd *find(const QString &num) const
    {
        auto it = byNum.constFind(num);
        return it == byNum.constEnd() ? nullptr : &it.value();
    }
    // The insurer's row of a procedure (the generated insurer tables price it at fee1).
    std::optional<SiTaxtaRod> siRow(const Adgerd &a) const
    {
        // A procedure without fee1 has no insurer row, which makes addLine() fall back to the
        // general price.
        if (a.fee1 <= 0)
            return std::nullopt;
        return SiTaxtaRod { a.num, a.description, QString::number(a.fee1), QStringLiteral("0"), QString() };
    }
};

// ---- Teeth ---------------------------------------------------------------------------------
// Age in years at which a permanent tooth (position 0 central incisor .. 7 third molar) and a
// primary tooth (0 central .. 4 second molar) comes through.
constexpr int kEruptPermanent[8] = { 7, 8, 11, 10, 11, 6, 12, 18 };
constexpr int kEruptPrimary[5] = { 1, 1, 2, 1, 2 };
// rotaFjoldi() is clamped to 1..3, the range the root-canal codes and the canal name table are
// written for.
int rootsOf(int tooth) { return qBound(1, rotaFjoldi(tooth), 3); }
bool blankTooth(const TannFaersla &t)
{
    // Bytes 8 and 9 are not looked at. Any other non-zero byte, or a state other than Engin or
    // Okomin, marks a tooth with a history, and eruptTeeth() leaves such a tooth alone.
    for (int i = 0; i < kTannBaeti; ++i)
        if (i != 8 && i != 9 && t.b[size_t(i)] != 0)
            return false;
    return t.stada() == StadaEngin || t.stada() == StadaOkomin;
}
// Teeth that have not come through are "not erupted"; the untouched others are sound.
void eruptTeeth(Teeth &teeth, double age)
{
    for (int i = 0; i < 32; ++i) {
        TannFaersla &t = teeth[size_t(i)];
        if (!blankTooth(t) || i % 8 == 7)
            continue; // third molars are decided once, when the patient comes
        // Runs at every visit, so a tooth moves from Okomin to Engin once the age passes its
        // eruption age; a first molar (position 5), for example, comes through at 6.
        t.setStada(age >= kEruptPermanent[i % 8] ? StadaEngin : StadaOkomin);
        t.uppfaeraDmf();
    }
    for (int i = 32; i < kTennur; ++i) {
        TannFaersla &t = teeth[size_t(i)];
        if (!blankTooth(t))
            continue;
        // Primary teeth start at index 32, five positions per quadrant.
        t.setStada(age >= kEruptPrimary[(i - 32) % 5] ? StadaEngin : StadaOkomin);
        t.uppfaeraDmf();
    }
}
bool presentPermanent(const TannFaersla &t) { return t.stada() == StadaEngin && !t.implant(); }
int surfacePlace(int bit)
{
    // Surface bits 0..6 of a card line stand for M, O, D, L, B, C and R, in that order.
    static const int places[7] = { StadurM, StadurO, StadurD, StadurL, StadurB, StadurC, StadurR };
    return places[bit];
}
// The chart effect of a card line on its tooth.
void applyEffect(Teeth &teeth, int tooth, int surfaces, int effect)
{
    // A tooth index outside the chart, or effect 0, leaves the chart as it is.
    if (tooth < 0 || tooth >= kTennur || effect == 0)
        return;
    TannFaersla &t = teeth[size_t(tooth)];
    // 256..264 set each marked surface to state effect-256; for example, 258 on surfaces 0b101
    // gives M and D state 2. 513 marks every root filled, 514..517 put a post in root 0 with
    // material effect-514 shifted into the material bits, and 768..799 set the tooth state to
    // effect-768.
    if (effect >= 256 && effect <= 264) {
        for (int bit = 0; bit < 7; ++bit)
            if (surfaces & (1 << bit))
                t.setFlotur(surfacePlace(bit), effect - 256);
    } else if (effect == 513) {
        for (int r = 0; r < rootsOf(tooth); ++r)
            t.setRot(r, quint8(t.rot(r) | RotFyllt));
    } else if (effect >= 514 && effect <= 517) {
        t.setRot(0, quint8((t.rot(0) & ~RotEfniMaski) | RotStifti | ((effect - 514) << 2)));
    } else if (effect >= 768 && effect <= 799) {
        t.setStada(effect - 768);
    }
    // The DMF value is recomputed after every change, so the dmf() that finishPatient() reads
    // matches the chart.
    t.uppfaeraDmf();
}
// Counts the set bits among 0..6: 0b1011 gives 3.
int surfaceCount(int bits)
{
    int n = 0;
    for (int b = 0; b < 7; ++b)
        n += (bits >> b) & 1;
    return n;
}

// ---- The practice --------------------------------------------------------------------------
int practitionerCount(int patients) { return qBound(3, 3 + patients / 15000, 7); }

QList<DemoPractitioner> makePractitioners(const DemoOptions &o)
{
    // Uses a generator of its own seeded from o.seed, so demoPractitioners() and the run get the
    // same list without taking draws from the patients' sequence.
    Rng rng(o.seed ^ 0x5eed1234u);
    QSet<QString> used;
    // 3 plus one for every 15000 patients, at most 7: 40000 patients give 5. The seven-entry
    // tables below cover that maximum.
    const int n = practitionerCount(o.patients);
    static const quint32 colours[7] = { 0xC0FFC0, 0xFFE0C0, 0xC0E0FF, 0xFFC0FF, 0xC0FFFF, 0xE0E0E0, 0xFFFFC0 };
    static const char *titles[7] = { "Tannlæknir", "Tannlæknir", "Sérfræðingur í tannholdslækningum", "Tannlæknir",
        "Barnatannlæknir", "Tannlæknir", "Tannlæknir" };
    static const qint32 specialties[7] = { 0x3, 0x3, 0x4, 0x13, 0x20, 0x9, 0x3 };
    QList<DemoPractitioner> out;
    for (int i = 0; i < n; ++i) {
        // Even indexes are men and odd ones women, so the first practitioner, who becomes the
        // owner, is a man.
        const bool male = i % 2 == 0;
        const QStringList &firsts = male ? demo::maleFirstNames() : demo::femaleFirstNames();
        DemoPractitioner p;
        for (;;) {
            p.name = rng.pick(firsts) + QLatin1Char(' ') + rng.pick(demo::patronymStems())
                + (male ? QStringLiteral("son") : tr8("dóttir"));
            // Names are drawn again until Gender_from_name() reads them as the intended gender.
            if (Gender_from_name(p.name) == (male ? 0 : 1))
                break;
        }
        p.title = tr8(titles[i]);
        p.number = QString::number(rng.between(1000, 4999));
        // Days go only up to 28, so every month gives a valid date.
        const QDate birth(rng.between(1955, 1990), rng.between(1, 12), rng.between(1, 28));
        p.kennitala = Kt_hyphenate(makeKennitala(birth, false, rng, used));
        p.colour = colours[i];
        p.specialties = specialties[i];
        out.append(p);
    }
    return out;
}

DemoPractice makePracticeInfo(const DemoOptions &o, const QList<DemoPractitioner> &practitioners)
{
    // Seeded apart from the practitioners, so the practice's draws do not change theirs.
    Rng rng(o.seed ^ 0x57afa000u);
    QSet<QString> used;
    DemoPractice p;
    const DemoPractitioner owner = practitioners.value(0);
    // Only the owner's first name goes into the practice name.
    p.owner = tr8("Tannlæknastofa %1").arg(owner.name.section(QLatin1Char(' '), 0, 0));
    p.ownerKennitala = owner.kennitala;
    // true makes a company kennitala, with 40 added to the day.
    p.kennitala = Kt_hyphenate(
        makeKennitala(QDate(rng.between(1995, 2015), rng.between(1, 12), rng.between(1, 28)), true, rng, used));
    p.address = rng.pick(demo::streetNames()) + QLatin1Char(' ') + QString::number(rng.between(1, 120));
    p.postLine = tr8("101 Reykjavík");
    p.phone = QStringLiteral("5%1-%2").arg(rng.between(10, 99)).arg(rng.between(1000, 9999));
    p.bank = QStringLiteral("0%1-26-%2").arg(rng.between(101, 599)).arg(rng.between(100000, 999999));
    return p;
}

// ---- Rows gathered for one patient -----------------------------------------------------------
struct CardLine {
    int num = 0;
    int rdate = 0;
    QString number, text;
    int effect = 0;
    int rsum = 0;
    quint32 flags = 0;
    int qty = 0; // 0: flagsb left empty (payments, discounts)
    bool bokf = false;
    // A payment has both bit 8 and bit 9 set; kind() reads those two bits and practitioner() reads
    // bits 3..5, the layout addLine() writes.
    bool payment() const { return (flags & 0x300) == 0x300; }
    int kind() const { return (flags >> 8) & 3; }
    int practitioner() const { return (flags >> 3) & 7; }
};

// One row of the appointment book. slot holds the value encoded by Diary::slotValue(), and every
// place that fills gefid gives it a day on or before dags.
struct Booking {
    int dags = 0;
    int slot = 0;
    int uniq = 0;
    int flags = 0;
    int len = 1;
    QString text;
    int gefid = 0;
};

// The appointment book's slots in the months it covers: one 64-bit mask of taken slots per
// day and practitioner (slot 0 is 08:00 with 15-minute slots).
class Diary {
public:
    // 32 quarter-hour slots fit in one 64-bit mask; a booking of len slots needs len free bits in
    // a row.
    static constexpr int kDaySlots = 32; // 08:00-16:00
    static constexpr int kLunch = 16; // 12:00
    static constexpr int kLunchLen = 4;
    Diary(int first, int last, int practitioners) : m_first(first), m_last(last), m_p(practitioners)
    {
        // One mask for each day and practitioner, at (day - first) * practitioners + (practitioner
        // - 1); days off get a mask too, so at() needs no lookup.
        m_taken.assign(size_t(qMax(0, last - first + 1) * practitioners), 0);
        for (int d = first; d <= last; ++d)
            if (workday(d))
                for (int p = 1; p <= practitioners; ++p) {
                    // Slots 16..19 (12:00-13:00) are taken on every working day and recorded as
                    // bookings with uniq -2, so the written book shows the lunch break.
                    at(d, p) |= quint64(0xF) << kLunch;
                    m_bookings.push_back({ d, slotValue(p, kLunch), -2, 0, kLunchLen, tr8("Hádegishlé"), d - 30 });
                }
    }
    bool covers(int day) const { return day >= m_first && day <= m_last; }
    // Practitioner 2 at slot 5 (09:15) is stored as 105.
    static int slotValue(int practitioner, int slot) { return (practitioner - 1) * 100 + slot; } // encoding 0
    // Books len slots for the practitioner on the day, from a random start; -1 when the day is full.
    int book(int day, int practitioner, int len, Rng &rng)
    {
        if (!covers(day) || !workday(day))
            return -1;
        quint64 &mask = at(day, practitioner);
        // Example: len 3 gives want 0b111 and 30 possible starts; the search wraps from the random
        // start, so with s0 28 it tries 28, 29, 0, 1 and so on.
        const quint64 want = (quint64(1) << len) - 1;
        const int starts = kDaySlots - len + 1;
        const int s0 = rng.between(0, starts - 1);
        for (int k = 0; k < starts; ++k) {
            const int s = (s0 + k) % starts;
            if (!(mask & (want << s))) {
                mask |= want << s;
                return s;
            }
        }
        // The day has no run of len free slots; callers then leave the booking out.
        return -1;
    }
    void add(const Booking &b) { m_bookings.push_back(b); }
    std::vector<Booking> &bookings() { return m_bookings; }

private:
    quint64 &at(int day, int p) { return m_taken[size_t((day - m_first) * m_p + (p - 1))]; }
    int m_first, m_last, m_p;
    std::vector<quint64> m_taken;
    std::vector<Booking> m_bookings;
};

QString slotTime(int slot)
{
    // Slot 5 gives 09:15 and slot 31 gives 15:45.
    return QStringLiteral("%1:%2")
        .arg(8 + slot / 4, 2, 10, QLatin1Char('0'))
        .arg((slot % 4) * 15, 2, 10, QLatin1Char('0'));
}

// The appointment reminder as the reminder run writes it (default template, SMS letters).
QString reminderText(const QString &practitioner, const QString &name, int day, int slot, const QString &phone)
{
    // Only the first 16 letters of the patient's first name are used.
    QString t = tr8("%1 tannlæknir minnir á, að %2 á tíma %3. %4 kl. %5.  Látið vita í síma %6, ef breyta skal bókun.")
                    .arg(practitioner, name.section(QLatin1Char(' '), 0, 0).left(16), Weekday_short(day),
                        Day_text_dotted(day), slotTime(slot), phone);
    // Icelandic letters are folded to ASCII one for one (þ to t, ð to d, accented vowels to plain
    // ones), and æ to ae.
    static const QString from = tr8("þöðáéíóúýÞÖÐÁÉÍÓÚÝ");
    static const QString to = QStringLiteral("todaeiouyTODAEIOUY");
    for (int i = 0; i < from.size(); ++i)
        t.replace(from[i], to[i]);
    t.replace(tr8("æ"), QStringLiteral("ae"));
    t.replace(tr8("Æ"), QStringLiteral("AE"));
    return t;
}

QByteArray flagsbOf(int qty)
{
    if (qty <= 0)
        return QByteArray();
    // qty becomes a little-endian 16-bit number at the start of eight zero bytes: qty 2 gives 02
    // 00 and then six zeros.
    QByteArray b(8, '\0');
    b[0] = char(qty & 0xFF);
    b[1] = char((qty >> 8) & 0xFF);
    return b;
}

QByteArray periodontalPage(Rng &rng, const Teeth &teeth, int base, int spread, bool yesNo)
{
    // 96 bytes: two halves of 48, each with three rows of 16 columns. Places of skipped teeth keep
    // 255, while measured values are clamped to 0..254 and so never equal it.
    QByteArray b(96, char(255));
    // Upper grid: teeth 18..11, 21..28 (indexes 7..0, 8..15); lower: 48..41, 31..38.
    for (int half = 0; half < 2; ++half)
        for (int col = 0; col < 16; ++col) {
            // In the lower half, column 0 is index 31, column 7 is index 24, column 8 is index 16
            // and column 15 is index 23.
            const int tooth = half == 0 ? (col < 8 ? 7 - col : col) : (col < 8 ? 31 - col : 16 + (col - 8));
            const TannFaersla &t = teeth[size_t(tooth)];
            if (!(t.stada() == StadaEngin || (t.stada() >= 3 && t.stada() <= 16)))
                continue;
            for (int row = 0; row < 3; ++row) {
                // On yes/no pages about a quarter of the sites hold 10 and the rest 0; other pages
                // vary base by up to spread either way, so base 20 with spread 10 gives 10..30.
                const int v = yesNo ? (rng.chance(0.25) ? 10 : 0) : qBound(0, base + rng.between(-spread, spread), 254);
                b[half * 48 + row * 16 + col] = char(v);
            }
        }
    return b;
}

// Draws a head and shoulders, 96 by 120 pixels, on a tinted background.
QByteArray patientPicture(Rng &rng)
{
    QImage img(96, 120, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(rng.between(0, 359), 40, 230));
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv(rng.between(10, 30), rng.between(60, 140), rng.between(150, 230)));
        p.drawEllipse(QRect(26, 18, 44, 54));
        p.setBrush(QColor::fromHsv(rng.between(0, 359), 120, 160));
        p.drawEllipse(QRect(8, 76, 80, 70));
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // When saving as JPG fails, the buffer is emptied and rewound, and the same picture is written
    // as PNG.
    if (!img.save(&buf, "JPG", 80)) {
        bytes.clear();
        buf.seek(0);
        img.save(&buf, "PNG");
    }
    return bytes;
}

// ---- The generator ---------------------------------------------------------------------------
class Generator {
public:
    // m_rng is seeded with o.seed itself and drives every patient; the practitioners and the
    // practice use seeds of their own.
    Generator(const DemoOptions &o, const DemoProgress &progress) : m_o(o), m_progress(progress), m_rng(o.seed) {}
    bool run(DemoReport *report, QString *error);

private:
    struct Patient;
    bool prepare(QString *error);
    bool fillRegister(QString *error);
    void makePatient(int uniq);
    void makeVisits(Patient &p);
    void finishPatient(Patient &p);
    bool writePatients(QString *error);
    bool writeEnd(QString *error);
    // Runs work as one unit of work under the folder lock: all of it is stored or none.
    bool say(const QString &line, int percent);
    int addLine(Patient &p, int day, int practitioner, int feeClass, const QString &num, int tooth = 255,
        int surfaces = 0, int qty = 1);

    DemoOptions m_o;
    DemoProgress m_progress;
    Rng m_rng;
    // m_today is the day the data is generated for; m_start lies the requested number of years
    // before it.
    int m_today = 0;
    int m_start = 0;
    // m_capital holds the capital-area part of m_postcodes, or all of them when there is none.
    QList<PostCode> m_postcodes, m_capital;
    QList<DemoPractitioner> m_practitioners;
    DemoPractice m_practice;
    Register m_register;
    // Every kennitala given to patients and guardians, so none is given twice.
    QSet<QString> m_kts;
    QStringList m_males, m_females;
    // Covers 540 days back to 56 days ahead of m_today; visits and recalls outside that span get
    // no booking.
    std::unique_ptr<Diary> m_diary;
    // Invoice numbers start at 1; the next free one is written to puniq.db at the end.
    int m_nextInvoice = 1;
    int m_invoices = 0;

    std::unique_ptr<TDataForm> m_data;
    // One writer per table. Rows queue in them while patients are made and leave in
    // writePatients(), except for w_tjodskra, which writes to the local store and is flushed on
    // its own.
    std::unique_ptr<BulkWriter> w_patient, w_texti, w_ltexti, w_rec, w_faerslur, w_fylgi, w_hold, w_aetlun, w_tjodskra;
    QHash<QString, qint64> m_counts;

    // Rows kept for the tables that writeEnd() and run() write after all the patients.
    struct Debtor {
        int uniq;
        QString name, kt, address, postLine;
        int debt, day;
    };
    QList<Debtor> m_debtors;
    struct Giro {
        int uniq, day;
        QString number;
        int amount;
    };
    QList<Giro> m_giros;
    struct WaitEntry {
        int uniq, day;
        QString text;
    };
    QList<WaitEntry> m_waiting;
    struct SmsEntry {
        int uniq;
        QString name, to, text;
        int day, slot, practitioner;
    };
    QList<SmsEntry> m_sms;
};

// Everything made for one patient before it is written; finishPatient() turns it into rows.
struct Generator::Patient {
    int uniq = 0;
    QString name;
    int gender = 0; // 0 man, 1 woman
    QString kt; // ten digits
    int birth = 0;
    // ageNow is in fractional years; years is in whole years as ageOn() counts them.
    double ageNow = 0;
    int years = 0; // whole years today
    QString address;
    PostCode post;
    QString hphone, wphone, gsm, email, job, group, reference;
    int gsmop = 0;
    QString guardian, guardianKt;
    // reg is the first visit; end is the last day a visit may fall on: today, or earlier for
    // inactive and deceased patients.
    int reg = 0, end = 0;
    bool inactive = false, deceased = false, staff = false, perio = false, sms = false;
    // main is the 1-based number of the patient's own practitioner.
    int main = 1;
    // Months between recalls; 0 means no recall.
    int recRepeat = 0;
    Teeth teeth {};
    std::vector<CardLine> lines;
    // Card line numbers start at 1 and rise with every line, discounts and payments included.
    int nextNum = 1;
    int lastExam = 0;
    int lastVisit = 0;
    // Index of a tooth waiting for a crown after a root filling, or -1 for none; it lasts only
    // until the next visit.
    int pendingCrown = -1;
    bool debtor = false;
    // The earliest booked day, 0 until a booking is made.
    int firstBooking = 0;
    // Rows for faerslur, FylgiSkj, LTexti and hold, gathered during the visits.
    QList<QVariantList> postings, documents, ltexti, holds;
    QString note, diag, warn;
};

// With no callback the run never stops; a callback that returns false makes each caller return
// false at once.
bool Generator::say(const QString &line, int percent) { return !m_progress || m_progress(line, percent); }

bool Generator::prepare(QString *error)
{
    // options.today, when set, fixes the generation day; otherwise the real date is used.
    m_today = m_o.today > 0 ? m_o.today : Day_today();
    // For example, ten years is int(3652.425), so m_start lies 3652 days before m_today.
    m_start = m_today - int(m_o.years * 365.2425);
    m_postcodes = readPostcodes(error);
    // readPostcodes() has already set the error text.
    if (m_postcodes.isEmpty())
        return false;
    for (const PostCode &p : m_postcodes)
        if (capitalArea(p.num))
            m_capital.append(p);
    if (m_capital.isEmpty())
        m_capital = m_postcodes;
    // First names whose gender the name rule reads as meant.
    for (const QString &n : demo::maleFirstNames())
        if (Gender_from_name(n) == 0)
            m_males << n;
    for (const QString &n : demo::femaleFirstNames())
        if (Gender_from_name(n) == 1)
            m_females << n;
    m_practitioners = makePractitioners(m_o);
    m_practice = makePracticeInfo(m_o, m_practitioners);
    // The diary is sized from the practitioner count, so it must come after makePractitioners().
    m_diary = std::make_unique<Diary>(m_today - 540, m_today + 56, int(m_practitioners.size()));
    return true;
}

bool Generator::fillRegister(QString *error)
{
    const GagnaTenging t = tengingFraGagnaeiningu(*m_data);
    QString resources = m_o.resourcesFolder;
    if (resources.isEmpty())
        resources = programFile(QStringLiteral("resources"));
    int added = 0;
    // Starter data goes into the new store first, and the full procedure list is then read back
    // from it.
    if (!fyllaByrjunargogn(t, resources, &added, error))
        return false;
    Adgerdaskra reg(t);
    QList<Adgerd> rows;
    if (!reg.allar(&rows, error))
        return false;
    // Without procedures every addLine() would fail, so the run stops here.
    if (rows.isEmpty()) {
        if (error)
            *error = tr8("Aðgerðaskráin er tóm: %1/Adgerdaskra.txt finnst ekki.").arg(resources);
        return false;
    }
    // The insurer's tariff as "Gera Taxta" leaves it: its number and the minister's tariff on
    // every procedure the insurer pays for.
    {
        UnitOfWork unit(*m_data);
        if (!unit.locked())
            return fail(error, tr8("Gat ekki læst gögnunum."));
        for (Adgerd &a : rows) {
            // Only rows the insurer pays get their tariff set and stored; every row, stored or
            // not, goes into the in-memory register.
            if (a.fee1 > 0) {
                a.radherra = a.fee1;
                a.trnum = a.num.left(5);
                if (!reg.geyma(a, error))
                    return false; // the unit gives back what it wrote
            }
            m_register.byNum.insert(a.num, a);
        }
        if (!unit.commit())
            return fail(error, tr8("Gat ekki vistað aðgerðaskrána."));
    }
    // Read by reiknaVerd() in every addLine(), so it must be set before any patient is made.
    m_register.serfr1 = quint32(m_practitioners.isEmpty() ? 0 : m_practitioners.first().specialties);
    m_counts.insert(QStringLiteral("fee.db"), rows.size());
    return true;
}

// Adds one priced card line, applies its chart effect, and returns the line's index in p.lines, or
// -1 when the number is not in the register.
int Generator::addLine(
    Patient &p, int day, int practitioner, int feeClass, const QString &num, int tooth, int surfaces, int qty)
{
    const Adgerd *a = m_register.find(num);
    if (!a)
        return -1;
    int lc = feeClass;
    std::optional<SiTaxtaRod> si;
    // Insurer fee classes need an insurer row; without one the line is priced and stored as
    // GjaldAlmennt.
    if (lc == GjaldSiAlmennt || lc == GjaldSiBarna) {
        si = m_register.siRow(*a);
        if (!si)
            lc = GjaldAlmennt; // not paid by the insurer: the patient pays the general price
    }
    const AdgerdVerd v = reiknaVerd(*a, lc, m_register.serfr1, si);
    CardLine l;
    l.num = p.nextNum++;
    l.rdate = day;
    l.number = a->num;
    l.text = v.texti.left(31);
    l.effect = a->effect;
    l.qty = qty;
    // The unit price from reiknaVerd() times qty: two X-ray pictures at 3000 give 6000.
    l.rsum = qty * v.verd;
    // Bits: surfaces 24-31, tooth 16-23, fee class 14-15, price kind 8-9 and practitioner 3-5.
    // CardLine's accessors and the invoice run read the same layout.
    l.flags = (quint32(surfaces & 0xFF) << 24) | (quint32(tooth & 0xFF) << 16) | (quint32(lc & 3) << 14)
        | (quint32(v.tegund & 3) << 8) | (quint32(practitioner & 7) << 3);
    applyEffect(p.teeth, tooth, surfaces, a->effect);
    // Examinations move lastExam, which finishPatient() uses for the recall date.
    if (a->skodun())
        p.lastExam = day;
    p.lines.push_back(l);
    return int(p.lines.size()) - 1;
}

void Generator::makePatient(int uniq)
{
    Patient p;
    p.uniq = uniq;
    Rng &r = m_rng;
    // Age today: children, adults and the elderly as a practice sees them.
    const double u = r.unit();
    // 22% are children of 2-17, 60% adults of 18-66 and 18% are 67-96.
    int age = u < 0.22 ? r.between(2, 17) : (u < 0.82 ? r.between(18, 66) : r.between(67, 96));
    // The birthday falls 1..364 days before today's date in the birth year, so ageOn() gives
    // exactly the age drawn.
    QDate birth = Day_to_qdate(m_today).addYears(-age).addDays(-r.between(1, 364));
    p.birth = Day_from_qdate(birth);
    p.ageNow = yearsBetween(p.birth, m_today);
    p.years = ageOn(p.birth, m_today);
    p.kt = makeKennitala(birth, false, r, m_kts);

    // The name: first name, sometimes a middle name, and the patronymic (a few family names).
    p.gender = r.chance(0.5) ? 0 : 1;
    const QStringList &firsts = p.gender == 0 ? m_males : m_females;
    // Tries until the name fits in 36 characters and Gender_from_name() agrees; after 20 tries no
    // middle name is added, which shortens the name.
    for (int tries = 0;; ++tries) {
        QString n = r.pick(firsts);
        if (r.chance(0.25) && tries < 20)
            n += QLatin1Char(' ') + r.pick(firsts);
        if (r.chance(0.03))
            n += QLatin1Char(' ') + r.pick(demo::familyNames());
        else
            n += QLatin1Char(' ') + r.pick(demo::patronymStems())
                + (p.gender == 0 ? QStringLiteral("son") : tr8("dóttir"));
        if (n.size() <= 36 && Gender_from_name(n) == p.gender) {
            p.name = n;
            break;
        }
    }

    // Address, phones, e-mail.
    p.post = r.chance(0.65) ? r.pick(m_capital) : r.pick(m_postcodes);
    p.address = r.pick(demo::streetNames()) + QLatin1Char(' ') + QString::number(r.between(1, 140));
    if (r.chance(0.1))
        p.address += QChar(u'a' + r.between(0, 2));
    if (r.chance(0.12))
        p.address += tr8(", íb. ") + QString::number(r.between(101, 412));
    auto mobile = [&] {
        // Mobile numbers start with 6, 7 or 8.
        return QStringLiteral("%1%2-%3")
            .arg(QChar(u"678"[r.between(0, 2)]))
            .arg(r.between(10, 99))
            .arg(r.between(1000, 9999));
    };
    if (r.chance(p.ageNow >= 50 ? 0.55 : 0.2))
        p.hphone = QStringLiteral("5%1-%2").arg(r.between(10, 99)).arg(r.between(1000, 9999));
    if (p.ageNow >= 18 && p.ageNow < 67 && r.chance(0.15))
        p.wphone = QStringLiteral("5%1-%2").arg(r.between(10, 99)).arg(r.between(1000, 9999));
    if (p.ageNow >= 12 ? r.chance(0.93) : r.chance(0.85))
        p.gsm = mobile(); // a young child's is the parent's
    if (!p.gsm.isEmpty())
        p.gsmop = r.between(1, 3);
    if (p.ageNow >= 16 && r.chance(0.55)) {
        // Built from the folded first and last words of the name, cut to 24 characters before an
        // optional number and the domain.
        const QString first = demo::asciiFold(p.name.section(QLatin1Char(' '), 0, 0));
        const QString last = demo::asciiFold(p.name.section(QLatin1Char(' '), -1));
        p.email = (first + QLatin1Char('.') + last).left(24)
            + (r.chance(0.3) ? QString::number(r.between(1, 99)) : QString()) + QLatin1Char('@')
            + r.pick(demo::emailDomains());
    }
    if (p.years < 18) {
        const bool mother = r.chance(0.65);
        p.guardian = r.pick(mother ? m_females : m_males) + QLatin1Char(' ') + r.pick(demo::patronymStems())
            + (mother ? tr8("dóttir") : QStringLiteral("son"));
        // The guardian is 22 to 42 years older than the child.
        const QDate gb = birth.addYears(-r.between(22, 42)).addDays(-r.between(0, 364));
        p.guardianKt = makeKennitala(gb, false, r, m_kts);
    }
    if (p.ageNow >= 18 && r.chance(0.5))
        p.job = r.pick(p.ageNow >= 67 ? QStringList { tr8("Ellilífeyrisþegi") } : demo::occupations());
    p.staff = p.years >= 18 && p.years < 67 && r.chance(0.01);
    if (p.staff)
        p.group = tr8("Starfsmenn");
    else if (r.chance(0.08))
        p.group = r.pick(demo::patientGroups());
    if (r.chance(0.15))
        p.reference = r.pick(demo::referrers());
    p.sms = !p.gsm.isEmpty() && r.chance(0.85);
    p.perio = p.ageNow >= 35 && r.chance(0.12);
    p.main = r.between(1, int(m_practitioners.size()));

    // When the patient came, and whether the patient still comes.
    const int earliest = qMax(m_start, p.birth + 2 * 365 + 180);
    const int latest = m_today - 20;
    // earliest is about two and a half years after birth, and never before m_start. Squaring u
    // leans towards latest: with a 3000-day span, u 0.5 puts reg 750 days before latest, and half
    // of all patients fall in the last quarter of the span.
    p.reg = earliest >= latest ? latest : latest - int((latest - earliest) * std::pow(r.unit(), 2.0));
    p.reg = nextWorkday(p.reg);
    p.end = m_today;
    if (p.ageNow >= 70 && r.chance(0.07)) {
        p.deceased = true;
        // A deceased patient's last day falls anywhere between reg and today.
        p.end = p.reg + int((m_today - p.reg) * r.unit());
    } else if (r.chance(0.12) && m_today - p.reg > 800) {
        p.inactive = true;
        // Inactive patients stop between reg and 400 days before today, so every one of them has
        // been away at least that long.
        p.end = p.reg + int((m_today - 400 - p.reg) * r.unit());
    }
    // Children and perio patients come every 6 months; other adults every 12 months 70% of the
    // time, else every 6.
    p.recRepeat = p.ageNow < 18 || p.perio ? 6 : (r.chance(0.7) ? 12 : 6);
    if (r.chance(0.15))
        p.recRepeat = 0;

    // The mouth when the patient came.
    const double age0 = yearsBetween(p.birth, p.reg);
    // The chart starts at the age of registration; makeVisits() brings it forward visit by visit.
    eruptTeeth(p.teeth, age0);
    for (int i = 0; i < 32; ++i) {
        TannFaersla &t = p.teeth[size_t(i)];
        const int pos = i % 8;
        // Third molars: under 17 they have not come through; otherwise 35% are pulled, 30% of the
        // rest have not come through, and the rest are present.
        if (pos == 7) {
            if (age0 < 17)
                t.setStada(StadaOkomin);
            else
                t.setStada(r.chance(0.35) ? StadaDregin : (r.chance(0.3) ? StadaOkomin : StadaEngin));
        } else if (t.stada() == StadaEngin && age0 >= 12) {
            // Loss grows with age: at 65 the chance is (65-30)/350, which is 10%.
            if (age0 >= 35 && r.chance((age0 - 30) / 350.0))
                t.setStada(StadaTapud);
            else if (age0 >= 40 && pos >= 3 && r.chance((age0 - 35) / 500.0))
                t.setStada(StadaPostMalm);
            else if (pos >= 3 && r.chance(qMin(0.55, age0 / 110.0))) {
                // Those born before 1985 get FlotSilfur 60% of the time.
                const int state = (p.birth < Day_make(1, 1, 1985) && r.chance(0.6)) ? FlotSilfur : FlotComposit;
                t.setFlotur(StadurO, state);
                if (r.chance(0.4))
                    t.setFlotur(r.chance(0.5) ? StadurM : StadurD, state);
            }
        }
        t.uppfaeraDmf();
    }
    if (age0 >= 72 && r.chance(0.2)) // an upper denture
        for (int i = 0; i < 16; ++i)
            if (p.teeth[size_t(i)].stada() == StadaTapud || p.teeth[size_t(i)].stada() == StadaDregin) {
                // Missing or pulled upper teeth (indexes 0..15) become StadaGomurPlast.
                p.teeth[size_t(i)].setStada(StadaGomurPlast);
                p.teeth[size_t(i)].uppfaeraDmf();
            }

    // Texts of the patient.
    if (r.chance(0.3))
        p.note = r.pick(demo::noteTexts());
    if (p.perio)
        p.diag = tr8("Tannvegsbólga");
    else if (p.ageNow >= 18 && r.chance(0.15))
        p.diag = r.pick(demo::diagnosisTexts());
    if (r.chance(0.08))
        p.warn = r.pick(demo::warningTexts());

    // Visits come first, because finishPatient() needs the final chart, card lines and bookings.
    makeVisits(p);
    finishPatient(p);
}

void Generator::makeVisits(Patient &p)
{
    Rng &r = m_rng;
    int day = p.reg;
    bool first = true;
    int lastXray = 0, lastPerioChart = 0;
    const bool takesStatus = r.chance(0.08);
    // Each pass is one visit; the loop ends once the next visit day passes p.end.
    while (day <= p.end) {
        const double age = yearsBetween(p.birth, day);
        // Teeth that came through since the last visit are marked before any treatment is chosen.
        eruptTeeth(p.teeth, age);
        const int practitioner = r.chance(0.85) ? p.main : r.between(1, int(m_practitioners.size()));
        const int years = ageOn(p.birth, day);
        // The fee class goes by age on the visit day: under 18 the children's insurer class from
        // 2018 on and the general insurer class before, 67 and over the general insurer class,
        // staff their own class.
        int fc = GjaldAlmennt;
        if (years < 18)
            fc = day >= Day_make(1, 1, 2018) ? GjaldSiBarna : GjaldSiAlmennt;
        else if (years >= 67)
            fc = GjaldSiAlmennt;
        else if (p.staff)
            fc = GjaldSerkjor;
        const size_t firstLine = p.lines.size();
        bool rootCanal = false, treated = false;

        // Examination, pictures, cleaning.
        addLine(p, day, practitioner, fc,
            first && age >= 18 && r.chance(0.4) ? QStringLiteral("0103") : QStringLiteral("0101"));
        if (day - lastXray > 700 && r.chance(0.6)) {
            // Two pictures at a time, at most once every 700 days and then 60% of the time.
            addLine(p, day, practitioner, fc, QStringLiteral("0111"), 255, 0, 2);
            lastXray = day;
        }
        if (first && age >= 18 && r.chance(0.25))
            addLine(p, day, practitioner, fc, QStringLiteral("0113"));
        if (age < 18) {
            if (r.chance(0.3))
                addLine(p, day, practitioner, fc, QStringLiteral("0202"));
            for (int i : { 5, 13, 21, 29, 6, 14, 22, 30 }) { // first and second molars
                const TannFaersla &t = p.teeth[size_t(i)];
                // A sealant is due on first molars (position 5) from 6 to under 10 and on second
                // molars (position 6) from 12 to under 15, on a present tooth with a sound
                // occlusal surface; 0x2 is bit 1, the O surface.
                const bool due = (i % 8 == 5 && age >= 6 && age < 10) || (i % 8 == 6 && age >= 12 && age < 15);
                if (due && t.stada() == StadaEngin && t.flotur(StadurO) == FlotHeil && r.chance(0.6))
                    addLine(p, day, practitioner, fc, QStringLiteral("0203"), i, 0x2);
            }
        } else if (p.perio) {
            addLine(p, day, practitioner, fc, QStringLiteral("0501"), 255, 0, r.between(2, 4));
            // A full chart at most every 330 days. Its hold row carries ten pages in a fixed
            // order: two with base 20, two with base 40, four yes/no pages and two with base 10.
            if (day - lastPerioChart > 330) {
                addLine(p, day, practitioner, fc, QStringLiteral("0502"));
                lastPerioChart = day;
                p.holds << QVariantList { p.uniq, day, periodontalPage(r, p.teeth, 20, 10, false),
                    periodontalPage(r, p.teeth, 20, 10, false), periodontalPage(r, p.teeth, 40, 15, false),
                    periodontalPage(r, p.teeth, 40, 15, false), periodontalPage(r, p.teeth, 0, 0, true),
                    periodontalPage(r, p.teeth, 0, 0, true), periodontalPage(r, p.teeth, 0, 0, true),
                    periodontalPage(r, p.teeth, 0, 0, true), periodontalPage(r, p.teeth, 10, 10, false),
                    periodontalPage(r, p.teeth, 10, 10, false) };
            }
        } else if (r.chance(0.35)) {
            addLine(p, day, practitioner, fc, QStringLiteral("0201"));
        }

        // A crown on the tooth whose root was filled last time.
        if (p.pendingCrown >= 0 && p.teeth[size_t(p.pendingCrown)].stada() == StadaEngin) {
            addLine(p, day, practitioner, fc, QStringLiteral("0701"), p.pendingCrown);
            addLine(p, day, practitioner, fc, QStringLiteral("1001"));
            treated = true;
        }
        // Cleared whether or not the crown was made, so a crown is offered only on the visit right
        // after the root filling; a root filling later in this visit sets it again.
        p.pendingCrown = -1;

        // Caries found earlier is filled now (mostly); new caries is found on sound surfaces.
        for (int i = 0; i < kTennur; ++i) {
            TannFaersla &t = p.teeth[size_t(i)];
            if (t.stada() != StadaEngin)
                continue;
            int caries = 0;
            // Caries on M, O, D, L and B (bits 0..4) makes a mask: caries on M and O gives 0b11,
            // two surfaces, and so code 0302 from 2008 on.
            for (int bit = 0; bit < 5; ++bit)
                if (t.flotur(surfacePlace(bit)) == FlotSkemmd)
                    caries |= 1 << bit;
            // About a quarter of the caries found is left for a later visit.
            if (!caries || !r.chance(0.75))
                continue;
            const int n = surfaceCount(caries);
            QString code;
            if (i >= 32)
                code = n >= 3 && r.chance(0.5) ? QStringLiteral("0706") : QStringLiteral("0304");
            else if (n == 2 && day < Day_make(1, 1, 2008) && r.chance(0.5))
                code = QStringLiteral("0305");
            else
                code = n == 1 ? QStringLiteral("0301") : (n == 2 ? QStringLiteral("0302") : QStringLiteral("0303"));
            // Adults get 0604 before the filling 60% of the time.
            if (age >= 18 && r.chance(0.6))
                addLine(p, day, practitioner, fc, QStringLiteral("0604"));
            // 0706 covers the whole tooth, so it is given no surfaces and marks none.
            addLine(p, day, practitioner, fc, code, i, code == QStringLiteral("0706") ? 0 : caries);
            treated = true;
        }
        const double cariesRisk = age < 12 ? 0.25 : (age < 25 ? 0.2 : 0.12);
        if (r.chance(cariesRisk)) {
            // Children under 12 get caries on primary teeth (32..51), everyone else on permanent
            // teeth (0..31).
            const int lo = age < 12 ? 32 : 0, hi = age < 12 ? 51 : 31;
            // At most six draws; when none of them hits a present tooth with that surface sound,
            // no caries is added.
            for (int tries = 0; tries < 6; ++tries) {
                const int i = r.between(lo, hi);
                TannFaersla &t = p.teeth[size_t(i)];
                // Back teeth (position 3 and up) and primary teeth get caries on M, O or D; front
                // teeth on M or D.
                const int bit = i % 8 >= 3 || i >= 32 ? r.between(0, 2) : (r.chance(0.5) ? 0 : 2);
                if (t.stada() == StadaEngin && t.flotur(surfacePlace(bit)) == FlotHeil) {
                    t.setFlotur(surfacePlace(bit), FlotSkemmd);
                    t.uppfaeraDmf();
                    break;
                }
            }
        }

        // Root canals, extractions and the rest, now and then.
        if (age >= 18 && r.chance(0.03)) {
            // Up to eight draws for a present tooth, not a third molar, whose occlusal surface is
            // not sound.
            for (int tries = 0; tries < 8 && !rootCanal; ++tries) {
                const int i = r.between(0, 30);
                TannFaersla &t = p.teeth[size_t(i)];
                if (i % 8 == 7 || t.stada() != StadaEngin || t.flotur(StadurO) == FlotHeil)
                    continue;
                const int roots = rootsOf(i);
                const int line = addLine(p, day, practitioner, fc,
                    roots == 1 ? QStringLiteral("0401")
                               : (roots == 2 ? QStringLiteral("0402") : QStringLiteral("0403")),
                    i);
                addLine(p, day, practitioner, fc, QStringLiteral("0112"));
                // line is -1 when the code is not in the register; no text, flag or pending crown
                // is set then.
                if (line >= 0) {
                    static const char *canals[3][3] = { { "", "", "" }, { "B", "L", "" }, { "MB", "DB", "P" } };
                    QStringList text { tr8("Rótfylling með gutta-percha og AH Plus.") };
                    // One ENDO line per canal: a length of 30-45 in steps of 5, a value from 18.0
                    // to 24.0, and the reference point; single-root teeth use canal name 1.
                    for (int c = 0; c < roots; ++c)
                        text << QStringLiteral("ENDO\t%1\t%2\t%3\t%4\t")
                                    .arg(roots == 1 ? QStringLiteral("1") : QString::fromLatin1(canals[roots - 1][c]))
                                    .arg(r.between(6, 9) * 5)
                                    .arg(QString::number(r.between(180, 240) / 10.0, 'f', 1))
                                    .arg(roots == 1 ? tr8("Skurðbrún") : tr8("Kúspur"));
                    p.lines[size_t(line)].flags |= 0x2000;
                    // The long text is keyed by patient and card line number, and its lines are
                    // joined with CRLF.
                    p.ltexti << QVariantList { p.uniq, p.lines[size_t(line)].num, text.join(QStringLiteral("\r\n")) };
                    p.pendingCrown = i;
                    rootCanal = true;
                }
            }
        }
        const double pullRisk = age >= 67 ? 0.04 : (age >= 18 ? 0.01 : 0.0);
        if (r.chance(pullRisk)) {
            for (int tries = 0; tries < 8; ++tries) {
                const int i = r.between(0, 31);
                // Skips third molars, missing or implant teeth, and the tooth waiting for a crown.
                if (i % 8 == 7 || !presentPermanent(p.teeth[size_t(i)]) || i == p.pendingCrown)
                    continue;
                addLine(p, day, practitioner, fc, QStringLiteral("0604"));
                addLine(p, day, practitioner, fc, QStringLiteral("0601"), i);
                treated = true;
                break;
            }
        }
        // Only the first third molar found that has not come through is taken out, with a referral
        // document.
        if (age >= 17 && age < 32 && r.chance(0.04))
            for (int i : { 7, 15, 23, 31 })
                if (p.teeth[size_t(i)].stada() == StadaOkomin) {
                    addLine(p, day, practitioner, fc, QStringLiteral("0604"));
                    addLine(p, day, practitioner, fc, QStringLiteral("0603"), i);
                    p.documents << QVariantList { p.uniq, 7, 0, day, 0, 0,
                        tr8("Til=Kjálkaskurðdeild Landspítala\r\nEfni=Endajaxl, skurðaðgerð\r\n").toUtf8(),
                        tr8("Tilvísun"), QString() };
                    treated = true;
                    break;
                }
        if (age >= 25 && r.chance(0.004))
            addLine(p, day, practitioner, fc, QStringLiteral("0901"));
        if (age >= 70 && r.chance(0.03))
            for (int i = 0; i < 16; ++i)
                if (p.teeth[size_t(i)].stada() == StadaGomurPlast) {
                    addLine(p, day, practitioner, fc, QStringLiteral("0804"));
                    break;
                }
        if (treated && r.chance(0.05))
            addLine(p, day, practitioner, fc, QStringLiteral("1101"));

        // A discount now and then.
        int total = 0, tariff = 0;
        // total sums everything priced at this visit. tariff sums the register's radherra times
        // quantity over lines of price kind 0 and sets the insurer's share below.
        for (size_t k = firstLine; k < p.lines.size(); ++k) {
            total += p.lines[k].rsum;
            if (p.lines[k].kind() == 0)
                tariff += m_register.find(p.lines[k].number)
                    ? m_register.find(p.lines[k].number)->radherra * p.lines[k].qty
                    : 0;
        }
        if (total > 0 && r.chance(0.04)) {
            CardLine d;
            d.num = p.nextNum++;
            d.rdate = day;
            const int pct = r.chance(0.5) ? 10 : 5;
            d.text = tr8("Afsláttur %1% af %2").arg(pct).arg(total).left(31);
            // Rounds towards zero: 10% of 12345 gives -1234.
            d.rsum = -(pct * total / 100);
            // Tooth 255 and no price-kind bits, so payment() is false and the discount counts as a
            // (negative) cost.
            d.flags = (quint32(255) << 16) | (quint32(practitioner) << 3);
            total += d.rsum;
            p.lines.push_back(d);
        }

        // Payment, the insurer's share and the invoice.
        const bool recent = m_today - day < 14;
        // Visits less than 14 days old go unpaid 40% of the time, debtors' visits 70% of the time.
        const bool unpaid = (recent && r.chance(0.4)) || (p.debtor && r.chance(0.7));
        // A patient becomes a debtor only on a visit within the last 400 days that is not recent,
        // and stays one for every later visit.
        if (!p.debtor && !recent && day > m_today - 400 && r.chance(0.004))
            p.debtor = true; // from now on the patient pays late or not at all
        if (!unpaid && total != 0) {
            static const char *kinds[] = { "KRD", "KRD", "KRD", "DEB", "DEB", "DEB", "PEN", "MILLIF", "MILLIF", "RAÐ" };
            // Index 9 (RAÐ) can be drawn only for totals above 150000.
            const QString kind = QString::fromUtf8(kinds[r.between(0, total > 150000 ? 9 : 8)]);
            auto pay = [&](const QString &number, const QString &text, int amount, quint32 flags) {
                CardLine l;
                l.num = p.nextNum++;
                l.rdate = day;
                l.number = number;
                l.text = text;
                l.rsum = amount;
                l.flags = flags | (quint32(practitioner) << 3);
                p.lines.push_back(l);
            };
            if (fc == GjaldSiAlmennt) {
                // Example: tariff 10000 for a 70-year-old gives a share of 5000; a total of 12000
                // leaves 7000 for the patient, and 5000 goes on the TR line with bit 14 set.
                const int hl = years >= 67 ? 50 : 75;
                const int share = int(qint64(tariff) * hl / 100);
                // The patient line is left out only when the insurer pays everything.
                if (total - share != 0 || share == 0)
                    pay(kind, tr8("Innborgun"), total - share, 0x300);
                if (share != 0)
                    pay(QStringLiteral("TR"), tr8("Skuldfært á TR"), share, 0x4300);
            } else if (fc == GjaldSiBarna) {
                // The children's insurer pays up to its tariff: a total of 8000 against a tariff
                // of 10000 gives 8000 from the insurer and no patient line.
                const int share = qMin(total, tariff);
                if (share != 0)
                    pay(tr8("SÍ"), tr8("Greiðsla SÍ"), share, 0x300);
                if (total - share != 0)
                    pay(kind, tr8("Innborgun"), total - share, 0x300);
            } else {
                pay(kind, tr8("Innborgun"), total, 0x300);
            }
        }
        // Only recent unpaid visits stay uninvoiced; an older unpaid visit is invoiced and left
        // owing.
        if (!(recent && unpaid)) {
            // The invoice run: one number, one posting per line, the lines posted.
            const int number = m_nextInvoice++;
            ++m_invoices;
            for (size_t k = firstLine; k < p.lines.size(); ++k) {
                CardLine &l = p.lines[k];
                int kindBits = 0;
                // Payments whose bits 14-15 equal 1 (the TR line) post as 6 and other payments as
                // 2; priced lines post as 4 or 8 for price kind 1 or 2 and 0 otherwise. The
                // practitioner goes in bits 4 and up.
                if (l.payment())
                    kindBits = ((l.flags >> 14) & 3) == 1 ? 6 : 2;
                else
                    kindBits = l.kind() == 1 ? 4 : (l.kind() == 2 ? 8 : 0);
                const int flags = kindBits | (l.practitioner() << 4);
                // Payments post negated, so a 7000 payment posts as -7000.
                const int upph = l.payment() ? -l.rsum : l.rsum;
                p.postings << QVariantList { day, p.uniq, l.num, flags, upph, number };
                l.bokf = true;
            }
        }

        // The appointment that the visit was.
        if (m_diary->covers(day) && day <= m_today) {
            // Two slots, one more after treatment and two more after a root canal: 30 to 75
            // minutes.
            const int len = qMin(6, 2 + (treated ? 1 : 0) + (rootCanal ? 2 : 0));
            // When the day is full, the visit keeps its card lines but gets no booking.
            const int slot = m_diary->book(day, practitioner, len, r);
            if (slot >= 0) {
                Booking b;
                b.dags = day;
                b.slot = Diary::slotValue(practitioner, slot);
                b.uniq = p.uniq;
                b.flags = p.sms ? 4 | 8 : 0;
                b.len = len;
                b.text
                    = years < 18 && !p.guardian.isEmpty() ? tr8("Forr.: ") + p.guardian : r.pick(demo::bookingTexts());
                // Booked 3 to 200 days before the visit, but never earlier than a week before the
                // first visit.
                b.gefid = qMax(p.reg - 7, day - r.between(3, 200));
                m_diary->add(b);
                if (!p.firstBooking || day < p.firstBooking)
                    p.firstBooking = day;
                // Reminders are logged only for SMS patients' visits in the last 90 days; the raw
                // slot, not the encoded one, is kept.
                if (p.sms && m_today - day < 90)
                    m_sms.append({ p.uniq, p.name, Phone_digits(p.gsm), QString(), day, slot, practitioner });
            }
        }
        if (takesStatus && r.chance(0.3))
            p.documents << QVariantList { p.uniq, kSkjalTegundStatus, 0, day, 0, 0, toAnsi(eldriStatusTexti(p.teeth)),
                tr8("Status ") + Day_text(day), QStringLiteral("Status_") + Day_text_ddmmyyyy(day) };
        p.lastVisit = day;
        first = false;

        // The next visit: the recall interval, sooner when treatment waits.
        int months = p.recRepeat > 0 ? p.recRepeat : r.between(9, 24);
        // The next visit is the recall months (9-24 with no recall) plus or minus 25 days. It
        // comes sooner, in 14-45 days, when a crown waits or 8% of the time; 15% of the time 3-12
        // more months are skipped. It is always at least a week later and on a working day.
        int next = Day_add_months(day, months) + r.between(-25, 25);
        if (p.pendingCrown >= 0 || r.chance(0.08))
            next = day + r.between(14, 45);
        if (r.chance(0.15))
            next = Day_add_months(next, r.between(3, 12)); // the patient skipped a recall
        day = nextWorkday(qMax(next, day + 7));
    }
}

void Generator::finishPatient(Patient &p)
{
    Rng &r = m_rng;
    // Brings the chart up to today's age, so teeth that came through since the last visit are
    // marked as present.
    eruptTeeth(p.teeth, p.ageNow);
    const bool active = !p.inactive && !p.deceased;

    // Recall and the coming appointment.
    int recDate = 0;
    // The recall date is the last examination plus recRepeat months.
    if (active && p.recRepeat > 0 && p.lastExam > 0)
        recDate = Day_add_months(p.lastExam, p.recRepeat);
    // Only a recall inside the diary's 56 days ahead is booked, 80% of the time; when
    // nextWorkday() pushes it past the span, book() refuses it.
    if (active && recDate > m_today && recDate <= m_today + 56 && r.chance(0.8)) {
        const int day = nextWorkday(recDate);
        const int practitioner = p.main;
        const int slot = m_diary->book(day, practitioner, 2, r);
        if (slot >= 0) {
            Booking b;
            b.dags = day;
            b.slot = Diary::slotValue(practitioner, slot);
            b.uniq = p.uniq;
            // SMS patients get 4, plus 8 when the recall falls on the next working day.
            b.flags = p.sms ? (day == nextWorkday(m_today + 1) ? 4 | 8 : 4) : 0;
            b.len = 2;
            b.text = p.years < 18 ? tr8("Forr.: ") + p.guardian : tr8("Eftirlit");
            b.gefid = qMax(p.lastVisit, m_today - r.between(0, 60));
            m_diary->add(b);
            if (!p.firstBooking || day < p.firstBooking)
                p.firstBooking = day;
        }
    }
    bool caries = false;
    // Any tooth left with DMF value D counts as caries waiting for treatment.
    for (const TannFaersla &t : p.teeth)
        caries = caries || t.dmf() == DmfD;
    if (active && caries && r.chance(0.4)) {
        const int day = nextWorkday(m_today + r.between(1, 21));
        const int slot = m_diary->book(day, p.main, 3, r);
        if (slot >= 0) {
            m_diary->add({ day, Diary::slotValue(p.main, slot), p.uniq, p.sms ? 4 : 0, 3, tr8("Fylling"), m_today });
            if (!p.firstBooking || day < p.firstBooking)
                p.firstBooking = day;
        }
    }
    if (active && r.chance(0.012))
        m_waiting.append({ p.uniq, m_today - r.between(0, 60), r.pick(demo::waitingTexts()) });

    // Totals of the card.
    qint64 cost = 0, paid = 0;
    // Discounts are negative non-payment lines, so cost is already net of them.
    for (const CardLine &l : p.lines)
        (l.payment() ? paid : cost) += l.rsum;
    if (cost - paid > 0 && p.debtor)
        m_debtors.append({ p.uniq, p.name, Kt_hyphenate(p.kt), p.address, p.post.num + QLatin1Char(' ') + p.post.place,
            int(cost - paid), p.lastVisit });
    // Giro slips: for what is owed, and for some who pay their invoices at the bank.
    if ((cost - paid > 0 && p.debtor) || (p.lastVisit > 0 && r.chance(0.03))) {
        // A slip goes to an owing debtor or to 3% of patients with a visit; when nothing is owed,
        // the amount is the priced lines of the last visit.
        int amount = int(cost - paid);
        if (amount <= 0)
            for (const CardLine &l : p.lines)
                if (l.rdate == p.lastVisit && !l.payment())
                    amount += l.rsum;
        // The number is 100000000 plus (slips so far times 7919) mod 99991 plus uniq, padded with
        // zeros to 12 digits; with 3 slips before it, patient 42 gets 000100023799.
        if (amount > 0)
            m_giros.append({ p.uniq, p.lastVisit + r.between(0, 3),
                QStringLiteral("%1").arg(
                    qint64(100000000) + m_giros.size() * 7919 % 99991 + p.uniq, 12, 10, QLatin1Char('0')),
                amount });
    }

    // Documents taken in: a health history, now and then a picture or a certificate.
    if (p.ageNow >= 16 && r.chance(0.15)) {
        const QString lines
            = tr8("Hjartasjúkdómar=%1\r\nHár blóðþrýstingur=%2\r\nSykursýki=%3\r\nOfnæmi=%4\r\nLyf=%5\r\n"
                  "Reykir=%6\r\nÞungun=Nei\r\n")
                  .arg(r.chance(0.08) ? tr8("Já") : tr8("Nei"), r.chance(0.15) ? tr8("Já") : tr8("Nei"),
                      r.chance(0.06) ? tr8("Já") : tr8("Nei"), r.chance(0.1) ? tr8("Pensilín") : QString(),
                      r.chance(0.2) ? r.pick(demo::drugs()).name : QString(), r.chance(0.15) ? tr8("Já") : tr8("Nei"));
        p.documents << QVariantList { p.uniq, 8, 0, p.reg, 0, 0, lines.toUtf8(), tr8("Heisufarssaga"), QString() };
    }
    if (r.chance(0.02))
        p.documents << QVariantList { p.uniq, 3, 0, p.reg, 0, 1, patientPicture(r), QStringLiteral("Stofnmynd.jpg"),
            QString() };
    if (p.ageNow >= 18 && r.chance(0.01))
        p.documents << QVariantList { p.uniq, 5, 0, p.lastVisit, 0, 0,
            tr8("Efni=Vottorð vegna tannmeðferðar\r\nDags=%1\r\n").arg(Day_text(p.lastVisit)).toUtf8(), tr8("Vottorð"),
            QString() };

    // The patient record.
    QVariantList row = w_patient->blankRow();
    // Field positions are looked up by name once and kept for every later patient.
    static QHash<QByteArray, int> columns;
    if (columns.isEmpty())
        for (int i = 0; i < w_patient->fields().size(); ++i)
            columns.insert(w_patient->fields()[i].toLatin1(), i);
    auto set = [&](const char *field, const QVariant &v) { row[columns.value(QByteArray(field))] = v; };
    set("name", p.name);
    set("address0", p.address);
    set("postcode", p.post.num);
    set("id", Kt_hyphenate(p.kt));
    set("pgroup", p.group);
    set("reference", p.reference);
    set("hphone", p.hphone);
    set("wphone", p.wphone);
    set("job", p.job);
    set("init_adm_date", p.reg);
    set("exam_date", p.lastExam);
    set("complete_date", p.lastVisit);
    set("last_date", p.lastVisit);
    set("next_date", p.firstBooking);
    set("rec_date", recDate);
    set("rec_duration", recDate ? 30 : 0);
    set("rec_text", recDate ? tr8("Eftirlit") : QString());
    set("rec_repeat", recDate ? p.recRepeat : 0);
    set("guardian", p.guardian);
    set("guardian_id", p.guardianKt.isEmpty() ? QString() : Kt_hyphenate(p.guardianKt));
    set("gender", QByteArray(1, char(Gender_code_from_name(p.name))));
    // Unlike the visits, the record's class goes by age alone: every patient under 18 is
    // GjaldSiBarna.
    int fc = GjaldAlmennt;
    if (p.years < 18)
        fc = GjaldSiBarna;
    else if (p.years >= 67)
        fc = GjaldSiAlmennt;
    else if (p.staff)
        fc = GjaldSerkjor;
    set("type", QString::number(fc));
    set("kost", double(cost));
    set("paid", double(paid));
    set("punique", p.uniq);
    int warn = p.sms ? 0x400 : 0;
    if (p.inactive)
        warn |= 0x200;
    if (p.deceased)
        warn |= 0x10;
    if (active && !caries && r.chance(0.2))
        warn |= 0x100;
    set("warn_flag", warn);
    // Tooth bytes fill consecutive columns from the first tooth field, one column per chart
    // position.
    const int tooth0 = w_patient->column(toothFieldName(0));
    for (int i = 0; i < kTennur; ++i)
        row[tooth0 + i] = p.teeth[size_t(i)].baeti();
    set("gsm", p.gsm);
    set("email", p.email);
    set("gsmop", p.gsmop);
    set("tooth_format", int(kTannsnidNytt));
    w_patient->add(std::move(row));

    w_texti->add({ p.uniq, p.note, p.diag, p.warn });
    if (r.chance(0.05))
        p.ltexti.prepend(QVariantList { p.uniq, 0, r.pick(demo::noteTexts()) });
    for (QVariantList &l : p.ltexti)
        w_ltexti->add(std::move(l));
    for (const CardLine &l : p.lines)
        w_rec->add({ p.uniq, l.num, l.rdate, l.number, l.text, l.effect, l.rsum, qint32(l.flags), flagsbOf(l.qty),
            false, false, l.bokf });
    for (QVariantList &f : p.postings)
        w_faerslur->add(std::move(f));
    for (const QVariantList &d : p.documents) {
        // uniq, type, subtype, dags, dags2, flags, blob, lys, skyring
        const QByteArray blob = d[6].toByteArray();
        // The blob's size goes in its own column, ahead of the blob.
        w_fylgi->add({ d[0], d[1], d[2], d[3], d[4], d[5], int(blob.size()), blob, d[7], d[8] });
    }
    for (QVariantList &h : p.holds)
        w_hold->add(std::move(h));
    // A cost estimate for the treatment that waits: the crown after a root filling, the fillings
    // of the caries found, now and then a crown on a heavily filled tooth.
    if (active) {
        int lin = 0;
        // Estimate lines are numbered from 0 in the order plan() is called; a number missing from
        // the register adds no row and uses no line number.
        auto plan = [&](const QString &num, int tooth) {
            if (const Adgerd *a = m_register.find(num))
                w_aetlun->add({ p.uniq, lin++, a->num.left(5), 1, a->fee0, 0, tann_int2str(tooth).left(2) });
        };
        if (p.pendingCrown >= 0)
            plan(QStringLiteral("0701"), p.pendingCrown);
        if (caries && r.chance(0.3))
            for (int i = 0; i < kTennur; ++i)
                if (p.teeth[size_t(i)].dmf() == DmfD)
                    plan(QStringLiteral("0302"), i);
        // A crown for a heavily filled tooth is planned only when nothing else is, and only for
        // the first tooth at positions 3-6 found with a non-sound occlusal surface.
        if (lin == 0 && p.years >= 30 && r.chance(0.03))
            for (int i = 3; i < 32; ++i)
                if (i % 8 >= 3 && i % 8 <= 6 && p.teeth[size_t(i)].stada() == StadaEngin
                    && p.teeth[size_t(i)].flotur(StadurO) != FlotHeil) {
                    plan(QStringLiteral("0701"), i);
                    break;
                }
    }
    if (!p.deceased) {
        // Children with a guardian carry the guardian's kennitala in the second field; everyone
        // else carries their own.
        const QString fnr = p.guardianKt.isEmpty() ? p.kt : p.guardianKt;
        // Name, postcode and address are cut to 31, 3 and 21 characters.
        w_tjodskra->add({ p.kt, fnr, p.name.left(31), p.post.num.left(3), p.address.left(21) });
    }
}

bool Generator::writePatients(QString *error)
{
    for (BulkWriter *w : { w_patient.get(), w_texti.get(), w_ltexti.get(), w_rec.get(), w_faerslur.get(), w_fylgi.get(),
             w_hold.get(), w_aetlun.get() }) {
        // The count is read before flush(). w_tjodskra is left out here because it belongs to the
        // local store, which run() commits separately.
        const qint64 n = w->pending();
        if (!w->flush(error))
            return false;
        m_counts[w->def()->fileName] += n;
    }
    return true;
}

bool Generator::writeEnd(QString *error)
{
    Store *s = m_data->dataStore();
    // Each table gets a short-lived writer that is flushed at once; the first failure stops the
    // rest, and the unit around writeEnd() in run() keeps or drops them together.
    auto write = [&](const QString &table, const QList<QVariantList> &rows, const QStringList &fields = {}) {
        BulkWriter w(s, table, fields);
        for (const QVariantList &r : rows)
            w.add(r);
        if (!w.flush(error))
            return false;
        m_counts[w.def()->fileName] += rows.size();
        return true;
    };
    // The appointment book, in key order.
    std::vector<Booking> &book = m_diary->bookings();
    // Sorted by day and then by encoded slot, so each practitioner's day comes as one block.
    std::sort(book.begin(), book.end(),
        [](const Booking &a, const Booking &b) { return a.dags != b.dags ? a.dags < b.dags : a.slot < b.slot; });
    QList<QVariantList> rows;
    rows.reserve(qsizetype(book.size()));
    for (const Booking &b : book)
        rows << QVariantList { b.dags, b.slot, b.uniq, b.flags, b.len, b.text, b.gefid };
    if (!write(QStringLiteral("dagbok.DB"), rows))
        return false;

    rows.clear();
    for (const WaitEntry &e : m_waiting)
        rows << QVariantList { e.uniq, e.day, e.text };
    if (!write(QStringLiteral("BidListi.db"), rows))
        return false;

    rows.clear();
    for (const SmsEntry &e : m_sms) {
        const DemoPractitioner &pr = m_practitioners[e.practitioner - 1];
        // Logged as sent at 17:mm:ss the evening before, with the minutes from the raw slot and
        // the seconds from uniq: slot 5 and uniq 123 give 17:05:03.
        const QString sent = Day_text_dd_mm_yyyy(e.day - 1)
            + QStringLiteral(" 17:%1:%2")
                  .arg(e.slot % 60, 2, 10, QLatin1Char('0'))
                  .arg(e.uniq % 60, 2, 10, QLatin1Char('0'));
        rows << QVariantList { sent, e.uniq, e.name, e.to,
            reminderText(pr.name.section(QLatin1Char(' '), 0, 0), e.name, e.day, e.slot, m_practice.phone),
            QStringLiteral("OK"), tr8("SMS-gátt") };
    }
    if (!write(QStringLiteral("SMS_send.db"), rows))
        return false;

    rows.clear();
    for (const Giro &g : m_giros)
        rows << QVariantList { g.uniq, g.day, g.number, g.amount };
    if (!write(QStringLiteral("gironum.DB"), rows))
        return false;

    rows.clear();
    for (const demo::PhoneBookEntry &e : demo::phoneBook())
        rows << QVariantList { e.name, e.tel, e.text };
    if (!write(QStringLiteral("SIMAR.DB"), rows))
        return false;
    rows.clear();
    for (const demo::Drug &d : demo::drugs())
        rows << QVariantList { d.name, d.use };
    if (!write(QStringLiteral("Lyf.db"), rows))
        return false;
    if (!write(QStringLiteral("laesing.db"), QList<QVariantList> { QVariantList { 0 } }))
        return false;

    // The insurer's rate tables: the age rows and the insurer's price of every procedure it pays.
    rows.clear();
    // Two rows for each child's age from 0 to 17: 75 from 2008 and 100 from 2018.
    for (int age = 0; age <= 17; ++age) {
        rows << QVariantList { age, 75.0, double(Day_make(1, 1, 2008)) };
        rows << QVariantList { age, 100.0, double(Day_make(1, 1, 2018)) };
    }
    if (!write(QStringLiteral("AldurBarna.db"), rows))
        return false;
    rows.clear();
    // Sorted so the rate rows come out in procedure number order rather than QHash order.
    QStringList nums = m_register.byNum.keys();
    std::sort(nums.begin(), nums.end());
    for (const QString &n : nums) {
        const Adgerd &a = m_register.byNum[n];
        if (const std::optional<SiTaxtaRod> si = m_register.siRow(a))
            rows << QVariantList { si->lykill, si->heiti, si->verd, si->sf, si->athugasemdir };
    }
    // Both insurer tables get the same rows.
    if (!write(QStringLiteral("Barnataxti.db"), rows) || !write(QStringLiteral("Aldradir.db"), rows))
        return false;

    // The counters: the next patient number and the next invoice number.
    const TableDef *pu = findTable(QStringLiteral("puniq.db"));
    const SqlDialect &d = s->dialect();
    // Sets, in every row of puniq.db, the next patient number just past the last one made and the
    // next invoice number.
    if (!s->exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?")
                     .arg(d.quoteName(pu->sqlName()), d.quoteName(QStringLiteral("punique")),
                         d.quoteName(QStringLiteral("notunr"))),
            { m_o.patients + 1, m_nextInvoice }, error))
        return false;
    m_counts[QStringLiteral("puniq.db")] = 1;
    return true;
}

bool Generator::run(DemoReport *report, QString *error)
{
    QElapsedTimer clock;
    clock.start();
    // prepare() needs no store; folders and stores are made only after it succeeds.
    if (!prepare(error))
        return false;
    const QString dataDir = demoDataDir(m_o), localDir = demoLocalDir(m_o);
    if (!QDir().mkpath(dataDir) || !QDir().mkpath(localDir)) {
        if (error)
            *error = tr8("Gat ekki búið til möppuna %1.").arg(QDir::toNativeSeparators(dataDir));
        return false;
    }
    DataConfig config;
    config.dataDir = dataDir;
    config.localDir = localDir;
    if (!say(tr8("Bý til nýjan gagnagrunn"), 0))
        return false;
    if (!createNewStore(config, error))
        return false;
    m_data = std::make_unique<TDataForm>();
    if (!m_data->create(config, error))
        return false;
    // The register must be filled before any patient, since addLine() prices from it.
    if (!fillRegister(error))
        return false;
    Store *s = m_data->dataStore();
    // A new SQLite store being filled needs neither a synced disk nor a journal on disk: a run
    // that fails removes the file. A large page cache keeps the indexes in memory.
    for (Store *st : { s, m_data->localStore() })
        if (st && st->dialect().backend() == Backend::SQLite)
            for (const char *pragma :
                { "PRAGMA synchronous=OFF", "PRAGMA journal_mode=MEMORY", "PRAGMA cache_size=-262144" })
                st->execDirect(QString::fromLatin1(pragma), nullptr);
    // The writers exist before the patient loop, because finishPatient() looks up columns through
    // w_patient.
    w_patient = std::make_unique<BulkWriter>(s, QStringLiteral("Patient.DB"));
    w_texti = std::make_unique<BulkWriter>(s, QStringLiteral("TEXTI.DB"));
    w_ltexti = std::make_unique<BulkWriter>(s, QStringLiteral("LTexti.db"));
    w_rec = std::make_unique<BulkWriter>(s, QStringLiteral("rec.db"));
    w_faerslur = std::make_unique<BulkWriter>(s, QStringLiteral("faerslur.DB"));
    w_fylgi = std::make_unique<BulkWriter>(s, QStringLiteral("FylgiSkj.DB"));
    w_hold = std::make_unique<BulkWriter>(s, QStringLiteral("hold.db"));
    w_aetlun = std::make_unique<BulkWriter>(s, QStringLiteral("AETLUN.DB"));
    w_tjodskra = std::make_unique<BulkWriter>(m_data->localStore(), QStringLiteral("tjodskra.db"));

    const int perUnit = qMax(1, m_o.patientsPerUnit);
    // Patients go in batches of patientsPerUnit (at least 1): 2500 patients at 1000 per unit make
    // three units, of 1000, 1000 and 500.
    for (int done = 0; done < m_o.patients;) {
        const int upto = qMin(m_o.patients, done + perUnit);
        // The percentage runs from 0 to 90 over the patients: 1000 done of 2500 gives 36.
        if (!say(tr8("Sjúklingar %1-%2 af %3").arg(done + 1).arg(upto).arg(m_o.patients),
                int(qint64(done) * 90 / m_o.patients)))
            return false;
        for (int u = done + 1; u <= upto; ++u)
            makePatient(u);
        {
            UnitOfWork unit(*m_data);
            if (!unit.locked())
                return fail(error, tr8("Gat ekki læst gögnunum."));
            if (!writePatients(error))
                return false;
            if (!unit.commit())
                return fail(error, tr8("Gat ekki vistað sjúklingana."));
        }
        Store *ls = m_data->localStore();
        // The batch's local register rows go in their own transaction after the data unit has been
        // committed.
        if (ls->begin(false, error) != Store::BeginResult::Ok)
            return false;
        const qint64 n = w_tjodskra->pending();
        if (!w_tjodskra->flush(error)) {
            ls->rollback();
            return false;
        }
        if (!ls->commit(error))
            return false;
        m_counts[QStringLiteral("tjodskra.db")] += n;
        done = upto;
    }

    if (!say(tr8("Dagbók, biðlisti og töflur"), 90))
        return false;
    {
        UnitOfWork unit(*m_data);
        if (!unit.locked())
            return fail(error, tr8("Gat ekki læst gögnunum."));
        if (!writeEnd(error))
            return false;
        if (!unit.commit())
            return fail(error, tr8("Gat ekki vistað dagbókina."));
    }
    // The working list of the giro slips and labels (local folder).
    {
        Store *ls = m_data->localStore();
        BulkWriter w(ls, QStringLiteral("girolist.db"),
            { QStringLiteral("Sel"), QStringLiteral("Done"), QStringLiteral("Uniq"), QStringLiteral("Name"),
                QStringLiteral("Upphaed"), QStringLiteral("Id"), QStringLiteral("Heima1"), QStringLiteral("Heima2") });
        // Every debtor is written selected; with no debtors a single unselected row for patient 1
        // is written, so the list is never empty.
        for (const Debtor &d : m_debtors)
            w.add({ true, false, d.uniq, d.name, d.debt, d.kt, d.address, d.postLine });
        if (m_debtors.isEmpty())
            w.add({ false, false, 1, QString(), 0, QString(), QString(), QString() });
        const qint64 n = w.pending();
        if (ls->begin(false, error) != Store::BeginResult::Ok)
            return false;
        if (!w.flush(error) || !ls->commit(error)) {
            ls->rollback();
            return false;
        }
        m_counts[QStringLiteral("girolist.db")] += n;
    }

    if (!say(tr8("Nafnaskrá sveigjanlegrar leitar"), 93))
        return false;
    QString indexError;
    // Name index progress fills 93 to 99.
    const int entries = rebuildNameIndex(*m_data, &indexError, [this](int done, int total) {
        return say(tr8("Nafnaskrá: %1 af %2").arg(done).arg(total), 93 + int(qint64(done) * 6 / qMax(1, total)));
    });
    // A failure without a message is taken to mean the callback stopped the index.
    if (entries < 0) {
        if (error)
            *error = indexError.isEmpty() ? QString::fromUtf8(kDemoStopped) : indexError;
        return false;
    }
    m_counts[QStringLiteral("Leit.DB")] = entries;

    if (!say(tr8("Stillingar"), 99))
        return false;
    QString ini;
    if (!writeDemoSettings(m_o, &ini, error))
        return false;
    if (report) {
        report->rows.clear();
        // Counts the rows of every catalogue table in its own store; a table whose count fails is
        // left out of the report.
        for (const TableDef &t : catalogue()) {
            Store *st = t.folder == Folder::Data ? m_data->dataStore() : m_data->localStore();
            QList<QVariantList> n;
            QString countError;
            if (st
                && st->exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(st->dialect().quoteName(t.sqlName())), {},
                    &countError, &n)
                && !n.isEmpty())
                report->rows.append({ t.fileName, n.first().value(0).toLongLong() });
        }
        report->milliseconds = clock.elapsed();
        report->dataDir = dataDir;
        report->localDir = localDir;
        report->iniPath = ini;
        report->invoices = m_invoices;
    }
    // The stores are closed before the final progress call.
    m_data->loka();
    m_data.reset();
    say(tr8("Lokið"), 100);
    return true;
}

// Removes the store files a failed or stopped run made (never a file that was there before).
void removeStores(const DemoOptions &o, bool dataExisted, bool localExisted)
{
    // Each SQLite file is removed together with its -journal file.
    if (!dataExisted) {
        const QString f = StoreLocation::sqliteFolder(demoDataDir(o), Folder::Data).path;
        QFile::remove(f);
        QFile::remove(f + QStringLiteral("-journal"));
    }
    if (!localExisted) {
        const QString f = StoreLocation::sqliteFolder(demoLocalDir(o), Folder::Local).path;
        QFile::remove(f);
        QFile::remove(f + QStringLiteral("-journal"));
    }
}

} // namespace

QString programFile(const QString &name)
{
    // Beside the program, or (a program of the build tree's tests/ or bench/) in its program folder.
    const QDir here(QCoreApplication::applicationDirPath());
    if (QFileInfo::exists(here.filePath(name)))
        return here.filePath(name);
    // This path is returned even when nothing exists there.
    return QDir::cleanPath(here.filePath(QStringLiteral("../program/") + name));
}

QString demoDataDir(const DemoOptions &o) { return QDir(o.folder).filePath(QStringLiteral("DB")); }
QString demoLocalDir(const DemoOptions &o) { return QDir(o.folder).filePath(QStringLiteral("LocalDB")); }

// Uses the same seeds as the run, so these match what makeDemoPractice() writes for the same
// options.
QList<DemoPractitioner> demoPractitioners(const DemoOptions &options) { return makePractitioners(options); }
DemoPractice demoPractice(const DemoOptions &options) { return makePracticeInfo(options, makePractitioners(options)); }

bool makeDemoPractice(const DemoOptions &options, const DemoProgress &progress, DemoReport *report, QString *error)
{
    if (options.folder.isEmpty() || options.patients < 1 || options.years < 1) {
        if (error)
            *error = tr8("Það vantar möppu, fjölda sjúklinga og ár.");
        return false;
    }
    const bool dataExisted = QFileInfo::exists(StoreLocation::sqliteFolder(demoDataDir(options), Folder::Data).path);
    const bool localExisted = QFileInfo::exists(StoreLocation::sqliteFolder(demoLocalDir(options), Folder::Local).path);
    // Only an existing data store refuses the run; an existing local store does not stop it and is
    // never removed afterwards.
    if (dataExisted) {
        if (error)
            *error = tr8("Gagnagrunnur er þegar til í %1; honum er ekki breytt.")
                         .arg(QDir::toNativeSeparators(demoDataDir(options)));
        return false;
    }
    bool stopped = false;
    // Wraps the caller's callback to note that the callback, and not an error, ended the run.
    DemoProgress watch = [&](const QString &line, int percent) {
        if (progress && !progress(line, percent)) {
            stopped = true;
            return false;
        }
        return true;
    };
    QString err;
    bool ok = false;
    {
        // The generator lives in its own block, so its stores are released before removeStores()
        // deletes their files.
        Generator g(options, watch);
        ok = g.run(report, &err);
    }
    if (!ok) {
        // Only files that were not there before the run are removed.
        removeStores(options, dataExisted, localExisted);
        if (error)
            *error = stopped ? QString::fromUtf8(kDemoStopped) : err;
    }
    return ok;
}

} // namespace glimra
