// Benchmarks of the patient register on a generated register of 100 000 patients (set
// GLIMRA_BENCH_PATIENTS for another size). Every figure of the program's own path (_Engine)
// stands beside the least work that gives the same result on the same store in the same run
// (_Bare: statements straight on the SQLite library, bench/barequery.h).
//
//   P1  name-prefix search: the count and the first 96 rows in name order (HefjaLeitR)
//   P2  flexible name search through the name index (Hefja_nafnaleit), rows read from the
//       patient table
//   Rebuild the whole name index from the patient table
// Opening a patient is measured on the demo practice (bench_practice), which has the card
// lines, teeth and bookings an open reads.
#include "bench/barequery.h"
#include "datastore/catalogue.h"
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "patients/nameindex.h"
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

// Shared state of every benchmark in this file. The data module is set only once the store has
// been created and opened, and reg() takes a null data as a failed setup.
struct Register {
    QTemporaryDir dir;
    std::unique_ptr<TDataForm> data;
    int patients = 0;
    QString error;
};
// Built by the first call of reg(). After that, all benchmarks use it. main() resets it after the
// last benchmark, while the QCoreApplication still exists.
std::unique_ptr<Register> g_reg;

// Thirty-two first names: indices 0–15 are men's names and 16–31 women's. The register uses index
// >= 16 to pick a woman, and draws fathers' names only from the first 16.
const char *kFirst[] = { "Jón", "Sigurður", "Guðmundur", "Gunnar", "Ólafur", "Einar", "Kristján", "Magnús", "Stefán",
    "Jóhann", "Björn", "Árni", "Helgi", "Páll", "Þórður", "Ragnar", "Guðrún", "Anna", "Kristín", "Sigríður", "Margrét",
    "Helga", "Sigrún", "Ingibjörg", "María", "Jóhanna", "Guðný", "Elín", "Katrín", "Ásta", "Þóra", "Hildur" };
// Three of the twelve entries are empty, so about a quarter of generated names have no middle
// name.
const char *kMiddle[] = { "", "", "", "Már", "Þór", "Freyr", "Björk", "Ósk", "Rún", "Karl", "Dís", "Örn" };

// Builds an identity number as DDMMYY-NN, then a check digit, then the century digit. For example,
// base "01019020" for 1990 gives 0·3+1·2+0·7+1·6+9·5+0·4+2·3+0·2 = 59. 59 % 11 = 4, so the check
// digit is 11−4 = 7. The result is "010190-2079".
QString kennitala(QRandomGenerator &rnd)
{
    static const int w[] = { 3, 2, 7, 6, 5, 4, 3, 2 };
    for (;;) {
        // Years 1930–2019, so the last digit is 9 or 0 (year / 100 % 10).
        const int year = 1930 + int(rnd.bounded(90));
        const QString base = QStringLiteral("%1%2%3%4")
                                 .arg(1 + int(rnd.bounded(28)), 2, 10, QLatin1Char('0'))
                                 .arg(1 + int(rnd.bounded(12)), 2, 10, QLatin1Char('0'))
                                 .arg(year % 100, 2, 10, QLatin1Char('0'))
                                 .arg(20 + int(rnd.bounded(80)), 2, 10, QLatin1Char('0'));
        int sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += base[i].digitValue() * w[i];
        // A remainder of 0 gives 11, which is written as 0. A remainder of 1 gives 10, which
        // cannot be one digit, so that base is drawn again.
        int check = 11 - sum % 11;
        if (check == 11)
            check = 0;
        if (check == 10)
            continue;
        return base.left(6) + u'-' + base.mid(6) + QString::number(check) + QString::number(year / 100 % 10);
    }
}

