#pragma once
// The invoice documents of the card (own invoice, itemised invoice, credit note, payment receipt,
// dental-technician invoice) and the listing of the whole card, laid out as lines of fixed-pitch
// text. The layout is a plain function of the run, the lines, the patient, the practice and the
// settings; it gives the print engine's operations in order (InvoiceOps), which are then played on
// the program's engine, or thrown away when the user chose to go without paper.
#include "card/cardmodel.h"
#include "card/cardrules.h"
#include "card/invoicerun.h"
#include "card/siprintout.h"
#include "settings/settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace glimra {

class Ritvel;

// The keys of the invoice printer's section [NótuPrentari] that change the layout, as a job
// reads them (the section's printer keys are the print engine's).
struct InvoiceLayout {
    bool prompt = false; // Prompt: ask before a run
    int inndrag = 0; // Inndrag: leading spaces of every line
    bool forprent = false; // Forprent: the stationery carries the practice's details
    int form = 0; // Form: 0 full page, 1 line form, 2 short form, 3 line form with heads and signatures
    bool serAlagSumma = false; // SérÁlagSumma: the specialist surcharge apart from each line's price
    int yOffset2 = 0; // YOffset2: extra empty lines at the top of continuation pages
    int eintok = 1; // Eintök: copies (0 counts as 1)
    QString prentaHaus; // [Options] PrentaHaus
    QString reikningur; // [Options] Reikningur
};
// The layout keys from the invoice section (missing or malformed: their defaults) and the two
// headings of the options.
InvoiceLayout invoiceLayout(const ValueList &notuPrentari, const QString &prentaHaus, const QString &reikningur);
InvoiceLayout invoiceLayout(Settings &settings);

struct InvoicePatient {
    QString name;
    QString kennitala; // as printed
    QString address;
    QString postcode;
    QString place;
    bool complete = false; // the treatment is marked completed
};

// What a printout of an invoice run is made of.
struct InvoiceInput {
    InvoiceRun run = InvoiceRun::Eiginn;
    InvoiceRunDone done; // title, number, whether a number was taken
    std::vector<RecLine> lines; // the marked lines, in card order
    InvoicePatient patient;
    PracticeAddress practice; // of the place in use
    std::array<Practitioner, kPractitioners> practitioners {};
    int laeknBits = 3;
    qint64 debt = 0; // the card's debt
    int today = 0; // day number
    int yOffset = 0; // of the job
    int yPad = 0; // of the job; negative: a new page after each copy
    std::function<QString(const QString &number)> siNumer; // the procedure's insurer number
};

// One operation of the print engine.
struct InvoiceOp {
    enum Kind { Title, Page, Line, Empty, PageEnd, Control } kind = Line;
    QString text; // Title, Line, Control
    int n = 0; // Empty: how many
    bool operator==(const InvoiceOp &) const = default;
};
using InvoiceOps = QList<InvoiceOp>;

// The whole job of a printout: the title, the paper length, every copy and "12inch". The values
// the insurer's sending left (si) are used as the layout says and cleared once used.
InvoiceOps invoiceOps(const InvoiceInput &in, const InvoiceLayout &layout, SiPrintout &si);

// The caption of forms 0 and 2: "<title> #<number>" with "  SÍ #<document>" when the sending left
// one, or empty when the run took no number.
QString invoiceCaption(const InvoiceRunDone &done, const SiPrintout &si);

// The issuing practitioner of a line form: the practitioner of the lines when they all name the
// same one, which has a name and is not above the highest named; otherwise (or with only one named)
// practitioner 1.
int issuingPractitioner(
    const std::vector<RecLine> &lines, const std::array<Practitioner, kPractitioners> &practitioners, int laeknBits);

// Plays the operations on an open job and delivers it; false when it was stopped or failed (the
// engine has said why).
bool playInvoiceOps(Ritvel &engine, const InvoiceOps &ops);
// The whole printout: opens the job on the invoice printer (or a PDF file at pdfPath), lays the
// printout out with the job's YOffset and YPad, and delivers it. False when the job could not be
// opened, was stopped or failed (the engine has said why).
bool prentaReikning(
    Ritvel &engine, InvoiceInput in, const InvoiceLayout &layout, SiPrintout &si, const QString &pdfPath = QString());
// The same as text, one string per printed line ("\f" for a page end), for checks and golden files.
QString invoiceOpsText(const InvoiceOps &ops);

// ---- The listing of the whole card ("Allt kortið") ---------------------------------------------------
extern const char *const kEngarLinur; // "Engar línur í kortinu!"
struct CardListing {
    QString heading; // "Merktar línur í korti sjúklings" or "Kort sjúklings"
    QList<QStringList> pages; // each page with its three heading lines first
    int rows = 0;
};
// The marked lines of the card, or every line when none is marked, in card order, on pages of
// linesPerPage − 5 lines each, with the totals at the end (and the card's debt when every line was
// listed).
CardListing cardListing(const Kort &kort, const QString &patientName, int today, int linesPerPage);
inline constexpr int kCardListingHeadingLines = 3;

} // namespace glimra
