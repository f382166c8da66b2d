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
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

class MainformTest : public PatientStoreTest {};

TEST_F(MainformTest, SearchOpenAndCloseThroughTheMainWindow)
{
    ComponentStore store(m_dir.filePath(QStringLiteral("state.ini")));
    TMainform main(m_dir.path(), store);
    PatientsController *ctl = installPatientRegister(main, data());
    ASSERT_TRUE(ctl);
    main.resize(1280, 800);
    main.show();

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
