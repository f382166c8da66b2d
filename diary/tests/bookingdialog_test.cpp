// The booking dialog TDagbInnForm offscreen on the day window: a name typed and Enter searches
// the register for it (a child takes the guardian's text), the waiting-list box and "Sjá
// biðlista", "Sækja", Enter on the name already chosen, a slot another workstation took while
// the dialog was open (refused plainly, nothing overwritten); the waiting list's print and SMS.
#include "diaryfixture.h"

#include "diary/bookingchoice.h"
#include "diary/ui/dagbokhooks.h"
#include "diary/ui/daygrid.h"
#include "diary/ui/tbidlistform.h"
#include "diary/ui/tdagbinnform.h"
#include "diary/ui/tdagbokform.h"
#include "diary/waitinglist.h"
#include "printing/printcapture.h"
#include "printing/printsettings.h"
#include "printing/ritvel.h"
#include "printing/ui/tprentform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace glimra;
using namespace glimra::diary;
using namespace glimra::test;

namespace {

// Runs work on the modal window of type T once it shows (from inside its exec).
template <typename T>
void onShown(std::function<void(T *)> work)
{
    // The zero timer fires inside the event loop of the exec that starts next, so work runs while
    // the modal window is up. Until a visible T appears or five seconds pass, the loop keeps
    // processing events.
    QTimer::singleShot(0, [work] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            // Only a visible top-level window of type T counts, so a hidden window of the same
            // type left over from earlier is passed over.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *form = qobject_cast<T *>(w); form && form->isVisible()) {
                    work(form);
                    return;
                }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        // Reached only when no such window showed in time; the failure is recorded in the running
        // test.
        ADD_FAILURE() << "the window did not show";
    });
}

template <typename W>
W *part(QWidget *w, const char *name)
{
    W *found = w->findChild<W *>(QString::fromUtf8(name));
    // A missing child records a failure that names it; the null pointer is still returned.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class BookingDialog : public DiaryStoreTest {
protected:
    void SetUp() override
    {
        DiaryStoreTest::SetUp();
        // When the store fixture failed to set up, form is left null, and TearDown's reset copes
        // with that.
        if (HasFatalFailure())
            return;
        form = std::make_unique<TDagbokForm>(data(), m_settings);
        // The form's hooks read openNumber as the open patient, append each fetched patient to
        // fetched, and offer one recent name.
        form->openPatientNumber = [this] { return openNumber; };
        form->fetchPatient = [this](int p) { fetched.append(p); };
        form->recentNames = [] { return QStringList { QStringLiteral("Anna Jónsdóttir") }; };
        form->gefatima(day, false, 0);
    }
    void TearDown() override
    {
        form.reset();
        DiaryStoreTest::TearDown();
    }
    bool waiting(int uniq)
    {
        // A fresh list is read from the store on each call, so the checks see what was stored
        // rather than what a window holds.
        WaitingList list(data());
        EXPECT_TRUE(list.LesaLista());
        return list.finna(uniq);
    }
    // Tomorrow, so every booking the tests make lies after today.
    const int day = today() + 1;
    int openNumber = -1;
    QList<int> fetched;
    std::unique_ptr<TDagbokForm> form;
};

