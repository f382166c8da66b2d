#pragma once
// What the booking dialog, the week view, the waiting list and the SMS reminders register with
// the day window. Until a hook is registered the day window does that part itself in a simple
// form (the booking dialog TDagbInnForm) or says "Ekki tiltækt enn".
//
// The booking dialog (TDagbInnForm) gets what opening a slot came to (nytt for a free slot,
// breyta for a booking, diary::SlotOpening) and stores through the day window's logic:
//   form.book().setslot(o.dag, o.laekn, o.slot, sjuk, fjoldi, flags, texti, refresh, o.seen);
// A move stores at the new place and deletes the booking seen at the old one, all or nothing:
//   form.book().setslots({ newPlace, { oldDag, oldLaekn, oldSlot, -1, 1, 0, {}, SlotSeen::of(moved) } }, true);
#include "diary/diarybook.h"

#include <functional>

class QWidget;

namespace glimra {

class TDagbokForm;

struct DagbokHooks {
    // The booking dialog for a slot opened in the day window (or the week view).
    std::function<void(TDagbokForm &form, const diary::SlotOpening &opening)> openBooking;
    // True while the booking dialog is open: the refresh waits until it closes.
    std::function<bool()> bookingDialogActive;
    // The week view: shown by "Vika" and gefatima(.., true, ..); syna after every week read and
    // when the open patient changes (nyrsjuk).
    std::function<void(TDagbokForm &form)> showWeek;
    std::function<void(TDagbokForm &form)> syna;
    // "Biðlisti": the waiting list with choosing allowed.
    std::function<void(TDagbokForm &form)> waitingList;
    // The waiting list's "&Senda SMS ...": the single-message window for a row's patient and
    // phones (" Símar"), over the window parent.
    std::function<void(QWidget *parent, int uniq, const QString &phones)> waitingListSms;
    // "Senda SMS": the reminders of the current day.
    std::function<void(TDagbokForm &form)> sendReminders;
};

// The program's hooks (one set per process).
DagbokHooks &dagbokHooks();

} // namespace glimra
