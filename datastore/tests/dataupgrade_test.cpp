// The data module's upgrade of older stores and the one-time upgrade of the procedure flags.
#include "dataformfixture.h"

#include "datastore/dataform.h"
#include "datastore/ui/tprogresswindow.h"
#include "foundation/eventlog.h"
#include "testsupport/fakes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {

// ---- uppfaera ----------------------------------------------------------------------------
struct OldLayout {
    // Describes one older layout of one table. name labels the trace, and omitFields and
    // omitIndexes are left out when the table is rebuilt. dropTable leaves the table dropped
    // instead of rebuilding it, and ascii rebuilds it without the Icelandic option.
    const char *name;
    const char *table; // table rebuilt in an older layout ("" none)
    QStringList omitFields;
    QStringList omitIndexes;
    bool dropTable = false;
    bool ascii = false;
    QString expected; // report lines
};

// The list order is also the order of the combined report that AllStepsTogetherInTheTablesOrder
// expects. An entry must therefore sit where the module reports its step. Several entries name the
// same table (fee.db, Patient.DB, dagbok.DB), and that test merges them.
std::vector<OldLayout> oldLayouts()
{
    return {
        { "a_language", "FylgiSkj.DB", {}, {}, false, true,
            QString::fromUtf8("Stafasett fylgiskjalaskráar var ascii\r\n") },
        { "b_notkun", "Lyf.db", { "notkun" }, {}, false, false, QString::fromUtf8("Nýtt svið lyf.db: notkun\r\n") },
        { "c_radherra", "fee.db", { "radherra" }, {}, false, false,
            QString::fromUtf8("Nýtt svið fee.db: Ráðherrataxti\r\n") },
        { "d_trnum", "fee.db", { "trnum" }, {}, false, false, QString::fromUtf8("Nýtt svið fee.db: TRnum\r\n") },
        { "e_trpros", "Patient.DB", { "trpros" }, {}, false, false,
            QString::fromUtf8("Nýtt svið patient.db: TRpros\r\n") },
        { "f_email", "Patient.DB", { "email", "gsm" }, {}, false, false,
            QString::fromUtf8("Nýtt svið patient.db: email\r\nNýtt svið patient.db: gsm\r\n") },
        { "g_ltexti", "LTexti.db", {}, {}, true, false, QString::fromUtf8("Ný skrá: LTexti.db\r\n") },
        { "h_uniq2x", "dagbok.DB", {}, { "uniq2x" }, false, false,
            QString::fromUtf8("Nýr index Dagbók.db: uniq2x\r\n") },
        { "i_gefid", "dagbok.DB", { "gefid" }, {}, false, false,
            QString::fromUtf8("Nýtt svið dagbok.db: \"gefid\" (dags tími gefinn)\r\n") },
        { "j_gsmop", "Patient.DB", { "gsmop" }, {}, false, false,
            QString::fromUtf8("Nýtt svið patient.db: gsmop\r\n") },
        { "k_numer", "faerslur.DB", { "numer" }, { "uniq2x" }, false, false,
            QString::fromUtf8("Nýtt svið faerslur.db: numer\r\n") },
        { "l_tooth_format", "Patient.DB", { "tooth_format" }, {}, false, false,
            QString::fromUtf8("Nýtt svið patient.db: tooth_format\r\n") },
        { "m_notunr", "puniq.db", { "notunr" }, {}, false, false,
            QString::fromUtf8("Nýtt svið puniq.db: nótunúmer\r\n") },
    };
}

