// The data module's upgrades: uppfaera (older tables brought up to the current layout), the
// index rebuild of ReIndex, and the one-time procedure-register flag upgrade.
#include "datastore/dataform.h"
#include "datastore/fields.h"

#include "foundation/seams.h"

#include <algorithm>

namespace glimra {

namespace {

QString tr8(const char *s) { return QString::fromUtf8(s); }

// S of the procedure-register flag upgrade for procedure number n.
int specialtyBits(int n)
{
    // Ranges are tried in order; inside a hundred the listed numbers get their own value and the
    // rest a shared one, so 305 gives 35 and 302 gives 34. Numbers outside every case, such as 800
    // or 923, give 0, and so do unlisted numbers from 100 to 199.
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

bool TDataForm::uppfaera(QString *error)
{
    m_upgradeReport.clear();
    // With ReIndex configured, the rebuild runs first, before the store is even checked.
    if (m_config.reIndex)
        ReIndex();
    Store *s = dataStore();
    if (!s || !s->hasTable(db::patient::table)) {
        const QString m = tr8("Fann ekki gögn! Er móðurstöð í sambandi?");
        Show_error(m);
        if (error)
            *error = m;
        return false;
    }
    TableMeta hold;
    QString err;
    // A store without the hold table, with unreadable hold metadata, or with a Hold_efri 48 wide
    // is only reported: the start goes on with true and nothing is upgraded.
    if (!s->hasTable(db::hold::table) || !s->metadata(db::hold::table, &hold, &err)
        || (hold.field(db::hold::Hold_efri) && hold.field(db::hold::Hold_efri)->width == 48)) {
        Show_info(tr8("Skrár eru úreltar: vantar perio"));
        return true;
    }
    // A read-only store is neither upgraded nor failed.
    if (s->readOnly())
        return true;
    // Looked at first without the exclusive lock: a start while another workstation holds a
    // long unit of work (a name-index rebuild) goes on when nothing needs upgrading.
    bool needed = false;
    QString report;
    // This pass only looks: it stops at the first step that would act, and fails only when a
    // table's columns cannot be read.
    if (!upgradeSteps(&report, &err, &needed)) {
        const QString m = tr8("Villa við uppfærslu gagna:\r\n") + err;
        Show_error(m);
        if (error)
            *error = m;
        return false;
    }
    if (!needed)
        return true;
    // The real pass runs after begin(true); schemaChanged makes the steps look at the layout again
    // rather than trust what was read without the lock.
    const Store::BeginResult b = s->begin(true, &err);
    if (b == Store::BeginResult::Ok)
        s->schemaChanged(); // looked at again under the lock: another may have upgraded meanwhile
    // A failed begin is rolled back too, and nothing of a half-done pass is kept.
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
    // The report comes from the locked pass alone, since the looking pass appends nothing.
    m_upgradeReport = report;
    if (!report.isEmpty())
        Show_info(tr8("Skrár uppfærðar:\r\n") + report);
    return true;
}

bool TDataForm::upgradeSteps(QString *report, QString *error, bool *needed)
{
    // With needed given, nothing is changed: *needed tells whether any step would act.
    auto wouldAct = [needed] {
        *needed = true;
        return true;
    };
    Store *s = dataStore();
    const SqlDialect &d = s->dialect();
    QSqlDatabase db = s->database();
    // A table whose columns cannot be read would look as if it lacked them all.
    for (const TableDef *def : tablesOf(Folder::Data)) {
        // Every data table is checked before any step, in both passes.
        if (s->hasTable(def->fileName) && s->columnsOf(*def).isEmpty()) {
            if (error)
                *error = tr8("Gat ekki lesið svið töflunnar %1.").arg(def->fileName);
            s->schemaChanged(); // read again next time
            return false;
        }
    }
    auto lacks = [&](const char *table, const char *field) {
        const TableDef *def = findTable(QString::fromUtf8(table));
        // The field name is looked up in lower case. A missing table never counts as lacking a
        // field, so tables an older store lacks are left to the creating loop at the end.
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
        // Unreadable metadata counts as not lacking, so no index is added when the layout cannot
        // be read.
        return s->hasTable(def->fileName) && s->metadata(def->fileName, &m, &e) && !m.index(QString::fromUtf8(index));
    };
    auto addIndex = [&](const char *table, const char *index) {
        const TableDef *def = findTable(QString::fromUtf8(table));
        return s->execDirect(d.createIndex(*def, *def->index(QString::fromUtf8(index))), error);
    };

    // a: the documents table in Icelandic order
    {
        const TableDef *def = findTable(db::fylgiskj::table);
        TableMeta m;
        if (s->hasTable(def->fileName) && s->metadata(def->fileName, &m, error)
            && m.language != QLatin1String("iceland")) {
            if (needed)
                return wouldAct();
            // The documents table is converted when its language is anything but "iceland", and
            // the report names the language it had.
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
    // Each entry adds one missing column and its report line, in this order.
    const Step early[] = {
        { "Lyf.db", "notkun", "Nýtt svið lyf.db: notkun\r\n" },
        { "fee.db", "radherra", "Nýtt svið fee.db: Ráðherrataxti\r\n" },
        { "fee.db", "trnum", "Nýtt svið fee.db: TRnum\r\n" },
        { "Patient.DB", "trpros", "Nýtt svið patient.db: TRpros\r\n" },
    };
    for (const Step &st : early) {
        if (lacks(st.table, st.field)) {
            if (needed)
                return wouldAct();
            if (!add(st.table, st.field))
                return false;
            *report += QString::fromUtf8(st.line);
        }
    }
    // f: e-mail, and the mobile phone that came with it
    if (lacks("Patient.DB", "email")) {
        if (needed)
            return wouldAct();
        if (!add("Patient.DB", "email"))
            return false;
        *report += tr8("Nýtt svið patient.db: email\r\n");
        // gsm is looked at only when email was just added, so a store that has email but not gsm
        // keeps lacking it.
        if (lacks("Patient.DB", "gsm")) {
            if (!add("Patient.DB", "gsm"))
                return false;
            *report += tr8("Nýtt svið patient.db: gsm\r\n");
        }
    }
    // g: the long-texts table
    {
        const TableDef *def = findTable(db::ltexti::table);
        if (!s->hasTable(def->fileName)) {
            if (needed)
                return wouldAct();
            CreateOptions o;
            // LTexti is made here with icelandic on, whatever its catalogue entry says, before the
            // general loop below could reach it.
            o.icelandic = true;
            if (!s->createTable(*def, o, error))
                return false;
            *report += tr8("Ný skrá: LTexti.db\r\n");
        }
    }
    // h: the appointment book's patient index
    if (lacksIndex("dagbok.DB", "uniq2x")) {
        if (needed)
            return wouldAct();
        if (!addIndex("dagbok.DB", "uniq2x"))
            return false;
        *report += tr8("Nýr index Dagbók.db: uniq2x\r\n");
    }
    if (lacks("dagbok.DB", "gefid")) {
        if (needed)
            return wouldAct();
        if (!add("dagbok.DB", "gefid"))
            return false;
        *report += tr8("Nýtt svið dagbok.db: \"gefid\" (dags tími gefinn)\r\n");
    }
    if (lacks("Patient.DB", "gsmop")) {
        if (needed)
            return wouldAct();
        if (!add("Patient.DB", "gsmop"))
            return false;
        *report += tr8("Nýtt svið patient.db: gsmop\r\n");
    }
    if (lacks("faerslur.DB", "numer")) {
        if (needed)
            return wouldAct();
        if (!add("faerslur.DB", "numer"))
            return false;
        // The uniq2x index comes with the numer column, and only when it is not there already.
        if (lacksIndex("faerslur.DB", "uniq2x") && !addIndex("faerslur.DB", "uniq2x"))
            return false;
        *report += tr8("Nýtt svið faerslur.db: numer\r\n");
    }
    if (lacks("Patient.DB", "tooth_format")) {
        if (needed)
            return wouldAct();
        if (!add("Patient.DB", "tooth_format"))
            return false;
        *report += tr8("Nýtt svið patient.db: tooth_format\r\n");
    }
    if (lacks("puniq.db", "notunr")) {
        if (needed)
            return wouldAct();
        if (!add("puniq.db", "notunr"))
            return false;
        *report += tr8("Nýtt svið puniq.db: nótunúmer\r\n");
    }
    // Tables of later versions that an older store lacks altogether.
    for (const TableDef *def : tablesOf(Folder::Data)) {
        if (s->hasTable(def->fileName))
            continue;
        if (needed)
            return wouldAct();
        CreateOptions o;
        o.icelandic = def->icelandic;
        if (!s->createTable(*def, o, error))
            return false;
        // A new puniq gets its single record with punique 1 and notunr 0. Invoices then stay
        // unnumbered until the counter is set, because Next_invoice_number takes only above 0.
        if (def->fileName == QLatin1String("puniq.db")
            && !s->exec(
                QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (1, 0)")
                    .arg(d.quoteName(def->sqlName()), d.quoteName(db::puniq::punique), d.quoteName(db::puniq::notunr)),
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
        // ThjodskraTable, and any table whose store lacks its file, is passed over.
        if (def->componentName == QLatin1String("ThjodskraTable"))
            continue;
        Store *s = t->store();
        if (!s || !s->hasTable(def->fileName))
            continue;
        const bool wasOpen = t->isOpen();
        const QString previous = t->indexName();
        t->close();
        // Each table is opened on the primary index while its indexes are read, then closed and
        // returned to its previous index and open state.
        t->setIndexName(QString());
        t->open();
        TableMeta m;
        QString err;
        if (s->metadata(def->fileName, &m, &err)) {
            for (const IndexInfo &ix : m.indexes) {
                const QString line = QLatin1Char(' ') + def->fileName + QLatin1Char('.') + ix.name + QLatin1Char(' ')
                    + indexOptionLetters(ix.options);
                // Only an index whose options are exactly IxCaseInsensitive is dropped and made
                // again with the same fields. A drop or create error puts it under "not reindexed"
                // with the message, where every other index goes too.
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

int TDataForm::upgradedProcedureFlags(int oldFlags, const QString &num)
{
    const QString t = num.trimmed();
    int n = 0;
    // A number ending in L, such as "12L", counts as 9999 and gets specialty 0; text that is no
    // number counts as 0 and so gets 255.
    if (t.endsWith(QLatin1Char('L'), Qt::CaseInsensitive)) {
        n = 9999;
    } else {
        bool ok = false;
        n = t.toInt(&ok);
        if (!ok)
            n = 0;
    }
    // Bits from 16 up and the two lowest are kept, while bits 2 to 15 are cleared and rebuilt:
    // 0x10007 becomes 0x10003 before the rest is added.
    int flags = (oldFlags & ~0xFFFF) | (oldFlags & 0x3);
    if (n == 3 || n == 4)
        flags |= 0x8;
    // The specialty value fills bits 8 to 15: 0x10007 with num "305" gives 0x10003 | (35 << 8) =
    // 0x12303, and with num "3" gives 0x1000B | 0xFF00 = 0x1FF0B.
    return flags | (specialtyBits(n) << 8);
}

bool TDataForm::upgradeProcedureFlags(ProgressSink &progress)
{
    Table *t = table(db::fee::table);
    // Index, range and filter are cleared so every procedure row is visited.
    t->close();
    t->setIndexName(QString());
    t->cancelRange();
    t->setFiltered(false);
    bool stopped = false;
    // The whole run is one unit of work, ended by aflaesa after the table is closed.
    laesa();
    QString err;
    if (t->open(&err)) {
        const int rows = t->recordCount();
        progress.begin(tr8("Uppfærsla gagna"), tr8("Er að uppfæra"), tr8("Aðgerðaskrá"));
        int row = 0;
        for (t->first(); !t->eof(); t->next()) {
            ++row;
            progress.step(
                t->text(db::fee::num) + QLatin1Char(' ') + t->text(db::fee::description), row * 100 / (rows + 1));
            if (progress.stopRequested()) {
                stopped = true;
                break;
            }
            const int flags = upgradedProcedureFlags(t->integer(db::fee::flags), t->text(db::fee::num));
            // Only changed rows are written. upgradedProcedureFlags gives back the same flags for
            // its own result, so after a stop the rows already done are skipped on the next run.
            if (flags != t->integer(db::fee::flags)) {
                if (!t->edit(&err) || !t->setValue(db::fee::flags, flags, &err) || !t->post(&err)) {
                    // The failed edit is cancelled before the run stops; rows written before it
                    // stay in the unit.
                    t->cancel();
                    Show_error(err);
                    stopped = true;
                    break;
                }
            }
        }
        if (!stopped && t->failed()) {
            Show_error(t->lastError()); // the rest of the register could not be read
            stopped = true;
        }
        progress.end();
        t->close();
    } else {
        Show_error(err);
        stopped = true;
    }
    // aflaesa stores what was written even when the run stopped; the false result leaves the
    // version unrecorded, so the next start runs it again.
    aflaesa();
    return !stopped;
}

namespace {
// Shows nothing and is never stopped (command-line runs and tests without a window).
class QuietProgress final : public ProgressSink {
public:
    void begin(const QString &, const QString &, const QString &) override {}
    void step(const QString &, int) override {}
    bool stopRequested() const override { return false; }
    void end() override {}
};

std::function<std::unique_ptr<ProgressSink>()> &progressFactory()
{
    // The factory lives in a function-local static, set by setProgressSinkFactory and empty until
    // then.
    static std::function<std::unique_ptr<ProgressSink>()> f;
    return f;
}
} // namespace

void setProgressSinkFactory(std::function<std::unique_ptr<ProgressSink>()> factory)
{
    progressFactory() = std::move(factory);
}

std::unique_ptr<ProgressSink> makeProgressSink()
{
    // With no factory, or one that gives nullptr, a QuietProgress is used, so the upgrade always
    // has a sink.
    if (progressFactory())
        if (std::unique_ptr<ProgressSink> p = progressFactory()())
            return p;
    return std::make_unique<QuietProgress>();
}

bool upgradeDataVersion(TDataForm &data, qint64 dataVersion, const std::function<bool()> &recordVersion)
{
    // Only data version 0 runs the upgrade; any other version returns true at once.
    if (dataVersion != 0)
        return true;
    std::unique_ptr<ProgressSink> progress = makeProgressSink();
    if (!data.upgradeProcedureFlags(*progress))
        return false; // stopped or failed: the next start runs it again
    // Without recordVersion, the run counts as done.
    return recordVersion ? recordVersion() : true;
}

} // namespace glimra
