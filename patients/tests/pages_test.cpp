// The pages "Sækja" and "Stofn" in a window: typing into strengur, pressing "Sækja", the rows
// and the status text, opening, editing and saving, new patients, the refusals, the windows.
#include "foundation/dates.h"
#include "patientfixture.h"
#include "patients/masterrecord.h"
#include "patients/ui/patientscontroller.h"
#include "patients/ui/saekjapage.h"
#include "patients/ui/standalonewindow.h"
#include "patients/ui/stofnpage.h"
#include "patients/ui/textforms.h"
#include "patients/unitofwork.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {
// Drives the patient pages through a real StandalonePatientsWindow with a PatientsController over
// the fixture's store. Text is typed as key events and buttons are clicked or keyed; the tests
// then read widgets by object name, the window's page and status text, the open patient and the
// stored records. Questions go to the fixture's m_prompts, whose answers are queued before an
// action and whose texts are checked after it. Each test starts on "Sækja" with no patient open;
// options and settings set on the window change how the controller searches, saves and opens.
const QString kNotSaved = QStringLiteral("Ekki var hægt að vista breytingarnar á sjúklingnum.\r\n"
                                         "Viltu lagfæra þær? Veldu „Nei“ til að henda þeim.");

// Types text as key presses (Icelandic letters included; QTest::keyClicks knows ASCII only).
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        // Key code 0 with the character as the event text: the widget inserts the text itself, so
        // letters outside ASCII arrive as typed.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}
// The room a text box has for its text: its contents less the margins, as the box lays it out.
int textRoom(QLineEdit *box)
{
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.rect = box->rect();
    // The frame width goes into the option so the contents rectangle is worked out the way the
    // style lays out the box.
    opt.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box);
    const QRect r = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
    return r.marginsRemoved(box->textMargins()).width() - 2 * 2; // the box's own margin each side
}
} // namespace

class PagesTest : public PatientStoreTest {
protected:
    void SetUp() override
    {
        // The base fixture sets up the store first, since the controller below is built over
        // data().
        PatientStoreTest::SetUp();
        m_window = std::make_unique<StandalonePatientsWindow>();
        // Points the window's temporary directory into the test's own directory.
        m_window->temp = m_dir.filePath(QStringLiteral("Temp"));
        m_patient = std::make_unique<OpenPatient>();
        m_ctl = std::make_unique<PatientsController>(data(), *m_window, *m_patient);
        // Page changes reach the controller only through this hook, so it is set before the first
        // showPage below.
        m_window->onPageShown = [this](const QString &p) { m_ctl->pageShown(p); };
        m_window->resize(1280, 800);
        m_window->show();
        // The window must be the active one for focus checks and key presses to land on its
        // widgets.
        QApplication::setActiveWindow(m_window.get());
        m_window->showPage(QStringLiteral("Sækja"));
    }
    void TearDown() override
    {
        // The controller goes first, as it was given the window and the patient; then the window,
        // the patient and the base fixture last.
        m_ctl.reset();
        m_window.reset();
        m_patient.reset();
        PatientStoreTest::TearDown();
    }
    template <typename T>
    T *find(const char *name) const
    {
        T *w = m_window->findChild<T *>(QString::fromLatin1(name));
        // A missing widget fails the test with its object name.
        EXPECT_TRUE(w) << name;
        return w;
    }
    void typeSearch(const QString &text)
    {
        auto *box = find<QComboBox>("strengur");
        // Clearing first makes the typed text replace an earlier search instead of adding to it.
        box->lineEdit()->clear();
        typeText(box->lineEdit(), text);
    }
    void pressSaekja() { QTest::mouseClick(find<QPushButton>("Saekja"), Qt::LeftButton); }
    void setBox(const char *name, const QString &text)
    {
        auto *e = find<QLineEdit>(name);
        // Focus and a full selection first, so the typed text replaces the box's content as a
        // user's typing would and the page sees the edit.
        e->setFocus();
        e->selectAll();
        typeText(e, text);
    }
    QTreeWidget *list() const { return find<QTreeWidget>("PatientsList"); }

    std::unique_ptr<StandalonePatientsWindow> m_window;
    std::unique_ptr<OpenPatient> m_patient;
    std::unique_ptr<PatientsController> m_ctl;
};

