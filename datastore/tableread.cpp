// Table reads: the page of records a read fetches (a keyset page of the current order within the
// range and filter), navigation, key searches, locate, the record count, and the current
// record's fields (with those outside the read list fetched on demand).
#include "datastore/table.h"

#include "foundation/eventlog.h"
#include "foundation/programfault.h"

#include <QSqlRecord>

#include <algorithm>

namespace glimra {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Fills the range and filter into q, then builds the conditions and their binds. The full text is
// built only on a miss in m_sqlCache. The head and tail are applied only on that miss, so a caller
// must give the same head and tail for the same kind.
bool Table::prepareRead(ReadQuery &q, char kind, const QString &head, const std::function<void(QString &)> &tail,
    const QString **sql, QVariantList *binds)
{
    if (m_hasRange) {
        q.rangeStart = &m_rangeStart;
        q.rangeEnd = &m_rangeEnd;
    }
    if (m_filtered)
        q.filter = &m_filter.terms;
    const SqlDialect &d = m_openStore->dialect();
    ReadSql r = readSql(d, m_order, q, false);
    if (!r.ok()) {
        nameFault(r.error); // a field the table does not have, or more key values than the order
        return readFailed(r.error);
    }
    // The statement text of a read of this shape: made the first time, then kept until the
    // order, filter or plan changes.
    const QByteArray shape = QByteArray(1, kind).append(q.backward ? '-' : '+').append(r.shape);
    auto known = m_sqlCache.constFind(shape);
    if (known == m_sqlCache.constEnd()) {
        QString text = head + readSql(d, m_order, q, true).where;
        if (tail)
            tail(text);
        known = m_sqlCache.insert(shape, text);
    }
    *sql = &known.value();
    *binds = std::move(r.binds);
    return true;
}

// Reads one page into out. When backward, the rows come back in ascending order, because a
// backward read fetches in DESC order and reverses here.
bool Table::fetch(Fetch f, std::vector<Row> *out)
{
    out->clear();
    if (!m_openStore)
        return false;
    const QString *sql = nullptr;
    QVariantList binds;
    const QString head = f.wholeRecord ? m_plan->selectWhole : m_plan->select;
    const bool byRowId = f.query.rowId >= 0;
    const bool backward = f.query.backward;
    const bool skip = f.offset > 0;
    // Four kinds, by whole record or not and with an OFFSET or not, so that each kind of statement
    // text has its own cache entry.
    const char kind = f.wholeRecord ? (skip ? 'X' : 'W') : (skip ? 'O' : 'L');
    if (!prepareRead(
            f.query, kind, head,
            [&](QString &text) {
                // A read by row id matches at most one record, so it needs no order.
                if (!byRowId)
                    text += orderSql(m_openStore->dialect(), m_order, backward);
                text += QStringLiteral(" LIMIT ?");
                if (skip)
                    text += QStringLiteral(" OFFSET ?");
            },
            &sql, &binds))
        return false;
    // LIMIT and OFFSET come after every condition in the text, so their binds go last.
    binds.append(f.limit);
    if (skip)
        binds.append(f.offset);
    QString err;
    EngineStatement *q = m_openStore->statement(*sql, &err);
    if (!q)
        return readFailed(err);
    for (int i = 0; i < binds.size(); ++i)
        q->bind(i, binds[i]);
    if (!q->exec()) {
        err = m_openStore->describe(q->lastError());
        q->finish();
        return readFailed(err);
    }
    // Each value straight from the statement into its slot, in the type the catalogue gives it.
    const std::vector<SlotKind> &kinds = f.wholeRecord ? m_plan->wholeKinds : m_plan->selectKinds;
    const int n = int(kinds.size());
    // Capped at 4096 so that a large limit does not reserve memory it may never fill.
    out->reserve(size_t(f.limit < 4096 ? f.limit : 4096));
    while (q->next()) {
        out->emplace_back();
        Row &r = out->back();
        r.values.resize(n);
        q->readRow(kinds.data(), n, r.values.data());
        // A compact row holds only the read-list slots. A whole row marks each field loaded except
        // blobs, which loadField fetches on demand.
        r.compact = !f.wholeRecord;
        if (f.wholeRecord) {
            r.loaded.assign(m_def->fields.size(), false);
            for (int i = 0; i < m_def->fields.size(); ++i)
                r.loaded[size_t(i)] = m_def->fields[i].type != FieldType::Blob;
        }
    }
    // An error after the rows discards the whole page rather than returning a shortened one that
    // would look like the end.
    if (q->lastError().isValid()) {
        // A row that could not be read is not the end of the page.
        err = m_openStore->describe(q->lastError());
        q->finish();
        out->clear();
        return readFailed(err);
    }
    q->finish();
    if (backward)
        std::reverse(out->begin(), out->end());
    return true;
}

// Marks the walk as failed and places it at both ends, so that next and prior stop until a new
// read starts. It logs the error and returns false.
bool Table::readFailed(const QString &message, QString *error)
{
    m_failed = true;
    m_eof = m_bof = true;
    Log_event(QStringLiteral("Gagnagrunnur"), tableName() + QStringLiteral(": ") + message);
    return fail(message, error);
}

bool Table::setWindow(std::vector<Row> rows, bool atStart, bool atEnd, int current)
{
    m_rows = std::move(rows);
    m_windowAtStart = atStart;
    m_windowAtEnd = atEnd;
    // An empty window has no current record whatever current was asked for; the result is whether
    // a current record exists.
    m_current = m_rows.empty() ? -1 : current;
    m_pendingFirst = false;
    return m_current >= 0;
}

// The keyset key of a row: one value per index field, with null where the field is not in the
// table, then the row id. next and prior pass it as ReadQuery::after.
QVariantList Table::keyOf(const Row &row) const
{
    QVariantList k;
    for (int pos : m_order.keyPos)
        k.append(pos >= 0 ? cellOf(row, pos) : QVariant());
    k.append(cellOf(row, rowIdPos()));
    return k;
}

bool Table::first()
{
    if (!isOpen())
        return false;
    if (m_state != State::Browse)
        cancel();
    m_pendingFirst = false;
    startRead();
    std::vector<Row> rows;
    Fetch f;
    f.limit = m_firstPage;
    if (!fetch(f, &rows)) {
        clearWindow();
        return false;
    }
    // Fewer rows than asked means nothing follows. Example: a limit of 50 that returns 30 rows is
    // the end.
    const bool atEnd = int(rows.size()) < f.limit;
    const bool any = setWindow(std::move(rows), true, atEnd, 0);
    m_bof = true;
    m_eof = !any;
    return any;
}

bool Table::last()
{
    if (!isOpen())
        return false;
    if (m_state != State::Browse)
        cancel();
    m_pendingFirst = false;
    startRead();
    std::vector<Row> rows;
    Fetch f;
    f.query.backward = true;
    f.limit = m_firstPage;
    if (!fetch(f, &rows)) {
        clearWindow();
        return false;
    }
    // Read backward, so a short page means nothing precedes it. The current record is the last row
    // after fetch's reverse.
    const bool atStart = int(rows.size()) < f.limit;
    const int cur = int(rows.size()) - 1;
    const bool any = setWindow(std::move(rows), atStart, true, cur);
    m_eof = true;
    m_bof = !any;
    return any;
}

// Skips position records with OFFSET; a position of 0 or less is first(). The window's start is
// unknown, so prior goes on by key from the first row read.
bool Table::moveToPosition(int position)
{
    if (position <= 0)
        return first();
    if (!isOpen())
        return false;
    if (m_state != State::Browse)
        cancel();
    m_pendingFirst = false;
    startRead();
    std::vector<Row> rows;
    Fetch f;
    f.limit = m_firstPage;
    f.offset = position;
    if (!fetch(f, &rows)) {
        clearWindow();
        return false;
    }
    const bool atEnd = int(rows.size()) < f.limit;
    const bool any = setWindow(std::move(rows), false, atEnd, 0);
    m_bof = !any;
    m_eof = !any;
    return any;
}

bool Table::next()
{
    settle();
    if (!isOpen() || m_current < 0) {
        m_eof = true;
        return false;
    }
    if (m_failed)
        return false; // a walk that failed goes no further until it starts anew
    if (m_state != State::Browse)
        cancel();
    // Moves within the window when it can, and fetches only when the window is used up and more
    // records may follow.
    if (m_current + 1 < int(m_rows.size())) {
        ++m_current;
        m_bof = false;
        return true;
    }
    if (m_windowAtEnd) {
        m_eof = true;
        return false;
    }
    // Fetches the next page strictly after the current record's key and row id. The range start is
    // implied there and is left out of the conditions.
    const QVariantList key = keyOf(m_rows[size_t(m_current)]);
    std::vector<Row> rows;
    Fetch f;
    f.query.after = &key;
    f.limit = m_nextPage;
    if (!fetch(f, &rows))
        return false;
    if (rows.empty()) {
        m_windowAtEnd = true;
        m_eof = true;
        return false;
    }
    const bool atEnd = int(rows.size()) < f.limit;
    setWindow(std::move(rows), false, atEnd, 0);
    m_bof = false;
    return true;
}

bool Table::prior()
{
    settle();
    if (!isOpen() || m_current < 0) {
        m_bof = true;
        return false;
    }
    if (m_failed)
        return false;
    if (m_state != State::Browse)
        cancel();
    if (m_current > 0) {
        --m_current;
        m_eof = false;
        return true;
    }
    if (m_windowAtStart) {
        m_bof = true;
        return false;
    }
    // Fetches the page strictly before the current key, in reverse. It arrives in ascending order,
    // so the current record is the page's last row.
    const QVariantList key = keyOf(m_rows[size_t(m_current)]);
    std::vector<Row> rows;
    Fetch f;
    f.query.backward = true;
    f.query.after = &key;
    f.limit = m_nextPage;
    if (!fetch(f, &rows))
        return false;
    if (rows.empty()) {
        m_windowAtStart = true;
        m_bof = true;
        return false;
    }
    const bool atStart = int(rows.size()) < f.limit;
    const int cur = int(rows.size()) - 1;
    setWindow(std::move(rows), atStart, false, cur);
    m_eof = false;
    return true;
}

// Puts the window at the first records whose leading key fields equal key. It returns false with
// no error when none match, and the window stays as it was.
bool Table::findKey(const QVariantList &key, QString *error)
{
    if (!isOpen() || key.isEmpty())
        return false;
    if (m_state != State::Browse)
        cancel();
    startRead();
    std::vector<Row> rows;
    Fetch f;
    f.query.equal = &key;
    f.limit = m_firstPage;
    if (!fetch(f, &rows))
        return fail(m_lastError, error);
    if (rows.empty())
        return false;
    setWindow(std::move(rows), false, false, 0);
    m_eof = m_bof = false;
    return true;
}

bool Table::findNearest(const QVariantList &key, QString *error)
{
    if (!isOpen() || key.isEmpty())
        return false;
    if (m_state != State::Browse)
        cancel();
    startRead();
    std::vector<Row> rows;
    Fetch f;
    f.query.atLeast = &key;
    f.limit = m_firstPage;
    if (!fetch(f, &rows))
        return fail(m_lastError, error);
    // No record at or after key: the nearest is the last record, if the table has any.
    if (rows.empty()) {
        if (last())
            return true;
        return failed() ? fail(m_lastError, error) : false;
    }
    setWindow(std::move(rows), false, false, 0);
    m_eof = m_bof = false;
    return true;
}

bool Table::locate(const QString &field, const QVariant &value, QString *error)
{
    if (!isOpen())
        return false;
    if (m_state != State::Browse)
        cancel();
    startRead();
    // Locate is an equality filter on any field, not only on key fields. Only the first record in
    // the current order is read.
    const FilterTerm term { field, FilterOp::Eq, value };
    std::vector<Row> rows;
    Fetch f;
    f.query.locate = &term;
    f.limit = 1;
    if (!fetch(f, &rows))
        return fail(m_lastError, error);
    if (rows.empty())
        return false;
    setWindow(std::move(rows), false, false, 0);
    m_eof = m_bof = false;
    return true;
}

int Table::recordCount(QString *error)
{
    if (!isOpen())
        return fail(tr8("Taflan er ekki opin."), error), -1;
    ReadQuery q;
    const QString *sql = nullptr;
    QVariantList binds;
    // An empty tail leaves out ORDER BY and LIMIT. The kind 'C' keeps the count text apart from
    // page texts of the same conditions.
    if (!prepareRead(q, 'C',
            QStringLiteral("SELECT COUNT(*) FROM ") + m_openStore->dialect().quoteName(m_def->sqlName()), {}, &sql,
            &binds)) {
        if (error)
            *error = m_lastError;
        return -1;
    }
    QList<QVariantList> rows;
    QString err;
    if (!m_openStore->exec(*sql, binds, &err, &rows) || rows.isEmpty())
        return readFailed(err, error), -1;
    return rows.first().value(0).toInt();
}

bool Table::isEmpty()
{
    settle();
    // Looks only at the window, so a table that is open but unread counts as empty.
    return m_rows.empty();
}

// ---- The current record ------------------------------------------------------------------
const Table::Row *Table::currentRow() const
{
    settle();
    // While editing or inserting, the current record is the edit buffer, not the window row.
    if (m_state == State::Edit || m_state == State::Insert)
        return &m_edit;
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return nullptr;
    return &m_rows[size_t(m_current)];
}

QVariant Table::typed(int column, const QVariant &raw) const
{
    const FieldDef &f = m_def->fields[column];
    // A null raw value reads as the field type's blank: "" for Text, an empty typed value for
    // bytes and memo, and an invalid value for the numeric types.
    if (raw.isNull()) {
        switch (f.type) {
        case FieldType::Text:
            return QString(QLatin1String(""));
        case FieldType::Bytes:
        case FieldType::Blob:
            return QVariant(QMetaType(QMetaType::QByteArray));
        case FieldType::Memo:
            return QVariant(QMetaType(QMetaType::QString));
        default:
            return QVariant();
        }
    }
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo:
        return raw.typeId() == QMetaType::QString ? raw : QVariant(raw.toString());
    case FieldType::Integer:
    case FieldType::Short:
    case FieldType::AutoInc:
        return raw.toInt();
    case FieldType::Float:
        return raw.toDouble();
    case FieldType::Logical:
        return raw.toInt() != 0;
    case FieldType::Bytes:
    case FieldType::Blob:
        return raw.toByteArray();
    }
    return raw;
}

