#include "datastore/dataform.h"
#include "datastore/childrefund.h"
#include "datastore/pgserver.h"

#include "foundation/eventlog.h"
#include "foundation/seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace glimra {

namespace {

QString tr8(const char *s) { return QString::fromUtf8(s); }

TDataForm *g_module = nullptr;

// The whole number a text holds (decimal, or hexadecimal after "$"); 0 when none.
int textToInt(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    int n = t.startsWith(QLatin1Char('$')) ? t.mid(1).toInt(&ok, 16) : t.toInt(&ok);
    return ok ? n : 0;
}

bool fillPostcodes(Store &store, QString *error)
{
    const QString path = postcodesFile();
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Log_event(QStringLiteral("DataForm"), tr8("Póstnúmeraskrá fannst ekki: %1").arg(path));
        return true; // the local store works without it; the look-ups then find nothing
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    const TableDef *def = findTable(QStringLiteral("PNUM.DB"));
    const SqlDialect &d = store.dialect();
    const QString sql = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                            .arg(d.quoteName(def->sqlName()), d.quoteName(QStringLiteral("Num")),
                                d.quoteName(QStringLiteral("Sveit")));
    bool header = true;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (header) {
            header = false;
            if (line.startsWith(QLatin1String("Num"), Qt::CaseInsensitive))
                continue;
        }
        const int semi = line.indexOf(QLatin1Char(';'));
        if (semi <= 0)
            continue;
        if (!store.exec(sql, { line.left(semi).trimmed().left(4), line.mid(semi + 1).trimmed().left(30) }, error))
            return false;
    }
    return true;
}

// Builds a new store file beside the final name and moves it into place only when complete.
bool buildStoreFile(const QString &folder, Folder which, QString *error)
{
    const StoreLocation final = StoreLocation::sqliteFolder(folder, which);
    if (!QFileInfo(folder).isDir()) {
        if (error)
            *error = tr8("Mappan %1 finnst ekki.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (QFileInfo::exists(final.path)) {
        if (error)
            *error
                = tr8("Gagnaskráin %1 er þegar til; henni er ekki breytt.").arg(QDir::toNativeSeparators(final.path));
        return false;
    }
    StoreLocation temp = final;
    temp.path += QStringLiteral(".new");
    QFile::remove(temp.path);
    QFile::remove(temp.path + QStringLiteral("-journal"));
    bool ok = false;
    {
        std::unique_ptr<Store> s = Store::open(temp, which, Store::OpenMode::Create, error);
        if (s) {
            ok = s->begin(true, error) == Store::BeginResult::Ok && s->createMissingTables(error);
            if (ok && which == Folder::Data) {
                const TableDef *p = findTable(QStringLiteral("puniq.db"));
                ok = s->exec(
                    QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (1, 0)")
                        .arg(s->dialect().quoteName(p->sqlName()), s->dialect().quoteName(QStringLiteral("punique")),
                            s->dialect().quoteName(QStringLiteral("notunr"))),
                    {}, error);
            }
            if (ok && which == Folder::Local)
                ok = fillPostcodes(*s, error);
            if (ok)
                ok = s->commit(error);
            else
                s->rollback();
        }
    }
    if (ok && !QFile::rename(temp.path, final.path)) {
        ok = false;
        if (error)
            *error = tr8("Gat ekki búið til gagnaskrána %1.").arg(QDir::toNativeSeparators(final.path));
    }
    if (!ok) {
        QFile::remove(temp.path);
        QFile::remove(temp.path + QStringLiteral("-journal"));
    }
    return ok;
}

// S of the procedure-register flag upgrade for procedure number n.
int specialtyBits(int n)
{
    auto in = [n](std::initializer_list<int> list) { return std::find(list.begin(), list.end(), n) != list.end(); };
    if (n >= 0 && n <= 99)
        return 255;
    if (n >= 100 && n <= 199) {
        if (in({ 101, 104, 105, 125, 126 }))
            return 37;
        if ((n >= 108 && n <= 111) || (n >= 115 && n <= 119))
            return 33;
        if (in({ 120, 121 }))
            return 39;
        return 0;
    }
    if (n >= 200 && n <= 299)
        return in({ 260, 261 }) ? 35 : 33;
    if (n >= 300 && n <= 399)
        return in({ 301, 305, 306, 330, 355 }) ? 35 : 34;
    if (n >= 400 && n <= 499)
        return in({ 435, 455 }) ? 6 : 4;
    if (n >= 500 && n <= 599)
        return ((n >= 526 && n <= 528) || n == 530 || n == 531) ? 42 : 40;
    if (n >= 600 && n <= 699)
        return ((n >= 601 && n <= 608) || n == 610 || (n >= 615 && n <= 652)) ? 49 : 16;
    if (n >= 700 && n <= 799)
        return n == 723 ? 24 : 16;
    if (n == 921 || n == 922)
        return 28;
    if (n == 924)
        return 8;
    if (n == 926)
        return 255;
    return 0;
}

} // namespace

