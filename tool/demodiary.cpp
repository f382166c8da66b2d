// The demo practice's appointment book: working days, the practitioners' days with their lunch
// breaks, the appointment each visit was, the coming recalls and fillings, the reminders sent by
// SMS and the waiting list.
#include "tool/demosections.h"

#include "foundation/dates.h"
#include "foundation/texthelpers.h"
#include "tool/demodata.h"

namespace glimra::demo {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }

// Weekday 6 is Saturday, which is never a working day; every other day is decided by Is_holiday on
// its calendar date.
bool workdayUncached(int day)
{
    if (weekday(day) == 6)
        return false;
    const QDate d = Day_to_qdate(day);
    return !Is_holiday(d.day(), d.month(), d.year());
}
} // namespace

// ---- Days ---------------------------------------------------------------------------------
int weekday(int day) { return ((day - 1) % 7 + 7) % 7; }
// Working days of 1900-2099, worked out once (the holiday rule is not cheap).
bool workday(int day)
{
    // Each entry holds 1 for a working day and 2 for any other, filled once on first use because
    // Is_holiday is called for every day of the range. C++ runs this static initializer only once,
    // even across threads.
    static const std::vector<char> table = [] {
        // One entry per day number up to and including 31 December 2099, so that day indexes
        // itself.
        std::vector<char> t(size_t(Day_make(31, 12, 2099) + 1), 0);
        for (size_t d = 2; d < t.size(); ++d)
            t[d] = workdayUncached(int(d)) ? 1 : 2;
        return t;
    }();
    // Days outside the table (below 2 or after 2099) fall back to the uncached rule, so any day
    // number gets an answer.
    return day >= 2 && size_t(day) < table.size() ? table[size_t(day)] == 1 : workdayUncached(day);
}
// Returns the day itself when it is a working day; otherwise it steps forward one day at a time
// until the rule accepts one.
int nextWorkday(int day)
{
    while (!workday(day))
        ++day;
    return day;
}

// ---- The book ------------------------------------------------------------------------------
Diary::Diary(int first, int last, int practitioners) : m_first(first), m_last(last), m_p(practitioners)
{
    // One mask per day and practitioner, in the layout at() uses: (day - first) * practitioners +
    // (practitioner - 1). qMax keeps the size at zero when last < first.
    m_taken.assign(size_t(qMax(0, last - first + 1) * practitioners), 0);
    for (int d = first; d <= last; ++d)
        if (workday(d))
            for (int p = 1; p <= practitioners; ++p) {
                // 0xF sets slots 16 to 19 (12:00 to 13:00), which is kLunchLen slots, so book()
                // can never place an appointment across lunch.
                at(d, p) |= quint64(0xF) << kLunch;
                // The break is also a row of its own in the booking list, with uniq -2 and d - 30
                // in gefid.
                m_bookings.push_back({ d, slotValue(p, kLunch), -2, 0, kLunchLen, tr8("Hádegishlé"), d - 30 });
            }
}

// Tries each of the kDaySlots - len + 1 starts that keep the block inside the day once, going
// round from a random one, and takes the first whose len bits are all free. For example, with len
// 3 there are 30 starts and want is 0b111; from s0 = 28 it tries 28, 29, 0, 1 and so on.
int Diary::book(int day, int practitioner, int len, Rng &rng)
{
    if (!covers(day) || !workday(day))
        return -1;
    quint64 &mask = at(day, practitioner);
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
    return -1;
}

// Slot 17 gives hour 8 + 17 / 4 = 12 and minutes (17 % 4) * 15 = 15, so "12:15".
QString slotTime(int slot)
{
    return QStringLiteral("%1:%2")
        .arg(8 + slot / 4, 2, 10, QLatin1Char('0'))
        .arg((slot % 4) * 15, 2, 10, QLatin1Char('0'));
}

QString reminderText(const QString &practitioner, const QString &name, int day, int slot, const QString &phone)
{
    // Only the first word of the name is used, cut to 16 characters.
    QString t = tr8("%1 tannlæknir minnir á, að %2 á tíma %3. %4 kl. %5.  Látið vita í síma %6, ef breyta skal bókun.")
                    .arg(practitioner, name.section(QLatin1Char(' '), 0, 0).left(16), Weekday_short(day),
                        Day_text_dotted(day), slotTime(slot), phone);
    // The Icelandic letters are swapped one for one with ASCII letters, since the reminder is
    // written in SMS letters. The two strings must stay the same length and in the same order.
    static const QString from = tr8("þöðáéíóúýÞÖÐÁÉÍÓÚÝ");
    static const QString to = QStringLiteral("todaeiouyTODAEIOUY");
    for (int i = 0; i < from.size(); ++i)
        t.replace(from[i], to[i]);
    // Æ and æ each become two letters, so they cannot go in the one-for-one table.
    t.replace(tr8("æ"), QStringLiteral("ae"));
    t.replace(tr8("Æ"), QStringLiteral("AE"));
    return t;
}

