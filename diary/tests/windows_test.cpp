// The day window offscreen, driven as a receptionist drives it: keyboard first. Booking the open
// patient with Enter, changing and deleting, the holiday button, the buttons and keys that move
// the day, printing a day to the screen and to PDF, and another workstation's booking showing
// up by the timer or, on a server, by its notice alone.
#include "diaryfixture.h"

#include "diary/ui/daygrid.h"
#include "diary/ui/tdagbinnform.h"
#include "diary/ui/tdagbokform.h"
#include "foundation/dates.h"
#include "patients/openpatient.h"
#include "printing/printcapture.h"
#include "printing/ritvel.h"
#include "printing/ui/tprentform.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace glimra;
using namespace glimra::diary;
using namespace glimra::test;

namespace {

// Runs work on the modal window of type T once it shows and is active (from inside its exec).
template <typename T>
void whenShown(std::function<void(T *)> work)
{
    // The zero-length timer fires only once an event loop runs, which is inside the modal window's
    // exec, so the caller must register the work before the step that opens the window.
    QTimer::singleShot(0, [work] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *form = qobject_cast<T *>(w); form && form->isVisible()) {
                    // The keyboard reaches it once it is the active window.
                    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
                    work(form);
                    return;
                }
            // Short event passes let the window get created and shown while the search waits, for
            // at most 5 seconds.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        // Reached only when no visible window of type T was found within 5 seconds.
        ADD_FAILURE() << "the window did not show";
    });
}

// Runs one day window over the fixture's data and settings; the window learns the open patient
// through the openPatientNumber hook, which reads the same open patient the tests set.
class DagbokWindow : public DiaryStoreTest {
protected:
    void SetUp() override
    {
        DiaryStoreTest::SetUp();
        if (HasFatalFailure())
            return;
        form = std::make_unique<TDagbokForm>(data(), m_settings);
        form->openPatientNumber = [] { return openPatient().number(); };
    }
    void TearDown() override
    {
        // Clears the open patient before the window goes, so the next test starts with none open.
        openPatient().setOpened(OpenPatientValues(), false);
        form.reset();
        DiaryStoreTest::TearDown();
    }
    // Keys go to the grid, the widget that holds the focus once the day is shown.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(form->grid(), Qt::Key(k), m); }
    // Column 1 holds the names; choosing a row there is what the key tests act on.
    void gotoRow(int row) { form->grid()->setCurrentIndex(form->model()->index(row, 1)); }
    QString cell(int row, int col) { return form->model()->index(row, col).data().toString(); }
    void openThePatient(int p, const QString &name)
    {
        OpenPatientValues v;
        v.number = p;
        v.name = name;
        openPatient().setOpened(v, false);
    }
    // Saves a picture of the window under test-output beside the test program, for a look by eye;
    // nothing checks it.
    static void grab(QWidget *w, const QString &name)
    {
        const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("test-output"));
        QDir().mkpath(folder);
        w->grab().save(QDir(folder).filePath(name));
    }
    std::unique_ptr<TDagbokForm> form;
};

