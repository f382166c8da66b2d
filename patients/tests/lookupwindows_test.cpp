// The look-ups in their windows against the stand-in services: a new patient filled from a
// kennitala through the registry search window, the master-record page's registry and phone
// buttons, the name list, the family, the local registry copy in its three modes, the query count
// and the phone book.
#include "foundation/kennitala.h"
#include "lookupfixture.h"
#include "patients/masterrecord.h"
#include "patients/ui/saekjapage.h"
#include "patients/ui/stofnpage.h"
#include "patients/ui/tnafnalisti.h"
#include "patients/ui/tsimaskra.h"
#include "patients/ui/tthjodskralist.h"
#include "patients/ui/tthjodstatoptions.h"
#include "patients/ui/tthjskrleit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {
// Builds QStrings from UTF-8 literals, which carry Icelandic letters.
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

class LookupWindows : public LookupWindowTest {
protected:
    TThjSkrLeit *search() const { return m_lookups->searchWindow(); }
    QPushButton *pageButton(const char *name) const
    {
        auto *b = m_ctl->stofnPage()->findChild<QPushButton *>(QString::fromLatin1(name));
        // EXPECT rather than ASSERT, because gtest's ASSERT needs a void function. The button's
        // name is printed on failure.
        EXPECT_TRUE(b) << name;
        return b;
    }
    // The record as the page's boxes now hold it, not as saved.
    PatientRecord page() const { return m_ctl->stofnPage()->record(); }
};

