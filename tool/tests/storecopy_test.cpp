// The store copy between engines: everything arrives (order, memos, blobs, AutoInc numbering),
// a target with data is refused unless replacing is asked for, a failure leaves the target as it
// was, the command line and the window.
#include "datastore/dataform.h"
#include "datastore/pgserver.h"
#include "datastore/tests/pg_testdb.h"
#include "testsupport/fakes.h"
#include "tool/demo.h"
#include "tool/storecopy.h"
#include "tool/tests/childprocess.h"
#include "tool/ui/tstorecopyform.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {

// A practice store in a folder of a temporary directory, with a few records of every kind.
struct SqlitePractice {
    QTemporaryDir dir;
    QString data, local;
    SqlitePractice(bool fill = true)
    {
        data = dir.filePath(QStringLiteral("data"));
        local = dir.filePath(QStringLiteral("local"));
        QDir().mkpath(data);
        QDir().mkpath(local);
        DataConfig c;
        c.dataDir = data;
        c.localDir = local;
        QString err;
        EXPECT_TRUE(createNewStore(c, &err)) << err.toStdString();
        if (fill)
            fillStore(storeLocationFor(data, Folder::Data));
    }

    // Two patients with one number (the key's index dropped behind the engine's back): the
    // target's key refuses the second, half-way through a copy.
    void giveTwoPatientsOneNumber() const
    {
        QString err;
        std::unique_ptr<Store> s
            = Store::open(storeLocationFor(data, Folder::Data), Folder::Data, Store::OpenMode::Existing, &err);
        ASSERT_TRUE(s) << err.toStdString();
        const SqlDialect &d = s->dialect();
        ASSERT_TRUE(s->execDirect(d.dropIndex(*findTable(QStringLiteral("Patient.DB")), QString()), &err))
            << err.toStdString();
        for (const QString &name : { QStringLiteral("Fyrri"), QStringLiteral("Seinni") })
            ASSERT_TRUE(s->exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                    .arg(d.quoteName(QStringLiteral("Patient")), d.quoteName(QStringLiteral("punique")),
                                        d.quoteName(QStringLiteral("name"))),
                { 77, name }, &err))
                << err.toStdString();
    }

    static void fillStore(const StoreLocation &where)
    {
        QString err;
        std::unique_ptr<Store> s = Store::open(where, Folder::Data, Store::OpenMode::Existing, &err);
        ASSERT_TRUE(s) << err.toStdString();
        Table p(s.get(), QStringLiteral("Patient.DB"));
        ASSERT_TRUE(p.open(&err)) << err.toStdString();
        const QStringList names = { QStringLiteral("Örn Þórsson"), QStringLiteral("Ásta Jónsdóttir"),
            QStringLiteral("Anna Bjarnadóttir"), QStringLiteral("Ævar Ðóri"), QStringLiteral("O'Brien \"Jón\"") };
        for (int i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(p.append(&err));
            p.setValue(QStringLiteral("punique"), i + 10);
            p.setValue(QStringLiteral("name"), names[i]);
            p.setValue(QStringLiteral("kost"), 1234.5 * i);
            p.setValue(
                QStringLiteral("tooth_strukt05"), QByteArray("\x01\x00\x02\xff\x00\x00\x00\x00\x00\x00\x07", 11));
            ASSERT_TRUE(p.post(&err)) << err.toStdString();
        }
        Table t(s.get(), QStringLiteral("TEXTI.DB"));
        ASSERT_TRUE(t.open(&err) && t.append(&err)) << err.toStdString();
        t.setValue(QStringLiteral("Unique"), 10);
        t.setValue(QStringLiteral("Text"), QString(QStringLiteral("Löng athugasemd. ")).repeated(200));
        ASSERT_TRUE(t.post(&err)) << err.toStdString();
        Table d(s.get(), QStringLiteral("FylgiSkj.DB"));
        ASSERT_TRUE(d.open(&err)) << err.toStdString();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(d.append(&err));
            d.setValue(QStringLiteral("Uniq"), 10);
            QByteArray blob(5000 + i, '\0');
            for (int b = 0; b < blob.size(); ++b)
                blob[b] = char((b * 7 + i) & 0xff);
            d.setValue(QStringLiteral("Blob"), blob);
            ASSERT_TRUE(d.post(&err)) << err.toStdString();
        }
        // A gap in the AutoInc numbers: the copy keeps the numbers as they are.
        ASSERT_TRUE(d.first());
        ASSERT_TRUE(d.next());
        ASSERT_TRUE(d.deleteRecord(&err)) << err.toStdString();
    }
};