TEST_P(BookingDialog, ANameTypedIsSearchedAndAChildTakesTheGuardiansText)
{
    DiaryPatient child;
    child.name = QStringLiteral("Sóley Gunnarsdóttir");
    child.kennitala = QStringLiteral("150614-2280"); // 9 years old
    child.guardian = QStringLiteral("Gunnar Þór Gunnarsson");
    const int p = addPatient(child);
    QString searched;
    // searchPatient receives the typed text and the routine to call with the chosen patient. The
    // inner onShown is queued before routine(p) runs, so it checks the dialog as routine(p) left
    // it.
    form->searchPatient = [&](const QString &typed, std::function<void(int)> routine) {
        searched = typed;
        onShown<TDagbInnForm>([&](TDagbInnForm *w) {
            EXPECT_EQ(part<QComboBox>(w, "nafn")->currentText(), child.name);
            EXPECT_EQ(part<QLineEdit>(w, "texti")->text(), QStringLiteral("Forr.: Gunnar Þór Gunnarsson"));
            EXPECT_TRUE(part<QPushButton>(w, "B_saekja")->isEnabled());
            QCheckBox *box = part<QCheckBox>(w, "CB_bidlisti");
            EXPECT_TRUE(box->isEnabled());
            EXPECT_FALSE(box->isChecked());
            box->click(); // on the waiting list with the booking's text
            EXPECT_TRUE(box->isChecked());
            EXPECT_TRUE(waiting(p));
            box->click(); // and off again
            EXPECT_FALSE(waiting(p));
            // Checked once more, so the booking is stored with the patient on the waiting list.
            box->click();
            part<QPushButton>(w, "B_geyma")->click();
        });
        routine(p);
    };
    // Queued before opnaSlot, so it runs once opnaSlot's dialog is showing.
    onShown<TDagbInnForm>([](TDagbInnForm *w) {
        QComboBox *name = part<QComboBox>(w, "nafn");
        EXPECT_EQ(name->count(), 1) << "the recent patients";
        EXPECT_FALSE(part<QPushButton>(w, "B_saekja")->isEnabled()) << "no patient yet";
        EXPECT_FALSE(part<QCheckBox>(w, "CB_bidlisti")->isEnabled());
        // Part of a name plus Enter goes to searchPatient instead of storing.
        name->setEditText(QStringLiteral("Sól"));
        QTest::keyClick(name->lineEdit(), Qt::Key_Return);
    });
    form->opnaSlot(4);
    EXPECT_EQ(searched, QStringLiteral("Sól"));
    const QList<StoredBooking> r = records();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].uniq, p);
    EXPECT_EQ(r[0].text, QStringLiteral("Forr.: Gunnar Þór Gunnarsson"));
    // The box left checked at storing keeps the patient on the waiting list.
    EXPECT_TRUE(waiting(p));
}

TEST_P(BookingDialog, EnterOnTheChosenNameMovesOnAndFetchOpensThePatientWithoutStoring)
{
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    // The open patient is Anna, whom the dialog starts with; searchPatient only records whether it
    // was called.
    openNumber = p;
    bool searched = false;
    form->searchPatient = [&](const QString &, std::function<void(int)>) { searched = true; };
    onShown<TDagbInnForm>([](TDagbInnForm *w) {
        QComboBox *name = part<QComboBox>(w, "nafn");
        name->setFocus();
        QTest::keyClick(name->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(w->isVisible()) << "Enter on the name already chosen only moves on";
        EXPECT_NE(QApplication::focusWidget(), name->lineEdit());
        // Sækja hands the patient to fetchPatient. The checks after opnaSlot confirm that no
        // search was made and no booking stored.
        part<QPushButton>(w, "B_saekja")->click();
    });
    form->opnaSlot(4);
    EXPECT_FALSE(searched);
    EXPECT_EQ(fetched, QList<int> { p });
    EXPECT_TRUE(records().isEmpty()) << "\"Sækja\" stores nothing";
}

TEST_P(BookingDialog, AWaitingPatientChosenFromTheList)
{
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int q = addPatient(QStringLiteral("Gunnar Gunnarsson"));
    openNumber = p;
    WaitingList list(data());
    // Puts Gunnar on the waiting list three days ago, with a text the booking should take over.
    ASSERT_TRUE(list.Faera(q, today() - 3, QStringLiteral("Vill fyrr")));
    onShown<TDagbInnForm>([&](TDagbInnForm *w) {
        // The waiting-list window is modal too, so the Velja click has to be queued before Sjá
        // biðlista is clicked.
        onShown<TBidListForm>([](TBidListForm *l) { part<QPushButton>(l, "B_velja")->click(); });
        part<QPushButton>(w, "B_sjabidlista")->click();
        // After Velja, the dialog holds the waiting patient and his text, a checked box and an
        // enabled Sækja, although the open patient is Anna.
        EXPECT_EQ(part<QComboBox>(w, "nafn")->currentText(), QStringLiteral("Gunnar Gunnarsson"));
        EXPECT_EQ(part<QLineEdit>(w, "texti")->text(), QStringLiteral("Vill fyrr"));
        EXPECT_TRUE(part<QCheckBox>(w, "CB_bidlisti")->isChecked());
        EXPECT_TRUE(part<QPushButton>(w, "B_saekja")->isEnabled());
        part<QPushButton>(w, "B_geyma")->click();
    });
    form->opnaSlot(6);
    const QList<StoredBooking> r = records();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].uniq, q);
    EXPECT_EQ(r[0].text, QStringLiteral("Vill fyrr"));
}

