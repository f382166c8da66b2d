// The verification's checks of the store itself: the engine's own integrity check, the live schema
// against the catalogue, the counters above every number in use, and lines that point at no patient.
#include "tool/verifier_p.h"

#include "datastore/dataform.h"
#include "datastore/fields.h"
#include "datastore/pgserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace glimra::verification_detail {

// ---- The store itself -------------------------------------------------------------------

void Verifier::checkIntegrity(const QString &key)
{
    if (m_d.backend() != Backend::SQLite)
        return; // the server keeps its own pages; its schema is held to the catalogue below
    status(tr8("Athugar heilleika gagnaskrárinnar"));
    QList<QVariantList> rows;
    QString err;
    // The engine answers with one row reading "ok" when the file is sound, or one row per problem
    // found. A query that fails outright counts as one defect, and so does each row that is not
    // "ok".
    if (!query(QStringLiteral("PRAGMA integrity_check"), {}, &rows, &err)) {
        addError(key, tr8("Gagnaskráin er skemmd: ") + err);
        return;
    }
    for (const QVariantList &row : std::as_const(rows)) {
        const QString text = row.value(0).toString();
        if (text != QLatin1String("ok"))
            addError(key, tr8("Gagnaskráin er skemmd: ") + text);
    }
}

void Verifier::checkSchema(const TableDef &def)
{
    const QString key = def.fileName;
    // A missing table is one defect and ends its check, so its columns and indexes are not listed
    // one by one.
    if (!m_s.hasTable(def.fileName)) {
        addError(key, tr8("Taflan finnst ekki!"));
        return;
    }
    TableMeta meta;
    QString err;
    if (!m_s.metadata(def.fileName, &meta, &err)) {
        addError(key, tr8("Gat ekki lesið lýsingu töflunnar: ") + err);
        return;
    }
    // Only the catalogue's fields are looked up, so columns that exist only in the live table
    // raise nothing.
    for (const FieldDef &f : def.fields) {
        const ColumnInfo *c = meta.field(f.name);
        if (!c) {
            addError(key, tr8("Svæðið %1 vantar").arg(f.name));
            continue;
        }
        // A type mismatch is reported in place of a width mismatch, because width is compared only
        // when both sides are Text.
        if (c->type != f.type)
            addError(key,
                tr8("Svæðið %1 er af gerðinni %2 en á að vera %3")
                    .arg(f.name, fieldTypeName(c->type), fieldTypeName(f.type)));
        else if (f.type == FieldType::Text && c->width != f.width)
            addError(key, tr8("Svæðið %1 er %2 stafir en á að vera %3").arg(f.name).arg(c->width).arg(f.width));
        // Collation is held to the table's single icelandic flag in either direction. This test
        // runs even when the type test above failed, as long as the catalogue field is Text.
        if (f.type == FieldType::Text && c->icelandic != def.icelandic)
            addError(key, tr8("Svæðið %1 er ekki með íslenska röðun").arg(f.name));
    }
    // The primary key comes first when the catalogue defines one, then the secondary indexes. The
    // primary index has an empty name, which is why the label falls back to the primary-key
    // wording.
    QList<IndexDef> wanted;
    if (!def.primaryKey.isEmpty())
        wanted << def.primaryIndex();
    wanted += def.indexes;
    // Only these option bits are compared; any other bits on either side are masked off.
    const int compared = IxPrimary | IxUnique | IxDescending | IxCaseInsensitive;
    for (const IndexDef &ix : std::as_const(wanted)) {
        const QString shown = ix.name.isEmpty() ? tr8("Aðallykill") : tr8("Lykillinn ") + ix.name;
        const IndexInfo *have = nullptr;
        // Names match without regard to case; if two live indexes share a name, the last one found
        // is used.
        for (const IndexInfo &i : std::as_const(meta.indexes))
            if (i.name.compare(ix.name, Qt::CaseInsensitive) == 0)
                have = &i;
        if (!have) {
            addError(key, shown + tr8(" vantar"));
            continue;
        }
        // Indexes are the same when they have the same column count, the same compared options,
        // and the same columns in the same order, case-insensitively. For example, (A,B) against
        // (B,A) is a mismatch.
        bool same = have->fields.size() == ix.fields.size() && (have->options & compared) == (ix.options & compared);
        for (int i = 0; same && i < ix.fields.size(); ++i)
            same = have->fields[i].compare(ix.fields[i], Qt::CaseInsensitive) == 0;
        if (!same)
            addError(key,
                shown
                    + tr8(" er rangur (%1 %2 í stað %3 %4)")
                          .arg(have->fields.join(QLatin1Char(',')), indexOptionLetters(have->options),
                              ix.fields.join(QLatin1Char(',')), indexOptionLetters(ix.options)));
    }
}