// Rebuilds a table of the store in an older layout, keeping one marked row in it.
void makeOld(Store &s, const OldLayout &o)
{
    // findTable must know the table. The table is dropped with all its rows and then, unless
    // dropTable is set, created again from the current definition under the layout's options.
    const TableDef *def = findTable(QString::fromUtf8(o.table));
    ASSERT_TRUE(def);
    QString err;
    ASSERT_TRUE(s.execDirect(QStringLiteral("DROP TABLE %1").arg(s.dialect().quoteName(def->sqlName())), &err))
        << err.toStdString();
    if (o.dropTable)
        return;
    CreateOptions opt;
    opt.omitFields = o.omitFields;
    opt.omitIndexes = o.omitIndexes;
    opt.icelandic = !o.ascii;
    ASSERT_TRUE(s.createTable(*def, opt, &err)) << err.toStdString();
    // one row, identified by its first integer field (or text) = 4242
    for (const FieldDef &f : def->fields) {
        // The marker goes into the first Integer field as 4242, or as the text '4242' into the
        // first field when the table has no Integer field. Every other column keeps its default,
        // and markedRows looks in the same column.
        if (f.type == FieldType::Integer) {
            sql(s,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (4242)")
                    .arg(s.dialect().quoteName(def->sqlName()), s.dialect().quoteName(f.name)));
            return;
        }
    }
    sql(s,
        QStringLiteral("INSERT INTO %1 (%2) VALUES ('4242')")
            .arg(s.dialect().quoteName(def->sqlName()), s.dialect().quoteName(def->fields.first().name)));
}

// Counts the rows holding 4242 in the column makeOld marks: the first Integer field, or else the
// first field. The loop finds that field by its address among the definition's fields. The result
// is -1 when the query returns nothing.
int markedRows(Store &s, const TableDef &def)
{
    auto it = std::find_if(
        def.fields.begin(), def.fields.end(), [](const FieldDef &f) { return f.type == FieldType::Integer; });
    for (const FieldDef &f : def.fields) {
        if (&f == (it != def.fields.end() ? &*it : &def.fields.first())) {
            QList<QVariantList> rows;
            QString err;
            s.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                       .arg(s.dialect().quoteName(def.sqlName()), s.dialect().quoteName(f.name)),
                { f.type == FieldType::Integer ? QVariant(4242) : QVariant(QStringLiteral("4242")) }, &err, &rows);
            return rows.isEmpty() ? -1 : rows.first().value(0).toInt();
        }
    }
    return -1;
}

class UpgradeTest : public DataFormFixture {};

TEST_P(UpgradeTest, EachOlderLayoutIsBroughtUpToDateOnce)
{
    // Each layout gets its own fresh store, and the connection that makes it old closes at the end
    // of its block, before the module opens. The report must match expected exactly and be shown
    // once under its heading. Every field and index of the definition must then exist, the
    // language must be iceland, and the marked row must survive. A second open must show nothing.
    for (const OldLayout &o : oldLayouts()) {
        SCOPED_TRACE(o.name);
        TestStore fresh(GetParam());
        ASSERT_TRUE(fresh.ok());
        {
            QString err;
            auto s = fresh.openData(&err);
            ASSERT_TRUE(s);
            makeOld(*s, o);
        }
        prompts.clear();
        {
            auto m = openModule(fresh.config());
            ASSERT_TRUE(m);
            EXPECT_EQ(m->lastUpgradeReport(), o.expected);
            ASSERT_EQ(prompts.texts(), QStringList { QString::fromUtf8("Skrár uppfærðar:\r\n") + o.expected });
            const TableDef *def = findTable(QString::fromUtf8(o.table));
            TableMeta meta;
            QString err;
            ASSERT_TRUE(m->dataStore()->metadata(def->fileName, &meta, &err)) << err.toStdString();
            for (const FieldDef &f : def->fields)
                EXPECT_TRUE(meta.field(f.name)) << f.name.toStdString();
            for (const IndexDef &i : def->indexes)
                EXPECT_TRUE(meta.index(i.name)) << i.name.toStdString();
            EXPECT_EQ(meta.language, QStringLiteral("iceland"));
            if (!o.dropTable) {
                EXPECT_EQ(markedRows(*m->dataStore(), *def), 1) << "the data is kept";
            }
        }
        prompts.clear();
        auto again = openModule(fresh.config());
        ASSERT_TRUE(again);
        EXPECT_TRUE(prompts.texts().isEmpty()) << "no message on the second start";
    }
}

