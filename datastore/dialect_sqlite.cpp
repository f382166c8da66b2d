// The SQLite dialect: declared column types that keep the catalogue's types and widths, the
// ICU collations "is" (Icelandic order) and "isci" (the same, case-insensitive), a rollback
// journal and BEGIN IMMEDIATE for an exclusive unit of work.
#include "datastore/dialect.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <cstring>

namespace glimra {

// Each embedded double quote is doubled and the result is wrapped in double quotes, so a name such
// as Pa"t becomes "Pa""t" and cannot end the identifier early. This base version keeps the name's
// case as given.
QString SqlDialect::quoteName(const QString &name) const
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// An empty index name stands for the primary key, so table Patient gives "Patient.$pk".
// readIndexes depends on this "<table>." prefix and "$pk" suffix to tell the store's own indexes,
// and the primary key, apart from SQLite's.
QString SqlDialect::sqlIndexName(const TableDef &table, const QString &indexName) const
{
    return table.sqlName() + QLatin1Char('.') + (indexName.isEmpty() ? QStringLiteral("$pk") : indexName);
}

// Every column is quoted. A column gets the case-insensitive collation only when the index has
// IxCaseInsensitive and the catalogue knows the field as Text, so numbers keep their own order.
// IxDescending applies to every column. Example: fields {name, born}, name Text, options
// IxCaseInsensitive|IxDescending gives "name" COLLATE "isci" DESC, "born" DESC.
QString SqlDialect::createIndex(const TableDef &t, const IndexDef &i) const
{
    QStringList cols;
    for (const QString &f : i.fields) {
        QString c = quoteName(f);
        // fd is null when the index names a field the catalogue lacks; such a column then gets no
        // collation.
        const FieldDef *fd = t.field(f);
        if ((i.options & IxCaseInsensitive) && fd && fd->type == FieldType::Text)
            c += collateClause(true);
        if (i.options & IxDescending)
            c += QStringLiteral(" DESC");
        cols << c;
    }
    // The index name is quoted as well, because it always contains "." and may contain "$".
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg((i.options & IxUnique) ? QStringLiteral("UNIQUE ") : QString(), quoteName(sqlIndexName(t, i.name)),
            quoteName(t.sqlName()), cols.join(QStringLiteral(", ")));
}

QString SqlDialect::dropIndex(const TableDef &t, const QString &indexName) const
{
    // IF EXISTS lets a caller drop an index that was never created without the statement failing.
    return QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoteName(sqlIndexName(t, indexName)));
}

QString SqlDialect::languageName(bool icelandic)
{
    return icelandic ? QStringLiteral("iceland") : QStringLiteral("ascii");
}

