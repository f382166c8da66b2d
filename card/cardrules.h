#pragma once
// The rules of the card's windows over plain values, so that the windows only show and ask:
// the line entry's totals, quantity and validation (checkinput), the flags a stored line gets,
// the quick-entry definitions, the fee class when a patient is opened, the patient's insurer
// percentage, discounts, the payment lines a payment stores, and the extra text with its
// endodontic rows.
#include "card/cardmodel.h"
#include "card/cardstore.h"
#include "foundation/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace glimra {

// ---- Messages ------------------------------------------------------------------------------------
extern const char *const kFjoldiOgildur; // a quantity that is not a whole number 1-9999
extern const char *const kOfHaUpphaed; // quantity × (price + surcharge) does not fit 32 bits
extern const char *const kOgildDagsetning;
extern const char *const kVantarTannlaekni; // "Það vantar tannlækni"
extern const char *const kEngarMerktar; // "Engar merktar línur"

// ---- Line entry: totals -----------------------------------------------------------------------------
// The fields as typed. The unit price is money (foundation/moneyinput.h: "16.900" is 16900); an
// empty price is 0.
struct EntryFields {
    QString unitPrice;
    QString quantity; // up to four digits; empty or "0": one unit is charged
    QString percent; // the surcharge percent; 0 when not a whole number
};

struct EntryTotals {
    qint32 unitPrice = 0;
    int quantity = 1; // the quantity charged (q)
    int storedQuantity = 1; // what flagsb keeps: the quantity, or for an empty field 1 (0 when the price is 0)
    int percent = 0; // as stored (0 when not a whole number or below 0)
    qint32 surchargePerUnit = 0; // u × p div 100
    qint32 surcharge = 0; // q × surcharge per unit, the amount shown
    qint32 total = 0; // "Alls": q × (u + surcharge per unit)
};

// The totals of the entry; a failure names the field's fault (an unreadable price, a quantity
// that is not 1-9999, a total above what a 32-bit amount holds). Nothing is ever wrapped.
Result<EntryTotals> reiknaEntry(const EntryFields &f);

// The quantity field: empty and "0" mean "not given"; otherwise a whole number 1-9999.
std::optional<int> lesaFjolda(const QString &text, bool *given = nullptr);

// ---- Line entry: tooth, surfaces and validation ---------------------------------------------------
// 256 ≤ effect ≤ 1023: the line needs a tooth.
bool needsTooth(int effect);
// 256 ≤ effect < 768: the surfaces field is in use.
bool takesSurfaces(int effect);
// The tooth field's text is accepted on Enter or leaving: one valid tooth, or, when the effect needs
// no tooth, also an area or an empty field (no tooth).
bool toothAccepted(const QString &text, int effect);
// The tooth value of an accepted text (255 for an empty one).
int toothValue(const QString &text);

struct CheckInput {
    bool lookupDone = false;
    int effect = 0;
    QString tooth;
    QString surfaces;
    bool practitionerRequired = false; // [Options] AðstoðarLæknar
    int practitioner = -1; // the box's index, -1 or 0 for none
};
// The missing items in order: "löglegt aðgerðarnúmer", "tönn", "flöt", "tannlækni".
QStringList missingItems(const CheckInput &c);
// "Það vantar " + the items joined by " og " + " í innslætti"
QString missingMessage(const QStringList &items);

// ---- The flags of a stored line ---------------------------------------------------------------------
// flags := surfaces << 24, the working flags' bits 8-23 and the practitioner field. An edit keeps
// the stored bits 0-2 (keptFrom: the flags the line had); a new line has them 0. A practitioner
// index of -1 (none chosen) is 0.
quint32 storedFlags(quint32 workingFlags, quint8 surfaces, int practitioner, int laeknBits, quint32 keptFrom = 0);

// The practitioner rule: the fee class after choosing a practitioner (special terms: 2; any other
// practitioner turns 2 into 0).
int feeClassAfterPractitioner(int feeClass, int practitioner, bool specialTerms);

// ---- Quick entry --------------------------------------------------------------------------------------
struct QuickButton {
    bool visible = false; // an empty definition hides the button
    QString caption;
    QString hint;
    quint32 colour = 0xFFFFFF; // 0x00BBGGRR
    bool hasColour = false;
    QStringList entries; // procedure entries in order
};
// caption ";" hint ";" colour ";" entry ";" entry … (the colour a whole number, "$" hexadecimal too)
QuickButton parseQuickButton(const QString &definition);

struct QuickEntry {
    QString number;
    QString quantity; // empty when the entry gives none
};
// "0101", "0101x2", "0111 X 3": when the entry holds "x" or "X" after the number, the text after
// it (trimmed) is the quantity and the text before it (trimmed) the number. The quantity is not
// cut: one that is not 1-9999 is refused where it is checked.
QuickEntry parseQuickEntry(const QString &entry);

// ---- Fee class when a patient is opened --------------------------------------------------------------
struct FeeClassState {
    int feeClass = 0;
    QString siStatus; // the master page's insurer status
    QString percent; // the master page's insurer percentage ("75%")
};
struct FeeClassFacts {
    int age = -1; // -1 when the kennitala does not tell it
    bool odontic = false; // insurer section Odontic
    bool active = true; // insurer section Active
    int birthday18 = 0; // the day the patient turns 18, 0 when the kennitala gives no date
    int lastVisit = 0;
    int today = 0;
    QString guardian;
    std::function<bool(int age)> fullRefund; // Endurgreidsla_barna (age, now)
};
struct FeeClassOutcome {
    FeeClassState state; // the page's values after steps 2-4
    bool changed = false; // steps 2-4 changed the page
    enum class Action { None, FetchStatus, SetFeeClass } action = Action::None; // the advisory's button
    int actionFeeClass = 0; // SetFeeClass: the class to store
};
// Steps 1-5: the questions through ask (yes/no, a warning), the one advisory through advisory
// (text, button caption; true when its button was pressed).
FeeClassOutcome gjaldflokkurVidOpnun(const FeeClassFacts &facts, const FeeClassState &start,
    const std::function<bool(const QString &question)> &ask,
    const std::function<bool(const QString &text, const QString &button)> &advisory);

