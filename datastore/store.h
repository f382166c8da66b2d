#pragma once
// Stores and the session: one connection to one store (an SQLite file or a PostgreSQL
// database), its units of work and prepared statements, and the aliases that name stores.
#include "datastore/catalogue.h"
#include "datastore/dialect.h"
#include "datastore/statement.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace glimra {

// Where a store is: an SQLite file, or (later) a server address.
struct StoreLocation {
    Backend backend = Backend::SQLite;
    QString path; // the SQLite file, or the server address
    // The store file inside a folder: the data folder's or the local folder's.
    static StoreLocation sqliteFolder(const QString &folder, Folder which);
    static QString storeFileName(Folder which); // "vorp.sqlite" / "local.sqlite"
};

// Metadata of a table as the store holds it.
struct TableMeta {
    QList<ColumnInfo> fields;
    QList<IndexInfo> indexes;
    QString language; // "iceland" or "ascii"
    const ColumnInfo *field(const QString &name) const;
    const IndexInfo *index(const QString &name) const;
};

// How a Table reads and writes one store table for one list of fields to read.
struct TablePlan {
    QString select; // "SELECT <fields to read>,rowid,version FROM <table>"
    QString selectWhole; // the same with every field but blobs
    QList<int> selectPos; // record position of each column of select
    std::vector<SlotKind> selectKinds; // how each column of select is kept
    std::vector<SlotKind> wholeKinds; // how each column of selectWhole is kept
    std::vector<int> slotOf; // per record position (fields, rowid, version): column of select or -1
    std::vector<bool> readMask; // per catalogue field: comes with every read
    std::vector<bool> present; // per catalogue field: the store's table has it
    QString insertSql; // every present field but an AutoInc one
    QString insertSqlWithAuto; // with the AutoInc field given
    QString rowIdName;
};

// One connection to one store.
class Store {
public:
    enum class OpenMode { Existing, Create, ReadOnly };
    // Opens the store; Existing refuses a missing file, Create makes an empty file (no tables).
    // A file that is not an SQLite store, or a damaged one, is refused with a clear message.
    static std::unique_ptr<Store> open(const StoreLocation &where, Folder folder, OpenMode mode, QString *error);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    const SqlDialect &dialect() const { return *m_dialect; }
    QSqlDatabase database() const;
    Folder folder() const { return m_folder; }
    const StoreLocation &location() const { return m_location; }
    bool readOnly() const { return m_readOnly; }

    // "The file X.DB exists": the store has table X.
    bool hasTable(const QString &tableName);
    bool metadata(const QString &tableName, TableMeta *out, QString *error);

    // Creates every catalogue table of this store's folder that is missing.
    bool createMissingTables(QString *error);
    bool createTable(const TableDef &def, const CreateOptions &options, QString *error);

    // ---- Units of work --------------------------------------------------------------
    enum class BeginResult { Ok, HeldByOther, Failed };
    // Starts a transaction. exclusive: no other connection may start one until this ends.
    BeginResult begin(bool exclusive, QString *error);
    bool commit(QString *error);
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // Milliseconds a statement waits for another connection's lock before giving up.
    void setBusyTimeout(int ms);
    int busyTimeout() const { return m_busyTimeoutMs; }

    // ---- Statements -----------------------------------------------------------------
    // A prepared statement for this SQL text, cached for the connection's life. Bind with
    // bindValue(i, v) and exec(). nullptr with *error on failure.
    QSqlQuery *prepared(const QString &sql, QString *error);
    // The engine's read statement for this SQL text, cached for the connection's life: each row
    // read straight into typed slots (statement.h). nullptr with *error on failure.
    EngineStatement *statement(const QString &sql, QString *error);
    // Prepares (cached), binds in order and runs. *rows gets the rows when the statement gives some.
    bool exec(const QString &sql, const QVariantList &values, QString *error, QList<QVariantList> *rows = nullptr);
    // Runs an unprepared statement (schema statements).
    bool execDirect(const QString &sql, QString *error);
    // The engine's message for a failed query, with the Icelandic explanation first when known.
    QString describe(const QSqlError &error) const;

    // Counts Table objects reading this store (tests and Hreinsalaes).
    int openTables() const { return m_openTables; }
    // The columns the store's table has (lower-case names), cached until a schema statement.
    const QSet<QString> &columnsOf(const TableDef &def);
    // What a Table reads and writes on this store's table for a read list (cached).
    std::shared_ptr<const TablePlan> tablePlan(
        const TableDef &def, const QStringList &readFields, const QStringList &keyFields);
    // Forgets cached columns and statements (after a schema change).
    void schemaChanged();

    // A record under edit, held against other workstations where the engine can (PostgreSQL:
    // an advisory lock until posted or cancelled); false with a message when another holds it.
    bool lockRecord(const TableDef &def, qint64 rowId, QString *error);
    void unlockRecord(const TableDef &def, qint64 rowId);
    // Ends any unit of work and gives up every lock this connection holds (Hreinsalaes).
    void releaseLocks();

private:
    friend class Table;
    // The server engine's parts (pgserver.cpp).
    static std::unique_ptr<Store> openServer(const StoreLocation &where, Folder folder, OpenMode mode, QString *error);
    BeginResult beginOnDriver(bool exclusive, QString *error);
    bool commitOnDriver(QString *error);
    QHash<qint64, int> m_recordLocks;
    QSet<const TableDef *> m_knownTables; // found by hasTable since the last schema statement
    QHash<QString, QSet<QString>> m_columns;
    QHash<QString, std::shared_ptr<const TablePlan>> m_plans;
    Store() = default;
    std::unique_ptr<SqlDialect> m_dialect;
    QString m_connection;
    StoreLocation m_location;
    Folder m_folder = Folder::Data;
    bool m_readOnly = false;
    bool m_inTransaction = false;
    int m_busyTimeoutMs = 5000;
    int m_openTables = 0;
    QHash<QString, QSqlQuery *> m_cache;
    QHash<QString, EngineStatement *> m_statements;
    // Ends the run of every cached statement (before a unit begins or ends).
    void finishStatements();
    // Drops every cached statement (a schema change, the connection closing).
    void dropStatements();
};

// The aliases of the running process: a name bound to a store.
class Session {
public:
    Session();
    ~Session();
    // Binds (or rebinds) a name to a store; the store is opened at once.
    bool defineAlias(const QString &name, const StoreLocation &where, Folder folder, QString *error,
        Store::OpenMode mode = Store::OpenMode::Existing);
    void deleteAlias(const QString &name);
    bool hasAlias(const QString &name) const;
    // The store of an alias (case-insensitive), nullptr when none.
    Store *store(const QString &alias) const;
    QStringList aliases() const;
    // Closes every store; aliases are forgotten.
    void reset();

private:
    QMap<QString, std::shared_ptr<Store>> m_stores; // key: alias in upper case
    QMap<QString, QString> m_names; // upper -> as given
};

} // namespace glimra
