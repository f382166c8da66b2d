/*
 * Tests TDateInput, the month calendar window, through the object names of its children. The grid
 * has 42 cells d0…d41 in seven columns, Sunday first, each with a label t<i>. The year edit is
 * ArIc, the month combo ManBox, the year buttons ArUp/ArDown and the month buttons
 * PrevMonth/NextMonth. A FakeClock fixes today at 15 February 2024, so opna first shows that
 * month. A click on a day writes the date into the target edit, emits dateChosen and hides the
 * window.
 */
#include "foundation/dates.h"
#include "foundation/displaytexts.h"
#include "foundation/ui/tdateinput.h"
#include "foundation/ui/windowplacement.h"
#include "testsupport/fakes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace glimra;

namespace {

// Cell i sits in row i / 7 and column i % 7, where column 0 is Sunday.
TDayCell *cellNamed(const TDateInput &w, int i) { return w.findChild<TDayCell *>(QStringLiteral("d%1").arg(i)); }

// Reads the year as the edit shows it, not a stored value.
QString yearShown(const TDateInput &w) { return w.findChild<QLineEdit *>(QStringLiteral("ArIc"))->text(); }

} // namespace

TEST(TDateInputWindow, February2024Has29DaysStartingOnAThursday)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    TDateInput w;
    w.opna(nullptr, QStringLiteral("Veldu dag"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Veldu dag"));
    EXPECT_EQ(w.objectName(), QStringLiteral("TDateInput"));
    EXPECT_EQ(yearShown(w), QStringLiteral("2024"));
    // ManBox indexes are zero-based, so 1 is February.
    EXPECT_EQ(w.findChild<QComboBox *>(QStringLiteral("ManBox"))->currentIndex(), 1);

    const QStringList headings = { QStringLiteral("Sun"), QStringLiteral("Mán"), QStringLiteral("Þri"),
        QStringLiteral("Mið"), QStringLiteral("Fim"), QStringLiteral("Fös"), QStringLiteral("Lau") };
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("h%1").arg(c))->text(), headings[c]);

    int days = 0;
    // Six rows of seven cells leave room for any month, whatever weekday it starts on.
    for (int i = 0; i < 42; ++i) {
        TDayCell *cell = cellNamed(w, i);
        ASSERT_NE(cell, nullptr) << i;
        ASSERT_NE(cell->findChild<QLabel *>(QStringLiteral("t%1").arg(i)), nullptr) << i;
        // 1 February 2024 is a Thursday, column 4, so the 29 days fill cells 4…32 and cell i shows
        // day i − 3.
        const bool inMonth = i >= 4 && i < 4 + 29;
        EXPECT_EQ(cell->isEnabled(), inMonth) << i;
        if (inMonth) {
            ++days;
            EXPECT_EQ(cell->text(), QString::number(i - 3)) << i;
            // Every cell in column 0 is a Sunday and gets sundayColor(); other days in the month
            // get weekdayColor().
            EXPECT_EQ(cell->cellColor(), i % 7 == 0 ? TDayCell::sundayColor() : TDayCell::weekdayColor()) << i;
        } else {
            EXPECT_TRUE(cell->text().isEmpty()) << i;
            // Cells outside the month are disabled, empty and painted in the palette's button
            // colour.
            EXPECT_EQ(cell->cellColor(), cell->palette().color(QPalette::Button)) << i;
        }
    }
    EXPECT_EQ(days, 29);
    EXPECT_EQ(cellNamed(w, 4)->text(), QStringLiteral("1")); // Thursday column
    EXPECT_EQ(cellNamed(w, 32)->text(), QStringLiteral("29"));
    EXPECT_EQ(cellNamed(w, 7)->cellColor(), TDayCell::sundayColor()); // Sunday 4 February
    // sundayColor() must be clearly red: strong red, weak green.
    EXPECT_GT(TDayCell::sundayColor().red(), 180);
    EXPECT_LT(TDayCell::sundayColor().green(), 100);
}

TEST(TDateInputWindow, ClickWritesDayTextIntoTheTargetAndHides)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    TDateInput w;
    QLineEdit target;
    QSignalSpy chosen(&w, &TDateInput::dateChosen);
    w.opna(&target, QStringLiteral("Dagsetning"));
    ASSERT_TRUE(w.isVisible());
    // Cell 4 + 14 = 18 holds day 18 − 3 = 15.
    QTest::mouseClick(cellNamed(w, 4 + 14), Qt::LeftButton); // the 15th
    // The target gets the day as day, short month name and year. The signal carries the Day_make
    // value of the same date.
    EXPECT_EQ(target.text(), QStringLiteral("15 Feb 2024"));
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), Day_make(15, 2, 2024));

    // A disabled cell outside the month does nothing.
    w.opna(&target, QStringLiteral("Dagsetning"));
    // Cell 0 lies before the 1st and is disabled, so the click neither closes the window nor
    // emits.
    QTest::mouseClick(cellNamed(w, 0), Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(chosen.count(), 1);
}