// The patient's insurer percentage: the stored trpros when not 0; otherwise 50 at 67 and over,
// 100 for fee class 3, 0 above 17, and 75 for the young and the age that cannot be told.
int insurerPercentage(int trpros, int age, int feeClass);

// ---- Invoice runs over the marked lines -----------------------------------------------------------------
// What printing an invoice, credit note, itemised invoice, receipt or dental-technician invoice of
// the marked lines does about numbering and posting (the run marks lines first when none is).
enum class InvoiceRun { Eiginn = 0, Kreditnota = 1, Sundurlidun = 2, Kvittun = 3, Tannsmidi = 4 };
struct InvoiceRunPlan {
    QString refusal; // not empty: the run stops with this message and nothing is numbered or posted
    bool reprint = false; // every marked line is posted already: printed again, no number, no posting
    bool takesNumber = false; // takes the next invoice number and posts the marked lines
    QString title; // "Reikningur", "Endurprentun reiknings", "Kreditnóta", "greiðslukvittun", "tannsmíðareikningur"
};
// Marked lines partly posted: refused. A credit note reverses posted lines only: of posted lines it
// takes its own number (never a reprint); of lines never invoiced it is refused, so no number is
// used up and no credit is posted for what was never charged. An invoice or itemised invoice of
// posted lines is a reprint ("Endurprentun reiknings"); a receipt and a dental-technician invoice
// take no number and keep their own titles.
InvoiceRunPlan planInvoiceRun(InvoiceRun run, const MarkedSummary &marked);
extern const char *const kKreditAdeinsBokfaert; // a credit note of lines that were never posted

// ---- Discount ------------------------------------------------------------------------------------------
struct DiscountPercent {
    QString text; // "Afsláttur " + p + "% af " + b
    qint64 amount = 0; // p × b div 100
};
// "%": p from the amount field (0 when not a whole number), b the net of the marked lines;
// nullopt for b = 0 ("Engar merktar línur").
std::optional<DiscountPercent> discountPercent(const QString &amountField, qint64 markedNet);

// The line a discount stores: rsum := −amount, text, date, practitioner; a new one with tooth
// 255, kind 0, fee class 0 and empty number; an edit keeps the line's flags but its practitioner.
Result<LineWrite> discountLine(const QString &amountText, const QString &text, int date, int practitioner,
    int laeknBits, const std::optional<RecLine> &loaded);

// ---- Payments (the payment window stores them through the card) ---------------------------------------
struct PaymentInput {
    int date = 0;
    QString kind; // "PEN", "KRD", … or what was typed
    QString text; // "Innborgun"
    int practitioner = -1;
    qint32 amount = 0; // a
    qint32 share = 0; // c, the insurer's share (0 when not shown)
};
// A new payment: a payment line of a − c when a ≠ 0 or c = 0, and the insurer's share line
// ("TR", "Skuldfært á TR", fee class 1, kind 3) of c when c ≠ 0; both in one write. An a − c that
// does not fit 32 bits is refused.
Result<QList<LineWrite>> paymentLines(const PaymentInput &p, int laeknBits);
// The payment window's amount and share as typed: money text ("12.500" is 12500), empty is 0, the
// share only when it is shown (0 otherwise). A text that is not money is refused with the reader's
// message, never taken as 0 (a payment or share would vanish).
struct PaymentAmounts {
    qint32 amount = 0;
    qint32 share = 0;
};
Result<PaymentAmounts> readPaymentAmounts(const QString &amount, const QString &share, bool shareShown);
// An edit of a payment line: text, date and practitioner; a patient's payment takes the amount,
// the insurer's share line takes the share. A field that is not in use (nullopt) keeps the line's
// amount: the share line is never set to 0 because the share field is not shown.
LineWrite editedPaymentLine(const RecLine &loaded, int date, const QString &text, int practitioner, int laeknBits,
    const QString &kind, std::optional<qint32> amount, std::optional<qint32> share);

// ---- Extra text of a line (LTexti.db) ----------------------------------------------------------------------
inline constexpr int kEndoColumns = 5;
// "Gangur", "Þjöl nr.", "Vinnul. (mm)", "Viðmiðun", "Athugasemdir"
QStringList endoHeadings();
struct LTextiContent {
    QStringList memo; // the free lines
    QList<QStringList> endo; // rows of kEndoColumns cells
};
// Every line that begins "ENDO" + tab is an endodontic row (its five fields), the rest the memo.
LTextiContent splitLTexti(const QString &text);
// The memo lines followed by one "ENDO" + tab line per row whose first cell is filled (CR LF
// between lines); empty when both are empty.
QString joinLTexti(const QStringList &memo, const QList<QStringList> &endo);
// "&Afrita": the plain text (the heading row and the rows with every cell padded to 15 and
// tab-separated, then the memo lines) and the rich text (a bordered table with cell edges at
// 1596, 3300, 5004, 6709 and 8820 twips and a bold heading row, then the memo lines).
QString ltextiPlainText(const LTextiContent &c);
QString ltextiRichText(const LTextiContent &c);

} // namespace glimra