// Merges the layouts per table: omitted fields and indexes are joined, ascii is set if any entry
// sets it, and the rest comes from the table's first entry. Patient.DB, for example, is rebuilt
// without trpros, email, gsm, gsmop and tooth_format. The single report must be the entries'
// expected texts joined in list order, and a later open must be silent.
TEST_P(UpgradeTest, AllStepsTogetherInTheTablesOrder)
{
    {
        // one older layout per table, lacking everything the steps add to it
        std::vector<OldLayout> merged;
        for (const OldLayout &o : oldLayouts()) {
            auto it = std::find_if(
                merged.begin(), merged.end(), [&](const OldLayout &m) { return qstrcmp(m.table, o.table) == 0; });
            if (it == merged.end()) {
                merged.push_back(o);
            } else {
                it->omitFields += o.omitFields;
                it->omitIndexes += o.omitIndexes;
                it->ascii = it->ascii || o.ascii;
            }
        }
        auto s = raw();
        for (const OldLayout &o : merged)
            makeOld(*s, o);
    }
    auto m = openModule();
    ASSERT_TRUE(m);
    QString expected;
    for (const OldLayout &o : oldLayouts())
        expected += o.expected;
    EXPECT_EQ(m->lastUpgradeReport(), expected);
    EXPECT_EQ(prompts.texts(), QStringList { QString::fromUtf8("Skrár uppfærðar:\r\n") + expected });
    prompts.clear();
    m.reset();
    ASSERT_TRUE(openModule());
    EXPECT_TRUE(prompts.texts().isEmpty());
}

// A start while another workstation holds a long unit of work (a name-index rebuild): nothing
// needs upgrading, so the start neither waits for nor needs the exclusive lock.
TEST_P(UpgradeTest, StartWhileAnotherWorkstationHoldsALongUnit)
{
    // The other connection holds an exclusive unit with an uncommitted Leit row, and the start
    // uses busyWaitMs 200. With nothing to upgrade, the open must succeed with no prompt. The
    // prompt texts are joined with | only for the failure output.
    auto other = raw();
    QString err;
    ASSERT_EQ(other->begin(true, &err), Store::BeginResult::Ok) << err.toStdString();
    sql(*other, QStringLiteral("INSERT INTO Leit (Name, Uniq) VALUES ('Í vinnslu', 1)"));
    DataConfig c = store->config();
    c.busyWaitMs = 200;
    auto m = openModule(c);
    EXPECT_TRUE(m) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    other->rollback();

    // A store that does need upgrading takes the lock to do it, once the other lets go.
    m.reset();
    {
        // The module is closed before Patient.DB is rebuilt without gsmop. With the other unit
        // held again, the open must fail with the upgrade-error prompt. After the rollback, a new
        // open runs that one step and reports it.
        auto s = raw();
        makeOld(*s, { "gsmop", "Patient.DB", { "gsmop" }, {}, false, false, {} });
    }
    ASSERT_EQ(other->begin(true, &err), Store::BeginResult::Ok) << err.toStdString();
    prompts.clear();
    EXPECT_FALSE(openModule(c)) << "the upgrade needs the lock another holds";
    ASSERT_FALSE(prompts.texts().isEmpty());
    EXPECT_TRUE(prompts.last().startsWith(QString::fromUtf8("Villa við uppfærslu gagna")))
        << prompts.last().toStdString();
    other->rollback();
    prompts.clear();
    m = openModule(c);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->lastUpgradeReport(), QString::fromUtf8("Nýtt svið patient.db: gsmop\r\n"));
}

