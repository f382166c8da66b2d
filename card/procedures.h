#pragma once
// The procedure register's rules over plain values: a procedure row of fee.db, the insurer's
// price rows (Aldradir.db, Barnataxti.db) and age rows (AldurBarna.db), the price of a
// procedure for each fee class with the messages the line entry shows, the children's full
// refund rule, the rounding of rate changes, the base-price list Grunn.txt and the printed
// register. No table is touched here; procedurestore.h reads and writes the tables.
#include "datastore/childrefund.h"
#include "foundation/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace glimra {

// ---- Fee classes (Gjaldflokkur) -----------------------------------------------------------
enum Gjaldflokkur { GjaldAlmennt = 0, GjaldSiAlmennt = 1, GjaldSerkjor = 2, GjaldSiBarna = 3 };
QString gjaldflokkurHeiti(int gjaldflokkur); // "Almennt", "SÍ-almennt", "Sérkjör", "SÍ-barnataxti"

// ---- Procedure kinds and flags ---------------------------------------------------------------
enum AdgerdTegund { TegundTannlaekna = 0, TegundTannsmida = 1, TegundKostnadur = 2 };
enum AdgerdFlagg : qint32 {
    FlaggTegundMaski = 0x3,
    FlaggInnkollun = 0x4, // recall procedure
    FlaggSkodun = 0x8, // examination
    FlaggSerfrFyrsta = 8, // bit of specialty A ("Fyllingum"); A-F are bits 8-13
};
constexpr int kSerfraedigreinar = 6;
// "Fyllingum", "Rótfyllingum", "Tannholdslækningum", "Skurðlækningum", "Tanngervalækningum",
// "Barnatannlækningum" (A … F).
QString serfraedigreinHeiti(int i);

// The fee fields in price-list order: fee0, fee1, fee2, radherra.
constexpr int kVerdDalkar = 4;

// One row of fee.db.
struct Adgerd {
    QString num; // text 10, the key
    qint32 flags = 0;
    qint32 effect = 0;
    QString description; // text 44
    qint32 fee0 = 0;
    qint32 fee1 = 0;
    QString realnum; // text 5, kept as it is
    qint32 radherra = 0;
    QString trnum; // text 5, "SÍ-Númer"
    qint32 fee2 = 0;

    // Price list c: 0 fee0, 1 fee1, 2 fee2, 3 radherra; 0 for any other c.
    qint32 fee(int c) const;
    void setFee(int c, qint32 value);
    int tegund() const { return flags & FlaggTegundMaski; }
    bool innkollun() const { return flags & FlaggInnkollun; }
    bool skodun() const { return flags & FlaggSkodun; }
    bool serfr(int i) const { return flags & (1 << (FlaggSerfrFyrsta + i)); }
    // The specialty bits 8-15 shifted down.
    quint32 serfrBitar() const { return (quint32(flags) >> 8) & 0xFF; }
    bool operator==(const Adgerd &) const = default;
};

// The flags the maintenance window stores: kind + 4 (recall) + 8 (examination) + 2^(8+i) for
// each specialty i ticked (A = 0 … F = 5). A kind outside 0-2 is stored as 0.
qint32 adgerdFlags(int tegund, bool innkollun, bool skodun, const QList<bool> &serfr);

// ---- Insurer tables ------------------------------------------------------------------------
// A row of Aldradir.db or Barnataxti.db, read as text.
struct SiTaxtaRod {
    QString lykill; // procedure number
    QString heiti; // name
    QString verd; // price
    QString sf; // surcharge percent
    QString athugasemdir; // remarks
};

// The children's refund rule (AldurBarna.db) is the data store's: datastore/childrefund.h.

// Numbers as the insurer tables and the windows hold them as text: whole krónur from a
// decimal text ("4500", "4500,00", "4500.5" rounds half up); nullopt when unreadable.
std::optional<qint32> kronurUrTexta(const QString &text);
// A price typed into the grid of an insurer table, read the Icelandic way ("16.900",
// "16.900,50"), as the table keeps it ("16900", "16900,50"); an empty text stays empty. The
// message says why a text was refused.
Result<QString> siVerdUrInnslaetti(const QString &typed);

// ---- Price of a procedure for a fee class ----------------------------------------------------
// Messages of the look-up.
extern const char *const kTilgreinaVerd; // fee class 1, price 0
extern const char *const kEkkiIBarnataxta; // fee class 3, number not in the children's table