// Returns the shared register, building it on the first call. Failures are reported through the
// calling benchmark's state. Any later call after a failed open returns null without retrying.
Register *reg(benchmark::State &state)
{
    if (g_reg)
        return g_reg->data ? g_reg.get() : nullptr;
    g_reg = std::make_unique<Register>();
    Register &r = *g_reg;
    // The size can be overridden from the environment. Qt's int reader gives 0 for a value that
    // does not parse, which would make an empty register.
    const int n = qEnvironmentVariableIsSet("GLIMRA_BENCH_PATIENTS")
        ? qEnvironmentVariableIntValue("GLIMRA_BENCH_PATIENTS")
        : 100000;
    QDir(r.dir.path()).mkpath(QStringLiteral("data"));
    QDir(r.dir.path()).mkpath(QStringLiteral("local"));
    DataConfig config;
    config.dataDir = r.dir.filePath(QStringLiteral("data"));
    config.localDir = r.dir.filePath(QStringLiteral("local"));
    // Short-circuit order: the data module is opened only if the new store was created. Either
    // step writes its reason into r.error.
    if (!createNewStore(config, &r.error) || !(r.data = openDataModule(config, &r.error))) {
        state.SkipWithError(r.error.toUtf8().constData());
        return nullptr;
    }
    // The register, written with bare SQL in one transaction.
    Store &s = *r.data->dataStore();
    QString err;
    // All patient inserts, the text rows and the counter update run in one transaction, committed
    // at the end.
    s.begin(true, &err);
    // A fixed seed makes every run generate the same names and numbers. This keeps runs
    // comparable.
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
        // Fathers come only from the men's names, indices 0–15.
        const int father = int(rnd.bounded(16));
        const bool woman = f >= 16;
        QString name = QString::fromUtf8(kFirst[f]);
        const QString middle = QString::fromUtf8(kMiddle[rnd.bounded(int(std::size(kMiddle)))]);
        if (!middle.isEmpty())
            name += u' ' + middle;
        QString fatherName = QString::fromUtf8(kFirst[father]);
        // Strips "ur" before adding the ending. Sigurður becomes Sigurðsson or Sigurðsdóttir, and
        // Gunnar becomes Gunnarsson.
        if (fatherName.endsWith(QStringLiteral("ur")))
            fatherName.chop(2);
        name += u' ' + fatherName + (woman ? QStringLiteral("sdóttir") : QStringLiteral("sson"));
        // Values follow the column order of insert, with punique = i. For example, i = 1234 gives
        // the address "Hringbraut 65", postcode "220" and gsm "634-1234".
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
    // Sets the number counter to one past the highest punique written, which is n.
    s.exec(QStringLiteral("UPDATE \"puniq\" SET \"punique\" = ?"), { n + 1 }, &err);
    s.commit(&err);
    r.patients = n;
    // Builds the name index once for all benchmarks. A negative return means failure, and err
    // holds the reason.
    if (rebuildNameIndex(*r.data, &err) < 0) {
        state.SkipWithError(err.toUtf8().constData());
        return nullptr;
    }
    return &r;
}

// Four search texts, cycled by iteration, so each figure averages over all four.
const QString kPrefixes[] = { QStringLiteral("Jón Sig"), QStringLiteral("Guðrún Ósk"),
    QStringLiteral("Þórður Gunnarsson"), QStringLiteral("Hildur Þór") };

