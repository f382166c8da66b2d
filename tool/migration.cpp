/*
 * Moves an old practice's paradox tables into a new store, in a SQLite folder or on a database
 * server, without ever writing to the old folders. migrateOldFolder runs one Migrator. Its run()
 * checks the folders, locks a folder target and refuses a target that already holds data, then
 * sums the old record counts. It copies every catalogue table into staging stores inside one
 * transaction each and refuses to go on when records would be skipped, unless acceptSkips is set.
 * Next it opens the data module on the staging store to upgrade the layout, set the counters,
 * build the name index and verify, and finally moves or copies the result into place. The
 * MigrationReport is filled at every step, and m_doneRecords against m_totalRecords drives the
 * progress percent.
 */
#include "tool/migration.h"

#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/pgserver.h"
#include "foundation/dates.h"
#include "foundation/seams.h"
#include "patients/nameindex.h"
#include "tool/demowriter.h"
#include "tool/migrationvalues.h"
#include "tool/paradox.h"
#include "tool/storecopy.h"
#include "tool/verification.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTime>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>

namespace glimra {

namespace {

// The messages are UTF-8 literals in the source; this turns them into QString.
QString tr8(const char *s) { return QString::fromUtf8(s); }
using namespace migration;

// A function-local static, so the process has one verification hook; setMigrationVerifier replaces
// it, and while it tests false finishStore does no verification.
MigrationVerifier &verifier()
{
    static MigrationVerifier v;
    return v;
}

QString nativePath(const QString &p) { return QDir::toNativeSeparators(p); }

// The tables of a folder by lower-case file name.
QHash<QString, QString> tablesIn(const QString &folder)
{
    // Keys are lower-cased so that catalogue file names find their files whatever their case; an
    // empty folder returns nothing rather than letting QDir list the working folder.
    QHash<QString, QString> out;
    if (folder.isEmpty())
        return out;
    const QDir dir(folder);
    for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (f.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
            out.insert(f.toLower(), dir.filePath(f));
    }
    return out;
}

// canonicalFilePath is empty for a path that does not exist yet, so a target still to be created
// falls back to its cleaned absolute path and can still be compared with the old folders.
QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

// While the data module runs on the new store: its messages are kept for the report, never shown.
class QuietPrompts : public Prompts {
public:
    // Every text is kept in texts; askYesNo always answers no and warn returns 0, so nothing waits
    // for a user.
    void message(MsgKind, const QString &text) override { texts << text; }
    bool askYesNo(MsgKind, const QString &text) override
    {
        texts << text;
        return false;
    }
    int warn(WarnKind, const QString &message, const QString &, QString *) override
    {
        texts << message;
        return 0;
    }
    QStringList texts;
};

// Caps the reason texts kept per table; the skipped count goes on counting past it.
constexpr int kMaxReasons = 200;

class Migrator {
public:
    // Keeps references to the options and the report, which must outlive the Migrator, as they do
    // in migrateOldFolder.
    Migrator(const MigrationOptions &o, MigrationReport &r) : m_o(o), m_r(r) {}

    bool run();

private:
    // A false result with an empty error is how migrateOldFolder tells a stop from a failure, so
    // every failure must go through here with a message.
    bool fail(const QString &message)
    {
        m_r.error = message;
        return false;
    }
    bool stopped() const { return m_stopped; }
    // Progress; false when the user asked to stop.
    bool say(const QString &line, int percent)
    {
        if (m_o.progress && !m_o.progress(line, qBound(0, percent, 100)))
            m_stopped = true;
        return !m_stopped;
    }
    // Reading the tables covers 0 to 80 percent: 5,000 of 20,000 records gives 80 * 5000 / 20000 =
    // 20. With no counted records it reports 80.
    int readPercent() const { return m_totalRecords > 0 ? int(80 * m_doneRecords / m_totalRecords) : 80; }

    bool checkFolders();
    bool targetIsEmpty(QString *why);
    void scanOldTables();
    bool copyTables(Store &data, Store *local);
    bool copyTable(Store &store, const TableDef &def, const QString &oldPath, MigrationTable &t);
    // Every call counts one skipped record, but only the first kMaxReasons texts are kept.
    void addReason(MigrationTable &t, const QString &reason)
    {
        ++t.skipped;
        if (t.reasons.size() < kMaxReasons)
            t.reasons << reason;
    }
    bool finishStore(TDataForm &data);
    bool completeLayout(Store &s, QStringList *notes, QString *error);
    bool setCounters(Store &s, QString *error);
    bool place(const QString &stagingData, const QString &stagingLocal, bool haveLocal);