// ---- Module ----------------------------------------------------------------------------
TDataForm::TDataForm(QObject *parent) : QObject(parent)
{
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
    if (!def)
        return nullptr;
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
    if (m_config.dataAlias.trimmed().isEmpty())
        m_config.dataAlias = QStringLiteral("VORP");
    QString err;
    if (!aliasVORP(config.dataDir, config.localDir, &err)) {
        if (error)
            *error = err;
        Show_error(err);
        return false;
    }
    if (!opna(error))
        return false;
    m_ready = true;
    return true;
}

bool TDataForm::aliasVORP(const QString &dir, const QString &ldir, QString *error)
{
    loka();
    if (m_lockDepth > 0) {
        if (Store *s = dataStore())
            s->rollback();
        m_lockDepth = 0;
    }
    m_session.reset();
    const QString alias = m_config.dataAlias.isEmpty() ? QStringLiteral("VORP") : m_config.dataAlias;
    const StoreLocation data = storeLocationFor(dir, Folder::Data); // a folder, or a postgresql:// server
    if (data.backend == Backend::SQLite && !QFileInfo::exists(data.path)) {
        // No store where the data should be: the file server is not reached, or the folder is wrong.
        if (error)
            *error = tr8("Fann ekki gögn! Er móðurstöð í sambandi?");
        return false;
    }
    if (!m_session.defineAlias(alias, data, Folder::Data, error))
        return false;
    dataStore()->setBusyTimeout(m_config.busyWaitMs);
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

bool TDataForm::uppfaera(QString *error)
{
    m_upgradeReport.clear();
    if (m_config.reIndex)
        ReIndex();
    Store *s = dataStore();
    if (!s || !s->hasTable(QStringLiteral("Patient.DB"))) {
        const QString m = tr8("Fann ekki gögn! Er móðurstöð í sambandi?");
        Show_error(m);
        if (error)
            *error = m;
        return false;
    }
    TableMeta hold;
    QString err;
    if (!s->hasTable(QStringLiteral("hold.db")) || !s->metadata(QStringLiteral("hold.db"), &hold, &err)
        || (hold.field(QStringLiteral("Hold_efri")) && hold.field(QStringLiteral("Hold_efri"))->width == 48)) {
        Show_info(tr8("Skrár eru úreltar: vantar perio"));
        return true;
    }
    if (s->readOnly())
        return true;
    QString report;
    const Store::BeginResult b = s->begin(true, &err);
    if (b != Store::BeginResult::Ok || !upgradeSteps(&report, &err)) {
        s->rollback();
        const QString m = tr8("Villa við uppfærslu gagna:\r\n") + err;
        Show_error(m);
        if (error)
            *error = m;
        return false;
    }
    if (!s->commit(&err)) {
        const QString m = tr8("Villa við uppfærslu gagna:\r\n") + err;
        Show_error(m);
        if (error)
            *error = m;
        return false;
    }
    m_upgradeReport = report;
    if (!report.isEmpty())
        Show_info(tr8("Skrár uppfærðar:\r\n") + report);
    return true;
}

bool TDataForm::upgradeSteps(QString *report, QString *error)
{
    Store *s = dataStore();
    const SqlDialect &d = s->dialect();
    QSqlDatabase db = s->database();
    auto lacks = [&](const char *table, const char *field) {
        const TableDef *def = findTable(QString::fromUtf8(table));
        return s->hasTable(def->fileName) && !s->columnsOf(*def).contains(QString::fromUtf8(field).toLower());
    };
    auto add = [&](const char *table, const char *field) {
        const TableDef *def = findTable(QString::fromUtf8(table));
        return s->execDirect(d.addColumn(*def, *def->field(QString::fromUtf8(field))), error);
    };
    auto lacksIndex = [&](const char *table, const char *index) {
        const TableDef *def = findTable(QString::fromUtf8(table));
        TableMeta m;
        QString e;
        return s->hasTable(def->fileName) && s->metadata(def->fileName, &m, &e) && !m.index(QString::fromUtf8(index));
    };
    auto addIndex = [&](const char *table, const char *index) {
        const TableDef *def = findTable(QString::fromUtf8(table));
        return s->execDirect(d.createIndex(*def, *def->index(QString::fromUtf8(index))), error);
    };

    // a: the documents table in Icelandic order
    {
        const TableDef *def = findTable(QStringLiteral("FylgiSkj.DB"));
        TableMeta m;
        if (s->hasTable(def->fileName) && s->metadata(def->fileName, &m, error)
            && m.language != QLatin1String("iceland")) {
            if (!d.changeLanguage(db, *def, true, error))
                return false;
            s->schemaChanged();
            *report += tr8("Stafasett fylgiskjalaskráar var ") + m.language + QStringLiteral("\r\n");
        }
    }
    struct Step {
        const char *table;
        const char *field;
        const char *line;
    };
    const Step early[] = {
        { "Lyf.db", "notkun", "Nýtt svið lyf.db: notkun\r\n" },
        { "fee.db", "radherra", "Nýtt svið fee.db: Ráðherrataxti\r\n" },
        { "fee.db", "trnum", "Nýtt svið fee.db: TRnum\r\n" },
        { "Patient.DB", "trpros", "Nýtt svið patient.db: TRpros\r\n" },
    };
    for (const Step &st : early) {
        if (lacks(st.table, st.field)) {
            if (!add(st.table, st.field))
                return false;
            *report += QString::fromUtf8(st.line);
        }
    }
    // f: e-mail, and the mobile phone that came with it
    if (lacks("Patient.DB", "email")) {
        if (!add("Patient.DB", "email"))
            return false;
        *report += tr8("Nýtt svið patient.db: email\r\n");
        if (lacks("Patient.DB", "gsm")) {
            if (!add("Patient.DB", "gsm"))
                return false;
            *report += tr8("Nýtt svið patient.db: gsm\r\n");
        }
    }
    // g: the long-texts table
    {
        const TableDef *def = findTable(QStringLiteral("LTexti.db"));
        if (!s->hasTable(def->fileName)) {
            CreateOptions o;
            o.icelandic = true;
            if (!s->createTable(*def, o, error))
                return false;
            *report += tr8("Ný skrá: LTexti.db\r\n");
        }
    }
    // h: the appointment book's patient index
    if (lacksIndex("dagbok.DB", "uniq2x")) {
        if (!addIndex("dagbok.DB", "uniq2x"))
            return false;
        *report += tr8("Nýr index Dagbók.db: uniq2x\r\n");
    }
    if (lacks("dagbok.DB", "gefid")) {
        if (!add("dagbok.DB", "gefid"))
            return false;
        *report += tr8("Nýtt svið dagbok.db: \"gefid\" (dags tími gefinn)\r\n");
    }
    if (lacks("Patient.DB", "gsmop")) {
        if (!add("Patient.DB", "gsmop"))
            return false;
        *report += tr8("Nýtt svið patient.db: gsmop\r\n");
    }
    if (lacks("faerslur.DB", "numer")) {
        if (!add("faerslur.DB", "numer"))
            return false;
        if (lacksIndex("faerslur.DB", "uniq2x") && !addIndex("faerslur.DB", "uniq2x"))
            return false;
        *report += tr8("Nýtt svið faerslur.db: numer\r\n");
    }
    if (lacks("Patient.DB", "tooth_format")) {
        if (!add("Patient.DB", "tooth_format"))
            return false;
        *report += tr8("Nýtt svið patient.db: tooth_format\r\n");
    }
    if (lacks("puniq.db", "notunr")) {
        if (!add("puniq.db", "notunr"))
            return false;
        *report += tr8("Nýtt svið puniq.db: nótunúmer\r\n");
    }
    // Tables of later versions that an older store lacks altogether.
    for (const TableDef *def : tablesOf(Folder::Data)) {
        if (s->hasTable(def->fileName))
            continue;
        CreateOptions o;
        o.icelandic = def->icelandic;
        if (!s->createTable(*def, o, error))
            return false;
        if (def->fileName == QLatin1String("puniq.db")
            && !s->exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (1, 0)")
                            .arg(d.quoteName(def->sqlName()), d.quoteName(QStringLiteral("punique")),
                                d.quoteName(QStringLiteral("notunr"))),
                {}, error))
            return false;
        *report += tr8("Ný skrá: ") + def->fileName + QStringLiteral("\r\n");
    }
    return true;
}