TEST_F(LookupWindows, NewPatientFromAKennitalaThroughTheSearchWindow)
{
    m_lookups->openSearchWindow();
    TThjSkrLeit *w = search();
    ASSERT_TRUE(w->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // Opening the search window puts the keyboard in the kennitala box.
    EXPECT_EQ(QApplication::focusWidget(), w->box(QStringLiteral("Fkenn")));
    // Typed with its hyphen, but the logged URL carries 1406161090, so the hyphen is stripped
    // before the query.
    typeText(w->box(QStringLiteral("Fkenn")), QStringLiteral("140616-1090"));
    QTest::keyClick(w->box(QStringLiteral("Fkenn")), Qt::Key_Return); // Enter searches
    EXPECT_EQ(w->box(QStringLiteral("Fnafn"))->text(), s("Katla Ásgeirsdóttir"));
    EXPECT_EQ(w->box(QStringLiteral("Fheim"))->text(), s("Kjarrmóar 14"));
    EXPECT_EQ(w->box(QStringLiteral("Fpost"))->text(), s("210 Garðabær"));
    EXPECT_EQ(w->box(QStringLiteral("Ffjsk"))->text(), QStringLiteral("120378-1049"));
    // The query was logged with the code written "***", and the status text cleared after it.
    EXPECT_TRUE(eventLog().contains(QStringLiteral("Fjölskylda  : url=") + fake.baseUrl()
        + QStringLiteral("/tjodarsyn/service.asmx/GetFjolskyldu?str_Ktala=1406161090&str_PassWord=***")));
    EXPECT_TRUE(eventLog().contains(QStringLiteral("Svar        : rc=200 stærð=")));
    EXPECT_TRUE(m_window->statuses.contains(QStringLiteral("Sækir: ") + fake.baseUrl()
        + QStringLiteral("/tjodarsyn/service.asmx/GetFjolskyldu?str_Ktala=1406161090&str_PassWord=***")));
    // Every status text is kept in statuses, but the window's own status line is empty once the
    // query is done.
    EXPECT_TRUE(m_window->statusText().isEmpty());

    // Enter again: "Sækja sjúkling" has the keyboard; the search finds no patient and offers a new one.
    auto *fetch = w->findChild<QPushButton *>(QStringLiteral("B_saekja"));
    EXPECT_EQ(QApplication::focusWidget(), fetch);
    // The answer is queued before the key press, because the prompt is asked during it.
    m_prompts->answerYes();
    QTest::keyClick(fetch, Qt::Key_Return);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(m_prompts->last(), s("Enginn sjúklingur fannst!\r\nViltu stofna nýjan sjúkling með þessari kennitölu?"));
    EXPECT_EQ(m_window->currentPage(), QStringLiteral("Stofn"));
    const PatientRecord r = page();
    EXPECT_EQ(r.kennitala, QStringLiteral("140616-1090"));
    EXPECT_EQ(r.name, s("Katla Ásgeirsdóttir"));
    EXPECT_EQ(r.address, s("Kjarrmóar 14"));
    EXPECT_EQ(r.postcode, QStringLiteral("210"));
    EXPECT_EQ(r.place, s("Garðabær"));
    // The registry's family number becomes the guardian's kennitala, and the family's named head
    // becomes the guardian.
    EXPECT_EQ(r.guardianId, QStringLiteral("120378-1049")); // the family number
    EXPECT_EQ(r.guardian, s("Ásgeir Þór Brynjarsson"));
    // A patient filled from the search window is not marked modified, unlike one filled by the
    // page's registry button.
    EXPECT_FALSE(m_patient->stofnModified());

    // Saved as it stands: the register holds the registry's values.
    ASSERT_TRUE(m_ctl->GeymaClick());
    PatientRecord saved;
    PatientTexts texts;
    QString error;
    // Read back from the store, to check what was saved rather than what the page shows.
    ASSERT_TRUE(loadPatientRecord(data(), m_patient->number(), &saved, &texts, &error)) << error.toStdString();
    EXPECT_EQ(saved.name, s("Katla Ásgeirsdóttir"));
    EXPECT_EQ(saved.guardian, s("Ásgeir Þór Brynjarsson"));
    // Compared without the hyphen, so the stored form of the kennitala does not matter.
    EXPECT_EQ(Kt_strip(saved.kennitala), QStringLiteral("1406161090"));
}

TEST_F(LookupWindows, RegistryButtonFillsANewPatientAndThePhonesFollow)
{
    m_ctl->newPatient();
    setBox("idic", QStringLiteral("0804901009"));
    // Enter in the kennitala box runs its rule before the registry button is pressed.
    QTest::keyClick(m_ctl->stofnPage()->findChild<QLineEdit *>(QStringLiteral("idic")), Qt::Key_Return);
    QTest::mouseClick(pageButton("B_thjodskra"), Qt::LeftButton); // the name is empty: no question
    EXPECT_FALSE(m_prompts->unansweredQuestions());
    PatientRecord r = page();
    EXPECT_EQ(r.name, s("Guðrún Eyja Pálsdóttir"));
    EXPECT_EQ(r.address, s("Hlíðarvegur 31"));
    EXPECT_EQ(r.postcode, QStringLiteral("200"));
    EXPECT_EQ(r.place, s("Kópavogur"));
    EXPECT_EQ(r.gender, 2); // "Kona" from the registry's code
    // The adult gets FeeAlmennt. The child in the next test gets FeeSiAlmennt.
    EXPECT_EQ(r.feeClass, int(FeeAlmennt));
    EXPECT_TRUE(m_patient->stofnModified());

    // The phones: the directory has a newer address, which is taken on "Já".
    m_prompts->answerYes();
    QTest::mouseClick(pageButton("B_getphones"), Qt::LeftButton);
    EXPECT_EQ(m_prompts->last(), s("Heimilisfangið hefur breyst.  Viltu uppfæra það núna?"));
    r = page();
    EXPECT_EQ(r.gsm, QStringLiteral("778-1009"));
    EXPECT_TRUE(r.hphone.isEmpty());
    EXPECT_EQ(r.email, QStringLiteral("gudrun.eyja@example.is"));
    EXPECT_EQ(r.address, s("Hlíðarvegur 33"));
    EXPECT_EQ(r.postcode, QStringLiteral("200"));
    EXPECT_EQ(r.place, s("Kópavogur"));
    // The log line shows each number's old and new value. The home phone stays empty both times.
    EXPECT_TRUE(
        eventLog().contains(s("Símanúmer   : 080490-1009  Guðrún Eyja Pálsdóttir  Hs:  ->   GSM:  -> 778-1009")));
    EXPECT_TRUE(eventLog().contains(s("Uppfæri     : 080490-1009  Guðrún Eyja Pálsdóttir  Heimili: Hlíðarvegur 31 -> "
                                      "Hlíðarvegur 33 + 200 Kópavogur")));

    // Again: the numbers are there, so the user is asked first; "Nei" leaves everything.
    m_prompts->answerNo();
    QTest::mouseClick(pageButton("B_getphones"), Qt::LeftButton);
    EXPECT_EQ(m_prompts->last(), s("Viltu uppfæra þau símanúmer sem þegar hafa verið skráð?"));
    EXPECT_EQ(page().gsm, QStringLiteral("778-1009"));
}

TEST_F(LookupWindows, RegistryButtonForAChildSetsGuardianGenderAndFeeClass)
{
    m_ctl->newPatient();
    setBox("idic", QStringLiteral("170814-1180"));
    // An existing guardian is replaced without a question, because the name box is empty. The
    // change is logged with its old and new value.
    setBox("guardic", s("Einhver Annar"));
    QTest::mouseClick(pageButton("B_thjodskra"), Qt::LeftButton);
    const PatientRecord r = page();
    EXPECT_EQ(r.name, s("Emil Guðrúnarson"));
    EXPECT_EQ(r.guardian, s("Guðrún Eyja Pálsdóttir")); // the later of the two women
    EXPECT_EQ(r.guardianId, QStringLiteral("080490-1009"));
    EXPECT_EQ(r.gender, 1); // code 3: "Maður"
    EXPECT_EQ(r.feeClass, int(FeeSiAlmennt));
    EXPECT_EQ(m_prompts->last(), s("Gjald sett á SÍ"));
    EXPECT_TRUE(eventLog().contains(s("Forráðamaður: Var=Einhver Annar  Verður=Guðrún Eyja Pálsdóttir")));
    // Changing the guardian through the registry marks the name as changed.
    EXPECT_TRUE(m_patient->nameChanged());
}

TEST_F(LookupWindows, RegistryButtonRefusalsQuestionAndFailure)
{
    m_ctl->newPatient();
    // Both boxes are empty, so the query is refused before it is sent.
    QTest::mouseClick(pageButton("B_thjodskra"), Qt::LeftButton);
    EXPECT_EQ(m_prompts->last(), s("Skráðu fyrst kennitölu eða nafn sjúklings!"));
    // Differs from the valid 1203781049 in one digit, and is refused before any query.
    setBox("idic", QStringLiteral("1203781059"));
    QTest::mouseClick(pageButton("B_thjodskra"), Qt::LeftButton);
    EXPECT_EQ(m_prompts->last(), s("Kennitalan er röng!"));

    // A name already there: the user is asked, and "Nei" changes nothing.
    setBox("idic", QStringLiteral("1203781049"));
    setBox("nameic", s("Ási"));
    m_prompts->answerNo();
    QTest::mouseClick(pageButton("B_thjodskra"), Qt::LeftButton);
    EXPECT_EQ(m_prompts->last(), s("Viltu uppfæra skráninguna með upplýsingum úr Þjóðskrá?"));
    EXPECT_EQ(page().name, s("Ási"));

    // The service refuses: its words, nothing written to the page, the error logged.
    setBox("idic", QString::fromLatin1(FakeLookupServices::kServiceError));
    m_prompts->answerYes();
    QTest::mouseClick(pageButton("B_thjodskra"), Qt::LeftButton);
    EXPECT_EQ(m_prompts->last(), s("Villa í gagnagrunni Þjóðskrár. Reyndu aftur síðar."));
    EXPECT_EQ(page().name, s("Ási"));
    EXPECT_TRUE(eventLog().contains(s("Villa       : Villa í gagnagrunni Þjóðskrár.")));
}

TEST_F(LookupWindows, ANameAloneOpensTheNameListAndItsChoiceIsTheLastLookUp)
{
    m_ctl->newPatient();
    setBox("nameic", s("Ásgeir"));
    QTest::mouseClick(pageButton("B_thjodskra"), Qt::LeftButton);
    TNafnalisti *list = search()->nameList();
    // A name alone opens the name list and leaves the page untouched until a row is chosen.
    ASSERT_TRUE(list->isVisible());
    EXPECT_FALSE(m_patient->stofnModified());
    ASSERT_EQ(list->list()->topLevelItemCount(), 3);
    EXPECT_EQ(list->countText(), s("Alls 3 aðilar"));
    // The list shows kennitölur with their hyphen and the post code with the place.
    EXPECT_EQ(list->list()->topLevelItem(1)->text(0), QStringLiteral("140616-1090"));
    EXPECT_EQ(list->list()->topLevelItem(1)->text(3), s("210 Garðabær"));
    EXPECT_EQ(list->list()->headerItem()->text(4), s("  Fjölskylda"));
    list->list()->setCurrentItem(list->list()->topLevelItem(1));
    // Enter chooses the row: the list closes and the search window, not the page, is filled.
    QTest::keyClick(list->list(), Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(search()->box(QStringLiteral("Fkenn"))->text(), QStringLiteral("140616-1090"));
    EXPECT_EQ(search()->box(QStringLiteral("Fnafn"))->text(), s("Katla Ásgeirsdóttir"));
    LastRegistryLookup last;
    // The choice is remembered under the stripped kennitala, with its post code and place.
    ASSERT_TRUE(lastLookupFor(QStringLiteral("1406161090"), &last));
    EXPECT_EQ(last.postcode, QStringLiteral("210"));
    EXPECT_EQ(last.place, s("Garðabær"));
}

TEST_F(LookupWindows, SearchWindowRefusalsAndTheFamily)
{
    m_lookups->openSearchWindow();
    TThjSkrLeit *w = search();
    w->Leita();
    EXPECT_EQ(m_prompts->last(), s("Vinsamlega tilgreindu leitarforsendur!"));
    w->Fjolskylda();
    EXPECT_EQ(m_prompts->last(), s("Skráðu fyrst inn kennitölu eða fjölskyldunúmer!"));
    typeText(w->box(QStringLiteral("Fkenn")), QStringLiteral("010101"));
    // The search is refused before any query.
    w->Leita(); // a birth date alone is not enough for the service
    EXPECT_EQ(m_prompts->last(), s("Kennitalan er röng!"));
    // Typing in one box empties the others.
    typeText(w->box(QStringLiteral("Fnafn")), QStringLiteral("Zzz"));
    EXPECT_TRUE(w->box(QStringLiteral("Fkenn"))->text().isEmpty());
    w->Leita();
    EXPECT_EQ(m_prompts->last(), s("Enginn uppfyllti leitarforsendurnar!"));
    // setValues takes the kennitala, the name, two more fields and the family number, in that
    // order. An empty list clears them all.
    w->setValues({ QString::fromLatin1(FakeLookupServices::kNotFound), {}, {}, {}, {} });
    w->Leita();
    EXPECT_EQ(m_prompts->last(), s("Enginn fannst með þessa kennitölu!"));
    w->setValues({ QString::fromLatin1(FakeLookupServices::kHttpError), {}, {}, {}, {} });
    w->Leita();
    EXPECT_EQ(m_prompts->last(), s("Óskilgreind villa kom í ljós!"));
    // The HTTP status code is logged before the message.
    EXPECT_TRUE(eventLog().contains(s("Villa       : 500 - Óskilgreind villa kom í ljós!")));
    w->setValues({});
    w->SaekjaSjukling();
    EXPECT_EQ(m_prompts->last(), s("Kennitölu vantar!"));

    // "Sjá fjölskyldu" from the page: the family in the name list.
    m_ctl->newPatient();
    setBox("idic", QStringLiteral("2102121080"));
    QTest::mouseClick(m_ctl->stofnPage()->findChild<QWidget *>(QStringLiteral("SB_family")), Qt::LeftButton);
    TNafnalisti *list = w->nameList();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->list()->topLevelItemCount(), 2);
    // The family number is shown without a hyphen, as it was typed.
    EXPECT_EQ(w->box(QStringLiteral("Ffjsk"))->text(), QStringLiteral("2102121080"));
    EXPECT_EQ(list->countText(), s("Alls 2 aðilar"));
}

TEST_F(LookupWindows, LocalRegistryCopyInItsThreeModes)
{
    // Three people share the family number 1203781049.
    addLocal(QStringLiteral("1203781049"), QStringLiteral("1203781049"), s("Ásgeir Þór Brynjarsson"),
        QStringLiteral("210"), s("Kjarrmóar 14"));
    addLocal(QStringLiteral("0509811189"), QStringLiteral("1203781049"), s("Hildur Björk Sævarsdóttir"),
        QStringLiteral("210"), s("Kjarrmóar 14"));
    addLocal(QStringLiteral("1406161090"), QStringLiteral("1203781049"), s("Katla Ásgeirsdóttir"),
        QStringLiteral("210"), s("Kjarrmóar 14"));
    // The controller reads localRegistry through its lambda, so applySettings alone shows the disk
    // buttons.
    localRegistry = true;
    m_lookups->applySettings();
    ASSERT_TRUE(pageButton("B_thjodskra_diski")->isVisibleTo(m_ctl->stofnPage()));

    // Mode 0: one match fills the page, the kennitala's Enter rule runs (a child: SÍ).
    m_ctl->newPatient();
    setBox("idic", QStringLiteral("1406161090"));
    QTest::mouseClick(pageButton("B_thjodskra_diski"), Qt::LeftButton);
    PatientRecord r = page();
    EXPECT_EQ(r.kennitala, QStringLiteral("140616-1090"));
    EXPECT_EQ(r.name, s("Katla Ásgeirsdóttir"));
    EXPECT_EQ(r.postcode, QStringLiteral("210"));
    EXPECT_EQ(r.feeClass, int(FeeSiAlmennt));
    EXPECT_EQ(m_prompts->last(), s("Gjald sett á SÍ"));
    // After the Enter rule, focus moves on to the home phone box.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("hphoneic"));

    // Mode 2: the child's family in the list; the chosen member becomes the guardian.
    QTest::mouseClick(pageButton("B_forrad_diski"), Qt::LeftButton);
    TThjodskraList *list = m_lookups->localList();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->list()->topLevelItemCount(), 3);
    list->list()->setCurrentItem(list->list()->topLevelItem(1)); // in Fnr order, then the key
    // Column 1 holds the name, the value that becomes the guardian.
    const QString chosen = list->list()->currentItem()->text(1);
    QTest::keyClick(list->list(), Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(page().guardian, chosen);

    // Mode 1: the search window "Á diski"; one match fills it at once, several come in the list,
    // which stays open while it fills the window.
    m_lookups->openSearchWindow();
    TThjSkrLeit *w = search();
    w->findChild<QRadioButton *>(QStringLiteral("RB_diski"))->setChecked(true);
    w->setValues({ {}, s("Ásgeir"), {}, {}, {} });
    w->Leita();
    // One match fills the window at once without showing the list.
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(w->box(QStringLiteral("Fkenn"))->text(), QStringLiteral("120378-1049"));
    EXPECT_EQ(w->box(QStringLiteral("Fpost"))->text().left(4), QStringLiteral("210 "));
    // By family number all three match, so the list opens.
    w->setValues({ {}, {}, {}, {}, QStringLiteral("120378-1049") });
    w->Leita();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->list()->topLevelItemCount(), 3);
    list->list()->setCurrentItem(list->list()->topLevelItem(2));
    const QString third = list->list()->currentItem()->text(0);
    QTest::keyClick(list->list(), Qt::Key_Return);
    // In this mode the list stays open after a choice and fills the search window.
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(w->box(QStringLiteral("Fkenn"))->text(), third);
    w->setValues({ {}, QStringLiteral("Zzz"), {}, {}, {} });
    w->Leita();
    EXPECT_EQ(m_prompts->last(), s("Enginn uppfyllti leitarforsendurnar!"));
    // No match closes the list that was left open.
    EXPECT_FALSE(list->isVisible());
}