// A table missing from the catalogue or the store, or a field the catalogue lacks, counts as
// success and leaves *out unchanged. Callers can therefore fold several tables into one running
// maximum that starts at 0.
bool highestIn(Store &s, const QString &table, const QString &field, qint64 *out, QString *error)
{
    const TableDef *def = findTable(table);
    if (!def || !s.hasTable(def->fileName) || !def->field(field))
        return true;
    // MAX on an empty table reads as 0 through toLongLong, and qMax keeps any higher value from
    // earlier calls.
    QList<QVariantList> rows;
    const SqlDialect &d = s.dialect();
    if (!s.exec(QStringLiteral("SELECT MAX(%1) FROM %2").arg(d.quoteName(field), d.quoteName(def->sqlName())), {},
            error, &rows))
        return false;
    *out = qMax(*out, rows.value(0).value(0).toLongLong());
    return true;
}

void Verifier::checkCounters()
{
    const TableDef *def = findTable(db::puniq::table);
    if (!m_s.hasTable(def->fileName))
        return; // reported by the schema check
    const QString key = def->fileName;
    qint64 patient = 0, invoice = 0;
    QString err;
    // The highest numbers in use are gathered first; if they cannot be read there is nothing to
    // compare the counters with, so the check ends.
    if (!highestNumbersInUse(m_s, &patient, &invoice, &err)) {
        addError(key, tr8("Gat ekki lesið hæstu númer í notkun: ") + err);
        return;
    }
    QList<QVariantList> rows;
    if (!query(
            QStringLiteral("SELECT %1, %2 FROM %3").arg(q(db::puniq::punique), q(db::puniq::notunr), q(def->sqlName())),
            {}, &rows, &err)) {
        addError(key, tr8("Villa við lestur færslu: ") + err);
        return;
    }
    // The counter table must hold exactly one row. Zero rows or several rows are one defect, and
    // no counter is compared.
    if (rows.size() != 1) {
        addError(key, tr8("Teljaraskráin á að hafa eina færslu en hefur %1").arg(rows.size()));
        return;
    }
    const qint64 nextPatient = rows[0][0].toLongLong(), nextInvoice = rows[0][1].toLongLong();
    // The stored value is the next number to hand out, so it must be above the highest in use: a
    // counter of 500 with patient 500 on file is a defect, while 501 passes.
    if (nextPatient <= patient)
        addError(key,
            tr8("Teljari sjúklinganúmera (%1) er ekki hærri en hæsta sjúklinganúmer í notkun (%2)")
                .arg(nextPatient)
                .arg(patient));
    // 0 or less: the practice does not number its invoices here.
    if (nextInvoice > 0 && nextInvoice <= invoice)
        addError(key,
            tr8("Teljari nótunúmera (%1) er ekki hærri en hæsta nótunúmer í notkun (%2)")
                .arg(nextInvoice)
                .arg(invoice));
}

void Verifier::checkAutoInc(const TableDef &def)
{
    if (!m_s.hasTable(def.fileName))
        return;
    // The column checked is the catalogue's auto-increment field; on the server a table without
    // one falls back to the row-id column.
    QString column = def.autoIncField();
    if (m_d.backend() == Backend::SQLite && column.isEmpty())
        return; // the row id alone: SQLite gives the next above the highest
    if (column.isEmpty())
        column = QString::fromLatin1(kRowIdColumn);
    QList<QVariantList> rows;
    QString err;
    if (!query(QStringLiteral("SELECT MAX(%1) FROM %2").arg(q(column), q(def.sqlName())), {}, &rows, &err)) {
        addError(def.fileName, tr8("Villa við lestur færslu: ") + err);
        return;
    }
    // An empty table, or one with no positive numbers, leaves nothing for a counter to collide
    // with.
    const qint64 highest = rows.value(0).value(0).toLongLong();
    if (highest <= 0)
        return;
    qint64 given = 0;
    rows.clear();
    if (m_d.backend() == Backend::SQLite) {
        // sqlite_sequence holds the last value given to each AUTOINCREMENT table. When the table
        // has no row there, the value reads as 0, so a table holding rows is then reported as
        // having a counter below its highest number.
        if (!query(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), { def.sqlName() },
                &rows, &err)) {
            addError(def.fileName, tr8("Villa við lestur færslu: ") + err);
            return;
        }
        given = rows.value(0).value(0).toLongLong();
    } else {
        // The sequence owned by the column is found through pg_get_serial_sequence and matched to
        // pg_sequences by regclass. last_value is null before the first use, which COALESCE turns
        // into 0. The table goes in quoted as an identifier and the column goes in lower-cased.
        if (!query(QStringLiteral("SELECT COALESCE(s.last_value, 0) FROM pg_sequences s WHERE "
                                  "(quote_ident(s.schemaname) || '.' || quote_ident(s.sequencename))::regclass "
                                  "= pg_get_serial_sequence(?, ?)::regclass"),
                { q(def.sqlName()), column.toLower() }, &rows, &err)) {
            addError(def.fileName, tr8("Villa við lestur færslu: ") + err);
            return;
        }
        // No row means the column owns no sequence at all.
        if (rows.isEmpty()) {
            addError(def.fileName, tr8("Teljara svæðisins %1 vantar").arg(column));
            return;
        }
        given = rows.value(0).value(0).toLongLong();
    }
    // Unlike checkCounters, equality passes here because the sequence holds the last value given,
    // not the next one: seq 120 with highest 120 passes, while 119 fails.
    if (given < highest)
        addError(def.fileName,
            tr8("Teljari svæðisins %1 (%2) er lægri en hæsta númer í notkun (%3)").arg(column).arg(given).arg(highest));
}

