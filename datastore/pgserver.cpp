// Server addresses, connections and databases of the PostgreSQL store, and the parts of Store
// that only a server engine needs: BEGIN/COMMIT through the driver, record locks and their release.
#include "datastore/pgserver.h"

#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <atomic>
#include <mutex>

namespace glimra {

// The message that lockRecord reports when the record's lock is already held by another session.
const char *const kRecordHeldByOther
    = "Færslan er í breytingu á annarri vinnustöð. Reyndu aftur þegar hún hefur verið vistuð þar.";

namespace {

QString tr8(const char *s) { return QString::fromUtf8(s); }

// The mutex serialises replacing the password provider and calling it. The counter gives every
// connection this process opens a distinct name.
std::mutex g_providerMutex;
ServerPasswordProvider g_provider;
std::atomic<int> g_serverConnections { 0 };

// The only query keys parseServerAddress accepts, compared after lower-casing; any other key is
// rejected with a message.
const QStringList &knownOptions()
{
    static const QStringList keys = { QStringLiteral("sslmode"), QStringLiteral("sslrootcert"),
        QStringLiteral("sslcert"), QStringLiteral("sslkey"), QStringLiteral("passfile"),
        QStringLiteral("connect_timeout"), QStringLiteral("application_name") };
    return keys;
}

// A value in a libpq connection string: in single quotes, with \ and ' escaped.
QString connQuote(const QString &v)
{
    // Backslash is escaped first so that the backslashes added for quotes are not doubled. For
    // example, O'Br\x becomes 'O\'Br\\x'.
    QString s = v;
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString quoteIdent(const QString &name)
{
    // Embedded double quotes are doubled, so my"db becomes "my""db", which is safe to splice into
    // CREATE and DROP DATABASE.
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The table's key for record locks: FNV-1a of its SQL name in lower case (the same on every
// workstation and every run).
int tableLockKey(const TableDef &def)
{
    quint32 h = 2166136261u;
    for (const char c : def.sqlName().toLower().toUtf8()) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return int(h);
}

qint64 recordKey(const TableDef &def, qint64 rowId)
{
    // The table hash is cast to quint32 first, so a negative int does not sign-extend over the
    // high half. The row id keeps only its low 32 bits. For example, a hash of 0x1234ABCD and row
    // 7 give 0x1234ABCD00000007.
    return (qint64(quint32(tableLockKey(def))) << 32) | quint32(rowId);
}

} // namespace

// ---- Addresses -------------------------------------------------------------------------
QString ServerAddress::display() const
{
    // Rebuilds the address from its parsed parts. ServerAddress has no password field, so the
    // result never carries one; it serves as the store's location path and in messages.
    QUrl u;
    u.setScheme(QStringLiteral("postgresql"));
    if (!user.isEmpty())
        u.setUserName(user);
    u.setHost(host);
    u.setPort(port);
    u.setPath(QLatin1Char('/') + database);
    if (!options.isEmpty()) {
        QUrlQuery q;
        for (auto it = options.constBegin(); it != options.constEnd(); ++it)
            q.addQueryItem(it.key(), it.value());
        u.setQuery(q);
    }
    return u.toString();
}

ServerAddress ServerAddress::withDatabase(const QString &name) const
{
    // A copy that differs only in its database; MaintenanceConnection uses it to reach postgres or
    // template1 on the same server.
    ServerAddress a = *this;
    a.database = name;
    return a;
}

bool isServerAddress(const QString &setting)
{
    // Only the two scheme prefixes count, in any case, after trimming; every other setting is
    // treated as a folder.
    const QString s = setting.trimmed();
    return s.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || s.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

bool parseServerAddress(const QString &text, ServerAddress *out, QString *error)
{
    auto fail = [&](const QString &m) {
        if (error)
            *error = m;
        return false;
    };
    const QString s = text.trimmed();
    if (!isServerAddress(s))
        return fail(tr8("Slóð gagnagrunnsþjóns á að byrja á postgresql://"));
    // In strict mode, malformed text makes the URL invalid instead of being silently repaired.
    const QUrl u(s, QUrl::StrictMode);
    // Never repeat the text itself in a message: it may hold a password.
    if (!u.isValid())
        return fail(tr8("Slóð gagnagrunnsþjónsins er ógild. Hún á að vera á forminu "
                        "postgresql://notandi@vél:gátt/gagnagrunnur"));
    // A colon in the user info means a password part is present, even an empty one.
    if (u.userInfo().contains(QLatin1Char(':')))
        return fail(tr8("Lykilorð á ekki heima í slóð gagnagrunnsins, því þá stæði það óvarið í stillingaskránni. "
                        "Taktu það úr slóðinni og settu það í lykilorðaskrá PostgreSQL (pgpass) á vinnustöðinni."));
    ServerAddress a;
    a.host = u.host();
    if (a.host.isEmpty())
        return fail(tr8("Í slóð gagnagrunnsþjónsins vantar nafn eða vistfang þjónsins."));
    // The port defaults to 5432 when none is given.
    a.port = u.port(5432);
    if (a.port < 1 || a.port > 65535)
        return fail(tr8("Gátt gagnagrunnsþjónsins er ógild."));
    a.user = u.userName(QUrl::FullyDecoded);
    // The decoded path must be exactly one segment. For example, /clinic gives clinic, while / and
    // /a/b are refused.
    QString path = u.path(QUrl::FullyDecoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty() || path.contains(QLatin1Char('/')))
        return fail(
            tr8("Í slóð gagnagrunnsþjónsins vantar nafn gagnagrunnsins (postgresql://notandi@vél:gátt/gagnagrunnur)."));
    a.database = path;
    if (u.hasFragment())
        return fail(tr8("Slóð gagnagrunnsþjónsins má ekki enda á #."));
    const QUrlQuery query(u);
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        const QString key = item.first.toLower();
        const QString value = item.second;
        if (key == QLatin1String("password"))
            return fail(tr8("Lykilorð á ekki heima í slóð gagnagrunnsins, því þá stæði það óvarið í stillingaskránni. "
                            "Taktu það úr slóðinni og settu það í lykilorðaskrá PostgreSQL (pgpass) á vinnustöðinni."));
        if (!knownOptions().contains(key))
            return fail(tr8("Óþekktur valkostur í slóð gagnagrunnsþjónsins: %1").arg(key.left(40)));
        // A value must be non-empty and free of control characters and semicolons; a semicolon
        // would split it in the option string that openServerConnection joins with ';'.
        bool clean = !value.isEmpty();
        for (const QChar c : value)
            if (c.unicode() < 0x20 || c == QLatin1Char(';'))
                clean = false;
        if (!clean)
            return fail(tr8("Ógilt gildi valkostsins %1 í slóð gagnagrunnsþjónsins.").arg(key));
        if (key == QLatin1String("sslmode")
            && !QStringList { QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full") }
                    .contains(value))
            return fail(tr8("Ógilt gildi valkostsins sslmode í slóð gagnagrunnsþjónsins."));
        if (key == QLatin1String("connect_timeout")) {
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok || n < 0 || n > 3600)
                return fail(tr8("Ógilt gildi valkostsins connect_timeout í slóð gagnagrunnsþjónsins."));
        }
        // Keys are stored lower-cased, so a repeated key keeps only its last value.
        a.options.insert(key, value);
    }
    *out = a;
    return true;
}

StoreLocation storeLocationFor(const QString &setting, Folder which)
{
    // Only the data folder can live on a server; the local folder is always a file folder.
    if (which == Folder::Data && isServerAddress(setting)) {
        StoreLocation l;
        l.backend = Backend::PostgreSQL;
        ServerAddress a;
        if (parseServerAddress(setting, &a, nullptr)) {
            l.path = a.display();
        } else {
            // Kept so that opening reports why it is refused, but never with a password in it.
            QUrl u(setting.trimmed());
            // An unparsable address keeps its text for the later refusal message, but any
            // password, in the user info or in the query, is replaced by ***.
            if (u.isValid() && u.userInfo().contains(QLatin1Char(':')))
                u.setPassword(QStringLiteral("***"));
            QUrlQuery q(u);
            if (q.hasQueryItem(QStringLiteral("password"))) {
                q.removeAllQueryItems(QStringLiteral("password"));
                q.addQueryItem(QStringLiteral("password"), QStringLiteral("***"));
                u.setQuery(q);
            }
            l.path = u.isValid() ? u.toString() : QStringLiteral("postgresql://?");
        }
        return l;
    }
    return StoreLocation::sqliteFolder(setting, which);
}

void setServerPasswordProvider(ServerPasswordProvider provider)
{
    std::lock_guard<std::mutex> lock(g_providerMutex);
    g_provider = std::move(provider);
}

bool openServerConnection(const ServerAddress &a, const QString &connectionName, QString *error)
{
    // Each connection is registered under its own name; the handle is invalid when the QPSQL
    // driver is not installed.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    if (!db.isValid()) {
        if (error)
            *error = tr8("PostgreSQL-rekill Qt (QPSQL) er ekki uppsettur á þessari vinnustöð.");
        return false;
    }
    db.setHostName(a.host);
    db.setPort(a.port);
    if (!a.user.isEmpty())
        db.setUserName(a.user);
    db.setDatabaseName(a.database);
    // The provider is asked under the lock. With no provider or an empty answer, no password is
    // set and libpq looks for one on its own, for instance in the password file the hint below
    // mentions.
    QString password;
    {
        std::lock_guard<std::mutex> lock(g_providerMutex);
        if (g_provider)
            password = g_provider(a);
    }
    if (!password.isEmpty())
        db.setPassword(password);
    // A 10-second connect timeout and the application name are added unless the address sets them.
    QMap<QString, QString> opts = a.options;
    if (!opts.contains(QStringLiteral("connect_timeout")))
        opts.insert(QStringLiteral("connect_timeout"), QStringLiteral("10"));
    if (!opts.contains(QStringLiteral("application_name")))
        opts.insert(QStringLiteral("application_name"), QStringLiteral("Glimra"));
    QStringList parts;
    for (auto it = opts.constBegin(); it != opts.constEnd(); ++it)
        parts << it.key() + QLatin1Char('=') + connQuote(it.value());
    db.setConnectOptions(parts.join(QLatin1Char(';')));
    const bool ok = db.open();
    db.setPassword(QString()); // not kept in memory longer than the connecting
    if (!ok) {
        const QSqlError e = db.lastError();
        // The server's own text is preferred; the hint about the password file is added only when
        // that text points at a missing or rejected password.
        QString why = e.databaseText().trimmed();
        if (why.isEmpty())
            why = e.text().trimmed();
        QString hint;
        if (why.contains(QLatin1String("no password supplied"))
            || why.contains(QLatin1String("password authentication failed")))
            hint = tr8("\r\nLykilorð notandans á að vera í lykilorðaskrá PostgreSQL (pgpass) á þessari vinnustöð.");
        if (error)
            *error = tr8("Gat ekki tengst gagnagrunnsþjóninum %1:\r\n%2%3").arg(a.display(), why, hint);
        return false;
    }
    return true;
}

namespace {
// A short-lived connection to the server's maintenance database.
class MaintenanceConnection {
public:
    // Tries the postgres database first and template1 second; when both fail, the error is the
    // second attempt's.
    MaintenanceConnection(const ServerAddress &a, QString *error)
        : m_name(QStringLiteral("glimra-pg-admin-%1").arg(++g_serverConnections))
    {
        m_ok = openServerConnection(a.withDatabase(QStringLiteral("postgres")), m_name, error);
        if (!m_ok)
            m_ok = openServerConnection(a.withDatabase(QStringLiteral("template1")), m_name, error);
    }
    // The inner block releases the QSqlDatabase handle before removeDatabase, which Qt expects to
    // be called with no handle to that connection still alive.
    ~MaintenanceConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    // Fetches the registered connection without opening it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_ok = false;
};
} // namespace

// Returns false only when the check itself could not run; otherwise *exists is set from whether
// pg_database returned a row.
bool serverDatabaseExists(const ServerAddress &a, bool *exists, QString *error)
{
    MaintenanceConnection m(a, error);
    if (!m.ok())
        return false;
    QSqlQuery q(m.db());
    q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
    q.addBindValue(a.database);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text().trimmed();
        return false;
    }
    *exists = q.next();
    return true;
}

// Returns true at once when the database already exists, so repeating the call is harmless.
bool createServerDatabase(const ServerAddress &a, QString *error)
{
    bool exists = false;
    if (!serverDatabaseExists(a, &exists, error))
        return false;
    if (exists)
        return true;
    MaintenanceConnection m(a, error);
    if (!m.ok())
        return false;
    QSqlQuery q(m.db());
    // The name is an identifier, quoted; the text columns carry the Icelandic order themselves,
    // so the database's own locale need only be one every server has.
    if (!q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                    .arg(quoteIdent(a.database)))) {
        // Another workstation may have made it at the same moment.
        bool now = false;
        QString ignored;
        if (serverDatabaseExists(a, &now, &ignored) && now)
            return true;
        if (error)
            *error = tr8("Gat ekki búið til gagnagrunninn %1 á þjóninum: %2")
                         .arg(a.database, q.lastError().text().trimmed());
        return false;
    }
    return true;
}

