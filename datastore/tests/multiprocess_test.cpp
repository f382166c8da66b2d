// Several processes on one store at once: numbers are never given twice, and a unit of work
// cut off by a killed process leaves nothing behind. The test program starts copies of itself
// as the workstations (DataStoreWorker.Run, which does nothing unless started that way).
#include "storefixture.h"

#include "datastore/dataform.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {

// The environment variable that makes a started copy of the test program act as a workstation; its
// value is the mode.
const char *kWorkerMode = "GLIMRA_STORE_WORKER";

TEST(DataStoreWorker, Run)
{
    const QString mode = qEnvironmentVariable(kWorkerMode);
    // In a normal test run the variable is unset, so this test only reports a skip.
    if (mode.isEmpty())
        GTEST_SKIP() << "started only as a workstation process by the multi-process tests";
    DataConfig c;
    c.dataDir = qEnvironmentVariable("GLIMRA_WORKER_DATA");
    c.localDir = qEnvironmentVariable("GLIMRA_WORKER_LOCAL");
    // File sharing is on only for the exact value "1".
    c.fileSharing = qEnvironmentVariable("GLIMRA_WORKER_SHARING") == QLatin1String("1");
    // Long lock and busy waits let workers that contend for the store wait for each other instead
    // of failing.
    c.lockWaitMs = 30000;
    c.busyWaitMs = 30000;
    TDataForm m;
    QString err;
    ASSERT_TRUE(m.create(c, &err)) << err.toStdString();
    if (mode == QLatin1String("numbers")) {
        QFile out(qEnvironmentVariable("GLIMRA_WORKER_OUT"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream ts(&out);
        const int n = qEnvironmentVariableIntValue("GLIMRA_WORKER_COUNT");
        for (int i = 0; i < n; ++i) {
            // The patient number is taken between laesa and aflaesa; the invoice number is taken
            // after, with true.
            ASSERT_TRUE(m.laesa());
            const int patient = m.Next_patient_number();
            ASSERT_TRUE(m.aflaesa());
            const int invoice = m.Next_invoice_number(true);
            // Each pair is written as one "patient invoice" line and flushed at once, so what the
            // parent reads holds every number given so far.
            ts << patient << ' ' << invoice << '\n';
            ts.flush();
        }
    } else if (mode == QLatin1String("kill")) {
        // After laesa, 200 patient rows are appended and posted, then the process ends without
        // aflaesa.
        ASSERT_TRUE(m.laesa());
        Table *t = m.PatientTable();
        ASSERT_TRUE(t->open());
        for (int i = 1; i <= 200; ++i) {
            ASSERT_TRUE(t->append());
            t->setValue(QStringLiteral("punique"), i);
            t->setValue(QStringLiteral("name"), QStringLiteral("Hálfkarað %1").arg(i));
            ASSERT_TRUE(t->post(&err)) << err.toStdString();
        }
        // std::_Exit skips destructors and exit handlers, so all C streams are flushed by hand
        // first; exit code 7 tells the parent the loop finished.
        std::fflush(nullptr);
        std::_Exit(7); // killed in the middle of the unit
    }
}

// The parameter is the backend name and whether file sharing is on.
class MultiProcessTest : public ::testing::TestWithParam<std::tuple<std::string, bool>> {
protected:
    // Starts this same test binary filtered to DataStoreWorker.Run, with the system environment
    // plus the mode, the store's folders, the sharing flag, an offscreen platform and any extra
    // variables; processes owns each QProcess, and the returned pointer stays valid while the
    // fixture lives.
    QProcess *start(const QString &mode, const QMap<QString, QString> &extra)
    {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kWorkerMode), mode);
        env.insert(QStringLiteral("GLIMRA_WORKER_DATA"), store->dataDir());
        env.insert(QStringLiteral("GLIMRA_WORKER_LOCAL"), store->localDir());
        env.insert(QStringLiteral("GLIMRA_WORKER_SHARING"),
            std::get<1>(GetParam()) ? QStringLiteral("1") : QStringLiteral("0"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (auto it = extra.begin(); it != extra.end(); ++it)
            env.insert(it.key(), it.value());
        p->setProcessEnvironment(env);
        // Merged channels let readAll return the worker's stdout and stderr together for a failure
        // message.
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=DataStoreWorker.Run") });
        processes.emplace_back(p);
        return p;
    }
    void SetUp() override
    {
        store = std::make_unique<TestStore>(std::get<0>(GetParam()));
        ASSERT_TRUE(store->ok()) << store->error().toStdString();
    }
    std::unique_ptr<TestStore> store;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_P(MultiProcessTest, NumbersAreNeverGivenTwice)
{
    {
        // The inner block ends the session before the workers start.
        auto s = store->openData();
        // The counters are seeded so that, with 4 workers taking 30 each, the sorted results must
        // be exactly 1..120 for patients and 5000..5119 for invoices.
        sql(*s, QStringLiteral("UPDATE puniq SET punique = 1, notunr = 5000"));
    }
    const int workers = 4, each = 30;
    QStringList outs;
    for (int w = 0; w < workers; ++w) {
        outs << store->root() + QStringLiteral("/out%1.txt").arg(w);
        start(QStringLiteral("numbers"),
            { { QStringLiteral("GLIMRA_WORKER_OUT"), outs.last() },
                { QStringLiteral("GLIMRA_WORKER_COUNT"), QString::number(each) } });
    }
    for (auto &p : processes) {
        // Up to three minutes per worker; a non-zero exit prints the worker's output.
        ASSERT_TRUE(p->waitForFinished(180000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    QList<int> patients, invoices;
    for (const QString &o : outs) {
        QFile f(o);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
        while (!f.atEnd()) {
            const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
            ASSERT_EQ(parts.size(), 2);
            patients << parts[0].toInt();
            invoices << parts[1].toInt();
        }
    }
    // 120 pairs are expected; a missing line means a worker stopped early.
    ASSERT_EQ(patients.size(), workers * each);
    std::sort(patients.begin(), patients.end());
    std::sort(invoices.begin(), invoices.end());
    for (int i = 0; i < patients.size(); ++i) {
        // After sorting, patients[i] == 1 + i holds only if no number repeats and none is skipped,
        // e.g. i = 119 must be 120.
        EXPECT_EQ(patients[i], 1 + i) << "none twice, none skipped";
        EXPECT_EQ(invoices[i], 5000 + i);
    }
}

TEST_P(MultiProcessTest, KilledUnitLeavesNothingBehind)
{
    QProcess *p = start(QStringLiteral("kill"), {});
    ASSERT_TRUE(p->waitForFinished(120000));
    // Exit code 7 shows the worker reached _Exit after all its posts rather than failing an
    // assertion on the way.
    EXPECT_EQ(p->exitCode(), 7) << p->readAll().toStdString();
    DataConfig c = store->config();
    TDataForm m;
    QString err;
    ASSERT_TRUE(m.create(c, &err)) << err.toStdString();
    Table *t = m.PatientTable();
    ASSERT_TRUE(t->open());
    // None of the 200 posted rows survive the killed unit.
    EXPECT_EQ(t->recordCount(), 0);
    t->close();
    // laesa succeeding shows the killed process left no hold on the store.
    ASSERT_TRUE(m.laesa()) << "the store is free again";
    ASSERT_TRUE(m.aflaesa());
}

// Every backend runs twice, with and without file sharing, named like "<backend>_sharing".
INSTANTIATE_TEST_SUITE_P(Backends, MultiProcessTest,
    ::testing::Combine(::testing::ValuesIn(testBackends()), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<std::string, bool>> &i) {
        return std::get<0>(i.param) + (std::get<1>(i.param) ? "_sharing" : "_nosharing");
    });

} // namespace
