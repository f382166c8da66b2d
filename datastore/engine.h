#pragma once
// The table engine: stores reached through aliases, and a cursor-style Table over them.
//
//   Session session;
//   session.defineAlias("VORP", StoreLocation::sqliteFolder(dataDir), Folder::Data, &err);
//   Table t(&session, "VORP", "Patient.DB");
//   t.setIndexName("namex");
//   t.setRange({"Jón"}, {"Jónöö"});          // both ends included: a prefix match
//   if (t.open(&err)) { for (t.first(); !t.eof(); t.next()) use(t.text("name")); t.close(); }
//
// Writes: t.edit(); t.setValue("name", "..."); t.post(&err)  /  t.append(); ...; t.post(&err).
// Every statement is generated from the catalogue (names) with bound parameters (values); a
// filter is a structured value. Reads page through the index with keyset queries, so a table
// left open holds no lock on the store.
#include "datastore/catalogue.h"
#include "datastore/dialect.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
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

// A bookmark on a record: valid while the record exists.
struct Bookmark {
    qint64 rowId = -1;
    QString table;
    bool isValid() const { return rowId >= 0; }
};

// A structured filter: terms joined by AND. Text is compared in the field's order (Icelandic
// for text fields), exactly as typed.
enum class FilterOp { Eq, Ne, Lt, Le, Gt, Ge };
struct FilterTerm {
    QString field;
    FilterOp op = FilterOp::Eq;
    QVariant value;
};
struct Filter {
    QList<FilterTerm> terms;
    Filter &where(const QString &field, FilterOp op, const QVariant &value)
    {
        terms.append({ field, op, value });
        return *this;
    }
    bool isEmpty() const { return terms.isEmpty(); }
};

// A cursor on one table, the way the programs work with a table component: index choice, range
// and filter persist while the table is closed; callers set them before use.
class Table {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    Table(Session *session, const QString &alias, const QString &tableName);
    // Directly on a store (no alias).
    Table(Store *store, const QString &tableName);
    ~Table();
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    const TableDef *def() const { return m_def; }
    QString tableName() const;
    QString alias() const { return m_alias; }
    void setAlias(const QString &alias); // closed tables only
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }
    QString componentName() const;
    void setComponentName(const QString &name) { m_componentName = name; }

    // Open and close events (the data module logs them).
    std::function<void(Table &)> beforeOpen, afterOpen, beforeClose, afterClose;

    bool open(QString *error = nullptr);
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    Store *store() const;

    // Records in the current range and filter.
    int recordCount(QString *error = nullptr);
    bool isEmpty();

    // ---- Index ------------------------------------------------------------------------
    // By name; an empty name is the primary key (or insertion order without one).
    bool setIndexName(const QString &name, QString *error = nullptr);
    QString indexName() const { return m_indexName; }
    QStringList indexFields() const;

    // ---- Navigation ---------------------------------------------------------------------
    bool first();
    bool last();
    bool next(); // false at the end (eof() then true)
    bool prior(); // false at the beginning (bof() then true)
    bool eof() const;
    bool bof() const;
    bool hasRecord() const;
    // The record at a position (0 the first) of the current order within range and filter,
    // reached without reading the records before it; false (eof) when there are fewer.
    bool moveToPosition(int position);

    // ---- Searches on the current index --------------------------------------------------
    // Exact: the first record whose leading key fields equal key. On failure the position stays.
    bool findKey(const QVariantList &key);
    // Nearest: the first record whose leading key fields are at or after key; the last record
    // when none is.
    bool findNearest(const QVariantList &key);
    // Range on leading key fields, both ends included.
    void setRange(const QVariantList &start, const QVariantList &end);
    void cancelRange();
    bool hasRange() const { return m_hasRange; }

    // ---- Filter --------------------------------------------------------------------------
    void setFilter(const Filter &filter)
    {
        m_filter = filter;
        m_sqlCache.clear();
        refreshIfOpen();
    }
    const Filter &filter() const { return m_filter; }
    void setFiltered(bool on)
    {
        m_filtered = on;
        refreshIfOpen();
    }
    bool filtered() const { return m_filtered; }
    void clearFilter()
    {
        m_filter = Filter();
        m_filtered = false;
        m_sqlCache.clear();
        refreshIfOpen();
    }

    // Sequential search for the first record (in index order, within range and filter) whose
    // field equals value.
    bool locate(const QString &field, const QVariant &value);

    // ---- Current record ------------------------------------------------------------------
    // A stored or computed field; an invalid QVariant for an unknown name.
    QVariant value(const QString &field) const;
    QString text(const QString &field) const;
    int integer(const QString &field) const;
    double number(const QString &field) const;
    bool logical(const QString &field) const;
    QByteArray bytes(const QString &field) const;
    bool isNull(const QString &field) const;
    // While editing or inserting.
    bool setValue(const QString &field, const QVariant &value, QString *error = nullptr);

    bool append(QString *error = nullptr);
    bool edit(QString *error = nullptr);
    // Writes the record. An edit that another connection changed meanwhile is refused with
    // kChangedByOther; nothing is overwritten.
    bool post(QString *error = nullptr);
    void cancel();
    bool deleteRecord(QString *error = nullptr);
    // Deletes every record (within no range: the whole table).
    bool emptyTable(QString *error = nullptr);

    // ---- Blobs -----------------------------------------------------------------------------
    bool saveBlobToFile(const QString &field, const QString &path, QString *error = nullptr);
    bool loadBlobFromFile(const QString &field, const QString &path, QString *error = nullptr);

    // ---- Bookmarks -------------------------------------------------------------------------
    Bookmark bookmark() const;
    bool gotoBookmark(const Bookmark &mark);

    // ---- Metadata --------------------------------------------------------------------------
    bool metadata(TableMeta *out, QString *error = nullptr);

    QString lastError() const { return m_lastError; }

    // How many records a read fetches at most per query (the first and the following pages).
    void setPageSizes(int first, int following);

    // The fields a read brings with each record (closed tables; empty: every field). The fields
    // of the primary key and of the current order always come too. Any other field is still
    // readable: it is fetched on demand for the current record, so a short list only makes long
    // reads cheaper. An edit always works on the whole record.
    void setFieldsToRead(const QStringList &fields);
    QStringList fieldsToRead() const { return m_readFields; }