// Runs from the maintenance database, since a database cannot be dropped over its own connection.
// WITH (FORCE) ends other sessions still connected to it, and IF EXISTS makes a missing database a
// success.
bool dropServerDatabase(const ServerAddress &a, QString *error)
{
    MaintenanceConnection m(a, error);
    if (!m.ok())
        return false;
    QSqlQuery q(m.db());
    if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoteIdent(a.database)))) {
        if (error)
            *error = q.lastError().text().trimmed();
        return false;
    }
    return true;
}

// Refuses a database that already holds any data table. Otherwise it creates every table and the
// puniq seed row (1, 0) in one exclusive unit, which is committed as a whole or rolled back.
bool createServerStore(const QString &address, QString *error)
{
    std::unique_ptr<Store> s
        = Store::open(storeLocationFor(address, Folder::Data), Folder::Data, Store::OpenMode::Create, error);
    if (!s)
        return false;
    for (const TableDef *def : tablesOf(Folder::Data)) {
        if (s->hasTable(def->fileName)) {
            if (error)
                *error
                    = tr8("Gagnagrunnurinn %1 geymir þegar gögn stofu; honum er ekki breytt.").arg(s->location().path);
            return false;
        }
    }
    bool ok = s->begin(true, error) == Store::BeginResult::Ok && s->createMissingTables(error);
    if (ok) {
        const SqlDialect &d = s->dialect();
        const TableDef *p = findTable(QStringLiteral("puniq.db"));
        ok = s->exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (1, 0)")
                         .arg(d.quoteName(p->sqlName()), d.quoteName(QStringLiteral("punique")),
                             d.quoteName(QStringLiteral("notunr"))),
            {}, error);
    }
    if (ok)
        return s->commit(error);
    s->rollback();
    return false;
}

