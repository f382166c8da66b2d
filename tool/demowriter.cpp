/*
 * Gathers rows for one catalogue table in memory and writes them as multi-row INSERTs. add coerces
 * each value to its field's type and keeps the row. flush sends full chunks of m_rowsPerStatement
 * rows through one cached statement, sends the remainder through a cached one-row statement, and
 * then clears the rows. writeChunk binds through the store's prepared QSqlQuery, except on SQLite
 * when the driver exposes its sqlite3 handle; then writeChunkNative prepares and binds with the
 * SQLite C API on that same connection. A failed chunk makes flush return at once, leaving m_rows
 * and m_written as they were.
 */
#include "tool/demowriter.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace glimra::demo {

// With an unknown table m_def stays null and nothing else is set; flush then reports the error.
BulkWriter::BulkWriter(Store *store, const QString &tableName, const QStringList &fields)
    : m_store(store), m_def(findTable(tableName))
{
    if (!m_def)
        return;
    if (fields.isEmpty()) {
        for (const FieldDef &f : m_def->fields)
            if (f.type != FieldType::AutoInc)
                m_fields << f.name;
    } else {
        m_fields = fields;
    }
    // A field missing from the catalogue is written as Text of width 0, so it is never cut.
    for (const QString &name : m_fields) {
        const FieldDef *f = m_def->field(name);
        m_types << (f ? f->type : FieldType::Text);
        m_widths << (f ? f->width : 0);
    }
    // Several rows per statement save the round trips of a server; with SQLite the driver
    // looks every bound value up by its position, which grows with the square of the values
    // of a statement, so statements stay small there.
    const int columns = qMax<int>(1, int(m_fields.size()));
    int maxValues = 4000;
    // 999 matches SQLite's long-standing default limit on host parameters per statement.
    if (store && store->dialect().backend() == Backend::SQLite) {
        const QVariant h = store->database().driver()->handle();
        // The handle is taken only when the QVariant really holds a sqlite3*, so the cast below
        // gets the right type.
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            m_sqlite = *static_cast<sqlite3 *const *>(h.data());
        maxValues = m_sqlite ? 999 : 250;
    }
    // Rows per statement stay between 1 and 200. With 7 columns that is 142 on native SQLite, 35
    // through the SQLite driver, and 200 elsewhere (4000 / 7 = 571, capped). A table wider than
    // maxValues still writes one row per statement.
    m_rowsPerStatement = qBound(1, maxValues / columns, 200);
}

// sqlite3_finalize accepts NULL, so this also holds when the native path never prepared anything.
BulkWriter::~BulkWriter()
{
    sqlite3_finalize(static_cast<sqlite3_stmt *>(m_nativeFull));
    sqlite3_finalize(static_cast<sqlite3_stmt *>(m_nativeOne));
}

// A known field's column name takes the catalogue's spelling. Three fields with count 2 give
// VALUES (?,?,?),(?,?,?).
QString BulkWriter::insertSql(size_t count) const
{
    const SqlDialect &d = m_store->dialect();
    QStringList cols;
    for (const QString &f : m_fields)
        cols << d.quoteName(m_def->field(f) ? m_def->field(f)->name : f);
    const QString one = QLatin1Char('(')
        + QStringList(QList<QString>(m_fields.size(), QStringLiteral("?"))).join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList tuples(QList<QString>(qsizetype(count), one));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(d.quoteName(m_def->sqlName()), cols.join(QLatin1Char(',')), tuples.join(QLatin1Char(',')));
}