TEST_F(PagesTest, SearchOpenEditSaveReopen)
{
    {
        UnitOfWork bulk(data());
        // The numbers are padded to three digits so the names sort in number order and "Jón 000
        // Jónsson" comes first.
        for (int i = 0; i < 120; ++i)
            addPatient(QStringLiteral("Jón %1 Jónsson").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(bulk.commit());
    }
    NewPatient anna;
    anna.name = QStringLiteral("Anna Björk Guðmundsdóttir");
    anna.kennitala = QStringLiteral("010130-2049");
    anna.address = QStringLiteral("Laugavegur 7");
    anna.postcode = QStringLiteral("101");
    const int annaNo = addPatient(anna);
    addPatient(QStringLiteral("Anna Sif Jónsdóttir"));

    typeSearch(QStringLiteral("Jón"));
    pressSaekja();
    // The list shows 96 rows while the status text counts all 120 found.
    EXPECT_EQ(list()->topLevelItemCount(), 96);
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Alls fundust 120 sjúklingar  Leitin tók 00:00"));
    EXPECT_EQ(list()->topLevelItem(0)->text(1), QStringLiteral("Jón 000 Jónsson"));
    EXPECT_EQ(list()->headerItem()->text(1), QStringLiteral("Nafn sjúklings"));

    typeSearch(QStringLiteral("Anna"));
    pressSaekja();
    // Two matches give a list instead of opening a patient; "Anna Björk" sorts before "Anna Sif",
    // so row 0 is annaNo.
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(m_window->statusText(), QStringLiteral("Alls fundust 2 sjúklingar  Leitin tók 00:00"));
    // Enter on the selected row opens it.
    list()->setCurrentItem(list()->topLevelItem(0));
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_EQ(m_patient->number(), annaNo);
    EXPECT_EQ(m_window->currentPage(), QStringLiteral("Kort"));
    EXPECT_EQ(m_window->header()->text(), QStringLiteral("%1 - Anna Björk Guðmundsdóttir (94) ").arg(annaNo));
    EXPECT_TRUE(m_window->isPageVisible(QStringLiteral("Stofn")));
    // The opened patient goes to the top of the recent list as number=name.
    EXPECT_EQ(m_ctl->recent().items().first(), QStringLiteral("%1=Anna Björk Guðmundsdóttir").arg(annaNo));

    // Edit on "Stofn" and save.
    m_window->showPage(QStringLiteral("Stofn"));
    EXPECT_EQ(find<QLineEdit>("nameic")->text(), QStringLiteral("Anna Björk Guðmundsdóttir"));
    // The place box shows "Reykjavík" though only the postcode 101 was given to addPatient.
    EXPECT_EQ(find<QLineEdit>("sveitic")->text(), QStringLiteral("Reykjavík"));
    setBox("heimaic", QStringLiteral("Skólavörðustígur 3"));
    setBox("nameic", QStringLiteral("Anna Björk Gunnarsdóttir"));
    // Typing marks both the open patient and the window as changed.
    EXPECT_TRUE(m_patient->stofnModified());
    EXPECT_TRUE(m_window->stofnModified);
    QTest::mouseClick(find<QPushButton>("Geyma"), Qt::LeftButton);
    EXPECT_FALSE(m_patient->stofnModified());
    // Saving takes the window back to "Kort".
    EXPECT_EQ(m_window->currentPage(), QStringLiteral("Kort"));
    EXPECT_EQ(m_patient->values().name, QStringLiteral("Anna Björk Gunnarsdóttir"));

    // Close, search again (also through the name index) and see the change.
    m_ctl->closePatientMenu();
    EXPECT_EQ(m_patient->number(), -1);
    EXPECT_FALSE(m_window->isPageVisible(QStringLiteral("Stofn")));
    // With Flex_search set to "1" the search goes through the name index, so finding the new
    // surname shows the save rewrote its entries.
    m_window->settings[QStringLiteral("Options/Flex_search")] = QStringLiteral("1");
    typeSearch(QStringLiteral("Gunnarsdóttir"));
    pressSaekja();
    // A single match opens the patient at once, without a list.
    ASSERT_EQ(m_patient->number(), annaNo);
    m_window->showPage(QStringLiteral("Stofn"));
    EXPECT_EQ(find<QLineEdit>("heimaic")->text(), QStringLiteral("Skólavörðustígur 3"));
    EXPECT_EQ(find<QLineEdit>("nameic")->text(), QStringLiteral("Anna Björk Gunnarsdóttir"));
    EXPECT_TRUE(m_prompts->shown().empty()) << m_prompts->last().toStdString();
}

TEST_F(PagesTest, NewPatientGetsTheNextNumberAndDuplicateKennitalaIsRefused)
{
    const int first = addPatient(QStringLiteral("Fyrsti Maður"), QStringLiteral("150553-2029"));
    // The tab "Nýr" starts a new patient on "Stofn".
    m_window->pages()->setCurrentWidget(m_window->page(QStringLiteral("Nýr")));
    // Choosing the "Nýr" tab starts a new patient on "Stofn" with its defaults; "Eyda" is off, as
    // nothing is stored yet to take off.
    EXPECT_EQ(m_window->currentPage(), QStringLiteral("Stofn"));
    EXPECT_TRUE(m_ctl->isNewPatient());
    EXPECT_TRUE(find<QCheckBox>("smsbox")->isChecked());
    EXPECT_EQ(find<QComboBox>("CB_gender")->currentText(), QStringLiteral("Óskilgr."));
    EXPECT_FALSE(find<QPushButton>("Eyda")->isEnabled());

    // A kennitala of another patient: refused with the words, nothing saved.
    setBox("idic", QStringLiteral("1505532029"));
    // Enter in the box checks the kennitala: it is shown with its dash, the fee combo is set and
    // the prompt "Gjald sett á SÍ" is shown.
    QTest::keyClick(find<QLineEdit>("idic"), Qt::Key_Return);
    EXPECT_EQ(find<QLineEdit>("idic")->text(), QStringLiteral("150553-2029"));
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Gjald sett á SÍ"));
    EXPECT_EQ(find<QComboBox>("gjald")->currentText(), QStringLiteral("SÍ-almennt"));
    setBox("nameic", QStringLiteral("Guðrún Jónsdóttir"));
    QTest::mouseClick(find<QPushButton>("Geyma"), Qt::LeftButton);
    // The save is refused before anything is written: still one row and still on "Stofn".
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Sjúklingur með þessa kennitölu er til fyrir!"));
    EXPECT_EQ(countRows(QStringLiteral("Patient.DB")), 1);
    EXPECT_EQ(m_window->currentPage(), QStringLiteral("Stofn"));

    // Her own kennitala: saved under the next number; the gender followed the name.
    setBox("idic", QStringLiteral("120394-2079"));
    EXPECT_EQ(find<QComboBox>("CB_gender")->currentText(), QStringLiteral("Kona"));
    QTest::mouseClick(find<QPushButton>("Geyma"), Qt::LeftButton);
    // The first patient took the first number, so the new one gets first + 1, shown in uniqueic
    // and stored with gender 2.
    EXPECT_EQ(m_patient->number(), first + 1);
    EXPECT_EQ(find<QLineEdit>("uniqueic")->text(), QString::number(first + 1));
    EXPECT_FALSE(m_ctl->isNewPatient());
    EXPECT_TRUE(find<QPushButton>("Eyda")->isEnabled());
    PatientRecord back;
    ASSERT_TRUE(loadPatientRecord(data(), first + 1, &back, nullptr, nullptr));
    EXPECT_EQ(back.name, QStringLiteral("Guðrún Jónsdóttir"));
    EXPECT_EQ(back.gender, 2);
}

TEST_F(PagesTest, KennitalaWithoutMatchStartsANewPatient)
{
    addPatient(QStringLiteral("Fyrsti Maður"), QStringLiteral("150553-2029"));
    // The queued yes answers the question whether to start a new patient with the kennitala.
    m_prompts->answerYes();
    typeSearch(QStringLiteral("1203942079"));
    QTest::keyClick(find<QComboBox>("strengur")->lineEdit(), Qt::Key_Return); // guesses the field and searches
    // Ten digits in the box make the guessed field "Kennitala".
    EXPECT_EQ(find<QListWidget>("svid")->currentItem()->text(), QStringLiteral("Kennitala"));
    EXPECT_EQ(m_prompts->last(),
        QStringLiteral("Enginn sjúklingur fannst!\r\nViltu stofna nýjan sjúkling með þessari kennitölu?"));
    EXPECT_TRUE(m_ctl->isNewPatient());
    EXPECT_EQ(m_window->currentPage(), QStringLiteral("Stofn"));
    EXPECT_EQ(find<QLineEdit>("idic")->text(), QStringLiteral("120394-2079"));
    // The new page holds the kennitala yet is not marked as changed.
    EXPECT_FALSE(m_patient->stofnModified());
}

TEST_F(PagesTest, TakingOffAPatientWithCardLinesIsRefused)
{
    const int n = addPatient(QStringLiteral("Jón Jónsson"), QStringLiteral("150553-2029"));
    {
        // A card line in rec.db that points at the patient through punique, committed before the
        // patient is opened.
        UnitOfWork unit(data());
        auto rec = patientsTable(data(), QStringLiteral("rec.db"));
        ASSERT_TRUE(rec->open());
        ASSERT_TRUE(rec->append());
        rec->setValue(QStringLiteral("punique"), n);
        rec->setValue(QStringLiteral("num"), 1);
        ASSERT_TRUE(rec->post());
        rec->close();
        ASSERT_TRUE(unit.commit());
    }
    ASSERT_TRUE(m_ctl->openPatientNumber(n));
    m_window->showPage(QStringLiteral("Stofn"));
    QTest::mouseClick(find<QPushButton>("Eyda"), Qt::LeftButton);
    EXPECT_EQ(m_prompts->last(),
        QStringLiteral("Það er ekki hægt að afskrá þennan sjúkling\r\nvegna þess að það eru "
                       "færslur í kortinu!\r\nÞú gætir merkt hann sem óvirkan í staðinn."));
    // The refusal leaves the patient open and its row in place.
    EXPECT_EQ(m_patient->number(), n);
    EXPECT_EQ(countRows(QStringLiteral("Patient.DB")), 1);

    // Without card lines the patient goes, after the confirmation, and the search page shows.
    const int m = addPatient(QStringLiteral("Anna Jónsdóttir"), QStringLiteral("010130-2049"));
    ASSERT_TRUE(m_ctl->openPatientNumber(m));
    m_prompts->answerYes();
    QTest::mouseClick(find<QPushButton>("Eyda"), Qt::LeftButton);
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Viltu örugglega taka þennan sjúkling af skrá?"));
    EXPECT_EQ(m_patient->number(), -1);
    EXPECT_EQ(m_window->currentPage(), QStringLiteral("Sækja"));
    // Two rows before, one after: the second patient was taken off.
    EXPECT_EQ(countRows(QStringLiteral("Patient.DB")), 1);
}

TEST_F(PagesTest, TheMasterPageSendsAnSmsOrAnEmailThroughItsHooks)
{
    const int n = addPatient(QStringLiteral("Jón Jónsson"), QStringLiteral("150553-2029"));
    ASSERT_TRUE(m_ctl->openPatientNumber(n));
    m_window->showPage(QStringLiteral("Stofn"));
    QTest::mouseClick(find<QPushButton>("B_email"), Qt::LeftButton);
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Ekki tiltækt enn")) << "until the messaging registers";

    QString texted, mailed;
    // With hooks set the buttons call them instead of giving that message; the lambdas capture
    // locals, so the hooks are cleared at the end before those locals go.
    m_patient->hooks().sendSms = [&](const QString &gsm) { texted = gsm; };
    m_patient->hooks().sendEmail = [&](const QString &email) {
        mailed = email;
        return Status::failure(QStringLiteral("Netfangið er ógilt!"));
    };
    setBox("gsmEdit", QStringLiteral("690-1234"));
    setBox("emailEdit", QStringLiteral("jon.example.is"));
    QTest::mouseClick(find<QPushButton>("B_sendsms"), Qt::LeftButton);
    // The hook gets the text the box shows after typing, in whatever form the box gave it, so only
    // its start is checked further.
    EXPECT_EQ(texted, find<QLineEdit>("gsmEdit")->text()) << "the number as the box shows it";
    EXPECT_TRUE(texted.startsWith(QStringLiteral("690")));
    QTest::mouseClick(find<QPushButton>("B_email"), Qt::LeftButton);
    EXPECT_EQ(mailed, QStringLiteral("jon.example.is"));
    // A failed status from the hook is shown with its message, and the focus goes back to the
    // address box.
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Netfangið er ógilt!"));
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>("emailEdit")) << "back to the address";
    m_patient->hooks().sendSms = nullptr;
    m_patient->hooks().sendEmail = nullptr;
}