// A result row as the program's search makes it, from punique, name, address0, postcode, id.
PatientRow bareRow(const bare::Stmt &q)
{
    // Column positions must match the SELECT lists of both bare statements: punique, name,
    // address0, postcode, id.
    PatientRow r;
    r.number = int(q.integer(0));
    r.name = q.text(1);
    r.address = q.text(2);
    r.postcode = q.text(3);
    r.kennitala = q.text(4);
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
        // i++ % 4 walks the prefixes in turn.
        const QString &text = kPrefixes[i++ % 4];
        const SearchResult res
            = HefjaLeitR(*r->data, Prefix_filter(QStringLiteral("name"), text), QString(), QString());
        rows += int(res.rows.size());
        count += res.count;
    }
    // kAvgIterations divides the sums by the iteration count, so the counters show matches and
    // rows per search.
    state.counters["matches"] = benchmark::Counter(count, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

void P1_NamePrefix_Bare(benchmark::State &state)
{
    Register *r = reg(state);
    if (!r)
        return;
    // The raw SQLite handle of the same connection the program uses. Statements are prepared once,
    // outside the timed loop, and only bound and stepped inside it.
    sqlite3 *db = bare::handle(r->data->dataStore()->database());
    // Each search runs in one explicit transaction, so the count and the page read the same
    // snapshot.
    bare::Stmt begin(db, QStringLiteral("BEGIN")), commit(db, QStringLiteral("COMMIT"));
    bare::Stmt count(db, QStringLiteral("SELECT COUNT(*) FROM \"Patient\" WHERE \"name\" >= ? AND \"name\" <= ?"));
    bare::Stmt page(db,
        QStringLiteral("SELECT \"punique\",\"name\",\"address0\",\"postcode\",\"id\" FROM \"Patient\" "
                       "WHERE \"name\" >= ? AND \"name\" <= ? ORDER BY \"name\", \"glimra_rid\" LIMIT 96"));
    int i = 0, rows = 0, matches = 0;
    for (auto _ : state) {
        const QString &text = kPrefixes[i++ % 4];
        // Upper bound of the range. For "Jón Sig", names from "Jón Sig" up to "Jón Sigöö" are
        // selected, by the column's ordering.
        const QString end = text + QStringLiteral("öö");
        begin.run();
        count.bind(1, text).bind(2, end);
        if (count.step())
            matches += int(count.integer(0));
        // Reset before rebinding, so the statement can run again in the next iteration.
        count.reset();
        page.bind(1, text).bind(2, end);
        // The same work as the program: each row's five values into the result list.
        QList<PatientRow> list;
        while (page.step())
            list << bareRow(page);
        rows += int(list.size());
        page.reset();
        commit.run();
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

// The entries from the text on, read forward only for as long as they begin with it (no page
// limit: the statement gives rows as they are stepped); the first 96 patients' rows.
void P2_Flexible_Bare(benchmark::State &state)
{
    Register *r = reg(state);
    if (!r)
        return;
    sqlite3 *db = bare::handle(r->data->dataStore()->database());
    bare::Stmt begin(db, QStringLiteral("BEGIN")), commit(db, QStringLiteral("COMMIT"));
    bare::Stmt leit(db,
        QStringLiteral("SELECT \"Name\",\"Uniq\" FROM \"Leit\" WHERE \"Name\" COLLATE \"isci\" >= ? "
                       "ORDER BY \"Name\" COLLATE \"isci\", \"glimra_rid\""));
    bare::Stmt pat(db,
        QStringLiteral("SELECT \"punique\",\"name\",\"address0\",\"postcode\",\"id\" FROM \"Patient\" "
                       "WHERE \"punique\" = ?"));
    int i = 0, count = 0;
    for (auto _ : state) {
        const QString &text = kFlex[i++ % 4];
        // Lower-cased once per search. Each entry's leading characters are lower-cased and
        // compared against it.
        const QString wanted = text.toLower();
        begin.run();
        QSet<int> seen;
        QList<PatientRow> list;
        // Reads the index from the text onward in isci order. The order only holds if the
        // Leit.Name index built with that collation exists.
        leit.bind(1, text);
        while (leit.step()) {
            const QString name = leit.text(0);
            // The first entry that does not begin with the text, ignoring case, ends the scan.
            // Sorted entries after it cannot match.
            if (name.left(wanted.size()).toLower() != wanted)
                break;
            const int uniq = int(leit.integer(1));
            // A patient can have several name-index entries, one per name variant, but is counted
            // and listed once.
            if (seen.contains(uniq))
                continue;
            seen.insert(uniq);
            // Rows are read from Patient only for the first kPatientsListRows distinct patients.
            // The scan still runs to the end of the matches to get the count.
            if (list.size() < kPatientsListRows) {
                pat.bind(1, uniq);
                if (pat.step())
                    list << bareRow(pat);
                pat.reset();
            }
        }
        leit.reset();
        commit.run();
        // The match count is the number of distinct patients, not index entries.
        count += int(seen.size());
    }
    state.counters["matches"] = benchmark::Counter(count, benchmark::Counter::kAvgIterations);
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
        // Each iteration rebuilds the whole index. The reported count is from the last iteration.
        entries = rebuildNameIndex(*r->data, &err);
        if (entries < 0) {
            state.SkipWithError(err.toUtf8().constData());
            return;
        }
    }
    // Plain counters, not averaged. Both are totals for one rebuild.
    state.counters["entries"] = entries;
    state.counters["patients"] = r->patients;
}

void Rebuild_Bare(benchmark::State &state)
{
    Register *r = reg(state);
    if (!r)
        return;
    sqlite3 *db = bare::handle(r->data->dataStore()->database());
    // Runs one SQL text with no result rows, true on SQLITE_OK.
    auto run = [db](const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    int entries = 0;
    for (auto _ : state) {
        entries = 0;
        // BEGIN IMMEDIATE takes the write lock before the delete. A failure in any step below lets
        // the rest of the chain short-circuit.
        bool ok = run("BEGIN IMMEDIATE") && run("DELETE FROM \"Leit\"");
        // As the program does: the entries without index upkeep, the indexes made at the end.
        ok = ok && run("DROP INDEX \"Leit.Name\"") && run("DROP INDEX \"Leit.Uniq\"");
        {
            // Statements are scoped to this block so they are finalized before the indexes are
            // created and the commit.
            bare::Stmt sel(db,
                QStringLiteral("SELECT \"name\",\"punique\",\"address0\",\"postcode\",\"id\" FROM \"Patient\" "
                               "ORDER BY \"punique\""));
            bare::Stmt ins(db,
                QStringLiteral(
                    "INSERT INTO \"Leit\" (\"Name\",\"Uniq\",\"Address0\",\"Postcode\",\"Id\") VALUES (?,?,?,?,?)"));
            while (ok && sel.step()) {
                const int uniq = int(sel.integer(1));
                const QString address = sel.text(2), postcode = sel.text(3), id = sel.text(4);
                // Each name variant becomes its own entry, carrying the patient's number, address,
                // postcode and id.
                for (const QString &v : nameVariants(sel.text(0))) {
                    ins.bind(1, v).bind(2, uniq).bind(3, address).bind(4, postcode).bind(5, id);
                    ok = ins.run();
                    ++entries;
                }
            }
        }
        // Recreates the two dropped indexes. Leit.Name uses the isci collation that the flexible
        // search orders by.
        ok = ok && run("CREATE INDEX \"Leit.Name\" ON \"Leit\" (\"Name\" COLLATE \"isci\")")
            && run("CREATE INDEX \"Leit.Uniq\" ON \"Leit\" (\"Uniq\")") && run("COMMIT");
        if (!ok) {
            // Rolls back the delete and the dropped indexes, so the register keeps its earlier
            // name index.
            run("ROLLBACK");
            state.SkipWithError(sqlite3_errmsg(db));
            return;
        }
    }
    state.counters["entries"] = entries;
    state.counters["patients"] = r->patients;
}

} // namespace

BENCHMARK(P1_NamePrefix_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(P1_NamePrefix_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(P2_Flexible_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(P2_Flexible_Bare)->Unit(benchmark::kMillisecond);
// Each rebuild rewrites the whole index, so the iteration count is fixed low instead of left to
// the library.
BENCHMARK(Rebuild_Engine)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Rebuild_Bare)->Unit(benchmark::kMillisecond)->Iterations(2);

// The QCoreApplication exists for every benchmark. The register and its temporary folder are freed
// before it goes away.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_reg.reset();
    return 0;
}
