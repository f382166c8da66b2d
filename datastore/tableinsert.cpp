// Table inserts: a new record (append) and its post, which gives the record its row id (the
// AutoInc field's value where the table has one).
#include "datastore/table.h"

namespace glimra {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Starts a new record. It settles first, then checks that the table is writable, then cancels any
// pending edit. It builds m_edit with one value per field: AutoInc is left null so that postInsert
// can tell whether a value was given, and every other field gets its blank stored form. Two more
// slots follow the fields, holding null and then 0.
bool Table::append(QString *error)
{
    settle();
    if (!writable(error))
        return false;
    cancel();
    m_edit = Row();
    m_edit.values.reserve(m_def->fields.size() + 2);
    for (const FieldDef &f : m_def->fields)
        m_edit.values.append(f.type == FieldType::AutoInc ? QVariant() : storedValue(f, QVariant(), false));
    m_edit.values.append(QVariant());
    m_edit.values.append(0);
    // A new record has every field in hand and none changed yet.
    m_edit.loaded.assign(m_def->fields.size(), true);
    m_dirty.assign(m_def->fields.size(), false);
    m_state = State::Insert;
    return true;
}

// Binds only the fields the plan has columns for. A changed field without a column fails the post.
// AutoInc is bound only when it was given a value, which also picks insertSqlWithAuto.
bool Table::postInsert(QString *error)
{
    QVariantList binds;
    binds.reserve(m_def->fields.size());
    bool autoGiven = false;
    for (int i = 0; i < m_def->fields.size(); ++i) {
        if (!m_plan->present[size_t(i)]) {
            if (m_dirty[size_t(i)])
                return fail(tr8("Svið %1 vantar í töflu %2.").arg(m_def->fields[i].name, m_def->fileName), error);
            continue;
        }
        if (m_def->fields[i].type == FieldType::AutoInc) {
            autoGiven = !m_edit.values[i].isNull();
            if (!autoGiven)
                continue;
        }
        binds << m_edit.values[i];
    }
    const QString &sql = autoGiven ? m_plan->insertSqlWithAuto : m_plan->insertSql;
    QString err;
    QSqlQuery *q = m_openStore->prepared(sql, &err);
    if (!q)
        return fail(err, error);
    for (int i = 0; i < binds.size(); ++i)
        q->bindValue(i, binds[i]);
    if (!q->exec()) {
        err = m_openStore->describe(q->lastError());
        q->finish();
        return fail(err, error);
    }
    // A statement that returns a row gives the id as its first value; otherwise the driver's last
    // insert id is used.
    const qint64 rid = q->isSelect() && q->next() ? q->value(0).toLongLong() : q->lastInsertId().toLongLong();
    q->finish();
    Row r = m_edit;
    r.values[rowIdPos()] = rid;
    const int ai = m_def->fieldIndex(m_def->autoIncField());
    if (ai >= 0)
        r.values[ai] = rid;
    r.values[versionPos()] = 0;
    r.loaded.assign(m_def->fields.size(), true);
    cancel();
    std::vector<Row> one;
    one.push_back(std::move(r));
    // The posted record becomes the window's only row, with neither end known, so next and prior
    // fetch onward from its key.
    setWindow(std::move(one), false, false, 0);
    m_eof = m_bof = false;
    return true;
}

} // namespace glimra