QString TDataForm::ReIndex()
{
    QString rebuilt, others;
    for (auto &t : m_tables) {
        const TableDef *def = t->def();
        if (def->componentName == QLatin1String("ThjodskraTable"))
            continue;
        Store *s = t->store();
        if (!s || !s->hasTable(def->fileName))
            continue;
        const bool wasOpen = t->isOpen();
        const QString previous = t->indexName();
        t->close();
        t->setIndexName(QString());
        t->open();
        TableMeta m;
        QString err;
        if (s->metadata(def->fileName, &m, &err)) {
            for (const IndexInfo &ix : m.indexes) {
                const QString line = QLatin1Char(' ') + def->fileName + QLatin1Char('.') + ix.name + QLatin1Char(' ')
                    + indexOptionLetters(ix.options);
                if (ix.options == IxCaseInsensitive) {
                    const QString list = QLatin1Char('(') + ix.fields.join(QLatin1Char(',')) + QLatin1Char(')');
                    IndexDef again { ix.name, ix.fields, ix.options };
                    const bool ok = s->execDirect(s->dialect().dropIndex(*def, ix.name), &err)
                        && s->execDirect(s->dialect().createIndex(*def, again), &err);
                    if (ok)
                        rebuilt += line + QStringLiteral(" (") + list + QStringLiteral(")\r\n");
                    else
                        others += line + QStringLiteral(" ") + err + QStringLiteral("\r\n");
                } else {
                    others += line + QStringLiteral("\r\n");
                }
            }
        }
        t->close();
        t->setIndexName(previous);
        if (wasOpen)
            t->open();
    }
    const QString text = QStringLiteral("reindexed:\r\n") + rebuilt + QStringLiteral("\r\nnot reindexed:\r\n") + others;
    Show_info(text);
    return text;
}

