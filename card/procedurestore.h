#pragma once
// The procedure register in the data folder: fee.db, effect.db and the insurer's read-only
// tables Aldradir.db, Barnataxti.db and AldurBarna.db. Every operation opens the tables it
// needs under the folder lock and closes them again.
#include "card/procedures.h"
#include "chart/tooth/gagnatenging.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

namespace glimra {

// Progress of a long run: percent done; answers false when the user asked to stop.
using Framvinda = std::function<bool(int percent)>;

class Adgerdaskra {
public:
    explicit Adgerdaskra(GagnaTenging tenging = sjalfgefinTenging());

    const GagnaTenging &tenging() const { return m_t; }

    // finnaAdgerd: the row whose num equals the text exactly (case and all); true when found.
    bool finnaAdgerd(const QString &num, Adgerd *out = nullptr, QString *villa = nullptr);
    // radherraTaxti: the minister's tariff of the procedure, 0 when it is not in the register.
    qint32 radherraTaxti(const QString &num);
    // siNumer: the insurer's number of the procedure, empty when not found.
    QString siNumer(const QString &num);
    // effectHeiti: the name of an effect code, empty when there is none.
    QString effectHeiti(int code);
    // Every row of effect.db (code, name), by code.
    QList<QPair<int, QString>> effectListi(QString *villa = nullptr);

    // The price of a procedure for a fee class (the line entry's look-up). nullopt when the
    // number is not in the register (the entry keeps its fields). The information messages of
    // fee classes 1 and 3 are shown through the prompts seam and kept in skilabod.
    std::optional<AdgerdVerd> verdAdgerdar(const QString &num, int gjaldflokkur, quint32 serfr1);

    // Endurgreidsla_barna (aldur, idag): the children's full refund rule over AldurBarna.db.
    bool Endurgreidsla_barna(int aldur, double idag);

    // The insurer's row of a number in Aldradir.db or Barnataxti.db.
    std::optional<SiTaxtaRod> siTaxti(const QString &tafla, const QString &lykill);

    // ---- The register ------------------------------------------------------------------------
    // Every procedure in the order of the number index.
    bool allar(QList<Adgerd> *out, QString *villa = nullptr);
    // "Geyma": edits the row with this number or appends one. An empty number does nothing.
    bool geyma(const Adgerd &a, QString *villa = nullptr);
    // "Eyða": deletes the row with this number; false when there is none.
    bool eyda(const QString &num, QString *villa = nullptr);

    // ---- Rate changes (Ttaxti) ----------------------------------------------------------------
    // "Hækka"/"Lækka" of price list c (0-2). Nothing is written when a field is wrong or a price
    // would not fit; the run writes every row or, stopped or failing, none.
    bool breytaVerdi(int c, const QString &prosenta, const QString &eining, bool haekka, const Framvinda &framvinda,
        int *fjoldi, QString *villa);
    // Column copy: dest := src where src is not 0.
    bool afrita(int dest, int src, int *fjoldi, QString *villa);
    // "Gera Taxta": base prices from a Grunn.txt file raised by the percent and rounded; for each
    // number in the register trnum := the number and radherra := the result. *olaesilegar gets
    // the lines that could not be read.
    bool geraTaxta(const QString &grunnSkra, const QString &prosenta, const QString &eining, const Framvinda &framvinda,
        int *fjoldi, int *olaesilegar, QString *villa);

    // ---- Insurer tables, edited in the program -----------------------------------------------------
    // The rows of Aldradir.db / Barnataxti.db (columns Lykill, Heiti, Verð, SF, Athugasemdir) or
    // AldurBarna.db (Aldur, Hlutfall, Gildir_frá) as text, in table order.
    bool lesaToflu(const QString &tafla, QStringList *dalkar, QList<QStringList> *radir, QString *villa);
    // Replaces the table's rows with these (one unit of work). Numbers must be readable.
    bool skrifaToflu(const QString &tafla, const QList<QStringList> &radir, QString *villa);

private:
    GagnaTenging m_t;
};

// Reads a fee.db row from a table positioned on it.
class Table;
Adgerd lesaAdgerd(const Table &t);

} // namespace glimra