// A field that did not come with the read (a blob, or one outside the read list), fetched once
// for the current record.
bool Table::loadField(int column)
{
    Row *r = const_cast<Row *>(currentRow());
    // An inserted record has no row id yet and append marked all its fields loaded, so there is
    // nothing to fetch.
    if (!r || m_state == State::Insert || isLoaded(*r, column))
        return true;
    const qint64 rid = cellOf(*r, rowIdPos()).toLongLong();
    QList<QVariantList> rows;
    QString err;
    if (!m_openStore->exec(fieldSql(m_openStore->dialect(), *m_def, m_plan->rowIdName, m_def->fields[column].name),
            { rid }, &err, &rows))
        return fail(err, nullptr);
    // No row found reads as null. cellRef places the value in the row's extra list when the row is
    // compact.
    cellRef(*r, column) = rows.isEmpty() ? QVariant() : rows.first().value(0);
    if (!r->compact) {
        // A row's loaded list may be shorter than the field count, so it grows before this field
        // is marked.
        if (r->loaded.size() <= size_t(column))
            r->loaded.resize(size_t(column) + 1, false);
        r->loaded[size_t(column)] = true;
    }
    return true;
}

bool Table::isLoaded(const Row &row, int column) const
{
    // A compact row counts a field as loaded only once it sits in the extra list; fields held in
    // read slots are not looked up here.
    if (row.compact) {
        for (const auto &e : row.extra)
            if (e.first == column)
                return true;
        return false;
    }
    return row.loaded.size() > size_t(column) && row.loaded[size_t(column)];
}

