#pragma once
// Appending many records to one table of a store fast: rows are gathered and written with
// multi-row INSERT statements (prepared once, every value bound), inside the caller's unit of
// work. Field names come from the catalogue; an AutoInc field is left to the engine unless the
// caller names it.
#include "datastore/engine.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace glimra::demo {

class BulkWriter {
public:
    // fields: the catalogue fields each row gives, in this order; empty: every stored field but
    // the AutoInc one.
    BulkWriter(Store *store, const QString &tableName, const QStringList &fields = {});
    ~BulkWriter();
    BulkWriter(const BulkWriter &) = delete;
    BulkWriter &operator=(const BulkWriter &) = delete;

    const TableDef *def() const { return m_def; }
    const QStringList &fields() const { return m_fields; }
    // The position of a field in a row (-1 when the writer does not write it).
    int column(const QString &field) const;
    // A row of the values a new record gets (empty texts, zeros, no bytes).
    QVariantList blankRow() const;
    // One row, values in the order of fields(); texts are cut to the field's width, Logical is
    // stored 0/1, empty byte fields as NULL, as the engine stores them.
    void add(QVariantList row);
    // Writes what was gathered. False with *error when the store refused a statement.
    bool flush(QString *error);
    qint64 written() const { return m_written; }
    int pending() const { return int(m_rows.size()); }

private:
    bool writeChunk(size_t from, size_t count, QString *error);
    QSqlQuery *statement(size_t rows, QString *error);
    QString insertSql(size_t rows) const;
    // SQLite: the connection's own handle, so that values are bound without the driver's
    // per-value look-up (the same connection, collations and unit of work).
    bool writeChunkNative(size_t from, size_t count, QString *error);
    void *m_sqlite = nullptr; // sqlite3*
    void *m_nativeFull = nullptr; // sqlite3_stmt*
    void *m_nativeOne = nullptr;
    Store *m_store = nullptr;
    const TableDef *m_def = nullptr;
    QStringList m_fields;
    QList<FieldType> m_types;
    QList<int> m_widths;
    std::vector<QVariantList> m_rows;
    int m_rowsPerStatement = 1;
    QSqlQuery *m_full = nullptr; // the statement of m_rowsPerStatement rows (owned by the store)
    QSqlQuery *m_one = nullptr; // the statement of one row
    qint64 m_written = 0;
};

} // namespace glimra::demo
