// The register inside Vorp's main window: the search page's controls the window keeps are the
// ones the register drives, opening and closing go through the window's patient state.
#include "patientfixture.h"
#include "patients/ui/mainformhost.h"
#include "patients/ui/patientscontroller.h"
#include "patients/ui/stofnpage.h"
#include "settings/componentstore.h"
#include "shell/ui/tmainform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {
const QString kNotSaved = QStringLiteral("Ekki var hægt að vista breytingarnar á sjúklingnum.\r\n"
                                         "Viltu lagfæra þær? Veldu „Nei“ til að henda þeim.");

// Types text as key presses to the widget that has the keyboard focus.
void typeIntoFocus(const QString &text)
{
    for (QChar c : text) {
        QWidget *w = QApplication::focusWidget();
        ASSERT_TRUE(w);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}
bool inSearchBox(QComboBox *search)
{
    QWidget *f = QApplication::focusWidget();
    return f && (f == search || f == search->lineEdit());
}

std::string focusName()
{
    QWidget *f = QApplication::focusWidget();
    return f ? (f->metaObject()->className() + (" " + f->objectName())).toStdString() : std::string("none");
}
} // namespace

class MainformTest : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        m_store = std::make_unique<ComponentStore>(m_dir.filePath(QStringLiteral("state.ini")));
        m_main = std::make_unique<TMainform>(m_dir.path(), *m_store);
        m_ctl = installPatientRegister(*m_main, data());
        m_main->resize(1280, 800);
        m_main->show();
        QApplication::setActiveWindow(m_main.get());
    }
    void TearDown() override
    {
        m_main.reset();
        m_store.reset();
        PatientStoreTest::TearDown();
    }
    QLineEdit *box(const char *name) const { return m_main->findChild<QLineEdit *>(QString::fromLatin1(name)); }

    std::unique_ptr<ComponentStore> m_store;
    std::unique_ptr<TMainform> m_main;
    PatientsController *m_ctl = nullptr;
};

TEST_F(MainformTest, SearchOpenAndCloseThroughTheMainWindow)
{
    TMainform &main = *m_main;
    PatientsController *ctl = m_ctl;
    ASSERT_TRUE(ctl);

    const int n = addPatient(QStringLiteral("Þórdís Björk Jónsdóttir"), QStringLiteral("150553-2029"));
    addPatient(QStringLiteral("Þórdís Sif"));
    // One control of each name: the window's own search box is the editor of the register's.
    EXPECT_EQ(main.findChildren<QTreeWidget *>(QStringLiteral("PatientsList")).size(), 1);
    auto *box = main.findChild<QComboBox *>(QStringLiteral("strengur"));
    ASSERT_TRUE(box);
    for (QChar c : QStringLiteral("Þórdís B")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box->lineEdit(), &press);
    }
    QTest::mouseClick(main.findChild<QPushButton *>(QStringLiteral("Saekja")), Qt::LeftButton);
    EXPECT_EQ(main.state().OpenPatient, n);
    EXPECT_EQ(main.patientLabel()->text(),
        QStringLiteral("%1 - Þórdís Björk Jónsdóttir (70) 150553-2029").arg(n)); // M_showssid is on
    EXPECT_TRUE(main.isPageVisible(QStringLiteral("Stofn")));
    EXPECT_EQ(main.currentPageName(), QStringLiteral("Kort"));
    EXPECT_EQ(openPatient().number(), n);

    // An edit, then the window's "Loka stofnupplýsingum sjúklings" with autosave on.
    main.menuItem(QStringLiteral("M_autosave"))->setChecked(true);
    main.showPage(QStringLiteral("Stofn"));
    auto *job = main.findChild<QLineEdit *>(QStringLiteral("jobic"));
    job->setText(QStringLiteral("Ljósmóðir"));
    emit ctl->stofnPage()->modified();
    EXPECT_TRUE(main.state().StofnModified);
    main.menuItem(QStringLiteral("M_patientclose"))->trigger();
    EXPECT_EQ(main.state().OpenPatient, -1);
    EXPECT_EQ(openPatient().number(), -1);
    EXPECT_FALSE(main.isPageVisible(QStringLiteral("Stofn")));
    PatientRecord r;
    ASSERT_TRUE(loadPatientRecord(data(), n, &r, nullptr, nullptr));
    EXPECT_EQ(r.job, QStringLiteral("Ljósmóðir"));
}

