// The data module: binding the folders, the folder lock (units of work), the number counters and
// the small look-ups. The upgrades are in dataupgrade.cpp, new stores in newstore.cpp.
#include "datastore/dataform.h"
#include "datastore/childrefund.h"
#include "datastore/fields.h"
#include "datastore/newstore.h"
#include "datastore/pgserver.h"

#include "foundation/eventlog.h"
#include "foundation/programfault.h"
#include "foundation/seams.h"

#include <QFileInfo>

namespace glimra {

namespace {

QString tr8(const char *s) { return QString::fromUtf8(s); }

// The module start-up registered through setDataModule; the destructor clears it only when it
// still points at the module being destroyed.
TDataForm *g_module = nullptr;

// The whole number a text holds (decimal, or hexadecimal after "$"); 0 when none.
int textToInt(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // A leading "$" reads the rest as hexadecimal, and anything unreadable gives 0: " 12 " gives
    // 12, "$1F" gives 31 and "12a" gives 0.
    int n = t.startsWith(QLatin1Char('$')) ? t.mid(1).toInt(&ok, 16) : t.toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// ---- Module ----------------------------------------------------------------------------
TDataForm::TDataForm(QObject *parent) : QObject(parent)
{
    // One component per catalogue entry, bound to LOCALDB or to the data alias of the default
    // config; aliasVORP later rebinds the data-folder ones to the alias actually configured.
    for (const TableDef &def : catalogue()) {
        auto t = std::make_unique<Table>(
            &m_session, def.folder == Folder::Data ? m_config.dataAlias : QStringLiteral("LOCALDB"), def.fileName);
        wireEvents(*t);
        m_tables.push_back(std::move(t));
    }
}

TDataForm::~TDataForm()
{
    if (g_module == this)
        g_module = nullptr;
    // Tables are closed before any open unit of work is rolled back, so a module destroyed
    // mid-unit never stores what that unit wrote.
    loka();
    if (m_lockDepth > 0) {
        if (Store *s = dataStore())
            s->rollback();
        m_lockDepth = 0;
    }
}

void TDataForm::wireEvents(Table &t)
{
    t.beforeOpen = [this](Table &tab) {
        // Logs a table opened outside a unit of work, but only with file sharing on and after
        // create finished. m_ready stays false through start-up, so its own opens are not logged.
        if (m_config.fileSharing && m_ready && !folderLocked())
            Log_details(tr8("Opna ólæst"), tab.componentName());
    };
    t.afterOpen = [this](Table &tab) {
        Developer_list(QStringLiteral("+ ") + tab.componentName());
        emit tableOpened(tab.componentName());
    };
    t.beforeClose = [this](Table &tab) {
        if (m_config.fileSharing && m_ready && !folderLocked())
            Log_details(tr8("Loka ólæst"), tab.componentName());
    };
    t.afterClose = [this](Table &tab) {
        Developer_list(QStringLiteral("- ") + tab.componentName());
        emit tableClosed(tab.componentName());
    };
}

Table *TDataForm::table(const QString &name)
{
    const TableDef *def = findTable(name);
    if (!def) {
        Report_fault(QStringLiteral("Töfluskrá"), tr8("Taflan %1 er ekki til í töfluskrá forritsins.").arg(name));
        return nullptr;
    }
    for (auto &t : m_tables)
        if (t->def() == def)
            return t.get();
    return nullptr;
}

Store *TDataForm::dataStore() const { return m_session.store(m_config.dataAlias); }
Store *TDataForm::localStore() const { return m_session.store(QStringLiteral("LOCALDB")); }

bool TDataForm::create(const DataConfig &config, QString *error)
{
    m_config = config;
    // Later code reaches the data store through m_config.dataAlias, so a blank alias becomes
    // "VORP" before aliasVORP runs.
    if (m_config.dataAlias.trimmed().isEmpty())
        m_config.dataAlias = QStringLiteral("VORP");
    QString err;
    if (!aliasVORP(config.dataDir, config.localDir, &err)) {
        if (error)
            *error = err;
        Show_error(err);
        return false;
    }
    // opna fills *error itself; m_ready is set only when binding, upgrading and opening all
    // succeeded.
    if (!opna(error))
        return false;
    m_ready = true;
    return true;
}

bool TDataForm::aliasVORP(const QString &dir, const QString &ldir, QString *error)
{
    // Every table is closed and any unit rolled back first, so nothing of the old binding is left
    // open or half stored when the session is reset.
    loka();
    if (m_lockDepth > 0) {
        if (Store *s = dataStore())
            s->rollback();
        m_lockDepth = 0;
    }
    m_session.reset();
    const QString alias = m_config.dataAlias.isEmpty() ? QStringLiteral("VORP") : m_config.dataAlias;
    const StoreLocation data = storeLocationFor(dir, Folder::Data); // a folder, or a postgresql:// server
    // Only a folder store can be checked as a file up front; a server location is left for
    // defineAlias to accept or refuse.
    if (data.backend == Backend::SQLite && !QFileInfo::exists(data.path)) {
        // No store where the data should be: the file server is not reached, or the folder is wrong.
        if (error)
            *error = tr8("Fann ekki gögn! Er móðurstöð í sambandi?");
        return false;
    }
    if (!m_session.defineAlias(alias, data, Folder::Data, error))
        return false;
    dataStore()->setBusyTimeout(m_config.busyWaitMs);
    // An empty ldir falls back to the configured local folder; when both are empty, no LOCALDB
    // alias is defined and m_localDir keeps its old value.
    const QString local = ldir.isEmpty() ? m_config.localDir : ldir;
    if (!local.isEmpty()) {
        const StoreLocation loc = StoreLocation::sqliteFolder(local, Folder::Local);
        if (!QFileInfo::exists(loc.path) && !buildStoreFile(local, Folder::Local, error))
            return false;
        if (!m_session.defineAlias(QStringLiteral("LOCALDB"), loc, Folder::Local, error))
            return false;
        m_localDir = local;
    }
    m_dataDir = dir;
    for (auto &t : m_tables)
        if (t->def()->folder == Folder::Data)
            t->setAlias(alias);
    return true;
}

bool TDataForm::opna(QString *error)
{
    if (!uppfaera(error))
        return false;
    m_databaseOpen = true;
    migrateOldInvoiceNumber();
    return true;
}

void TDataForm::migrateOldInvoiceNumber()
{
    if (!m_config.oldInvoiceNumber.has_value())
        return;
    // With force false the counter is only raised: a stored number of 700 with an old setting of
    // 500 stays 700. The optional is then reset, so this happens once for the config.
    Set_invoice_number(textToInt(*m_config.oldInvoiceNumber), false);
    m_config.oldInvoiceNumber.reset();
    if (m_config.onOldInvoiceNumberTaken)
        m_config.onOldInvoiceNumberTaken();
}

void TDataForm::loka()
{
    for (auto &t : m_tables)
        t->close();
    m_databaseOpen = false;
}

// ---- Folder lock -----------------------------------------------------------------------
bool TDataForm::laesa()
{
    // A nested laesa only deepens the count: inner units share the outer transaction, which only
    // the outermost aflaesa stores.
    if (m_lockDepth > 0) {
        Log_details(QStringLiteral("DataForm.laesa"), tr8("Endurlæsing"));
        ++m_lockDepth;
        return true;
    }
    Store *s = dataStore();
    if (!s) {
        Show_error(
            tr8("Gat ekki opnað skrárnar!\r\n\r\nVilla: \r\n") + tr8("Gögnin eru ekki opin.") + QStringLiteral("\r\n"));
        return false;
    }
    // With file sharing, the short lock wait brings up the retry question soon; otherwise the
    // ordinary busy wait is the whole wait.
    const int wait = m_config.fileSharing ? m_config.lockWaitMs : m_config.busyWaitMs;
    s->setBusyTimeout(wait);
    for (;;) {
        QString err;
        const Store::BeginResult r = s->begin(true, &err);
        if (r == Store::BeginResult::Ok) {
            // Every way out of the loop puts the ordinary busy timeout back, so later statements
            // are not cut short by the lock wait.
            s->setBusyTimeout(m_config.busyWaitMs);
            m_lockDepth = 1;
            return true;
        }
        if (r == Store::BeginResult::HeldByOther) {
            // Each yes waits one second and tries again; any other answer returns false with no
            // further message.
            if (prompts().warn(WarnKind::Plain, tr8("Skrárnar eru læstar! Á að reyna aftur?"), QString(), nullptr)
                == WarnOk) {
                appClock().sleep(1000);
                continue;
            }
            s->setBusyTimeout(m_config.busyWaitMs);
            return false;
        }
        s->setBusyTimeout(m_config.busyWaitMs);
        Show_error(tr8("Gat ekki opnað skrárnar!\r\n\r\nVilla: \r\n") + err + QStringLiteral("\r\n"));
        return false;
    }
}

bool TDataForm::aflaesa()
{
    if (m_lockDepth <= 0) {
        Log_details(QStringLiteral("DataForm.aflaesa"), tr8("Enduraflæsing"));
        return true;
    }
    // Inner ends only count down; the commit happens when the count reaches 0, so two laesa calls
    // need two aflaesa calls.
    if (--m_lockDepth > 0)
        return true;
    Store *s = dataStore();
    QString err;
    // The depth is already 0 here, so a refused commit still ends the unit; without a data store
    // there is nothing to commit and the result is true.
    if (s && !s->commit(&err)) {
        Show_error(tr8("Gat ekki vistað í skrárnar; ekkert af verkinu var vistað.\r\n\r\nVilla: \r\n") + err
            + QStringLiteral("\r\n"));
        return false;
    }
    return true;
}

void TDataForm::afturkalla()
{
    if (Store *s = dataStore())
        s->rollback();
    // The depth drops to 0 whatever the nesting, so the outer aflaesa calls that follow are logged
    // as unmatched and return true.
    m_lockDepth = 0;
}

void TDataForm::Hreinsalaes()
{
    QString text = folderLocked() ? tr8("Skrár voru læstar\r\n") : tr8("Hreinsa læsingar\r\n");
    QString list;
    for (auto &t : m_tables) {
        if (t->isOpen()) {
            list += t->componentName() + QStringLiteral("\r\n");
            t->close();
        }
    }
    if (!list.isEmpty())
        text += tr8("Opnar skrár:") + QStringLiteral("\r\n") + list;
    if (m_lockDepth > 0) {
        // A unit left half done is given back whole: its end never came, so what it wrote so far
        // is no state anyone meant to keep.
        if (Store *s = dataStore())
            s->rollback();
        Log_event(QStringLiteral("DataForm.Hreinsalaes"), tr8("Hálfkarað verk afturkallað"));
        m_lockDepth = 0;
    }
    if (Store *s = dataStore())
        s->releaseLocks(); // records this workstation held under edit (server store)
    Show_info(text);
}

// ---- Numbers ---------------------------------------------------------------------------
int TDataForm::Next_patient_number()
{
    Store *s = dataStore();
    if (!s)
        return -1;
    const SqlDialect &d = s->dialect();
    const TableDef *def = findTable(db::puniq::table);
    const QString p = d.quoteName(db::puniq::punique);
    const QString v = d.quoteName(QString::fromLatin1(kRowVersionColumn));
    QList<QVariantList> rows;
    QString err;
    // One statement takes the number without a unit of work: the counter becomes the larger of
    // itself and uniqueFloor, plus 1, and the value before the +1 is returned. Counter 50 with
    // floor 1000 gives 1000 and stores 1001; counter 1200 gives 1200. The row version rises with
    // it.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = %3(%2, ?) + 1, %4 = %4 + 1 RETURNING %2 - 1")
                            .arg(d.quoteName(def->sqlName()), p, d.scalarMax(), v);
    // Exactly one returned row is required; none or several give -1 with the message shown.
    if (!s->exec(sql, { m_config.uniqueFloor }, &err, &rows) || rows.size() != 1) {
        Show_error(tr8("Gat ekki fengið nýtt sjúklinganúmer.\r\n\r\nVilla: \r\n") + err + QStringLiteral("\r\n"));
        return -1;
    }
    return rows.first().value(0).toInt();
}

int TDataForm::Next_invoice_number(bool take, QString *error)
{
    auto failed = [error](const QString &message) {
        if (error)
            *error = message;
        return -1;
    };
    if (!laesa())
        return failed(tr8("Gat ekki læst gögnunum; ekkert nótunúmer var tekið."));
    Store *s = dataStore();
    int result = -1;
    QString err;
    bool ok = false;
    if (s) {
        const SqlDialect &d = s->dialect();
        const QString t = d.quoteName(findTable(db::puniq::table)->sqlName());
        const QString n = d.quoteName(db::puniq::notunr);
        const QString v = d.quoteName(QString::fromLatin1(kRowVersionColumn));
        QList<QVariantList> rows;
        // Taking raises the counter only while it is above 0 and returns the value before the
        // raise, so 500 gives 500 and stores 501. A counter of 0 updates no row, so the result
        // stays -1 with ok true and no error. Without take, the value is only read.
        ok = take ? s->exec(
                 QStringLiteral("UPDATE %1 SET %2 = %2 + 1, %3 = %3 + 1 WHERE %2 > 0 RETURNING %2 - 1").arg(t, n, v),
                 {}, &err, &rows)
                  : s->exec(QStringLiteral("SELECT %2 FROM %1").arg(t, n), {}, &err, &rows);
        if (!ok)
            Show_error(tr8("Gat ekki lesið nótunúmer.\r\n\r\nVilla: \r\n") + err + QStringLiteral("\r\n"));
        else if (!rows.isEmpty() && rows.first().value(0).toInt() > 0)
            result = rows.first().value(0).toInt();
    }
    // A number is given only when the unit that took it is stored: otherwise the next invoice
    // would get it again.
    if (!aflaesa())
        return failed(tr8("Nótunúmerið var ekki vistað; reikningurinn fær ekki númer."));
    if (!ok)
        return failed(err);
    return result;
}

void TDataForm::Set_invoice_number(int n, bool force)
{
    laesa();
    if (Store *s = dataStore()) {
        const SqlDialect &d = s->dialect();
        const QString t = d.quoteName(findTable(db::puniq::table)->sqlName());
        const QString c = d.quoteName(db::puniq::notunr);
        const QString v = d.quoteName(QString::fromLatin1(kRowVersionColumn));
        QString err;
        // force writes n even below the current counter, for example lowering 700 to 500;
        // otherwise the update matches no row unless the counter is below n.
        const bool ok = force
            ? s->exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = %3 + 1").arg(t, c, v), { n }, &err)
            : s->exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = %3 + 1 WHERE %2 < ?").arg(t, c, v), { n, n }, &err);
        if (!ok)
            Show_error(tr8("Gat ekki vistað nótunúmer.\r\n\r\nVilla: \r\n") + err + QStringLiteral("\r\n"));
    }
    aflaesa();
}

// ---- Small operations ------------------------------------------------------------------
void TDataForm::eydauniq(Table &tab, int uniq)
{
    const bool wasOpen = tab.isOpen();
    const QString previous = tab.indexName();
    // The table is closed so the index can be switched to uniqx; the previous index and open state
    // are put back at the end.
    tab.close();
    QString err;
    if (!tab.setIndexName(QStringLiteral("uniqx"), &err)) {
        Show_error(err);
        return;
    }
    if (tab.open(&err)) {
        // The range holds the records of this uniq only; the loop goes on while one is left and
        // stops at the first delete error.
        tab.setRange({ uniq }, { uniq });
        while (!tab.eof() && tab.hasRecord()) {
            if (!tab.deleteRecord(&err)) {
                Show_error(err);
                break;
            }
        }
        if (tab.failed())
            Show_error(tab.lastError()); // the records left could not be read
        tab.cancelRange();
        tab.close();
    } else {
        Show_error(err);
    }
    tab.setIndexName(previous);
    if (wasOpen)
        tab.open();
}

QString TDataForm::lookupsveit(const QString &pno)
{
    Table *t = table(db::pnum::table);
    t->close();
    t->setIndexName(QString());
    QString result, err;
    if (t->open(&err)) {
        if (t->findKey({ pno }, &err)) {
            result = t->text(db::pnum::Sveit);
            const int space = result.indexOf(QLatin1Char(' '));
            // Only the text before the first space is returned: "Abc Def" gives "Abc".
            if (space >= 0)
                result.truncate(space);
        }
        t->close();
    }
    // A lookup that just found nothing stays silent; an error is shown only when there is no
    // result.
    if (result.isEmpty() && !err.isEmpty())
        Show_error(err);
    return result;
}

QString TDataForm::lookuppnum(QString &sveit)
{
    Table *t = table(db::pnum::table);
    t->close();
    t->setIndexName(db::pnum::ix::sveitx);
    QString num, err;
    if (t->open(&err)) {
        // The nearest match on the sveitx index is taken, and sveit is overwritten with the found
        // record's own text, so the caller sees what matched.
        if (t->findNearest({ sveit }, &err) && t->hasRecord()) {
            sveit = t->text(db::pnum::Sveit);
            num = t->text(db::pnum::Num);
        }
        t->close();
    }
    t->setIndexName(QString());
    if (num.isEmpty() && !err.isEmpty())
        Show_error(err);
    return num;
}

bool TDataForm::Endurgreidsla_barna(int aldur, double idag)
{
    Table *t = table(db::aldurbarna::table);
    t->close();
    const bool wasFiltered = t->filtered();
    const Filter previous = t->filter();
    // The filter limits the read to rows of this age; endurgreidslaBarna still checks the age and
    // picks among the dates.
    t->setFilter(Filter().where(db::aldurbarna::Aldur, FilterOp::Eq, aldur));
    t->setFiltered(true);
    bool result = false;
    QString err;
    if (t->open(&err)) {
        const QList<AldurBarnaRod> rows = lesaAldurBarna(*t);
        // A read that failed part way gives false with the error shown, rather than a decision
        // from part of the rows.
        if (t->failed())
            err = t->lastError();
        else
            result = endurgreidslaBarna(rows, aldur, idag);
        t->close();
    }
    if (!err.isEmpty())
        Show_error(err);
    // The caller's filter and its on/off state are restored after the table is closed.
    t->setFilter(previous);
    t->setFiltered(wasFiltered);
    return result;
}

void runHreinsalaes()
{
    if (TDataForm *m = dataModule())
        m->Hreinsalaes();
    else
        Show_error(tr8("Gögnin eru ekki opin."));
}

// ---- Start-up ----------------------------------------------------------------------------
std::unique_ptr<TDataForm> openDataModule(const DataConfig &config, QString *error)
{
    auto module = std::make_unique<TDataForm>();
    if (!module->create(config, error))
        return nullptr;
    // The module is registered only after create succeeded; on failure it is destroyed on return
    // and dataModule() keeps its old value.
    setDataModule(module.get());
    return module;
}

TDataForm *dataModule() { return g_module; }
void setDataModule(TDataForm *module) { g_module = module; }

} // namespace glimra