private:
    struct Row {
        // Whole: every catalogue field by position, then rowid and version (edits, inserts).
        // Compact (what reads give): the read columns in the plan's order, and the fields
        // fetched later for this record in extra.
        QVariantList values;
        bool compact = false;
        std::vector<std::pair<int, QVariant>> extra;
        std::vector<bool> loaded; // whole rows: fields fetched since (blobs)
    };
    enum class Dir { Forward, Backward };
    struct Fetch {
        Dir dir = Dir::Forward;
        const QVariantList *after = nullptr; // keyset: strictly after (before) this key + rowid
        const QVariantList *equal = nullptr; // leading key fields equal
        const QVariantList *atLeast = nullptr; // leading key fields at or after
        const FilterTerm *extra = nullptr; // locate
        qint64 rowId = -1; // one record by row id
        bool wholeRecord = false; // every field, not only the read list
        int limit = 100;
        int offset = 0; // records of the order skipped before the first one read
    };
    bool fail(const QString &message, QString *error);
    void refreshIfOpen();
    void clearWindow();
    void settle() const;
    bool ensureStore(QString *error);
    bool fetch(const Fetch &f, std::vector<Row> *out);
    bool buildWhere(QString *sql, QVariantList *binds, const Fetch &f, QByteArray *shape);
    const QString &statement(
        const QByteArray &shape, const Fetch &f, const QString &head, const std::function<void(QString &)> &tail = {});
    QVariantList keyOf(const Row &row) const;
    const Row *currentRow() const;
    QVariant rawValue(int column) const;
    QVariant typed(int column, const QVariant &raw) const;
    bool loadField(int column);
    bool isLoaded(const Row &row, int column) const;
    const QVariant &cellOf(const Row &row, int pos) const;
    QVariant &cellRef(Row &row, int pos);
    QString keyExpr(int i) const;
    QVariant toStored(const FieldDef &field, const QVariant &value, bool forKey) const;
    bool setWindow(std::vector<Row> rows, bool atStart, bool atEnd, int current);
    bool writable(QString *error);
    int rowIdPos() const { return int(m_def->fields.size()); }
    int versionPos() const { return int(m_def->fields.size()) + 1; }

    Session *m_session = nullptr;
    Store *m_directStore = nullptr;
    Store *m_openStore = nullptr;
    QString m_alias;
    const TableDef *m_def = nullptr;
    QString m_componentName;
    bool m_readOnly = false;
    State m_state = State::Inactive;

    QString m_indexName;
    IndexDef m_index; // fields of the current order
    QList<int> m_indexPos; // their positions in the record
    bool m_hasRange = false;
    QVariantList m_rangeStart, m_rangeEnd;
    Filter m_filter;
    bool m_filtered = false;

    std::vector<Row> m_rows; // window of fetched records in index order
    int m_current = -1;
    bool m_windowAtStart = false; // nothing before m_rows.front()
    bool m_windowAtEnd = false; // nothing after m_rows.back()
    bool m_eof = true, m_bof = true;
    bool m_pendingFirst = false; // opened or reordered: positions on the first record when read
    Row m_edit; // record under edit or insert
    std::vector<bool> m_dirty;

    int m_firstPage = 100;
    int m_nextPage = 1000;
    QString m_lastError;
    QStringList m_readFields; // as set; empty: every field
    std::shared_ptr<const TablePlan> m_plan; // while open
    QHash<QByteArray, QString> m_sqlCache; // statement text per shape of read (this order and filter)
    mutable QHash<QString, int> m_fieldCache; // field name as asked -> position (-1 none)
    int fieldPos(const QString &name) const;
};

// The message when a post meets a record another workstation changed or deleted meanwhile.
extern const char *const kChangedByOther;

} // namespace glimra
