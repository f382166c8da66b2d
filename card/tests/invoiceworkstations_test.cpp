// Invoice runs from several workstations at once, as separate processes, on every test backend with
// file sharing on and off: each round a workstation adds a line to the shared card, reads the card
// and invoices every unposted line. Afterwards every invoice number was used exactly once and the
// counter stands right after the last (no gap), every posting of a number is there, and no line was
// posted twice. A workstation killed in the middle of a run (after it took its number, before the
// unit was stored) leaves nothing: the number is the next run's.
#include "card/invoicerun.h"
#include "datastore/dataform.h"
#include "datastore/fields.h"
#include "datastore/tests/storefixture.h"
#include "datastore/tests/workstation_mix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace glimra;
using namespace glimra::test;

namespace {
// Set only in the child processes. When it is empty, the Run test below skips, so a normal test
// run does not execute it.
const char *kMode = "GLIMRA_INVOICE_WORKSTATION";
constexpr int kPatient = 9;
constexpr int kFirst = 5001;

// Every setting comes from the environment written by start(). The 30 s lock and busy waits let
// four processes contend for the store without timing out.
DataConfig configFromEnv()
{
    DataConfig c;
    c.dataDir = qEnvironmentVariable("GLIMRA_INV_DATA");
    c.localDir = qEnvironmentVariable("GLIMRA_INV_LOCAL");
    c.fileSharing = qEnvironmentVariable("GLIMRA_INV_SHARING") == QLatin1String("1");
    c.lockWaitMs = 30000;
    c.busyWaitMs = 30000;
    return c;
}
} // namespace

TEST(InvoiceWorkstation, Run)
{
    if (qEnvironmentVariable(kMode).isEmpty())
        GTEST_SKIP() << "started only as a workstation process by the invoice-run test";
    workstations::RetryPrompts prompts;
    workstations::QuickClock clock;
    TDataForm data;
    QString err;
    ASSERT_TRUE(data.create(configFromEnv(), &err)) << err.toStdString();
    const GagnaTenging t = tengingFraGagnaeiningu(data);
    TakeInvoiceNumber take = invoiceNumbersOf(data);
    // In kill mode, the process takes a number inside the run and then ends at once through
    // std::_Exit. No destructors or exit handlers run, so the unit is never finished.
    if (qEnvironmentVariable(kMode) == QLatin1String("kill")) {
        // Dies inside the run's unit, holding the number it just took.
        take = [&data](int *n, QString *e) {
            *n = data.Next_invoice_number(true, e);
            std::_Exit(3);
            return true;
        };
    }
    QFile out(qEnvironmentVariable("GLIMRA_INV_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream ts(&out);
    const int id = qEnvironmentVariableIntValue("GLIMRA_INV_ID");
    const int rounds = qEnvironmentVariableIntValue("GLIMRA_INV_ROUNDS");
    // Each round adds one line, with rsum 1000 * id + round (workstation 2 in round 3 gives 2003).
    // It then reads the whole card afresh and invoices every line still unposted, including lines
    // other workstations added.
    for (int round = 0; round < rounds; ++round) {
        LineWrite add;
        add.values.number = QStringLiteral("W%1").arg(id);
        add.values.text = QStringLiteral("Vinnustöð %1").arg(id);
        add.values.rdate = 45000;
        add.values.rsum = 1000 * id + round;
        add.values.flags = quint32(255) << 16;
        CardWriteResult r;
        CardWriteError e;
        ASSERT_TRUE(geymaLinur(t, kPatient, { add }, 1, &r, &e)) << e.message.toStdString();
        std::vector<RecLine> rows;
        ASSERT_TRUE(lesaKortLinur(t, kPatient, &rows, &err)) << err.toStdString();
        Kort kort;
        kort.load(kPatient, rows, 3);
        markForRun(kort, InvoiceRun::Eiginn);
        const std::vector<RecLine> marked = kort.markedRows();
        InvoiceRunDone done;
        if (numberAndPost(t, kPatient, InvoiceRun::Eiginn, marked, 45400, 3, take, &done, &e)) {
            // The format is "invoice N" followed by the invoiced line numbers. The parent parses
            // it and treats any first word other than invoice, told or nothing as a failure.
            ts << "invoice " << done.number;
            for (const RecLine &l : marked)
                ts << ' ' << l.num;
            ts << '\n';
        } else if (e.reload) {
            ts << "told\n";
        } else if (marked.empty()) {
            ts << "nothing\n"; // another workstation invoiced every line meanwhile
        } else {
            ts << "error " << e.message << '\n';
        }
        // Flushing after each round keeps the lines already written if a later round aborts the
        // process.
        ts.flush();
    }
}

namespace {

struct Case {
    std::string backend;
    bool sharing;
};

// Returns each backend twice, once with file sharing on and once with it off.
std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const std::string &b : testBackends())
        for (bool sharing : { true, false })
            out.push_back({ b, sharing });
    return out;
}

class InvoiceWorkstations : public ::testing::TestWithParam<Case> {
protected:
    // Starts this same test binary filtered to InvoiceWorkstation.Run, with its settings in
    // environment variables. Each workstation gets its own local directory and output file under
    // the temporary work directory. Standard output is discarded and errors are forwarded.
    std::unique_ptr<QProcess> start(const QString &mode, int id, int rounds)
    {
        const QString local = work.filePath(QStringLiteral("local%1").arg(id));
        QDir().mkpath(local);
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kMode), mode);
        env.insert(QStringLiteral("GLIMRA_INV_DATA"), store->dataDir());
        env.insert(QStringLiteral("GLIMRA_INV_LOCAL"), local);
        env.insert(
            QStringLiteral("GLIMRA_INV_SHARING"), GetParam().sharing ? QStringLiteral("1") : QStringLiteral("0"));
        env.insert(QStringLiteral("GLIMRA_INV_ID"), QString::number(id));
        env.insert(QStringLiteral("GLIMRA_INV_ROUNDS"), QString::number(rounds));
        env.insert(QStringLiteral("GLIMRA_INV_OUT"), work.filePath(QStringLiteral("out%1.txt").arg(id)));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=InvoiceWorkstation.Run") });
        return p;
    }
    // Waits up to 240 s. A process still running then is killed, given 5 s to end, and reported as
    // not finished.
    static bool finish(QProcess &p)
    {
        if (p.waitForFinished(240000))
            return true;
        p.kill();
        p.waitForFinished(5000);
        return false;
    }

    std::unique_ptr<TestStore> store;
    QTemporaryDir work;
};

} // namespace