TEST_P(DagbokWindow, BookChangeAndDeleteWithTheKeyboard)
{
    // A child with a guardian, so the booking window fills its text from the guardian's name.
    DiaryPatient child;
    child.name = QStringLiteral("Sóley Gunnarsdóttir");
    child.kennitala = QStringLiteral("150614-2280");
    child.guardian = QStringLiteral("Gunnar Þór Gunnarsson");
    const int p = addPatient(child);
    openThePatient(p, child.name);
    const int day = today() + 1;
    form->gefatima(day, false, 0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(form->dateBox()->text(), Day_text_weekday(day));
    EXPECT_EQ(cell(0, 0), QStringLiteral("08:00"));
    // One grid row per slot, 44 of them, first row 08:00.
    EXPECT_EQ(form->model()->rowCount(), 44);
    EXPECT_EQ(QApplication::focusWidget(), form->grid());

    // Enter on 09:00: the booking window for the open patient; two slots, a text, Enter stores.
    gotoRow(4);
    // Registered before the Enter that opens the booking window, because that window's exec blocks
    // until the work has closed it.
    whenShown<TDagbInnForm>([](TDagbInnForm *w) {
        EXPECT_EQ(
            w->findChild<QComboBox *>(QStringLiteral("nafn"))->currentText(), QStringLiteral("Sóley Gunnarsdóttir"));
        EXPECT_EQ(
            w->findChild<QLineEdit *>(QStringLiteral("texti"))->text(), QStringLiteral("forr.: Gunnar Þór Gunnarsson"));
        auto *fjoldi = w->findChild<QSpinBox *>(QStringLiteral("fjoldi"));
        QElapsedTimer waited;
        waited.start();
        while (QApplication::focusWidget() != fjoldi && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(QApplication::focusWidget(), fjoldi) << "the focus is on the number of slots";
        // From row 4 of 44 at most 40 slots remain, the same run that runFrom gives for a booking
        // on slot 4.
        EXPECT_EQ(fjoldi->maximum(), 40);
        fjoldi->setValue(2);
        QTest::keyClick(fjoldi, Qt::Key_Return);
    });
    // Returns only after the booking window has closed and its booking is stored.
    key(Qt::Key_Return);
    QList<StoredBooking> r = records();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].slot, 4);
    EXPECT_EQ(r[0].len, 2);
    EXPECT_EQ(r[0].uniq, p);
    EXPECT_EQ(r[0].flags, FlagSendSms) << "the patient wants SMS";
    EXPECT_EQ(r[0].text, QStringLiteral("forr.: Gunnar Þór Gunnarsson"));
    EXPECT_EQ(cell(4, 1), QStringLiteral("Sóley Gunnarsdóttir (9)"));
    EXPECT_EQ(cell(5, 1), followingText());
    EXPECT_EQ(nextDate(p), day);
    EXPECT_EQ(openPatient().values().nextAppointment, day) << "the main window's next appointment follows";
    grab(form.get(), QStringLiteral("dagbok-booked.png"));

    // Enter on its second slot opens the booking at its first; the length is kept.
    gotoRow(5);
    // Row 5 is the booking's second slot; the window opens at its first slot, 09:00 at row 4, with
    // delete enabled because it changes an existing booking.
    whenShown<TDagbInnForm>([](TDagbInnForm *w) {
        EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("timi"))->text(), QStringLiteral("09:00"));
        EXPECT_TRUE(w->findChild<QPushButton *>(QStringLiteral("B_eyda"))->isEnabled());
        auto *texti = w->findChild<QLineEdit *>(QStringLiteral("texti"));
        texti->setFocus();
        texti->selectAll();
        QTest::keyClicks(texti, QStringLiteral("Tannhreinsun"));
        QTest::keyClick(texti, Qt::Key_Return);
    });
    key(Qt::Key_Return);
    r = records();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].len, 2);
    EXPECT_EQ(r[0].text, QStringLiteral("Tannhreinsun"));
    // Changing the text stores today as the given date.
    EXPECT_EQ(r[0].gefid, today());

    // Delete on the booking, after the question.
    gotoRow(5);
    // The answer is set before the key, because the question is asked while the Delete key is
    // handled.
    m_prompts->answerYes();
    key(Qt::Key_Delete);
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Viltu örugglega eyða þessari bókun?"));
    EXPECT_TRUE(records().isEmpty());
    EXPECT_TRUE(cell(4, 1).isEmpty());
    // With no booking left the patient's next date is -1.
    EXPECT_EQ(nextDate(p), -1);
}

