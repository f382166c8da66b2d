#pragma once
// Joins the invoice documents (card/invoiceprint.h) to the running program: the printer prompt
// before a run, the printing of a run on the invoice printer, the receipt and dental-technician
// invoice of the print menu, and "Allt kortið" on the list printer with the print dialog.
class QWidget;

namespace glimra {

class CardController;
class Settings;

// Registers cardHooks().prentaraSpurning, prentaReikning and the print menu's
// "M_greidslukvittun", "M_tannsmidareikning" and "M_alltkortid". settings is read at each job.
void installInvoicePrinting(CardController &card, Settings &settings);

// "Allt kortið": "Engar línur í kortinu!" for an empty card; otherwise the print dialog, then the
// listing on the job it opened. False when nothing was printed.
bool prentaAlltkortid(CardController &card, QWidget *parent);

} // namespace glimra
