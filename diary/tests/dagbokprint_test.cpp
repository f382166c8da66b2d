// Printing diary days: the columns the Dagbók section switches on, the widths they give, numbers
// and names printed whole, and the pages DagbokPrenta sends through the print engine.
#include "diary/dagbokprint.h"

#include "foundation/dates.h"
#include "printing/printcapture.h"
#include "printing/ritvel.h"
#include "settings/settings.h"
#include "testsupport/fakes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::diary;

namespace {

// Eight to eighteen at four slots an hour gives 44 slots, 08:00 to 18:45, which is the number of
// slot lines a printed day has after its header lines.
const SchedulerConfig kDefault = SchedulerConfig::corrected(8, 18, 4, 0, 0);
const int kDay = 45338; // Friday 16 February 2024

// Each pair becomes a one-slot booking on kDay with the same patient details every time; only a
// negative patient number, such as kBlocked, leaves the patient marked as not found.
DayBuffer dayWith(std::initializer_list<std::pair<int, int>> bookings) // slot, patient
{
    DayBuffer d = emptyDay(kDefault);
    for (const auto &[slot, patient] : bookings) {
        StoredBooking b;
        b.dags = kDay;
        b.slot = slot;
        b.uniq = patient;
        b.len = 1;
        b.text = QStringLiteral("Skoðun");
        PatientInfo p;
        p.found = patient >= 0;
        p.name = QStringLiteral("Anna Jónsdóttir");
        p.kennitala = QStringLiteral("120380-3389");
        p.gender = 2;
        p.address = QStringLiteral("Laugavegi 1");
        p.gsm = QStringLiteral("690-1234");
        p.guardian = QStringLiteral("Jón Jónsson");
        loadrec(d, kDefault, 0, b, p);
    }
    return d;
}

// The expected values show how the columns add up. With text off the rule is w, and with text on
// it is w plus o. The number column adds one more than the digit width: 36 becomes 41 for four
// digits and 42 for five. In the first five cases w, o and the indent always sum to 95, so an
// indent of 10 takes o from 59 to 49.
TEST(DagbokPrint, Widths)
{
    struct Case {
        const char *what;
        DagbokPrintOptions o;
        int numberWidth;
        int w, o_, rule;
    };
    DagbokPrintOptions none;
    DagbokPrintOptions text;
    text.text = true;
    DagbokPrintOptions number;
    number.number = true;
    DagbokPrintOptions all;
    all.number = all.kennitala = all.gender = all.phones = all.address = all.text = all.guardian = true;
    DagbokPrintOptions indented = text;
    indented.indent = 10;
    const Case cases[] = {
        { "no switches, no indent", none, 4, 36, 59, 36 },
        { "text only", text, 4, 36, 59, 95 },
        { "text with an indent of 10", indented, 4, 36, 49, 85 },
        { "the number column", number, 4, 41, 54, 41 },
        { "a five-digit number widens it", number, 5, 42, 53, 42 },
        { "every switch", all, 4, 134, 31, 165 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DagbokPageWidths p = dagbokWidths(c.o, c.numberWidth);
        EXPECT_EQ(p.w, c.w);
        EXPECT_EQ(p.o, c.o_);
        EXPECT_EQ(p.rule, c.rule);
    }
}

TEST(DagbokPrint, ADayWithNoSwitches)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    const QStringList lines = dagbokDayLines(
        DagbokPrintOptions(), kDefault, dayWith({ { 4, 12 } }), kDay, QStringLiteral("Þóra Björk Ásgeirsdóttir"));
    // Four header lines (title, blank, column names, rule) come before the 44 slot lines.
    ASSERT_EQ(lines.size(), 4 + 44);
    // The title is 28 characters, then four spaces and the 24-character name, 56 in all, well past
    // the rule of 36.
    EXPECT_EQ(lines[0], QStringLiteral("Dagbók sjúklinga 16 Feb 2024    Þóra Björk Ásgeirsdóttir"))
        << "the name is whole however little room the rule leaves it";
    EXPECT_TRUE(lines[1].isEmpty());
    // "Tími  Nafn" is 10 characters, and 26 spaces bring it to the width of 36; the free slot line
    // below is 6 plus 30.
    EXPECT_EQ(lines[2], QStringLiteral("Tími  Nafn") + QString(26, u' '));
    EXPECT_EQ(lines[3], QString(36, u'-'));
    EXPECT_EQ(lines[4], QStringLiteral("08:00 ") + QString(30, u' '));
    // Slot 4 is one hour after 08:00 at four slots an hour. "09:00 Anna Jónsdóttir (43)" is 26
    // characters, and ten spaces pad it to 36.
    EXPECT_EQ(lines[8], QStringLiteral("09:00 Anna Jónsdóttir (43)") + QString(10, u' '));
    EXPECT_EQ(lines.last().left(6), QStringLiteral("18:45 "));
}

TEST(DagbokPrint, EveryColumnNumbersWholeAndAnIndent)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    DagbokPrintOptions o;
    o.number = o.kennitala = o.gender = o.phones = o.address = o.text = o.guardian = true;
    o.indent = 2;
    const QStringList lines
        = dagbokDayLines(o, kDefault, dayWith({ { 0, 123456 }, { 1, kBlocked } }), kDay, QStringLiteral("Örn"));
    // The indent of 2 prefixes every line, the title included.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("  Dagbók sjúklinga 16 Feb 2024")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Örn")));
    const QString sp = QStringLiteral(" ");
    EXPECT_EQ(lines[2],
        QStringLiteral("  Tími     Núm Kennitala   Kyn   Nafn") + sp.repeated(26) + QStringLiteral("Heimili")
            + sp.repeated(18) + QStringLiteral("Símar") + sp.repeated(20) + QStringLiteral("Forráðandi")
            + sp.repeated(15) + QStringLiteral("Texti") + sp.repeated(26));
    // The Widths case with every switch gives a rule of 165, so the printed rule is capped below
    // the computed one.
    EXPECT_EQ(lines[3], QStringLiteral("  ") + QString(100, u'-')) << "the rule stops at 100";
    EXPECT_EQ(lines[4],
        QStringLiteral("  08:00 123456 120380-3389  K    Anna Jónsdóttir (43)") + sp.repeated(10)
            + QStringLiteral("Laugavegi 1") + sp.repeated(14) + QStringLiteral("690-1234") + sp.repeated(17)
            + QStringLiteral("Jón Jónsson") + sp.repeated(14) + QStringLiteral("Skoðun") + sp.repeated(25))
        << "a six-digit number is printed whole";
    // The blocked slot is expected to show -2 in the number column and leave the kennitala column
    // blank.
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("  08:15     -2             ")));
    // Slot 2 has no booking, so only its time follows the indent.
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("  08:30        ")));
}