// ---- A patient's bookings ------------------------------------------------------------------
// The appointment that the visit was.
void PatientMaker::bookVisit(Patient &p, const Visit &v)
{
    Rng &r = m_rng;
    const int day = v.day, practitioner = v.practitioner, years = v.years;
    // Only visits up to today that fall inside the diary's range are booked.
    if (m_diary->covers(day) && day <= m_world.today) {
        // Slots taken: 2, plus 1 when treated, plus 2 for a root canal, at most 6. A treated root
        // canal takes 5 slots, which is 75 minutes.
        const int len = qMin(6, 2 + (v.treated ? 1 : 0) + (v.rootCanal ? 2 : 0));
        const int slot = m_diary->book(day, practitioner, len, r);
        // When the day is full, the visit stays unbooked.
        if (slot >= 0) {
            Booking b;
            b.dags = day;
            b.slot = Diary::slotValue(practitioner, slot);
            b.uniq = p.uniq;
            b.flags = p.sms ? 4 | 8 : 0;
            b.len = len;
            b.text = years < 18 && !p.guardian.isEmpty() ? tr8("Forr.: ") + p.guardian : r.pick(bookingTexts());
            // Between 3 and 200 days before the visit, but never earlier than 7 days before
            // registration.
            b.gefid = qMax(p.reg - 7, day - r.between(3, 200));
            m_diary->add(b);
            p.noteBooking(day, m_world.today);
            // Only visits of the last 90 days leave an SMS entry, and its text is left empty.
            if (p.sms && m_world.today - day < 90)
                m_sms.append({ p.uniq, p.name, Phone_digits(p.gsm), QString(), day, slot, practitioner });
        }
    }
}

// The recall that is due in the coming weeks, the filling that waits, the waiting list.
void PatientMaker::bookComing(Patient &p)
{
    Rng &r = m_rng;
    const int today = m_world.today;
    const bool active = p.active();

    // Without a recall interval or a past examination, recDate keeps the value it already holds.
    if (active && p.recRepeat > 0 && p.lastExam > 0)
        p.recDate = Day_add_months(p.lastExam, p.recRepeat);
    // A recall is booked, with probability 0.8, only when it falls within the next 56 days; it is
    // moved forward to a working day.
    if (active && p.recDate > today && p.recDate <= today + 56 && r.chance(0.8)) {
        const int day = nextWorkday(p.recDate);
        const int practitioner = p.main;
        const int slot = m_diary->book(day, practitioner, 2, r);
        if (slot >= 0) {
            Booking b;
            b.dags = day;
            b.slot = Diary::slotValue(practitioner, slot);
            b.uniq = p.uniq;
            // Flag 8 is added only when the recall is on the first working day after today.
            b.flags = p.sms ? (day == nextWorkday(today + 1) ? 4 | 8 : 4) : 0;
            b.len = 2;
            b.text = p.years < 18 ? tr8("Forr.: ") + p.guardian : tr8("Eftirlit");
            b.gefid = qMax(p.lastVisit, today - r.between(0, 60));
            m_diary->add(b);
            p.noteBooking(day, m_world.today);
        }
    }
    if (active && p.caries() && r.chance(0.4)) {
        const int day = nextWorkday(today + r.between(1, 21));
        const int slot = m_diary->book(day, p.main, 3, r);
        if (slot >= 0) {
            // The fields follow Booking's order: dags, slot, uniq, flags, len, text, gefid.
            m_diary->add({ day, Diary::slotValue(p.main, slot), p.uniq, p.sms ? 4 : 0, 3, tr8("Fylling"), today });
            p.noteBooking(day, m_world.today);
        }
    }
    // About 1.2 % of active patients join the waiting list, dated up to 60 days back.
    if (active && r.chance(0.012))
        m_waiting.append({ p.uniq, today - r.between(0, 60), r.pick(waitingTexts()) });
}

} // namespace glimra::demo
