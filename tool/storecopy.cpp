/*
 * Copies every catalogue table of a practice store into another store, between SQLite and
 * PostgreSQL, as one all-or-nothing run. copyStore turns both texts into locations and opens the
 * source read-only inside a read transaction and the target inside an exclusive one. It refuses a
 * target that already holds rows unless asked to replace them, then hands each table to Copier.
 * Copier recreates the table on the target, pages through the source by row id and inserts in
 * multi-row statements, appending one StoreCopyTable per table to the shared report. Counts are
 * compared before the commit; a new SQLite file is built under a name of its own and moved into
 * place only after it.
 */
#include "tool/storecopy.h"

#include "datastore/catalogue.h"
#include "datastore/pgserver.h"
#include "tool/safefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <climits>
#include <cstdio>

namespace glimra {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }

// "1 færsla", "21 færsla", "11 færslur", "3 færslur".
QString records(qint64 n)
{
    // Singular only when the last digit is 1 but the last two aren't 11: 1, 21 and 101 take the
    // first word; 11, 111 and 3 take the second.
    const bool one = n % 10 == 1 && n % 100 != 11;
    return QStringLiteral("%1 %2").arg(n).arg(one ? tr8("færsla") : tr8("færslur"));
}

QString describe(const StoreLocation &l)
{
    // A server location is shown as its path text; a SQLite path is shown with the platform's
    // separators.
    return l.backend == Backend::PostgreSQL ? l.path : QDir::toNativeSeparators(l.path);
}

// Counts the table's rows into *n; false when the query fails or returns no row, and *n is then
// left unchanged.
bool countRows(Store &s, const TableDef &def, qint64 *n, QString *error)
{
    QList<QVariantList> rows;
    if (!s.exec(QStringLiteral("SELECT COUNT(*) FROM ") + s.dialect().quoteName(def.sqlName()), {}, error, &rows)
        || rows.isEmpty())
        return false;
    *n = rows.first().value(0).toLongLong();
    return true;
}

// Copies one table at a time from m_src to m_dst, appending a StoreCopyTable to the shared report
// for each. It holds references, so both stores, the options and the report must outlive it. It
// begins no transaction of its own: copyStore has begun both before calling.
class Copier {
public:
    Copier(Store &src, Store &dst, const StoreCopyOptions &o, StoreCopyReport &r)
        : m_src(src), m_dst(dst), m_o(o), m_r(r)
    {
    }