TEST_P(DagbokWindow, HolidayButtonAndColours)
{
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int q = addPatient(QStringLiteral("Gunnar Gunnarsson"));
    const int day = today() + 1;
    putRecord({ day, 2, p, 1, 1, QStringLiteral("Krossað"), today() });
    putRecord({ day, 3, q, 0, 2, QString(), today() });
    openThePatient(p, QStringLiteral("Anna Jónsdóttir"));
    // Gives the grid room so the rows whose pixels are read below lie inside the viewport.
    form->resize(1000, 1000);
    form->gefatima(day, false, 0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The holiday button blocks the free runs of the day and leaves the two bookings as they are.
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("B_fridagur")), Qt::LeftButton);
    EXPECT_EQ(cell(0, 1), blockedName());
    EXPECT_EQ(cell(2, 3), QStringLiteral("Krossað")) << "bookings stay";
    EXPECT_EQ(cell(5, 1), blockedName()) << "the free run after the bookings";
    // The block from row 5 reaches row 10 as a following slot, so a whole free run becomes one
    // blocked booking.
    EXPECT_EQ(cell(10, 1), followingText());
    // Lets the grid repaint after the click before its pixels are read.
    QCoreApplication::processEvents();
    const QImage image = form->grid()->viewport()->grab().toImage();
    // Reads the colour a few pixels into the time cell of a row, at its vertical middle.
    auto timeCell = [&](int row, int dx) {
        const QRect rect = form->grid()->visualRect(form->model()->index(row, 0));
        return image.pixelColor(rect.left() + dx, rect.center().y());
    };
    EXPECT_EQ(timeCell(0, 1), QColor(Qt::red)) << "blocked";
    EXPECT_EQ(timeCell(2, 1), QColor(Qt::cyan)) << "the open patient";
    EXPECT_EQ(timeCell(3, 1), QColor(Qt::green)) << "another patient";
    // A following slot shows the booking's colour only as a bar at the right of its time cell, not
    // across it.
    const QRect following = form->grid()->visualRect(form->model()->index(4, 0));
    EXPECT_EQ(image.pixelColor(following.right() - 2, following.center().y()), QColor(Qt::green))
        << "a following slot's bar";
    EXPECT_NE(image.pixelColor(following.left() + 1, following.center().y()), QColor(Qt::green));
    grab(form.get(), QStringLiteral("dagbok-fridagur.png"));
    // A second click takes the blocks away; the two stored bookings stay, and row 0 is empty
    // again.
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("B_fridagur")), Qt::LeftButton);
    EXPECT_EQ(records().size(), 2);
    EXPECT_TRUE(cell(0, 1).isEmpty());
}

TEST_P(DagbokWindow, MovingThroughTheDays)
{
    form->gefatima(today(), false, 0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Next day button, then Alt+Left twice: one day forward, two back.
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("B_naesti")), Qt::LeftButton);
    EXPECT_EQ(form->book().currentDay(), today() + 1);
    key(Qt::Key_Left, Qt::AltModifier);
    key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(form->book().currentDay(), today() - 1);
    // Alt+PageDown moves one month, B_m6m six months back, and Alt+Home returns to today.
    key(Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(form->book().currentDay(), Day_add_months(today() - 1, 1));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("B_m6m")), Qt::LeftButton);
    EXPECT_EQ(form->book().currentDay(), Day_add_months(Day_add_months(today() - 1, 1), -6));
    key(Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(form->book().currentDay(), today());
    // A typed date and Enter.
    form->dateBox()->setFocus();
    form->dateBox()->selectAll();
    QTest::keyClicks(form->dateBox(), QStringLiteral("5 Jan 2024"));
    QTest::keyClick(form->dateBox(), Qt::Key_Return);
    EXPECT_EQ(form->book().currentDay(), Day_make(5, 1, 2024));
    // The typed date is shown again with the weekday in front.
    EXPECT_EQ(form->dateBox()->text(), QStringLiteral("Fös, 5 Jan 2024"));
    // Another practitioner.
    form->practitionerBox()->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated in Qt, so the test emits it as a user's choice
    // would; the day stays and only the practitioner changes.
    emit form->practitionerBox()->activated(1);
    EXPECT_EQ(form->book().laekn(), 1);
    EXPECT_EQ(form->book().currentDay(), Day_make(5, 1, 2024));
    EXPECT_EQ(form->practitionerBox()->count(), 3);
}