const QVariant &Table::cellOf(const Row &row, int pos) const
{
    static const QVariant none;
    // A full row holds fields by position; a position past its values reads as the shared null
    // value.
    if (!row.compact)
        return pos < row.values.size() ? row.values[pos] : none;
    // A compact row maps a field to its read slot through slotOf; a field with no slot is looked
    // for in extra.
    const int slot = m_plan->slotOf[size_t(pos)];
    if (slot >= 0)
        return row.values[slot];
    for (const auto &e : row.extra)
        if (e.first == pos)
            return e.second;
    return none;
}

QVariant &Table::cellRef(Row &row, int pos)
{
    if (!row.compact)
        return row.values[pos];
    const int slot = m_plan->slotOf[size_t(pos)];
    if (slot >= 0)
        return row.values[slot];
    for (auto &e : row.extra)
        if (e.first == pos)
            return e.second;
    // A field not yet held gets a new null entry in extra, so that a caller can assign through the
    // returned reference.
    row.extra.emplace_back(pos, QVariant());
    return row.extra.back().second;
}

QVariant Table::rawValue(int column) const
{
    const Row *r = currentRow();
    if (!r)
        return QVariant();
    // Only fields outside the read mask can be missing; loadField returns at once if this one is
    // already loaded.
    if (!m_plan->readMask[size_t(column)])
        const_cast<Table *>(this)->loadField(column);
    return cellOf(*r, column);
}