qint64 count(const StoreLocation &where, const QString &table)
{
    QString err;
    std::unique_ptr<Store> s = Store::open(where, Folder::Data, Store::OpenMode::Existing, &err);
    if (!s || !s->hasTable(table))
        return -1;
    Table t(s.get(), table);
    if (!t.open(&err))
        return -1;
    return t.recordCount();
}

// What a reader of the copied store sees.
void expectPractice(const StoreLocation &where)
{
    QString err;
    std::unique_ptr<Store> s = Store::open(where, Folder::Data, Store::OpenMode::Existing, &err);
    ASSERT_TRUE(s) << err.toStdString();
    Table p(s.get(), QStringLiteral("Patient.DB"));
    ASSERT_TRUE(p.setIndexName(QStringLiteral("namex")));
    ASSERT_TRUE(p.open(&err)) << err.toStdString();
    QStringList names;
    for (p.first(); !p.eof(); p.next())
        names << p.text(QStringLiteral("name"));
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("Anna Bjarnadóttir"), QStringLiteral("Ásta Jónsdóttir"),
            QStringLiteral("O'Brien \"Jón\""), QStringLiteral("Ævar Ðóri"), QStringLiteral("Örn Þórsson") }))
        << "Icelandic order on the copy";
    p.setIndexName(QString());
    ASSERT_TRUE(p.findKey({ 12 }));
    EXPECT_DOUBLE_EQ(p.number(QStringLiteral("kost")), 2469.0);
    EXPECT_EQ(
        p.bytes(QStringLiteral("tooth_strukt05")), QByteArray("\x01\x00\x02\xff\x00\x00\x00\x00\x00\x00\x07", 11));
    Table t(s.get(), QStringLiteral("TEXTI.DB"));
    ASSERT_TRUE(t.open(&err) && t.findKey({ 10 }));
    EXPECT_EQ(t.text(QStringLiteral("Text")), QString(QStringLiteral("Löng athugasemd. ")).repeated(200));
    Table d(s.get(), QStringLiteral("FylgiSkj.DB"));
    ASSERT_TRUE(d.open(&err)) << err.toStdString();
    EXPECT_EQ(d.recordCount(), 2);
    QList<int> numbers;
    for (d.first(); !d.eof(); d.next()) {
        numbers << d.integer(QStringLiteral("Ser"));
        EXPECT_EQ(d.bytes(QStringLiteral("Blob")).size(), 5000 + (numbers.size() == 1 ? 0 : 2));
        EXPECT_EQ(
            quint8(d.bytes(QStringLiteral("Blob")).at(100)), quint8((100 * 7 + (numbers.size() == 1 ? 0 : 2)) & 0xff));
    }
    EXPECT_EQ(numbers, (QList<int> { 1, 3 })) << "AutoInc numbers kept";
    // A new document numbers on after the copied ones.
    ASSERT_TRUE(d.append(&err));
    d.setValue(QStringLiteral("Uniq"), 11);
    ASSERT_TRUE(d.post(&err)) << err.toStdString();
    EXPECT_EQ(d.integer(QStringLiteral("Ser")), 4);
}

std::vector<std::string> targets()
{
    if (pgServerAvailable())
        return { "sqlite", "postgres" };
    return { "sqlite" };
}

class StoreCopyTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        if (GetParam() == "postgres") {
            pg = std::make_unique<PgTestDatabase>();
            ASSERT_TRUE(pg->ok()) << pg->error().toStdString();
            // Dropped by the test database; the copy makes it anew.
            QString err;
            ASSERT_TRUE(dropServerDatabase(pg->address(), &err)) << err.toStdString();
            target = pg->url();
        } else {
            target = targetDir.filePath(QStringLiteral("data"));
            QDir().mkpath(target);
        }
    }
    StoreLocation targetLocation() const { return storeLocationFor(target, Folder::Data); }

    QTemporaryDir targetDir;
    std::unique_ptr<PgTestDatabase> pg;
    QString target;
};

