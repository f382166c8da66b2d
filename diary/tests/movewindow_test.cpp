// The booking window's "Færa tíma" and the week view, offscreen on the day window: a booking put
// on the move list stays where it is until it is placed in a free slot of another day, and is
// then there and gone from its old place; a cell of the week view opens the booking under it.
#include "diaryfixture.h"

#include "diary/movelist.h"
#include "diary/ui/daygrid.h"
#include "diary/ui/tbokunform.h"
#include "diary/ui/tdagbokform.h"
#include "diary/ui/tdagbvform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace glimra;
using namespace glimra::diary;
using namespace glimra::test;

namespace {

// Clicks the named button of the booking window once it shows (from inside its exec).
void clickWhenShown(const QString &button, QString *timeShown = nullptr, bool *enabled = nullptr)
{
    QTimer::singleShot(0, [=] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *form = qobject_cast<TBokunForm *>(w); form && form->isVisible()) {
                    if (timeShown)
                        *timeShown = form->findChild<QLabel *>(QStringLiteral("timi"))->text();
                    auto *b = form->findChild<QPushButton *>(button);
                    if (enabled)
                        *enabled = b && b->isEnabled();
                    if (b && b->isEnabled())
                        b->click();
                    else
                        form->reject();
                    return;
                }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        ADD_FAILURE() << "the booking window did not show";
    });
}

class MoveWindow : public DiaryStoreTest {
protected:
    void SetUp() override
    {
        DiaryStoreTest::SetUp();
        if (HasFatalFailure())
            return;
        moveList().clear();
        form = std::make_unique<TDagbokForm>(data(), m_settings);
        form->openPatientNumber = [] { return -1; };
    }
    void TearDown() override
    {
        moveList().clear();
        form.reset();
        DiaryStoreTest::TearDown();
    }
    std::unique_ptr<TDagbokForm> form;
};

TEST_P(MoveWindow, FaeraTimaPushesThenPlacesInAnotherDay)
{
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int day = today() + 1;
    putRecord({ day, 4, p, FlagSendSms, 2, QStringLiteral("Fylling"), today() });
    form->gefatima(day, false, 0);

    bool enabled = false;
    clickWhenShown(QStringLiteral("B_faera"), nullptr, &enabled);
    form->opnaSlot(5); // its second slot opens it
    EXPECT_TRUE(enabled);
    EXPECT_EQ(m_prompts->last(), MoveList::pushedText());
    EXPECT_EQ(moveList().size(), 1);
    ASSERT_EQ(records().size(), 1); // still where it was
    EXPECT_EQ(records()[0].dags, day);

    form->lesadag(day + 1);
    clickWhenShown(QStringLiteral("B_faera"), nullptr, &enabled);
    form->opnaSlot(10);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(moveList().isEmpty());
    const QList<StoredBooking> r = records();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].dags, day + 1);
    EXPECT_EQ(r[0].slot, 10);
    EXPECT_EQ(r[0].len, 2);
    EXPECT_EQ(r[0].text, QStringLiteral("Fylling"));
    EXPECT_EQ(r[0].flags, FlagSendSms);
    EXPECT_EQ(nextDate(p), day + 1);
}

TEST_P(MoveWindow, NoMoveForAFreeSlotWithAnEmptyListAndCancelEmptiesIt)
{
    form->gefatima(today() + 1, false, 0);
    bool enabled = true;
    clickWhenShown(QStringLiteral("B_faera"), nullptr, &enabled);
    form->opnaSlot(3);
    EXPECT_FALSE(enabled);

    faerslurec r;
    r.sjuk = 5;
    moveList().push(r);
    clickWhenShown(QStringLiteral("B_haetta_nothing"), nullptr, &enabled); // no such button: cancelled
    form->opnaSlot(3);
    EXPECT_TRUE(moveList().isEmpty()) << "\"Hætta við\" empties the move list";
}

TEST_P(MoveWindow, AWeekViewCellOpensTheBookingUnderIt)
{
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int day = today() + 1; // Friday 16 February 2024
    putRecord({ day, 4, p, FlagSendSms, 3, QStringLiteral("Fylling"), today() });
    form->gefatima(today(), false, 0);
    TDagbVForm week(*form);
    week.syna();
    QString time;
    clickWhenShown(QStringLiteral("B_eyda_not_pressed"), &time);
    week.openCell(dayOfWeek(day), 6); // the booking's third slot
    EXPECT_EQ(time, QStringLiteral("09:00")) << "opened at its first slot";
    EXPECT_EQ(form->book().currentDay(), day);
    EXPECT_EQ(records().size(), 1);

    // The grid maps a point to its slot: row = hour, column = slot of the hour.
    WeekDayGrid *g = week.grid(dayOfWeek(day));
    g->resize(80, 110); // 11 hours, 4 slots an hour: cells of 20 x 10
    EXPECT_EQ(g->slotAt(QPoint(70, 15)), 7);
    EXPECT_EQ(g->slotAt(QPoint(100, 15)), -1);
}

INSTANTIATE_TEST_SUITE_P(Engines, MoveWindow, ::testing::ValuesIn(diaryBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