namespace {
// The field positions last asked for, by the name's own text storage: the program asks with its
// field-name constants (datastore/fields.h), the same storage on every row, so a hit costs a
// pointer and a short compare instead of hashing the name. A hit is trusted only when the
// catalogue's field at that position has exactly this name, so a reused storage never misleads.
struct FastField {
    const TableDef *def = nullptr;
    const QChar *text = nullptr;
    int pos = -1;
};
// One table per thread, so threads never share or overwrite each other's slots.
thread_local FastField t_fastFields[128];

FastField &fastSlot(const TableDef *def, const QString &name)
{
    // Drops the low pointer bits, which alignment keeps much the same, and mixes in the table
    // definition. Different names may share a slot; a later check rejects the wrong one and the
    // slot is overwritten.
    const quintptr h = (quintptr(name.constData()) >> 4) ^ (quintptr(def) >> 6);
    return t_fastFields[h % 128];
}
} // namespace

int Table::fieldPos(const QString &name) const
{
    FastField &fast = fastSlot(m_def, name);
    // A hit needs the same definition and the same text storage, and the catalogue field at that
    // position must have this name.
    if (m_def && fast.def == m_def && fast.text == name.constData() && fast.pos < m_def->fields.size()
        && m_def->fields[fast.pos].name == name)
        return fast.pos;
    auto it = m_fieldCache.constFind(name);
    int i = -1;
    if (it != m_fieldCache.constEnd()) {
        i = it.value();
    } else {
        i = m_def ? m_def->fieldIndex(name) : -1;
        // Unknown names are cached as -1 too, so a repeated miss is not searched again.
        m_fieldCache.insert(name, i);
    }
    // The fast slot is set only for a name the table really has.
    if (i >= 0 && m_def->fields[i].name == name)
        fast = { m_def, name.constData(), i };
    return i;
}

