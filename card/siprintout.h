#pragma once
// What the sending of an invoice to SÍ leaves for the next invoice printout, held while the program
// runs (never stored):
//   - the insurer's document number of the last invoice it accepted: the printout writes "  SÍ #"
//     and the number after the invoice number when it is not empty, then clears it;
//   - the SÍ refund total (sum of the items' refunds of the last invoice prepared, whether or not
//     it was sent) and the patient's share (the items' total less that refund): the printout writes
//     them under "Endurgreiðsla SÍ:" and "Hlutur sjúklings:" when either is not 0, then sets both
//     to 0.
// The sending workflow writes them; the invoice printing reads them and clears them as above.
#include <QString>
#include <QtGlobal>

namespace glimra {

struct SiPrintout {
    QString skjalnumer; // the last SÍ document number ("" none)
    qint64 endurgreidsla = 0; // the SÍ refund total, whole krónur
    qint64 hlutur = 0; // the patient's share, whole krónur
};

SiPrintout &siPrintout();

} // namespace glimra
