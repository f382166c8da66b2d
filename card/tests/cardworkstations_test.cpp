// Several workstations on one patient's card at once, as separate processes. Each round a
// workstation reads the card, adds a line, edits the one shared line from what it read (its text
// counts the edits) and now and then deletes the line it added before. Afterwards no line number
// was given twice (also not a deleted one), every line a workstation was told it stored is there
// unless it deleted it, and no edit was lost without its workstation being told. Runs with file
// sharing on and off, on every test backend. The test program starts copies of itself as the
// workstations (CardWorkstation.Run, which does nothing unless started that way).
#include "card/cardstore.h"
#include "datastore/dataform.h"
#include "datastore/fields.h"
#include "datastore/tests/storefixture.h"
#include "datastore/tests/workstation_mix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {

// Name of the environment variable that turns a run of this test program into a workstation;
// ShareOneCard sets it to "1" for each process it starts, and Run skips itself for any other
// value.
const char *kMode = "GLIMRA_CARD_WORKSTATION";
constexpr int kPatient = 5;

RecLine sharedLine(const std::vector<RecLine> &rows)
{
    for (const RecLine &r : rows)
        if (r.num == 1)
            return r;
    return RecLine();
}

} // namespace

// Body of one workstation process: the config comes from the environment, and each round's
// outcomes go as lines "added N", "edited", "told", "deleted N" or "error ..." to its own output
// file, which ShareOneCard parses.
TEST(CardWorkstation, Run)
{
    if (qEnvironmentVariable(kMode) != QLatin1String("1"))
        GTEST_SKIP() << "started only as a workstation process by the card's multi-workstation test";
    workstations::RetryPrompts prompts;
    workstations::QuickClock clock;
    DataConfig c;
    c.dataDir = qEnvironmentVariable("GLIMRA_CARD_DATA");
    c.localDir = qEnvironmentVariable("GLIMRA_CARD_LOCAL");
    c.fileSharing = qEnvironmentVariable("GLIMRA_CARD_SHARING") == QLatin1String("1");
    // Lock and busy waits of 30 s, well inside the 240 s the parent gives each process to finish.
    c.lockWaitMs = 30000;
    c.busyWaitMs = 30000;
    // From 1 to 3, set by the parent; it goes into the added line's number and sum, e.g.
    // workstation 2 in round 3 stores number "W2" and sum 2003, so no two added lines look alike.
    const int id = qEnvironmentVariableIntValue("GLIMRA_CARD_ID");
    const int rounds = qEnvironmentVariableIntValue("GLIMRA_CARD_ROUNDS");
    TDataForm data;
    QString err;
    ASSERT_TRUE(data.create(c, &err)) << err.toStdString();
    const GagnaTenging t = tengingFraGagnaeiningu(data);
    QFile out(qEnvironmentVariable("GLIMRA_CARD_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream ts(&out);
    RecLine mine; // the line this workstation added last round
    for (int round = 0; round < rounds; ++round) {
        std::vector<RecLine> rows;
        ASSERT_TRUE(lesaKortLinur(t, kPatient, &rows, &err)) << err.toStdString();
        Kort kort;
        // The card as read this round proposes nextNum() for the new line; another workstation may
        // take that number first, and the parent still requires that no number is handed out
        // twice.
        kort.load(kPatient, rows, 3);
        // a new line
        LineWrite add;
        add.values.number = QStringLiteral("W%1").arg(id);
        add.values.text = QStringLiteral("Vinnustöð %1 umferð %2").arg(id).arg(round);
        add.values.rdate = 45000 + round;
        add.values.rsum = id * 1000 + round;
        // Same flags value the parent puts on the shared line.
        add.values.flags = quint32(255) << 16;
        CardWriteResult r;
        CardWriteError e;
        // A failed add ends the process through the assertion, which the parent sees as a non-zero
        // exit code and fewer than ten "added" lines.
        ASSERT_TRUE(geymaLinur(t, kPatient, { add }, kort.nextNum(), &r, &e)) << e.message.toStdString();
        // The number the store actually gave; the parent requires it above 1, since 1 belongs to
        // the shared line.
        const int addedNum = r.nums.value(0);
        ts << "added " << addedNum << '\n';
        // the shared line, edited from what this workstation read
        QThread::msleep(QRandomGenerator::global()->bounded(5));
        // Taken from the rows read at the start of the round, so by now another workstation may
        // have stored a newer text.
        const RecLine shared = sharedLine(rows);
        LineWrite edit;
        edit.isNew = false;
        // The edit is the row as read with only the text raised by one, e.g. "4" becomes "5"; if
        // another workstation stored "5" in between, storing this too would lose an edit, so that
        // case must end as "told".
        edit.loaded = shared;
        edit.values = shared;
        edit.values.text = QString::number(shared.text.toInt() + 1);
        CardWriteResult edited;
        // Stored, refused with reload set (reported as told), or any other error, which the parent
        // counts as a failure.
        if (geymaLinur(t, kPatient, { edit }, 1, &edited, &e))
            ts << "edited\n";
        else if (e.reload)
            ts << "told\n";
        else
            ts << "error " << e.message << '\n';
        // every other round the line added the round before goes again
        if (round % 2 == 1 && mine.num > 0) {
            // mine is set at the end of each round, so in odd rounds it holds the line added in
            // the even round before: rounds 1, 3, 5, 7 and 9 delete the lines of rounds 0, 2, 4, 6
            // and 8, five per workstation.
            if (eydaLinum(t, kPatient, { mine }, &e))
                ts << "deleted " << mine.num << '\n';
            else
                ts << "error " << e.message << '\n';
        }
        // Re-reads the card to fetch the added line as stored, for the next round to delete.
        std::vector<RecLine> after;
        ASSERT_TRUE(lesaKortLinur(t, kPatient, &after, &err));
        for (const RecLine &l : after)
            if (l.num == addedNum)
                mine = l;
        // Flushed every round so a process that is killed still leaves its reports so far.
        ts.flush();
    }
    // Errors collected by the retry prompts are reported too; the parent fails on any "error"
    // line.
    for (const QString &m : prompts.errors)
        ts << "error " << m << '\n';
}

namespace {

struct Case {
    std::string backend;
    bool sharing;
};

// Every test backend with file sharing on and with it off, two cases per backend.
std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const std::string &b : testBackends())
        for (bool sharing : { true, false })
            out.push_back({ b, sharing });
    return out;
}

class CardWorkstations : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(CardWorkstations, ShareOneCard)
{
    // 3 workstations of 10 rounds: 30 added lines, 30 edit tries and 15 deletes in all.
    constexpr int kWorkstations = 3;
    constexpr int kRounds = 10;
    TestStore store(GetParam().backend);
    ASSERT_TRUE(store.ok()) << store.error().toStdString();
    QString err;
    {
        // The block ends the Store's and tables' lifetime before any workstation starts.
        std::unique_ptr<Store> s = store.openData(&err);
        ASSERT_TRUE(s) << err.toStdString();
        Table p(s.get(), db::patient::table);
        ASSERT_TRUE(p.open(&err) && p.append(&err)) << err.toStdString();
        p.setValue(db::patient::punique, kPatient);
        p.setValue(db::patient::name, QStringLiteral("Sameiginleg Sólveig"));
        ASSERT_TRUE(p.post(&err)) << err.toStdString();
        // The shared line: number 1 of the patient's card with text "0", which each stored edit
        // raises by one.
        Table rec(s.get(), db::rec::table);
        ASSERT_TRUE(rec.open(&err) && rec.append(&err)) << err.toStdString();
        rec.setValue(db::rec::punique, kPatient);
        rec.setValue(db::rec::num, 1);
        rec.setValue(db::rec::text, QStringLiteral("0"));
        rec.setValue(db::rec::flags, 255 << 16);
        ASSERT_TRUE(rec.post(&err)) << err.toStdString();
    }
    // Holds each workstation's own local directory and output file; all of them share the store's
    // data directory.
    QTemporaryDir work;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int k = 1; k <= kWorkstations; ++k) {
        const QString local = work.filePath(QStringLiteral("local%1").arg(k));
        QDir().mkpath(local);
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kMode), QStringLiteral("1"));
        env.insert(QStringLiteral("GLIMRA_CARD_DATA"), store.dataDir());
        env.insert(QStringLiteral("GLIMRA_CARD_LOCAL"), local);
        env.insert(
            QStringLiteral("GLIMRA_CARD_SHARING"), GetParam().sharing ? QStringLiteral("1") : QStringLiteral("0"));
        env.insert(QStringLiteral("GLIMRA_CARD_ID"), QString::number(k));
        env.insert(QStringLiteral("GLIMRA_CARD_ROUNDS"), QString::number(kRounds));
        env.insert(QStringLiteral("GLIMRA_CARD_OUT"), work.filePath(QStringLiteral("out%1.txt").arg(k)));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        // Starts this same test program, filtered to the workstation test alone.
        p->start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=CardWorkstation.Run") });
        procs.push_back(std::move(p));
    }
    for (auto &p : procs) {
        if (!p->waitForFinished(240000)) {
            p->kill();
            p->waitForFinished(5000);
            ADD_FAILURE() << "a workstation did not finish in time";
        }
        // A failed assertion inside a workstation makes its test program exit with a non-zero
        // code, which fails here.
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }

    // given gathers the line numbers reported by every workstation, deleted those reported
    // deleted.
    QSet<int> given, deleted;
    int edited = 0, told = 0;
    for (int k = 1; k <= kWorkstations; ++k) {
        QFile f(work.filePath(QStringLiteral("out%1.txt").arg(k)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << "workstation " << k << " wrote nothing";
        int added = 0, tries = 0;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList w = line.split(QLatin1Char(' '));
            if (w[0] == QLatin1String("added")) {
                const int n = w.value(1).toInt();
                EXPECT_GT(n, 1);
                // Compared across all workstations and rounds, so a number reused after its line
                // was deleted also fails.
                EXPECT_FALSE(given.contains(n)) << "line number " << n << " given twice";
                given.insert(n);
                ++added;
            } else if (w[0] == QLatin1String("edited")) {
                ++edited;
                ++tries;
            } else if (w[0] == QLatin1String("told")) {
                ++told;
                ++tries;
            } else if (w[0] == QLatin1String("deleted")) {
                deleted.insert(w.value(1).toInt());
            } else {
                ADD_FAILURE() << "workstation " << k << ": " << line.toStdString();
            }
        }
        EXPECT_EQ(added, kRounds);
        // Exactly one edit outcome per round, either stored or told.
        EXPECT_EQ(tries, kRounds) << "every edit either stored or told";
    }
    EXPECT_GT(edited, 0);

    // A fresh data form on the store's config reads the card after every workstation has ended.
    DataConfig c = store.config();
    TDataForm data;
    ASSERT_TRUE(data.create(c, &err)) << err.toStdString();
    std::vector<RecLine> rows;
    ASSERT_TRUE(lesaKortLinur(tengingFraGagnaeiningu(data), kPatient, &rows, &err)) << err.toStdString();
    QSet<int> stored;
    int highest = 0;
    for (const RecLine &r : rows) {
        stored.insert(r.num);
        highest = std::max(highest, r.num);
        if (r.num == 1) {
            // E.g. 12 stored and 18 told edits must leave text "12"; two workstations both storing
            // "5" from the same read "4" would leave it short.
            EXPECT_EQ(r.text.toInt(), edited) << "no edit lost: each stored edit counted once";
        }
    }
    for (int n : std::as_const(given)) {
        // Each number given is on the card exactly when it was not reported deleted.
        EXPECT_EQ(stored.contains(n), !deleted.contains(n)) << "line " << n;
    }
    // With 30 distinct numbers and 15 deleted: 1 + 30 − 15 = 16 rows.
    EXPECT_EQ(int(rows.size()), 1 + given.size() - deleted.size());
    Table p(data.session().store(c.dataAlias), db::patient::table);
    ASSERT_TRUE(p.open(&err) && p.findKey({ kPatient })) << err.toStdString();
    // The patient's rec_num must be no lower than the highest line number on the card.
    EXPECT_GE(p.integer(db::patient::rec_num), highest);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, CardWorkstations, ::testing::ValuesIn(cases()), [](const ::testing::TestParamInfo<Case> &i) {
        return i.param.backend + (i.param.sharing ? "_sharing" : "_nosharing");
    });