TEST_F(LookupWindows, QueryCountReadsTheEventLog)
{
    RegistryLookups lookups(config());
    Name_info_record r;
    QList<Name_info_record> l;
    lookups.Get_name_info(QStringLiteral("1203781049"), &r);
    // The child's name query also sends a family query. With the name list, this gives counts of
    // 2/1/1.
    lookups.Get_name_info(QStringLiteral("1406161090"), &r); // a child: a family query too
    lookups.Get_name_list(QStringLiteral("Kári"), QString(), &l);
    TThjodstat_options *w = m_lookups->statistics();
    // The counts expect today's log lines to fall between these dates. The phone book's printed
    // heading shows 15.02.2024 as today.
    w->Ffdat()->setText(QStringLiteral("01.02.2024"));
    w->Ftdat()->setText(QStringLiteral("15.02.2024"));
    ASSERT_TRUE(w->Skoda());
    const QString text = m_prompts->last();
    EXPECT_TRUE(text.startsWith(s("Þjóðskrárfyrirspurnir á tímabilinu 01.02.2024 - 15.02.2024\r\n\r\n"
                                  "   2 kennitöluflettingar\r\n   1 nafnaflettingar\r\n   1 fjölskyldulistar\r\n\r\n"
                                  "Athugið:  Þetta eru aðeins fyrirspurnir framkvæmdar\r\n")))
        << text.toStdString();
    // The report ends with the path of the log it read.
    EXPECT_TRUE(text.endsWith(m_log));
    // The dates are remembered.
    TThjodstat_options again(m_store.get());
    EXPECT_EQ(again.Ffdat()->text(), QStringLiteral("01.02.2024"));
    // A to-date before the from-date is refused, with no report.
    w->Ftdat()->setText(QStringLiteral("01.01.2024"));
    EXPECT_FALSE(w->Skoda());
    EXPECT_EQ(m_prompts->last(), s("Dagsetning frá er hærri en til!"));
}

