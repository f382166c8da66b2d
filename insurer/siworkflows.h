#pragma once
// The exchanges with the insurer that the user starts: the patient's status ("Uppfæra SÍ-stöðu"),
// sending the marked card lines as an invoice ("Senda reikning rafrænt til SÍ ..."), a credit note
// of a stored invoice ("Bakfæra SÍ-reikning ...") and the participation query of one line
// ("Þátttaka SÍ"). They run without a screen: the windows fill the requests from their controls,
// call these, and show what comes back; messages go through the prompt seam and the status bar
// and busy cursor through SI_screen().
#include "insurer/sijournal.h"
#include "insurer/sireikningur.h"

#include <QDate>
#include <QString>
#include <functional>

namespace glimra {

// The main window's status bar (the hook writes each text as two spaces and the text and shows it
// at once; an empty text clears it) and busy cursor. Unset: nothing shown.
struct SI_screen_hooks {
    std::function<void(const QString &text)> statusText;
    std::function<void(bool busy)> busyCursor;
};
SI_screen_hooks &SI_screen();

// True while one of the exchanges runs: another press does nothing.
bool SI_exchange_running();

// ---- The patient's status -------------------------------------------------------------------
struct SI_status_request {
    QString patientKt; // the open patient's kennitala ("" when none)
    QString idic; // the text of the kennitala edit
    QString dentistKt; // the current practitioner's
    int gjald = 0; // the fee class shown (0 Almennt, 1 SÍ-almennt, 2 Sérkjör, 3 SÍ-barnataxti)
};
struct SI_status_result {
    bool updated = false; // the answer was taken: the fields below go into the page
    bool dead = false; // the insurer has the patient as deceased: CB_status "Látinn"
    QString SIstatus;
    QString trprosic;
    QString hint; // of SIstatus and L_SIstatus
    int gjald = 0;
};
SI_status_result SI_update_status(const SI_status_request &request);

// ---- Sending an invoice ---------------------------------------------------------------------
struct SI_practitioner_info {
    QString kennitala;
    QString name;
};
struct SI_invoice_request {
    QString patientKt;
    QString patientName;
    QString siStatus; // SIstatus of the master page
    int currentPractitioner = 1; // the card's remembered practitioner (below 1 counts as 1)
    std::function<SI_practitioner_info(int number)> practitioner;
    QString practiceName; // nafn_vs
    int nextInvoiceNumber = 0; // shown, not taken
    QList<SI_card_line> lines; // the open card in card order
    SI_collect_input collect;
};
struct SI_invoice_result {
    bool accepted = false;
    QString documentNumber;
    bool printNow = false; // the user asked for the final invoice now
};
SI_invoice_result SI_send_card_invoice(const SI_invoice_request &request);

// ---- Credit notes -------------------------------------------------------------------------------
// Steps before the dialog: the copies' folder, the environment question, "kreditera ... í heild
// sinni?". True when the dialog is to open.
bool SI_credit_start();

struct SI_credit_fields {
    QString Finnr; // number of the invoice being credited
    QString Fcrnr; // the credit note's number
    QString Fname; // the stored copy
};
// Entering Fname: the stored copy of Finnr when Finnr holds a number and Fname is empty.
QString SI_credit_fill_name(const SI_credit_fields &fields);
// OK of the dialog: the failed check's message shown and its field named (Finnr, Fcrnr, Fname),
// or an empty focus with the credit-note text and reference made.
struct SI_credit_check {
    QString focus;
    QString text;
    QString reference;
};
SI_credit_check SI_credit_ok(const SI_credit_fields &fields);
// The trial and real submission of a credit note with all messages; true when accepted.
bool SI_send_credit(
    const QString &invoiceNumber, const QString &creditNumber, const QString &text, const QString &reference);

// ---- Participation of one line ------------------------------------------------------------------
struct SI_participation_request {
    QString patientKt;
    QString dentistKt; // the kennitala of the practitioner of LaeknirBox
    QString procedure; // adg, trimmed
    QString totalText; // Alls
    QString quantityText; // fjoldi
    QDate date;
    QString tooth, surfaces;
};
// Shows the answer; changes nothing. The result code of the query (below 1: not answered).
int SI_participation_query(const SI_participation_request &request);

} // namespace glimra
