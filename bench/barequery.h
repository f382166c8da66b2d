#pragma once
// The bare side of the benchmarks on SQLite: statements straight on the store's connection
// through the SQLite library, with nothing of the engine or the Qt driver between them (no
// result cache, no QVariant per value). Each value is read into the type the program uses
// (QString for text, whole numbers as integers), so the bare side gives the same result as the
// engine with the least work that can give it.
#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace bare {

inline sqlite3 *handle(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

// One prepared statement, kept for the whole benchmark.
class Stmt {
public:
    Stmt(sqlite3 *db, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (!db
            || sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_s, nullptr)
                != SQLITE_OK) {
            m_error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no SQLite connection");
            m_s = nullptr;
        }
    }
    ~Stmt() { sqlite3_finalize(m_s); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    bool ok() const { return m_s != nullptr; }
    QString error() const { return m_error; }

    Stmt &bind(int i, qint64 v)
    {
        sqlite3_bind_int64(m_s, i, v);
        return *this;
    }
    Stmt &bind(int i, int v) { return bind(i, qint64(v)); }
    Stmt &bind(int i, const QString &v)
    {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(m_s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &bind(int i, const QByteArray &v)
    {
        sqlite3_bind_blob(m_s, i, v.isNull() ? "" : v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }

    // The next row; false at the end (and on an error: failed() then says so).
    bool step()
    {
        m_rc = sqlite3_step(m_s);
        return m_rc == SQLITE_ROW;
    }
    // Runs a statement that gives no rows (or only the first); true when it ran.
    bool run()
    {
        m_rc = sqlite3_step(m_s);
        const bool ran = m_rc == SQLITE_DONE || m_rc == SQLITE_ROW;
        sqlite3_reset(m_s);
        return ran;
    }
    bool failed() const { return m_rc != SQLITE_ROW && m_rc != SQLITE_DONE; }
    void reset() { sqlite3_reset(m_s); }

    int columns() const { return sqlite3_column_count(m_s); }
    int type(int c) const { return sqlite3_column_type(m_s, c); }
    qint64 integer(int c) const { return sqlite3_column_int64(m_s, c); }
    double real(int c) const { return sqlite3_column_double(m_s, c); }
    QString text(int c) const
    {
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(m_s, c)), sqlite3_column_bytes(m_s, c));
    }
    QByteArray bytes(int c) const
    {
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_s, c)), sqlite3_column_bytes(m_s, c));
    }

private:
    sqlite3_stmt *m_s = nullptr;
    QString m_error;
    int m_rc = SQLITE_OK;
};

// A value of any column in the form its storage class gives: the full scan's "every field".
struct AnyValue {
    qint64 i = 0;
    double d = 0;
    QString s;
    QByteArray b;
};
inline void readAny(const Stmt &q, int c, AnyValue *v)
{
    switch (q.type(c)) {
    case SQLITE_INTEGER:
        v->i = q.integer(c);
        break;
    case SQLITE_FLOAT:
        v->d = q.real(c);
        break;
    case SQLITE_TEXT:
        v->s = q.text(c);
        break;
    case SQLITE_BLOB:
        v->b = q.bytes(c);
        break;
    default:
        v->s = QString();
        break;
    }
}

} // namespace bare
