#pragma once
// The insurer's invoice document (TLK_reikningur): the header and item records, the items
// collected from the marked lines of the open card and priced line by line by the insurer, the
// rules the items must satisfy, the XML text element by element, the copies kept on disk and the
// search for the stored copy of an invoice number. The credit note made from a stored copy is in
// sicredit.h; the patient-status codes in siconnect.h.
#include "insurer/siconnect.h"

#include <QDate>
#include <QList>
#include <QString>

namespace glimra {

// The header of an invoice being prepared.
struct SI_data_record {
    QString re_numr; // invoice number
    QString re_dags; // invoice date, dashed (yyyy-mm-dd)
    QString re_prof = QStringLiteral("1"); // trial flag
    QString kenn_vs; // workplace kennitala
    QString nafn_vs; // workplace name
    QString kenn_er; // kennitala of the owner of the invoice
    QString nafn_er; // name of the owner of the invoice (always empty)
    QString kenn_tl; // dentist's kennitala
    QString nafn_tl; // dentist's name
    QString kenn_sj; // patient's kennitala
    QString nafn_sj; // patient's name
    int nolines = 0; // number of items
    QString sinumer; // the insurer's serial number of the submission
    QString siskjal; // the insurer's document number
    qint64 sirtime = 0; // response time of the submission (ms)
};

// One item of an invoice.
struct SI_item_record {
    int inumr = 0; // item number 1..100
    QDate idags; // date of the treatment
    QString iadge; // procedure number: always empty on invoices
    QString igjal; // fee-item code
    QString igjah; // fee-item name
    int ifjol = 0; // quantity
    QString itonn; // tooth or area
    QString iflot; // surfaces, normalised
    QString istat; // the patient's status code at SÍ
    int iegrh = 0; // refund percentage
    int ividm = 0; // the insurer's reference price
    int iupph = 0; // the insurer's payment
    int iverd = 0; // the dentist's price
    int ident = 0; // practitioner number of the card line
    bool ibook = false; // the card line has been posted
    QString iemsg; // error text of the line's price query
};

// An invoice holds at most this many items.
inline constexpr int kSiMaxItems = 100;

// One line of the open card as the collection reads it: the fields of the card's in-memory line
// (Kortalina) that an invoice uses, with the line's state word.
struct SI_card_line {
    int date = 0; // day number
    int quantity = 0;
    qint32 charge = 0; // the line amount in krónur
    quint32 state = 0; // bit 2 posted, 3 marked, 4-5 kind, 7 negative amount, 8-12 practitioner
    QString tooth, surfaces, number, text;

    bool posted() const { return state & (1u << 2); }
    bool marked() const { return state & (1u << 3); }
    int kind() const { return int((state >> 4) & 3u); }
    bool negative() const { return state & (1u << 7); }
    // Bits 8-12; only the low three count when the practitioner field is 3 bits wide.
    int practitioner(int laeknBits) const { return int((state >> 8) & (laeknBits == 3 ? 7u : 31u)); }
    // Marked, not a payment, and not a negative amount (a discount).
    bool takesPart() const { return marked() && kind() != 3 && !negative(); }
};

// What the collection reads besides the card: the master record's status code (SIstatus) and
// refund percentage (trprosic, "75%"), and the width of the practitioner field.
struct SI_collect_input {
    QString siStatus;
    QString trprosic;
    int laeknBits = 3;
};

// The open card as the invoice reads it. The treatment card fills this (its in-memory lines in card
// order, the master record's SIstatus and trprosic, the LaeknBits width) and registers itself with
// SI_set_card_source while a patient's card is open; until then no card is registered.
class SI_card_source {
public:
    virtual ~SI_card_source() = default;
    virtual QList<SI_card_line> SI_card_lines() const = 0;
    virtual SI_collect_input SI_card_input() const = 0;
};
// nullptr: no card open. The source must outlive its registration.
void SI_set_card_source(SI_card_source *source);
SI_card_source *SI_card();

// Collects and prices the items of the card's lines that take part, in card order; shows its own
// error messages and stops at the first (the items made so far remain). Sets header.nolines.
// *stopped (when given) tells whether it stopped at an error before the end of the card.
QList<SI_item_record> SI_collect_lines(
    SI_data_record &header, const QList<SI_card_line> &card, const SI_collect_input &input, bool *stopped = nullptr);
// The same from the registered card; with no card open it says so ("Enginn sjúklingur er opinn.
// Opnið kort sjúklings fyrst.") and gives no items.
QList<SI_item_record> SI_collect_lines(SI_data_record &header);
// Asks the insurer for the item's price and payment; false with the reason when it could not.
bool SI_price_line(const SI_data_record &header, SI_item_record &item, QString *error);
// Surfaces as the insurer takes them (C counts as L, each surface once, at most 5; none for the
// fee items that have none).
QString SI_surfaces(const QString &surfaces, const QString &feeCode);
// The first rule the items break, or an empty text.
QString SI_check_lines(const SI_data_record &header, const QList<SI_item_record> &items);
// The document text (CR LF lines, two spaces per level); the dentist's price or the insurer's by
// SI_settings().SIverd.
QString SI_build_invoice(const SI_data_record &header, const QList<SI_item_record> &items);
// Submits the document as type 201; fills sirtime, siskjal and sinumer; the result code (1 accepted).
int SI_send_invoice(SI_data_record &header, const QString &xml, QString *error);

// Saves "SI_reikn_" + name + ".xml" in the folder (an empty name: the time now), in UTF-8 without
// a byte-order mark, written whole under another name first and then given its name; a copy never
// replaces a file.
bool SI_save_copy(const QString &text, const QString &folder, const QString &name, QString *error);
// The time-stamp name of a copy: yyyyMMddhhmmsszzz.
QString SI_copy_stamp();
// The stored copy (in SIpath) that holds the invoice number, or "(Veldu skjal)".
QString SI_find_invoice_file(const QString &invoiceNumber);
inline const QString kSiChooseFile = QStringLiteral("(Veldu skjal)");

// Element text helpers of the document.
QString SI_dashed_date(const QDate &date);
QString SI_xml_escape(const QString &text);

} // namespace glimra
