// Table: its life (open, close), its order, range and filter, bookmarks and metadata. Reads are
// in tableread.cpp, writes in tablewrite.cpp, tableinsert.cpp and tableupdate.cpp.
#include "datastore/table.h"

#include "foundation/programfault.h"

namespace glimra {

// Binds a table cursor to a catalogue definition and to a store, found through a session alias or
// given directly, and manages its life, order, range and bookmarks. open() resolves the store,
// checks that the table exists, adds itself to the store's open-table count and takes a cached
// plan for the read list and the order's key fields; close() and the destructor take the count
// back. Changing the order, range or filter drops the window of rows and sets a pending flag, so
// the next eof(), bof() or hasRecord() moves to the first record. Unknown names are reported and
// recorded instead of thrown, and open() refuses while one stands.
const char *const kChangedByOther
    = "Önnur vinnustöð breytti eða eyddi þessari færslu á meðan hún var opin hér. Breytingin var ekki "
      "vistuð; sæktu færsluna aftur og endurtaktu breytinguna.";

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Ends by calling setIndexName with an empty name, so every table starts on the primary index.
// With an unknown table m_def is null, and that call fails with the message nameFault stored.
Table::Table(Session *session, const QString &alias, const QString &tableName)
    : m_session(session), m_alias(alias), m_def(findTable(tableName))
{
    if (m_def)
        m_componentName = m_def->componentName;
    else
        nameFault(tr8("Taflan %1 er ekki til í töfluskrá forritsins.").arg(tableName));
    setIndexName(QString());
}

Table::Table(Store *store, const QString &tableName) : m_directStore(store), m_def(findTable(tableName))
{
    if (m_def)
        m_componentName = m_def->componentName;
    else
        nameFault(tr8("Taflan %1 er ekki til í töfluskrá forritsins.").arg(tableName));
    setIndexName(QString());
}

// The method is const so that value readers can call it; the const_cast lets it keep the message
// in m_lastError for lastError() and a later fail().
void Table::nameFault(const QString &message) const
{
    Report_fault(QStringLiteral("Töfluskrá"), message);
    auto *self = const_cast<Table *>(this);
    self->m_lastError = message;
}

void Table::unknownField(const QString &field) const
{
    nameFault(tr8("Taflan %1 hefur ekkert svið sem heitir %2.").arg(tableName(), field));
}

// Only an open table holds a count on m_openStore, so a closed one skips the decrement; cancel()
// first drops any edit or insert in progress.
Table::~Table()
{
    if (isOpen()) {
        cancel();
        clearWindow();
        if (m_openStore)
            --m_openStore->m_openTables;
    }
}

QString Table::tableName() const { return m_def ? m_def->fileName : QString(); }
QString Table::componentName() const { return m_componentName; }

void Table::setAlias(const QString &alias)
{
    if (!isOpen())
        m_alias = alias;
}

// Once open, m_openStore comes first, so rebinding the alias in the session does not move an open
// table to another store.
Store *Table::store() const
{
    if (m_openStore)
        return m_openStore;
    if (m_directStore)
        return m_directStore;
    return m_session ? m_session->store(m_alias) : nullptr;
}

bool Table::fail(const QString &message, QString *error)
{
    m_lastError = message;
    if (error)
        *error = message;
    return false;
}

// Unknown fields are reported but stay in the list; the call is ignored while open because the
// plan is built in open().
void Table::setFieldsToRead(const QStringList &fields)
{
    if (isOpen())
        return;
    for (const QString &f : fields)
        if (m_def && fieldPos(f) < 0)
            unknownField(f);
    m_readFields = fields;
}

void Table::setPageSizes(int first, int following)
{
    // qMax keeps each page at least one record: setPageSizes(0, -5) gives 1 and 1.
    m_firstPage = qMax(1, first);
    m_nextPage = qMax(1, following);
}

bool Table::open(QString *error)
{
    if (isOpen())
        return true;
    // A stored index fault comes first; without one, a missing definition returns the
    // constructor's message from m_lastError.
    if (!m_nameFault.isEmpty() || !m_def)
        return fail(m_nameFault.isEmpty() ? m_lastError : m_nameFault, error);
    if (beforeOpen)
        beforeOpen(*this);
    Store *s = store();
    if (!s)
        return fail(tr8("Gagnasafnið %1 er ekki skilgreint.").arg(m_alias), error);
    if (!s->hasTable(m_def->fileName))
        return fail(tr8("Taflan %1 finnst ekki.").arg(m_def->fileName), error);
    m_openStore = s;
    ++s->m_openTables;
    // The plan depends on the order's key fields, so it must come after setIndexName has settled
    // the order; m_order.rowId then takes the row-id column name from it.
    m_plan = s->tablePlan(*m_def, m_readFields, m_order.index.fields);
    m_order.rowId = m_plan->rowIdName;
    m_sqlCache.clear();
    m_state = State::Browse;
    clearWindow();
    // clearWindow() resets m_pendingFirst, so it is set again afterwards.
    m_pendingFirst = true;
    m_lastError.clear();
    m_failed = false;
    if (afterOpen)
        afterOpen(*this);
    return true;
}

void Table::close()
{
    if (!isOpen())
        return;
    if (beforeClose)
        beforeClose(*this);
    cancel();
    clearWindow();
    m_state = State::Inactive;
    if (m_openStore)
        --m_openStore->m_openTables;
    m_openStore = nullptr;
    m_plan.reset();
    if (afterClose)
        afterClose(*this);
}

void Table::clearWindow()
{
    m_rows.clear();
    m_current = -1;
    m_windowAtStart = m_windowAtEnd = false;
    m_eof = m_bof = true;
    m_pendingFirst = false;
}

void Table::refreshIfOpen()
{
    if (!isOpen())
        return;
    cancel();
    clearWindow();
    m_pendingFirst = true;
}

// const so that eof(), bof() and hasRecord() can call it; first() changes the window through the
// const_cast.
void Table::settle() const
{
    if (m_pendingFirst)
        const_cast<Table *>(this)->first();
}

bool Table::eof() const
{
    settle();
    return m_eof;
}
bool Table::bof() const
{
    settle();
    return m_bof;
}
bool Table::hasRecord() const
{
    settle();
    return m_current >= 0 && m_current < int(m_rows.size());
}

bool Table::setIndexName(const QString &name, QString *error)
{
    if (!m_def)
        return fail(m_lastError, error);
    IndexDef ix;
    if (name.isEmpty()) {
        ix = m_def->primaryIndex();
    } else {
        const IndexDef *found = m_def->index(name);
        if (!found) {
            // Not left on the order it had: the table does not open until it gets one it has.
            m_nameFault = tr8("Taflan %1 hefur engan lykil sem heitir %2.").arg(m_def->fileName, name);
            nameFault(m_nameFault);
            return fail(m_nameFault, error);
        }
        ix = *found;
    }
    m_nameFault.clear();
    m_indexName = name.isEmpty() ? QString() : ix.name;
    m_order.table = m_def;
    m_order.index = ix;
    m_order.keyPos.clear();
    for (const QString &f : ix.fields)
        m_order.keyPos << m_def->fieldIndex(f);
    m_sqlCache.clear();
    // A plan built for a read list carries the old order's key fields, so a new order needs a new
    // plan.
    if (isOpen() && !m_readFields.isEmpty())
        m_plan = m_openStore->tablePlan(*m_def, m_readFields, m_order.index.fields); // the new order's fields
    refreshIfOpen();
    return true;
}

QStringList Table::indexFields() const { return m_order.index.fields; }

void Table::setRange(const QVariantList &start, const QVariantList &end)
{
    m_hasRange = true;
    m_rangeStart = start;
    m_rangeEnd = end;
    refreshIfOpen();
}

void Table::cancelRange()
{
    m_hasRange = false;
    m_rangeStart.clear();
    m_rangeEnd.clear();
    refreshIfOpen();
}

// The row id sits right after the catalogue fields. While editing or inserting, or with no current
// row, the bookmark keeps rowId -1 and is invalid.
Bookmark Table::bookmark() const
{
    Bookmark b;
    const Row *r = currentRow();
    if (r && m_state == State::Browse) {
        b.rowId = cellOf(*r, rowIdPos()).toLongLong();
        b.table = tableName();
    }
    return b;
}

bool Table::gotoBookmark(const Bookmark &mark)
{
    if (!isOpen() || !mark.isValid() || mark.table.compare(tableName(), Qt::CaseInsensitive) != 0)
        return false;
    cancel();
    startRead();
    std::vector<Row> rows;
    Fetch f;
    f.query.rowId = mark.rowId;
    f.limit = 1;
    if (!fetch(f, &rows) || rows.empty())
        return false;
    // Both end flags stay false: a one-row window says nothing about its neighbours, so next() and
    // prior() read further.
    setWindow(std::move(rows), false, false, 0);
    m_eof = m_bof = false;
    return true;
}

bool Table::metadata(TableMeta *out, QString *error)
{
    Store *s = store();
    if (!s || !m_def)
        return fail(tr8("Gagnasafnið %1 er ekki skilgreint.").arg(m_alias), error);
    return s->metadata(m_def->fileName, out, error);
}

} // namespace glimra