    bool copyTable(const TableDef &def, QString *error)
    {
        StoreCopyTable result;
        result.table = def.fileName;
        const SqlDialect &sd = m_src.dialect();
        const SqlDialect &td = m_dst.dialect();
        // The target's table anew from the catalogue.
        if (m_dst.hasTable(def.fileName)
            && !m_dst.execDirect(QStringLiteral("DROP TABLE ") + td.quoteName(def.sqlName()), error))
            return false;
        // The target table was dropped when present, so it is always rebuilt from the catalogue's
        // layout and starts empty.
        CreateOptions create;
        create.icelandic = def.icelandic;
        if (!m_dst.createTable(def, create, error))
            return false;
        // A table the source lacks stays empty on the target and is reported with source and
        // target both 0, which passes the later count comparison.
        result.inSource = m_src.hasTable(def.fileName);
        if (!result.inSource) {
            m_r.tables.append(result);
            say(def.fileName + tr8(": ekki í upprunanum, búin til tóm"));
            return true;
        }
        if (!countRows(m_src, def, &result.source, error))
            return false;

        // The fields both have (an older source may lack later ones; the target gets their default).
        const QSet<QString> have = m_src.columnsOf(def);
        QList<const FieldDef *> fields;
        for (const FieldDef &f : def.fields)
            if (have.contains(f.name.toLower()))
                fields << &f;
        const QString autoInc = def.autoIncField();
        // Both lists hold the same columns in the same order: the shared fields, the row-id column
        // when there is no AutoInc field, then the row version. A selected row therefore binds
        // position by position into the insert.
        QStringList srcCols, dstCols;
        for (const FieldDef *f : fields) {
            srcCols << sd.quoteName(f->name);
            dstCols << td.quoteName(f->name);
        }
        // The identity that orders the paging and is kept on the target: the AutoInc field when
        // the table has one, otherwise the store's row-id column.
        const QString rowId = autoInc.isEmpty() ? QString::fromLatin1(kRowIdColumn) : autoInc;
        if (autoInc.isEmpty()) {
            srcCols << sd.quoteName(rowId);
            dstCols << td.quoteName(rowId);
        }
        srcCols << sd.quoteName(QString::fromLatin1(kRowVersionColumn));
        dstCols << td.quoteName(QString::fromLatin1(kRowVersionColumn));
        // A table of the store's own making has its row identity and version; another is refused.
        {
            // The check reads the driver's record under the lower-cased table name.
            QSqlDatabase db = m_src.database();
            const QSqlRecord rec = db.record(def.sqlName().toLower());
            if (rec.indexOf(rowId) < 0 || rec.indexOf(QString::fromLatin1(kRowVersionColumn)) < 0) {
                *error
                    = tr8("Taflan %1 í upprunanum er ekki gerð af Vorp (hana vantar raðauðkenni).").arg(def.fileName);
                return false;
            }
        }
        // Where the row id sits in each selected row: after the shared fields when it was
        // appended, else the AutoInc field's place among them, which is -1 when the source lacks
        // that field.
        const int rowIdPos = autoInc.isEmpty() ? int(fields.size()) : int(fields.indexOf(def.field(autoInc)));
        if (rowIdPos < 0) {
            *error = tr8("Taflan %1 í upprunanum hefur ekki sviðið %2.").arg(def.fileName, autoInc);
            return false;
        }

        bool hasBlob = false;
        for (const FieldDef *f : fields)
            hasBlob = hasBlob || f->type == FieldType::Blob || f->type == FieldType::Memo;
        // Rows per INSERT, keeping the bound values near 30000 at most. With 40 columns and no
        // blob, 30000/40 = 750, capped at 200; with 400 columns it is 75; it is never below 1.
        const int perStatement = qMax(1, qMin(hasBlob ? 20 : 200, 30000 / int(dstCols.size())));
        // Rows fetched per page; a blob or memo field makes both the page and the statement
        // smaller.
        const int page = hasBlob ? 100 : 2000;
        // Keyset paging: each page takes the rows with ids above the last one seen, in id order,
        // so no offset has to be skipped.
        const QString select
            = QStringLiteral("SELECT %1 FROM %2 WHERE %3 > ? ORDER BY %3 LIMIT ?")
                  .arg(srcCols.join(QLatin1Char(',')), sd.quoteName(def.sqlName()), sd.quoteName(rowId));
        // Only a PostgreSQL target gets the NUL-character check and the sequence reset below.
        const bool serverTarget = td.backend() == Backend::PostgreSQL;

        QVariant after = QVariant(int(INT_MIN)); // below every row id (fits a 32-bit AutoInc column)
        QList<QVariantList> rows;
        for (;;) {
            if (!m_src.exec(select, { after, page }, error, &rows))
                return false;
            if (rows.isEmpty())
                break;
            // A page is sent in slices of perStatement rows: 450 rows at 200 per statement make
            // inserts of 200, 200 and 50.
            for (int start = 0; start < rows.size(); start += perStatement) {
                const int n = qMin(perStatement, int(rows.size()) - start);
                QVariantList binds;
                binds.reserve(n * dstCols.size());
                for (int i = start; i < start + n; ++i) {
                    const QVariantList &row = rows[i];
                    for (int c = 0; c < row.size(); ++c) {
                        const QVariant &v = row[c];
                        // Only the catalogue fields are checked (c below fields.size()), not the
                        // row-id or version columns. A text holding a NUL stops the whole copy,
                        // naming the record's id.
                        if (serverTarget && c < fields.size()
                            && (fields[c]->type == FieldType::Text || fields[c]->type == FieldType::Memo)
                            && v.toString().contains(QChar(0))) {
                            *error = tr8("Í töflu %1 (færsla %2) inniheldur sviðið %3 núlltákn, sem PostgreSQL geymir "
                                         "ekki. Lagaðu textann í upprunanum og afritaðu aftur.")
                                         .arg(def.fileName, row.value(rowIdPos).toString(), fields[c]->name);
                            return false;
                        }
                        binds << v;
                    }
                }
                if (!m_dst.exec(insertSql(def, dstCols, n), binds, error))
                    return false;
            }
            // The next page starts after this page's last id. A short page is the last one, which
            // saves a final empty query.
            after = rows.last().value(rowIdPos);
            if (rows.size() < page)
                break;
        }
        // setval with false makes the next generated value exactly the given one: a highest copied
        // id of 57 gives 58, and an empty table gives 1. The sequence is looked up by the quoted
        // table name and the lower-cased column.
        if (serverTarget) {
            // New records go on numbering after the copied ones.
            QList<QVariantList> ignored;
            const QString table = td.quoteName(def.sqlName());
            if (!m_dst.exec(
                    QStringLiteral(
                        "SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT MAX(%1) FROM %2), 0) + 1, false)")
                        .arg(td.quoteName(rowId), table),
                    { table, rowId.toLower() }, error, &ignored))
                return false;
        }
        // Counted inside the uncommitted transaction on a freshly created table, so the count is
        // of what this copy inserted.
        if (!countRows(m_dst, def, &result.target, error))
            return false;
        m_r.tables.append(result);
        say(QStringLiteral("%1: %2").arg(def.fileName, records(result.target)));
        return true;
    }

private:
    // Builds one INSERT with a placeholder tuple per row: 3 columns and 2 rows give VALUES
    // (?,?,?),(?,?,?), matching binds laid out row after row.
    QString insertSql(const TableDef &def, const QStringList &cols, int rows) const
    {
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        const QString one = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        QStringList all;
        for (int i = 0; i < rows; ++i)
            all << one;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(m_dst.dialect().quoteName(def.sqlName()), cols.join(QLatin1Char(',')), all.join(QLatin1Char(',')));
    }
    // Progress is optional: with no callback set, the line is dropped.
    void say(const QString &line)
    {
        if (m_o.progress)
            m_o.progress(line);
    }