TEST_F(PagesTest, UnsavedChangesAreAskedAboutOrSavedAutomatically)
{
    const int n = addPatient(QStringLiteral("Jón Jónsson"), QStringLiteral("150553-2029"));
    ASSERT_TRUE(m_ctl->openPatientNumber(n));
    m_window->showPage(QStringLiteral("Stofn"));
    setBox("jobic", QStringLiteral("Smiður"));
    // Answers the question about saving the changes when the patient is closed.
    m_prompts->answerYes();
    m_ctl->closePatientMenu();
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Upplýsingar um sjúklinginn hafa breyst! Viltu vista þær?"));
    PatientRecord r;
    ASSERT_TRUE(loadPatientRecord(data(), n, &r, nullptr, nullptr));
    EXPECT_EQ(r.job, QStringLiteral("Smiður"));

    // With M_autosave the change is saved without a question.
    m_window->options[QStringLiteral("M_autosave")] = true;
    ASSERT_TRUE(m_ctl->openPatientNumber(n));
    setBox("jobic", QStringLiteral("Kennari"));
    // Cleared so the count below sees only what the search asked.
    m_prompts->clear();
    typeSearch(QStringLiteral("Jón"));
    pressSaekja();
    // Searching while a changed patient was open saved the change first.
    ASSERT_TRUE(loadPatientRecord(data(), n, &r, nullptr, nullptr));
    EXPECT_EQ(r.job, QStringLiteral("Kennari"));
    EXPECT_EQ(m_prompts->texts().count(QStringLiteral("Upplýsingar um sjúklinginn hafa breyst! Viltu vista þær?")), 0);

    // A change that cannot be saved keeps the patient open on its page, as typed, unless the
    // user drops it.
    setBox("nameic", QString());
    // Typing an empty text sends no key events, so the box is cleared directly; clear() is not a
    // keyboard edit, hence the page is told by hand that it changed.
    find<QLineEdit>("nameic")->clear();
    m_ctl->stofnPage()->modified();
    m_prompts->clear();
    m_prompts->answerYes(); // put them right
    m_ctl->closePatientMenu();
    // The missing name is reported first, then kNotSaved is asked; the yes queued above keeps the
    // patient with its typed values.
    EXPECT_EQ(m_prompts->texts(), (QStringList { QStringLiteral("Nafn sjúklings vantar!"), kNotSaved }));
    EXPECT_EQ(m_patient->number(), n);
    EXPECT_EQ(m_window->currentPage(), QStringLiteral("Stofn"));
    EXPECT_EQ(find<QLineEdit>("jobic")->text(), QStringLiteral("Kennari"));
    EXPECT_TRUE(find<QLineEdit>("nameic")->text().isEmpty());
    m_prompts->answerNo(); // drop them
    // No to kNotSaved drops the changes: the patient closes, the page goes back to "Sækja" and the
    // stored name is the old one.
    m_ctl->closePatientMenu();
    EXPECT_EQ(m_patient->number(), -1);
    EXPECT_EQ(m_window->currentPage(), QStringLiteral("Sækja"));
    ASSERT_TRUE(loadPatientRecord(data(), n, &r, nullptr, nullptr));
    EXPECT_EQ(r.name, QStringLiteral("Jón Jónsson"));
}