TEST_P(InvoiceWorkstations, EveryNumberOnceEveryLinePostedOnce)
{
    constexpr int kWorkstations = 4;
    constexpr int kRounds = 8;
    store = std::make_unique<TestStore>(GetParam().backend);
    ASSERT_TRUE(store->ok()) << store->error().toStdString();
    DataConfig c = store->config();
    QString err;
    {
        TDataForm data;
        ASSERT_TRUE(data.create(c, &err)) << err.toStdString();
        Table p(data.session().store(c.dataAlias), db::patient::table);
        ASSERT_TRUE(p.open(&err) && p.append(&err)) << err.toStdString();
        p.setValue(db::patient::punique, kPatient);
        p.setValue(db::patient::name, QStringLiteral("Sameiginleg Sólveig"));
        ASSERT_TRUE(p.post(&err)) << err.toStdString();
        data.Set_invoice_number(kFirst, true);
    }
    // A workstation dies in the middle of its first run.
    {
        // Id 99 with one round dies after taking kFirst. Exit code 3 shows that it ended inside
        // the take and not from another failure.
        std::unique_ptr<QProcess> killed = start(QStringLiteral("kill"), 99, 1);
        ASSERT_TRUE(finish(*killed));
        EXPECT_EQ(killed->exitCode(), 3);
    }
    std::vector<std::unique_ptr<QProcess>> procs;
    // The four workstations run at the same time and are started before any is waited for.
    for (int k = 1; k <= kWorkstations; ++k)
        procs.push_back(start(QStringLiteral("1"), k, kRounds));
    for (auto &p : procs) {
        EXPECT_TRUE(finish(*p)) << "a workstation did not finish in time";
        EXPECT_EQ(p->exitCode(), 0);
    }

    QMap<int, QList<int>> invoices; // number → lines
    QSet<int> invoicedLines;
    for (int k = 1; k <= kWorkstations; ++k) {
        QFile f(work.filePath(QStringLiteral("out%1.txt").arg(k)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << "workstation " << k << " wrote nothing";
        // Reads each workstation's file line by line, splitting on spaces as written in Run.
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList w = line.split(QLatin1Char(' '));
            if (w[0] == QLatin1String("invoice")) {
                const int n = w.value(1).toInt();
                // A number seen in an earlier line or file means two runs held the same number.
                EXPECT_FALSE(invoices.contains(n)) << "invoice number " << n << " given twice";
                for (qsizetype i = 2; i < w.size(); ++i) {
                    const int num = w[i].toInt();
                    EXPECT_FALSE(invoicedLines.contains(num)) << "line " << num << " invoiced twice";
                    invoicedLines.insert(num);
                    invoices[n].append(num);
                }
            } else if (w[0] != QLatin1String("told") && w[0] != QLatin1String("nothing")) {
                ADD_FAILURE() << "workstation " << k << ": " << line.toStdString();
            }
        }
    }
    ASSERT_FALSE(invoices.isEmpty());
    // The killed workstation's number went to the first invoice; the numbers run without a gap.
    EXPECT_EQ(invoices.firstKey(), kFirst);
    EXPECT_EQ(invoices.lastKey(), kFirst + int(invoices.size()) - 1);

    TDataForm data;
    ASSERT_TRUE(data.create(c, &err)) << err.toStdString();
    EXPECT_EQ(data.Next_invoice_number(false), kFirst + int(invoices.size()));
    Table f(data.session().store(c.dataAlias), db::faerslur::table);
    ASSERT_TRUE(f.open(&err)) << err.toStdString();
    QMap<int, QList<int>> posted;
    // Groups the Lina of every posting by its numer, in table order.
    for (bool more = f.first(); more && !f.eof(); more = f.next())
        posted[f.integer(db::faerslur::numer)].append(f.integer(db::faerslur::Lina));
    ASSERT_FALSE(f.failed());
    // QMap equality also compares each list in order. Each invoice's postings must therefore match
    // its reported lines exactly, with no extra numbers.
    EXPECT_EQ(posted, invoices) << "every posting of every invoice, and nothing else";
    std::vector<RecLine> rows;
    ASSERT_TRUE(lesaKortLinur(tengingFraGagnaeiningu(data), kPatient, &rows, &err)) << err.toStdString();
    // A line is marked posted exactly when some workstation reported invoicing it. Lines added but
    // never invoiced must stay unposted.
    for (const RecLine &r : rows)
        EXPECT_EQ(r.bokf, invoicedLines.contains(r.num)) << "line " << r.num;
}

INSTANTIATE_TEST_SUITE_P(
    Backends, InvoiceWorkstations, ::testing::ValuesIn(cases()), [](const ::testing::TestParamInfo<Case> &i) {
        // Gives each instance a name such as the backend followed by _sharing or _nosharing.
        return i.param.backend + (i.param.sharing ? "_sharing" : "_nosharing");
    });