TEST_P(UpgradeTest, OldPeriodontalLayoutStopsTheUpgrade)
{
    {
        // Patient.DB lacks trpros, and hold.db is rebuilt with Hold_efri as Bytes of 48 in place
        // of its defined field. The open still succeeds but shows only the outdated-files prompt.
        // trpros is still absent afterwards, so no step ran.
        auto s = raw();
        makeOld(*s, { "trpros", "Patient.DB", { "trpros" }, {}, false, false, {} });
        const TableDef *hold = findTable(QStringLiteral("hold.db"));
        QString err;
        ASSERT_TRUE(s->execDirect(QStringLiteral("DROP TABLE hold"), &err));
        CreateOptions o;
        o.replaceFields = { { QStringLiteral("Hold_efri"), FieldType::Bytes, 48 } };
        ASSERT_TRUE(s->createTable(*hold, o, &err));
    }
    auto m = openModule();
    ASSERT_TRUE(m) << "the start goes on";
    EXPECT_EQ(prompts.texts(), QStringList { QString::fromUtf8("Skrár eru úreltar: vantar perio") });
    TableMeta meta;
    QString err;
    ASSERT_TRUE(m->dataStore()->metadata(QStringLiteral("Patient.DB"), &meta, &err));
    EXPECT_FALSE(meta.field(QStringLiteral("trpros"))) << "no upgrade step ran";

    // hold.db missing altogether: the same
    m.reset();
    prompts.clear();
    {
        // With hold dropped altogether, the next open must give the same single prompt.
        auto s = raw();
        ASSERT_TRUE(s->execDirect(QStringLiteral("DROP TABLE hold"), &err));
    }
    m = openModule();
    ASSERT_TRUE(m);
    EXPECT_EQ(prompts.texts(), QStringList { QString::fromUtf8("Skrár eru úreltar: vantar perio") });
}

TEST_P(UpgradeTest, MissingPatientTableEndsTheStart)
{
    {
        // Without the Patient table the start fails, with the same prompt that a store which
        // cannot be found gives.
        auto s = raw();
        QString err;
        ASSERT_TRUE(s->execDirect(QStringLiteral("DROP TABLE Patient"), &err));
    }
    EXPECT_FALSE(openModule());
    EXPECT_EQ(prompts.texts(), QStringList { QString::fromUtf8("Fann ekki gögn! Er móðurstöð í sambandi?") });
}

// ---- Bad input at start ----------------------------------------------------------------------

class FlagUpgradeTest : public DataFormFixture {};

// Bits 8 to 15 of the result depend on num alone. "104" gives 37; "abc", "0", "3", "50" and "926"
// give 255; and "150", "850", "1000" and "101L" give 0. Only some bits of old are kept: 0x12345
// with "0" keeps 0x10000 and 0x1, its 0x23 in bits 8 to 15 is replaced by 255, and "3" adds 0x8 to
// the 0x3 kept from 0xF7.
TEST(ProcedureFlags, NewFlagsFromTheNumber)
{
    struct Case {
        int old;
        const char *num;
        int expected;
    } cases[] = {
        { 0x3, "50", 0x3 | (255 << 8) },
        { 0xF7, "3", 0x3 | 0x8 | (255 << 8) },
        { 0x1, "104", 0x1 | (37 << 8) },
        { 0, "110", 33 << 8 },
        { 0, "121", 39 << 8 },
        { 0, "150", 0 },
        { 0, "260", 35 << 8 },
        { 0, "250", 33 << 8 },
        { 0, "355", 35 << 8 },
        { 0, "399", 34 << 8 },
        { 0, "455", 6 << 8 },
        { 0, "400", 4 << 8 },
        { 0, "527", 42 << 8 },
        { 0, "599", 40 << 8 },
        { 0, "620", 49 << 8 },
        { 0, "609", 16 << 8 },
        { 0, "723", 24 << 8 },
        { 0, "724", 16 << 8 },
        { 0, "921", 28 << 8 },
        { 0, "924", 8 << 8 },
        { 0, "926", 255 << 8 },
        { 0, "850", 0 },
        { 0, "1000", 0 },
        { 0, "101L", 0 },
        { 0, "abc", 255 << 8 },
        { 0x12345, "0", (0x10000) | 0x1 | (255 << 8) },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDataForm::upgradedProcedureFlags(c.old, QString::fromUtf8(c.num)), c.expected) << c.num;
}

// A ProgressSink that records everything it is given. stopRequested() turns true once more step
// lines are recorded than stopAfter, and -1 never stops. With stopAfter 1, the second step makes
// it true.
class RecordingProgress : public ProgressSink {
public:
    void begin(const QString &caption, const QString &title, const QString &subject) override
    {
        header = { caption, title, subject };
    }
    void step(const QString &line, int percent) override
    {
        lines << line;
        percents << percent;
    }
    bool stopRequested() const override { return stopAfter >= 0 && lines.size() > stopAfter; }
    void end() override { ended = true; }
    QStringList header, lines;
    QList<int> percents;
    int stopAfter = -1;
    bool ended = false;
};

