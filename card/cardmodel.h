#pragma once
// The treatment card in memory: a stored line of rec.db (RecLine) with its flags, the card line
// the page shows (Kortalina) with its state bits, the open card (Kort) with its totals, marks,
// the summary of the marked lines and the insurer's share (hluturTR). Pure values: no table is
// touched here (cardstore.h reads and writes rec.db and LTexti.db), no window either.
//
// rec.db flags of a line:
//   bits 0-2    not used: 0 on a new line, kept as stored on an edit
//   bits 3-7    practitioner number, 0 = none; only bits 3-5 (1-7) when [Version] LaeknBits is 3
//   bits 8-9    kind: 0 dentist's procedure, 1 dental-technician work, 2 cost item, 3 payment
//   bits 10-12  not used (kept)
//   bit 13      the line has extra text in LTexti.db
//   bits 14-15  fee class: 0 Almennt, 1 SÍ-almennt, 2 Sérkjör, 3 SÍ-barnataxti
//   bits 16-23  tooth value (chart/tooth/toothtext.h), 255 = none
//   bits 24-31  surfaces bit set
// flagsb (8 bytes, little-endian): bytes 0-1 quantity, 2-3 surcharge percent, 4-7 not written by
// the card (zero on a new line, kept on an edit).
//
// There is no fixed number of lines: a card holds every stored line of the patient.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <vector>

namespace glimra {

// ---- Flags of a card line --------------------------------------------------------------------
enum LinuTegund : int {
    LinaAdgerd = 0, // dentist's procedure
    LinaTannsmidi = 1, // dental-technician work
    LinaKostnadur = 2, // cost item
    LinaGreidsla = 3, // payment (by the patient, or the insurer's share)
};

namespace kortflags {
inline constexpr quint32 unusedLow = 0x7; // bits 0-2
inline constexpr int practitionerShift = 3;
inline constexpr quint32 practitionerField5 = 0xF8; // bits 3-7
inline constexpr int kindShift = 8;
inline constexpr quint32 kindMask = 0x300;
inline constexpr quint32 extraText = 0x2000; // bit 13
inline constexpr int feeClassShift = 14;
inline constexpr quint32 feeClassMask = 0xC000;
inline constexpr int toothShift = 16;
inline constexpr quint32 toothMask = 0xFF0000;
inline constexpr int surfacesShift = 24;
inline constexpr quint32 surfacesMask = 0xFF000000;
// A payment by the patient: kind 3, fee class 0; the insurer's share: kind 3, fee class 1.
inline constexpr quint32 payment = 0x300;
inline constexpr quint32 insurerShare = 0x4300;
} // namespace kortflags

// The practitioner numbers a width allows: 7 for LaeknBits 3 (the default), 24 for 5.
int practitionerCount(int laeknBits);
// The practitioner field of flags for the width (LaeknBits 3: bits 3-5).
int practitionerOf(quint32 flags, int laeknBits);
// flags with the practitioner field replaced: bits 3-7 := practitioner (0 for none or a number
// the width cannot hold). A practitioner index of -1 ("none chosen") is 0, never a shifted -1.
quint32 withPractitioner(quint32 flags, int practitioner, int laeknBits);

// ---- A stored line -----------------------------------------------------------------------------
// The text fields as the store keeps them (right-trimmed).
inline constexpr int kNumberWidth = 10;
inline constexpr int kTextWidth = 31;
inline constexpr int kMaxQuantity = 9999;

struct RecLine {
    qint32 punique = 0;
    qint32 num = 0;
    qint32 rdate = 0;
    QString number;
    QString text;
    qint32 effect = 0;
    qint32 rsum = 0;
    quint32 flags = 0;
    QByteArray flagsb; // as stored (may be empty or short)
    bool marked = false;
    bool TR = false;
    bool bokf = false;

    int kind() const { return int((flags & kortflags::kindMask) >> kortflags::kindShift); }
    int feeClass() const { return int((flags & kortflags::feeClassMask) >> kortflags::feeClassShift); }
    int tooth() const { return int((flags & kortflags::toothMask) >> kortflags::toothShift); }
    int surfaces() const { return int(flags >> kortflags::surfacesShift); }
    bool isPayment() const { return kind() == LinaGreidsla; }
    bool hasExtraText() const { return flags & kortflags::extraText; }
    // The insurer's share line of a payment ("TR", "Skuldfært á TR"): kind 3 of fee class 1.
    bool isInsurerShare() const { return isPayment() && feeClass() == 1; }
    // flagsb bytes 0-1 and 2-3; 0 when flagsb is shorter.
    int marg() const;
    int TRalagpr() const;

    // The computed fields of a row.
    QString toothText() const; // empty for a payment
    QString fletirText() const; // empty for a payment
    qint32 kostn() const { return isPayment() ? 0 : rsum; }
    qint32 greitt() const { return isPayment() ? rsum : 0; }
    // TRalag: the line's surcharge amount, rsum − quantity × unit price (see unitPriceOf).
    qint32 TRalag() const;