namespace {

// ---- ICU collations ------------------------------------------------------------------
struct Collator {
    // Owned by the Collator and closed in destroyCollator, which SQLite calls when it drops the
    // collation.
    UCollator *col = nullptr;
    bool tieBreak = true; // equal in Icelandic order: fall back to the bytes (a total order)
};

// SQLite's collation callback. Strings arrive as UTF-8 with byte lengths and no terminator, so the
// lengths are passed on to ICU. A difference ICU reports is used as is. When ICU reports equal and
// tieBreak is set, or when ICU fails, the bytes decide, so distinct strings never compare equal
// under "is".
int compareIcu(void *arg, int n1, const void *s1, int n2, const void *s2)
{
    auto *c = static_cast<Collator *>(arg);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r
        = ucol_strcollUTF8(c->col, static_cast<const char *>(s1), n1, static_cast<const char *>(s2), n2, &status);
    if (U_SUCCESS(status) && r != UCOL_EQUAL)
        return r == UCOL_LESS ? -1 : 1;
    // Only an ICU success with tieBreak off ends in equality. A failed ICU call still falls
    // through to the byte order.
    if (!c->tieBreak && U_SUCCESS(status))
        return 0;
    // Compares the common prefix first; if that is equal, the shorter string sorts first, so "ab"
    // (2 bytes) comes before "abc" (3 bytes).
    const int m = std::memcmp(s1, s2, size_t(std::min(n1, n2)));
    if (m != 0)
        return m;
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

void destroyCollator(void *arg)
{
    auto *c = static_cast<Collator *>(arg);
    if (c->col)
        ucol_close(c->col);
    delete c;
}

// Opens a fresh ICU collator for the "is" locale on each registration. For the case-insensitive
// one, secondary strength ignores case but keeps accents, and the tie-break is turned off, so
// "Ára" and "ára" compare equal under "isci". On success SQLite owns the Collator and frees it
// through destroyCollator.
bool registerCollation(sqlite3 *db, const char *name, bool caseInsensitive, QString *error)
{
    UErrorCode status = U_ZERO_ERROR;
    auto *c = new Collator;
    c->col = ucol_open("is", &status);
    if (U_FAILURE(status) || !c->col) {
        delete c;
        if (error)
            *error
                = QStringLiteral("Íslensk röðun (ICU) fannst ekki: %1").arg(QString::fromLatin1(u_errorName(status)));
        return false;
    }
    if (caseInsensitive) {
        ucol_setStrength(c->col, UCOL_SECONDARY);
        c->tieBreak = false;
    }
    const int rc = sqlite3_create_collation_v2(db, name, SQLITE_UTF8, c, compareIcu, destroyCollator);
    if (rc != SQLITE_OK) {
        // SQLite does not call the destructor when registration fails, so the Collator is freed
        // here.
        destroyCollator(c);
        if (error)
            *error = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    return true;
}

// Reaches the raw sqlite3 handle behind the Qt connection. It returns null when the driver's
// handle is not a sqlite3*, and every caller treats null as a failure.
sqlite3 *handleOf(QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

// nativeErrorCode is text. An extended result code keeps its primary code in the low 8 bits, so
// 261 (SQLITE_BUSY_RECOVERY) becomes 5 (SQLITE_BUSY). A code that is not a number gives -1, which
// matches no case.
int primaryCode(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xFF) : -1;
}

class SqliteDialect final : public SqlDialect {
public:
    Backend backend() const override { return Backend::SQLite; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    // Declared types carry the catalogue width, as in VARCHAR(30), though SQLite does not enforce
    // it; parseType reads type and width back from them. AutoInc is plain INTEGER here, and
    // columnDefinition makes it the row id.
    QString columnType(const FieldDef &f) const override
    {
        switch (f.type) {
        case FieldType::Text:
            return QStringLiteral("VARCHAR(%1)").arg(f.width);
        case FieldType::Integer:
            return QStringLiteral("INTEGER");
        case FieldType::Short:
            return QStringLiteral("SMALLINT");
        case FieldType::Float:
            return QStringLiteral("DOUBLE");
        case FieldType::Logical:
            return QStringLiteral("BOOLEAN");
        case FieldType::Bytes:
            return QStringLiteral("BLOB(%1)").arg(f.width);
        case FieldType::Memo:
            return QStringLiteral("CLOB(%1)").arg(f.width);
        case FieldType::Blob:
            return QStringLiteral("BLOB");
        case FieldType::AutoInc:
            return QStringLiteral("INTEGER");
        }
        return QString();
    }

    QString collateClause(bool caseInsensitive) const override
    {
        return caseInsensitive ? QStringLiteral(" COLLATE \"isci\"") : QStringLiteral(" COLLATE \"is\"");
    }

    QString scalarMax() const override { return QStringLiteral("MAX"); }

    // Text columns get default '' and numeric and Logical ones default 0, all NOT NULL, so
    // addColumn works on a table that already has rows. Only Text gets the "is" collation, and
    // only in an Icelandic table; case-insensitive order comes from indexes. Memo, Bytes and Blob
    // get no constraint and may hold NULL.
    QString columnDefinition(const FieldDef &f, bool icelandic) const
    {
        QString s = quoteName(f.name) + QLatin1Char(' ') + columnType(f);
        switch (f.type) {
        case FieldType::Text:
            if (icelandic)
                s += collateClause(false);
            s += QStringLiteral(" NOT NULL DEFAULT ''");
            break;
        case FieldType::Integer:
        case FieldType::Short:
        case FieldType::Float:
        case FieldType::Logical:
            s += QStringLiteral(" NOT NULL DEFAULT 0");
            break;
        case FieldType::AutoInc:
            s += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
            break;
        default:
            break;
        }
        return s;
    }

    // Returns the CREATE TABLE first and then the index statements; changeLanguage relies on this
    // order. Omitted fields and indexes and replacement fields match by name without regard to
    // case, and when two replacements match, the last one wins. Without an AutoInc field,
    // glimra_rid INTEGER PRIMARY KEY becomes SQLite's rowid alias.
    QStringList createTable(const TableDef &t, const CreateOptions &o) const override
    {
        QStringList cols;
        for (const FieldDef &f0 : t.fields) {
            if (o.omitFields.contains(f0.name, Qt::CaseInsensitive))
                continue;
            FieldDef f = f0;
            for (const FieldDef &r : o.replaceFields)
                if (r.name.compare(f.name, Qt::CaseInsensitive) == 0)
                    f = r;
            cols << columnDefinition(f, o.icelandic);
        }
        if (t.autoIncField().isEmpty())
            cols << quoteName(QString::fromLatin1(kRowIdColumn)) + QStringLiteral(" INTEGER PRIMARY KEY");
        cols << quoteName(QString::fromLatin1(kRowVersionColumn)) + QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
        QStringList out;
        out << QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(t.sqlName()), cols.join(QStringLiteral(", ")));
        // The primary key is an ordinary "$pk" index built by createIndex, not a PRIMARY KEY
        // constraint.
        if (!t.primaryKey.isEmpty())
            out << createIndex(t, t.primaryIndex());
        for (const IndexDef &i : t.indexes)
            if (!o.omitIndexes.contains(i.name, Qt::CaseInsensitive))
                out << createIndex(t, i);
        return out;
    }

    // Uses the table's own language setting for the collation, and the defaults from
    // columnDefinition give existing rows '' or 0.
    QString addColumn(const TableDef &t, const FieldDef &f) const override
    {
        return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
            .arg(quoteName(t.sqlName()), columnDefinition(f, t.icelandic));
    }

    // BEGIN IMMEDIATE takes the write lock at once, so a second writer waits out the busy timeout
    // or fails at the start, not midway through a unit. A plain BEGIN is deferred.
    QString beginUnit(bool exclusive) const override
    {
        return exclusive ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    }

    bool isHeldByOther(const QSqlError &e) const override
    {
        const int c = primaryCode(e);
        return c == SQLITE_BUSY || c == SQLITE_LOCKED;
    }

    // Works on the primary code, so extended variants get the same message. Any code not listed
    // gives an empty string.
    QString explain(const QSqlError &e) const override
    {
        switch (primaryCode(e)) {
        case SQLITE_FULL:
            return QStringLiteral("Diskurinn er fullur; ekkert af verkinu var vistað.");
        case SQLITE_READONLY:
            return QStringLiteral("Ekki er hægt að skrifa í gagnaskrána; hún eða mappan hennar er skrifvarin.");
        case SQLITE_CORRUPT:
            return QStringLiteral("Gagnaskráin er skemmd.");
        case SQLITE_NOTADB:
            return QStringLiteral("Skráin er ekki gagnaskrá.");
        case SQLITE_CANTOPEN:
            return QStringLiteral("Gat ekki opnað gagnaskrána; mappan finnst ekki eða er skrifvarin.");
        case SQLITE_IOERR:
            return QStringLiteral("Villa í lestri eða skrift á diski.");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("Gögnin eru læst af annarri vinnustöð.");
        default:
            return QString();
        }
    }

    bool prepareConnection(QSqlDatabase &db, int busyTimeoutMs, QString *error) const override
    {
        sqlite3 *h = handleOf(db);
        if (!h) {
            if (error)
                *error = QStringLiteral("SQLite tengingin fannst ekki.");
            return false;
        }
        if (!registerCollation(h, "is", false, error) || !registerCollation(h, "isci", true, error))
            return false;
        sqlite3_busy_timeout(h, busyTimeoutMs);
        QSqlQuery q(db);
        // A rollback journal, not WAL: WAL needs shared memory that every process reaches,
        // which a folder on another machine does not give. FULL sync: a unit is on disk when
        // its commit returns.
        for (const char *pragma : { "PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL", "PRAGMA cache_size=-32000",
                 "PRAGMA foreign_keys=OFF" }) {
            if (!q.exec(QString::fromLatin1(pragma))) {
                if (error)
                    *error = q.lastError().text();
                return false;
            }
        }
        return true;
    }

    bool setBusyTimeout(QSqlDatabase &db, int ms) const override
    {
        sqlite3 *h = handleOf(db);
        return h && sqlite3_busy_timeout(h, ms) == SQLITE_OK;
    }

    // COLLATE NOCASE lets a catalogue name match a stored table name that differs only in case.
    bool hasTable(QSqlDatabase &db, const TableDef &t) const override
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"));
        q.addBindValue(t.sqlName());
        return q.exec() && q.next();
    }

    // Reverses columnType: " VARCHAR ( 30 ) " gives base VARCHAR and width 30, and a second
    // number, as in DECIMAL(10,2), is dropped. A text that does not match is upper-cased whole
    // with width 0. Unknown bases, INTEGER among them, become Integer. BLOB(16) gives Bytes, width
    // 16, and a bare BLOB gives Blob. AutoInc cannot be seen in a type, so readColumns sets it.
    static FieldType parseType(const QString &declared, int *width)
    {
        static const QRegularExpression re(
            QStringLiteral("^\\s*([A-Za-z ]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\))?\\s*$"));
        const auto m = re.match(declared);
        const QString base = m.hasMatch() ? m.captured(1).toUpper() : declared.toUpper();
        *width = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
        if (base == QLatin1String("VARCHAR") || base == QLatin1String("CHAR") || base == QLatin1String("TEXT"))
            return FieldType::Text;
        if (base == QLatin1String("SMALLINT"))
            return FieldType::Short;
        if (base == QLatin1String("DOUBLE") || base == QLatin1String("REAL") || base == QLatin1String("FLOAT"))
            return FieldType::Float;
        if (base == QLatin1String("BOOLEAN"))
            return FieldType::Logical;
        if (base == QLatin1String("CLOB"))
            return FieldType::Memo;
        if (base == QLatin1String("BLOB"))
            return *width > 0 ? FieldType::Bytes : FieldType::Blob;
        return FieldType::Integer;
    }

    bool readColumns(QSqlDatabase &db, const TableDef &t, QList<ColumnInfo> *out, QString *error) const override
    {
        out->clear();
        sqlite3 *h = handleOf(db);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(t.sqlName())))) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        const QByteArray table = t.sqlName().toUtf8();
        while (q.next()) {
            const QString name = q.value(1).toString();
            if (name == QLatin1String(kRowIdColumn) || name == QLatin1String(kRowVersionColumn))
                continue;
            ColumnInfo c;
            c.name = name;
            c.type = parseType(q.value(2).toString(), &c.width);
            const char *type = nullptr, *coll = nullptr;
            int notNull = 0, pk = 0, autoinc = 0;
            if (h
                && sqlite3_table_column_metadata(
                       h, nullptr, table.constData(), name.toUtf8().constData(), &type, &coll, &notNull, &pk, &autoinc)
                    == SQLITE_OK) {
                if (autoinc)
                    c.type = FieldType::AutoInc;
                // A column counts as Icelandic when its collation is either "is" or "isci".
                c.icelandic = coll && (qstrcmp(coll, "is") == 0 || qstrcmp(coll, "isci") == 0);
            }
            out->append(c);
        }
        if (out->isEmpty()) {
            if (error)
                *error = QStringLiteral("Taflan %1 fannst ekki.").arg(t.fileName);
            return false;
        }
        return true;
    }

    // index_list is read to the end before any index_xinfo query runs, and only names with the
    // "<table>." prefix are kept. A "$pk" suffix becomes an empty name with IxPrimary.
    bool readIndexes(QSqlDatabase &db, const TableDef &t, QList<IndexInfo> *out, QString *error) const override
    {
        out->clear();
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA index_list(%1)").arg(quoteName(t.sqlName())))) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        struct Raw {
            QString name;
            bool unique;
        };
        QList<Raw> raw;
        while (q.next())
            raw.append({ q.value(1).toString(), q.value(2).toInt() != 0 });
        const QString prefix = t.sqlName() + QLatin1Char('.');
        for (const Raw &r : raw) {
            if (!r.name.startsWith(prefix, Qt::CaseInsensitive))
                continue; // SQLite's own indexes
            IndexInfo info;
            info.name = r.name.mid(prefix.size());
            if (info.name == QLatin1String("$pk")) {
                info.name.clear();
                info.options |= IxPrimary;
            }
            if (r.unique)
                info.options |= IxUnique;
            QSqlQuery c(db);
            if (!c.exec(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteName(r.name)))) {
                if (error)
                    *error = c.lastError().text();
                return false;
            }
            bool allCi = true, anyText = false;
            while (c.next()) {
                // Value 5 of index_xinfo is zero for auxiliary columns, such as the row id
                // appended to every index.
                if (c.value(5).toInt() == 0)
                    continue; // the row id behind every index
                const QString col = c.value(2).toString();
                // An expression column has no name, so it only marks the index with IxExpression.
                if (col.isEmpty()) {
                    info.options |= IxExpression;
                    continue;
                }
                info.fields << col;
                // One descending column marks the whole index, matching createIndex, which puts
                // DESC on every column.
                if (c.value(3).toInt())
                    info.options |= IxDescending;
                const QString coll = c.value(4).toString();
                // A column counts as text when its collation is not BINARY or the catalogue calls
                // it Text. The index is case-insensitive only if every text column uses "isci". So
                // name (isci) with born (BINARY, Integer) qualifies; name with "is" does not.
                const bool isText = coll.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0
                    || (t.field(col) && t.field(col)->type == FieldType::Text);
                if (isText) {
                    anyText = true;
                    if (coll != QLatin1String("isci"))
                        allCi = false;
                }
            }
            if (anyText && allCi)
                info.options |= IxCaseInsensitive;
            out->append(info);
        }
        return true;
    }

    // SQLite cannot change a column's collation in place, so the table is renamed, recreated,
    // copied and dropped inside a savepoint. The layout comes from the store's own metadata, and t
    // supplies only the name.
    bool changeLanguage(QSqlDatabase &db, const TableDef &t, bool icelandic, QString *error) const override
    {
        QList<ColumnInfo> cols;
        QList<IndexInfo> idx;
        if (!readColumns(db, t, &cols, error) || !readIndexes(db, t, &idx, error))
            return false;
        TableDef now;
        now.fileName = t.fileName;
        now.icelandic = icelandic;
        QStringList names;
        for (const ColumnInfo &c : cols) {
            // Widths and types come from the declared types read back, so the new table keeps the
            // stored layout.
            now.fields.append({ c.name, c.type, c.width });
            names << quoteName(c.name);
        }
        for (const IndexInfo &i : idx) {
            if (i.options & IxPrimary)
                now.primaryKey = i.fields;
            else
                now.indexes.append({ i.name, i.fields, i.options });
        }
        const QString old = quoteName(t.sqlName() + QStringLiteral("$old"));
        // The row id and version are copied explicitly, so record identities and versions survive.
        // An AutoInc field is already among the names.
        if (now.autoIncField().isEmpty())
            names << quoteName(QString::fromLatin1(kRowIdColumn));
        names << quoteName(QString::fromLatin1(kRowVersionColumn));
        QStringList steps;
        steps << QStringLiteral("SAVEPOINT glimra_language");
        steps << QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(t.sqlName()), old);
        for (const IndexInfo &i : idx)
            steps << dropIndex(now, i.name);
        CreateOptions o;
        o.icelandic = icelandic;
        const QStringList create = createTable(now, o);
        steps << create.first();
        steps << QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                     .arg(quoteName(t.sqlName()), names.join(QStringLiteral(", ")), old);
        steps << QStringLiteral("DROP TABLE %1").arg(old);
        // The indexes are created only after the rows are copied and the old table is dropped.
        steps << create.mid(1);
        steps << QStringLiteral("RELEASE glimra_language");
        QSqlQuery q(db);
        for (const QString &s : steps) {
            if (!q.exec(s)) {
                if (error)
                    *error = q.lastError().text();
                // Rolling back to the savepoint undoes only these steps, and the release removes
                // it. If no transaction was open, the savepoint began one and the release ends it.
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO glimra_language"));
                QSqlQuery(db).exec(QStringLiteral("RELEASE glimra_language"));
                return false;
            }
        }
        return true;
    }
};

} // namespace

// The caller owns the returned dialect.
std::unique_ptr<SqlDialect> makeSqliteDialect() { return std::make_unique<SqliteDialect>(); }

} // namespace glimra
