#pragma once
// A cursor on one table, the way the programs work with a table component: an order (index),
// a range and a filter that persist while the table is closed, navigation and searches, the
// current record's fields, and writes of one record at a time.
#include "datastore/filter.h"
#include "datastore/store.h"
#include "datastore/tablesql.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace glimra {

// A bookmark on a record: valid while the record exists.
struct Bookmark {
    qint64 rowId = -1;
    QString table;
    bool isValid() const { return rowId >= 0; }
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
    // A read that fails in the engine (busy past the time-out, a connection or share lost, a
    // damaged store) is never taken for the end of the data or for "no record": the navigation
    // or search answers false, eof() and bof() become true so that every loop ends, failed()
    // is true and lastError() gives the engine's message (also written to the event log).
    // failed() stays true for the rest of a walk: first(), last(), a search, a bookmark or
    // open() start anew. Every caller that walks or searches checks it before it trusts an end
    // or an empty result.
    bool first();
    bool last();
    bool next(); // false at the end (eof() then true) or on a failure
    bool prior(); // false at the beginning (bof() then true) or on a failure
    bool eof() const;
    bool bof() const;
    // The record at a position (0 the first) of the current order within range and filter,
    // reached without reading the records before it; false (eof) when there are fewer.
    bool moveToPosition(int position);
    bool hasRecord() const;
    bool failed() const { return m_failed; }

    // ---- Searches on the current index --------------------------------------------------
    // Exact: the first record whose leading key fields equal key. When there is none the
    // position stays. False also when the read failed (failed(), *error the message).
    bool findKey(const QVariantList &key, QString *error = nullptr);
    // Nearest: the first record whose leading key fields are at or after key; the last record
    // when none is. False when the table is empty or the read failed (failed(), *error).
    bool findNearest(const QVariantList &key, QString *error = nullptr);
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
    // field equals value. False when there is none or the read failed (failed(), *error).
    bool locate(const QString &field, const QVariant &value, QString *error = nullptr);

    // ---- Current record ------------------------------------------------------------------
    // A stored or computed field. A name the table does not have is a program fault (the event
    // log, a message, a failing test) and reads as an invalid QVariant; it never passes for an
    // empty field. The same holds for a table or index name the catalogue does not know (open
    // then fails) and for a field of a filter, a locate, a read list or setValue.
    QVariant value(const QString &field) const;
    QString text(const QString &field) const;
    int integer(const QString &field) const;
    double number(const QString &field) const;
    bool logical(const QString &field) const;
    QByteArray bytes(const QString &field) const;
    bool isNull(const QString &field) const;
    // While editing or inserting. A field the table does not have fails, and so does the post
    // that follows: a record is never written without a value the caller meant it to have.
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
    struct Fetch {
        ReadQuery query; // the conditions besides the table's range and filter
        bool wholeRecord = false; // every field, not only the read list
        int limit = 100;
        int offset = 0; // records of the order skipped before the first one read
    };
    bool fail(const QString &message, QString *error);
    // A name the catalogue does not know (see value()).
    void nameFault(const QString &message) const;
    void unknownField(const QString &field) const;
    // A read failed in the engine: loops end, failed() tells, the event log has the message.
    bool readFailed(const QString &message, QString *error = nullptr);
    void startRead() { m_failed = false; }
    void refreshIfOpen();
    void clearWindow();
    void settle() const;
    // The read's conditions with the table's range and filter; the statement text from the
    // cache of its shape (made the first time).
    bool prepareRead(ReadQuery &q, char kind, const QString &head, const std::function<void(QString &)> &tail,
        const QString **sql, QVariantList *binds);
    bool fetch(Fetch f, std::vector<Row> *out);
    QVariantList keyOf(const Row &row) const;
    const Row *currentRow() const;
    QVariant rawValue(int column) const;
    QVariant typed(int column, const QVariant &raw) const;
    bool loadField(int column);
    bool isLoaded(const Row &row, int column) const;
    const QVariant &cellOf(const Row &row, int pos) const;
    QVariant &cellRef(Row &row, int pos);
    bool postInsert(QString *error);
    bool postUpdate(QString *error);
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
    ReadOrder m_order; // the current order: its index fields (and, while open, the row id)
    bool m_hasRange = false;
    QVariantList m_rangeStart, m_rangeEnd;
    Filter m_filter;
    bool m_filtered = false;

    std::vector<Row> m_rows; // window of fetched records in index order
    int m_current = -1;
    bool m_windowAtStart = false; // nothing before m_rows.front()
    bool m_windowAtEnd = false; // nothing after m_rows.back()
    bool m_eof = true, m_bof = true;
    bool m_failed = false; // the last read failed (see failed())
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
    QString m_nameFault; // an unknown table or index: open() fails with it
    QString m_writeFault; // a field setValue could not set: the post fails with it
    int fieldPos(const QString &name) const;
};

// The message when a post meets a record another workstation changed or deleted meanwhile.
extern const char *const kChangedByOther;

} // namespace glimra