TEST_P(StoreCopyTest, CopiesEverythingAndBackAgain)
{
    SqlitePractice source;
    QStringList lines;
    StoreCopyOptions o;
    o.from = source.data;
    o.to = target;
    o.progress = [&](const QString &l) { lines << l; };
    const StoreCopyReport r = copyStore(o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.tables.size(), tablesOf(Folder::Data).size());
    for (const StoreCopyTable &t : r.tables)
        EXPECT_EQ(t.source, t.target) << t.table.toStdString();
    EXPECT_TRUE(r.text().contains(QString::fromUtf8("talning stemmir í hverri töflu"))) << r.text().toStdString();
    EXPECT_TRUE(r.text().contains(QString::fromUtf8("Patient.DB")));
    EXPECT_EQ(lines.size(), r.tables.size());
    EXPECT_FALSE(r.toDisplay.contains(QLatin1Char(':')) && r.toDisplay.contains(QStringLiteral("@:")));
    expectPractice(targetLocation());

    // And back into a new folder.
    QTemporaryDir back;
    StoreCopyOptions b;
    b.from = target;
    b.to = back.path();
    const StoreCopyReport rb = copyStore(b);
    ASSERT_TRUE(rb.ok) << rb.error.toStdString();
    EXPECT_EQ(rb.totalRecords(), r.totalRecords() + 1) << "the document added on the copy";
}

TEST_P(StoreCopyTest, RefusesATargetWithDataUnlessToldToReplace)
{
    SqlitePractice source;
    StoreCopyOptions o;
    o.from = source.data;
    o.to = target;
    ASSERT_TRUE(copyStore(o).ok);
    // Another practice's data arrives at the target meanwhile.
    {
        QString err;
        std::unique_ptr<Store> s = Store::open(targetLocation(), Folder::Data, Store::OpenMode::Existing, &err);
        ASSERT_TRUE(s);
        Table p(s.get(), QStringLiteral("Patient.DB"));
        ASSERT_TRUE(p.open(&err) && p.append(&err));
        p.setValue(QStringLiteral("punique"), 999);
        p.setValue(QStringLiteral("name"), QStringLiteral("Aukasjúklingur"));
        ASSERT_TRUE(p.post(&err)) << err.toStdString();
    }
    const StoreCopyReport refused = copyStore(o);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("/replace"))) << refused.error.toStdString();
    EXPECT_TRUE(refused.text().contains(QString::fromUtf8("Ekkert var afritað")));
    EXPECT_EQ(count(targetLocation(), QStringLiteral("Patient.DB")), 6) << "the target is as it was";

    o.replace = true;
    const StoreCopyReport replaced = copyStore(o);
    ASSERT_TRUE(replaced.ok) << replaced.error.toStdString();
    EXPECT_EQ(count(targetLocation(), QStringLiteral("Patient.DB")), 5);
}

TEST_P(StoreCopyTest, AFailureLeavesTheTargetAsItWas)
{
    SqlitePractice first;
    StoreCopyOptions o;
    o.from = first.data;
    o.to = target;
    ASSERT_TRUE(copyStore(o).ok);
    // A second source whose patient table the copy cannot take: a value the target refuses.
    SqlitePractice second(false);
    second.giveTwoPatientsOneNumber();
    o.from = second.data;
    o.replace = true;
    const StoreCopyReport r = copyStore(o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QString::fromUtf8("ekkert var afritað"), Qt::CaseInsensitive))
        << r.error.toStdString();
    EXPECT_EQ(count(targetLocation(), QStringLiteral("Patient.DB")), 5) << "the first copy is untouched";
    EXPECT_EQ(count(targetLocation(), QStringLiteral("FylgiSkj.DB")), 2);
}

