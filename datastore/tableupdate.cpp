// Table updates: edit reads the record as it is stored now and holds it against other
// workstations where the engine can; the post writes only the changed fields, and only if no
// one changed the record since (its row version), so that nothing is overwritten unseen.
#include "datastore/table.h"

namespace glimra {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

bool Table::edit(QString *error)
{
    settle();
    if (!writable(error))
        return false;
    if (m_state == State::Edit || m_state == State::Insert)
        return true;
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return fail(tr8("Engin færsla til að breyta."), error);
    // Work on the record as it is now stored, not as it was when it was read.
    std::vector<Row> fresh;
    Fetch f;
    f.query.rowId = cellOf(m_rows[size_t(m_current)], rowIdPos()).toLongLong();
    f.wholeRecord = true;
    f.limit = 1;
    const qint64 rowId = f.query.rowId;
    QString lockError;
    if (!m_openStore->lockRecord(*m_def, rowId, &lockError))
        return fail(lockError, error);
    if (!fetch(f, &fresh)) {
        m_openStore->unlockRecord(*m_def, rowId);
        return fail(m_lastError, error);
    }
    if (fresh.empty()) {
        m_openStore->unlockRecord(*m_def, rowId);
        return fail(QString::fromUtf8(kChangedByOther), error);
    }
    m_rows[size_t(m_current)] = fresh.front();
    m_edit = fresh.front();
    m_dirty.assign(m_def->fields.size(), false);
    m_state = State::Edit;
    return true;
}

bool Table::postUpdate(QString *error)
{
    // Only the changed fields, and only if nobody changed the record since edit().
    QStringList fields;
    QVariantList binds;
    for (int i = 0; i < m_def->fields.size(); ++i) {
        if (!m_dirty[size_t(i)])
            continue;
        const FieldDef &f = m_def->fields[i];
        if (!m_plan->present[size_t(i)])
            return fail(tr8("Svið %1 vantar í töflu %2.").arg(f.name, m_def->fileName), error);
        fields << f.name;
        binds << m_edit.values[i];
    }
    if (fields.isEmpty()) {
        cancel();
        return true;
    }
    binds << m_edit.values[rowIdPos()] << m_edit.values[versionPos()];
    QString err;
    QSqlQuery *q = m_openStore->prepared(updateSql(m_openStore->dialect(), *m_def, m_plan->rowIdName, fields), &err);
    if (!q)
        return fail(err, error);
    for (int i = 0; i < binds.size(); ++i)
        q->bindValue(i, binds[i]);
    if (!q->exec()) {
        err = m_openStore->describe(q->lastError());
        q->finish();
        return fail(err, error);
    }
    const int changed = q->numRowsAffected();
    q->finish();
    if (changed != 1)
        return fail(QString::fromUtf8(kChangedByOther), error);
    Row r = m_edit;
    r.values[versionPos()] = m_edit.values[versionPos()].toLongLong() + 1;
    for (int i = 0; i < m_def->fields.size(); ++i)
        if (m_def->fields[i].type == FieldType::Blob && !(r.loaded.size() > size_t(i) && r.loaded[size_t(i)]))
            r.values[i] = QVariant();
    cancel();
    if (m_current >= 0 && m_current < int(m_rows.size()))
        m_rows[size_t(m_current)] = std::move(r);
    return true;
}

} // namespace glimra
