// The engine's statements on SQLite, straight on the library through the connection the Qt
// driver opened: values bound as the driver binds them (text as UTF-8, the store's own
// encoding, so that a comparison never converts it), and each column read into its slot in the
// catalogue's type without the driver's row cache between.
#include "datastore/statement.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QVarLengthArray>

#include <sqlite3.h>

namespace glimra {

namespace {

// Gets the library handle out of the driver's handle variant. It is nullptr when there is no
// driver or the handle is not an sqlite3 pointer, and prepareSqliteStatement then falls back to
// the driver's statement.
sqlite3 *connectionOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

// A value as SQLite keeps it, in the form the Qt driver gives it (its storage class decides).
QVariant stored(sqlite3_stmt *s, int c)
{
    // Used for SlotKind::Any and for any column whose storage class differs from its slot's kind.
    // The cell then holds the storage class's own type.
    switch (sqlite3_column_type(s, c)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(s, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, c));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c)));
    // NULL becomes a null QString, not an invalid QVariant, so readers see it as a null text.
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    // The remaining class is SQLITE_TEXT, read as UTF-8 with its byte length.
    default:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c)));
    }
}

class SqliteStatement final : public EngineStatement {
public:
    // m_texts gets one buffer per parameter mark, sized from the prepared statement's parameter
    // count; bind() checks positions against that size.
    SqliteStatement(sqlite3 *db, sqlite3_stmt *s) : m_db(db), m_s(s), m_texts(sqlite3_bind_parameter_count(s)) {}
    ~SqliteStatement() override { sqlite3_finalize(m_s); }

    void bind(int pos, const QVariant &v) override
    {
        // Marks count from 0 here but from 1 in SQLite: mark 0 binds parameter 1.
        const int i = pos + 1;
        if (pos < 0 || pos >= m_texts.size())
            return; // SQLite refuses it at exec: "bind or column index out of range"
        int rc = SQLITE_OK;
        // An invalid or null variant of any type binds NULL.
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_s, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::QString: {
                const QString &s = *static_cast<const QString *>(v.constData());
                if (s.isNull()) {
                    rc = sqlite3_bind_null(m_s, i);
                } else {
                    // Kept until the next run: bound without a copy.
                    m_texts[pos] = s.toUtf8();
                    rc = sqlite3_bind_text(m_s, i, m_texts[pos].constData(), int(m_texts[pos].size()), SQLITE_STATIC);
                }
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
                if (b.isNull()) {
                    rc = sqlite3_bind_null(m_s, i);
                } else {
                    // Blobs share the per-mark buffer with texts. The assignment keeps the bytes
                    // alive through the QByteArray held in the slot, so they can be bound without
                    // a copy.
                    m_texts[pos] = b;
                    rc = sqlite3_bind_blob(m_s, i, m_texts[pos].constData(), int(m_texts[pos].size()), SQLITE_STATIC);
                }
                break;
            }
            // Types that fit in 32 bits bind as int.
            case QMetaType::Int:
            case QMetaType::Bool:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::UChar:
            case QMetaType::SChar:
                rc = sqlite3_bind_int(m_s, i, v.toInt());
                break;
            // UInt goes with the 64-bit types because a value such as 3000000000 would not fit an
            // int.
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(m_s, i, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_s, i, v.toDouble());
                break;
            // Any other type binds its toString() text as UTF-8, kept in the mark's buffer like a
            // string.
            default:
                m_texts[pos] = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_s, i, m_texts[pos].constData(), int(m_texts[pos].size()), SQLITE_STATIC);
                break;
            }
        }
        // Only the first failing bind's code is kept. exec() reports it and clears it without
        // stepping, so no run starts with a value missing.
        if (rc != SQLITE_OK && m_bindError == SQLITE_OK)
            m_bindError = rc;
    }

    // exec() steps once. A query's first row then waits for next(). A statement that gives no row
    // ends at SQLITE_DONE and is reset at once; bindings survive a reset.
    bool exec() override
    {
        m_rowPending = false;
        m_done = true;
        m_error = QSqlError();
        if (m_bindError != SQLITE_OK) {
            const int rc = m_bindError;
            // Cleared so that the next run, after binding anew, is not refused again.
            m_bindError = SQLITE_OK;
            return fail(rc, "Unable to bind parameters");
        }
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW) {
            m_rowPending = true;
            m_done = false;
            return true;
        }
        if (rc == SQLITE_DONE) {
            // Read at DONE, before anything else runs on the connection, because sqlite3_changes
            // counts the connection's last finished statement.
            m_changes = sqlite3_changes(m_db);
            sqlite3_reset(m_s);
            return true;
        }
        fail(rc, "Unable to execute statement");
        // Reset after a failure too, so the kept statement can run again without being prepared
        // anew.
        sqlite3_reset(m_s); // ready for the next run
        return false;
    }

    // The first call after exec() hands over the row exec() already stepped onto. Later calls
    // step. At the end or on an error it resets and keeps answering false until the next exec().
    bool next() override
    {
        if (m_rowPending) {
            m_rowPending = false;
            return true;
        }
        if (m_done)
            return false;
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return true;
        m_done = true;
        if (rc != SQLITE_DONE)
            fail(rc, "Unable to fetch row");
        sqlite3_reset(m_s);
        return false;
    }

    // A column is read straight in its slot's type only when its storage class matches that type;
    // otherwise stored() gives it as kept. For example, an Int32 slot whose column holds the text
    // '12' gets the QString "12".
    void readRow(const SlotKind *kinds, int n, QVariant *cells) override
    {
        for (int c = 0; c < n; ++c) {
            const int type = sqlite3_column_type(m_s, c);
            QVariant &slot = cells[c];
            switch (kinds[c]) {
            case SlotKind::Int32:
                if (type == SQLITE_INTEGER) {
                    // The 64-bit value is narrowed to int for the Int32 slot.
                    slot = QVariant(int(sqlite3_column_int64(m_s, c)));
                    continue;
                }
                break;
            case SlotKind::Int64:
                if (type == SQLITE_INTEGER) {
                    slot = QVariant(qint64(sqlite3_column_int64(m_s, c)));
                    continue;
                }
                break;
            case SlotKind::Real:
                if (type == SQLITE_FLOAT) {
                    slot = QVariant(sqlite3_column_double(m_s, c));
                    continue;
                }
                break;
            case SlotKind::Text:
                if (type == SQLITE_TEXT) {
                    slot = QVariant(QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(m_s, c)), sqlite3_column_bytes(m_s, c)));
                    continue;
                }
                break;
            case SlotKind::Bytes:
                if (type == SQLITE_BLOB) {
                    slot = QVariant(QByteArray(
                        static_cast<const char *>(sqlite3_column_blob(m_s, c)), sqlite3_column_bytes(m_s, c)));
                    continue;
                }
                break;
            case SlotKind::Any:
                break;
            }
            slot = stored(m_s, c);
        }
    }

    // SQLite converts whatever the column holds to a 64-bit integer; NULL gives 0.
    qint64 readInt64(int column) override { return sqlite3_column_int64(m_s, column); }
    // The count comes from the last run that reached SQLITE_DONE. A query still being read leaves
    // the earlier count in place.
    int rowsAffected() override { return m_changes; }
    qint64 lastInsertId() override { return sqlite3_last_insert_rowid(m_db); }

    // A reset is needed only when a run was left part-way (a row pending or more to step). exec()
    // and next() already reset when they reach the end.
    void finish() override
    {
        if (!m_done || m_rowPending)
            sqlite3_reset(m_s);
        m_done = true;
        m_rowPending = false;
        // The bound texts may go: the next run binds anew.
        for (QByteArray &t : m_texts)
            t.clear();
    }

    QSqlError lastError() const override { return m_error; }