    const MigrationOptions &m_o;
    MigrationReport &m_r;
    // Set by say and never cleared; copyTables and run test it to tell a stop from a failure.
    bool m_stopped = false;
    bool m_serverTarget = false;
    ServerAddress m_server;
    QString m_targetFolder; // SQLite target
    QString m_localTarget;
    // Without a separate old local folder, m_localFiles is a copy of m_dataFiles.
    QHash<QString, QString> m_dataFiles, m_localFiles;
    qint64 m_totalRecords = 0, m_doneRecords = 0;
    // Keyed by the catalogue's file name as written there, since setCounters looks the key up
    // again with findTable.
    QHash<QString, qint32> m_nextAutoInc; // table file name -> the old header's counter
};

bool Migrator::checkFolders()
{
    // Checks in order: the old folder, its patient table, the old local folder, then the target,
    // returning the first failure.
    const QString old = m_o.oldFolder;
    if (old.trimmed().isEmpty())
        return fail(tr8("Tilgreindu möppu gömlu gagnanna."));
    if (!QFileInfo(old).isDir())
        return fail(tr8("Mappan %1 finnst ekki.").arg(nativePath(old)));
    m_dataFiles = tablesIn(old);
    // A folder without patient.db (in any case) is not taken as an old data folder.
    if (!m_dataFiles.contains(QStringLiteral("patient.db")))
        return fail(tr8("Í möppunni %1 er engin sjúklingaskrá (Patient.DB); þetta er ekki gagnamappa gamla forritsins.")
                        .arg(nativePath(old)));
    if (!m_o.oldLocalFolder.isEmpty()) {
        if (!QFileInfo(m_o.oldLocalFolder).isDir())
            return fail(tr8("Mappan %1 finnst ekki.").arg(nativePath(m_o.oldLocalFolder)));
        m_localFiles = tablesIn(m_o.oldLocalFolder);
    } else {
        m_localFiles = m_dataFiles;
    }
    if (m_o.target.trimmed().isEmpty())
        return fail(tr8("Tilgreindu hvert á að flytja gögnin (gagnamöppu eða slóð gagnagrunnsþjóns)."));
    m_serverTarget = isServerAddress(m_o.target);
    const QStringList oldFolders
        = { canonical(old), m_o.oldLocalFolder.isEmpty() ? QString() : canonical(m_o.oldLocalFolder) };
    if (!m_serverTarget) {
        // A target that does not exist yet is accepted; run creates it.
        if (QFileInfo(m_o.target).exists() && !QFileInfo(m_o.target).isDir())
            return fail(
                tr8("%1 er skrá, ekki mappa. Tilgreindu gagnamöppu Glimra sem markið.").arg(nativePath(m_o.target)));
        m_targetFolder = m_o.target;
        m_r.to = nativePath(QFileInfo(m_o.target).absoluteFilePath());
    } else {
        QString err;
        if (!parseServerAddress(m_o.target, &m_server, &err))
            return fail(err);
        // For a server target the report names the data location the address gives.
        m_r.to = storeLocationFor(m_o.target, Folder::Data).path;
    }
    // The local store is only needed when at least one local catalogue table is among the old
    // local files.
    bool localTables = false;
    for (const TableDef *def : tablesOf(Folder::Local))
        localTables = localTables || m_localFiles.contains(def->fileName.toLower());
    // The local target defaults to the SQLite target folder; for a server m_targetFolder is empty,
    // so a local folder must be given when old local tables exist.
    m_localTarget = m_o.localTarget.isEmpty() ? m_targetFolder : m_o.localTarget;
    if (localTables && m_localTarget.isEmpty())
        return fail(tr8("Gömlu gögnin hafa staðbundnar töflur (póstnúmer, þjóðskrárafrit, límmiðalista). Tilgreindu "
                        "staðbundna möppu fyrir þær (/localtarget) þegar flutt er á gagnagrunnsþjón."));
    // Without old local tables no local store is built or placed, even when a local target was
    // given.
    if (!localTables)
        m_localTarget.clear();
    // Comparing canonical paths means a relative path or a link to an old folder is also refused
    // as a target.
    for (const QString &folder : { m_targetFolder, m_localTarget }) {
        if (folder.isEmpty())
            continue;
        if (oldFolders.contains(canonical(folder)))
            return fail(tr8("Markið %1 er mappa gömlu gagnanna; gömlu möppurnar eru aðeins lesnar. Veldu aðra möppu.")
                            .arg(nativePath(folder)));
    }
    if (!m_localTarget.isEmpty())
        m_r.localTo = nativePath(QFileInfo(m_localTarget).absoluteFilePath());
    return true;
}

// A target holding a practice already is left alone: an empty store (a new installation that
// has never held a patient) may be replaced.
bool Migrator::targetIsEmpty(QString *why)
{
    // Returns false with *why on any doubt: a journal file, a failed connection, an unreadable
    // store or a single row.
    const StoreLocation where = storeLocationFor(m_o.target, Folder::Data);
    if (!m_serverTarget) {
        // A journal file beside the SQLite store means it is open or was not closed properly, so
        // it is not opened at all.
        if (QFileInfo::exists(where.path + QStringLiteral("-journal"))) {
            *why
                = tr8("Gagnaskráin %1 er í notkun eða var ekki lokað rétt (dagbókarskrá hennar er til). Lokaðu Vorp og "
                      "reyndu aftur.")
                      .arg(nativePath(where.path));
            return false;
        }
        if (!QFileInfo::exists(where.path))
            return true;
    } else {
        bool exists = false;
        QString err;
        if (!serverDatabaseExists(m_server, &exists, &err)) {
            *why = tr8("Gat ekki tengst gagnagrunnsþjóninum: ") + err;
            return false;
        }
        if (!exists)
            return true;
    }
    QString err;
    std::unique_ptr<Store> s = Store::open(where, Folder::Data, Store::OpenMode::ReadOnly, &err);
    if (!s) {
        *why = tr8("Gat ekki opnað markið: ") + err;
        return false;
    }
    // Every data table present must be empty; puniq.db is left out because its counter row can
    // exist in a store that never held a patient.
    for (const TableDef *def : tablesOf(Folder::Data)) {
        if (def->fileName == QLatin1String("puniq.db") || !s->hasTable(def->fileName))
            continue;
        QList<QVariantList> rows;
        if (!s->exec(
                QStringLiteral("SELECT COUNT(*) FROM ") + s->dialect().quoteName(def->sqlName()), {}, &err, &rows)) {
            *why = tr8("Gat ekki lesið markið: ") + err;
            return false;
        }
        const qint64 n = rows.value(0).value(0).toLongLong();
        if (n > 0) {
            *why = tr8("Markið %1 geymir þegar gögn (%2 færslur í %3). Ekkert var flutt; flyttu í tóma gagnamöppu eða "
                       "tóman gagnagrunn.")
                       .arg(m_r.to, thousands(n), def->fileName);
            return false;
        }
    }
    return true;
}

void Migrator::scanOldTables()
{
    QSet<QString> known;
    // The header counts of every old table that opens are summed for readPercent; one that fails
    // to open here adds nothing and is reported by copyTable.
    for (const TableDef &def : catalogue()) {
        const QHash<QString, QString> &files = def.folder == Folder::Data ? m_dataFiles : m_localFiles;
        known.insert(def.fileName.toLower());
        const QString path = files.value(def.fileName.toLower());
        if (path.isEmpty())
            continue;
        QString err;
        if (auto t = paradox::Table::open(path, &err)) {
            m_totalRecords += t->info().headerRecords;
            m_nextAutoInc.insert(def.fileName, t->info().nextAutoInc);
        }
    }
    // Old files the catalogue does not name go to otherFiles, each path once; when there is no
    // separate local folder the second hash is the same, so the loop stops after the first.
    for (const QHash<QString, QString> *files : { &m_dataFiles, &m_localFiles }) {
        for (auto it = files->constBegin(); it != files->constEnd(); ++it)
            if (!known.contains(it.key()) && !m_r.otherFiles.contains(nativePath(it.value())))
                m_r.otherFiles << nativePath(it.value());
        if (m_o.oldLocalFolder.isEmpty())
            break;
    }
    m_r.otherFiles.sort();
}

bool Migrator::copyTable(Store &store, const TableDef &def, const QString &oldPath, MigrationTable &t)
{
    // Returns false only when the new table cannot be created, a flush fails or the user stops;
    // skipped records are counted in t, not returned.
    t.oldFile = nativePath(oldPath);
    QString err;
    std::unique_ptr<paradox::Table> px = paradox::Table::open(oldPath, &err);
    CreateOptions create;
    create.icelandic = def.icelandic;
    // An unreadable old table is still created empty in the store, and its unreadable flag later
    // stops run unless skips are accepted.
    if (!px) {
        t.unreadable = true;
        t.reasons << tr8("taflan var ekki lesin: ") + err;
        return store.createTable(def, create, &m_r.error);
    }
    const paradox::TableInfo &info = px->info();
    // Older periodontal charts (48 bytes a page) are not the layout the chart reads.
    const bool oldPerio = def.fileName == QLatin1String("hold.db") && info.fieldIndex(QStringLiteral("Hold_efri")) >= 0
        && info.fields[info.fieldIndex(QStringLiteral("Hold_efri"))].size == 48;
    // The fields the old table has, and how each is kept.
    QStringList fields;
    QList<int> from;
    QList<const FieldDef *> to;
    bool incompatible = false;
    // fields, from and to are parallel: the new name, the old field's index and the new definition
    // of each field the old table has.
    for (const FieldDef &f : def.fields) {
        const int i = info.fieldIndex(f.name);
        if (i < 0) {
            // A field missing from the old table is left out of the new table, except the AutoInc
            // field and primary key fields, which are always created.
            if (f.type != FieldType::AutoInc && !def.primaryKey.contains(f.name, Qt::CaseInsensitive))
                create.omitFields << f.name;
            continue;
        }
        // One incompatible field makes every record of the table skipped, though the table is
        // still created.
        if (!oldPerio && !compatible(f, info.fields[i])) {
            incompatible = true;
            t.reasons << tr8("sviðið %1 er %2 í gömlu töflunni en Glimra geymir það sem %3")
                             .arg(f.name, describeOld(info.fields[i]), describeNew(f));
        }
        fields << f.name;
        from << i;
        to << &f;
    }
    for (const paradox::Field &f : info.fields)
        if (!def.field(f.name))
            t.notes << tr8("sviðið %1 (%2) er ekki í gerð Glimra og var ekki flutt").arg(f.name, describeOld(f));
    // An index on a left-out field is left out too, each index once.
    for (const IndexDef &ix : def.indexes)
        for (const QString &f : ix.fields)
            if (create.omitFields.contains(f, Qt::CaseInsensitive) && !create.omitIndexes.contains(ix.name))
                create.omitIndexes << ix.name;
    // The appointment book's patient index came with a later version: the upgrade adds it.
    if (def.fileName == QLatin1String("dagbok.DB") && !oldIndexNamed(oldPath, QStringLiteral("uniq2x")))
        create.omitIndexes << QStringLiteral("uniq2x");
    // The language of the old FylgiSkj.DB decides whether the new one is created with the
    // icelandic option, whatever the catalogue says.
    if (def.fileName == QLatin1String("FylgiSkj.DB"))
        create.icelandic = info.language.compare(QLatin1String("iceland"), Qt::CaseInsensitive) == 0;
    // The old chart layout is created with every field and index, since none of its records are
    // written.
    if (oldPerio) {
        create.omitFields.clear();
        create.omitIndexes.clear();
    }
    if (!store.createTable(def, create, &m_r.error))
        return false;

    // When no row will be added, the writer gets an empty column list.
    demo::BulkWriter writer(&store, def.fileName, oldPerio || incompatible ? QStringList() : fields);
    QList<int> keyColumns;
    // The row position of each primary key field; if any key field is missing, KeyGuard gets an
    // empty list. The AutoInc position is -1 when the table has none or the old table lacks it.
    for (const QString &k : def.primaryKey)
        keyColumns << fields.indexOf(k);
    if (keyColumns.contains(-1))
        keyColumns.clear();
    KeyGuard keys(def, keyColumns, fields.indexOf(def.autoIncField()));
    QHash<QString, qint64> shortened;
    paradox::Record rec;
    QVariantList row;
    while (px->next(&rec)) {
        ++t.read;
        ++m_doneRecords;
        // Progress is sent every 2,000 records; a stop returns false with no error set.
        if (t.read % 2000 == 0
            && !say(tr8("%1: %2 af %3 færslum").arg(def.fileName, thousands(t.read), thousands(info.headerRecords)),
                readPercent()))
            return false;
        if (oldPerio) {
            addReason(t, rec.position() + tr8(": eldri gerð tannholdsmælinga (48 bæti á síðu); Glimra les hana ekki"));
            continue;
        }
        if (incompatible) {
            ++t.skipped;
            continue;
        }
        if (!rec.ok()) {
            addReason(t, rec.position() + QStringLiteral(": ") + rec.errors.join(QStringLiteral("; ")));
            continue;
        }
        row.clear();
        QString why;
        // Conversion stops at the first field that fails, and that field's message becomes the
        // reason; truncations are counted per field for the notes.
        for (int c = 0; c < from.size() && why.isEmpty(); ++c) {
            QVariant v;
            bool cut = false;
            if (!convert(*to[c], rec.values[from[c]], &v, &why, &cut))
                why = tr8("svið %1: %2").arg(to[c]->name, why);
            if (cut)
                ++shortened[to[c]->name];
            row << v;
        }
        // The key check runs only on a fully converted row, with the old record number.
        if (why.isEmpty())
            why = keys.check(row, rec.number);
        if (!why.isEmpty()) {
            addReason(t, rec.position() + QStringLiteral(": ") + why);
            continue;
        }
        writer.add(row);
        // Rows are written in batches of 1,000, and the rest by the flush after the loop.
        if (writer.pending() >= 1000 && !writer.flush(&m_r.error))
            return false;
    }
    if (!writer.flush(&m_r.error))
        return false;
    t.written = writer.written();
    // Reader problems are listed as reasons but are not counted as skipped records.
    for (const paradox::Problem &p : px->problems())
        t.reasons << p.text;
    // Records the header counts that no block held.
    t.skipped += px->recordsMissing();
    // Missing records also count as done, so the percent still reaches the table's share.
    m_doneRecords += px->recordsMissing();
    for (auto it = shortened.constBegin(); it != shortened.constEnd(); ++it)
        t.notes << tr8("%1 gildi í sviðinu %2 voru lengri en %3 stafir og voru stytt")
                       .arg(thousands(it.value()), it.key())
                       .arg(def.field(it.key())->width);
    // Adds one closing line with the total once the texts were capped: 350 skips keep 200 texts
    // and then the total of 350.
    if (t.skipped > kMaxReasons && t.reasons.size() >= kMaxReasons)
        t.reasons << tr8("… og fleiri; alls %1 færslum sleppt").arg(thousands(t.skipped));
    return true;
}

bool Migrator::copyTables(Store &data, Store *local)
{
    for (const TableDef &def : catalogue()) {
        // Local tables are only built when there is a local store.
        if (def.folder == Folder::Local && !local)
            continue;
        Store &store = def.folder == Folder::Data ? data : *local;
        const QHash<QString, QString> &files = def.folder == Folder::Data ? m_dataFiles : m_localFiles;
        MigrationTable t;
        t.table = def.fileName;
        t.folder = def.folder;
        const QString path = files.value(def.fileName.toLower());
        if (!say(def.fileName, readPercent()))
            return false;
        // Leit.DB and laesing.db get no records; they are created empty only when the old folder
        // has them, otherwise completeLayout creates the data-folder ones.
        if (def.fileName == QLatin1String("Leit.DB") || def.fileName == QLatin1String("laesing.db")) {
            // The name index is built anew from the patients; the lock marker holds nothing.
            t.oldFile = nativePath(path);
            t.notes << (def.fileName == QLatin1String("Leit.DB")
                    ? tr8("nafnaskráin er byggð upp á ný úr sjúklingaskránni")
                    : tr8("læsingartafla; ekkert að flytja"));
            CreateOptions o;
            o.icelandic = def.icelandic;
            if (!path.isEmpty() && !store.createTable(def, o, &m_r.error))
                return false;
        } else if (path.isEmpty()) {
            // Missing in the old folder: the upgrade (or the completion below) creates it.
            t.notes << tr8("ekki í gömlu möppunni");
            // Of the tables missing in the old folder, only hold.db is created empty here.
            if (def.fileName == QLatin1String("hold.db")) {
                CreateOptions o;
                if (!store.createTable(def, o, &m_r.error))
                    return false;
                t.notes.last() += tr8("; búin til tóm");
            }
        } else if (!copyTable(store, def, path, t)) {
            // A failure without a message gets a generic one; a stop keeps the error empty. A
            // table's entry is added to the report only after it finished.
            if (!m_stopped && m_r.error.isEmpty())
                m_r.error = tr8("Villa við flutning töflunnar %1.").arg(def.fileName);
            return false;
        }
        m_r.tables << t;
    }
    return true;
}

bool Migrator::completeLayout(Store &s, QStringList *notes, QString *error)
{
    // For every data table: create it when missing, else add each missing column and then each
    // missing index, noting every change.
    for (const TableDef *def : tablesOf(Folder::Data)) {
        if (!s.hasTable(def->fileName)) {
            CreateOptions o;
            o.icelandic = def->icelandic;
            if (!s.createTable(*def, o, error))
                return false;
            *notes << tr8("Ný skrá: %1").arg(def->fileName);
            continue;
        }
        const QSet<QString> have = s.columnsOf(*def);
        for (const FieldDef &f : def->fields) {
            if (have.contains(f.name.toLower()))
                continue;
            if (!s.execDirect(s.dialect().addColumn(*def, f), error))
                return false;
            *notes << tr8("Nýtt svið %1: %2").arg(def->fileName, f.name);
        }
        // Called after adding columns so that the metadata read next, and its index list, reflect
        // the table as it now is.
        s.schemaChanged();
        TableMeta meta;
        if (!s.metadata(def->fileName, &meta, error))
            return false;
        for (const IndexDef &ix : def->indexes) {
            if (meta.index(ix.name))
                continue;
            if (!s.execDirect(s.dialect().createIndex(*def, ix), error))
                return false;
            *notes << tr8("Nýr index %1: %2").arg(def->fileName, ix.name);
        }
    }
    s.schemaChanged();
    return true;
}

// The patient and invoice counters above every number in use; the AutoInc numbering above the
// old engine's counter, so that no number is given twice.
bool Migrator::setCounters(Store &s, QString *error)
{
    const SqlDialect &d = s.dialect();
    qint64 patient = 0, invoice = 0;
    // Fills the highest patient and invoice numbers found in the store.
    if (!highestNumbersInUse(s, &patient, &invoice, error))
        return false;
    const TableDef *p = findTable(QStringLiteral("puniq.db"));
    const QString table = d.quoteName(p->sqlName());
    const QString pu = d.quoteName(QStringLiteral("punique")), nu = d.quoteName(QStringLiteral("notunr"));
    QList<QVariantList> rows;
    if (!s.exec(QStringLiteral("SELECT %1, %2 FROM %3").arg(pu, nu, table), {}, error, &rows))
        return false;
    // With no counter row, one is inserted with the next patient number and invoice counter 0.
    if (rows.isEmpty()) {
        if (!s.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, 0)").arg(table, pu, nu), { patient + 1 }, error))
            return false;
        rows << QVariantList { patient + 1, 0 };
    } else {
        // A stored counter is only ever raised: with highest patient 1200, a stored 1150 becomes
        // 1201 and a stored 1500 stays. An invoice counter of 300 with highest invoice 420 becomes
        // 421.
        const qint64 nextPatient = qMax(rows[0][0].toLongLong(), patient + 1);
        const qint64 oldInvoice = rows[0][1].toLongLong();
        // 0 or less: the practice does not number its invoices here; that stays so.
        const qint64 nextInvoice = oldInvoice > 0 ? qMax(oldInvoice, invoice + 1) : oldInvoice;
        if (!s.exec(
                QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?").arg(table, pu, nu), { nextPatient, nextInvoice }, error))
            return false;
        rows[0] = { nextPatient, nextInvoice };
    }
    m_r.upgrade += tr8("Næsta sjúklinganúmer: %1\r\n").arg(rows[0][0].toLongLong());
    if (rows[0][1].toLongLong() > 0)
        m_r.upgrade += tr8("Næsta nótunúmer: %1\r\n").arg(rows[0][1].toLongLong());
    // SQLite keeps an AutoInc table's highest number given in sqlite_sequence.
    if (d.backend() == Backend::SQLite) {
        for (auto it = m_nextAutoInc.constBegin(); it != m_nextAutoInc.constEnd(); ++it) {
            const TableDef *def = findTable(it.key());
            // Only tables with an AutoInc field whose old counter is above 1 are handled; 1 or
            // less means no number was given.
            if (!def || def->autoIncField().isEmpty() || it.value() <= 1)
                continue;
            // The old counter is the next number to give, so the last one given is one less: 5001
            // makes seq at least 5000, and the next row gets 5001.
            const qint64 given = it.value() - 1;
            if (!s.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ? COLLATE NOCASE"),
                    { given, def->sqlName() }, error))
                return false;
            QList<QVariantList> have;
            if (!s.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"),
                    { def->sqlName() }, error, &have))
                return false;
            // The UPDATE changes nothing when the table has no sqlite_sequence row yet, so the row
            // is inserted then.
            if (have.value(0).value(0).toInt() == 0
                && !s.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                    { def->sqlName(), given }, error))
                return false;
        }
    }
    return true;
}

bool Migrator::finishStore(TDataForm &data)
{
    // The upgrade has run while the module opened; what it did is in its report.
    m_r.upgrade = data.lastUpgradeReport();
    Store *s = data.dataStore();
    // The layout and counter changes run between data.laesa() and data.aflaesa(); on failure
    // data.afturkalla() is called instead and nothing is added to the report.
    if (!data.laesa())
        return fail(tr8("Gat ekki opnað nýja gagnasafnið til að ljúka því."));
    QStringList notes;
    QString err;
    if (!completeLayout(*s, &notes, &err) || !setCounters(*s, &err)) {
        data.afturkalla();
        return fail(tr8("Gat ekki lokið nýja gagnasafninu: ") + err);
    }
    if (!data.aflaesa())
        return fail(tr8("Gat ekki vistað í nýja gagnasafnið."));
    // The layout notes are reported only after data.aflaesa() succeeded.
    for (const QString &n : std::as_const(notes))
        m_r.upgrade += n + QStringLiteral("\r\n");
    if (!say(tr8("Byggir upp nafnaskrá"), 85))
        return false;
    // The name index fills 85 to 95 percent: 300 of 1200 patients gives 85 + 10 * 300 / 1200 = 87.
    // A negative count means failure or a stop.
    m_r.nameEntries = rebuildNameIndex(data, &err, [this](int done, int total) {
        return say(tr8("Nafnaskrá: %1 af %2 sjúklingum").arg(thousands(done), thousands(total)),
            85 + (total > 0 ? 10 * done / total : 10));
    });
    if (m_r.nameEntries < 0)
        return m_stopped ? false : fail(tr8("Gat ekki byggt upp nafnaskrána: ") + err);
    // The verifier runs only when a hook is set, and its failure text becomes part of the error.
    if (verifier()) {
        if (!say(tr8("Sannprófar töflurnar"), 95))
            return false;
        if (!verifier()(data, &m_r.verification))
            return fail(tr8("Sannprófun nýja gagnasafnsins tókst ekki: ") + m_r.verification);
    }
    return true;
}

bool Migrator::place(const QString &stagingData, const QString &stagingLocal, bool haveLocal)
{
    namespace fs = std::filesystem;
    // The local store goes first and the data store last; undoLocal puts a set-aside local store
    // back if the data store cannot be placed.
    const QString localName = StoreLocation::storeFileName(Folder::Local);
    QString keptLocal; // the local store that was there before, set aside until the data is in place
    QString placedLocal;
    auto undoLocal = [&] {
        if (placedLocal.isEmpty())
            return;
        QFile::remove(placedLocal);
        if (!keptLocal.isEmpty())
            QFile::rename(keptLocal, placedLocal);
    };
    if (haveLocal) {
        if (!QDir().mkpath(m_localTarget))
            return fail(tr8("Gat ekki búið til möppuna %1.").arg(nativePath(m_localTarget)));
        placedLocal = QDir(m_localTarget).filePath(localName);
        if (QFileInfo::exists(placedLocal)) {
            // An existing local store is renamed aside with a time-stamped suffix rather than
            // overwritten.
            keptLocal = placedLocal + QStringLiteral(".fyrir-flutning-")
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
            if (!QFile::rename(placedLocal, keptLocal))
                return fail(tr8("Gat ekki fært staðbundna gagnasafnið %1 frá (er Vorp í gangi?).")
                                .arg(nativePath(placedLocal)));
        }
        std::error_code ec;
        // The error_code form of std::filesystem::rename reports failure in ec instead of
        // throwing.
        fs::rename(fs::path(QDir(stagingLocal).filePath(localName).toStdU16String()),
            fs::path(placedLocal.toStdU16String()), ec);
        if (ec) {
            // The set-aside store is renamed back, and placedLocal is cleared because nothing was
            // placed.
            if (!keptLocal.isEmpty())
                QFile::rename(keptLocal, placedLocal);
            placedLocal.clear();
            return fail(
                tr8("Gat ekki sett staðbundna gagnasafnið á sinn stað: %1").arg(QString::fromStdString(ec.message())));
        }
    }
    if (m_serverTarget) {
        // For a server the staging store is copied, not moved; a failure undoes the local
        // placement.
        StoreCopyOptions c;
        c.from = stagingData;
        c.to = m_o.target;
        c.progress = [this](const QString &line) { say(line, 97); };
        const StoreCopyReport copied = copyStore(c);
        if (!copied.ok) {
            undoLocal();
            return fail(tr8("Gat ekki skrifað á gagnagrunnsþjóninn; þar var engu breytt.\r\n") + copied.error);
        }
    } else {
        if (!QDir().mkpath(m_targetFolder)) {
            undoLocal();
            return fail(tr8("Gat ekki búið til möppuna %1.").arg(nativePath(m_targetFolder)));
        }
        const QString name = StoreLocation::storeFileName(Folder::Data);
        std::error_code ec;
        // std::filesystem::rename replaces an existing store file, such as an empty one that
        // targetIsEmpty accepted.
        fs::rename(fs::path(QDir(stagingData).filePath(name).toStdU16String()),
            fs::path(QDir(m_targetFolder).filePath(name).toStdU16String()), ec);
        if (ec) {
            undoLocal();
            return fail(tr8("Gat ekki sett nýja gagnasafnið á sinn stað (er Vorp í gangi á því?): %1")
                            .arg(QString::fromStdString(ec.message())));
        }
    }
    // The set-aside local store is named in the report only once everything is in place.
    if (!keptLocal.isEmpty())
        m_r.upgrade += tr8("Eldra staðbundna gagnasafnið var geymt sem %1\r\n").arg(nativePath(keptLocal));
    return true;
}

bool Migrator::run()
{
    m_r.from = nativePath(QFileInfo(m_o.oldFolder).absoluteFilePath());
    if (!m_o.oldLocalFolder.isEmpty())
        m_r.from += tr8(" og ") + nativePath(QFileInfo(m_o.oldLocalFolder).absoluteFilePath());
    if (!checkFolders())
        return false;
    // One migration at a time into a folder; the work folders of one that was killed are
    // removed.
    std::unique_ptr<QLockFile> lock;
    // Only folder targets are locked; tryLock(0) fails at once when another migration holds the
    // lock.
    if (!m_serverTarget) {
        if (!QFileInfo(m_targetFolder).isDir() && !QDir().mkpath(m_targetFolder))
            return fail(tr8("Gat ekki búið til möppuna %1.").arg(nativePath(m_targetFolder)));
        const QDir target(m_targetFolder);
        lock = std::make_unique<QLockFile>(target.filePath(QStringLiteral(".flutningur.lock")));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            return fail(tr8("Annar flutningur í möppuna %1 er í gangi.").arg(nativePath(m_targetFolder)));
        // Work folders left by an earlier run are removed only once this run holds the lock.
        for (const QString &d :
            target.entryList({ QStringLiteral(".flutningur-*") }, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            QDir(target.filePath(d)).removeRecursively();
    }
    QString why;
    // The target is checked before any old table is read.
    if (!targetIsEmpty(&why))
        return fail(why);
    scanOldTables();

    // The new store is built beside the target: inside the target folder (so that putting it in
    // place is one rename on the same disk), or in the temporary folder for a server.
    QTemporaryDir staging(m_serverTarget ? QDir::temp().filePath(QStringLiteral("glimra-flutningur-XXXXXX"))
                                         : QDir(m_targetFolder).filePath(QStringLiteral(".flutningur-XXXXXX")));
    if (!staging.isValid())
        return fail(tr8("Gat ekki búið til vinnumöppu fyrir flutninginn: ") + staging.errorString());
    const QString stagingData = staging.filePath(QStringLiteral("data"));
    const QString stagingLocal = staging.filePath(QStringLiteral("local"));
    QDir().mkpath(stagingData);
    QDir().mkpath(stagingLocal);
    const bool haveLocal = !m_localTarget.isEmpty();

    QString err;
    {
        std::unique_ptr<Store> data = Store::open(
            StoreLocation::sqliteFolder(stagingData, Folder::Data), Folder::Data, Store::OpenMode::Create, &err);
        std::unique_ptr<Store> local = haveLocal ? Store::open(StoreLocation::sqliteFolder(stagingLocal, Folder::Local),
                                           Folder::Local, Store::OpenMode::Create, &err)
                                                 : nullptr;
        if (!data || (haveLocal && !local))
            return fail(tr8("Gat ekki búið til nýja gagnasafnið: ") + err);
        // Each store is written in one transaction; a copy failure rolls both back.
        if (data->begin(true, &err) != Store::BeginResult::Ok
            || (local && local->begin(true, &err) != Store::BeginResult::Ok))
            return fail(tr8("Gat ekki búið til nýja gagnasafnið: ") + err);
        if (!copyTables(*data, local.get())) {
            data->rollback();
            if (local)
                local->rollback();
            return m_stopped ? false : fail(m_r.error);
        }
        if (!data->commit(&err) || (local && !local->commit(&err)))
            return fail(tr8("Gat ekki vistað nýja gagnasafnið: ") + err);
    }
    bool anySkipped = false;
    for (const MigrationTable &t : std::as_const(m_r.tables))
        anySkipped = anySkipped || t.skipped > 0 || t.unreadable;
    // A refusal here comes after the staging stores are built but before anything is placed.
    if (anySkipped && !m_o.acceptSkips)
        return fail(tr8("Ekkert var flutt: %1 færslum yrði sleppt (sjá skýrsluna hér að ofan). Lagaðu gömlu töflurnar "
                        "eða samþykktu að þeim sé sleppt (/accept-skips) og flyttu aftur.")
                        .arg(thousands(m_r.skipped())));

    {
        // The data module on the new store: the upgrade of older tables, the counters, the name
        // index and the verification.
        QuietPrompts quiet;
        // The prompts are swapped for quiet ones and restored after the module is closed, whatever
        // the outcome.
        Prompts *before = setPrompts(&quiet);
        DataConfig config;
        config.dataDir = stagingData;
        TDataForm module;
        const bool opened = module.create(config, &err);
        // finishStore runs only on an opened module, and the module is closed before the outcome
        // is checked.
        bool done = opened && finishStore(module);
        module.loka();
        module.session().reset();
        setPrompts(before);
        if (!opened)
            return fail(tr8("Gat ekki opnað nýja gagnasafnið: ") + err);
        if (!done)
            return false;
    }
    if (!say(tr8("Setur nýja gagnasafnið á sinn stað"), 97))
        return false;
    // Progress stays at 97 while the store is put in place.
    return place(stagingData, stagingLocal, haveLocal);
}

} // namespace

MigrationReport migrateOldFolder(const MigrationOptions &options)
{
    // The report is filled by the Migrator throughout; only ok, stopped and the elapsed time are
    // set here.
    MigrationReport r;
    QElapsedTimer timer;
    timer.start();
    Migrator m(options, r);
    r.ok = m.run();
    // A false result with no error is a stop, and the partial table list, name count and upgrade
    // text are cleared then.
    r.stopped = !r.ok && r.error.isEmpty();
    if (r.stopped) {
        r.tables.clear();
        r.nameEntries = -1;
        r.upgrade.clear();
    }
    r.milliseconds = timer.elapsed();
    return r;
}

// Replaces the process-wide hook that finishStore calls on the new store.
void setMigrationVerifier(MigrationVerifier v) { verifier() = std::move(v); }

} // namespace glimra
