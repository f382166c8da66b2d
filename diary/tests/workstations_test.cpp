// Workstations booking the same slots at the same moment, as separate processes on one store
// (both engines). Each reads its day, finds the slots free in what it read, waits a moment (the
// receptionist typing) and stores; bookings of different lengths start on the same slot and the
// slot after it. Afterwards: no slot is covered twice, every workstation told it got a booking
// has it in the store, every refusal was a real conflict that left the book as it was, and the
// book's stamp moved once per booking stored. The test program starts copies of itself as the
// workstations (DiaryWorkstationProcess.Run, which does nothing unless started that way).
#include "diaryfixture.h"

#include "diary/diarystore.h"
#include "foundation/dates.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <iostream>

using namespace glimra;
using namespace glimra::diary;
using namespace glimra::test;

namespace {

const char *kMode = "GLIMRA_DIARY_WS";
const SchedulerConfig kGrid = SchedulerConfig::corrected(8, 18, 4, 0, 0);

// The round's booking of workstation id.
struct Target {
    int day, slot, len;
};
Target targetOf(int firstDay, int id, int round)
{
    return { firstDay + round / 4, (round % 4) * 10 + (id % 2), 1 + (id + round) % 3 };
}

TEST(DiaryWorkstationProcess, Run)
{
    if (qEnvironmentVariable(kMode) != QLatin1String("1"))
        GTEST_SKIP() << "started only as a workstation process by the diary's multi-workstation test";
    const int id = qEnvironmentVariableIntValue("GLIMRA_DIARY_ID");
    const int rounds = qEnvironmentVariableIntValue("GLIMRA_DIARY_ROUNDS");
    const int firstDay = qEnvironmentVariableIntValue("GLIMRA_DIARY_FIRSTDAY");
    const qint64 start = qEnvironmentVariable("GLIMRA_DIARY_START").toLongLong();
    QStringList out;
    DataConfig c;
    c.dataDir = qEnvironmentVariable("GLIMRA_DIARY_DATA");
    c.localDir = qEnvironmentVariable("GLIMRA_DIARY_LOCAL");
    c.busyWaitMs = 30000;
    TDataForm data;
    QString error;
    ASSERT_TRUE(data.create(c, &error)) << error.toStdString();
    DiaryStore store(data);
    while (QDateTime::currentMSecsSinceEpoch() < start)
        QThread::msleep(2);
    for (int round = 0; round < rounds; ++round) {
        const Target t = targetOf(firstDay, id, round);
        const Result<WeekBuffer> read = store.readWeek(kGrid, weekStartOf(t.day), 0);
        if (!read) {
            out << QStringLiteral("X read %1: %2").arg(round).arg(read.error());
            continue;
        }
        const DayBuffer &day = read->days[size_t(dayOfWeek(t.day))];
        bool free = true;
        for (int s = t.slot; s < t.slot + t.len; ++s)
            free = free && day.recs[size_t(s)].isFree();
        if (!free) {
            out << QStringLiteral("S %1").arg(round);
            continue;
        }
        QThread::msleep(QRandomGenerator::global()->bounded(1, 15));
        SlotWrite w;
        w.dag = t.day;
        w.laekn = 0;
        w.slot = t.slot;
        w.uniq = 1000 + id;
        w.len = t.len;
        w.text = QStringLiteral("Vinnustöð %1").arg(id);
        w.seen = SlotSeen::free();
        const WriteOutcome o = store.setslot(kGrid, w);
        if (o.kind == WriteOutcome::Stored)
            out << QStringLiteral("B %1").arg(round);
        else if (o.kind == WriteOutcome::Refused && o.message.contains(QStringLiteral("á annarri útstöð")))
            out << QStringLiteral("R %1").arg(round);
        else
            out << QStringLiteral("X store %1: %2").arg(round).arg(o.message);
        // What the user then sees: the slots asked for are not all free (booked here, or the
        // booking of another workstation that the refusal met lies in them).
        const Result<WeekBuffer> after = store.readWeek(kGrid, weekStartOf(t.day), 0);
        bool allFree = true;
        for (int s = t.slot; after && s < t.slot + t.len; ++s)
            allFree = allFree && after->days[size_t(dayOfWeek(t.day))].recs[size_t(s)].isFree();
        if (!after || allFree)
            out << QStringLiteral("X round %1: the slots show free after the attempt").arg(round);
    }
    QFile f(qEnvironmentVariable("GLIMRA_DIARY_OUT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    f.write(out.join(QLatin1Char('\n')).toUtf8());
}

class DiaryWorkstations : public DiaryStoreTest {};

TEST_P(DiaryWorkstations, OneBookingWinsEachSlotAndNothingIsOverwritten)
{
    constexpr int kWorkstations = 4;
    constexpr int kRounds = 24;
    const int firstDay = Day_from_qdate(QDate::currentDate()) + 40;
    QTemporaryDir work;
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 2500; // every process is up by then
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int k = 1; k <= kWorkstations; ++k) {
        const QString local = work.filePath(QStringLiteral("local%1").arg(k));
        QDir().mkpath(local);
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kMode), QStringLiteral("1"));
        env.insert(QStringLiteral("GLIMRA_DIARY_DATA"), m_config.dataDir);
        env.insert(QStringLiteral("GLIMRA_DIARY_LOCAL"), local);
        env.insert(QStringLiteral("GLIMRA_DIARY_ID"), QString::number(k));
        env.insert(QStringLiteral("GLIMRA_DIARY_ROUNDS"), QString::number(kRounds));
        env.insert(QStringLiteral("GLIMRA_DIARY_FIRSTDAY"), QString::number(firstDay));
        env.insert(QStringLiteral("GLIMRA_DIARY_START"), QString::number(start));
        env.insert(QStringLiteral("GLIMRA_DIARY_OUT"), work.filePath(QStringLiteral("out%1.txt").arg(k)));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(
            QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=DiaryWorkstationProcess.Run") });
        procs.push_back(std::move(p));
    }
    for (auto &p : procs) {
        if (!p->waitForFinished(240000)) {
            p->kill();
            p->waitForFinished(5000);
            ADD_FAILURE() << "a workstation did not finish in time";
        }
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }

    // What each workstation was told.
    QMap<QPair<int, int>, int> won; // (day, slot) -> workstation
    int booked = 0, refused = 0, sawTaken = 0;
    for (int k = 1; k <= kWorkstations; ++k) {
        QFile f(work.filePath(QStringLiteral("out%1.txt").arg(k)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << "workstation " << k << " wrote nothing";
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), kRounds) << "workstation " << k;
        for (const QString &line : lines) {
            ASSERT_FALSE(line.startsWith(u'X')) << "workstation " << k << ": " << line.toStdString();
            const int round = line.mid(2).toInt();
            const Target t = targetOf(firstDay, k, round);
            if (line.startsWith(u'B')) {
                ++booked;
                EXPECT_FALSE(won.contains({ t.day, t.slot })) << "a slot given to two workstations";
                won.insert({ t.day, t.slot }, k);
            } else if (line.startsWith(u'R')) {
                ++refused;
            } else {
                ++sawTaken;
            }
        }
    }
    EXPECT_GT(refused, 0) << "the workstations met: some stored on a book another had just changed";

    // The store agrees: every booking told is there as told, none other, no slot twice.
    const QList<StoredBooking> stored = records();
    EXPECT_EQ(stored.size(), booked);
    QMap<QPair<int, int>, int> cover;
    for (const StoredBooking &b : stored) {
        ASSERT_TRUE(won.contains({ b.dags, b.slot })) << "stored, but no workstation was told so";
        const int k = won.value({ b.dags, b.slot });
        EXPECT_EQ(b.uniq, 1000 + k);
        bool lengthFound = false;
        for (int round = 0; round < kRounds; ++round) {
            const Target t = targetOf(firstDay, k, round);
            if (t.day == b.dags && t.slot == b.slot)
                lengthFound = lengthFound || t.len == b.len;
        }
        EXPECT_TRUE(lengthFound) << "stored with the length its workstation asked for";
        for (int s = b.slot; s < b.slot + b.len; ++s)
            EXPECT_EQ((++cover[{ b.dags, s }]), 1) << "slot " << s << " of day " << b.dags << " covered twice";
    }
    EXPECT_EQ(stamp(), booked) << "one step of the stamp per booking stored, none for a refusal";
    std::cout << "[ diary workstations ] booked " << booked << ", refused " << refused << ", saw it taken " << sawTaken
              << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Backends, DiaryWorkstations, ::testing::ValuesIn(diaryBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
