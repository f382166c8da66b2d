/*
 * Turns a next-appointment day into the card's label and text, and a patient's bookings into Komur
 * lines and the choice of where Komur goes. Only nextAppointmentDay reads the book, through a
 * DiaryStore made on the given data; the rest works on values passed in.
 */
#include "diary/nextappointment.h"

#include "diary/diarystore.h"
#include "foundation/dates.h"

namespace glimra::diary {

NextAppointmentLabel nextAppointmentLabel(int day, bool onWaitingList)
{
    NextAppointmentLabel l;
    // A day before today, or 0 or -1, shows no appointment; a patient on the waiting list is red
    // either way.
    if (day < Day_today() || day <= 0) {
        l.text = QStringLiteral(" Enginn tími");
    } else {
        l.text = QStringLiteral(" ") + Day_text(day);
        l.colour = QColor(Qt::green); // lime
    }
    if (onWaitingList)
        l.colour = QColor(Qt::red);
    return l;
}

int nextAppointmentDay(TDataForm &data, int uniq, QString *error)
{
    const Result<int> r = DiaryStore(data).nextAppointment(uniq);
    if (!r) {
        if (error)
            *error = r.error();
        // A failed read returns -1, the same as no appointment; only *error tells the two apart.
        return -1;
    }
    return *r;
}

QString nextAppointmentText(TDataForm &data, int uniq)
{
    const int day = nextAppointmentDay(data, uniq);
    return day > 0 ? Day_text(day) : QString();
}

QList<KomaLine> komurLines(const SchedulerConfig &config, const QList<StoredBooking> &bookings)
{
    QList<KomaLine> lines;
    for (const StoredBooking &b : bookings) {
        // A booking with no day (0 or below) gets no line.
        if (b.dags <= 0)
            continue;
        QString weekday = Weekday_short(b.dags);
        // Only a first letter below 128 is upper-cased; any other first letter stays as
        // Weekday_short returns it.
        if (!weekday.isEmpty() && weekday[0].unicode() < 128)
            weekday[0] = weekday[0].toUpper();
        KomaLine l;
        l.day = b.dags;
        // The practitioner and the time both come from decoding Slot under the config's encoding.
        l.laekn = slotlaekn(config, b.slot);
        l.text = weekday + QStringLiteral(". ") + Day_text_dd_mm_yyyy(b.dags) + QStringLiteral("  ")
            + slottimi(config, slotnr(config, b.slot));
        lines << l;
    }
    return lines;
}

KomurStep komurStep(const QList<KomaLine> &lines, int nextAppointment, int today)
{
    KomurStep step;
    if (lines.size() > 1) {
        step.showList = true;
        return step;
    }
    if (lines.size() == 1) {
        step.day = lines[0].day;
        step.laekn = lines[0].laekn;
        return step;
    }
    // With no booking the day is the next appointment, or today when that is 0 or -1; laekn stays
    // 0.
    step.day = nextAppointment > 0 ? nextAppointment : today;
    return step;
}

} // namespace glimra::diary
