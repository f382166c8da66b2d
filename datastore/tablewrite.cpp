// Table writes of one record: setting fields of the record under edit or insert, posting it
// (insert in tableinsert.cpp, update in tableupdate.cpp), cancelling, deleting, emptying the
// table, and blobs to and from files.
#include "datastore/table.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace glimra {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

bool Table::writable(QString *error)
{
    if (!isOpen())
        return fail(tr8("Taflan %1 er ekki opin.").arg(tableName()), error);
    if (m_readOnly || m_openStore->readOnly())
        return fail(tr8("Taflan %1 er opin til lestrar eingöngu.").arg(tableName()), error);
    return true;
}

bool Table::setValue(const QString &field, const QVariant &value, QString *error)
{
    if (m_state != State::Edit && m_state != State::Insert)
        return fail(tr8("Færslan er ekki í breytingu."), error);
    const int i = fieldPos(field);
    if (i < 0) {
        unknownField(field);
        m_writeFault = m_lastError;
        return fail(m_writeFault, error);
    }
    m_edit.values[i] = storedValue(m_def->fields[i], value, false);
    if (m_edit.loaded.size() <= size_t(i))
        m_edit.loaded.resize(size_t(i) + 1, false);
    m_edit.loaded[size_t(i)] = true;
    m_dirty[size_t(i)] = true;
    return true;
}

void Table::cancel()
{
    m_writeFault.clear();
    if (m_state == State::Edit && m_openStore)
        m_openStore->unlockRecord(*m_def, m_edit.values.value(rowIdPos()).toLongLong());
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
    m_edit = Row();
    m_dirty.clear();
}

bool Table::post(QString *error)
{
    if (!m_writeFault.isEmpty() && (m_state == State::Insert || m_state == State::Edit))
        return fail(m_writeFault, error); // a value the caller meant the record to have is missing
    if (m_state == State::Insert)
        return postInsert(error);
    if (m_state == State::Edit)
        return postUpdate(error);
    return true;
}

bool Table::deleteRecord(QString *error)
{
    settle();
    if (!writable(error))
        return false;
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    cancel();
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return fail(tr8("Engin færsla til að eyða."), error);
    const Row row = m_rows[size_t(m_current)];
    QString err;
    QSqlQuery *q = m_openStore->prepared(deleteSql(m_openStore->dialect(), *m_def, m_plan->rowIdName), &err);
    if (!q)
        return fail(err, error);
    q->bindValue(0, cellOf(row, rowIdPos()));
    q->bindValue(1, cellOf(row, versionPos()));
    if (!q->exec()) {
        err = m_openStore->describe(q->lastError());
        q->finish();
        return fail(err, error);
    }
    const int changed = q->numRowsAffected();
    q->finish();
    if (changed != 1)
        return fail(QString::fromUtf8(kChangedByOther), error);
    // Move to the record after the deleted one (or the last one).
    m_rows.erase(m_rows.begin() + m_current);
    if (m_current < int(m_rows.size()))
        return true;
    const QVariantList key = keyOf(row);
    std::vector<Row> rows;
    Fetch f;
    f.query.after = &key;
    f.limit = m_firstPage;
    if (!fetch(f, &rows))
        return true; // deleted; the record after it could not be read (failed() says why)
    if (!rows.empty()) {
        setWindow(std::move(rows), false, false, 0);
        return true;
    }
    last();
    return true;
}

bool Table::emptyTable(QString *error)
{
    if (!m_def)
        return fail(m_lastError, error);
    Store *s = store();
    if (!s)
        return fail(tr8("Gagnasafnið %1 er ekki skilgreint.").arg(m_alias), error);
    if (m_readOnly || s->readOnly())
        return fail(tr8("Taflan %1 er opin til lestrar eingöngu.").arg(tableName()), error);
    QString err;
    if (!s->exec(QStringLiteral("DELETE FROM ") + s->dialect().quoteName(m_def->sqlName()), {}, &err))
        return fail(err, error);
    if (isOpen()) {
        cancel();
        clearWindow();
    }
    return true;
}

bool Table::saveBlobToFile(const QString &field, const QString &path, QString *error)
{
    const int i = m_def ? fieldPos(field) : -1;
    if (i < 0) {
        unknownField(field);
        return fail(m_lastError, error);
    }
    if (!currentRow())
        return fail(
            tr8("Engin færsla er valin; skráin %1 var ekki skrifuð.").arg(QDir::toNativeSeparators(path)), error);
    startRead();
    const QByteArray data = value(field).toByteArray();
    if (m_failed)
        return fail(m_lastError, error); // the blob could not be read
    // Written under a temporary name and put in place whole: a kill leaves the old file or the new.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        return fail(tr8("Gat ekki skrifað skrána %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()), error);
    return true;
}

bool Table::loadBlobFromFile(const QString &field, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(tr8("Gat ekki lesið skrána %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()), error);
    return setValue(field, f.readAll(), error);
}

} // namespace glimra