// ---- Store: the server parts -------------------------------------------------------------
std::unique_ptr<Store> Store::openServer(const StoreLocation &where, Folder folder, OpenMode mode, QString *error)
{
    auto fail = [&](const QString &m) {
        if (error)
            *error = m;
        return std::unique_ptr<Store>();
    };
    if (folder != Folder::Data)
        return fail(tr8("Staðbundna mappan (LOCALDB) er alltaf gagnaskrá á vinnustöðinni, ekki gagnagrunnsþjónn."));
    ServerAddress a;
    QString err;
    if (!parseServerAddress(where.path, &a, &err))
        return fail(err);
    if (mode == OpenMode::Create && !createServerDatabase(a, &err))
        return fail(err);

    std::unique_ptr<Store> s(new Store);
    s->m_dialect = makePostgresDialect();
    s->m_location.backend = Backend::PostgreSQL;
    s->m_location.path = a.display();
    s->m_folder = folder;
    s->m_readOnly = mode == OpenMode::ReadOnly;
    s->m_connection = QStringLiteral("glimra-pg-store-%1").arg(++g_serverConnections);
    if (!openServerConnection(a, s->m_connection, &err))
        return fail(err);
    QSqlDatabase db = s->database();
    // Marks every later transaction of this session as read-only, so the server itself refuses
    // writes.
    if (s->m_readOnly) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")))
            return fail(tr8("Gat ekki opnað gagnagrunninn %1: %2").arg(a.display(), q.lastError().text().trimmed()));
    }
    if (!s->m_dialect->prepareConnection(db, s->m_busyTimeoutMs, &err))
        return fail(tr8("Gat ekki opnað gagnagrunninn %1: %2").arg(a.display(), err));
    return s;
}