// Both tables must exist. Numbers of 0 or below are skipped. Each referenced patient number that
// is not on file gives one line with the count of records pointing at it, in number order.
void Verifier::checkOrphans(const QString &reportName, const TableDef &def, const QString &field)
{
    if (!m_s.hasTable(def.fileName) || !m_s.hasTable(db::patient::table))
        return;
    const TableDef *patients = findTable(db::patient::table);
    QList<QVariantList> rows;
    QString err;
    const QString sql = QStringLiteral("SELECT t.%1, COUNT(*) FROM %2 t WHERE t.%1 > 0 AND NOT EXISTS "
                                       "(SELECT 1 FROM %3 p WHERE p.%4 = t.%1) GROUP BY t.%1 ORDER BY t.%1")
                            .arg(q(field), q(def.sqlName()), q(patients->sqlName()), q(db::patient::punique));
    if (!query(sql, {}, &rows, &err)) {
        addError(reportName, tr8("Villa við lestur færslu: ") + err);
        return;
    }
    for (const QVariantList &row : std::as_const(rows)) {
        const qint64 n = row.value(1).toLongLong();
        addError(reportName,
            tr8("Sjúklingur ekki á skrá (%1): ").arg(row.value(0).toLongLong()) + Thousands_text(n)
                + Number_word(n, tr8(" færsla"), tr8(" færslur")));
    }
}

void Verifier::checkStoreItself()
{
    // The counters are reset so that the store's section gets its own total, which is added to the
    // run's errors at the end.
    m_tableErrors = m_faulty = m_read = 0;
    m_recordErrors = 0;
    // A SQLite store is named by its file name, a server by its location as given.
    const QString name
        = m_d.backend() == Backend::SQLite ? QFileInfo(m_s.location().path).fileName() : m_s.location().path;
    line(QString());
    line(tr8("Sannprófar ") + name + tr8(" (Gagnasafnið sjálft)"));
    line(QString());
    checkIntegrity(name);
    // Each table of the data folder gets the schema and auto-increment checks, and a stop request
    // is honoured between tables.
    const QList<const TableDef *> tables = tablesOf(Folder::Data);
    status(tr8("Ber töflurnar saman við skilgreiningu þeirra"));
    for (const TableDef *def : tables) {
        if (stopRequested())
            break;
        checkSchema(*def);
        checkAutoInc(*def);
    }
    if (!stopRequested())
        checkCounters();
    // Card lines, postings and bookings of patients who are not on file; a table already read
    // record by record against the patient set has reported them there.
    const QList<QPair<VerifyTable, QString>> refs = { { VerifyTable::Rec, db::rec::punique },
        { VerifyTable::Faerslur, db::faerslur::Uniq }, { VerifyTable::Dagbok, db::dagbok::Uniq } };
    for (const auto &ref : refs) {
        if (stopRequested())
            break;
        if (m_refTest && m_o.tables.contains(ref.first))
            continue;
        // The report name and catalogue name of each referring table come from verifyTableList, so
        // lines are keyed the same way as in the record pass.
        for (const VerifyTableInfo &t : verifyTableList())
            if (t.table == ref.first)
                checkOrphans(t.reportName, *findTable(t.catalogueName), ref.second);
    }
    // A stop at any point marks the report as stopped, but the section's total is still written
    // and counted.
    if (stopRequested())
        m_r.stopped = true;
    line(QString());
    // Number_word picks the singular or plural wording from the count, for both the leading and
    // the trailing word.
    if (m_tableErrors > 0)
        line(Number_word(m_tableErrors, tr8("Alls fannst "), tr8("Alls fundust ")) + Thousands_text(m_tableErrors)
            + Number_word(m_tableErrors, tr8(" villa"), tr8(" villur")) + tr8(" í gagnasafninu"));
    else
        line(tr8("Engin villa fannst!"));
    line(QString());
    m_r.errors += m_tableErrors;
}

} // namespace glimra::verification_detail
