#pragma once
// The table engine's own statements: prepared once per connection and kept, values bound by
// position, and each row read straight into the record's cells in the type the catalogue gives
// the column. On SQLite they go to the library itself (statement_sqlite.cpp: no result cache of
// the driver between, no value converted twice); on a server through the Qt driver.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

namespace glimra {

// How a column is kept in its slot (the catalogue's type of the field it reads).
enum class SlotKind : std::uint8_t {
    Int32, // Integer, Short, AutoInc, Logical
    Int64, // the row id and row version
    Real, // Float
    Text, // Text, Memo
    Bytes, // Bytes, Blob
    Any, // as the value's own storage gives it
};

class EngineStatement {
public:
    virtual ~EngineStatement() = default;
    // The value of mark pos (0 the first). A null text or byte array binds NULL.
    virtual void bind(int pos, const QVariant &value) = 0;
    // Runs the statement; false with lastError() when the engine refused it.
    virtual bool exec() = 0;
    // The next row; false at the end, or when a row could not be read (lastError() valid).
    virtual bool next() = 0;
    // The first n columns of the current row into cells[0..n), each as kinds[i] says. A value the
    // column does not hold in that form (another storage class) is kept as it is stored; NULL
    // is a null text.
    virtual void readRow(const SlotKind *kinds, int n, QVariant *cells) = 0;
    virtual qint64 readInt64(int column) = 0;
    virtual int rowsAffected() = 0;
    virtual qint64 lastInsertId() = 0;
    // Ends the run; the statement stays prepared for the next one.
    virtual void finish() = 0;
    virtual QSqlError lastError() const = 0;
};

// A statement through the Qt driver (any engine); nullptr with *error when it cannot be prepared.
std::unique_ptr<EngineStatement> prepareDriverStatement(const QSqlDatabase &db, const QString &sql, QSqlError *error);
// A statement straight on the SQLite library of a QSQLITE connection.
std::unique_ptr<EngineStatement> prepareSqliteStatement(const QSqlDatabase &db, const QString &sql, QSqlError *error);

} // namespace glimra
