// Benchmarks of the patient register on a generated register of 100 000 patients (set
// GLIMRA_BENCH_PATIENTS for another size). Every figure of the program's own path (_Engine)
// stands beside the bare SQL doing the same work on the same store in the same run (_Bare).
//
//   P1  name-prefix search: the count and the first 96 rows in name order (HefjaLeitR)
//   P2  flexible name search through the name index (Hefja_nafnaleit), rows read from the
//       patient table
//   Open   opening a patient without the later parts: record, texts record, notes, place,
//          next appointment, picture
//   Rebuild the whole name index from the patient table
#include "datastore/catalogue.h"
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "patients/masterrecord.h"
#include "patients/nameindex.h"
#include "patients/openpatient.h"
#include "patients/search.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace glimra;

namespace {

struct Register {
    QTemporaryDir dir;
    std::unique_ptr<TDataForm> data;
    int patients = 0;
    QString error;
};
std::unique_ptr<Register> g_reg;

const char *kFirst[] = { "Jón", "Sigurður", "Guðmundur", "Gunnar", "Ólafur", "Einar", "Kristján", "Magnús", "Stefán",
    "Jóhann", "Björn", "Árni", "Helgi", "Páll", "Þórður", "Ragnar", "Guðrún", "Anna", "Kristín", "Sigríður", "Margrét",
    "Helga", "Sigrún", "Ingibjörg", "María", "Jóhanna", "Guðný", "Elín", "Katrín", "Ásta", "Þóra", "Hildur" };
const char *kMiddle[] = { "", "", "", "Már", "Þór", "Freyr", "Björk", "Ósk", "Rún", "Karl", "Dís", "Örn" };

QString kennitala(QRandomGenerator &rnd)
{
    static const int w[] = { 3, 2, 7, 6, 5, 4, 3, 2 };
    for (;;) {
        const int year = 1930 + int(rnd.bounded(90));
        const QString base = QStringLiteral("%1%2%3%4")
                                 .arg(1 + int(rnd.bounded(28)), 2, 10, QLatin1Char('0'))
                                 .arg(1 + int(rnd.bounded(12)), 2, 10, QLatin1Char('0'))
                                 .arg(year % 100, 2, 10, QLatin1Char('0'))
                                 .arg(20 + int(rnd.bounded(80)), 2, 10, QLatin1Char('0'));
        int sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += base[i].digitValue() * w[i];
        int check = 11 - sum % 11;
        if (check == 11)
            check = 0;
        if (check == 10)
            continue;
        return base.left(6) + u'-' + base.mid(6) + QString::number(check) + QString::number(year / 100 % 10);
    }
}

Register *reg(benchmark::State &state)
{
    if (g_reg)
        return g_reg->data ? g_reg.get() : nullptr;
    g_reg = std::make_unique<Register>();
    Register &r = *g_reg;
    const int n = qEnvironmentVariableIsSet("GLIMRA_BENCH_PATIENTS")
        ? qEnvironmentVariableIntValue("GLIMRA_BENCH_PATIENTS")
        : 100000;
    QDir(r.dir.path()).mkpath(QStringLiteral("data"));
    QDir(r.dir.path()).mkpath(QStringLiteral("local"));
    DataConfig config;
    config.dataDir = r.dir.filePath(QStringLiteral("data"));
    config.localDir = r.dir.filePath(QStringLiteral("local"));
    if (!createNewStore(config, &r.error) || !(r.data = openDataModule(config, &r.error))) {
        state.SkipWithError(r.error.toUtf8().constData());
        return nullptr;
    }
    // The register, written with bare SQL in one transaction.
    Store &s = *r.data->dataStore();
    QString err;
    s.begin(true, &err);
    QRandomGenerator rnd(4711);
    const QString insert = QStringLiteral(
        "INSERT INTO \"Patient\" (\"punique\",\"name\",\"address0\",\"postcode\",\"id\",\"gsm\",\"type\",\"warn_flag\","
        "\"last_date\") VALUES (?,?,?,?,?,?,?,?,?)");
    const QString streets[]
        = { QStringLiteral("Laugavegur"), QStringLiteral("Hverfisgata"), QStringLiteral("Skólavörðustígur"),
              QStringLiteral("Bankastræti"), QStringLiteral("Hringbraut"), QStringLiteral("Njálsgata") };
    const QString posts[] = { QStringLiteral("101"), QStringLiteral("105"), QStringLiteral("107"),
        QStringLiteral("200"), QStringLiteral("220"), QStringLiteral("600") };
    for (int i = 1; i <= n; ++i) {
        const int f = int(rnd.bounded(int(std::size(kFirst))));
        const int father = int(rnd.bounded(16));
        const bool woman = f >= 16;
        QString name = QString::fromUtf8(kFirst[f]);
        const QString middle = QString::fromUtf8(kMiddle[rnd.bounded(int(std::size(kMiddle)))]);
        if (!middle.isEmpty())
            name += u' ' + middle;
        QString fatherName = QString::fromUtf8(kFirst[father]);
        if (fatherName.endsWith(QStringLiteral("ur")))
            fatherName.chop(2);
        name += u' ' + fatherName + (woman ? QStringLiteral("sdóttir") : QStringLiteral("sson"));
        if (!s.exec(insert,
                { i, name, streets[i % 6] + u' ' + QString::number(1 + i % 90), posts[i % 6], kennitala(rnd),
                    QStringLiteral("%1-%2").arg(600 + i % 300).arg(i % 10000, 4, 10, QLatin1Char('0')),
                    QStringLiteral("0"), 0x400, 40000 + i % 9000 },
                &err)) {
            state.SkipWithError(err.toUtf8().constData());
            return nullptr;
        }
    }
    // Every patient has its texts record, as the program makes one with the patient.
    s.exec(QStringLiteral("INSERT INTO \"TEXTI\" (\"Unique\") SELECT \"punique\" FROM \"Patient\""), {}, &err);
    s.exec(QStringLiteral("UPDATE \"puniq\" SET \"punique\" = ?"), { n + 1 }, &err);
    s.commit(&err);
    r.patients = n;
    if (rebuildNameIndex(*r.data, &err) < 0) {
        state.SkipWithError(err.toUtf8().constData());
        return nullptr;
    }
    return &r;
}

const QString kPrefixes[] = { QStringLiteral("Jón Sig"), QStringLiteral("Guðrún Ósk"),
    QStringLiteral("Þórður Gunnarsson"), QStringLiteral("Hildur Þór") };

// A result row as the program's search makes it, from punique, name, address0, postcode, id.
PatientRow bareRow(const QSqlQuery &q)
{
    PatientRow r;
    r.number = q.value(0).toInt();
    r.name = q.value(1).toString();
    r.address = q.value(2).toString();
    r.postcode = q.value(3).toString();
    r.kennitala = q.value(4).toString();
    return r;
}

// ---- P1: name prefix ----------------------------------------------------------------------------

void P1_NamePrefix_Engine(benchmark::State &state)
{
    Register *r = reg(state);
    if (!r)
        return;
    int i = 0, rows = 0, count = 0;
    for (auto _ : state) {
        const QString &text = kPrefixes[i++ % 4];
        const SearchResult res
            = HefjaLeitR(*r->data, Prefix_filter(QStringLiteral("name"), text), QString(), QString());
        rows += int(res.rows.size());
        count += res.count;
    }
    state.counters["matches"] = benchmark::Counter(count, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

void P1_NamePrefix_Bare(benchmark::State &state)
{
    Register *r = reg(state);
    if (!r)
        return;
    QSqlDatabase db = r->data->dataStore()->database();
    QSqlQuery count(db), page(db), begin(db), commit(db);
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM \"Patient\" WHERE \"name\" >= ? AND \"name\" <= ?"));
    page.prepare(QStringLiteral("SELECT \"punique\",\"name\",\"address0\",\"postcode\",\"id\" FROM \"Patient\" "
                                "WHERE \"name\" >= ? AND \"name\" <= ? ORDER BY \"name\", \"glimra_rid\" LIMIT 96"));
    int i = 0, rows = 0, matches = 0;
    for (auto _ : state) {
        const QString &text = kPrefixes[i++ % 4];
        begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        count.bindValue(0, text);
        count.bindValue(1, text + QStringLiteral("öö"));
        count.exec();
        count.next();
        matches += count.value(0).toInt();
        count.finish();
        page.bindValue(0, text);
        page.bindValue(1, text + QStringLiteral("öö"));
        page.exec();
        // The same work as the program: each row's five values into the result list.
        QList<PatientRow> list;
        while (page.next())
            list << bareRow(page);
        rows += int(list.size());
        page.finish();
        commit.exec(QStringLiteral("COMMIT"));
    }
    state.counters["matches"] = benchmark::Counter(matches, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

// ---- P2: flexible name search -----------------------------------------------------------------

const QString kFlex[] = { QStringLiteral("Sigurðsson Jón"), QStringLiteral("Guðrún Ó"),
    QStringLiteral("Þórður Gunnarsson"), QStringLiteral("Björk Einars") };

void P2_Flexible_Engine(benchmark::State &state)
{
    Register *r = reg(state);
    if (!r)
        return;
    int i = 0, count = 0;
    for (auto _ : state)
        count += Hefja_nafnaleit(*r->data, kFlex[i++ % 4]).count;
    state.counters["matches"] = benchmark::Counter(count, benchmark::Counter::kAvgIterations);
}

void P2_Flexible_Bare(benchmark::State &state)
{
    Register *r = reg(state);
    if (!r)
        return;
    QSqlDatabase db = r->data->dataStore()->database();
    QSqlQuery leit(db), pat(db), tx(db);
    leit.prepare(QStringLiteral("SELECT \"Name\",\"Uniq\" FROM \"Leit\" WHERE \"Name\" COLLATE \"isci\" >= ? "
                                "ORDER BY \"Name\" COLLATE \"isci\", \"glimra_rid\" LIMIT ?"));
    pat.prepare(QStringLiteral(
        "SELECT \"punique\",\"name\",\"address0\",\"postcode\",\"id\" FROM \"Patient\" WHERE \"punique\" = ?"));
    int i = 0, count = 0;
    for (auto _ : state) {
        const QString &text = kFlex[i++ % 4];
        const QString wanted = text.toLower();
        tx.exec(QStringLiteral("BEGIN IMMEDIATE"));
        QSet<int> seen;
        QList<PatientRow> list;
        int rows = 0;
        // One read of the entries from the text on, as far as they begin with it.
        leit.bindValue(0, text);
        leit.bindValue(1, 1000);
        leit.exec();
        while (leit.next()) {
            const QString name = leit.value(0).toString();
            if (name.left(wanted.size()).toLower() != wanted)
                break;
            const int uniq = leit.value(1).toInt();
            if (seen.contains(uniq))
                continue;
            seen.insert(uniq);
            if (rows < 96) {
                pat.bindValue(0, uniq);
                pat.exec();
                if (pat.next())
                    list << bareRow(pat);
                pat.finish();
                ++rows;
            }
        }
        leit.finish();
        tx.exec(QStringLiteral("COMMIT"));
        count += int(seen.size());
    }
    state.counters["matches"] = benchmark::Counter(count, benchmark::Counter::kAvgIterations);
}

// ---- Opening a patient ----------------------------------------------------------------------------

void Open_Engine(benchmark::State &state)
{
    Register *r = reg(state);
    if (!r)
        return;
    QRandomGenerator rnd(17);
    for (auto _ : state) {
        const int n = 1 + int(rnd.bounded(r->patients));
        PatientRecord rec;
        PatientTexts texts;
        OpenPatientValues v;
        QString err;
        if (!loadPatientRecord(*r->data, n, &rec, &texts, &err) || !readOpenPatientValues(*r->data, n, &v, &err)) {
            state.SkipWithError(err.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(loadPicture(*r->data, n));
    }
}

void Open_Bare(benchmark::State &state)
{
    Register *r = reg(state);
    if (!r)
        return;
    QSqlDatabase db = r->data->dataStore()->database();
    QSqlDatabase ldb = r->data->localStore()->database();
    QSqlQuery pat(db), texti(db), lt(db), dag(db), fylgi(db), pnum(ldb), tx(db);
    pat.prepare(QStringLiteral("SELECT * FROM \"Patient\" WHERE \"punique\" = ?"));
    texti.prepare(QStringLiteral("SELECT * FROM \"TEXTI\" WHERE \"Unique\" = ?"));
    lt.prepare(QStringLiteral("SELECT \"Text\" FROM \"LTexti\" WHERE \"Uniq\" = ? AND \"Ref\" = 0"));
    dag.prepare(QStringLiteral("SELECT \"Dags\" FROM \"dagbok\" WHERE \"Uniq\" = ? AND \"Dags\" >= ? ORDER BY "
                               "\"Uniq\",\"Dags\",\"Slot\" LIMIT 1"));
    fylgi.prepare(QStringLiteral("SELECT \"Flags\",\"Blob\" FROM \"FylgiSkj\" WHERE \"Uniq\" = ?"));
    pnum.prepare(QStringLiteral("SELECT \"Sveit\" FROM \"PNUM\" WHERE \"Num\" = ?"));
    QRandomGenerator rnd(17);
    for (auto _ : state) {
        const int n = 1 + int(rnd.bounded(r->patients));
        // The two reads of the patient record the engine path makes, in its three units.
        for (int pass = 0; pass < 2; ++pass) {
            tx.exec(QStringLiteral("BEGIN IMMEDIATE"));
            pat.bindValue(0, n);
            pat.exec();
            pat.next();
            benchmark::DoNotOptimize(pat.value(0));
            pat.finish();
            if (pass == 0) {
                texti.bindValue(0, n);
                texti.exec();
                texti.next();
                texti.finish();
                lt.bindValue(0, n);
                lt.exec();
                lt.next();
                lt.finish();
            } else {
                dag.bindValue(0, n);
                dag.bindValue(1, 45000);
                dag.exec();
                dag.next();
                dag.finish();
            }
            tx.exec(QStringLiteral("COMMIT"));
            pnum.bindValue(0, QStringLiteral("101"));
            pnum.exec();
            pnum.next();
            pnum.finish();
        }
        tx.exec(QStringLiteral("BEGIN IMMEDIATE"));
        fylgi.bindValue(0, n);
        fylgi.exec();
        while (fylgi.next())
            benchmark::DoNotOptimize(fylgi.value(0));
        fylgi.finish();
        tx.exec(QStringLiteral("COMMIT"));
    }
}

// ---- Rebuilding the name index --------------------------------------------------------------------

void Rebuild_Engine(benchmark::State &state)
{
    Register *r = reg(state);
    if (!r)
        return;
    int entries = 0;
    for (auto _ : state) {
        QString err;
        entries = rebuildNameIndex(*r->data, &err);
        if (entries < 0) {
            state.SkipWithError(err.toUtf8().constData());
            return;
        }
    }
    state.counters["entries"] = entries;
    state.counters["patients"] = r->patients;
}

void Rebuild_Bare(benchmark::State &state)
{
    Register *r = reg(state);
    if (!r)
        return;
    QSqlDatabase db = r->data->dataStore()->database();
    QSqlQuery tx(db), del(db), sel(db), ins(db);
    ins.prepare(
        QStringLiteral("INSERT INTO \"Leit\" (\"Name\",\"Uniq\",\"Address0\",\"Postcode\",\"Id\") VALUES (?,?,?,?,?)"));
    int entries = 0;
    for (auto _ : state) {
        entries = 0;
        tx.exec(QStringLiteral("BEGIN IMMEDIATE"));
        del.exec(QStringLiteral("DELETE FROM \"Leit\""));
        // As the program does: the entries without index upkeep, the indexes made at the end.
        del.exec(QStringLiteral("DROP INDEX \"Leit.Name\""));
        del.exec(QStringLiteral("DROP INDEX \"Leit.Uniq\""));
        sel.setForwardOnly(true);
        sel.exec(QStringLiteral(
            "SELECT \"name\",\"punique\",\"address0\",\"postcode\",\"id\" FROM \"Patient\" ORDER BY \"punique\""));
        while (sel.next()) {
            for (const QString &v : nameVariants(sel.value(0).toString())) {
                ins.bindValue(0, v);
                ins.bindValue(1, sel.value(1));
                ins.bindValue(2, sel.value(2));
                ins.bindValue(3, sel.value(3));
                ins.bindValue(4, sel.value(4));
                ins.exec();
                ++entries;
            }
        }
        sel.finish();
        del.exec(QStringLiteral("CREATE INDEX \"Leit.Name\" ON \"Leit\" (\"Name\" COLLATE \"isci\")"));
        del.exec(QStringLiteral("CREATE INDEX \"Leit.Uniq\" ON \"Leit\" (\"Uniq\")"));
        tx.exec(QStringLiteral("COMMIT"));
    }
    state.counters["entries"] = entries;
    state.counters["patients"] = r->patients;
}

} // namespace

BENCHMARK(P1_NamePrefix_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(P1_NamePrefix_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(P2_Flexible_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(P2_Flexible_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(Open_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(Open_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(Rebuild_Engine)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Rebuild_Bare)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_reg.reset();
    return 0;
}