struct AdgerdVerd {
    QString texti; // line text
    qint32 verd = 0; // unit price
    int tegund = 0; // card flags bits 8-9
    bool skodun = false; // examination
    qint32 effect = 0;
    qint32 radherra = 0; // the minister's tariff, remembered with the entry
    bool alagLeyft = false; // surcharge allowed
    std::optional<int> sfProsenta; // the insurer table's "SF" when it has the row (classes 1, 3)
    QString skyring; // the insurer table's "Athugasemdir"
    QString skilabod; // information to show, empty when none
};

// Steps 2-6 of the look-up for a procedure that was found. serfr1 is the specialty bit set
// of practitioner number 1. siRod is the row of Aldradir.db (class 1) or Barnataxti.db
// (class 3) for the number, when there is one; other classes ignore it. A fee class outside
// 0-3 is taken by its two low bits, as the card's flags hold it.
AdgerdVerd reiknaVerd(const Adgerd &adgerd, int gjaldflokkur, quint32 serfr1, const std::optional<SiTaxtaRod> &siRod);

// ---- Rate changes -----------------------------------------------------------------------------
// A percent and a smallest unit as typed, checked. Decimal percent with "," or "."; up to four
// decimals count. Unit: whole krónur, 1 or more.
struct Taxtabreyting {
    qint64 studull6 = 1000000; // the factor × 10^6
    int eining = 5;
};
extern const char *const kOlaeslegProsenta;
extern const char *const kOlaeslegEining;
extern const char *const kOfMikilLaekkun;
extern const char *const kOfHattVerd;
// Reads the fields of "Hækka" (haekka true) or "Lækka". nullopt with *villa on a bad field:
// an unreadable percent, a unit that is not a whole number of at least 1, or a lowering by
// more than 100 %.
std::optional<Taxtabreyting> lesaTaxtabreytingu(
    const QString &prosenta, const QString &eining, bool haekka, QString *villa);

// The rounding of a rate change: x = amount × factor; q = (Trunc(x) div u) × u; r = x − q; the
// result is q when r ≤ u/2 (a tie rounds down), else q + u. Exact: amount4 is the amount in
// ten-thousandths (a whole price × 10 000), the factor in millionths. nullopt when the result
// does not fit a 32-bit price or the unit is below 1.
std::optional<qint32> namunda(qint64 amount4, qint64 factor6, int eining);
// The same for a whole price.
inline std::optional<qint32> namundaVerd(qint32 verd, const Taxtabreyting &t)
{
    return namunda(qint64(verd) * 10000, t.studull6, t.eining);
}

// Raises or lowers price list c (0-2) of every row, in place. False with *villa and the rows
// unchanged when a new price would not fit; *fjoldi gets the number of rows processed.
bool breytaDalki(QList<Adgerd> &rows, int c, const Taxtabreyting &t, int *fjoldi, QString *villa);

// Copies price list src into dest for every row whose source is not 0; the number of rows set.
int afritaDalk(QList<Adgerd> &rows, int dest, int src);

// "Uppfærslu lokið!\r\n\r\nAlls voru " + n + " færslur uppfærðar."
QString uppfaerslaLokid(int n);

// ---- Grunn.txt: the insurer's base prices ----------------------------------------------------
// Lines: "#" starts a comment; otherwise the procedure number up to the first space or tab and
// the base price (decimal, "," or ".") after it. Lines with a price of 0.01 or less are skipped;
// lines without a readable price are counted as unreadable.
struct GrunnLina {
    QString num;
    qint64 verd4 = 0; // base price in ten-thousandths
};
struct GrunnSkra {
    QList<GrunnLina> linur;
    QList<int> linuEnd; // for each line, the character position just after it (the gauge)
    int olaesilegar = 0; // lines that were neither comments, empty, nor readable
    int heildarlengd = 0; // characters in the file
};
GrunnSkra lesaGrunn(const QString &text);

// ---- The printed register ("Prenta...") --------------------------------------------------------
// The pages of the register listing: each page starts with the heading line (the practice
// heading + " - Aðgerðaskrá " + the date, left-aligned in 43, "síða " + page right-aligned in
// 36), the column heads, an empty line and a rule of 80 "-"; then one line per row. A page holds
// pageLength − 5 rows (at least 1).
QList<QStringList> adgerdaskraSidur(
    const QList<Adgerd> &rows, const QString &stofa, const QString &dagsetning, int pageLength);
QString adgerdaskraLina(const Adgerd &row);

} // namespace glimra
