#pragma once
// Invoice runs of the card: what the printing of an own invoice, an itemised invoice or a credit
// note does to the data folder. Two calls, one unit of work each:
//
//   numberAndPost(t, punique, run, marked, ...)  — "number and post these lines" (own invoice,
//       itemised invoice): takes the next invoice number, writes one posting per line to
//       faerslur.DB and marks the lines posted (bokf).
//   reverseInvoice(t, punique, marked, ...)      — "reverse this invoice" (credit note): takes its
//       own number, posts every line again with the credit bit and unposts them.
//
// Reprints, receipts and dental-technician invoices never move the counter and post nothing.
// The number is taken inside the run's unit: a run that cannot be stored hands out no number, and
// the folder lock orders workstations, so every number is used once and no line is posted twice.
#include "card/cardmodel.h"
#include "card/cardrules.h"
#include "card/cardstore.h"
#include "chart/tooth/gagnatenging.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace glimra {

class TDataForm;

// faerslur.DB Flags of a posting:
//   bit 0     the posting belongs to a credit note
//   bits 1-3  line kind: 0 dentist's procedure, 4 dental-technician work, 8 cost item, 2 payment by
//             the patient, 6 the insurer's share (a payment line of another fee class)
//   bits 4-8  the line's practitioner (bits 4-6 with LaeknBits 3)
namespace postingflags {
inline constexpr quint32 credit = 0x1;
inline constexpr quint32 kindMask = 0xE;
inline constexpr int practitionerShift = 4;
} // namespace postingflags
quint32 postingFlags(const RecLine &line, bool credit, int laeknBits);
// Upph of a posting: the line's charge less its payment; false when it does not fit 32 bits.
bool postingAmount(const RecLine &line, qint32 *upph);

// Marks the lines a run works on when none is marked (a dental-technician invoice: the
// technician's lines of merkjaTannsmidi; every other run: every unposted line) and gives the
// summary of the marked lines.
MarkedSummary markForRun(Kort &kort, InvoiceRun run);

// Takes the next invoice number inside the caller's unit: the number, -1 when invoices are not
// numbered, or false with *error when none could be taken. The program's is the data module's
// Next_invoice_number(true).
using TakeInvoiceNumber = std::function<bool(int *number, QString *error)>;
TakeInvoiceNumber invoiceNumbersOf(TDataForm &data);

struct InvoiceRunDone {
    InvoiceRunPlan plan; // title, reprint, whether a number was taken
    int number = -1; // the invoice number (-1: not numbered)
    int postings = 0; // postings written
    // "<title> #<number>", empty when no number was taken
    QString caption() const;
};

// "number and post these lines": the marked lines (as the card read them, in card order) of an own
// invoice or itemised invoice. A reprint (every line posted) only gives the title. The plan's
// refusal, a line another workstation changed, posted or deleted meanwhile (reload), an amount that
// does not fit 32 bits or a store that refuses: false with *villa, nothing numbered or posted.
bool numberAndPost(const GagnaTenging &t, int punique, InvoiceRun run, const std::vector<RecLine> &marked, int date,
    int laeknBits, const TakeInvoiceNumber &takeNumber, InvoiceRunDone *done, CardWriteError *villa);
// "reverse this invoice": a credit note of the marked lines, which must all be posted.
bool reverseInvoice(const GagnaTenging &t, int punique, const std::vector<RecLine> &marked, int date, int laeknBits,
    const TakeInvoiceNumber &takeNumber, InvoiceRunDone *done, CardWriteError *villa);

// ---- Finding an invoice again ("Finna nótu") ----------------------------------------------------------
struct NotuFaersla {
    qint32 ser = 0;
    qint32 uniq = 0;
    qint32 dags = 0;
    qint32 lina = 0;
    qint32 numer = 0;
    QString text; // number + ": " + date + " " + patient name
};
struct NotuLeit {
    int fra = 0; // first day
    int til = 0; // last day; 0: the same as fra
    int sjuklingur = 0; // only this patient's invoices (0: every patient)
    std::optional<int> numer; // only this invoice number
};
// One entry per invoice among the postings dated fra..til (in key order). Empty with no error
// when none is found; false with *error when the store could not be read.
bool finnaNotur(const GagnaTenging &t, const NotuLeit &leit, QList<NotuFaersla> *out, QString *error);
// The card lines of the invoice an entry stands for: the postings of that day from the entry's
// serial on that belong to the same patient and number, as long as they follow each other (a
// run's postings are written together under the folder lock).
bool linurNotu(const GagnaTenging &t, const NotuFaersla &entry, QList<int> *nums, QString *error);

extern const char *const kEngarFaerslur; // "Engar færslur af reikningum fundnar á tímabilinu"

} // namespace glimra