TEST_F(PagesTest, AHalfTypedNewPatientCanAlwaysBeAbandoned)
{
    const int n = addPatient(QStringLiteral("Jón Jónsson"), QStringLiteral("150553-2029"));
    m_window->options[QStringLiteral("M_autosave")] = true;
    m_window->pages()->setCurrentWidget(m_window->page(QStringLiteral("Nýr")));
    ASSERT_TRUE(m_ctl->isNewPatient());
    // Five digits are not a valid kennitala, yet the page still counts as changed.
    setBox("idic", QStringLiteral("12345"));
    QTest::keyClick(find<QLineEdit>("idic"), Qt::Key_Return);
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Ógild kennitala!"));
    ASSERT_TRUE(m_patient->stofnModified());

    // A search: the save is refused, and the user keeps the page to put it right ...
    m_prompts->clear();
    m_prompts->answerNo(); // "Kennitalan / dagsetningin er röng! Viltu samt halda áfram?"
    m_prompts->answerYes(); // put them right
    // Going to "Sækja" and searching tries the save that autosave asks for.
    m_window->showPage(QStringLiteral("Sækja"));
    typeSearch(QStringLiteral("Jón"));
    pressSaekja();
    // First the question whether to go on with the wrong kennitala (no), then the error, then
    // kNotSaved (yes, keep them).
    EXPECT_EQ(m_prompts->texts(),
        (QStringList { QStringLiteral("Kennitalan / dagsetningin er röng!\r\nViltu samt halda áfram?"),
            QStringLiteral("Kennitalan / dagsetningin er röng!"), kNotSaved }));
    EXPECT_TRUE(m_ctl->isNewPatient());
    EXPECT_EQ(m_window->currentPage(), QStringLiteral("Stofn"));
    EXPECT_EQ(find<QLineEdit>("idic")->text(), QStringLiteral("12345"));
    EXPECT_EQ(m_patient->number(), -1);

    // ... or drops it, and the search goes on (autosave still on).
    m_prompts->clear();
    // No to going on, then no to kNotSaved: the changes go and the search runs; "Jón Jónsson" is
    // the only match, so it opens.
    m_prompts->answerNo();
    m_prompts->answerNo(); // drop the changes
    m_window->showPage(QStringLiteral("Sækja"));
    typeSearch(QStringLiteral("Jón"));
    pressSaekja();
    EXPECT_EQ(m_prompts->texts().last(), kNotSaved);
    EXPECT_FALSE(m_ctl->isNewPatient());
    EXPECT_EQ(m_patient->number(), n);
    // The half-typed patient was never written.
    EXPECT_EQ(countRows(QStringLiteral("Patient.DB")), 1);

    // "Nýr" again after the same refusal starts a new, empty page.
    m_prompts->clear();
    // After the same two refusals, the second newPatient call drops the typed kennitala and starts
    // an empty page.
    m_ctl->newPatient();
    setBox("idic", QStringLiteral("999"));
    m_prompts->answerNo();
    m_prompts->answerNo();
    m_ctl->newPatient();
    EXPECT_EQ(m_prompts->texts().last(), kNotSaved);
    EXPECT_TRUE(m_ctl->isNewPatient());
    EXPECT_TRUE(find<QLineEdit>("idic")->text().isEmpty());
    EXPECT_EQ(countRows(QStringLiteral("Patient.DB")), 1);
}