    Store &m_src;
    Store &m_dst;
    const StoreCopyOptions &m_o;
    StoreCopyReport &m_r;
};

} // namespace

// The sum of the records counted on the target, table by table.
qint64 StoreCopyReport::totalRecords() const
{
    qint64 n = 0;
    for (const StoreCopyTable &t : tables)
        n += t.target;
    return n;
}

// Lines end in CR LF, which runStoreCopyCommand turns into plain newlines. A failed report gives
// only the two stores and the error.
QString StoreCopyReport::text() const
{
    QString s = tr8("Afritun gagnagrunns\r\nFrá: %1\r\nTil: %2\r\n").arg(fromDisplay, toDisplay);
    if (!ok) {
        s += tr8("Ekkert var afritað.\r\n") + error + QStringLiteral("\r\n");
        return s;
    }
    for (const StoreCopyTable &t : tables) {
        // The table name is left-aligned in 14 characters and the record count right-aligned in
        // 16, so the columns line up.
        s += QStringLiteral("  %1 %2").arg(t.table, -14).arg(records(t.target), 16);
        if (!t.inSource)
            s += tr8("  (ekki í upprunanum; búin til tóm)");
        s += QStringLiteral("\r\n");
    }
    // The statement that counts agree holds because ok is set only after every table's counts
    // matched.
    s += tr8("Alls %1 í %2 töflum; talning stemmir í hverri töflu. (%3 sek.)\r\n")
             .arg(records(totalRecords()))
             .arg(tables.size())
             .arg(QString::number(milliseconds / 1000.0, 'f', 1));
    return s;
}

// Resolution order: a server address first, then an existing file as a SQLite store file. Any
// other text, including a path to a file not yet made, is taken as a data folder whose store file
// sqliteFolder names.
StoreLocation storeCopyLocation(const QString &text)
{
    if (isServerAddress(text))
        return storeLocationFor(text, Folder::Data);
    const QFileInfo fi(text);
    if (fi.exists() && fi.isFile()) {
        StoreLocation l;
        l.backend = Backend::SQLite;
        l.path = fi.absoluteFilePath();
        return l;
    }
    return StoreLocation::sqliteFolder(text, Folder::Data);
}