// ---- Folder lock -----------------------------------------------------------------------
bool TDataForm::laesa()
{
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
    const int wait = m_config.fileSharing ? m_config.lockWaitMs : m_config.busyWaitMs;
    s->setBusyTimeout(wait);
    for (;;) {
        QString err;
        const Store::BeginResult r = s->begin(true, &err);
        if (r == Store::BeginResult::Ok) {
            s->setBusyTimeout(m_config.busyWaitMs);
            m_lockDepth = 1;
            return true;
        }
        if (r == Store::BeginResult::HeldByOther) {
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
    if (--m_lockDepth > 0)
        return true;
    Store *s = dataStore();
    QString err;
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
        // What the unit wrote stays, as it did when the lock marker was simply closed.
        QString err;
        if (Store *s = dataStore(); s && !s->commit(&err))
            Log_event(QStringLiteral("DataForm.Hreinsalaes"), err);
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
    const TableDef *def = findTable(QStringLiteral("puniq.db"));
    const QString p = d.quoteName(QStringLiteral("punique"));
    const QString v = d.quoteName(QString::fromLatin1(kRowVersionColumn));
    QList<QVariantList> rows;
    QString err;
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = %3(%2, ?) + 1, %4 = %4 + 1 RETURNING %2 - 1")
                            .arg(d.quoteName(def->sqlName()), p, d.scalarMax(), v);
    if (!s->exec(sql, { m_config.uniqueFloor }, &err, &rows) || rows.size() != 1) {
        Show_error(tr8("Gat ekki fengið nýtt sjúklinganúmer.\r\n\r\nVilla: \r\n") + err + QStringLiteral("\r\n"));
        return -1;
    }
    return rows.first().value(0).toInt();
}

int TDataForm::Next_invoice_number(bool take)
{
    laesa();
    Store *s = dataStore();
    int result = -1;
    if (s) {
        const SqlDialect &d = s->dialect();
        const QString t = d.quoteName(findTable(QStringLiteral("puniq.db"))->sqlName());
        const QString n = d.quoteName(QStringLiteral("notunr"));
        const QString v = d.quoteName(QString::fromLatin1(kRowVersionColumn));
        QList<QVariantList> rows;
        QString err;
        const bool ok = take
            ? s->exec(
                QStringLiteral("UPDATE %1 SET %2 = %2 + 1, %3 = %3 + 1 WHERE %2 > 0 RETURNING %2 - 1").arg(t, n, v), {},
                &err, &rows)
            : s->exec(QStringLiteral("SELECT %2 FROM %1").arg(t, n), {}, &err, &rows);
        if (!ok)
            Show_error(tr8("Gat ekki lesið nótunúmer.\r\n\r\nVilla: \r\n") + err + QStringLiteral("\r\n"));
        else if (!rows.isEmpty() && rows.first().value(0).toInt() > 0)
            result = rows.first().value(0).toInt();
    }
    aflaesa();
    return result;
}

void TDataForm::Set_invoice_number(int n, bool force)
{
    laesa();
    if (Store *s = dataStore()) {
        const SqlDialect &d = s->dialect();
        const QString t = d.quoteName(findTable(QStringLiteral("puniq.db"))->sqlName());
        const QString c = d.quoteName(QStringLiteral("notunr"));
        const QString v = d.quoteName(QString::fromLatin1(kRowVersionColumn));
        QString err;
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
    tab.close();
    QString err;
    if (!tab.setIndexName(QStringLiteral("uniqx"), &err)) {
        Show_error(err);
        return;
    }
    if (tab.open(&err)) {
        tab.setRange({ uniq }, { uniq });
        while (!tab.eof() && tab.hasRecord()) {
            if (!tab.deleteRecord(&err)) {
                Show_error(err);
                break;
            }
        }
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
    Table *t = table(QStringLiteral("PNUM.DB"));
    t->close();
    t->setIndexName(QString());
    QString result;
    if (t->open()) {
        if (t->findKey({ pno })) {
            result = t->text(QStringLiteral("Sveit"));
            const int space = result.indexOf(QLatin1Char(' '));
            if (space >= 0)
                result.truncate(space);
        }
        t->close();
    }
    return result;
}

QString TDataForm::lookuppnum(QString &sveit)
{
    Table *t = table(QStringLiteral("PNUM.DB"));
    t->close();
    t->setIndexName(QStringLiteral("sveitx"));
    QString num;
    if (t->open()) {
        if (t->findNearest({ sveit }) && t->hasRecord()) {
            sveit = t->text(QStringLiteral("Sveit"));
            num = t->text(QStringLiteral("Num"));
        }
        t->close();
    }
    t->setIndexName(QString());
    return num;
}

bool TDataForm::Endurgreidsla_barna(int aldur, double idag)
{
    Table *t = table(QStringLiteral("AldurBarna.db"));
    t->close();
    const bool wasFiltered = t->filtered();
    const Filter previous = t->filter();
    t->setFilter(Filter().where(QStringLiteral("Aldur"), FilterOp::Eq, aldur));
    t->setFiltered(true);
    bool result = false;
    if (t->open()) {
        result = endurgreidslaBarna(lesaAldurBarna(*t), aldur, idag);
        t->close();
    }
    t->setFilter(previous);
    t->setFiltered(wasFiltered);
    return result;
}

int TDataForm::upgradedProcedureFlags(int oldFlags, const QString &num)
{
    const QString t = num.trimmed();
    int n = 0;
    if (t.endsWith(QLatin1Char('L'), Qt::CaseInsensitive)) {
        n = 9999;
    } else {
        bool ok = false;
        n = t.toInt(&ok);
        if (!ok)
            n = 0;
    }
    int flags = (oldFlags & ~0xFFFF) | (oldFlags & 0x3);
    if (n == 3 || n == 4)
        flags |= 0x8;
    return flags | (specialtyBits(n) << 8);
}

bool TDataForm::upgradeProcedureFlags(ProgressSink &progress)
{
    Table *t = table(QStringLiteral("fee.db"));
    t->close();
    t->setIndexName(QString());
    t->cancelRange();
    t->setFiltered(false);
    bool stopped = false;
    laesa();
    QString err;
    if (t->open(&err)) {
        const int rows = t->recordCount();
        progress.begin(tr8("Uppfærsla gagna"), tr8("Er að uppfæra"), tr8("Aðgerðaskrá"));
        int row = 0;
        for (t->first(); !t->eof(); t->next()) {
            ++row;
            progress.step(t->text(QStringLiteral("num")) + QLatin1Char(' ') + t->text(QStringLiteral("description")),
                row * 100 / (rows + 1));
            if (progress.stopRequested()) {
                stopped = true;
                break;
            }
            const int flags
                = upgradedProcedureFlags(t->integer(QStringLiteral("flags")), t->text(QStringLiteral("num")));
            if (flags != t->integer(QStringLiteral("flags"))) {
                if (!t->edit(&err) || !t->setValue(QStringLiteral("flags"), flags, &err) || !t->post(&err)) {
                    t->cancel();
                    Show_error(err);
                    stopped = true;
                    break;
                }
            }
        }
        progress.end();
        t->close();
    } else {
        Show_error(err);
        stopped = true;
    }
    aflaesa();
    return !stopped;
}

// ---- Start-up ----------------------------------------------------------------------------
bool createNewStore(const DataConfig &config, QString *error)
{
    if (isServerAddress(config.dataDir) ? !createServerStore(config.dataDir, error)
                                        : !buildStoreFile(config.dataDir, Folder::Data, error))
        return false;
    if (!config.localDir.isEmpty()
        && !QFileInfo::exists(StoreLocation::sqliteFolder(config.localDir, Folder::Local).path))
        return buildStoreFile(config.localDir, Folder::Local, error);
    return true;
}

std::unique_ptr<TDataForm> openDataModule(const DataConfig &config, QString *error)
{
    auto module = std::make_unique<TDataForm>();
    if (!module->create(config, error))
        return nullptr;
    setDataModule(module.get());
    return module;
}

TDataForm *dataModule() { return g_module; }
void setDataModule(TDataForm *module) { g_module = module; }

QString postcodesFile()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/resources/postcodes.csv");
    if (QFileInfo::exists(beside))
        return beside;
#ifdef GLIMRA_POSTCODES_SOURCE
    const QString source = QStringLiteral(GLIMRA_POSTCODES_SOURCE);
    if (QFileInfo::exists(source))
        return source;
#endif
    return QString();
}

} // namespace glimra