TEST_P(DagbokWindow, PrintsADayToTheScreenAndToPdf)
{
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"), QStringLiteral("120380-3389"));
    const int day = today() + 1;
    putRecord({ day, 4, p, 0, 2, QStringLiteral("Skoðun"), today() });
    PrinterSettings &printers = m_settings.printers();
    // Printer settings for the screen print, the list printer and the day book, which make the
    // day's booking text print.
    printers.documents[size_t(SkjaPrentun)].setValue(QStringLiteral("Stýring"), QStringLiteral("4"));
    printers.documents[size_t(ListaPrentari)].setValue(QStringLiteral("Port"), QStringLiteral("listi.prn"));
    printers.documents[size_t(Dagbok)].setValue(QStringLiteral("PrentTexta"), QStringLiteral("1"));
    // The print environment is global, so the one in force is kept here and put back at the end.
    const PrintEnvironment saved = ritvel().environment();
    PrintEnvironment env;
    env.settings = &printers;
    env.programFolder = m_dir.path();
    env.tempDir = m_dir.path();
    env.printFolder = m_dir.path();
    env.practitioners = &m_settings.practitioners();
    ritvel().setEnvironment(env);
    // Catches what would go to the screen, a printer or a file, so the pages can be read back as
    // text.
    CapturingPrintTargets capture;
    form->gefatima(day, false, 0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    // The print window opens for practitioner 1 with the shown day as both from and to.
    whenShown<TPrentForm>([day](TPrentForm *w) {
        EXPECT_EQ(w->laeknir(), 1);
        EXPECT_EQ(w->fra(), Day_text(day));
        EXPECT_EQ(w->til(), Day_text(day));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("B_skja")), Qt::LeftButton);
    });
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("B_prenta")), Qt::LeftButton);
    ASSERT_TRUE(capture.last());
    EXPECT_EQ(capture.last()->kind, CapturingPrintTargets::Delivery::Kind::Screen);
    const QStringList pages = capture.pageTexts();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral("Dagbók sjúklinga ") + Day_text(day)));
    // Slot 4 prints as 09:00 with the patient's name and age.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("09:00 Anna Jónsdóttir (43)")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Skoðun")));

    test::PresetFileDialogs files;
    const QString pdf = QDir(m_dir.path()).filePath(QStringLiteral("dagbok.pdf"));
    // The next save dialog answers with this path, so the PDF goes there.
    files.next(pdf);
    whenShown<TPrentForm>(
        [](TPrentForm *w) { QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("B_pdf")), Qt::LeftButton); });
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("B_prenta")), Qt::LeftButton);
    ASSERT_TRUE(capture.last());
    EXPECT_EQ(capture.last()->kind, CapturingPrintTargets::Delivery::Kind::Pdf);
    EXPECT_EQ(capture.last()->printerOrPath, pdf);
    ritvel().setEnvironment(saved);
    // Printing leaves the day window on the day it showed.
    EXPECT_EQ(form->book().currentDay(), day) << "the day shown before";
}

TEST_P(DagbokWindow, AnotherWorkstationsBookingShowsUp)
{
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int day = today() + 1;
    // Only the server engine sends change notices; the window listens for them there alone.
    const bool server = GetParam() == "postgres";
    EXPECT_EQ(form->listenForChanges(), server);
    form->gefatima(day, false, 0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The cursor is put away from the slot the other workstation books, to show that a reload
    // keeps it.
    gotoRow(7);
    std::unique_ptr<TDataForm> other = otherWorkstation();
    ASSERT_TRUE(
        DiaryStore(*other).setslot(config(), { day, 0, 3, p, 1, 0, QStringLiteral("Þaðan"), SlotSeen::free() }).ok());
    if (server) {
        // The server's notice alone: no timer runs.
        EXPECT_FALSE(form->updateTimer()->isActive());
        QElapsedTimer t;
        t.start();
        while (cell(3, 3).isEmpty() && t.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } else {
        // On a file store the test calls the timer's handler itself instead of waiting for a tick.
        form->UpdateTimer();
    }
    EXPECT_EQ(cell(3, 3), QStringLiteral("Þaðan"));
    EXPECT_EQ(form->statusText(), QStringLiteral(" Staðan kl. 10:00:00"));
    EXPECT_EQ(form->grid()->currentIndex().row(), 7) << "the cursor stays on its slot";
}

TEST_P(DagbokWindow, TheRefreshTimerFollowsTheSetting)
{
    // Off while the refresh setting is 0.
    EXPECT_FALSE(form->updateTimer()->isActive()) << "Update_refresh 0: off";
    m_settings.setNumber(SettingKey::Scheduler_Update_refresh, 5);
    // The new setting takes effect only through applySettings.
    form->applySettings();
    EXPECT_TRUE(form->updateTimer()->isActive());
    EXPECT_EQ(form->updateTimer()->interval(), 15000);
}

// Names each instance after its engine, the same string GetParam compares with "postgres".
INSTANTIATE_TEST_SUITE_P(Backends, DagbokWindow, ::testing::ValuesIn(diaryBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
