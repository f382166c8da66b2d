#pragma once
// What the booking dialog and the waiting list take from typed or stored text: the patients a
// name typed in the booking dialog finds, and the number the waiting list's "&Senda SMS ..."
// hands to the single-SMS window.
//
//   const diary::PatientChoice c = diary::patientChoice(nafn->text());
//   const SearchResult found = HefjaLeitR(data, c.filter, c.rangeStart, c.rangeEnd);
//   smsWindow.opna(diary::waitingListSmsNumber(row.phones, phoneDash), ...);
#include "datastore/filter.h"

#include <QString>

namespace glimra::diary {

// "Velja sjúkling": the patients whose name begins with the typed text (text .. text + "öö" on the
// name and on the name index). The text only ever reaches the store as a bound value, so a quote
// in a name ("O'Brien") is a letter like any other and cannot change the search.
struct PatientChoice {
    Filter filter;
    QString rangeStart;
    QString rangeEnd;
};
PatientChoice patientChoice(const QString &typed);

// The number for an SMS to a waiting-list row's phones ("gsm / hphone / wphone", with "M:" or
// "F:" marks): the first number of the row, its digits, without Iceland's country code ("+354",
// "00354"), the first 7 formatted as a phone number (with or without the hyphen). A number of
// another country is kept whole ("+45 1234 5678" gives "004512345678"). Empty when the row has
// no number.
QString waitingListSmsNumber(const QString &phones, bool hyphen);

} // namespace glimra::diary
