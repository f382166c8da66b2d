// Several workstations on one store at once, as separate processes: new patients, invoice
// numbers, edits of one shared patient record and bookings into the same diary slot. Afterwards
// no number was given twice, no edit was lost without its workstation being told, every slot has
// exactly one booking and the workstation that got it knows, and the store is sound. Runs with
// file sharing on and off, on every test backend. The test program starts copies of itself as
// the workstations (WorkstationProcess.Run, which does nothing unless started that way).
#include "storefixture.h"
#include "workstation_mix.h"

#include "datastore/dataform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace glimra;
using namespace glimra::test;
using namespace glimra::workstations;

namespace {

// The variable that marks a child process as a workstation. The parent sets it to "1", and
// WorkstationProcess.Run skips for any other value.
const char *kWorkstationMode = "GLIMRA_WORKSTATION";

// One workstation's body: it takes its settings from the GLIMRA_WS_* variables the parent set and
// runs the mix.
TEST(WorkstationProcess, Run)
{
    if (qEnvironmentVariable(kWorkstationMode) != QLatin1String("1"))
        GTEST_SKIP() << "started only as a workstation process by the multi-workstation tests";
    MixOptions o;
    o.dataDir = qEnvironmentVariable("GLIMRA_WS_DATA");
    o.localDir = qEnvironmentVariable("GLIMRA_WS_LOCAL");
    o.fileSharing = qEnvironmentVariable("GLIMRA_WS_SHARING") == QLatin1String("1");
    o.id = qEnvironmentVariableIntValue("GLIMRA_WS_ID");
    o.rounds = qEnvironmentVariableIntValue("GLIMRA_WS_ROUNDS");
    MixResult r;
    QString err;
    const bool ok = runMix(o, &r, &err);
    // The result is written before ok is checked, so the parent can read r.errors even from a
    // workstation whose mix failed.
    QFile out(qEnvironmentVariable("GLIMRA_WS_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    out.write(r.toText().toUtf8());
    out.close();
    ASSERT_TRUE(ok) << err.toStdString();
}

struct Case {
    std::string backend;
    bool sharing;
};

// One case for each test backend and sharing setting, sharing on first: two backends give four
// cases.
std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const std::string &b : testBackends())
        for (bool sharing : { true, false })
            out.push_back({ b, sharing });
    return out;
}

class WorkstationsTest : public ::testing::TestWithParam<Case> {};

TEST_P(WorkstationsTest, FourWorkstationsShareOneStore)
{
    constexpr int kWorkstations = 4;
    constexpr int kRounds = 12;
    TestStore store(GetParam().backend);
    ASSERT_TRUE(store.ok()) << store.error().toStdString();
    // The shared patient record (number 1) and invoice numbering from 1000.
    {
        QString err;
        std::unique_ptr<Store> s = store.openData(&err);
        ASSERT_TRUE(s) << err.toStdString();
        // Patient record 1 is the one shared record that every workstation edits.
        Table p(s.get(), QStringLiteral("Patient.DB"));
        ASSERT_TRUE(p.open(&err) && p.append(&err)) << err.toStdString();
        p.setValue(QStringLiteral("punique"), 1);
        p.setValue(QStringLiteral("name"), QStringLiteral("Sameiginleg Sigríður"));
        ASSERT_TRUE(p.post(&err)) << err.toStdString();
        p.close();
        const SqlDialect &d = s->dialect();
        // Sets the counters in puniq: the next patient number is 2, because 1 is taken by the
        // shared record, and invoice numbers start from 1000. The statement has no WHERE, so it
        // sets every row; the check after the run expects exactly one.
        ASSERT_TRUE(s->exec(QStringLiteral("UPDATE %1 SET %2 = 2, %3 = 1000")
                                .arg(d.quoteName(QStringLiteral("puniq")), d.quoteName(QStringLiteral("punique")),
                                    d.quoteName(QStringLiteral("notunr"))),
            {}, &err))
            << err.toStdString();
    }

    // Each workstation gets its own local folder and output file in this temporary folder, which
    // is removed when the test ends.
    QTemporaryDir work;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int k = 1; k <= kWorkstations; ++k) {
        const QString local = work.filePath(QStringLiteral("local%1").arg(k));
        QDir().mkpath(local);
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kWorkstationMode), QStringLiteral("1"));
        env.insert(QStringLiteral("GLIMRA_WS_DATA"), store.dataDir());
        env.insert(QStringLiteral("GLIMRA_WS_LOCAL"), local);
        env.insert(QStringLiteral("GLIMRA_WS_SHARING"), GetParam().sharing ? QStringLiteral("1") : QStringLiteral("0"));
        env.insert(QStringLiteral("GLIMRA_WS_ID"), QString::number(k));
        env.insert(QStringLiteral("GLIMRA_WS_ROUNDS"), QString::number(kRounds));
        env.insert(QStringLiteral("GLIMRA_WS_OUT"), work.filePath(QStringLiteral("out%1.txt").arg(k)));
        p->setProcessEnvironment(env);
        // A workstation's stderr is passed on to the test's own, so its assertion messages show in
        // the log; its stdout is thrown away.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        // Starts this same test program filtered to WorkstationProcess.Run. All four are started
        // before any is waited for, so they work on the store at the same time.
        p->start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=WorkstationProcess.Run") });
        procs.push_back(std::move(p));
    }
    for (auto &p : procs) {
        // Bounded: a workstation that hangs fails the test instead of holding it up.
        if (!p->waitForFinished(240000)) {
            p->kill();
            p->waitForFinished(5000);
            ADD_FAILURE() << "a workstation did not finish in time";
        }
        // A killed workstation ends with CrashExit, so this check fails for it too.
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }

    QList<MixResult> results;
    for (int k = 1; k <= kWorkstations; ++k) {
        QFile f(work.filePath(QStringLiteral("out%1.txt").arg(k)));
        // No file means the workstation never reached its write: it crashed or was killed.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << "workstation " << k << " wrote no result";
        results << MixResult::fromText(QString::fromUtf8(f.readAll()));
        EXPECT_TRUE(results.last().errors.isEmpty())
            << "workstation " << k << ": " << results.last().errors.join(QStringLiteral(" | ")).toStdString();
    }

    // Numbers: every one given once.
    QSet<int> patientNumbers, invoiceNumbers;
    // posted and told are summed over all workstations; told counts the edits whose workstation
    // was told they did not go through.
    int patientCount = 0, invoiceCount = 0, posted = 0, told = 0;
    // Maps a round to the workstation number that was told it booked that round's slot, 1-based
    // like GLIMRA_WS_ID (k + 1).
    QMap<int, int> slotOwner;
    for (int k = 0; k < results.size(); ++k) {
        const MixResult &r = results[k];
        for (int n : r.patients) {
            EXPECT_FALSE(patientNumbers.contains(n)) << "patient number " << n << " given twice";
            patientNumbers.insert(n);
        }
        for (int n : r.invoices) {
            EXPECT_FALSE(invoiceNumbers.contains(n)) << "invoice number " << n << " given twice";
            invoiceNumbers.insert(n);
        }
        patientCount += r.patients.size();
        invoiceCount += r.invoices.size();
        posted += r.editsPosted;
        told += r.editsTold;
        // Each round makes one edit of the shared patient, so with 12 rounds and 9 edits stored, 3
        // must have been told.
        EXPECT_EQ(r.editsPosted + r.editsTold, kRounds) << "every edit either stored or told";
        // Each round tries one booking, which is either got or found taken.
        EXPECT_EQ(r.booked.size() + r.slotsTaken, kRounds);
        for (int round : r.booked) {
            EXPECT_FALSE(slotOwner.contains(round)) << "slot of round " << round << " given to two workstations";
            slotOwner.insert(round, k + 1);
        }
    }
    // One patient and one invoice per workstation per round: 4 × 12 = 48 of each.
    EXPECT_EQ(patientCount, kWorkstations * kRounds);
    EXPECT_EQ(invoiceCount, kWorkstations * kRounds);
    // Invoice numbering was seeded at 1000, so no number given may be lower.
    EXPECT_GE(*std::min_element(invoiceNumbers.begin(), invoiceNumbers.end()), 1000);
    if (GetParam().sharing) {
        EXPECT_EQ(told, 0) << "under the folder lock no edit meets another";
    }

    // The store agrees with what the workstations were told.
    QString err;
    std::unique_ptr<Store> s = store.openData(&err);
    ASSERT_TRUE(s) << err.toStdString();
    Table p(s.get(), QStringLiteral("Patient.DB"));
    ASSERT_TRUE(p.open(&err)) << err.toStdString();
    // One record more than the patients given: the shared record seeded at the start.
    EXPECT_EQ(p.recordCount(), patientCount + 1);
    QSet<int> stored;
    for (p.first(); !p.eof(); p.next())
        stored.insert(p.integer(QStringLiteral("punique")));
    // stored is a set, so its size matches the record count only if no punique repeats in the
    // table.
    EXPECT_EQ(stored.size(), patientCount + 1) << "no patient number twice in the table";
    for (int n : std::as_const(patientNumbers))
        EXPECT_TRUE(stored.contains(n)) << "patient " << n << " was told it was stored";
    ASSERT_TRUE(p.findKey({ 1 }));
    // Compared with editsPosted summed over all workstations.
    EXPECT_EQ(p.integer(QStringLiteral("rec_repeat")), posted) << "no edit lost: each stored edit raised it once";

    Table diary(s.get(), QStringLiteral("dagbok.DB"));
    ASSERT_TRUE(diary.open(&err)) << err.toStdString();
    EXPECT_EQ(diary.recordCount(), kRounds) << "one booking per slot";
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Round r's slot is found by the key {45000 + r, 1}, so round 3 is at {45003, 1}.
        ASSERT_TRUE(diary.findKey({ 45000 + round, 1 }));
        ASSERT_TRUE(slotOwner.contains(round)) << "the slot is booked but no workstation was told it got it";
        // Uniq of the booking must be the number of the workstation that was told it got the slot.
        EXPECT_EQ(diary.integer(QStringLiteral("Uniq")), slotOwner.value(round));
    }

    QList<QVariantList> rows;
    const SqlDialect &d = s->dialect();
    ASSERT_TRUE(s->exec(QStringLiteral("SELECT %1, %2 FROM %3")
                            .arg(d.quoteName(QStringLiteral("punique")), d.quoteName(QStringLiteral("notunr")),
                                d.quoteName(QStringLiteral("puniq"))),
        {}, &err, &rows));
    ASSERT_EQ(rows.size(), 1);
    // The counter started at 2, so 48 patients leave it at 50, and the invoice counter at 1000 +
    // 48 = 1048.
    EXPECT_EQ(rows.first().value(0).toInt(), 2 + patientCount) << "the counter moved once per patient";
    EXPECT_EQ(rows.first().value(1).toInt(), 1000 + invoiceCount);
    // On SQLite only: integrity_check answers a first row of "ok" when the file is sound.
    if (s->dialect().backend() == Backend::SQLite) {
        ASSERT_TRUE(s->exec(QStringLiteral("PRAGMA integrity_check"), {}, &err, &rows));
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.first().value(0).toString(), QStringLiteral("ok"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Backends, WorkstationsTest, ::testing::ValuesIn(cases()), [](const ::testing::TestParamInfo<Case> &i) {
        // Gives names like "<backend>_sharing" and "<backend>_noSharing", so each case's name
        // shows its setting.
        return i.param.backend + (i.param.sharing ? "_sharing" : "_noSharing");
    });

} // namespace