// Pending statements are finished before BEGIN. The dialect's afterBegin statements then run
// inside the unit, and a failure in any of them rolls the unit back. A lock held by another
// session is reported as HeldByOther rather than Failed, and m_inTransaction is set only once all
// of them succeed.
Store::BeginResult Store::beginOnDriver(bool exclusive, QString *error)
{
    QSqlDatabase db = database();
    finishStatements();
    if (!db.transaction()) {
        const QSqlError e = db.lastError();
        if (error)
            *error = describe(e);
        return m_dialect->isHeldByOther(e) ? BeginResult::HeldByOther : BeginResult::Failed;
    }
    for (const QString &sql : m_dialect->afterBegin(exclusive)) {
        QSqlQuery *q = prepared(sql, error);
        if (!q) {
            db.rollback();
            return BeginResult::Failed;
        }
        if (!q->exec()) {
            const QSqlError e = q->lastError();
            q->finish();
            db.rollback();
            if (error)
                *error = describe(e);
            return m_dialect->isHeldByOther(e) ? BeginResult::HeldByOther : BeginResult::Failed;
        }
        q->finish();
    }
    m_inTransaction = true;
    return BeginResult::Ok;
}

// m_inTransaction is cleared before the commit, so a failed commit also leaves no unit counted as
// open; the rollback below closes it on the driver.
bool Store::commitOnDriver(QString *error)
{
    finishStatements();
    QSqlDatabase db = database();
    m_inTransaction = false;
    if (db.commit())
        return true;
    const QSqlError e = db.lastError();
    if (error) {
        // The driver reports a unit that the server rolled back (a statement of it had failed)
        // without a server message.
        if (e.nativeErrorCode().isEmpty()
            && e.databaseText().remove(QLatin1Char('(')).remove(QLatin1Char(')')).trimmed().isEmpty())
            *error = tr8("Verkið var ekki vistað: skipun í því mistókst og gagnagrunnsþjónninn afturkallaði það allt.");
        else
            *error = describe(e);
    }
    db.rollback();
    return false;
}

