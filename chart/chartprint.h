#pragma once
// The chart on paper and on the clipboard: "Prenta mynd" (one page on the default printer with
// the patient's lines and the teeth at the print scale VorpSkali), the text of "Afrita uppl."
// and the chart picture that the print engine draws for "<TANNGARÐ>".
#include "chart/vorpgard.h"
#include "patients/openpatient.h"
#include "printing/printeddocument.h"
#include "printing/printtargets.h"
#include "settings/settings.h"

namespace glimra {

// The print scale: VorpSkali of the list printer's section ("Tanngarðsstærð"), 6 when it is not
// a number above 0.
int prentskali(const PrinterSettings &printers);

// "Afrita uppl.": "Nafn:", "Kennitala:", "Heimili:", "Póstnúmer:" and "Símar:", each with a tab
// and the value, each line ending CR LF.
QString upplysingaTexti(const OpenPatientValues &v);

// "Prenta mynd" as a page of the given printer: at x = 360 × s the name, kennitala, address,
// post code and place, and phones at y = 300, 400, 500, 600 and 700 in 12 point type, then the
// 52 teeth at scale s with offset (100, 100).
PrintedDocument prentMyndSkjal(const OpenPatientValues &v, const TVorpGard &gard, int s, const PageMetrics &page);

// Prints it on the system's default printer. False with *villa when there is none or the
// printer refused the job.
bool prentaMynd(const OpenPatientValues &v, const TVorpGard &gard, int s, QString *villa);

} // namespace glimra
