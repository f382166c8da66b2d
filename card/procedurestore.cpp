/*
 * Reads and writes the procedure register fee.db, the effect names in effect.db and the insurer
 * tables through Adgerdaskra, with each operation run inside UnitOfWork::run on the connection's
 * lock. Look-ups open a read-only table, position it with findExact and copy the row out. Bulk
 * changes read the whole register in number order with opnaOgLesaAllar, work out the new rows with
 * the pure rules of procedures.h, then let writePrices walk the table again in the same order and
 * edit only the rows that differ. The grid editor's functions turn the insurer and age tables into
 * rows of text and back, checking every row before the table is emptied and refilled.
 */
#include "card/procedurestore.h"

#include "datastore/engine.h"
#include "foundation/ansi.h"
#include "foundation/dates.h"
#include "foundation/seams.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace glimra {

namespace {

const QString kFee = QStringLiteral("fee.db");
const QString kEffect = QStringLiteral("effect.db");
const QString kAldurBarna = QStringLiteral("AldurBarna.db");

// Reported whenever the connection is not valid (m_t.gild() false).
const char *const kEkkiOpinn = "Gagnagrunnur er ekki opinn.";

// Sets *villa only when one is given and always returns false, so a caller can simply write return
// notOpen(villa).
bool notOpen(QString *villa)
{
    if (villa)
        *villa = QString::fromUtf8(kEkkiOpinn);
    return false;
}

// Drops trailing spaces only; leading spaces, tabs and other whitespace stay, so "1010  " becomes
// "1010" while " 1010" is left as it is.
QString rtrim(const QString &s)
{
    int n = int(s.size());
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// Positions t (open, on an index whose first field is `field`) on the row whose field equals
// key exactly; the index order may treat letter case or accents as equal.
bool findExact(Table &t, const QString &field, const QString &key)
{
    // An empty or all-space key fails at once, without a look-up.
    const QString want = rtrim(key);
    if (want.isEmpty() || !t.findKey({ want }))
        return false;
    // findKey may stop on a row the index counts as equal, such as "a10" when "A10" is wanted, so
    // the loop steps forward over rows that match ignoring case until one matches exactly.
    do {
        const QString here = rtrim(t.text(field));
        if (here == want)
            return true;
        // The first row that differs by more than letter case ends the search.
        if (here.compare(want, Qt::CaseInsensitive) != 0)
            return false; // past the rows the index holds equal
    } while (t.next() && !t.eof());
    return false;
}

// Chains the field writes through *ok: after the first failed setValue no further field is set,
// and *villa keeps that first message. The caller must start with *ok true and have the table in
// edit or append state.
void writeAdgerd(Table &t, const Adgerd &a, QString *villa, bool *ok)
{
    auto set = [&](const char *f, const QVariant &v) {
        if (*ok)
            *ok = t.setValue(QString::fromLatin1(f), v, villa);
    };
    set("num", a.num);
    set("trnum", a.trnum);
    set("effect", a.effect);
    set("description", a.description);
    set("flags", a.flags);
    set("fee0", a.fee0);
    set("fee1", a.fee1);
    set("fee2", a.fee2);
    set("radherra", a.radherra);
    set("realnum", a.realnum);
}

// The names are compared ignoring case; only these two tables are accepted as price tables by
// siTaxti and the grid editor.
bool isInsurerPriceTable(const QString &name)
{
    return name.compare(QStringLiteral("Aldradir.db"), Qt::CaseInsensitive) == 0
        || name.compare(QStringLiteral("Barnataxti.db"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Reads the table's current row. realnum is the only text field not right-trimmed, so writing it
// back leaves it exactly as it was stored.
Adgerd lesaAdgerd(const Table &t)
{
    Adgerd a;
    a.num = rtrim(t.text(QStringLiteral("num")));
    a.flags = t.integer(QStringLiteral("flags"));
    a.effect = t.integer(QStringLiteral("effect"));
    a.description = rtrim(t.text(QStringLiteral("description")));
    a.fee0 = t.integer(QStringLiteral("fee0"));
    a.fee1 = t.integer(QStringLiteral("fee1"));
    a.realnum = t.text(QStringLiteral("realnum"));
    a.radherra = t.integer(QStringLiteral("radherra"));
    a.trnum = rtrim(t.text(QStringLiteral("trnum")));
    a.fee2 = t.integer(QStringLiteral("fee2"));
    return a;
}

Adgerdaskra::Adgerdaskra(GagnaTenging tenging) : m_t(std::move(tenging)) {}

namespace {
// Opens fee.db in number order and reads every procedure; the table stays open for the writes
// of the same unit of work.
bool opnaOgLesaAllar(Table &t, QList<Adgerd> *rows, QString *villa)
{
    // The feenumx index gives number order; writePrices depends on reading the rows again in this
    // same order.
    t.setIndexName(QStringLiteral("feenumx"));
    if (!t.open(villa))
        return false;
    for (bool more = t.first(); more && !t.eof(); more = t.next())
        rows->append(lesaAdgerd(t));
    // Checked after the loop, because a read error ends the walk just as the end of the table
    // does.
    if (t.failed()) {
        // Not every row could be read: no part of the register is taken for the whole.
        rows->clear();
        if (villa)
            *villa = t.lastError();
        return false;
    }
    return true;
}
} // namespace

// Returns false both for a missing number and for a failure; *villa is set only for a failure, so
// a caller tells the two apart by the message.
bool Adgerdaskra::finnaAdgerd(const QString &num, Adgerd *out, QString *villa)
{
    if (!m_t.gild())
        return notOpen(villa);
    bool found = false;
    UnitOfWork::run(
        m_t.lock(),
        [&] {
            Table t(m_t.session, m_t.alias, kFee);
            t.setReadOnly(true);
            t.setIndexName(QStringLiteral("feenumx"));
            if (!t.open(villa))
                return false;
            // findExact leaves the cursor on the matching row, which lesaAdgerd then reads.
            found = findExact(t, QStringLiteral("num"), num);
            if (t.failed()) {
                // Could not be read: not "no such procedure".
                if (villa)
                    *villa = t.lastError();
                return false;
            }
            // out may be null when the caller only needs to know whether the number exists.
            if (found && out)
                *out = lesaAdgerd(t);
            t.close();
            return true;
        },
        false);
    return found;
}

// Gives 0 both when the procedure is missing and when its stored tariff is 0.
qint32 Adgerdaskra::radherraTaxti(const QString &num)
{
    Adgerd a;
    return finnaAdgerd(num, &a) ? a.radherra : 0;
}

QString Adgerdaskra::siNumer(const QString &num)
{
    Adgerd a;
    return finnaAdgerd(num, &a) ? a.trnum : QString();
}

// Empty when there is no connection, effect.db cannot be opened or no row has this code.
QString Adgerdaskra::effectHeiti(int code)
{
    if (!m_t.gild())
        return QString();
    QString name;
    UnitOfWork::run(
        m_t.lock(),
        [&] {
            Table t(m_t.session, m_t.alias, kEffect);
            t.setReadOnly(true);
            if (!t.open())
                return false;
            // locate searches by field value; no index is set for effect.db.
            if (t.locate(QStringLiteral("effect"), code))
                name = rtrim(t.text(QStringLiteral("text")));
            t.close();
            return true;
        },
        false);
    return name;
}

// The list comes back sorted by code ascending, whatever order the table yields; on any failure it
// is empty.
QList<QPair<int, QString>> Adgerdaskra::effectListi(QString *villa)
{
    QList<QPair<int, QString>> list;
    if (!m_t.gild()) {
        notOpen(villa);
        return list;
    }
    UnitOfWork::run(
        m_t.lock(),
        [&] {
            Table t(m_t.session, m_t.alias, kEffect);
            t.setReadOnly(true);
            if (!t.open(villa))
                return false;
            for (bool more = t.first(); more && !t.eof(); more = t.next())
                list.append({ t.integer(QStringLiteral("effect")), rtrim(t.text(QStringLiteral("text"))) });
            if (t.failed()) {
                list.clear();
                if (villa)
                    *villa = t.lastError();
                return false;
            }
            t.close();
            return true;
        },
        false);
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return list;
}

// nullopt for no connection, a table name other than the two price tables, a missing table, a
// failed open or no exact row. Verð and SF are trimmed on both sides, the other fields only on the
// right.
std::optional<SiTaxtaRod> Adgerdaskra::siTaxti(const QString &tafla, const QString &lykill)
{
    if (!m_t.gild() || !isInsurerPriceTable(tafla))
        return std::nullopt;
    std::optional<SiTaxtaRod> row;
    UnitOfWork::run(
        m_t.lock(),
        [&] {
            // A data folder without this table is treated as a lookup with no row, not as an
            // error.
            if (!m_t.session->store(m_t.alias)->hasTable(tafla))
                return true; // no insurer table in this data folder: the number is not in it
            Table t(m_t.session, m_t.alias, tafla);
            t.setReadOnly(true);
            // findExact needs an index whose first field is Lykill.
            t.setIndexName(QStringLiteral("lykillx"));
            if (!t.open())
                return false;
            if (findExact(t, QStringLiteral("Lykill"), lykill))
                row = SiTaxtaRod { rtrim(t.text(QStringLiteral("Lykill"))), rtrim(t.text(QStringLiteral("Heiti"))),
                    t.text(QString::fromUtf8("Verð")).trimmed(), t.text(QStringLiteral("SF")).trimmed(),
                    rtrim(t.text(QStringLiteral("Athugasemdir"))) };
            t.close();
            return true;
        },
        false);
    return row;
}

// The fee class is masked to its two low bits, so 5 is taken as 1 (SÍ-almennt) and 7 as 3
// (SÍ-barnataxti). Only classes 1 and 3 consult an insurer table; any message from reiknaVerd is
// shown with Show_info and is also returned in skilabod.
std::optional<AdgerdVerd> Adgerdaskra::verdAdgerdar(const QString &num, int gjaldflokkur, quint32 serfr1)
{
    Adgerd a;
    if (!finnaAdgerd(num, &a))
        return std::nullopt;
    std::optional<SiTaxtaRod> row;
    const int g = gjaldflokkur & 3;
    if (g == GjaldSiAlmennt)
        row = siTaxti(QStringLiteral("Aldradir.db"), num);
    else if (g == GjaldSiBarna)
        row = siTaxti(QStringLiteral("Barnataxti.db"), num);
    AdgerdVerd v = reiknaVerd(a, g, serfr1, row);
    if (!v.skilabod.isEmpty())
        Show_info(v.skilabod);
    return v;
}

// A missing AldurBarna.db gives an empty rule list; a read error shows the message and also leaves
// the list empty. Either way the answer comes from endurgreidslaBarna over those rows; with no
// connection it is false.
bool Adgerdaskra::Endurgreidsla_barna(int aldur, double idag)
{
    if (!m_t.gild())
        return false;
    QList<AldurBarnaRod> rows;
    UnitOfWork::run(
        m_t.lock(),
        [&] {
            if (!m_t.session->store(m_t.alias)->hasTable(kAldurBarna))
                return true;
            Table t(m_t.session, m_t.alias, kAldurBarna);
            t.setReadOnly(true);
            if (!t.open())
                return false;
            rows = lesaAldurBarna(t);
            if (t.failed()) {
                rows.clear(); // a rule read in part is no rule
                Show_error(t.lastError());
                return false;
            }
            t.close();
            return true;
        },
        false);
    return endurgreidslaBarna(rows, aldur, idag);
}

bool Adgerdaskra::allar(QList<Adgerd> *out, QString *villa)
{
    // Cleared before the connection check, so a caller always gets an empty list when the call
    // fails.
    out->clear();
    if (!m_t.gild())
        return notOpen(villa);
    return UnitOfWork::run(
        m_t.lock(),
        [&] {
            Table t(m_t.session, m_t.alias, kFee);
            t.setReadOnly(true);
            t.setPageSizes(1000, 2000);
            if (!opnaOgLesaAllar(t, out, villa))
                return false;
            t.close();
            return true;
        },
        false);
}

// A blank number is ignored and counted as success, with nothing written.
bool Adgerdaskra::geyma(const Adgerd &a, QString *villa)
{
    if (a.num.trimmed().isEmpty())
        return true;
    if (!m_t.gild())
        return notOpen(villa);
    return UnitOfWork::run(
        m_t.lock(),
        [&] {
            Table t(m_t.session, m_t.alias, kFee);
            t.setIndexName(QStringLiteral("feenumx"));
            if (!t.open(villa))
                return false;
            // An exact number match edits that row, otherwise a new row is appended.
            bool ok = findExact(t, QStringLiteral("num"), a.num) ? t.edit(villa) : t.append(villa);
            Adgerd row = a;
            // When editing, the stored realnum replaces the one passed in; when appending,
            // a.realnum is written as given.
            if (ok && t.state() == Table::State::Edit)
                row.realnum = t.text(QStringLiteral("realnum")); // kept as it is
            writeAdgerd(t, row, villa, &ok);
            ok = ok && t.post(villa);
            // Cancels the half-written record so it is not left pending when the table is closed.
            if (!ok)
                t.cancel();
            t.close();
            return ok;
        },
        true);
}

bool Adgerdaskra::eyda(const QString &num, QString *villa)
{
    if (!m_t.gild())
        return notOpen(villa);
    return UnitOfWork::run(
        m_t.lock(),
        [&] {
            Table t(m_t.session, m_t.alias, kFee);
            t.setIndexName(QStringLiteral("feenumx"));
            if (!t.open(villa))
                return false;
            // A number that is not in the register is an error with its own message, not a quiet
            // success.
            if (!findExact(t, QStringLiteral("num"), num)) {
                if (villa)
                    *villa = QString::fromUtf8("Aðgerð er ekki til á skrá!");
                t.close();
                return false;
            }
            const bool ok = t.deleteRecord(villa);
            t.close();
            return ok;
        },
        true);
}

// ---- Rate changes ---------------------------------------------------------------------------------

namespace {

// Writes the changed price columns of rows (same order as read) back to fee.db, inside a unit.
bool writePrices(Table &t, const QList<Adgerd> &before, const QList<Adgerd> &after, const QList<int> &columns,
    const Framvinda &framvinda, bool *stopped, QString *villa)
{
    // Walks the table in lockstep with before and after, with i as the cursor's row index.
    // Progress is i*100/(n+1), which stays below 100 until the final call; for example n = 199 and
    // i = 100 give 50. A progress callback that returns false stops the walk and sets *stopped.
    int i = 0;
    const int n = int(before.size());
    for (bool more = t.first(); more && !t.eof() && i < n; more = t.next(), ++i) {
        if (framvinda && !framvinda(i * 100 / (n + 1))) {
            *stopped = true;
            return false;
        }
        const Adgerd &b = before.at(i), &a = after.at(i);
        // Unchanged rows are skipped, so they are never put into edit state.
        if (b == a)
            continue;
        // If the row at this position no longer has the number read earlier, the writing stops
        // with an error.
        if (rtrim(t.text(QStringLiteral("num"))) != b.num) {
            if (villa)
                *villa = QString::fromUtf8("Aðgerðaskrá breyttist á meðan; engu var breytt.");
            return false;
        }
        bool ok = t.edit(villa);
        // Only the listed price columns are written, plus trnum when it changed.
        for (int c : columns)
            if (ok)
                ok = t.setValue(feeFieldNames().at(c), a.fee(c), villa);
        if (ok && a.trnum != b.trnum)
            ok = t.setValue(QStringLiteral("trnum"), a.trnum, villa);
        if (!ok || !t.post(villa)) {
            t.cancel();
            return false;
        }
    }
    if (framvinda)
        framvinda(100);
    return true;
}

} // namespace

// Only price lists 0-2 can be changed here (radherra, list 3, is set by geraTaxta); any other c
// returns false with no message. The typed fields are checked before the connection, so a bad
// field is reported even with no connection.
bool Adgerdaskra::breytaVerdi(int c, const QString &prosenta, const QString &eining, bool haekka,
    const Framvinda &framvinda, int *fjoldi, QString *villa)
{
    if (fjoldi)
        *fjoldi = 0;
    if (c < 0 || c > 2)
        return false;
    const std::optional<Taxtabreyting> tb = lesaTaxtabreytingu(prosenta, eining, haekka, villa);
    if (!tb)
        return false;
    if (!m_t.gild())
        return notOpen(villa);
    bool stopped = false;
    int n = 0;
    const bool ok = UnitOfWork::run(
        m_t.lock(),
        [&] {
            Table t(m_t.session, m_t.alias, kFee);
            QList<Adgerd> rows;
            if (!opnaOgLesaAllar(t, &rows, villa))
                return false;
            // A copy is changed, so rows stays the before-image that writePrices compares against.
            QList<Adgerd> changed = rows;
            if (!breytaDalki(changed, c, *tb, &n, villa)) {
                t.close();
                return false;
            }
            const bool written = writePrices(t, rows, changed, { c }, framvinda, &stopped, villa);
            t.close();
            return written;
        },
        true);
    // *fjoldi is the number of rows breytaDalki processed, and only on success; on any failure it
    // is 0.
    if (fjoldi)
        *fjoldi = ok ? n : 0;
    // A stop from the progress callback replaces any message with the "nothing changed" text.
    if (stopped && villa)
        *villa = QString::fromUtf8("Hætt við; engu var breytt.");
    return ok;
}

// dest and src must be distinct lists in 0-3, otherwise false with no message. n counts every row
// with a non-zero source, including rows whose destination already held that price and so are not
// rewritten.
bool Adgerdaskra::afrita(int dest, int src, int *fjoldi, QString *villa)
{
    if (fjoldi)
        *fjoldi = 0;
    if (dest < 0 || dest > 3 || src < 0 || src > 3 || dest == src)
        return false;
    if (!m_t.gild())
        return notOpen(villa);
    int n = 0;
    const bool ok = UnitOfWork::run(
        m_t.lock(),
        [&] {
            Table t(m_t.session, m_t.alias, kFee);
            QList<Adgerd> rows;
            if (!opnaOgLesaAllar(t, &rows, villa))
                return false;
            QList<Adgerd> changed = rows;
            n = afritaDalk(changed, dest, src);
            bool stopped = false;
            const bool written = writePrices(t, rows, changed, { dest }, {}, &stopped, villa);
            t.close();
            return written;
        },
        true);
    if (fjoldi)
        *fjoldi = ok ? n : 0;
    return ok;
}

// Always a raise (haekka true). Each base-price line whose number exactly matches a register
// number sets that row's radherra to the rounded price and its trnum to the number's first five
// characters. Example: base 1003.00 with 5 % and unit 5 gives x = 1053.15, q = 1050, r = 3.15 >
// 2.5, so the price is 1055.
bool Adgerdaskra::geraTaxta(const QString &grunnSkra, const QString &prosenta, const QString &eining,
    const Framvinda &framvinda, int *fjoldi, int *olaesilegar, QString *villa)
{
    if (fjoldi)
        *fjoldi = 0;
    if (olaesilegar)
        *olaesilegar = 0;
    const std::optional<Taxtabreyting> tb = lesaTaxtabreytingu(prosenta, eining, true, villa);
    if (!tb)
        return false;
    QFile f(grunnSkra);
    if (!f.open(QIODevice::ReadOnly)) {
        if (villa)
            *villa = QString::fromUtf8("Get ekki lesið skrána ") + grunnSkra;
        return false;
    }
    const QByteArray raw = f.readAll();
    // The file is read as UTF-8 first; any replacement character means it did not decode, and the
    // bytes are read again with fromAnsi.
    QString text = QString::fromUtf8(raw);
    if (text.contains(QChar::ReplacementCharacter))
        text = fromAnsi(raw); // the insurer's lists come in the Windows code page
    const GrunnSkra grunn = lesaGrunn(text);
    // The count of unreadable lines is set even when the call later fails.
    if (olaesilegar)
        *olaesilegar = grunn.olaesilegar;
    if (!m_t.gild())
        return notOpen(villa);

    bool stopped = false;
    int n = 0;
    const bool ok = UnitOfWork::run(
        m_t.lock(),
        [&] {
            Table t(m_t.session, m_t.alias, kFee);
            QList<Adgerd> rows;
            if (!opnaOgLesaAllar(t, &rows, villa))
                return false;
            // Maps each register number to its row index; the numbers are right-trimmed, so
            // lookups are exact and case-sensitive.
            QHash<QString, int> byNum;
            for (int i = 0; i < rows.size(); ++i)
                byNum.insert(rows.at(i).num, i);
            QList<Adgerd> changed = rows;
            for (int k = 0; k < grunn.linur.size(); ++k) {
                // Progress follows the character position in the file: a line ending at character
                // 500 of 2000 reports 25. An empty file reports 100.
                if (framvinda
                    && !framvinda(
                        grunn.heildarlengd ? int(qint64(grunn.linuEnd.at(k)) * 100 / grunn.heildarlengd) : 100)) {
                    stopped = true;
                    t.close();
                    return false;
                }
                const GrunnLina &line = grunn.linur.at(k);
                const auto it = byNum.constFind(line.num);
                if (it == byNum.constEnd())
                    continue;
                const std::optional<qint32> price = namunda(line.verd4, tb->studull6, tb->eining);
                // One price that does not fit in 32 bits stops the whole update with kOfHattVerd,
                // before anything is written.
                if (!price) {
                    if (villa)
                        *villa = QString::fromUtf8(kOfHattVerd);
                    t.close();
                    return false;
                }
                Adgerd &a = changed[*it];
                a.trnum = line.num.left(5);
                a.radherra = *price;
                // n counts matching lines, so a number listed twice counts twice and its last
                // line's price wins.
                ++n;
            }
            // Column 3 is radherra; trnum changes are written with it.
            const bool written = writePrices(t, rows, changed, { 3 }, {}, &stopped, villa);
            t.close();
            return written;
        },
        true);
    if (fjoldi)
        *fjoldi = ok ? n : 0;
    if (stopped && villa)
        *villa = QString::fromUtf8("Hætt við; engu var breytt.");
    return ok;
}

// ---- Insurer tables in the grid editor -----------------------------------------------------------------

namespace {

// These names serve both as the grid's column heads and as the field names read and written, in
// grid column order.
QStringList columnsOf(const QString &tafla)
{
    if (tafla.compare(kAldurBarna, Qt::CaseInsensitive) == 0)
        return { QStringLiteral("Aldur"), QStringLiteral("Hlutfall"), QString::fromUtf8("Gildir_frá") };
    return { QStringLiteral("Lykill"), QStringLiteral("Heiti"), QString::fromUtf8("Verð"), QStringLiteral("SF"),
        QStringLiteral("Athugasemdir") };
}

// Up to 15 significant digits with a decimal comma, for example 12.5 becomes "12,5".
QString numberText(double v) { return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')); }

} // namespace

// Table names other than the three known ones return false without a message. A missing table
// gives no rows and true. In the age table a null cell shows as empty text, and the date, stored
// as a day number, is floored and formatted by Day_text_dd_mm_yyyy.
bool Adgerdaskra::lesaToflu(const QString &tafla, QStringList *dalkar, QList<QStringList> *radir, QString *villa)
{
    const bool age = tafla.compare(kAldurBarna, Qt::CaseInsensitive) == 0;
    if (!age && !isInsurerPriceTable(tafla))
        return false;
    *dalkar = columnsOf(tafla);
    radir->clear();
    if (!m_t.gild())
        return notOpen(villa);
    return UnitOfWork::run(
        m_t.lock(),
        [&] {
            if (!m_t.session->store(m_t.alias)->hasTable(tafla))
                return true;
            Table t(m_t.session, m_t.alias, tafla);
            t.setReadOnly(true);
            if (!t.open(villa))
                return false;
            for (bool more = t.first(); more && !t.eof(); more = t.next()) {
                QStringList row;
                if (age) {
                    row << (t.isNull(dalkar->at(0)) ? QString() : QString::number(t.integer(dalkar->at(0))));
                    row << (t.isNull(dalkar->at(1)) ? QString() : numberText(t.number(dalkar->at(1))));
                    if (t.isNull(dalkar->at(2))) {
                        row << QString();
                    } else {
                        const double d = t.number(dalkar->at(2));
                        row << QString(Day_text_dd_mm_yyyy(int(std::floor(d)))).trimmed();
                    }
                } else {
                    for (const QString &c : *dalkar)
                        row << rtrim(t.text(c));
                }
                radir->append(row);
            }
            if (t.failed()) {
                radir->clear();
                if (villa)
                    *villa = t.lastError();
                return false;
            }
            t.close();
            return true;
        },
        false);
}

// Every non-blank row is checked first and the first bad row's 1-based number is reported; only
// then is the table emptied and refilled, so a rejected grid leaves the table as it was. Rows
// whose cells are all blank are dropped.
bool Adgerdaskra::skrifaToflu(const QString &tafla, const QList<QStringList> &radir, QString *villa)
{
    const bool age = tafla.compare(kAldurBarna, Qt::CaseInsensitive) == 0;
    if (!age && !isInsurerPriceTable(tafla))
        return false;
    const QStringList cols = columnsOf(tafla);
    // Check every row before anything is written.
    QList<QVariantList> values;
    for (int r = 0; r < radir.size(); ++r) {
        const QStringList &row = radir.at(r);
        bool empty = true;
        for (const QString &cell : row)
            empty = empty && cell.trimmed().isEmpty();
        if (empty)
            continue;
        QVariantList v;
        if (age) {
            bool ok = false;
            // kronurUrTexta only checks that the percent is readable; the stored value is parsed
            // separately as a double, so "12,5" is stored as 12.5.
            const int aldur = row.value(0).trimmed().toInt(&ok);
            const std::optional<qint32> pct = kronurUrTexta(row.value(1));
            const QString dateText = row.value(2).trimmed();
            // An empty date stores a null; a text Day_from_text cannot read yields a negative day
            // and is refused.
            const int day = dateText.isEmpty() ? 0 : Day_from_text(dateText);
            if (!ok || aldur < 0 || !pct || day < 0) {
                if (villa)
                    *villa
                        = QString::fromUtf8("Lína %1 er ekki rétt útfyllt (aldur, hlutfall og dagsetning).").arg(r + 1);
                return false;
            }
            v << aldur << row.value(1).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble()
              << (dateText.isEmpty() ? QVariant() : QVariant(double(day)));
        } else {
            // Price-table rows need a key; all cells are stored as trimmed text.
            if (row.value(0).trimmed().isEmpty()) {
                if (villa)
                    *villa = QString::fromUtf8("Lína %1 vantar lykil.").arg(r + 1);
                return false;
            }
            for (int c = 0; c < cols.size(); ++c)
                v << row.value(c).trimmed();
        }
        values.append(v);
    }
    if (!m_t.gild())
        return notOpen(villa);
    return UnitOfWork::run(
        m_t.lock(),
        [&] {
            Store *store = m_t.session->store(m_t.alias);
            // A missing table is created from its definition in findTable before it is written.
            if (!store->hasTable(tafla)) {
                const TableDef *def = findTable(tafla);
                if (!def || !store->createTable(*def, CreateOptions(), villa))
                    return false;
            }
            Table t(m_t.session, m_t.alias, tafla);
            // The table is emptied first, so the rows written replace its whole contents.
            if (!t.open(villa) || !t.emptyTable(villa))
                return false;
            for (const QVariantList &v : values) {
                bool ok = t.append(villa);
                for (int c = 0; ok && c < cols.size(); ++c)
                    ok = t.setValue(cols.at(c), v.at(c), villa);
                if (!ok || !t.post(villa)) {
                    t.cancel();
                    t.close();
                    return false;
                }
            }
            t.close();
            return true;
        },
        true);
}

} // namespace glimra