bool Store::lockRecord(const TableDef &def, qint64 rowId, QString *error)
{
    // An empty statement means the dialect has no record locks, and locking always succeeds.
    const QString sql = m_dialect->lockRecord();
    if (sql.isEmpty())
        return true;
    QList<QVariantList> rows;
    if (!exec(sql, { tableLockKey(def), int(quint32(rowId)) }, error, &rows))
        return false;
    // The statement answers with one boolean; no row or false means another session holds the
    // lock.
    if (rows.isEmpty() || !rows.first().value(0).toBool()) {
        if (error)
            *error = QString::fromUtf8(kRecordHeldByOther);
        return false;
    }
    // Locks are counted per record, so a record locked twice stays listed until it is unlocked
    // twice.
    ++m_recordLocks[recordKey(def, rowId)];
    return true;
}

// Does nothing for a record this store has not locked. Each call runs the unlock statement once
// and ignores its error, and the entry is dropped when its count reaches zero.
void Store::unlockRecord(const TableDef &def, qint64 rowId)
{
    const QString sql = m_dialect->unlockRecord();
    if (sql.isEmpty())
        return;
    auto it = m_recordLocks.find(recordKey(def, rowId));
    if (it == m_recordLocks.end())
        return;
    QString err;
    exec(sql, { tableLockKey(def), int(quint32(rowId)) }, &err);
    if (--it.value() <= 0)
        m_recordLocks.erase(it);
}

// Rolls back any open unit first, then runs the dialect's release-all statement, ignoring its
// error, and forgets every counted lock regardless.
void Store::releaseLocks()
{
    rollback();
    const QString sql = m_dialect->releaseLocks();
    if (!sql.isEmpty()) {
        QString err;
        exec(sql, {}, &err);
    }
    m_recordLocks.clear();
}

} // namespace glimra