QVariant Table::value(const QString &field) const
{
    if (!m_def)
        return QVariant();
    const int i = fieldPos(field);
    if (i >= 0) {
        if (!currentRow())
            return typed(i, QVariant());
        return typed(i, rawValue(i));
    }
    if (const ComputedDef *c = m_def->computedField(field)) {
        if (!currentRow())
            return QVariant();
        // A computed field reads its inputs through value(), so it can depend on stored or other
        // computed fields.
        return c->compute([this](const QString &name) { return value(name); });
    }
    unknownField(field);
    return QVariant();
}

// The typed readers go straight to the stored value (no intermediate QVariant) for stored fields.
QString Table::text(const QString &field) const
{
    const int i = m_def ? fieldPos(field) : -1;
    // Blob and Bytes fields go through value() and its typed conversion instead of the raw value.
    if (i >= 0 && m_def->fields[i].type != FieldType::Blob && m_def->fields[i].type != FieldType::Bytes)
        return currentRow() ? rawValue(i).toString() : QString();
    return value(field).toString();
}
int Table::integer(const QString &field) const
{
    const int i = m_def ? fieldPos(field) : -1;
    if (i >= 0)
        return currentRow() ? rawValue(i).toInt() : 0;
    return value(field).toInt();
}
double Table::number(const QString &field) const
{
    const int i = m_def ? fieldPos(field) : -1;
    if (i >= 0)
        return currentRow() ? rawValue(i).toDouble() : 0.0;
    return value(field).toDouble();
}
bool Table::logical(const QString &field) const
{
    const int i = m_def ? fieldPos(field) : -1;
    if (i >= 0)
        return currentRow() ? rawValue(i).toInt() != 0 : false;
    return value(field).toBool();
}
QByteArray Table::bytes(const QString &field) const { return value(field).toByteArray(); }

bool Table::isNull(const QString &field) const
{
    const int i = m_def ? fieldPos(field) : -1;
    // Only a name that is neither stored nor computed is reported; a computed field always reads
    // as null here.
    if (i < 0 && m_def && !m_def->computedField(field))
        unknownField(field);
    if (i < 0 || !currentRow())
        return true;
    const QVariant v = rawValue(i);
    if (v.isNull())
        return true;
    const FieldType t = m_def->fields[i].type;
    // Text and memo count as null when empty, and bytes and blobs likewise. A stored number is
    // null only when its raw value is.
    if (t == FieldType::Text || t == FieldType::Memo)
        return v.toString().isEmpty();
    if (t == FieldType::Bytes || t == FieldType::Blob)
        return v.toByteArray().isEmpty();
    return false;
}

} // namespace glimra
