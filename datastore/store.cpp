// Stores and the session: opening an SQLite store (the server's opening is in pgserver.cpp),
// the statements and column lists of a table worked out once per connection, units of work,
// prepared statements and the aliases of the running process.
#include "datastore/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <atomic>

namespace glimra {

namespace {
// Gives each store its own Qt connection name. It is atomic so stores opened on different threads
// never draw the same number.
std::atomic<int> g_connectionCounter { 0 };

// Message texts are written in UTF-8 with Icelandic letters, so they are read as UTF-8 rather than
// Latin-1.
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// ---- StoreLocation ---------------------------------------------------------------------
QString StoreLocation::storeFileName(Folder which)
{
    return which == Folder::Data ? QStringLiteral("vorp.sqlite") : QStringLiteral("local.sqlite");
}

// The path is made absolute, so the store names one file whatever the working folder is later.
StoreLocation StoreLocation::sqliteFolder(const QString &folder, Folder which)
{
    StoreLocation l;
    l.backend = Backend::SQLite;
    l.path = QDir(folder).absoluteFilePath(storeFileName(which));
    return l;
}

// A case-insensitive linear search giving the first match; nullptr when no field has the name.
// index() below works the same way.
const ColumnInfo *TableMeta::field(const QString &name) const
{
    for (const ColumnInfo &c : fields)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const IndexInfo *TableMeta::index(const QString &name) const
{
    for (const IndexInfo &i : indexes)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

// ---- Store -----------------------------------------------------------------------------
std::unique_ptr<Store> Store::open(const StoreLocation &where, Folder folder, OpenMode mode, QString *error)
{
    // Writes the message when the caller asked for one and gives an empty pointer for the caller
    // to return.
    auto fail = [&](const QString &m) {
        if (error)
            *error = m;
        return std::unique_ptr<Store>();
    };
    if (where.backend == Backend::PostgreSQL)
        return openServer(where, folder, mode, error);
    const QFileInfo fi(where.path);
    // Only Create may name a file that is not there yet; every other mode needs it to exist.
    if (mode != OpenMode::Create && !fi.exists())
        return fail(tr8("Gagnaskráin %1 finnst ekki.").arg(QDir::toNativeSeparators(where.path)));
    if (!fi.absoluteDir().exists())
        return fail(tr8("Mappan %1 finnst ekki.").arg(QDir::toNativeSeparators(fi.absolutePath())));
    if (fi.exists()) {
        if (fi.isDir())
            return fail(tr8("%1 er mappa, ekki gagnaskrá.").arg(QDir::toNativeSeparators(where.path)));
        QFile f(where.path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(
                tr8("Gat ekki lesið gagnaskrána %1: %2").arg(QDir::toNativeSeparators(where.path), f.errorString()));
        // An SQLite file begins with the 16-byte header text compared here. A file of zero length
        // passes, since SQLite takes it as a new, empty database.
        const QByteArray head = f.read(16);
        if (!head.isEmpty() && head != QByteArray("SQLite format 3\0", 16))
            return fail(tr8("Skráin %1 er ekki gagnaskrá Vorp (hún er ekki SQLite-gagnagrunnur).")
                            .arg(QDir::toNativeSeparators(where.path)));
    }

    // From here an early return destroys s, whose destructor removes the Qt connection registered
    // below.
    std::unique_ptr<Store> s(new Store);
    s->m_dialect = makeSqliteDialect();
    s->m_location = where;
    s->m_folder = folder;
    s->m_readOnly = mode == OpenMode::ReadOnly;
    s->m_connection = QStringLiteral("glimra-store-%1").arg(++g_connectionCounter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(s->m_dialect->driverName(), s->m_connection);
        db.setDatabaseName(where.path);
        if (s->m_readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            return fail(tr8("Gat ekki opnað gagnaskrána %1: %2")
                            .arg(QDir::toNativeSeparators(where.path), db.lastError().text()));
        QString err;
        if (!s->m_dialect->prepareConnection(db, s->m_busyTimeoutMs, &err))
            return fail(tr8("Gat ekki opnað gagnaskrána %1; hún er skemmd eða ekki gagnaskrá Vorp.\r\nVilla: %2")
                            .arg(QDir::toNativeSeparators(where.path), err));
        QSqlQuery q(db);
        // Reading the catalogue makes SQLite read the file itself, so a damaged or foreign file
        // fails here rather than at the first table opened.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next()) {
            const QString why = s->m_dialect->explain(q.lastError());
            return fail(tr8("Gagnaskráin %1 er skemmd eða ekki gagnaskrá Vorp.%2\r\nVilla: %3")
                            .arg(QDir::toNativeSeparators(where.path),
                                why.isEmpty() ? QString() : QLatin1Char(' ') + why, q.lastError().text()));
        }
    }
    return s;
}

// Statements are dropped first because they belong to this connection. An open unit is rolled back
// before closing, and the inner block releases the db copy before removeDatabase.
Store::~Store()
{
    dropStatements();
    if (!m_connection.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            if (db.isOpen()) {
                if (m_inTransaction)
                    QSqlQuery(db).exec(m_dialect->rollbackUnit());
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// The false argument fetches the connection without opening it again.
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
    const bool found = m_dialect->hasTable(db, *def);
    if (found)
        m_knownTables.insert(def);
    return found;
}

// Text columns decide the language: Icelandic only when every text column is. With no text column
// the catalogue's setting decides, so a table of numbers alone still carries def->icelandic.
bool Store::metadata(const QString &tableName, TableMeta *out, QString *error)
{
    const TableDef *def = findTable(tableName);
    if (!def) {
        if (error)
            *error = tr8("Taflan %1 er ekki til.").arg(tableName);
        return false;
    }
    QSqlDatabase db = database();
    if (!m_dialect->readColumns(db, *def, &out->fields, error)
        || !m_dialect->readIndexes(db, *def, &out->indexes, error))
        return false;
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

// Names are kept in lower case for case-insensitive checks and cached per table. A failed read
// caches an empty set, so every field counts as absent until schemaChanged().
const QSet<QString> &Store::columnsOf(const TableDef &def)
{
    const QString key = def.sqlName().toLower();
    auto it = m_columns.find(key);
    if (it == m_columns.end()) {
        QSet<QString> names;
        QList<ColumnInfo> cols;
        QSqlDatabase db = database();
        QString err;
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
    // The key lists the key fields only when there is a read list, since they matter only then;
    // "Clients\nname\nid" and "Clients\n" are two plans.
    const QString key = def.fileName.toLower() + u'\n' + readFields.join(u',').toLower()
        + (readFields.isEmpty() ? QString() : u'\n' + keyFields.join(u',').toLower());
    auto found = m_plans.constFind(key);
    if (found != m_plans.constEnd())
        return found.value();
    const QSet<QString> &have = columnsOf(def);
    const SqlDialect &d = dialect();
    auto p = std::make_shared<TablePlan>();
    // The row id is the table's AutoInc field when it has one, otherwise the store's own row-id
    // column.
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
    p->readMask.assign(def.fields.size(), true);
    p->present.assign(def.fields.size(), false);
    QStringList cols, whole, ins, insAuto;
    for (int i = 0; i < def.fields.size(); ++i) {
        const FieldDef &f = def.fields[i];
        const bool present = have.contains(f.name.toLower());
        const QString name = d.quoteName(f.name);
        // The whole select keeps one column per catalogue field, with NULL where the store lacks
        // it or it is a blob, so column i is always field i.
        whole << (present && f.type != FieldType::Blob ? name : QStringLiteral("NULL"));
        p->present[size_t(i)] = present;
        if (!present)
            continue;
        // insAuto carries the AutoInc field for an insert that gives its value; ins leaves it out
        // for the store to assign.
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
    // The row id and version take the positions just past the fields. With three fields and a read
    // list of fields 0 and 2, selectPos is {0,2,3,4}.
    p->selectPos << int(def.fields.size()) << int(def.fields.size()) + 1;
    // The catalogue's type decides each slot; the row id and version are whole numbers.
    auto kindOf = [&def](int pos) {
        if (pos >= def.fields.size())
            return SlotKind::Int64;
        switch (def.fields[pos].type) {
        case FieldType::Integer:
        case FieldType::Short:
        case FieldType::AutoInc:
        case FieldType::Logical:
            return SlotKind::Int32;
        case FieldType::Float:
            return SlotKind::Real;
        case FieldType::Text:
        case FieldType::Memo:
            return SlotKind::Text;
        case FieldType::Bytes:
        case FieldType::Blob:
            return SlotKind::Bytes;
        }
        // Reached only for a field type the switch does not list.
        return SlotKind::Any;
    };
    for (const int pos : std::as_const(p->selectPos))
        p->selectKinds.push_back(kindOf(pos));
    for (int pos = 0; pos < def.fields.size() + 2; ++pos)
        p->wholeKinds.push_back(kindOf(pos));
    // slotOf maps a catalogue position to its select column, or -1 when it is not read; the
    // example above gives {0,-1,1,2,3}.
    p->slotOf.assign(def.fields.size() + 2, -1);
    for (int c = 0; c < p->selectPos.size(); ++c)
        p->slotOf[size_t(p->selectPos[c])] = c;
    const QString marks = QStringList(ins.size(), QStringLiteral("?")).join(QLatin1Char(','));
    const QString marksAuto = QStringList(insAuto.size(), QStringLiteral("?")).join(QLatin1Char(','));
    const QString table = d.quoteName(def.sqlName());
    p->insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, ins.join(QLatin1Char(',')), marks);
    p->insertSqlWithAuto
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, insAuto.join(QLatin1Char(',')), marksAuto);
    p->insertSql += d.insertReturning(d.quoteName(p->rowIdName));
    p->insertSqlWithAuto += d.insertReturning(d.quoteName(p->rowIdName));
    p->select = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1Char(',')), table);
    p->selectWhole = QStringLiteral("SELECT %1 FROM %2").arg(whole.join(QLatin1Char(',')), table);
    m_plans.insert(key, p);
    return p;
}

// Prepared statements, column lists and plans may all refer to the old schema, so each is dropped
// and worked out again on next use.
void Store::schemaChanged()
{
    m_columns.clear();
    m_plans.clear();
    m_knownTables.clear();
    dropStatements();
}

// Ends any run left open while keeping the statements prepared. commit() and rollback() call it
// before ending the unit.
void Store::finishStatements()
{
    for (QSqlQuery *q : std::as_const(m_cache))
        q->finish();
    for (EngineStatement *s : std::as_const(m_statements))
        s->finish();
}

void Store::dropStatements()
{
    for (QSqlQuery *q : std::as_const(m_cache))
        delete q;
    m_cache.clear();
    for (EngineStatement *s : std::as_const(m_statements))
        delete s;
    m_statements.clear();
}

// Runs the dialect's statements in order and stops at the first failure; each runs through
// execDirect, which clears the caches first.
bool Store::createTable(const TableDef &def, const CreateOptions &options, QString *error)
{
    const QStringList statements = m_dialect->createTable(def, options);
    for (const QString &s : statements)
        if (!execDirect(s, error))
            return false;
    return true;
}

// Makes only the folder's tables the store lacks, each with its catalogue's Icelandic setting;
// existing tables are left as they are.
bool Store::createMissingTables(QString *error)
{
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
    // Units do not nest: a begin inside an open unit answers Ok and starts nothing.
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
        // HeldByOther is returned only when the dialect recognises the error as another
        // connection's lock; any other refusal is Failed.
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
    finishStatements();
    QSqlQuery *q = prepared(m_dialect->commitUnit(), error);
    if (!q)
        return false;
    if (!q->exec()) {
        if (error)
            *error = describe(q->lastError());
        q->finish();
        // A failed commit rolls back, so m_inTransaction is cleared and the store can start a new
        // unit.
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
    finishStatements();
    QSqlDatabase db = database();
    // The rollback's own result is not checked; the unit counts as ended either way.
    QSqlQuery(db).exec(m_dialect->rollbackUnit());
    m_inTransaction = false;
}

void Store::setBusyTimeout(int ms)
{
    if (ms == m_busyTimeoutMs)
        return; // already in force (a server round trip saved)
    m_busyTimeoutMs = ms;
    QSqlDatabase db = database();
    m_dialect->setBusyTimeout(db, ms);
}

// Queries are cached by their exact SQL text and owned by the store. Pointers handed out stay
// valid only until dropStatements() or schemaChanged().
QSqlQuery *Store::prepared(const QString &sql, QString *error)
{
    auto it = m_cache.constFind(sql);
    if (it != m_cache.constEnd())
        return it.value();
    auto *q = new QSqlQuery(database());
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        if (error)
            *error = describe(q->lastError());
        delete q;
        return nullptr;
    }
    m_cache.insert(sql, q);
    return q;
}

EngineStatement *Store::statement(const QString &sql, QString *error)
{
    auto it = m_statements.constFind(sql);
    if (it != m_statements.constEnd())
        return it.value();
    QSqlError e;
    // SQLite goes straight to the library, a server through the driver.
    std::unique_ptr<EngineStatement> s = m_location.backend == Backend::SQLite
        ? prepareSqliteStatement(database(), sql, &e)
        : prepareDriverStatement(database(), sql, &e);
    if (!s) {
        if (error)
            *error = describe(e);
        return nullptr;
    }
    EngineStatement *kept = s.release();
    m_statements.insert(sql, kept);
    return kept;
}

// Values bind by position from mark 0. When rows is given, it is replaced by all rows or left
// empty on a read error.
bool Store::exec(const QString &sql, const QVariantList &values, QString *error, QList<QVariantList> *rows)
{
    QSqlQuery *q = prepared(sql, error);
    if (!q)
        return false;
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
            const int n = q->record().count();
            QVariantList r;
            r.reserve(n);
            for (int i = 0; i < n; ++i)
                r.append(q->value(i));
            rows->append(r);
        }
        if (q->lastError().isValid()) {
            // A row that could not be read: the rows so far are not the answer.
            if (error)
                *error = describe(q->lastError());
            q->finish();
            rows->clear();
            return false;
        }
    }
    q->finish();
    return true;
}

bool Store::execDirect(const QString &sql, QString *error)
{
    // Caches are cleared before every direct statement, even one that then fails. This also
    // deletes prepared statements, so pointers from prepared() or statement() must not be kept
    // across it.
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

// The dialect's explanation comes first, when it has one, then the engine's own text on the next
// line.
QString Store::describe(const QSqlError &error) const
{
    const QString why = m_dialect->explain(error);
    const QString engine = error.text().trimmed();
    if (why.isEmpty())
        return engine;
    return why + QStringLiteral("\r\n") + engine;
}

// ---- Session ---------------------------------------------------------------------------
Session::Session() = default;
Session::~Session() { reset(); }

// Alias names are matched without regard to letter case through the upper-case key, while m_names
// keeps the spelling given. Defining a name again replaces its store.
bool Session::defineAlias(
    const QString &name, const StoreLocation &where, Folder folder, QString *error, Store::OpenMode mode)
{
    std::unique_ptr<Store> s = Store::open(where, folder, mode, error);
    if (!s)
        return false;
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

// The pointer stays valid only while the alias is defined and the session is not reset.
Store *Session::store(const QString &alias) const
{
    auto it = m_stores.constFind(alias.toUpper());
    return it == m_stores.constEnd() ? nullptr : it.value().get();
}

QStringList Session::aliases() const { return m_names.values(); }

void Session::reset()
{
    m_stores.clear();
    m_names.clear();
}

} // namespace glimra