StoreCopyReport copyStore(const StoreCopyOptions &o)
{
    StoreCopyReport r;
    QElapsedTimer timer;
    timer.start();
    const StoreLocation from = storeCopyLocation(o.from);
    const StoreLocation to = storeCopyLocation(o.to);
    r.fromDisplay = describe(from);
    r.toDisplay = describe(to);
    // Every early return goes through fail, which marks the report failed and stamps the elapsed
    // time; it returns a copy of r.
    auto fail = [&](const QString &m) {
        r.ok = false;
        r.error = m;
        r.milliseconds = timer.elapsed();
        return r;
    };
    // The same engine at the same path is refused before anything is opened.
    if (from.backend == to.backend && from.path == to.path)
        return fail(tr8("Uppruni og mark eru sami gagnagrunnurinn."));

    QString err;
    std::unique_ptr<Store> src = Store::open(from, Folder::Data, Store::OpenMode::ReadOnly, &err);
    if (!src)
        return fail(tr8("Gat ekki opnað upprunann: ") + err);
    // A source without the patient table is refused as not being a practice store.
    if (!src->hasTable(QStringLiteral("Patient.DB")))
        return fail(tr8("Uppruninn er ekki gagnagrunnur stofu (þar er engin sjúklingaskrá)."));
    // For a SQLite target, the folder that will hold the store file must already exist.
    if (to.backend == Backend::SQLite && !QFileInfo(QFileInfo(to.path).absolutePath()).isDir())
        return fail(tr8("Mappan %1 finnst ekki.").arg(QDir::toNativeSeparators(QFileInfo(to.path).absolutePath())));
    // A new store file is made under a name of its own and takes its name only when the copy is
    // complete: a copy that fails or is stopped leaves no store behind.
    StoreLocation work = to;
    const bool newFile = to.backend == Backend::SQLite && !QFileInfo::exists(to.path);
    if (newFile)
        work.path = uniqueNameBeside(to.path, QStringLiteral("afrit"));
    // Removes the unfinished work file and its rollback journal on every return until its path is
    // cleared after the move. Declared before dst, it is destroyed after dst, so the store is
    // closed before its files are removed.
    struct RemoveUnfinished {
        QString path;
        ~RemoveUnfinished()
        {
            if (!path.isEmpty()) {
                QFile::remove(path);
                QFile::remove(path + QStringLiteral("-journal"));
            }
        }
    } unfinished { newFile ? work.path : QString() };
    std::unique_ptr<Store> dst = Store::open(work, Folder::Data, Store::OpenMode::Create, &err);
    if (!dst)
        return fail(tr8("Gat ekki opnað markið: ") + err);
    // A new file reports its final name, not the work name.
    r.toDisplay = newFile ? describe(to) : describe(dst->location());

    // The source as one consistent state.
    if (src->begin(false, &err) != Store::BeginResult::Ok)
        return fail(tr8("Gat ekki lesið upprunann: ") + err);
    // On PostgreSQL the snapshot level is set right after begin, since SET TRANSACTION must come
    // before the transaction's first query.
    if (src->dialect().backend() == Backend::PostgreSQL
        && !src->execDirect(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"), &err)) {
        src->rollback();
        return fail(tr8("Gat ekki lesið upprunann: ") + err);
    }
    // The target held against every workstation for the whole copy.
    const Store::BeginResult b = dst->begin(true, &err);
    if (b != Store::BeginResult::Ok) {
        src->rollback();
        return fail((b == Store::BeginResult::HeldByOther ? tr8("Markið er í notkun á annarri vinnustöð: ")
                                                          : tr8("Gat ekki hafið afritunina: "))
            + err);
    }
    // From here on, a failure rolls back both transactions and empties the table list, so a failed
    // report names no tables.
    auto abandon = [&](const QString &m) {
        dst->rollback();
        src->rollback();
        r.tables.clear();
        return fail(m);
    };

    qint64 present = 0;
    int withData = 0;
    // Only tables already present on the target are counted; a single row in any of them makes
    // present nonzero.
    for (const TableDef *def : tablesOf(Folder::Data)) {
        if (!dst->hasTable(def->fileName))
            continue;
        qint64 n = 0;
        if (!countRows(*dst, *def, &n, &err))
            return abandon(tr8("Gat ekki talið færslur marksins: ") + err);
        present += n;
        withData += n > 0 ? 1 : 0;
    }
    // With replace set, the existing rows go as Copier drops and recreates each table inside the
    // target's transaction.
    if (present > 0 && !o.replace)
        return abandon(tr8("Markið geymir þegar gögn (%1 í %2 töflum). Ekkert var afritað; til að skipta "
                           "gögnunum þar út þarf að biðja um það sérstaklega (/replace).")
                           .arg(records(present))
                           .arg(withData));

    Copier copier(*src, *dst, o, r);
    // Tables are copied in catalogue order, and the first failure rolls back the whole copy.
    for (const TableDef *def : tablesOf(Folder::Data)) {
        if (!copier.copyTable(*def, &err))
            return abandon(tr8("Villa við afritun töflunnar %1; ekkert var afritað.\r\n").arg(def->fileName) + err);
    }
    // A count mismatch in any table is a failure even though every insert succeeded.
    for (const StoreCopyTable &t : std::as_const(r.tables)) {
        if (t.source != t.target)
            return abandon(tr8("Talning stemmir ekki í töflu %1: %2 í upprunanum en %3 í markinu. Ekkert var afritað.")
                               .arg(t.table, records(t.source), records(t.target)));
    }
    if (!dst->commit(&err))
        return abandon(tr8("Gat ekki vistað afritið; ekkert var afritað.\r\n") + err);
    // The source's read transaction is only ended; it changed nothing.
    src->rollback();
    if (newFile) {
        // The target store is closed before its file is moved to the final name.
        dst.reset();
        // A failed move leaves the work file where it was, and RemoveUnfinished then deletes it.
        if (!moveIntoPlace(work.path, to.path, &err)) {
            r.tables.clear();
            return fail(tr8("Gat ekki vistað afritið; ekkert var afritað.\r\n") + err);
        }
        // Cleared so that the destructor leaves the moved file alone.
        unfinished.path.clear();
    }
    r.ok = true;
    r.milliseconds = timer.elapsed();
    return r;
}

bool isStoreCopyCommand(const QStringList &arguments)
{
    // Matches /copy, in any letter case, as the first argument.
    return !arguments.isEmpty() && arguments.first().compare(QStringLiteral("/copy"), Qt::CaseInsensitive) == 0;
}

int runStoreCopyCommand(const QStringList &arguments)
{
    // Each message is written as UTF-8 with a newline and flushed at once, so progress shows as it
    // happens.
    auto out = [](const QString &text, FILE *to) {
        std::fputs(text.toUtf8().constData(), to);
        std::fputc('\n', to);
        std::fflush(to);
    };
    StoreCopyOptions o;
    QStringList positional;
    // The first argument, /copy, is skipped. /replace may stand anywhere and in any case; every
    // other argument is positional.
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i].compare(QStringLiteral("/replace"), Qt::CaseInsensitive) == 0)
            o.replace = true;
        else
            positional << arguments[i];
    }
    // Exactly FROM and TO are required; otherwise the usage text goes to standard error with exit
    // code 2.
    if (positional.size() != 2) {
        out(tr8("Notkun: VorpTool /copy FRÁ TIL [/replace]\n"
                "  FRÁ og TIL: gagnamappa, gagnaskrá eða postgresql://notandi@vél:gátt/gagnagrunnur\n"
                "  (lykilorðið úr lykilorðaskrá PostgreSQL, aldrei á skipanalínunni).\n"
                "  Með /replace er gögnum sem fyrir eru í TIL skipt út."),
            stderr);
        return 2;
    }
    o.from = positional[0];
    o.to = positional[1];
    o.progress = [&](const QString &line) { out(line, stdout); };
    const StoreCopyReport r = copyStore(o);
    // The report goes to standard output on success and standard error on failure, with its CR LF
    // line ends made plain newlines.
    out(r.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), r.ok ? stdout : stderr);
    return r.ok ? 0 : 1;
}

} // namespace glimra
