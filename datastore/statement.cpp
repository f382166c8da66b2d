// The engine's statements through the Qt driver: the server engine's way (its driver speaks the
// server's protocol); SQLite has its own (statement_sqlite.cpp).
#include "datastore/statement.h"

#include <QSqlQuery>

namespace glimra {

namespace {

// Both engines share this interface. This class is the one used for the server: every call passes
// straight to one QSqlQuery kept for the statement's whole life.
class DriverStatement final : public EngineStatement {
public:
    // Forward-only, so the driver may drop rows already read; each run is read once, front to
    // back.
    explicit DriverStatement(const QSqlDatabase &db) : m_q(db) { m_q.setForwardOnly(true); }
    bool prepare(const QString &sql) { return m_q.prepare(sql); }

    void bind(int pos, const QVariant &value) override { m_q.bindValue(pos, value); }
    bool exec() override { return m_q.exec(); }
    bool next() override { return m_q.next(); }
    // The kinds are not used: each cell takes whatever type the driver's value has for that
    // column.
    void readRow(const SlotKind *, int n, QVariant *cells) override
    {
        for (int i = 0; i < n; ++i)
            cells[i] = m_q.value(i);
    }
    qint64 readInt64(int column) override { return m_q.value(column).toLongLong(); }
    int rowsAffected() override { return m_q.numRowsAffected(); }
    qint64 lastInsertId() override { return m_q.lastInsertId().toLongLong(); }
    void finish() override { m_q.finish(); }
    QSqlError lastError() const override { return m_q.lastError(); }

private:
    QSqlQuery m_q;
};

} // namespace

// Preparation fails before the statement is returned. The query's error then goes to *error when
// given, and the caller gets nullptr.
std::unique_ptr<EngineStatement> prepareDriverStatement(const QSqlDatabase &db, const QString &sql, QSqlError *error)
{
    auto s = std::make_unique<DriverStatement>(db);
    if (!s->prepare(sql)) {
        if (error)
            *error = s->lastError();
        return nullptr;
    }
    return s;
}

} // namespace glimra
