#pragma once
// The patient's next appointment as the rest of the program shows it: the label of the main
// window's panel (the card page's "timi"), and the functions the card's buttons call.
//
//   the card's panel:   const auto l = diary::nextAppointmentLabel(open.values().nextAppointment,
//                                                                  onWaitingList);
//   kept current:       connect(&diary::diaryEvents(), &diary::DiaryEvents::nextAppointmentChanged, ...)
#include "diary/diarystore.h"

#include <QColor>
#include <QList>
#include <QString>

namespace glimra {

class TDataForm;

namespace diary {

struct NextAppointmentLabel {
    QString text; // " Enginn tími", or " " and the long date
    QColor colour; // invalid: the button face; lime; red while on the waiting list
};

// The label of a next-appointment day (before today, 0 or -1: none).
NextAppointmentLabel nextAppointmentLabel(int day, bool onWaitingList);

// The patient's next appointment as the book holds it now: the earliest booking on or after
// today, -1 when none (or when the book could not be read: *error then says why).
int nextAppointmentDay(TDataForm &data, int uniq, QString *error = nullptr);
// Its text: the long date ("5 Jan 2024"), empty when none.
QString nextAppointmentText(TDataForm &data, int uniq);

// The bookings list of the card's "Komur" ("Mætingar og bókanir"): a line per booking of the
// patient, oldest first: the weekday's three letters (an ASCII first letter in upper case), ". ",
// dd.mm.yyyy, two blanks and the time; with the booking's day and practitioner (0-based).
struct KomaLine {
    QString text;
    int day = 0;
    int laekn = 0;
};
QList<KomaLine> komurLines(const SchedulerConfig &config, const QList<StoredBooking> &bookings);

// Where "Komur" goes: no bookings, the day window at the next appointment (today when none) with
// the first practitioner; one booking, the day window at its day and practitioner; several, the
// list (showList).
struct KomurStep {
    bool showList = false;
    int day = 0;
    int laekn = 0;
};
KomurStep komurStep(const QList<KomaLine> &lines, int nextAppointment, int today);

} // namespace diary
} // namespace glimra
