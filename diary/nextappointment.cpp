#include "diary/nextappointment.h"

#include "diary/diarystore.h"
#include "foundation/dates.h"

namespace glimra::diary {

NextAppointmentLabel nextAppointmentLabel(int day, bool onWaitingList)
{
    NextAppointmentLabel l;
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
        return -1;
    }
    return *r;
}

QString nextAppointmentText(TDataForm &data, int uniq)
{
    const int day = nextAppointmentDay(data, uniq);
    return day > 0 ? Day_text(day) : QString();
}

} // namespace glimra::diary
