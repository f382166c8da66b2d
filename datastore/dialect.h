#pragma once
// Every SQL fragment that differs between database engines, in one object per engine.
// The engine (engine.h) builds all its statements from these pieces and the catalogue; a
// value never appears in SQL text, only as a bound parameter, and a name only comes from the
// catalogue (quoted by quoteName).
#include "datastore/catalogue.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <memory>

namespace glimra {

enum class Backend { SQLite, PostgreSQL };

// The columns every table carries besides its catalogue fields. The row id gives each record
// an identity (bookmarks, edits, a total order behind every index); the row version lets a post
// see that another workstation changed the record meanwhile. In a table with an AutoInc field
// that field is the row id.
inline constexpr const char *kRowIdColumn = "glimra_rid";
inline constexpr const char *kRowVersionColumn = "glimra_ver";

// A column as the store holds it (metadata).
struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Text;
    int width = 0;
    bool icelandic = false; // text compared in Icelandic order
};

// An index as the store holds it (metadata).
struct IndexInfo {
    QString name; // empty for the primary key
    QStringList fields;
    int options = 0; // IndexOption bits
};

// The layout choices for creating a table (the upgrade tests make older layouts with these).
struct CreateOptions {
    QStringList omitFields; // catalogue fields left out
    QStringList omitIndexes; // secondary indexes left out
    QList<FieldDef> replaceFields; // fields given another type or width (same name)
    bool icelandic = true; // language setting of the table
};

class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    virtual Backend backend() const = 0;
    virtual QString driverName() const = 0;

    // "name" with embedded quotes doubled.
    // (PostgreSQL folds the name to lower case first, so that names match without regard to case
    // there too, quoted or not.)
    virtual QString quoteName(const QString &name) const;
    // The SQL name of an index: table and index joined by "." ("Patient.namex"); the primary
    // key's index is "<table>.$pk".
    QString sqlIndexName(const TableDef &table, const QString &indexName) const;

    // Column types and collations.
    virtual QString columnType(const FieldDef &field) const = 0;
    virtual QString collateClause(bool caseInsensitive) const = 0; // " COLLATE ..."
    virtual QString scalarMax() const = 0; // "MAX" / "GREATEST"

    // Schema statements (upgrade, new store, language change).
    virtual QStringList createTable(const TableDef &table, const CreateOptions &options) const = 0;
    virtual QString addColumn(const TableDef &table, const FieldDef &field) const = 0;
    // Index statements: the same on both engines, the collation clause being the dialect's.
    virtual QString createIndex(const TableDef &table, const IndexDef &index) const;
    virtual QString dropIndex(const TableDef &table, const QString &indexName) const;

    // Unit of work. exclusive: held against every other connection until commit.
    virtual QString beginUnit(bool exclusive) const = 0;
    virtual QString commitUnit() const { return QStringLiteral("COMMIT"); }
    virtual QString rollbackUnit() const { return QStringLiteral("ROLLBACK"); }
    // Engines whose BEGIN/COMMIT cannot be prepared statements run them through the driver
    // (PostgreSQL; its driver's commit also reports a unit the server rolled back).
    virtual bool driverTransactions() const { return false; }
    // Statements run right after BEGIN (PostgreSQL: the advisory lock of an exclusive unit).
    virtual QStringList afterBegin(bool exclusive) const
    {
        (void)exclusive;
        return {};
    }
    // " RETURNING <row id>" where the driver cannot tell the row id of an insert; empty: lastInsertId.
    virtual QString insertReturning(const QString &quotedRowId) const
    {
        (void)quotedRowId;
        return {};
    }
    // A record under edit held against other connections until posted or cancelled: statements
    // with two bound integers (table key, row id); lockRecord gives one Boolean row (false: another
    // holds it). Empty where the engine has none (the row version still refuses a lost update).
    virtual QString lockRecord() const { return {}; }
    virtual QString unlockRecord() const { return {}; }
    // Releases every lock the connection holds (Hreinsalaes); empty: none to release.
    virtual QString releaseLocks() const { return {}; }
    // True when the error means another connection holds the store (lock or busy).
    virtual bool isHeldByOther(const QSqlError &error) const = 0;
    // Icelandic words for errors the user can act on (disk full, read-only, damaged), empty for others.
    virtual QString explain(const QSqlError &error) const = 0;

    // Connection set-up run after the driver opened it (collations, pragmas, time-outs).
    virtual bool prepareConnection(QSqlDatabase &db, int busyTimeoutMs, QString *error) const = 0;
    virtual bool setBusyTimeout(QSqlDatabase &db, int ms) const = 0;

    // Metadata read from the store itself.
    virtual bool hasTable(QSqlDatabase &db, const TableDef &table) const = 0;
    virtual bool readColumns(QSqlDatabase &db, const TableDef &table, QList<ColumnInfo> *out, QString *error) const = 0;
    virtual bool readIndexes(QSqlDatabase &db, const TableDef &table, QList<IndexInfo> *out, QString *error) const = 0;
    // Rebuilds the table with the given language, keeping its columns, data and indexes.
    virtual bool changeLanguage(QSqlDatabase &db, const TableDef &table, bool icelandic, QString *error) const = 0;
    // The name of a language setting as reported ("iceland", "ascii").
    static QString languageName(bool icelandic);
};

// The SQLite dialect (ICU collations "is" and "isci", rollback journal, BEGIN IMMEDIATE).
std::unique_ptr<SqlDialect> makeSqliteDialect();

} // namespace glimra
