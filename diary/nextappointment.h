#pragma once
// The patient's next appointment as the rest of the program shows it: the label of the main
// window's panel (the card page's "timi"), and the functions the card's buttons call.
//
//   the card's panel:   const auto l = diary::nextAppointmentLabel(open.values().nextAppointment,
//                                                                  onWaitingList);
//   kept current:       connect(&diary::diaryEvents(), &diary::DiaryEvents::nextAppointmentChanged, ...)
#include <QColor>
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

} // namespace diary
} // namespace glimra