bool BulkWriter::writeChunkNative(size_t from, size_t count, QString *error)
{
    // Statements are cached by size, one for single rows and one for any other count. This works
    // because flush only ever asks for m_rowsPerStatement rows or 1.
    void *&cached = count == 1 ? m_nativeOne : m_nativeFull;
    auto *db = static_cast<sqlite3 *>(m_sqlite);
    if (!cached) {
        const QByteArray sql = insertSql(count).toUtf8();
        sqlite3_stmt *st = nullptr;
        // On failure nothing is cached, so the next chunk tries to prepare again.
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            if (error)
                *error = m_def->fileName + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        cached = st;
    }
    auto *st = static_cast<sqlite3_stmt *>(cached);
    // SQLite numbers parameters from 1, and the rows' values follow on consecutively, so each row
    // must hold exactly one value per field for the positions to line up.
    int at = 1;
    for (size_t r = from; r < from + count; ++r) {
        for (const QVariant &v : m_rows[r]) {
            if (v.isNull()) {
                sqlite3_bind_null(st, at++);
                continue;
            }
            // Bool binds as an integer. Strings and every unlisted type bind as UTF-16 text of
            // size() * 2 bytes, and SQLITE_TRANSIENT makes SQLite copy the bytes before the
            // temporary is gone.
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::Bool:
                sqlite3_bind_int(st, at++, v.toInt());
                break;
            case QMetaType::LongLong:
                sqlite3_bind_int64(st, at++, v.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(st, at++, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                sqlite3_bind_blob(st, at++, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString t = v.toString();
                sqlite3_bind_text16(st, at++, t.utf16(), int(t.size()) * 2, SQLITE_TRANSIENT);
                break;
            }
            }
        }
    }
    // One step inserts the whole chunk. reset readies the cached statement for the next chunk,
    // whose binds overwrite every position.
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        if (error)
            *error = m_def->fileName + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

// Case-insensitive; the first match wins.
int BulkWriter::column(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Text starts as a non-null empty string, as add stores texts, while Bytes, Blob and Memo start
// null.
QVariantList BulkWriter::blankRow() const
{
    QVariantList row;
    row.reserve(m_types.size());
    for (FieldType t : m_types) {
        switch (t) {
        case FieldType::Text:
            row << QString(QLatin1String(""));
            break;
        case FieldType::Float:
            row << 0.0;
            break;
        case FieldType::Bytes:
        case FieldType::Blob:
            row << QVariant(QMetaType(QMetaType::QByteArray));
            break;
        case FieldType::Memo:
            row << QVariant(QMetaType(QMetaType::QString));
            break;
        default:
            row << 0;
            break;
        }
    }
    return row;
}

void BulkWriter::add(QVariantList row)
{
    // Values past the known types are kept as given, and a short row is not padded.
    for (int i = 0; i < row.size() && i < m_types.size(); ++i) {
        QVariant &v = row[i];
        switch (m_types[i]) {
        case FieldType::Text: {
            QString s = v.toString();
            // The text is cut to the width first, then trailing spaces are dropped: width 5 turns
            // "ab cde" into "ab cd" and "abc  " into "abc". A null string becomes empty, so Text
            // is never NULL.
            if (m_widths[i] > 0 && s.size() > m_widths[i])
                s.truncate(m_widths[i]);
            while (s.endsWith(QLatin1Char(' ')))
                s.chop(1);
            if (s.isNull())
                s = QLatin1String("");
            v = s;
            break;
        }
        case FieldType::Logical:
            v = v.toBool() ? 1 : 0;
            break;
        case FieldType::Integer:
        case FieldType::Short:
        case FieldType::AutoInc:
            v = v.toInt();
            break;
        case FieldType::Float:
            v = v.toDouble();
            break;
        case FieldType::Bytes: {
            QByteArray b = v.toByteArray();
            // An empty Bytes value becomes NULL; any other is cut or zero-padded to exactly the
            // width, so 3 bytes in a width-11 field gain 8 zero bytes.
            if (b.isEmpty()) {
                v = QVariant(QMetaType(QMetaType::QByteArray));
            } else {
                if (m_widths[i] > 0) {
                    b.truncate(m_widths[i]);
                    if (b.size() < m_widths[i])
                        b.append(QByteArray(m_widths[i] - b.size(), '\0'));
                }
                v = b;
            }
            break;
        }
        case FieldType::Memo:
            // Memo and Blob keep null as null and convert anything else.
            v = v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toString());
            break;
        case FieldType::Blob:
            v = v.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(v.toByteArray());
            break;
        }
    }
    m_rows.push_back(std::move(row));
}

QSqlQuery *BulkWriter::statement(size_t count, QString *error)
{
    // A failed prepare leaves null in the cache, so the next call tries again.
    QSqlQuery *&cached = count == 1 ? m_one : m_full;
    if (!cached)
        cached = m_store->prepared(insertSql(count), error);
    return cached;
}

bool BulkWriter::writeChunk(size_t from, size_t count, QString *error)
{
    if (m_sqlite)
        return writeChunkNative(from, count, error);
    QSqlQuery *q = statement(count, error);
    if (!q)
        return false;
    // QSqlQuery positions start at 0, unlike the native path's 1.
    int at = 0;
    for (size_t r = from; r < from + count; ++r)
        for (const QVariant &v : m_rows[r])
            q->bindValue(at++, v);
    if (!q->exec()) {
        if (error)
            *error = m_def->fileName + QStringLiteral(": ") + m_store->describe(q->lastError());
        // finish runs on both outcomes so the cached query can be executed again.
        q->finish();
        return false;
    }
    q->finish();
    return true;
}

bool BulkWriter::flush(QString *error)
{
    if (!m_def || !m_store) {
        if (error)
            *error = QStringLiteral("Tafla finnst ekki.");
        return false;
    }
    size_t at = 0;
    const size_t per = size_t(m_rowsPerStatement);
    // For example, 450 rows at 200 per statement make two 200-row chunks, then 50 single-row
    // writes.
    while (m_rows.size() - at >= per) {
        if (!writeChunk(at, per, error))
            return false;
        at += per;
    }
    // The rest one row at a time keeps the number of distinct statements (and of cached
    // prepared statements) at two per table.
    for (; at < m_rows.size(); ++at)
        if (!writeChunk(at, 1, error))
            return false;
    // Counted only once every chunk has succeeded.
    m_written += qint64(m_rows.size());
    m_rows.clear();
    return true;
}

} // namespace glimra::demo