    bool operator==(const RecLine &) const = default;
};

// flagsb with quantity and percent in bytes 0-3 and bytes 4-7 taken from the stored flagsb
// (zero when it has none).
QByteArray makeFlagsb(int quantity, int percent, const QByteArray &stored = QByteArray());

// The unit price of a line from its total, quantity and surcharge percent: the u for which
// quantity × (u + u × percent div 100) is the total (the surcharge per unit is truncated, so u
// is unique when it exists); the nearest u below when the total was not made that way. 0 for a
// quantity of 0. Where the surcharge amount lives: it is not stored, this gives it back.
qint32 unitPriceOf(qint32 total, int quantity, int percent);

// ---- The card line in memory -----------------------------------------------------------------
enum KortState : quint16 {
    StateInsurerMask = 0x3, // 0 not claimed, 1 claimed (fee class 1 only), 2 any other fee class
    StatePosted = 0x4, // bokf
    StateMarked = 0x8, // in memory only
    StateKindShift = 4,
    StateKindMask = 0x30,
    StateSingleTooth = 0x40, // the tooth text is one valid tooth (strict test)
    StateNegative = 0x80, // rsum < 0 and not a payment
    StatePractitionerShift = 8,
    StatePractitionerMask = 0x1F00,
    StateExtraText = 0x2000,
};

struct Kortalina {
    RecLine rec; // the stored row as read (an edit is refused if the store no longer holds this)
    QString tooth; // computed texts, kept so that painting reads no table and computes nothing
    QString surfaces;
    qint32 surcharge = 0; // TRalag
    quint16 state = 0;

    int date() const { return rec.rdate; }
    int quantity() const { return rec.marg(); }
    qint32 charge() const { return rec.kostn(); }
    qint32 payment() const { return rec.greitt(); }
    int num() const { return rec.num; }
    const QString &number() const { return rec.number; }
    const QString &text() const { return rec.text; }

    int insurerState() const { return state & StateInsurerMask; }
    bool posted() const { return state & StatePosted; }
    bool marked() const { return state & StateMarked; }
    int kind() const { return (state & StateKindMask) >> StateKindShift; }
    bool singleTooth() const { return state & StateSingleTooth; }
    bool negative() const { return state & StateNegative; }
    int practitioner() const { return (state & StatePractitionerMask) >> StatePractitionerShift; }
    bool extraText() const { return state & StateExtraText; }
};

// The line in memory of a stored row, its state computed (unmarked).
Kortalina makeKortalina(const RecLine &rec);
quint16 computeState(const RecLine &rec);

// ---- Summary of the marked lines -----------------------------------------------------------------
struct MarkedSummary {
    std::array<int, 4> count {}; // marked lines per kind 0-3
    std::array<qint64, 4> sum {}; // charge + payment per kind
    std::array<int, 4> posted {}; // of them posted
    std::array<int, 4> claimed {}; // of them with insurer state 1
    int practitioner = 0; // 0 none has one, the number when all that have one share it, -1 they differ

    int total() const { return count[0] + count[1] + count[2] + count[3]; }
    int totalPosted() const { return posted[0] + posted[1] + posted[2] + posted[3]; }
    // kinds 0, 1 and 2 less kind 3
    qint64 net() const { return sum[0] + sum[1] + sum[2] - sum[3]; }
};

struct InsurerShare {
    qint64 s = 0; // the total of the lines, payments counted negative
    qint64 t = 0; // the insurer's share
};

// ---- The open card --------------------------------------------------------------------------------
class Kort {
public:
    // Clears the card (no patient).
    void clear();
    // Loads the rows of one patient in line-number order: the lines, their states (unmarked), the
    // totals and the next line number (highest + 1, 1 for an empty card).
    void load(int punique, std::vector<RecLine> rows, int laeknBits);

    int punique() const { return m_punique; }
    int laeknBits() const { return m_laeknBits; }
    int KortaLinuFjoldi() const { return int(m_lines.size()); }
    const Kortalina &line(int row) const { return m_lines[size_t(row)]; }
    const std::vector<Kortalina> &lines() const { return m_lines; }
    // The row of a line number, -1 when the card has no such line.
    int rowOf(int num) const;
    // The practitioner a line shows (the grid's column 3: with LaeknBits 3 the low three bits).
    int shownPractitioner(int row) const;

    // ---- Totals -----------------------------------------------------------------------------------
    qint64 summaK() const { return m_summaK; } // rsum of every line that is not a payment
    qint64 summaG() const { return m_summaG; } // rsum of the payment lines
    qint64 skuld() const { return m_summaK - m_summaG; }

    // ---- Marks ------------------------------------------------------------------------------------
    // merkjalinu: marks every line whose line number is num.
    void merkjalinu(int num);
    void setMarked(int row, bool on);
    void toggleMark(int row);
    void unmarkall();
    int markedCount() const;
    // Every line that is not posted; the number marked.
    int merkjaOreikningsfaerdar();
    // Lines of kind 0 or 1 with insurer state 0 and charge + payment above 0.
    int merkjaEiginn();
    // Lines of kind 1 with insurer state 0 and charge + payment above 0.
    int merkjaTannsmidi();
    MarkedSummary summaMerktra() const;
    qint64 markedsum() const { return summaMerktra().net(); }
    // The marked lines' stored rows, in card order.
    std::vector<RecLine> markedRows() const;

    // hluturTR (hl): over the marked lines (every unposted line when none is marked, unmarked
    // again afterwards): s adds charge + payment, a payment negative; t adds the minister's
    // tariff × quantity of every line of kind 0; t := Trunc(t × hl / 100). radherra gives the
    // minister's tariff of a procedure number (0 when not in the register).
    InsurerShare hluturTR(int hl, const std::function<qint32(const QString &number)> &radherra);

    // ---- Line numbers -----------------------------------------------------------------------------
    // The next line number of the card as loaded, advanced once per call. The store takes the
    // number that is actually written under the folder lock (never one used before, also not one
    // of a deleted line or one another workstation just took); this is its lower bound.
    int naestaLinunumer() { return m_nextNum++; }
    int nextNum() const { return m_nextNum; }

private:
    int m_punique = -1;
    int m_laeknBits = 3;
    std::vector<Kortalina> m_lines;
    qint64 m_summaK = 0;
    qint64 m_summaG = 0;
    int m_nextNum = 1;
};

// Money text of a total that may not fit 32 bits (the points as Money_text puts them).
QString moneyText64(qint64 kronur);

} // namespace glimra