TEST_F(MainformTest, EditsAreKeptWhenTheSaveIsRefusedOnClosingFromTheMenu)
{
    TMainform &main = *m_main;
    const int n = addPatient(QStringLiteral("Þórdís Björk Jónsdóttir"), QStringLiteral("150553-2029"));
    ASSERT_TRUE(m_ctl->openPatientNumber(n));
    main.showPage(QStringLiteral("Stofn"));
    QLineEdit *name = box("nameic");
    QLineEdit *job = box("jobic");
    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    job->setFocus();
    typeIntoFocus(QStringLiteral("Ljósmóðir"));
    ASSERT_TRUE(main.state().StofnModified);

    for (bool autosave : { false, true }) {
        main.menuItem(QStringLiteral("M_autosave"))->setChecked(autosave);
        m_prompts->clear();
        if (!autosave)
            m_prompts->answerYes(); // "Upplýsingar um sjúklinginn hafa breyst! Viltu vista þær?"
        m_prompts->answerYes(); // keep the changes to put them right
        main.menuItem(QStringLiteral("M_patientclose"))->trigger();
        EXPECT_TRUE(m_prompts->texts().contains(QStringLiteral("Nafn sjúklings vantar!"))) << autosave;
        EXPECT_EQ(m_prompts->last(), kNotSaved) << autosave;
        // The page as typed, the patient still open.
        EXPECT_EQ(main.state().OpenPatient, n) << autosave;
        EXPECT_EQ(openPatient().number(), n) << autosave;
        EXPECT_TRUE(main.state().StofnModified) << autosave;
        EXPECT_EQ(main.currentPageName(), QStringLiteral("Stofn")) << autosave;
        EXPECT_TRUE(name->text().isEmpty()) << autosave;
        EXPECT_EQ(job->text(), QStringLiteral("Ljósmóðir")) << autosave;
    }

    // Closing the program: the same question; the program stays with the page as typed.
    m_prompts->clear();
    m_prompts->answerYes();
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(m_prompts->last(), kNotSaved);
    EXPECT_EQ(main.state().OpenPatient, n);
    EXPECT_EQ(job->text(), QStringLiteral("Ljósmóðir"));

    // Put right, the menu closes it with the change saved.
    name->setText(QStringLiteral("Þórdís Björk Jónsdóttir"));
    main.menuItem(QStringLiteral("M_patientclose"))->trigger();
    EXPECT_EQ(main.state().OpenPatient, -1);
    EXPECT_EQ(main.currentPageName(), QStringLiteral("Sækja"));
    PatientRecord r;
    ASSERT_TRUE(loadPatientRecord(data(), n, &r, nullptr, nullptr));
    EXPECT_EQ(r.job, QStringLiteral("Ljósmóðir"));
    EXPECT_EQ(r.name, QStringLiteral("Þórdís Björk Jónsdóttir"));
}

TEST_F(MainformTest, DroppingTheRefusedChangesClosesThePatient)
{
    TMainform &main = *m_main;
    const int n = addPatient(QStringLiteral("Þórdís Björk Jónsdóttir"), QStringLiteral("150553-2029"));
    ASSERT_TRUE(m_ctl->openPatientNumber(n));
    main.menuItem(QStringLiteral("M_autosave"))->setChecked(true);
    main.showPage(QStringLiteral("Stofn"));
    box("nameic")->setFocus();
    box("nameic")->selectAll();
    QTest::keyClick(box("nameic"), Qt::Key_Backspace);
    m_prompts->answerNo(); // drop the changes
    main.menuItem(QStringLiteral("M_patientclose"))->trigger();
    EXPECT_EQ(main.state().OpenPatient, -1);
    EXPECT_EQ(openPatient().number(), -1);
    EXPECT_EQ(main.currentPageName(), QStringLiteral("Sækja"));
    PatientRecord r;
    ASSERT_TRUE(loadPatientRecord(data(), n, &r, nullptr, nullptr));
    EXPECT_EQ(r.name, QStringLiteral("Þórdís Björk Jónsdóttir"));
}

TEST_F(MainformTest, TheKeyboardStartsInTheSearchBoxAndComesBackThere)
{
    TMainform &main = *m_main;
    const int n = addPatient(QStringLiteral("Þórdís Björk Jónsdóttir"), QStringLiteral("150553-2029"));
    auto *search = main.findChild<QComboBox *>(QStringLiteral("strengur"));
    ASSERT_TRUE(search);
    EXPECT_TRUE(inSearchBox(search)) << focusName();
    // The tool bar's buttons never take the keyboard: Space cannot ask to quit.
    for (const char *name : { "SB_quit", "SB_minmax", "ThjSkrButton", "FylgSpeedButton", "B_patfiles" }) {
        auto *b = main.findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << name;
    }

    // Typing and Enter find and open the patient.
    typeIntoFocus(QStringLiteral("Þórdís"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(main.state().OpenPatient, n);
    EXPECT_FALSE(qobject_cast<QToolButton *>(QApplication::focusWidget()));

    // Back on "Sækja" (F1), the keyboard is in the search box with the last text selected.
    main.menuItem(QStringLiteral("M_saekja"))->trigger();
    EXPECT_EQ(main.currentPageName(), QStringLiteral("Sækja"));
    EXPECT_TRUE(inSearchBox(search)) << focusName();
    EXPECT_EQ(search->lineEdit()->selectedText(), QStringLiteral("Þórdís"));
    // A kennitala typed over it, Enter: found with "Nafn" still chosen before.
    main.menuItem(QStringLiteral("M_patientclose"))->trigger();
    EXPECT_TRUE(inSearchBox(search)) << focusName();
    typeIntoFocus(QStringLiteral("1505532029"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(main.state().OpenPatient, n);
    EXPECT_TRUE(m_prompts->shown().empty()) << m_prompts->last().toStdString();
}
