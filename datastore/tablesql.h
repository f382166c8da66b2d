#pragma once
// The SQL text of the table engine's reads and writes, as pure functions of the dialect, the
// table, its current order and the shape of the statement: the conditions of a range, a
// filter, a key search and a keyset page, the order, and the update and delete of one record.
// Values are never part of the text: a read gives its bound values beside it, in the order of
// its marks. tablesql_test holds both dialects to the exact text.
//
// A keyset page goes on from the last key read: (k1, k2, rowid) > (?, ?, ?). A bound of several
// fields is preceded by the same bound on the first field alone (k1 >= ?), which lets SQLite
// seek through an index whose text fields carry a collation (it does not seek on a row value).
#include "datastore/catalogue.h"
#include "datastore/dialect.h"
#include "datastore/filter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace glimra {

// A value in the form a field keeps it. For a write: text right-trimmed and cut to the field's
// width, blank numbers 0, bytes padded to their width. For a comparison (key, range, filter,
// locate): the same type, the text right-trimmed as the store keeps it, never cut.
QVariant storedValue(const FieldDef &field, const QVariant &value, bool forComparison);

// The current order of a table: the fields of its index, then the row id.
struct ReadOrder {
    const TableDef *table = nullptr;
    IndexDef index;
    QList<int> keyPos; // the position of each index field in the table's fields
    QString rowId; // the row id column's name
};

// One read: its conditions, all joined by AND. Pointers name values the caller keeps.
struct ReadQuery {
    bool backward = false; // in reverse order (last, prior)
    const QVariantList *rangeStart = nullptr; // the range on leading key fields, both ends included
    const QVariantList *rangeEnd = nullptr;
    const QList<FilterTerm> *filter = nullptr;
    const FilterTerm *locate = nullptr; // the first record whose field equals a value
    qint64 rowId = -1; // the one record of this row id
    const QVariantList *equal = nullptr; // leading key fields equal
    const QVariantList *atLeast = nullptr; // leading key fields at or after
    const QVariantList *after = nullptr; // keyset: every key field and the row id, strictly after
};

struct ReadSql {
    QByteArray shape; // the same for every read whose statement text is the same
    QString where; // " WHERE ..." (when the text was asked for; empty without conditions)
    QVariantList binds; // in the order of the marks of where
    QString error; // a field the table does not have, or too many key values
    bool ok() const { return error.isEmpty(); }
};

// The conditions of a read; the text only when withText (it depends on the shape alone).
ReadSql readSql(const SqlDialect &dialect, const ReadOrder &order, const ReadQuery &query, bool withText);
// " ORDER BY k1,k2,rowid" (each with " DESC" when backward).
QString orderSql(const SqlDialect &dialect, const ReadOrder &order, bool backward);
// A key field as it is compared and ordered: case-insensitive text of such an index with the
// dialect's case-insensitive collation.
QString keySql(const SqlDialect &dialect, const ReadOrder &order, int keyField);

// "SELECT <field> FROM t WHERE rowid = ?": one field of one record.
QString fieldSql(const SqlDialect &dialect, const TableDef &table, const QString &rowId, const QString &field);
// "UPDATE t SET a = ?,b = ?,ver = ver + 1 WHERE rowid = ? AND ver = ?": the fields' values, then
// the row id and the version read.
QString updateSql(const SqlDialect &dialect, const TableDef &table, const QString &rowId, const QStringList &fields);
// "DELETE FROM t WHERE rowid = ? AND ver = ?".
QString deleteSql(const SqlDialect &dialect, const TableDef &table, const QString &rowId);

} // namespace glimra