// The print environment points at a temporary program folder with a Temp folder inside it. dayOf
// is the only source of days, and it logs each request in asked as the practitioner index and the
// day's offset from kDay.
class DagbokPrentaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("Temp"));
        PrintEnvironment env;
        env.settings = &settings;
        env.programFolder = dir.path();
        env.tempDir = dir.filePath(QStringLiteral("Temp"));
        engine.setEnvironment(env);
        settings.documents[size_t(SkjaPrentun)].setValue(QStringLiteral("Stýring"), QStringLiteral("4"));
        job.config = kDefault;
        job.currentDay = kDay;
        job.options.yOffset = 2;
        job.practitionerName = [](int laekn) { return QStringLiteral("Læknir %1").arg(laekn + 1); };
        // Practitioner 1 has bookings on the 16th and 18th, practitioner 2 on the 17th.
        job.dayOf = [this](int laekn, int dag) -> Result<DayBuffer> {
            asked << QStringLiteral("%1:%2").arg(laekn).arg(dag - kDay);
            if ((laekn == 0 && (dag == kDay || dag == kDay + 2)) || (laekn == 1 && dag == kDay + 1))
                return dayWith({ { 3, 40 + laekn } });
            return emptyDay(kDefault);
        };
    }
    QTemporaryDir dir;
    PrinterSettings settings;
    Ritvel engine;
    CapturingPrintTargets capture;
    test::ScriptedPrompts prompts;
    test::FakeClock clock { QDateTime(QDate(2024, 2, 15), QTime(10, 0)) };
    DagbokPrintJob job;
    QStringList asked;
};

TEST_F(DagbokPrentaTest, OnePagePerPractitionerAndDayWithBookings)
{
    // The job has to be opened with prentopna before DagbokPrenta runs, and DagbokPrenta closes it
    // afterwards.
    ASSERT_TRUE(engine.prentopna(SkjaPrentun));
    EXPECT_TRUE(DagbokPrenta(engine, job, kDay, kDay + 2, 0));
    const QStringList pages = capture.pageTexts();
    // Pages go by practitioner and, within one practitioner, by day: index 0's 16th and 18th, then
    // index 1's 17th. Days whose buffers are empty give no page.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral("Dagbók sjúklinga 16 Feb 2024")));
    EXPECT_TRUE(pages[0].section(u'\n', 0, 0).endsWith(QStringLiteral("Læknir 1")));
    EXPECT_TRUE(pages[1].startsWith(QStringLiteral("Dagbók sjúklinga 18 Feb 2024")));
    EXPECT_TRUE(pages[2].startsWith(QStringLiteral("Dagbók sjúklinga 17 Feb 2024")));
    EXPECT_TRUE(pages[2].section(u'\n', 0, 0).endsWith(QStringLiteral("Læknir 2")));
    EXPECT_FALSE(engine.running()) << "the job is closed";
    // With the last argument 0, each of the three days is asked about for 24 practitioner entries,
    // 72 calls.
    EXPECT_EQ(asked.size(), 24 * 3) << "every practitioner entry, every day";
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(DagbokPrentaTest, OnePractitionerTheCurrentDayAndNothingToPrint)
{
    ASSERT_TRUE(engine.prentopna(SkjaPrentun));
    // A last argument of 1 asks only for practitioner index 0, so it counts from 1, while 0 asks
    // for every entry.
    EXPECT_TRUE(DagbokPrenta(engine, job, 0, -5, 1)) << "from 0: the current day; to before from: from";
    EXPECT_EQ(capture.pageTexts().size(), 1);
    EXPECT_EQ(asked, QStringList({ QStringLiteral("0:0") }));
    const int delivered = capture.deliveries.size();
    ASSERT_TRUE(engine.prentopna(SkjaPrentun));
    // Index 0 has no booking on the 17th, so there is nothing to print. The call returns false,
    // shows the message and closes the job without delivering anything.
    EXPECT_FALSE(DagbokPrenta(engine, job, kDay + 1, kDay + 1, 1));
    EXPECT_EQ(capture.deliveries.size(), delivered) << "an empty job is not delivered";
    EXPECT_EQ(prompts.last(), QStringLiteral("Engin bókun er á þessu tímabili!"));
    EXPECT_FALSE(engine.running());
}

} // namespace