INSTANTIATE_TEST_SUITE_P(Targets, StoreCopyTest, ::testing::ValuesIn(targets()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// A copy into a folder that has no store yet: only a whole copy takes the store's name.
TEST(StoreCopyIntoANewFolder, AFailedOrKilledCopyLeavesNoStoreBehind)
{
    auto files = [](const QString &folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    // Failing half-way: two patients with one number, which the target's key refuses.
    SqlitePractice broken(false);
    broken.giveTwoPatientsOneNumber();
    QTemporaryDir target;
    StoreCopyOptions o;
    o.from = broken.data;
    o.to = target.path();
    const StoreCopyReport failed = copyStore(o);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(files(target.path()), QStringList()) << "no store, no journal, no leftover";
    EXPECT_EQ(failed.toDisplay, QDir::toNativeSeparators(target.filePath(QStringLiteral("vorp.sqlite"))));

    // Killed while it copies (a demo practice, so that there is something to copy).
    QTemporaryDir practice;
    DemoOptions demo;
    demo.folder = practice.path();
    demo.patients = 100;
    demo.years = 5;
    QString err;
    ASSERT_TRUE(makeDemoPractice(demo, {}, nullptr, &err)) << err.toStdString();
    const QString source = practice.filePath(QStringLiteral("DB"));
    int killed = 0;
    for (const auto &[marker, ms] : { std::pair { "Patient.DB", 0 }, std::pair { "", 80 } }) {
        SCOPED_TRACE(std::string(marker) + " / " + std::to_string(ms) + " ms");
        QTemporaryDir into;
        const test::ChildRun run = test::runVorpToolAndKill(
            { QStringLiteral("/copy"), source, into.path() }, QString::fromLatin1(marker), ms);
        ASSERT_TRUE(run.started);
        if (run.killed) {
            ++killed;
            EXPECT_FALSE(QFile::exists(into.filePath(QStringLiteral("vorp.sqlite"))));
            // What the killed copy left never stands in the way of the next one.
            StoreCopyOptions again;
            again.from = source;
            again.to = into.path();
            const StoreCopyReport r = copyStore(again);
            ASSERT_TRUE(r.ok) << r.error.toStdString();
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        }
        EXPECT_EQ(count(storeLocationFor(into.path(), Folder::Data), QStringLiteral("Patient.DB")), 100);
    }
    EXPECT_GE(killed, 1);
}

TEST(StoreCopyCommand, ArgumentsAndSecrets)
{
    EXPECT_TRUE(isStoreCopyCommand({ QStringLiteral("/COPY"), QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_FALSE(isStoreCopyCommand({ QStringLiteral("/demo") }));
    EXPECT_EQ(runStoreCopyCommand({ QStringLiteral("/copy"), QStringLiteral("only-one") }), 2);

    SqlitePractice source;
    // A password on the command line is refused and never repeated.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int rc = runStoreCopyCommand(
        { QStringLiteral("/copy"), source.data, QStringLiteral("postgresql://vorp:Leyndo123@127.0.0.1:1/vorp") });
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(err.find("Leyndo123"), std::string::npos);
    EXPECT_EQ(out.find("Leyndo123"), std::string::npos);
    EXPECT_NE(err.find("Lykilorð á ekki heima"), std::string::npos) << err;

    QTemporaryDir target;
    testing::internal::CaptureStdout();
    EXPECT_EQ(runStoreCopyCommand({ QStringLiteral("/copy"), source.data, target.path() }), 0);
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_NE(report.find("Patient.DB"), std::string::npos) << report;
    EXPECT_EQ(count(storeLocationFor(target.path(), Folder::Data), QStringLiteral("Patient.DB")), 5);
}

TEST(StoreCopyCommand, SameStoreIsRefused)
{
    SqlitePractice source;
    StoreCopyOptions o;
    o.from = source.data;
    o.to = source.data;
    o.replace = true;
    const StoreCopyReport r = copyStore(o);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(count(storeLocationFor(source.data, Folder::Data), QStringLiteral("Patient.DB")), 5);
}

TEST(TStoreCopyForm, CopiesAndAsksBeforeReplacing)
{
    ScriptedPrompts prompts;
    SqlitePractice source;
    QTemporaryDir target;
    TStoreCopyForm form;
    form.show();
    auto *from = form.findChild<QLineEdit *>(QStringLiteral("E_fra"));
    auto *to = form.findChild<QLineEdit *>(QStringLiteral("E_til"));
    auto *replace = form.findChild<QCheckBox *>(QStringLiteral("CB_yfirskrifa"));
    auto *go = form.findChild<QPushButton *>(QStringLiteral("B_afrita"));
    auto *report = form.findChild<QPlainTextEdit *>(QStringLiteral("M_skyrsla"));
    ASSERT_TRUE(from && to && replace && go && report);

    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_EQ(prompts.last(), QString::fromUtf8("Tilgreindu hvaðan og hvert á að afrita."));

    QTest::keyClicks(from, source.data);
    QTest::keyClicks(to, target.path());
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_TRUE(report->toPlainText().contains(QString::fromUtf8("talning stemmir")))
        << report->toPlainText().toStdString();
    EXPECT_TRUE(prompts.last().startsWith(QString::fromUtf8("Afritun lokið"))) << prompts.last().toStdString();

    // Again: refused, since the target now holds data.
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_TRUE(prompts.last().contains(QStringLiteral("/replace"))) << prompts.last().toStdString();
    // Replacing asks first; "Nei" leaves everything.
    replace->setChecked(true);
    prompts.clear();
    prompts.answerNo();
    QTest::mouseClick(go, Qt::LeftButton);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown().front().kind, QStringLiteral("choice"));
    prompts.answerYes();
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_TRUE(prompts.last().startsWith(QString::fromUtf8("Afritun lokið"))) << prompts.last().toStdString();
}

} // namespace