TEST_P(BookingDialog, ASlotTakenMeanwhileIsRefusedAndNothingOverwritten)
{
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int q = addPatient(QStringLiteral("Gunnar Gunnarsson"));
    openNumber = p;
    onShown<TDagbInnForm>([&](TDagbInnForm *w) {
        // Another workstation books the same time while the dialog is open.
        std::unique_ptr<TDataForm> other = otherWorkstation();
        // A second workstation stores Gunnar at slot 4 of the same day while the dialog still
        // shows the slot free, before Geyma is clicked.
        putRecord(*other, { day, 4, q, 0, 2, QStringLiteral("Hin stöðin"), today() });
        part<QPushButton>(w, "B_geyma")->click();
    });
    form->opnaSlot(4);
    const QList<StoredBooking> r = records();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].uniq, q);
    EXPECT_EQ(r[0].text, QStringLiteral("Hin stöðin"));
    // 09:00 is slot 4's time under an 8:00 start with four slots an hour, and the refusal names
    // that time.
    EXPECT_EQ(m_prompts->last(), refusedTakenText(QStringLiteral("09:00"))) << "the refusal is said";
    // The grid shows the day as stored after the refusal: row 4 holds the other workstation's
    // patient.
    EXPECT_EQ(form->model()->index(4, 1).data().toString(), QStringLiteral("Gunnar Gunnarsson")) << "the day as it is";
}

TEST_P(BookingDialog, TheWaitingListPrintsAndTextsTheSelectedRow)
{
    // The phones field holds an M: mobile number, the one the SMS check at the end expects back.
    const int p = addPatient({ QStringLiteral("Anna Jónsdóttir"), {}, {}, QStringLiteral("M: 690-1234") });
    WaitingList list(data());
    ASSERT_TRUE(list.Faera(p, today() - 3, QStringLiteral("Vill fyrr")));
    PrinterSettings &printers = m_settings.printers();
    printers.documents[size_t(SkjaPrentun)].setValue(QStringLiteral("Stýring"), QStringLiteral("4"));
    // The print environment is global, so the one in place is kept and set back after printing.
    const PrintEnvironment saved = ritvel().environment();
    PrintEnvironment env;
    env.settings = &printers;
    env.programFolder = m_dir.path();
    env.tempDir = m_dir.path();
    env.printFolder = m_dir.path();
    env.practitioners = &m_settings.practitioners();
    ritvel().setEnvironment(env);
    // The printed pages are captured so their text can be checked below.
    CapturingPrintTargets capture;

    TBidListForm window(data(), form.get());
    window.firstPractitioner = QStringLiteral("Jón Jónsson");
    QString caption;
    onShown<TPrentForm>([&caption](TPrentForm *w) {
        caption = w->findChild<QLabel *>(QStringLiteral("L_titill"))->text();
        // Answers the print dialog so prentalista can go on, and keeps the dialog's caption for
        // the check below.
        part<QPushButton>(w, "B_skja")->click();
    });
    EXPECT_TRUE(window.prentalista());
    EXPECT_EQ(caption, QStringLiteral("Útprentun biðlista"));
    ASSERT_TRUE(capture.last());
    const QStringList pages = capture.pageTexts();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Tannlæknir: Jón Jónsson")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Anna Jónsdóttir"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Vill fyrr")));
    ritvel().setEnvironment(saved);

    // "&Senda SMS ..." hands the row's patient and phones to the single-message window.
    int texted = -1;
    QString phones;
    // dagbokHooks is global, so the hook is cleared right after the click; later tests then cannot
    // call into this test's locals.
    dagbokHooks().waitingListSms = [&](QWidget *, int uniq, const QString &ph) {
        texted = uniq;
        phones = ph;
    };
    part<QPushButton>(&window, "B_sms")->click();
    dagbokHooks().waitingListSms = nullptr;
    EXPECT_EQ(texted, p);
    // The handed-over phones are the stored text, and waitingListSmsNumber picks the mobile out of
    // it.
    EXPECT_EQ(waitingListSmsNumber(phones, true), QStringLiteral("690-1234"));
}

// Each test runs once for every backend that diaryBackends lists, named after it.
INSTANTIATE_TEST_SUITE_P(Backends, BookingDialog, ::testing::ValuesIn(diaryBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
