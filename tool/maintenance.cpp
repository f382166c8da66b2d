/*
 * Runs the tool's maintenance commands. isMaintenanceCommand recognises /verify, /reindex and /S
 * among the arguments. runMaintenanceCommand dispatches them, prints each line to stdout, and
 * returns 0 on success, 1 on failure and 2 after printing the usage. /reindex goes through
 * reindexTableIn, which resolves the table name and opens the store, then reindexTable, which
 * drops and recreates each of the table's indexes in one unit of work. /S calls
 * rebuildNameIndexIn, which opens the data module behind a silent prompt seam and reports lines,
 * status texts and stops.
 */
#include "tool/maintenance.h"

#include "datastore/dataform.h"
#include "datastore/fields.h"
#include "datastore/pgserver.h"
#include "foundation/dates.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "patients/nameindex.h"
#include "settings/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace glimra {

namespace {

QString tr8(const char *s) { return QString::fromUtf8(s); }

QString errorLine(const QString &key, const QString &message)
{
    return Pad_right_min(key, 12) + QStringLiteral(": ") + message;
}

// A quiet prompt seam for work without a screen: questions answer no, texts go nowhere.
class SilentPrompts : public Prompts {
public:
    void message(MsgKind, const QString &) override {}
    // Every question answers no, so work without a screen never waits for one.
    bool askYesNo(MsgKind, const QString &) override { return false; }
    int warn(WarnKind, const QString &, const QString &, QString *) override { return 0; }
};

// Each line is flushed at once, so progress shows while long work runs and stays in order with
// other stdout output.
void print(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

// A name ending in ".db" is returned whole, folder part included. Otherwise only the file name is
// kept and ".db" is added, so "C:/x/Patient" gives "Patient.db". An empty answer gives an empty
// result.
QString reindexFileName(const QString &answer)
{
    if (answer.isEmpty())
        return {};
    if (answer.endsWith(QStringLiteral(".db")))
        return answer;
    return QFileInfo(answer).fileName() + QStringLiteral(".db");
}

// The table must exist. begin's HeldByOther gets its own message, while Failed leaves whatever
// begin put in *error.
bool reindexTable(Store &store, const TableDef &table, QString *error)
{
    if (!store.hasTable(table.fileName)) {
        *error = tr8("Taflan %1 finnst ekki.").arg(table.fileName);
        return false;
    }
    switch (store.begin(true, error)) {
    case Store::BeginResult::Ok:
        break;
    case Store::BeginResult::HeldByOther:
        *error = tr8("Önnur útstöð er að vinna í gögnunum; lokaðu Glimra á öllum útstöðvum og reyndu aftur.");
        return false;
    case Store::BeginResult::Failed:
        return false;
    }
    QList<IndexDef> all;
    // The primary index comes first, then the others; each is dropped and created again.
    if (!table.primaryKey.isEmpty())
        all << table.primaryIndex();
    all += table.indexes;
    const SqlDialect &d = store.dialect();
    for (const IndexDef &ix : std::as_const(all)) {
        if (!store.execDirect(d.dropIndex(table, ix.name), error)
            || !store.execDirect(d.createIndex(table, ix), error)) {
            // One failed drop or create rolls back every index done so far, and schemaChanged is
            // called here as it is on success.
            store.rollback();
            store.schemaChanged();
            return false;
        }
    }
    // A failed commit is rolled back too; schemaChanged runs in both cases.
    const bool ok = store.commit(error);
    if (!ok)
        store.rollback();
    store.schemaChanged();
    return ok;
}

bool reindexTableIn(const QString &folderOrAddress, const QString &answer, QString *error)
{
    const QString file = reindexFileName(answer.trimmed());
    if (file.isEmpty()) {
        *error = tr8("Tilgreina verður heiti töflunnar - Hætt við verkið!");
        return false;
    }
    // shown is used only in messages.
    const QString shown = QDir::toNativeSeparators(folderOrAddress + QLatin1Char('/') + file);
    const TableDef *def = findTable(file);
    // Only Folder::Data tables can be reindexed. The store is opened as Existing, and the table is
    // checked again inside it.
    if (!def || def->folder != Folder::Data) {
        *error = tr8("Taflan \"%1\" finnst ekki - Hætt við verkið!").arg(shown);
        return false;
    }
    std::unique_ptr<Store> store
        = Store::open(storeLocationFor(folderOrAddress, Folder::Data), Folder::Data, Store::OpenMode::Existing, error);
    if (!store)
        return false;
    if (!store->hasTable(def->fileName)) {
        *error = tr8("Taflan \"%1\" finnst ekki - Hætt við verkið!").arg(shown);
        return false;
    }
    return reindexTable(*store, *def, error);
}

NameIndexRun rebuildNameIndexIn(const QString &folderOrAddress, const std::function<void(const QString &)> &onLine,
    const std::function<void(const QString &)> &onStatus, const std::atomic<bool> *stop)
{
    NameIndexRun run;
    // Every line is kept in run.lines as well as passed to onLine.
    auto line = [&](const QString &text) {
        run.lines << text;
        if (onLine)
            onLine(text);
    };
    const QString patientPath = QDir::toNativeSeparators(folderOrAddress + QStringLiteral("/Patient.db"));
    line(QString());
    line(tr8("Byggir skrá fyrir nafnaleit skv. Patient.db"));
    line(QString());
    const StoreLocation where = storeLocationFor(folderOrAddress, Folder::Data);
    // Only a SQLite store's file can be checked before opening; other backends fail later, at
    // module.create.
    if (where.backend == Backend::SQLite && !QFileInfo::exists(where.path)) {
        line(errorLine(patientPath, tr8("Taflan %1 finnst ekki!").arg(patientPath)));
        return run;
    }
    // Timing starts before the module is created, so the reported duration includes opening it.
    const qint64 started = appClock().ticks();
    SilentPrompts quiet;
    // The previous prompts are restored on every path below: before the early return and after the
    // block.
    Prompts *before = setPrompts(&quiet);
    QString err;
    {
        DataConfig config;
        config.dataDir = folderOrAddress;
        TDataForm module;
        if (!module.create(config, &err)) {
            setPrompts(before);
            line(errorLine(patientPath, err));
            return run;
        }
        Store *s = module.dataStore();
        if (!s || !s->hasTable(db::patient::table)) {
            line(errorLine(patientPath, tr8("Taflan %1 finnst ekki!").arg(patientPath)));
        } else {
            QList<QVariantList> rows;
            // If the count query fails, rows stays empty and the count reads as 0.
            s->exec(QStringLiteral("SELECT COUNT(*) FROM %1")
                        .arg(s->dialect().quoteName(findTable(db::patient::table)->sqlName())),
                {}, &err, &rows);
            line(errorLine(tr8("Færslufjöldi"), Thousands_text(rows.value(0).value(0).toLongLong())));
            qint64 lastDone = 0;
            // The callback keeps the last count done, posts a status text, and returns false to
            // stop once *stop is set. A negative result means failure or a stop.
            const int entries = rebuildNameIndex(module, &err, [&](int done, int) {
                lastDone = done;
                if (onStatus)
                    onStatus(tr8("Les færslu #") + Thousands_text(done));
                return !(stop && stop->load());
            });
            if (entries >= 0) {
                run.ok = true;
                run.entries = entries;
                run.patients = rows.value(0).value(0).toLongLong();
            } else if (stop && stop->load()) {
                run.stopped = true;
                run.patients = lastDone;
            } else {
                line(errorLine(patientPath, err));
            }
        }
        // loka and the session reset run whatever the outcome, before module leaves scope.
        module.loka();
        module.session().reset();
    }
    setPrompts(before);
    // A stop reports no duration, and a failure has already added its error line.
    if (run.stopped) {
        line(QString());
        line(tr8("Hætt var við verkið!"));
        line(tr8("Nafnaleitarskráin er óbreytt."));
        line(QString());
        return run;
    }
    if (!run.ok)
        return run;
    const qint64 ms = appClock().ticks() - started;
    line(tr8("Vinnslan tók ") + Duration_text(ms));
    line(Number_word(run.patients, tr8("Alls var lesin "), tr8("Alls voru lesnar ")) + Thousands_text(run.patients)
        + Number_word(run.patients, tr8(" færsla"), tr8(" færslur")) + tr8("  Afköst = ") + verifyRate(run.patients, ms)
        + tr8(" færslur/sekúndu"));
    line(Number_word(run.entries, tr8("Alls var skrifuð "), tr8("Alls voru skrifaðar ")) + Thousands_text(run.entries)
        + Number_word(run.entries, tr8(" færsla"), tr8(" færslur")) + tr8(" í nafnaleitarskrána"));
    return run;
}

// The current folder is tried before the application folder, and a file of 100 bytes or less is
// passed over.
QString findVorpIni()
{
    const QStringList candidates = { QDir::current().filePath(QStringLiteral("Vorp.ini")),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Vorp.ini")) };
    for (const QString &c : candidates) {
        const QFileInfo fi(c);
        if (fi.isFile() && fi.size() > 100)
            return QDir::cleanPath(fi.absoluteFilePath());
    }
    return {};
}

// The ini's Path/Db value is returned as written, without checking that it exists; only the DB
// folders are checked for a SQLite data file.
QString findDataFolder()
{
    const QString ini = findVorpIni();
    if (!ini.isEmpty()) {
        IniFile f;
        if (f.load(ini)) {
            const QString db = f.value(QStringLiteral("Path"), QStringLiteral("Db")).trimmed();
            if (!db.isEmpty())
                return db;
        }
    }
    const QStringList usual = { QDir::current().filePath(QStringLiteral("DB")),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("DB")) };
    for (const QString &folder : usual)
        if (QFileInfo::exists(StoreLocation::sqliteFolder(folder, Folder::Data).path))
            return QDir::cleanPath(folder);
    return {};
}

// Only the Gluggar section is erased, and a load failure returns before anything is written.
bool resetWindowPlacements(const QString &iniPath, QString *error)
{
    IniFile f;
    if (!f.load(iniPath, error))
        return false;
    f.eraseSection(QStringLiteral("Gluggar"));
    return f.save(error);
}

bool isMaintenanceCommand(const QStringList &arguments)
{
    // Case-insensitive. "/s" counts only with a folder after it, while "/verify" and "/reindex"
    // count even alone and then get the usage text.
    if (arguments.isEmpty())
        return false;
    const QString c = arguments.first().toLower();
    return c == QLatin1String("/verify") || c == QLatin1String("/reindex")
        || (c == QLatin1String("/s") && arguments.size() > 1);
}

int runMaintenanceCommand(const QStringList &arguments)
{
    const QString c = arguments.value(0).toLower();
    auto usage = [] {
        print(tr8("Notkun: VorpTool /verify MAPPA [TAFLA ...|/all]\n"
                  "        VorpTool /reindex TAFLA [MAPPA]\n"
                  "        VorpTool /S MAPPA"));
        return 2;
    };
    if (c == QLatin1String("/verify")) {
        if (arguments.size() < 2)
            return usage();
        // Named tables replace VerifyOptions' default list. "/all" adds every listed table,
        // duplicates are skipped, and an unknown name prints a message and the usage (exit 2).
        VerifyOptions o;
        if (arguments.size() > 2) {
            o.tables.clear();
            for (const QString &a : arguments.mid(2)) {
                if (a.compare(QLatin1String("/all"), Qt::CaseInsensitive) == 0) {
                    for (const VerifyTableInfo &t : verifyTableList())
                        if (!o.tables.contains(t.table))
                            o.tables << t.table;
                    continue;
                }
                const VerifyTableInfo *t = findVerifyTable(a);
                if (!t) {
                    print(tr8("Óþekkt tafla: %1").arg(a));
                    return usage();
                }
                if (!o.tables.contains(t->table))
                    o.tables << t->table;
            }
        }
        o.onLine = [](const QString &line) { print(line); };
        const VerifyReport r = verifyFolder(arguments[1], o);
        // Any error or a stop gives exit code 1.
        return r.errors > 0 || r.stopped ? 1 : 0;
    }
    if (c == QLatin1String("/reindex")) {
        if (arguments.size() < 2 || arguments.size() > 3)
            return usage();
        // The folder is optional; without it the Vorp.ini setting or a usual DB folder is used.
        const QString folder = arguments.size() > 2 ? arguments[2] : findDataFolder();
        if (folder.isEmpty()) {
            print(tr8("Gagnasafn Glimra finnst ekki!"));
            return 1;
        }
        // Used only for the messages; reindexTableIn resolves the raw argument itself.
        const QString file = reindexFileName(arguments[1]);
        print(tr8("Endurbyggi indexa fyrir: ") + QDir::toNativeSeparators(folder + QLatin1Char('/') + file));
        QString err;
        if (!reindexTableIn(folder, arguments[1], &err)) {
            print(err);
            return 1;
        }
        print(tr8("Endurbyggingu á index er lokið fyrir töfluna: ")
            + QDir::toNativeSeparators(folder + QLatin1Char('/') + file));
        return 0;
    }
    if (c == QLatin1String("/s")) {
        if (arguments.size() != 2)
            return usage();
        // No status callback or stop flag is passed, so the console gets lines only and the run
        // cannot be stopped.
        const NameIndexRun r = rebuildNameIndexIn(arguments[1], [](const QString &line) { print(line); });
        return r.ok ? 0 : 1;
    }
    return usage();
}

} // namespace glimra