TEST_P(FlagUpgradeTest, ProcedureFlagUpgradeRunsOrStops)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    const char *nums[] = { "104", "3", "723" };
    for (const char *n : nums)
        sql(*m->dataStore(), QStringLiteral("INSERT INTO fee (num, flags, description) VALUES (?, 1, ?)"),
            { QString::fromUtf8(n), QStringLiteral("Lýsing %1").arg(QString::fromUtf8(n)) });
    // Rows 104, 3 and 723 all start with flags 1. Stopped at the second step, the run returns
    // false. Row 104, stepped before the stop, keeps its new flags, while row 3, whose step saw
    // the stop, is left at 1.
    RecordingProgress stopped;
    stopped.stopAfter = 1;
    EXPECT_FALSE(m->upgradeProcedureFlags(stopped));
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee WHERE num = '104'")), 1 | (37 << 8))
        << "work before the stop is kept";
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee WHERE num = '3'")), 1);
    // A run to the end shows the header once and one line per row, in insertion order, as number
    // and description. The percents for the three rows are 25, 50 and 75, and the sink is ended.
    RecordingProgress full;
    EXPECT_TRUE(m->upgradeProcedureFlags(full));
    EXPECT_EQ(full.header,
        (QStringList { QString::fromUtf8("Uppfærsla gagna"), QString::fromUtf8("Er að uppfæra"),
            QString::fromUtf8("Aðgerðaskrá") }));
    EXPECT_EQ(full.lines,
        (QStringList { QString::fromUtf8("104 Lýsing 104"), QString::fromUtf8("3 Lýsing 3"),
            QString::fromUtf8("723 Lýsing 723") }));
    EXPECT_EQ(full.percents, (QList<int> { 25, 50, 75 }));
    EXPECT_TRUE(full.ended);
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee WHERE num = '3'")), 1 | 8 | (255 << 8));
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee WHERE num = '723'")), 1 | (24 << 8));
}

// At a start with data version 0 the flag upgrade runs once, with the installed progress
// window; only a run that was not stopped records the new version.
TEST_P(FlagUpgradeTest, DataVersionZeroRunsTheFlagUpgradeOnce)
{
    // The factory reads stopAfter when upgradeDataVersion asks for a sink, so changing it between
    // calls changes the next run. Version 0 with stopAfter 0 stops at the first step: the result
    // is false, record is not called and the flags stay 1. With -1 the run completes, record is
    // called once, and 104 gets 37 in bits 8 to 15. Version 1 runs nothing, even after the flags
    // are reset.
    auto m = openModule();
    ASSERT_TRUE(m);
    sql(*m->dataStore(), QStringLiteral("INSERT INTO fee (num, flags) VALUES ('104', 1)"));
    int recorded = 0;
    auto record = [&] {
        ++recorded;
        return true;
    };
    int stopAfter = 0; // stopped on the first row
    setProgressSinkFactory([&] {
        auto p = std::make_unique<RecordingProgress>();
        p->stopAfter = stopAfter;
        return p;
    });
    EXPECT_FALSE(upgradeDataVersion(*m, 0, record));
    EXPECT_EQ(recorded, 0) << "a stopped run records nothing";
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee")), 1);
    stopAfter = -1;
    EXPECT_TRUE(upgradeDataVersion(*m, 0, record));
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee")), 1 | (37 << 8));
    sql(*m->dataStore(), QStringLiteral("UPDATE fee SET flags = 1"));
    EXPECT_TRUE(upgradeDataVersion(*m, 1, record));
    EXPECT_EQ(recorded, 1) << "version 1: nothing runs";
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee")), 1);
    // With the factory cleared, makeProgressSink() must still return a sink.
    setProgressSinkFactory(nullptr);
    EXPECT_TRUE(makeProgressSink()) << "without a window a quiet one";
}

// Both backend suites run once for each backend from testBackends(), named by the backend string.
// ProcedureFlags is a plain test and runs only once.
INSTANTIATE_TEST_SUITE_P(Backends, UpgradeTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });
INSTANTIATE_TEST_SUITE_P(Backends, FlagUpgradeTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