TEST_F(PagesTest, EnterSearchesAndTheFieldIsGuessedHoweverTheSearchStarts)
{
    NewPatient p;
    p.name = QStringLiteral("Ragnheiður Ósk");
    p.kennitala = QStringLiteral("150553-2029");
    p.gsm = QStringLiteral("690-1234");
    const int n = addPatient(p);
    addPatient(QStringLiteral("Ragnar Þór"));
    // M_phonedash is on while the phone number is searched below without its dash.
    m_window->options[QStringLiteral("M_phonedash")] = true;
    auto *box = find<QComboBox>("strengur");
    auto *svid = find<QListWidget>("svid");

    // The page shows with the keyboard in the search box.
    m_window->showPage(QStringLiteral("Kort"));
    // Leaving "Sækja" and coming back is what puts the focus in the box.
    m_window->showPage(QStringLiteral("Sækja"));
    EXPECT_TRUE(box->lineEdit()->hasFocus());

    // "Nafn" chosen; the text put in without leaving the box, the button pressed by the program
    // (a shortcut, a click that takes no focus): the kennitala is found.
    for (const QString &text : { QStringLiteral("150553-2029"), QString::number(n), QStringLiteral("6901234") }) {
        m_ctl->saekjaPage()->setField(FieldNafn);
        // setEditText changes the text without focus leaving the box, and click() presses the
        // button without taking focus, so no focus change sets off the guess.
        box->setEditText(text);
        m_ctl->saekjaPage()->saekjaButton()->click();
        EXPECT_EQ(m_patient->number(), n) << text.toStdString();
        EXPECT_NE(svid->currentItem()->text(), QStringLiteral("Nafn")) << text.toStdString();
        // Closed between rounds so each search opens the patient anew.
        m_ctl->closePatientMenu();
    }
    EXPECT_TRUE(m_prompts->shown().empty()) << m_prompts->last().toStdString();

    // A field the user chooses after the guess is kept: "Hópur" for a number finds nothing.
    m_window->showPage(QStringLiteral("Sækja"));
    typeSearch(QString::number(n));
    svid->setFocus(); // leaving the box guesses "Númer"
    EXPECT_EQ(svid->currentItem()->text(), QStringLiteral("Númer"));
    // A field changed after the guess is kept for the search.
    svid->setCurrentRow(FieldHopur);
    QTest::keyClick(svid, Qt::Key_Return); // Enter in the field list searches
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Enginn sjúklingur fannst!"));
    EXPECT_EQ(svid->currentItem()->text(), QStringLiteral("Hópur"));
    EXPECT_EQ(m_patient->number(), -1);

    // Enter in the box searches; so does Enter on "Sækja".
    m_ctl->saekjaPage()->setField(FieldNafn);
    typeSearch(QStringLiteral("Ragnheiður"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(m_patient->number(), n);
    m_ctl->closePatientMenu();
    EXPECT_TRUE(box->lineEdit()->hasFocus());
    // After closing, the box has the focus with its last text selected, ready to be typed over.
    EXPECT_EQ(box->lineEdit()->selectedText(), QStringLiteral("Ragnheiður"));
    typeSearch(QStringLiteral("Ragn"));
    QPushButton *saekja = find<QPushButton>("Saekja");
    saekja->setFocus();
    QTest::keyClick(saekja, Qt::Key_Return);
    // "Ragn" matches both names, so the list fills and takes the focus.
    EXPECT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_TRUE(list()->hasFocus());

    // The list lives until the page is left.
    m_window->showPage(QStringLiteral("Kort"));
    m_window->showPage(QStringLiteral("Sækja"));
    // Leaving the page emptied the list.
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_TRUE(box->lineEdit()->hasFocus());
}

TEST_F(PagesTest, GeymaHasAShortcut)
{
    const int n = addPatient(QStringLiteral("Jón Jónsson"), QStringLiteral("150553-2029"));
    ASSERT_TRUE(m_ctl->openPatientNumber(n));
    m_window->showPage(QStringLiteral("Stofn"));
    setBox("jobic", QStringLiteral("Smiður"));
    // Ctrl+S saves from a box of the page.
    QTest::keyClick(find<QLineEdit>("jobic"), Qt::Key_S, Qt::ControlModifier);
    PatientRecord r;
    ASSERT_TRUE(loadPatientRecord(data(), n, &r, nullptr, nullptr));
    EXPECT_EQ(r.job, QStringLiteral("Smiður"));
    EXPECT_FALSE(m_patient->stofnModified());
    // Saving moved the window to "Kort", so "Stofn" is shown again before the next edit.
    m_window->showPage(QStringLiteral("Stofn"));
    setBox("jobic", QStringLiteral("Kennari"));
    QTest::keyClick(find<QLineEdit>("jobic"), Qt::Key_G, Qt::AltModifier);
    QTest::qWait(300); // a button's mnemonic clicks it as a mouse would, a moment later
    ASSERT_TRUE(loadPatientRecord(data(), n, &r, nullptr, nullptr));
    EXPECT_EQ(r.job, QStringLiteral("Kennari"));
}

TEST_F(PagesTest, WarningTextAndNotesWindows)
{
    const int n = addPatient(QStringLiteral("Jón Jónsson"), QStringLiteral("150553-2029"));
    ASSERT_TRUE(saveTextiField(data(), n, QStringLiteral("Warn"), QStringLiteral("Blæðari")));
    // No to showing the warning now keeps its window hidden.
    m_prompts->answerNo();
    ASSERT_TRUE(m_ctl->openPatientNumber(n));
    EXPECT_EQ(m_prompts->last(),
        QStringLiteral("Viðvörunartexti hefur verið skráður um sjúklinginn.\r\nViltu birta textann núna?"));
    EXPECT_FALSE(m_ctl->vidvForm()->isVisible());
    m_window->showPage(QStringLiteral("Stofn"));
    // "Vidvorun" is bold as the patient has a warning text; "Texti" is not, as no notes are
    // stored.
    EXPECT_TRUE(m_ctl->stofnPage()->isBold(QStringLiteral("Vidvorun")));
    EXPECT_FALSE(m_ctl->stofnPage()->isBold(QStringLiteral("Texti")));

    // The notes window: Ctrl+D writes today's date; closing stores the text.
    QTest::mouseClick(find<QPushButton>("Texti"), Qt::LeftButton);
    ASSERT_TRUE(m_ctl->textiForm()->isVisible());
    QPlainTextEdit *memo = m_ctl->textiForm()->memo();
    // Ctrl+D puts today's date at the cursor; the stored text shows it followed by one space
    // before the typed word.
    QTest::keyClick(memo, Qt::Key_D, Qt::ControlModifier);
    typeText(memo, QStringLiteral("Skoðun"));
    QTest::mouseClick(m_ctl->textiForm()->findChild<QPushButton *>(QStringLiteral("Loka")), Qt::LeftButton);
    EXPECT_FALSE(m_ctl->textiForm()->isVisible());
    // "Texti" turns bold once notes are stored.
    EXPECT_TRUE(m_ctl->stofnPage()->isBold(QStringLiteral("Texti")));
    PatientRecord r;
    PatientTexts t;
    ASSERT_TRUE(loadPatientRecord(data(), n, &r, &t, nullptr));
    EXPECT_EQ(t.text, Day_text(Day_today()) + QStringLiteral(" Skoðun"));

    // With M_showwarning the warning window shows at once.
    m_window->options[QStringLiteral("M_showwarning")] = true;
    // Closing and reopening is needed for the option to act, since the warning is dealt with on
    // opening.
    m_ctl->closePatientMenu();
    ASSERT_TRUE(m_ctl->openPatientNumber(n));
    EXPECT_TRUE(m_ctl->vidvForm()->isVisible());
    EXPECT_EQ(m_ctl->vidvForm()->memo()->toPlainText(), QStringLiteral("Blæðari"));
}

TEST_F(PagesTest, ARecordDeletedMeanwhileGivesTheMessage)
{
    const int n = addPatient(QStringLiteral("Jón Jónsson"));
    addPatient(QStringLiteral("Jón Pálsson"));
    typeSearch(QStringLiteral("Jón"));
    pressSaekja();
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    // Another workstation takes the first one off the register.
    QString error;
    // The row is deleted straight in the store after the list was filled, so the list still shows
    // it.
    ASSERT_TRUE(store().exec(QStringLiteral("DELETE FROM \"Patient\" WHERE \"punique\" = ?"), { n }, &error));
    list()->setCurrentItem(list()->topLevelItem(0));
    // Row 0 is n, as "Jón Jónsson" sorts before "Jón Pálsson".
    QTest::keyClick(list(), Qt::Key_Return);
    // The message starts with the number of the record that could not be read.
    EXPECT_EQ(m_prompts->last(), QString::number(n) + QStringLiteral(": Sjúklingur fannst ekki!"));
    EXPECT_EQ(m_patient->number(), -1);
}

TEST_F(PagesTest, BadSearchTextFindsWhatItSays)
{
    const int n = addPatient(QStringLiteral("O'Brien Patrick"));
    addPatient(QStringLiteral("Obama Barack"));
    // The apostrophe is part of the search text: "O'B" matches only O'Brien, which opens at once.
    typeSearch(QStringLiteral("O'B"));
    pressSaekja();
    EXPECT_EQ(m_patient->number(), n);
    m_ctl->closePatientMenu();
    // A percent sign is searched for as itself, not as a pattern, so nothing matches.
    typeSearch(QStringLiteral("%"));
    pressSaekja();
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Enginn sjúklingur fannst!"));
    EXPECT_EQ(list()->topLevelItemCount(), 0);
}

// The pages at the two screen sizes the practices use; the pictures are written to
// $GLIMRA_SCREENSHOT_DIR when it is set, for looking at them.
TEST_F(PagesTest, PagesLayOutAtBothScreenSizes)
{
    {
        UnitOfWork bulk(data());
        for (int i = 0; i < 40; ++i) {
            NewPatient p;
            // i % 26 gives the letters A to Z, then A to N, for the 40 patients; all share one
            // kennitala.
            p.name = QStringLiteral("Guðrún %1 Þórðardóttir").arg(QChar(u'A' + i % 26));
            p.address = QStringLiteral("Skólavörðustígur %1").arg(i + 1);
            p.postcode = QStringLiteral("101");
            p.kennitala = QStringLiteral("010130-2049");
            addPatient(p);
        }
        ASSERT_TRUE(bulk.commit());
    }
    typeSearch(QStringLiteral("Guðrún"));
    pressSaekja();
    const QString dir = qEnvironmentVariable("GLIMRA_SCREENSHOT_DIR");
    for (const QSize size : { QSize(1280, 800), QSize(1920, 1080) }) {
        m_window->resize(size);
        m_window->showPage(QStringLiteral("Sækja"));
        QApplication::processEvents();
        // grab() renders the window at its current size, so the picture must have that size.
        const QImage saekja = m_window->grab().toImage();
        EXPECT_EQ(saekja.size(), size);
        // Every control of the page lies inside the window.
        for (const char *name : { "strengur", "svid", "FStimabil", "Fsfra", "Fstil", "Saekja", "PatientsList" }) {
            QWidget *w = find<QWidget>(name);
            // The widget's top left mapped into window coordinates, with its own size, gives its
            // rectangle in the window.
            const QRect r(w->mapTo(m_window.get(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(m_window->rect().contains(r)) << name;
        }
        if (!dir.isEmpty())
            saekja.save(QStringLiteral("%1/saekja_%2x%3.png").arg(dir).arg(size.width()).arg(size.height()));
    }
    // Column 0 of the list holds the patient number.
    ASSERT_TRUE(m_ctl->openPatientNumber(list()->topLevelItem(0)->text(0).toInt()));
    QImage img(300, 400, QImage::Format_RGB32);
    img.fill(QColor(120, 160, 200));
    const QString file = m_dir.filePath(QStringLiteral("mynd.jpg"));
    ASSERT_TRUE(img.save(file, "JPG"));
    // The next file dialog gets the saved picture's path from this preset, so chooseNewPicture
    // takes it without user input.
    PresetFileDialogs dialogs;
    dialogs.next(file);
    m_ctl->chooseNewPicture();
    // The main window's default size first (1024x700), then the screens.
    for (const QSize size : { QSize(1024, 700), QSize(1280, 800), QSize(1920, 1080) }) {
        m_window->resize(size);
        m_window->showPage(QStringLiteral("Stofn"));
        QApplication::processEvents();
        const QImage stofn = m_window->grab().toImage();
        for (const char *name :
            { "uniqueic", "nameic", "idic", "heimaic", "postcodeic", "sveitic", "hphoneic", "wphoneic", "gsmEdit",
                "emailEdit", "jobic", "pgroupic", "refic", "guardic", "guardidic", "lastic", "initic", "examic",
                "complic", "trprosic", "SIstatus", "gjald", "CB_gender", "CB_status", "smsbox", "gsmop", "NotesEdit",
                "Myndbox", "Geyma", "Eyda", "Texti", "Vidvorun", "Sjukrasaga", "Myndasafn", "SB_family" }) {
            QWidget *w = find<QWidget>(name);
            const QRect r(w->mapTo(m_window.get(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(w->isVisible()) << name;
            EXPECT_TRUE(m_window->rect().contains(r)) << name;
            // One pixel less than the minimum size hint is still accepted.
            EXPECT_GE(w->width(), w->minimumSizeHint().width() - 1) << name;
        }
        // Every date shows whole in its box, the longest month names included.
        for (const char *name : { "lastic", "initic", "examic", "complic" }) {
            auto *box = find<QLineEdit>(name);
            for (int month = 1; month <= 12; ++month) {
                // Day 28 exists in every month, so each month name is tried at the same day.
                const QString date = Day_text_dotted(Day_make(28, month, 2026));
                EXPECT_LE(box->fontMetrics().horizontalAdvance(date), textRoom(box))
                    << name << " " << date.toStdString() << " at " << size.width() << "x" << size.height();
            }
        }
        // The picture sits against the right edge of its box.
        const QRect pic = m_ctl->stofnPage()->pictureGeometry();
        QWidget *box = find<QWidget>("Myndbox");
        // Right edge two pixels in from the box's width, top edge one pixel down.
        EXPECT_EQ(pic.right(), box->width() - 2);
        EXPECT_EQ(pic.top(), 1);
        if (!dir.isEmpty())
            stofn.save(QStringLiteral("%1/stofn_%2x%3.png").arg(dir).arg(size.width()).arg(size.height()));
    }
}