private:
    // Builds the error in the form the Qt SQLite driver uses. For SQLITE_RANGE it takes the code's
    // own text instead of the connection's last message. It returns false so callers can return
    // its result.
    bool fail(int rc, const char *what)
    {
        m_error = QSqlError(QCoreApplication::translate("QSQLiteResult", what),
            QString::fromUtf8(rc == SQLITE_RANGE ? sqlite3_errstr(rc) : sqlite3_errmsg(m_db)),
            QSqlError::StatementError, QString::number(rc));
        return false;
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_s;
    // Eight marks are held without a heap allocation; longer statements grow the array.
    QVarLengthArray<QByteArray, 8> m_texts; // the bound texts and blobs of the run, per mark
    int m_bindError = SQLITE_OK;
    int m_changes = 0;
    bool m_rowPending = false; // exec stepped onto the first row: next() gives it
    // Starts true so that next() before any exec() answers false without stepping.
    bool m_done = true; // no row left to step to
    QSqlError m_error;
};

} // namespace

// Falls back to the driver's statement when the connection is not a Qt SQLite one, or when the
// text holds no statement.
std::unique_ptr<EngineStatement> prepareSqliteStatement(const QSqlDatabase &db, const QString &sql, QSqlError *error)
{
    sqlite3 *h = connectionOf(db);
    if (!h)
        return prepareDriverStatement(db, sql, error);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *s = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and run many times,
    // matching the per-connection cache in Store::statement.
    const int rc = sqlite3_prepare_v3(h, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to execute statement"),
                QString::fromUtf8(sqlite3_errmsg(h)), QSqlError::StatementError, QString::number(rc));
        // s is normally null after a failed prepare, and finalizing a null statement does nothing.
        sqlite3_finalize(s);
        return nullptr;
    }
    // A successful prepare with no statement means the text held only white space or comments.
    if (!s) {
        // Only a comment or white space: nothing to run. The driver's statement reports it.
        return prepareDriverStatement(db, sql, error);
    }
    return std::make_unique<SqliteStatement>(h, s);
}

} // namespace glimra