TEST_F(LookupWindows, PhoneBookWalksEditsDeletesAndPrints)
{
    TSimaSkra *w = m_lookups->phoneBook();
    m_lookups->showPhoneBook();
    auto *name = w->findChild<QLineEdit *>(QStringLiteral("Fnafn"));
    auto *tel = w->findChild<QLineEdit *>(QStringLiteral("Fsimi"));
    auto *text = w->findChild<QLineEdit *>(QStringLiteral("Ftexti"));
    const QStringList names = { s("Tannsmiðjan"), s("Tannlæknavaktin"), s("Apótekið") };
    for (const QString &n : names) {
        name->setText(n);
        tel->setText(QStringLiteral("555-0100"));
        text->setText(QStringLiteral("Vinnustofa"));
        // Saving a new entry empties the boxes for the next one.
        w->Geyma();
        EXPECT_TRUE(name->text().isEmpty());
    }
    // Enter moves to the next box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), tel);

    // The prefix matches two names. "Tannlæknavaktin" comes first, since "l" sorts before "s".
    name->setText(QStringLiteral("Tann"));
    w->Saekja();
    EXPECT_EQ(w->positionText(), QStringLiteral("1/2"));
    EXPECT_EQ(name->text(), s("Tannlæknavaktin"));
    // The first match has no previous one, so "Fyrra" is off. "Næsta" turns off at the last match.
    EXPECT_FALSE(w->button(QStringLiteral("B_fyrra"))->isEnabled());
    EXPECT_TRUE(w->button(QStringLiteral("B_naesta"))->isEnabled());
    w->Naesta();
    EXPECT_EQ(name->text(), s("Tannsmiðjan"));
    EXPECT_FALSE(w->button(QStringLiteral("B_naesta"))->isEnabled());
    tel->setText(QStringLiteral("555-0199"));
    // Saving an existing entry keeps it on screen, unlike adding a new one.
    w->Geyma();
    EXPECT_EQ(tel->text(), QStringLiteral("555-0199"));
    m_prompts->answerYes();
    // "Já" confirms the deletion, leaving the other match as 1/1.
    w->Eyda();
    EXPECT_EQ(w->positionText(), QStringLiteral("1/1"));
    EXPECT_EQ(name->text(), s("Tannlæknavaktin"));
    name->setText(QStringLiteral("Engin"));
    w->Saekja();
    EXPECT_EQ(m_prompts->last(), s("Ekkert fannst skv. þessum forsendum"));

    // The pages go through the environment's printPages into printed, in one call.
    w->Prenta();
    ASSERT_EQ(printed.size(), 1);
    const QStringList first = printed[0][0];
    // The practitioner's name comes from the environment's lambda.
    EXPECT_TRUE(first[0].startsWith(s("Jóna Tannlæknir - Símaskrá 15.02.2024")));
    EXPECT_EQ(first[0].size(), 90);
    EXPECT_TRUE(first[0].endsWith(QStringLiteral("síða 1")));
    EXPECT_EQ(first[3], QString(90, u'-'));
    EXPECT_TRUE(first[4].startsWith(s("Apótekið")));
    // Two entries remain, sorted by name under the four heading lines.
    EXPECT_EQ(first.size(), 6);
}
