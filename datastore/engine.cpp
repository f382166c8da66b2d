/*
 * Reads and writes application tables kept in SQLite files, or handed to a server backend, through
 * Qt SQL, and browses them one window of rows at a time. Store owns one named Qt connection, a
 * cache of prepared statements keyed by their SQL text, and per-table read plans. Session maps
 * alias names to shared Stores. Table resolves its Store when it is opened, takes a TablePlan from
 * it, and pages through records in index order with keyset reads. It edits through a buffer row
 * that is posted with a row-version check, so a change made elsewhere in the meantime is refused
 * rather than overwritten.
 */
#include "datastore/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <atomic>

namespace glimra {

// Message used by edit, post and deleteRecord when the stored record no longer matches the one
// read: it was deleted, or its row version moved on.
const char *const kChangedByOther
    = "Önnur vinnustöð breytti eða eyddi þessari færslu á meðan hún var opin hér. Breytingin var ekki "
      "vistuð; sæktu færsluna aftur og endurtaktu breytinguna.";

namespace {
// Numbers each Store's Qt connection name so that two Stores never share a registered
// QSqlDatabase; it is atomic so Stores opened from different threads still get distinct numbers.
std::atomic<int> g_connectionCounter { 0 };

// The message literals in this file are UTF-8, so they are decoded explicitly rather than through
// the locale.
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// ---- StoreLocation ---------------------------------------------------------------------
QString StoreLocation::storeFileName(Folder which)
{
    // Folder::Data maps to one fixed file name and every other folder to the other, so a folder
    // path alone is enough to locate its store.
    return which == Folder::Data ? QStringLiteral("vorp.sqlite") : QStringLiteral("local.sqlite");
}

StoreLocation StoreLocation::sqliteFolder(const QString &folder, Folder which)
{
    StoreLocation l;
    l.backend = Backend::SQLite;
    // Relative folders are resolved against the current directory here, so the stored path stays
    // valid if the working directory changes later.
    l.path = QDir(folder).absoluteFilePath(storeFileName(which));
    return l;
}

const ColumnInfo *TableMeta::field(const QString &name) const
{
    // Case-insensitive linear search; the pointer refers into fields and stays valid only while
    // this TableMeta is unchanged.
    for (const ColumnInfo &c : fields)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const IndexInfo *TableMeta::index(const QString &name) const
{
    // Same case-insensitive lookup as field(), over the index list.
    for (const IndexInfo &i : indexes)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

// ---- Store -----------------------------------------------------------------------------
std::unique_ptr<Store> Store::open(const StoreLocation &where, Folder folder, OpenMode mode, QString *error)
{
    // Writes the message to error when a pointer was given and returns an empty pointer, so each
    // check below can fail in one line.
    auto fail = [&](const QString &m) {
        if (error)
            *error = m;
        return std::unique_ptr<Store>();
    };
    // A server location skips every file check below; openServer does its own work.
    if (where.backend == Backend::PostgreSQL)
        return openServer(where, folder, mode, error);
    const QFileInfo fi(where.path);
    // ReadOnly and plain opening need an existing file; only Create may name a file that does not
    // exist yet.
    if (mode != OpenMode::Create && !fi.exists())
        return fail(tr8("Gagnaskráin %1 finnst ekki.").arg(QDir::toNativeSeparators(where.path)));
    if (!fi.absoluteDir().exists())
        return fail(tr8("Mappan %1 finnst ekki.").arg(QDir::toNativeSeparators(fi.absolutePath())));
    // An existing file must carry the 16-byte SQLite header. A zero-length file is let through,
    // since SQLite treats it as a new, empty database.
    if (fi.exists()) {
        if (fi.isDir())
            return fail(tr8("%1 er mappa, ekki gagnaskrá.").arg(QDir::toNativeSeparators(where.path)));
        QFile f(where.path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(
                tr8("Gat ekki lesið gagnaskrána %1: %2").arg(QDir::toNativeSeparators(where.path), f.errorString()));
        const QByteArray head = f.read(16);
        if (!head.isEmpty() && head != QByteArray("SQLite format 3\0", 16))
            return fail(tr8("Skráin %1 er ekki gagnaskrá Vorp (hún er ekki SQLite-gagnagrunnur).")
                            .arg(QDir::toNativeSeparators(where.path)));
    }

    // m_connection is set before addDatabase, so on any failure below the discarded Store's
    // destructor closes and removes the registered connection.
    std::unique_ptr<Store> s(new Store);
    s->m_dialect = makeSqliteDialect();
    s->m_location = where;
    s->m_folder = folder;
    s->m_readOnly = mode == OpenMode::ReadOnly;
    s->m_connection = QStringLiteral("glimra-store-%1").arg(++g_connectionCounter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(s->m_dialect->driverName(), s->m_connection);
        db.setDatabaseName(where.path);
        // A read-only open is also enforced by the SQLite driver, not only by the m_readOnly
        // checks that Table makes.
        if (s->m_readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            return fail(tr8("Gat ekki opnað gagnaskrána %1: %2")
                            .arg(QDir::toNativeSeparators(where.path), db.lastError().text()));
        QString err;
        // The dialect applies per-connection settings (such as the busy timeout from
        // m_busyTimeoutMs); a failure here usually means the file is not a usable database.
        if (!s->m_dialect->prepareConnection(db, s->m_busyTimeoutMs, &err))
            return fail(tr8("Gat ekki opnað gagnaskrána %1; hún er skemmd eða ekki gagnaskrá Vorp.\r\nVilla: %2")
                            .arg(QDir::toNativeSeparators(where.path), err));
        QSqlQuery q(db);
        // SQLite opens files lazily, so a damaged or foreign file only shows up when something is
        // read; counting sqlite_master forces that first read now.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next()) {
            const QString why = s->m_dialect->explain(q.lastError());
            return fail(tr8("Gagnaskráin %1 er skemmd eða ekki gagnaskrá Vorp.%2\r\nVilla: %3")
                            .arg(QDir::toNativeSeparators(where.path),
                                why.isEmpty() ? QString() : QLatin1Char(' ') + why, q.lastError().text()));
        }
    }
    // The inner block has ended, so no QSqlDatabase handle to this connection is left on the
    // stack.
    return s;
}

Store::~Store()
{
    // Cached statements must be deleted before the connection is removed, because each one refers
    // to it.
    for (QSqlQuery *q : std::as_const(m_cache))
        delete q;
    m_cache.clear();
    if (!m_connection.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            if (db.isOpen()) {
                // An unfinished transaction is rolled back explicitly before close, rather than
                // left for the driver to settle.
                if (m_inTransaction)
                    QSqlQuery(db).exec(m_dialect->rollbackUnit());
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// The false argument looks up the existing connection without opening it again.
QSqlDatabase Store::database() const { return QSqlDatabase::database(m_connection, false); }

bool Store::hasTable(const QString &tableName)
{
    const TableDef *def = findTable(tableName);
    if (!def)
        return false;
    // A table once found stays (until a schema statement): opening a table asks this each time,
    // which costs a round trip to a server.
    if (m_knownTables.contains(def))
        return true;
    QSqlDatabase db = database();
    // Only positive answers are cached, so a table created later by another connection is still
    // found on the next call.
    const bool found = m_dialect->hasTable(db, *def);
    if (found)
        m_knownTables.insert(def);
    return found;
}

bool Store::metadata(const QString &tableName, TableMeta *out, QString *error)
{
    const TableDef *def = findTable(tableName);
    if (!def) {
        if (error)
            *error = tr8("Taflan %1 er ekki til.").arg(tableName);
        return false;
    }
    QSqlDatabase db = database();
    // Columns and indexes are both read from the live store; the first failure stops and leaves
    // its message in error.
    if (!m_dialect->readColumns(db, *def, &out->fields, error)
        || !m_dialect->readIndexes(db, *def, &out->indexes, error))
        return false;
    // The language is Icelandic only if every text column is Icelandic. For example, two text
    // columns with one Icelandic gives false. A table with no text columns falls back to the
    // definition's flag.
    bool anyText = false, icelandic = true;
    for (const ColumnInfo &c : out->fields) {
        if (c.type == FieldType::Text) {
            anyText = true;
            icelandic = icelandic && c.icelandic;
        }
    }
    out->language = SqlDialect::languageName(anyText ? icelandic : def->icelandic);
    return true;
}

const QSet<QString> &Store::columnsOf(const TableDef &def)
{
    // Keyed by the lower-cased SQL name, and names are stored lower-case, so look-ups ignore case
    // on both sides.
    const QString key = def.sqlName().toLower();
    auto it = m_columns.find(key);
    if (it == m_columns.end()) {
        QSet<QString> names;
        QList<ColumnInfo> cols;
        QSqlDatabase db = database();
        QString err;
        // If the read fails, the empty set is cached, so every field counts as absent until
        // schemaChanged clears the cache.
        if (m_dialect->readColumns(db, def, &cols, &err))
            for (const ColumnInfo &c : cols)
                names.insert(c.name.toLower());
        it = m_columns.insert(key, names);
    }
    return it.value();
}

// The statements and column maps of one table for one read list, worked out once per
// connection (until a schema statement): opening a table is then only a look-up.
std::shared_ptr<const TablePlan> Store::tablePlan(
    const TableDef &def, const QStringList &readFields, const QStringList &keyFields)
{
    // The key fields take part only when there is a read list, because they change the plan only
    // then; every plan of a table with an empty read list is shared.
    const QString key = def.fileName.toLower() + u'\n' + readFields.join(u',').toLower()
        + (readFields.isEmpty() ? QString() : u'\n' + keyFields.join(u',').toLower());
    auto found = m_plans.constFind(key);
    if (found != m_plans.constEnd())
        return found.value();
    const QSet<QString> &have = columnsOf(def);
    const SqlDialect &d = dialect();
    auto p = std::make_shared<TablePlan>();
    // The row id is the table's auto-increment field when it has one, otherwise the store's
    // built-in row id column.
    p->rowIdName = def.autoIncField().isEmpty() ? QString::fromLatin1(kRowIdColumn) : def.autoIncField();
    // Which fields come with every read: all but blobs, or the read list with the primary key
    // and the fields of the order read in (the keyset reads go on from them).
    // A field the store's table lacks reads as empty and is never fetched.
    QSet<QString> wanted;
    for (const QString &f : readFields)
        wanted.insert(f.toLower());
    if (!wanted.isEmpty()) {
        for (const QString &f : def.primaryIndex().fields)
            wanted.insert(f.toLower());
        for (const QString &f : keyFields)
            wanted.insert(f.toLower());
    }
    // Example: fields A Text, B Blob, C Integer, all present, empty read list. Then cols =
    // A,C,rowid,version and selectPos = 0,2,3,4. slotOf = [0,-1,1,2,3] and readMask =
    // [true,false,true].
    p->readMask.assign(def.fields.size(), true);
    p->present.assign(def.fields.size(), false);
    QStringList cols, whole, ins, insAuto;
    for (int i = 0; i < def.fields.size(); ++i) {
        const FieldDef &f = def.fields[i];
        const bool present = have.contains(f.name.toLower());
        const QString name = d.quoteName(f.name);
        // selectWhole keeps one column per field in definition order, with NULL standing in for
        // blobs and absent columns, so whole-record rows can be indexed directly by field
        // position.
        whole << (present && f.type != FieldType::Blob ? name : QStringLiteral("NULL"));
        p->present[size_t(i)] = present;
        if (!present)
            continue;
        // insAuto lists every present column for inserts that supply the auto-increment value; ins
        // leaves that column out so the store assigns it.
        insAuto << name;
        if (f.type != FieldType::AutoInc)
            ins << name;
        if (f.type == FieldType::Blob || (!wanted.isEmpty() && !wanted.contains(f.name.toLower()))) {
            p->readMask[size_t(i)] = false;
            continue;
        }
        cols << name;
        p->selectPos << i;
    }
    const QStringList tail { d.quoteName(p->rowIdName), d.quoteName(QString::fromLatin1(kRowVersionColumn)) };
    cols << tail;
    whole << tail;
    // Row id and version are always the last two selected columns and take the pseudo-positions
    // fields.size() and fields.size()+1, which rowIdPos() and versionPos() look up.
    p->selectPos << int(def.fields.size()) << int(def.fields.size()) + 1;
    p->slotOf.assign(def.fields.size() + 2, -1);
    // slotOf inverts selectPos: for a field position it gives the column in a compact row, or -1
    // for a field that was not selected.
    for (int c = 0; c < p->selectPos.size(); ++c)
        p->slotOf[size_t(p->selectPos[c])] = c;
    const QString marks = QStringList(ins.size(), QStringLiteral("?")).join(QLatin1Char(','));
    const QString marksAuto = QStringList(insAuto.size(), QStringLiteral("?")).join(QLatin1Char(','));
    const QString table = d.quoteName(def.sqlName());
    p->insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, ins.join(QLatin1Char(',')), marks);
    p->insertSqlWithAuto
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, insAuto.join(QLatin1Char(',')), marksAuto);
    // The dialect may append a clause that returns the new row id; post reads it from the result
    // when the insert yields rows.
    p->insertSql += d.insertReturning(d.quoteName(p->rowIdName));
    p->insertSqlWithAuto += d.insertReturning(d.quoteName(p->rowIdName));
    p->select = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1Char(',')), table);
    p->selectWhole = QStringLiteral("SELECT %1 FROM %2").arg(whole.join(QLatin1Char(',')), table);
    // Plans are shared and never changed after this, so a Table keeps using its plan even after
    // schemaChanged drops the store's copy.
    m_plans.insert(key, p);
    return p;
}

void Store::schemaChanged()
{
    // Clears every per-connection cache. Any QSqlQuery pointer handed out by prepared() before
    // this call is deleted here.
    m_columns.clear();
    m_plans.clear();
    m_knownTables.clear();
    for (QSqlQuery *q : std::as_const(m_cache))
        delete q;
    m_cache.clear();
}

bool Store::createTable(const TableDef &def, const CreateOptions &options, QString *error)
{
    // The dialect may need several statements (for example table, then indexes). They run in
    // order, and a failure stops the rest without undoing the earlier ones.
    const QStringList statements = m_dialect->createTable(def, options);
    for (const QString &s : statements)
        if (!execDirect(s, error))
            return false;
    return true;
}

bool Store::createMissingTables(QString *error)
{
    // Only the tables of this store's folder are checked; each missing one is created with its
    // definition's language.
    for (const TableDef *def : tablesOf(m_folder)) {
        if (hasTable(def->fileName))
            continue;
        CreateOptions o;
        o.icelandic = def->icelandic;
        if (!createTable(*def, o, error))
            return false;
    }
    return true;
}

Store::BeginResult Store::begin(bool exclusive, QString *error)
{
    // Transactions do not nest: a begin inside an open one succeeds without effect, and the first
    // commit or rollback ends it.
    if (m_inTransaction)
        return BeginResult::Ok;
    if (m_dialect->driverTransactions())
        return beginOnDriver(exclusive, error);
    QSqlQuery *q = prepared(m_dialect->beginUnit(exclusive), error);
    if (!q)
        return BeginResult::Failed;
    if (!q->exec()) {
        const QSqlError e = q->lastError();
        q->finish();
        if (error)
            *error = describe(e);
        // Telling a lock held by another connection apart from other errors lets the caller retry
        // instead of giving up.
        return m_dialect->isHeldByOther(e) ? BeginResult::HeldByOther : BeginResult::Failed;
    }
    q->finish();
    m_inTransaction = true;
    return BeginResult::Ok;
}

bool Store::commit(QString *error)
{
    if (!m_inTransaction)
        return true;
    if (m_dialect->driverTransactions())
        return commitOnDriver(error);
    // Every cached statement is finished first, so none is left reading when the unit ends.
    for (QSqlQuery *q : std::as_const(m_cache))
        q->finish();
    QSqlQuery *q = prepared(m_dialect->commitUnit(), error);
    if (!q)
        return false;
    if (!q->exec()) {
        if (error)
            *error = describe(q->lastError());
        q->finish();
        // A failed commit is rolled back, so the store never stays inside a half-ended
        // transaction.
        rollback();
        return false;
    }
    q->finish();
    m_inTransaction = false;
    return true;
}

void Store::rollback()
{
    if (!m_inTransaction)
        return;
    for (QSqlQuery *q : std::as_const(m_cache))
        q->finish();
    QSqlDatabase db = database();
    // The result is ignored; m_inTransaction is cleared whatever the store answers.
    QSqlQuery(db).exec(m_dialect->rollbackUnit());
    m_inTransaction = false;
}

void Store::setBusyTimeout(int ms)
{
    // Skipping an unchanged value matters on a server backend, where each setting costs a round
    // trip.
    if (ms == m_busyTimeoutMs)
        return; // already in force (a server round trip saved)
    m_busyTimeoutMs = ms;
    QSqlDatabase db = database();
    m_dialect->setBusyTimeout(db, ms);
}

QSqlQuery *Store::prepared(const QString &sql, QString *error)
{
    // The cache is keyed by exact SQL text, so identical text shares one QSqlQuery. A caller must
    // bind, execute and finish it before anything else uses the same text.
    auto it = m_cache.constFind(sql);
    if (it != m_cache.constEnd())
        return it.value();
    auto *q = new QSqlQuery(database());
    // Forward-only lets the driver stream results instead of buffering them for scrolling back.
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        if (error)
            *error = describe(q->lastError());
        delete q;
        return nullptr;
    }
    // The Store owns the cached query; callers must not delete it and must call finish() after
    // each use.
    m_cache.insert(sql, q);
    return q;
}

bool Store::exec(const QString &sql, const QVariantList &values, QString *error, QList<QVariantList> *rows)
{
    QSqlQuery *q = prepared(sql, error);
    if (!q)
        return false;
    // Values bind by position, in the order of the ? marks.
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, values[i]);
    if (!q->exec()) {
        if (error)
            *error = describe(q->lastError());
        q->finish();
        return false;
    }
    if (rows) {
        rows->clear();
        while (q->next()) {
            // The column count is read per row from the record, so the same method serves any
            // statement.
            const int n = q->record().count();
            QVariantList r;
            r.reserve(n);
            for (int i = 0; i < n; ++i)
                r.append(q->value(i));
            rows->append(r);
        }
    }
    // finish() releases the result set while keeping the prepared statement for reuse.
    q->finish();
    return true;
}

bool Store::execDirect(const QString &sql, QString *error)
{
    // Every direct statement is treated as a schema change: cached plans and statements are
    // dropped before it runs, so none of them outlives the change.
    schemaChanged();
    QSqlDatabase db = database();
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = describe(q.lastError());
        return false;
    }
    return true;
}

QString Store::describe(const QSqlError &error) const
{
    // The dialect's plain explanation, when it has one, comes first, with the engine's own text on
    // a second line.
    const QString why = m_dialect->explain(error);
    const QString engine = error.text().trimmed();
    if (why.isEmpty())
        return engine;
    return why + QStringLiteral("\r\n") + engine;
}

// ---- Session ---------------------------------------------------------------------------
Session::Session() = default;
// reset() releases this Session's shares of its Stores; a Store closes when its last shared owner
// lets go.
Session::~Session() { reset(); }

bool Session::defineAlias(
    const QString &name, const StoreLocation &where, Folder folder, QString *error, Store::OpenMode mode)
{
    // The Store is opened before the alias is registered, so a failed open leaves an existing
    // alias of the same name untouched.
    std::unique_ptr<Store> s = Store::open(where, folder, mode, error);
    if (!s)
        return false;
    // Aliases match without regard to case through the upper-cased key; m_names keeps the spelling
    // given, for aliases(). An existing alias of that name is replaced.
    m_stores.insert(name.toUpper(), std::shared_ptr<Store>(std::move(s)));
    m_names.insert(name.toUpper(), name);
    return true;
}

void Session::deleteAlias(const QString &name)
{
    m_stores.remove(name.toUpper());
    m_names.remove(name.toUpper());
}

bool Session::hasAlias(const QString &name) const { return m_stores.contains(name.toUpper()); }

Store *Session::store(const QString &alias) const
{
    auto it = m_stores.constFind(alias.toUpper());
    // Returns a raw pointer that stays valid only while the alias remains defined.
    return it == m_stores.constEnd() ? nullptr : it.value().get();
}

QStringList Session::aliases() const { return m_names.values(); }

void Session::reset()
{
    m_stores.clear();
    m_names.clear();
}

// ---- Table -----------------------------------------------------------------------------
Table::Table(Session *session, const QString &alias, const QString &tableName)
    : m_session(session), m_alias(alias), m_def(findTable(tableName))
{
    // The component name is copied so that it can still be read if the definition is not found
    // later.
    if (m_def)
        m_componentName = m_def->componentName;
    // Selects the primary index. With an unknown table this fails and only records the message in
    // m_lastError.
    setIndexName(QString());
}

Table::Table(Store *store, const QString &tableName) : m_directStore(store), m_def(findTable(tableName))
{
    if (m_def)
        m_componentName = m_def->componentName;
    // Same start as the session constructor; this Table uses the given Store directly instead of
    // an alias.
    setIndexName(QString());
}

Table::~Table()
{
    if (isOpen()) {
        // An open edit is cancelled so that its record lock is released, and the store's
        // open-table count is restored.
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
    // Changing the alias of an open table is ignored; it takes effect on the next open.
    if (!isOpen())
        m_alias = alias;
}

Store *Table::store() const
{
    // While open, the store captured by open() wins, so later alias changes cannot move an open
    // table to another store.
    if (m_openStore)
        return m_openStore;
    if (m_directStore)
        return m_directStore;
    return m_session ? m_session->store(m_alias) : nullptr;
}

bool Table::fail(const QString &message, QString *error)
{
    // Every failure is kept in m_lastError, even when the caller passed no error pointer.
    m_lastError = message;
    if (error)
        *error = message;
    return false;
}

void Table::setFieldsToRead(const QStringList &fields)
{
    // The read list shapes the plan taken in open(), so it can only change while the table is
    // closed.
    if (!isOpen())
        m_readFields = fields;
}

void Table::setPageSizes(int first, int following)
{
    // Both sizes are clamped to at least 1. A page of 0 would make every read look like the end,
    // because fewer rows than the limit marks the window's end.
    m_firstPage = qMax(1, first);
    m_nextPage = qMax(1, following);
}

bool Table::open(QString *error)
{
    if (isOpen())
        return true;
    if (!m_def)
        return fail(tr8("Óþekkt tafla."), error);
    if (beforeOpen)
        beforeOpen(*this);
    Store *s = store();
    if (!s)
        return fail(tr8("Gagnasafnið %1 er ekki skilgreint.").arg(m_alias), error);
    // The table must exist in the store; this check is cached by the Store after its first
    // success.
    if (!s->hasTable(m_def->fileName))
        return fail(tr8("Taflan %1 finnst ekki.").arg(m_def->fileName), error);
    m_openStore = s;
    ++s->m_openTables;
    // The plan depends on the read list and, when that list is set, on the current index fields.
    m_plan = s->tablePlan(*m_def, m_readFields, m_index.fields);
    m_sqlCache.clear();
    m_state = State::Browse;
    clearWindow();
    // The first read is put off until a position or value is first asked for, so opening costs no
    // query.
    m_pendingFirst = true;
    m_lastError.clear();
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
    // An edit or insert in progress is dropped, not posted.
    cancel();
    clearWindow();
    m_state = State::Inactive;
    if (m_openStore)
        --m_openStore->m_openTables;
    m_openStore = nullptr;
    // Dropping the plan here is what isOpen() relies on, together with m_state.
    m_plan.reset();
    if (afterClose)
        afterClose(*this);
}

void Table::clearWindow()
{
    m_rows.clear();
    m_current = -1;
    m_windowAtStart = m_windowAtEnd = false;
    // An empty window is both at its start and at its end, and m_current -1 means no record.
    m_eof = m_bof = true;
    m_pendingFirst = false;
}

void Table::refreshIfOpen()
{
    if (!isOpen())
        return;
    // Any change to order, range or filter drops the window and edit, and the first read is made
    // again lazily.
    cancel();
    clearWindow();
    m_pendingFirst = true;
}

void Table::settle() const
{
    // The const readers call this, so the deferred first read runs through a const_cast.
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
    // True only while m_current points into the window.
    return m_current >= 0 && m_current < int(m_rows.size());
}

bool Table::setIndexName(const QString &name, QString *error)
{
    if (!m_def)
        return fail(tr8("Óþekkt tafla."), error);
    IndexDef ix;
    if (name.isEmpty()) {
        // An empty name selects the primary index, and m_indexName stays empty to show that.
        ix = m_def->primaryIndex();
    } else {
        const IndexDef *found = m_def->index(name);
        if (!found)
            return fail(tr8("Taflan %1 hefur engan lykil sem heitir %2.").arg(m_def->fileName, name), error);
        ix = *found;
    }
    m_indexName = name.isEmpty() ? QString() : ix.name;
    m_index = ix;
    m_indexPos.clear();
    for (const QString &f : ix.fields)
        m_indexPos << m_def->fieldIndex(f);
    m_sqlCache.clear();
    // With a read list, the plan must also read the new order's fields, since keyset reads
    // continue from them.
    if (isOpen() && !m_readFields.isEmpty())
        m_plan = m_openStore->tablePlan(*m_def, m_readFields, m_index.fields); // the new order's fields
    refreshIfOpen();
    return true;
}

QStringList Table::indexFields() const { return m_index.fields; }

QString Table::keyExpr(int i) const
{
    const SqlDialect &d = m_openStore->dialect();
    const QString &f = m_index.fields[i];
    QString e = d.quoteName(f);
    const FieldDef *fd = m_def->field(f);
    // Case-insensitive indexes compare text fields through the dialect's collation, in both WHERE
    // and ORDER BY, so seeks and sorting agree.
    if ((m_index.options & IxCaseInsensitive) && fd && fd->type == FieldType::Text)
        e += d.collateClause(true);
    return e;
}

QVariant Table::toStored(const FieldDef &f, const QVariant &v, bool forKey) const
{
    switch (f.type) {
    case FieldType::Text: {
        // Text is never stored null: null becomes an empty string.
        QString s = v.isNull() ? QString(QLatin1String("")) : v.toString();
        if (!forKey) {
            int n = s.size();
            // Values being stored lose trailing spaces and are cut to the field width; keys are
            // left as given. For example, width 3 turns "ab  " into "ab" and "abcd" into "abc";
            // width 0 means no limit.
            while (n > 0 && s[n - 1] == QLatin1Char(' '))
                --n;
            s.truncate(qMin(n, f.width > 0 ? f.width : n));
        }
        if (s.isNull())
            s = QLatin1String("");
        return s;
    }
    case FieldType::Integer:
    case FieldType::Short:
        return v.isNull() ? QVariant(0) : QVariant(v.toInt());
    case FieldType::AutoInc:
        // A null auto-increment value stays null, so post leaves the column out and the store
        // assigns the id.
        return v.isNull() ? QVariant() : QVariant(v.toInt());
    case FieldType::Float:
        return v.isNull() ? QVariant(0.0) : QVariant(v.toDouble());
    case FieldType::Logical:
        // Logical values are stored as 1 or 0.
        return QVariant(v.toBool() ? 1 : 0);
    case FieldType::Bytes: {
        if (v.isNull())
            return QVariant(QMetaType(QMetaType::QByteArray));
        QByteArray b = v.toByteArray();
        if (b.isEmpty())
            return QVariant(QMetaType(QMetaType::QByteArray));
        // Fixed-width bytes are cut or padded with zero bytes to exactly the width. For example,
        // width 4 turns "ab" into "ab" followed by two zero bytes; empty input becomes a null byte
        // array instead.
        if (f.width > 0) {
            b.truncate(f.width);
            if (b.size() < f.width)
                b.append(QByteArray(f.width - b.size(), '\0'));
        }
        return b;
    }
    case FieldType::Memo:
        return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toString());
    case FieldType::Blob:
        return v.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(v.toByteArray());
    }
    return v;
}

// The conditions of a read: the bound values always, the WHERE text only when sql is given
// (it is the same for every read of one shape, and fetch keeps it per shape).
bool Table::buildWhere(QString *sql, QVariantList *binds, const Fetch &f, QByteArray *shape)
{
    QStringList conds;
    // The shape records each condition's code and a 16-bit count or position, low byte first.
    // Reads with equal shapes produce equal SQL text, so the text is looked up by shape.
    auto mark = [&](char code, int n) {
        shape->append(code);
        shape->append(char(n));
        shape->append(char(n >> 8));
    };
    // n index fields, plus the row id when asked, as one expression or a parenthesized row value.
    auto tuple = [&](int n, bool withRowId) {
        QStringList parts;
        for (int i = 0; i < n; ++i)
            parts << keyExpr(i);
        if (withRowId)
            parts << m_openStore->dialect().quoteName(m_plan->rowIdName);
        return parts.size() == 1 ? parts.first() : QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    };
    auto params = [&](int n) {
        QStringList parts;
        for (int i = 0; i < n; ++i)
            parts << QStringLiteral("?");
        return n == 1 ? parts.first() : QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    };
    auto bindKey = [&](const QVariantList &key, int n) {
        for (int i = 0; i < n; ++i) {
            const int pos = m_indexPos.value(i, -1);
            // Key values are converted as keys, so text keeps its trailing spaces and matches what
            // the index compares.
            binds->append(pos >= 0 ? toStored(m_def->fields[pos], key[i], true) : key[i]);
        }
    };
    // A key of several fields compared as a whole: a row value, which SQLite will not seek on
    // through a collation. The same bound on the first field alone comes first and lets it
    // seek; the whole comparison then only sorts out the records with an equal first field.
    auto keyBound = [&](const char *op, const QVariantList &key, int n, bool withRowId) {
        // Example: an after-key with two index fields a, b going forward gives "a >= ?" and
        // "(a,b,rowid) > (?,?,?)", binding a, then a, b and the row id. A strict < or > becomes <=
        // or >= on the first field so records with that first value are not lost.
        const int all = n + (withRowId ? 1 : 0);
        if (all > 1) {
            if (sql)
                conds << keyExpr(0) + QLatin1String(op[1] == '=' ? op : (op[0] == '>' ? ">=" : "<="))
                        + QStringLiteral(" ?");
            bindKey(key, 1);
        }
        if (sql)
            conds << tuple(n, withRowId) + u' ' + QLatin1String(op) + u' ' + params(all);
        bindKey(key, n);
        // The row id is the last element of a key built by keyOf, after one value per index field.
        if (withRowId)
            binds->append(key.last());
    };
    const int nIndex = int(m_index.fields.size());
    if (m_hasRange) {
        // After a keyset key inside the range, the bound behind it is implied; leaving it out
        // lets the index seek start at the key rather than at the range's start.
        const bool skipStart = f.after && f.dir == Dir::Forward;
        const bool skipEnd = f.after && f.dir == Dir::Backward;
        // A range shorter than the index bounds only its leading fields; a longer one is cut to
        // the index's length.
        const int ns = skipStart ? 0 : qMin(int(m_rangeStart.size()), nIndex);
        const int ne = skipEnd ? 0 : qMin(int(m_rangeEnd.size()), nIndex);
        if (ns > 0) {
            mark('S', ns);
            keyBound(">=", m_rangeStart, ns, false);
        }
        if (ne > 0) {
            mark('E', ne);
            keyBound("<=", m_rangeEnd, ne, false);
        }
    }
    if (m_filtered) {
        for (const FilterTerm &t : m_filter.terms) {
            // An unknown filter field fails the whole read with a message, rather than being
            // dropped from the conditions.
            const int pos = fieldPos(t.field);
            if (pos < 0)
                return fail(tr8("Taflan %1 hefur ekkert svið sem heitir %2.").arg(m_def->fileName, t.field), nullptr);
            const FieldDef &fd = m_def->fields[pos];
            // The table is indexed by FilterOp's numeric value, and the operator also goes into
            // the shape, so filters differing only in operator get separate statements.
            static const char *ops[] = { " = ", " <> ", " < ", " <= ", " > ", " >= " };
            mark('F', pos);
            shape->append(char(t.op));
            if (sql)
                conds << m_openStore->dialect().quoteName(fd.name) + QLatin1String(ops[int(t.op)]) + QLatin1Char('?');
            binds->append(toStored(fd, t.value, true));
        }
    }
    if (f.extra) {
        const int pos = fieldPos(f.extra->field);
        if (pos < 0)
            return fail(
                tr8("Taflan %1 hefur ekkert svið sem heitir %2.").arg(m_def->fileName, f.extra->field), nullptr);
        const FieldDef &fd = m_def->fields[pos];
        mark('X', pos);
        if (sql)
            conds << m_openStore->dialect().quoteName(fd.name) + QStringLiteral(" = ?");
        binds->append(toStored(fd, f.extra->value, true));
    }
    // A read by row id ignores order; fetch also leaves out ORDER BY for it.
    if (f.rowId >= 0) {
        mark('R', 0);
        if (sql)
            conds << m_openStore->dialect().quoteName(m_plan->rowIdName) + QStringLiteral(" = ?");
        binds->append(f.rowId);
    }
    if (f.equal) {
        // The equality key may be shorter than the index and then matches on the leading fields
        // only; fetch refuses a longer one.
        const int n = int(f.equal->size());
        mark('Q', n);
        if (sql)
            conds << tuple(n, false) + QStringLiteral(" = ") + params(n);
        bindKey(*f.equal, n);
    }
    if (f.atLeast) {
        const int n = int(f.atLeast->size());
        mark('A', n);
        keyBound(">=", *f.atLeast, n, false);
    }
    if (f.after) {
        // Keyset continuation: records strictly after or before the given key in index order, with
        // the row id breaking ties between equal keys.
        mark(f.dir == Dir::Forward ? 'N' : 'P', nIndex);
        keyBound(f.dir == Dir::Forward ? ">" : "<", *f.after, nIndex, true);
    }
    if (sql && !conds.isEmpty())
        *sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    return true;
}

// The statement text of a read of this shape: head, the conditions, then what tail adds; made
// the first time, then kept until the order, filter or plan changes.
const QString &Table::statement(
    const QByteArray &shape, const Fetch &f, const QString &head, const std::function<void(QString &)> &tail)
{
    auto known = m_sqlCache.constFind(shape);
    if (known == m_sqlCache.constEnd()) {
        // Conditions are rebuilt only to get the text; the values bound into unused are discarded,
        // since fetch binds its own.
        QString sql = head;
        QVariantList unused;
        QByteArray same;
        buildWhere(&sql, &unused, f, &same);
        if (tail)
            tail(sql);
        // The cache lives on the Table and is cleared whenever the order or plan changes, so a
        // shape never maps to SQL for another order.
        known = m_sqlCache.insert(shape, sql);
    }
    return known.value();
}

bool Table::fetch(const Fetch &f, std::vector<Row> *out)
{
    out->clear();
    if (!m_openStore)
        return false;
    if ((f.equal && f.equal->size() > m_index.fields.size())
        || (f.atLeast && f.atLeast->size() > m_index.fields.size()))
        return fail(tr8("Of mörg lyksvið fyrir röðunina."), nullptr);
    QVariantList binds;
    QByteArray shape;
    // W or L says which select list is used, and + or - the direction, since both change the text.
    shape.append(f.wholeRecord ? 'W' : 'L').append(f.dir == Dir::Forward ? '+' : '-');
    if (!buildWhere(nullptr, &binds, f, &shape))
        return false;
    // The limit is always the next bound value after the conditions, and the offset follows it
    // only when positive, matching the order of LIMIT ? and OFFSET ?.
    binds.append(f.limit);
    if (f.offset > 0) {
        shape.append('O');
        binds.append(f.offset);
    }
    const QString &sql = statement(shape, f, f.wholeRecord ? m_plan->selectWhole : m_plan->select, [&](QString &text) {
        if (f.rowId < 0) {
            QStringList order;
            const QString dir = f.dir == Dir::Forward ? QString() : QStringLiteral(" DESC");
            for (int i = 0; i < m_index.fields.size(); ++i)
                order << keyExpr(i) + dir;
            // The row id closes the ORDER BY, so records with equal keys have a fixed order and
            // keyset reads neither skip nor repeat them.
            order << m_openStore->dialect().quoteName(m_plan->rowIdName) + dir;
            text += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
        }
        text += QStringLiteral(" LIMIT ?");
        if (f.offset > 0)
            text += QStringLiteral(" OFFSET ?");
    });
    QString err;
    QSqlQuery *q = m_openStore->prepared(sql, &err);
    if (!q)
        return fail(err, nullptr);
    for (int i = 0; i < binds.size(); ++i)
        q->bindValue(i, binds[i]);
    if (!q->exec()) {
        fail(m_openStore->describe(q->lastError()), nullptr);
        q->finish();
        return false;
    }
    // Whole-record rows have one value per field plus row id and version; compact rows have one
    // per selected column, read through slotOf.
    const int n = f.wholeRecord ? int(m_def->fields.size()) + 2 : int(m_plan->selectPos.size());
    // The reservation is capped so that a large page size does not allocate up front.
    out->reserve(size_t(f.limit < 4096 ? f.limit : 4096));
    while (q->next()) {
        out->emplace_back();
        Row &r = out->back();
        r.values.resize(n);
        QVariant *v = r.values.data();
        for (int i = 0; i < n; ++i)
            v[i] = q->value(i);
        r.compact = !f.wholeRecord;
        // Blobs come back as NULL in whole-record reads, so they are marked unloaded and loadField
        // reads them on demand.
        if (f.wholeRecord) {
            r.loaded.assign(m_def->fields.size(), false);
            for (int i = 0; i < m_def->fields.size(); ++i)
                r.loaded[size_t(i)] = m_def->fields[i].type != FieldType::Blob;
        }
    }
    q->finish();
    if (f.dir == Dir::Backward)
        std::reverse(out->begin(), out->end());
    return true;
}

bool Table::setWindow(std::vector<Row> rows, bool atStart, bool atEnd, int current)
{
    m_rows = std::move(rows);
    m_windowAtStart = atStart;
    m_windowAtEnd = atEnd;
    // current is kept as given; callers pass 0 or the last index of the non-empty list.
    m_current = m_rows.empty() ? -1 : current;
    m_pendingFirst = false;
    return m_current >= 0;
}

QVariantList Table::keyOf(const Row &row) const
{
    QVariantList k;
    for (int pos : m_indexPos)
        k.append(pos >= 0 ? cellOf(row, pos) : QVariant());
    // Ends with the row id, so keyBound can break ties between equal index values.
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
    std::vector<Row> rows;
    Fetch f;
    f.limit = m_firstPage;
    if (!fetch(f, &rows)) {
        clearWindow();
        return false;
    }
    // Fewer rows than asked for means the whole table fits in the window, so next() stops there
    // without another query. For example, page 50 and 12 rows: moving past the 12th row sets eof
    // at once.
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
    std::vector<Row> rows;
    Fetch f;
    f.dir = Dir::Backward;
    f.limit = m_firstPage;
    if (!fetch(f, &rows)) {
        clearWindow();
        return false;
    }
    // The window holds the last rows; fewer than the page means it also reaches the first record.
    const bool atStart = int(rows.size()) < f.limit;
    const int cur = int(rows.size()) - 1;
    const bool any = setWindow(std::move(rows), atStart, true, cur);
    m_eof = true;
    m_bof = !any;
    return any;
}

bool Table::moveToPosition(int position)
{
    if (position <= 0)
        return first();
    if (!isOpen())
        return false;
    if (m_state != State::Browse)
        cancel();
    m_pendingFirst = false;
    std::vector<Row> rows;
    Fetch f;
    f.limit = m_firstPage;
    // Position counts records from 0 in index order, read through OFFSET, and the record found
    // there becomes the first of the window.
    f.offset = position;
    if (!fetch(f, &rows)) {
        clearWindow();
        return false;
    }
    const bool atEnd = int(rows.size()) < f.limit;
    // The window's start is unknown, so prior() from its first row reads backward by key.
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
    if (m_state != State::Browse)
        cancel();
    if (m_current + 1 < int(m_rows.size())) {
        ++m_current;
        m_bof = false;
        return true;
    }
    if (m_windowAtEnd) {
        m_eof = true;
        return false;
    }
    // The window is replaced, not extended; moving back past its first row later reads backward
    // again from that row's key.
    const QVariantList key = keyOf(m_rows[size_t(m_current)]);
    std::vector<Row> rows;
    Fetch f;
    f.after = &key;
    f.limit = m_nextPage;
    if (!fetch(f, &rows))
        return false;
    // No more rows: the window is marked as ending, so the next call answers without a query.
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
    // Keyset read before the first row of the window, with the new current row placed at its end.
    const QVariantList key = keyOf(m_rows[size_t(m_current)]);
    std::vector<Row> rows;
    Fetch f;
    f.dir = Dir::Backward;
    f.after = &key;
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

bool Table::findKey(const QVariantList &key)
{
    if (!isOpen() || key.isEmpty())
        return false;
    if (m_state != State::Browse)
        cancel();
    std::vector<Row> rows;
    Fetch f;
    // The key condition holds only for this read; moves past the window read on in index order
    // without it.
    f.equal = &key;
    f.limit = m_firstPage;
    if (!fetch(f, &rows) || rows.empty())
        return false;
    setWindow(std::move(rows), false, false, 0);
    m_eof = m_bof = false;
    return true;
}

bool Table::findNearest(const QVariantList &key)
{
    if (!isOpen() || key.isEmpty())
        return false;
    if (m_state != State::Browse)
        cancel();
    std::vector<Row> rows;
    Fetch f;
    f.atLeast = &key;
    f.limit = m_firstPage;
    if (!fetch(f, &rows))
        return false;
    // A key after every record puts the table on its last record.
    if (rows.empty())
        return last();
    setWindow(std::move(rows), false, false, 0);
    m_eof = m_bof = false;
    return true;
}

void Table::setRange(const QVariantList &start, const QVariantList &end)
{
    // Start and end are inclusive, and either may name fewer fields than the index.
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

bool Table::locate(const QString &field, const QVariant &value)
{
    if (!isOpen())
        return false;
    if (m_state != State::Browse)
        cancel();
    // Finds the first matching record in the current order by scanning for field = value; range
    // and filter still apply.
    const FilterTerm term { field, FilterOp::Eq, value };
    std::vector<Row> rows;
    Fetch f;
    f.extra = &term;
    f.limit = 1;
    if (!fetch(f, &rows) || rows.empty())
        return false;
    setWindow(std::move(rows), false, false, 0);
    m_eof = m_bof = false;
    return true;
}

int Table::recordCount(QString *error)
{
    if (!isOpen())
        return fail(tr8("Taflan er ekki opin."), error), -1;
    QVariantList binds;
    // The leading C keeps count statements apart from fetch statements in the shared text cache.
    QByteArray shape("C");
    Fetch none;
    if (!buildWhere(nullptr, &binds, none, &shape)) {
        if (error)
            *error = m_lastError;
        return -1;
    }
    const QString &sql = statement(
        shape, none, QStringLiteral("SELECT COUNT(*) FROM ") + m_openStore->dialect().quoteName(m_def->sqlName()));
    QList<QVariantList> rows;
    QString err;
    if (!m_openStore->exec(sql, binds, &err, &rows) || rows.isEmpty())
        return fail(err, error), -1;
    // The count honours the range and filter but not the window or any page limit.
    return rows.first().value(0).toInt();
}

bool Table::isEmpty()
{
    settle();
    // After settle(), an empty window means the last read found nothing.
    return m_rows.empty();
}

// ---- Values ----------------------------------------------------------------------------
const Table::Row *Table::currentRow() const
{
    settle();
    if (m_state == State::Edit || m_state == State::Insert)
        return &m_edit;
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return nullptr;
    return &m_rows[size_t(m_current)];
}

QVariant Table::typed(int column, const QVariant &raw) const
{
    const FieldDef &f = m_def->fields[column];
    if (raw.isNull()) {
        // A null field reads as its type's empty value: an empty string for text and a null byte
        // array or string for binary and memo fields.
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
        // A numeric text read from the store is converted only when it does not already hold a
        // string.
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
    // Insert buffers hold every field already, and loaded fields are not read twice.
    if (!r || m_state == State::Insert || isLoaded(*r, column))
        return true;
    const qint64 rid = cellOf(*r, rowIdPos()).toLongLong();
    const SqlDialect &d = m_openStore->dialect();
    QList<QVariantList> rows;
    QString err;
    // One query per field, located by row id; a row that has gone since leaves the value null.
    if (!m_openStore->exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                               .arg(d.quoteName(m_def->fields[column].name), d.quoteName(m_def->sqlName()),
                                   d.quoteName(m_plan->rowIdName)),
            { rid }, &err, &rows))
        return fail(err, nullptr);
    cellRef(*r, column) = rows.isEmpty() ? QVariant() : rows.first().value(0);
    // Compact rows remember loaded fields through their extra list, which cellRef extends; whole
    // rows use the loaded flags.
    if (!r->compact) {
        if (r->loaded.size() <= size_t(column))
            r->loaded.resize(size_t(column) + 1, false);
        r->loaded[size_t(column)] = true;
    }
    return true;
}

bool Table::isLoaded(const Row &row, int column) const
{
    // In a compact row only fields added to extra by loadField count as loaded. Selected columns
    // are never asked about, because rawValue checks readMask first.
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
    // Whole-record rows are indexed by field position directly; a position beyond the row reads as
    // an empty value.
    if (!row.compact)
        return pos < row.values.size() ? row.values[pos] : none;
    const int slot = m_plan->slotOf[size_t(pos)];
    // Selected columns come from their slot; other fields are looked up in extra.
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
    // A field not yet in a compact row is added to extra with an empty value, which the caller
    // then fills.
    row.extra.emplace_back(pos, QVariant());
    return row.extra.back().second;
}

QVariant Table::rawValue(int column) const
{
    const Row *r = currentRow();
    if (!r)
        return QVariant();
    // Fields the plan did not read are fetched on first access, even through this const method.
    if (!m_plan->readMask[size_t(column)])
        const_cast<Table *>(this)->loadField(column);
    return cellOf(*r, column);
}

int Table::fieldPos(const QString &name) const
{
    auto it = m_fieldCache.constFind(name);
    if (it != m_fieldCache.constEnd())
        return it.value();
    const int i = m_def ? m_def->fieldIndex(name) : -1;
    // Unknown names are cached as -1 too, so repeated misses cost no search.
    m_fieldCache.insert(name, i);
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
        // Computed fields get a reader for other fields that goes through value(), so they may
        // depend on stored and on other computed fields.
        return c->compute([this](const QString &name) { return value(name); });
    }
    return QVariant();
}

// The typed readers go straight to the stored value (no intermediate QVariant) for stored fields.
QString Table::text(const QString &field) const
{
    const int i = m_def ? fieldPos(field) : -1;
    // Text from Blob and Bytes fields goes through value() and typed() instead, so their null
    // handling applies.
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
    const int i = m_def ? m_def->fieldIndex(field) : -1;
    if (i < 0 || !currentRow())
        return true;
    const QVariant v = rawValue(i);
    if (v.isNull())
        return true;
    const FieldType t = m_def->fields[i].type;
    if (t == FieldType::Text || t == FieldType::Memo)
        return v.toString().isEmpty();
    if (t == FieldType::Bytes || t == FieldType::Blob)
        return v.toByteArray().isEmpty();
    return false;
}

bool Table::writable(QString *error)
{
    if (!isOpen())
        return fail(tr8("Taflan %1 er ekki opin.").arg(tableName()), error);
    // A table flagged read-only refuses writes, and so does any table on a read-only store.
    if (m_readOnly || m_openStore->readOnly())
        return fail(tr8("Taflan %1 er opin til lestrar eingöngu.").arg(tableName()), error);
    return true;
}

bool Table::setValue(const QString &field, const QVariant &value, QString *error)
{
    if (m_state != State::Edit && m_state != State::Insert)
        return fail(tr8("Færslan er ekki í breytingu."), error);
    const int i = fieldPos(field);
    if (i < 0)
        return fail(tr8("Taflan %1 hefur ekkert svið sem heitir %2.").arg(m_def->fileName, field), error);
    // Values are converted as stored values, so text is trimmed and cut here, before post; the
    // field is marked dirty even when the value is unchanged.
    m_edit.values[i] = toStored(m_def->fields[i], value, false);
    if (m_edit.loaded.size() <= size_t(i))
        m_edit.loaded.resize(size_t(i) + 1, false);
    m_edit.loaded[size_t(i)] = true;
    m_dirty[size_t(i)] = true;
    return true;
}

bool Table::append(QString *error)
{
    settle();
    if (!writable(error))
        return false;
    cancel();
    // The buffer is a whole-record row: one value per field, then a null row id and version 0,
    // with every field marked loaded.
    m_edit = Row();
    m_edit.values.reserve(m_def->fields.size() + 2);
    for (const FieldDef &f : m_def->fields)
        m_edit.values.append(f.type == FieldType::AutoInc ? QVariant() : toStored(f, QVariant(), false));
    m_edit.values.append(QVariant());
    m_edit.values.append(0);
    m_edit.loaded.assign(m_def->fields.size(), true);
    m_dirty.assign(m_def->fields.size(), false);
    m_state = State::Insert;
    return true;
}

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
    // The record lock is taken before the fresh read and released again on each failure below.
    f.rowId = cellOf(m_rows[size_t(m_current)], rowIdPos()).toLongLong();
    f.wholeRecord = true;
    f.limit = 1;
    QString lockError;
    if (!m_openStore->lockRecord(*m_def, f.rowId, &lockError))
        return fail(lockError, error);
    if (!fetch(f, &fresh)) {
        m_openStore->unlockRecord(*m_def, f.rowId);
        return fail(m_lastError, error);
    }
    // No row with this id: another connection deleted the record.
    if (fresh.empty()) {
        m_openStore->unlockRecord(*m_def, f.rowId);
        return fail(QString::fromUtf8(kChangedByOther), error);
    }
    // The window's copy is replaced too, so cancelling shows the current stored values; the
    // version read here is the one post checks.
    m_rows[size_t(m_current)] = fresh.front();
    m_edit = fresh.front();
    m_dirty.assign(m_def->fields.size(), false);
    m_state = State::Edit;
    return true;
}

void Table::cancel()
{
    if (m_state == State::Edit && m_openStore)
        m_openStore->unlockRecord(*m_def, m_edit.values.value(rowIdPos()).toLongLong());
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
    // Clears the buffer in every state, so calling this while browsing is harmless.
    m_edit = Row();
    m_dirty.clear();
}

bool Table::post(QString *error)
{
    if (m_state != State::Edit && m_state != State::Insert)
        return true;
    const SqlDialect &d = m_openStore->dialect();
    const QString table = d.quoteName(m_def->sqlName());
    QString err;
    if (m_state == State::Insert) {
        QVariantList binds;
        binds.reserve(m_def->fields.size());
        bool autoGiven = false;
        for (int i = 0; i < m_def->fields.size(); ++i) {
            if (!m_plan->present[size_t(i)]) {
                // A value set on a field the store's table lacks is refused; unset absent fields
                // are skipped.
                if (m_dirty[size_t(i)])
                    return fail(tr8("Svið %1 vantar í töflu %2.").arg(m_def->fields[i].name, m_def->fileName), error);
                continue;
            }
            if (m_def->fields[i].type == FieldType::AutoInc) {
                // Example: Id AutoInc and Name. With Id null, insertSql names only Name; with Id
                // set, insertSqlWithAuto binds Id and Name in field order, matching the plan's
                // column lists.
                autoGiven = !m_edit.values[i].isNull();
                if (!autoGiven)
                    continue;
            }
            binds << m_edit.values[i];
        }
        const QString &sql = autoGiven ? m_plan->insertSqlWithAuto : m_plan->insertSql;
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
        // Stores whose insert returns the new id deliver it as a result row; the others give it
        // through lastInsertId.
        const qint64 rid = q->isSelect() && q->next() ? q->value(0).toLongLong() : q->lastInsertId().toLongLong();
        q->finish();
        Row r = m_edit;
        r.values[rowIdPos()] = rid;
        const int ai = m_def->fieldIndex(m_def->autoIncField());
        // The new id is also written into the auto-increment field, which is the row id column in
        // the plan when the table has one.
        if (ai >= 0)
            r.values[ai] = rid;
        r.values[versionPos()] = 0;
        r.loaded.assign(m_def->fields.size(), true);
        cancel();
        std::vector<Row> one;
        one.push_back(std::move(r));
        // The window becomes just the new record, so next() and prior() read on from its key.
        setWindow(std::move(one), false, false, 0);
        m_eof = m_bof = false;
        return true;
    }
    // Edit: only the changed fields, and only if nobody changed the record since edit().
    QStringList sets;
    QVariantList binds;
    for (int i = 0; i < m_def->fields.size(); ++i) {
        if (!m_dirty[size_t(i)])
            continue;
        const FieldDef &f = m_def->fields[i];
        if (!m_plan->present[size_t(i)])
            return fail(tr8("Svið %1 vantar í töflu %2.").arg(f.name, m_def->fileName), error);
        sets << d.quoteName(f.name) + QStringLiteral(" = ?");
        binds << m_edit.values[i];
    }
    // Posting an edit with nothing changed only ends the edit and unlocks the record.
    if (sets.isEmpty()) {
        cancel();
        return true;
    }
    const QString ver = d.quoteName(QString::fromLatin1(kRowVersionColumn));
    // Every update raises the version by one, so any other holder of the old version fails its own
    // check.
    sets << ver + QStringLiteral(" = ") + ver + QStringLiteral(" + 1");
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4 = ?")
                            .arg(table, sets.join(QLatin1Char(',')), d.quoteName(m_plan->rowIdName), ver);
    binds << m_edit.values[rowIdPos()] << m_edit.values[versionPos()];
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
    // No row matched, so the record was deleted or its version changed since edit(); the buffer
    // stays in Edit state.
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

bool Table::deleteRecord(QString *error)
{
    settle();
    if (!writable(error))
        return false;
    // Deleting during an insert only drops the unsaved buffer.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    cancel();
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return fail(tr8("Engin færsla til að eyða."), error);
    const SqlDialect &d = m_openStore->dialect();
    const Row row = m_rows[size_t(m_current)];
    QString err;
    QSqlQuery *q = m_openStore->prepared(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                                             .arg(d.quoteName(m_def->sqlName()), d.quoteName(m_plan->rowIdName),
                                                 d.quoteName(QString::fromLatin1(kRowVersionColumn))),
        &err);
    if (!q)
        return fail(err, error);
    // Deletes only if the row still has the version the window read.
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
    // The deleted row was the window's last one, so the next rows are read by its key, and the
    // last record is used when none follow.
    const QVariantList key = keyOf(row);
    std::vector<Row> rows;
    Fetch f;
    f.after = &key;
    f.limit = m_firstPage;
    if (fetch(f, &rows) && !rows.empty()) {
        setWindow(std::move(rows), false, false, 0);
        return true;
    }
    last();
    return true;
}

bool Table::emptyTable(QString *error)
{
    if (!m_def)
        return fail(tr8("Óþekkt tafla."), error);
    Store *s = store();
    if (!s)
        return fail(tr8("Gagnasafnið %1 er ekki skilgreint.").arg(m_alias), error);
    if (m_readOnly || s->readOnly())
        return fail(tr8("Taflan %1 er opin til lestrar eingöngu.").arg(tableName()), error);
    QString err;
    // Works whether or not the table is open and ignores range and filter; every row of the stored
    // table is deleted.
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
    const int i = m_def ? m_def->fieldIndex(field) : -1;
    if (i < 0)
        return fail(tr8("Ekkert svið heitir %1.").arg(field), error);
    // value() loads a blob on demand, and a null value writes an empty file.
    const QByteArray data = value(field).toByteArray();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        return fail(tr8("Gat ekki skrifað skrána %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()), error);
    return true;
}

bool Table::loadBlobFromFile(const QString &field, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(tr8("Gat ekki lesið skrána %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()), error);
    // Goes through setValue, so the table must be in edit or insert.
    return setValue(field, f.readAll(), error);
}

Bookmark Table::bookmark() const
{
    Bookmark b;
    const Row *r = currentRow();
    // Only a browsed record gets a bookmark; an edit buffer may have no row id yet.
    if (r && m_state == State::Browse) {
        b.rowId = cellOf(*r, rowIdPos()).toLongLong();
        b.table = tableName();
    }
    return b;
}

bool Table::gotoBookmark(const Bookmark &mark)
{
    // A bookmark from another table is refused; table names compare without regard to case.
    if (!isOpen() || !mark.isValid() || mark.table.compare(tableName(), Qt::CaseInsensitive) != 0)
        return false;
    cancel();
    std::vector<Row> rows;
    Fetch f;
    f.rowId = mark.rowId;
    f.limit = 1;
    if (!fetch(f, &rows) || rows.empty())
        return false;
    // The window is just the bookmarked record, neither start nor end, so moving on reads by key.
    setWindow(std::move(rows), false, false, 0);
    m_eof = m_bof = false;
    return true;
}

bool Table::metadata(TableMeta *out, QString *error)
{
    Store *s = store();
    if (!s || !m_def)
        return fail(tr8("Gagnasafnið %1 er ekki skilgreint.").arg(m_alias), error);
    // Reads from the store even when this table is closed.
    return s->metadata(m_def->fileName, out, error);
}

} // namespace glimra