TEST(TDateInputWindow, YearAndMonthStepping)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    TDateInput w;
    w.opna(nullptr, QStringLiteral("x"));
    auto *up = w.findChild<QToolButton *>(QStringLiteral("ArUp"));
    auto *down = w.findChild<QToolButton *>(QStringLiteral("ArDown"));
    ASSERT_TRUE(up && down);

    // A plain click steps one year: 2024 → 2025.
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(yearShown(w), QStringLiteral("2025"));
    // Shift steps five: 2025 → 2030.
    QTest::mouseClick(up, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(yearShown(w), QStringLiteral("2030"));
    // Control steps ten: 2030 → 2020.
    QTest::mouseClick(down, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(yearShown(w), QStringLiteral("2020"));
    // Control with Shift steps fifty: 2020 → 1970.
    QTest::mouseClick(down, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(yearShown(w), QStringLiteral("1970"));
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(yearShown(w), QStringLiteral("1969"));
    // Changing the year leaves the month at February.
    EXPECT_EQ(w.shownMonth(), 2);

    // February 1969 began on a Saturday.
    EXPECT_EQ(cellNamed(w, 6)->text(), QStringLiteral("1"));

    auto *prev = w.findChild<QToolButton *>(QStringLiteral("PrevMonth"));
    auto *next = w.findChild<QToolButton *>(QStringLiteral("NextMonth"));
    // Two steps back from February 1969 go through January and into December, so the year also
    // drops to 1968.
    QTest::mouseClick(prev, Qt::LeftButton);
    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(w.shownMonth(), 12);
    EXPECT_EQ(yearShown(w), QStringLiteral("1968"));
    // Stepping forward from December wraps to January and raises the year again.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(w.shownMonth(), 1);
    EXPECT_EQ(yearShown(w), QStringLiteral("1969"));

    auto *months = w.findChild<QComboBox *>(QStringLiteral("ManBox"));
    // Choosing a month in the combo redraws the grid; index 5 is June, month 6.
    months->setCurrentIndex(5);
    EXPECT_EQ(w.shownMonth(), 6);
    EXPECT_EQ(cellNamed(w, 0)->text(), QStringLiteral("1")); // 1 June 1969 was a Sunday

    // A typed year is shown; a wrong one is put back.
    auto *year = w.findChild<QLineEdit *>(QStringLiteral("ArIc"));
    year->setFocus();
    year->selectAll();
    // Typing and then Return commits the year.
    QTest::keyClicks(year, QStringLiteral("2000"));
    QTest::keyClick(year, Qt::Key_Return);
    EXPECT_EQ(w.shownYear(), 2000);
    // setText does not emit editingFinished, so the signal is sent by hand. Year 0 is refused and
    // 2000 is shown again.
    year->setText(QStringLiteral("0"));
    emit year->editingFinished();
    EXPECT_EQ(yearShown(w), QStringLiteral("2000"));

    // Opened again, the window shows the month it last showed.
    w.hide();
    // Opened again, the window stays on the month it last showed and does not go back to today.
    w.opna(nullptr, QStringLiteral("y"));
    EXPECT_EQ(w.shownYear(), 2000);
    EXPECT_EQ(w.shownMonth(), 6);
}

TEST(TDateInputWindow, MonthNamesFromDisplayTextsAndPlacementName)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    // The display text man_0 replaces the first month name; months without a display text keep the
    // built-in name.
    Set_display_text(QStringLiteral("man_0"), QStringLiteral("janúar"));
    QString restoredName;
    // The restorer is swapped in before construction, so the constructor's placement call is
    // caught. It is put back right after, and the display texts are cleared, so other tests see
    // neither.
    const WindowRestorer previous = setWindowRestorer([&](QWidget *, const QString &name) { restoredName = name; });
    TDateInput w;
    setWindowRestorer(previous);
    Clear_display_texts();
    auto *months = w.findChild<QComboBox *>(QStringLiteral("ManBox"));
    ASSERT_EQ(months->count(), 12);
    EXPECT_EQ(months->itemText(0), QStringLiteral("janúar"));
    EXPECT_EQ(months->itemText(1), QStringLiteral("Febrúar")); // no display text: the built-in name
    EXPECT_EQ(restoredName, QStringLiteral("Dagatal"));
    // The same name is stored as the placementName property.
    EXPECT_EQ(w.property("placementName").toString(), QStringLiteral("Dagatal"));
}

TEST(TDateInputWindow, Picture)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    TDateInput w;
    w.opna(nullptr, QStringLiteral("Veldu dag"));
    // grab() paints the window into a pixmap; it must exist and be wider than 250 pixels.
    const QPixmap picture = w.grab();
    EXPECT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 250);
    // The picture is kept for people to look at.
    picture.save(QStringLiteral("/tmp/glimra-tdateinput.png"));
}
