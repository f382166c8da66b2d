// The card's "Komur": the lines of a patient's bookings, where the button goes for none, one or
// several, and the list window sending the day window to a line's day and practitioner.
#include "diaryfixture.h"

#include "diary/nextappointment.h"
#include "diary/ui/tmaetform.h"
#include "foundation/dates.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace glimra::test {
namespace {

using diary::KomaLine;

// Checks the Komur helpers and window: komurLines turns stored bookings into labelled lines that
// carry their day and practitioner, komurStep decides from those lines, the next appointment and
// today whether the button opens a day or the list, and TMaetForm hands the chosen line, or the
// next appointment, to its gefatima callback and hides.
TEST(Komur, LinesAndWhereTheButtonGoes)
{
    const diary::SchedulerConfig config; // 08:00, four slots an hour, encoding 0
    const int thu = Day_from_qdate(QDate(2024, 2, 15)); // fimmtudagur
    const int tue = Day_from_qdate(QDate(2024, 2, 20)); // þriðjudagur
    // On the default grid, slot 4 is four quarter hours past 08:00, so 09:00; practitioner 1's
    // slot 10 is 150 minutes past 08:00, so 10:30.
    const QList<KomaLine> lines = diary::komurLines(config,
        { { thu, 4, 12, 4, 2, QStringLiteral("Skoðun"), thu },
            { tue, diary::kodaslot(config, 1, 10), 12, 0, 1, {}, thu } });
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].text, QStringLiteral("Fim. 15.02.2024  09:00"));
    EXPECT_EQ(lines[0].laekn, 0);
    EXPECT_EQ(lines[1].text, QStringLiteral("þri. 20.02.2024  10:30")) << "a first letter outside ASCII stays";
    EXPECT_EQ(lines[1].laekn, 1);
    EXPECT_EQ(lines[1].day, tue);

    struct Case {
        const char *what;
        QList<KomaLine> lines;
        int next;
        bool list;
        int day, laekn;
    };
    const Case cases[] = {
        { "none, no next appointment: today", {}, 0, false, thu, 0 },
        { "none, a next appointment", {}, tue, false, tue, 0 },
        { "one: its day and practitioner", { lines[1] }, 0, false, tue, 1 },
        { "several: the list", lines, tue, true, 0, 0 },
    };
    for (const Case &c : cases) {
        // Today is passed as thu, so the empty case with next appointment 0 lands on thu with
        // practitioner 0.
        const diary::KomurStep s = diary::komurStep(c.lines, c.next, thu);
        EXPECT_EQ(s.showList, c.list) << c.what;
        if (!c.list) {
            EXPECT_EQ(s.day, c.day) << c.what;
            EXPECT_EQ(s.laekn, c.laekn) << c.what;
        }
    }
}

TEST(Komur, TheListSendsTheDayWindowToALineOrTheNextAppointment)
{
    const QList<KomaLine> lines = { { QStringLiteral("Fim. 15.02.2024  09:00"), 45337, 0 },
        { QStringLiteral("þri. 20.02.2024  10:30"), 45342, 1 } };
    TMaetForm form;
    QList<QPair<int, int>> went;
    form.gefatima = [&](int day, int laekn) { went.append({ day, laekn }); };
    // The form is given 45400 as the next appointment, which the B_gefatima click later sends with
    // practitioner 0.
    form.opna(lines, 45400, QPoint(150, 150));
    EXPECT_EQ(form.list()->currentRow(), 1) << "the last line selected";
    QTest::keyClick(form.list(), Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    form.opna(lines, 45400, QPoint(150, 150));
    form.findChild<QPushButton *>(QStringLiteral("B_gefatima"))->click();
    // The Return key sent the selected last line first, and the button sent the next appointment
    // second.
    EXPECT_EQ(went, (QList<QPair<int, int>> { { 45342, 1 }, { 45400, 0 } }));
}

} // namespace
} // namespace glimra::test
