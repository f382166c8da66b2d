/*
 * Drives the register windows with simulated keys and clicks over a store holding the starter
 * register. TAdgForm edits one procedure, TAdgBrowseF chooses one, Ttaxti changes rates and
 * TSiTafla edits an insurer table. ScriptedPrompts captures every prompt and can answer warnings
 * and questions. Each test replaces hooks in adgerdaTengingar to catch printing and hand-overs,
 * and TearDown puts the saved ones back. Results are checked through the store with a separate
 * Adgerdaskra, and some windows are saved as pictures.
 */
#include "card/adgerdahooks.h"
#include "card/procedurestore.h"
#include "card/starterdata.h"
#include "card/ui/tadgbrowsef.h"
#include "card/ui/tadgform.h"
#include "card/ui/tsitafla.h"
#include "card/ui/ttaxti.h"
#include "storefixture.h"

#include "testsupport/fakes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace glimra;

namespace {

class Windows : public test::CardStore {
protected:
    // nullptr is passed for the count since only the loaded register matters; the hooks are copied
    // after loading so TearDown restores what the test started with.
    void SetUp() override
    {
        CardStore::SetUp();
        QString err;
        ASSERT_TRUE(
            fyllaByrjunargogn(tenging, QDir(test::sourceDir()).filePath("resources/program/resources"), nullptr, &err))
            << err.toStdString();
        saved = adgerdaTengingar();
    }
    // Tests assign hook lambdas that capture their own locals by reference; restoring the copy
    // keeps them from reaching the next test.
    void TearDown() override { adgerdaTengingar() = saved; }

    // child looks a widget up by object name and records a failure naming it when absent; it still
    // returns the null pointer.
    template <typename T>
    T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }

    // grab saves a picture of the window into test-output beside the test program, for looking at
    // by hand; nothing checks the file.
    void grab(QWidget *w, const QString &name)
    {
        const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("test-output");
        QDir().mkpath(folder);
        w->grab().save(QDir(folder).filePath(name));
    }

    test::ScriptedPrompts prompts;
    AdgerdaTengingar saved;
};

// The box is cleared before typing so an earlier number is not prefixed, and Return is what makes
// the form look the number up.
void typeAndEnter(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

TEST_F(Windows, TAdgFormFindsFillsStoresAndDeletes)
{
    TAdgForm w(tenging);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Viðhalda aðgerðaskrá"));
    auto *num = child<QLineEdit>(&w, "num");
    auto *texti = child<QLineEdit>(&w, "texti");
    auto *effect = child<QLineEdit>(&w, "effect");
    auto *fee0 = child<QLineEdit>(&w, "fee0");
    auto *eyda = child<QPushButton>(&w, "B_eyda");
    auto *geyma = child<QPushButton>(&w, "B_geyma");
    // innkollun is hidden and the effect box is read-only, so the effect can only be chosen from
    // the pop-up menu.
    EXPECT_FALSE(child<QCheckBox>(&w, "innkollun")->isVisible());
    EXPECT_TRUE(effect->isReadOnly());

    // Enter on a stored number fills every field and moves on
    typeAndEnter(num, "0302");
    EXPECT_EQ(texti->text(), QStringLiteral("Plastfylling, tveir fletir"));
    EXPECT_EQ(effect->text(), QStringLiteral("Composit"));
    EXPECT_EQ(fee0->text(), QStringLiteral("24600"));
    EXPECT_EQ(child<QLineEdit>(&w, "fee2")->text(), QStringLiteral("22100"));
    // 0302 carries specialties A and F and kind 0, which the check boxes and the first radio
    // button show.
    EXPECT_TRUE(child<QCheckBox>(&w, "serfrA")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&w, "serfrF")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&w, "serfrB")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&w, "atype0")->isChecked());
    EXPECT_TRUE(eyda->isEnabled());
    EXPECT_TRUE(geyma->isEnabled());
    // Focus leaves the number box once a number is found.
    EXPECT_FALSE(num->hasFocus());
    grab(&w, "TAdgForm.png");

    // "Sækja" on an unknown number
    num->setText("7777");
    // Sækja on an unknown number shows the not-found message. Deleting is disabled but storing
    // stays enabled, so a new procedure can be entered under that number.
    QTest::mouseClick(child<QPushButton>(&w, "B_saekja"), Qt::LeftButton);
    EXPECT_EQ(prompts.last(), QString::fromUtf8("Aðgerð er ekki til á skrá!"));
    EXPECT_FALSE(eyda->isEnabled());
    EXPECT_TRUE(geyma->isEnabled());

    // a new procedure: effect from the pop-up menu, kind, examination, specialty, prices
    texti->setText(QString::fromUtf8("Gullstifti, nýtt"));
    // The menu's actions are named effect_ plus the code; triggering one sets both effectKodi and
    // the shown name.
    QAction *gold = w.effectMenu()->findChild<QAction *>("effect_514");
    ASSERT_TRUE(gold);
    gold->trigger();
    EXPECT_EQ(w.effectKodi(), 514);
    EXPECT_EQ(effect->text(), QStringLiteral("Gullstifti"));
    QTest::mouseClick(child<QRadioButton>(&w, "atype1"), Qt::LeftButton);
    child<QCheckBox>(&w, "skodun")->setChecked(true);
    child<QCheckBox>(&w, "serfrE")->setChecked(true);
    // a number not found keeps what the window showed: clear what 0302 left
    child<QCheckBox>(&w, "serfrA")->setChecked(false);
    child<QCheckBox>(&w, "serfrF")->setChecked(false);
    child<QLineEdit>(&w, "fee2")->setText("");
    fee0->setText("30000");
    child<QLineEdit>(&w, "fee1")->setText("25000");
    child<QLineEdit>(&w, "FeeR")->setText("20000");
    child<QLineEdit>(&w, "trnum")->setText("514");
    // Storing writes under the typed number 7777 and returns focus to the number box for the next
    // entry.
    QTest::mouseClick(geyma, Qt::LeftButton);
    EXPECT_TRUE(num->hasFocus());

    Adgerdaskra reg(tenging);
    Adgerd a;
    ASSERT_TRUE(reg.finnaAdgerd("7777", &a));
    EXPECT_EQ(a.description, QString::fromUtf8("Gullstifti, nýtt"));
    EXPECT_EQ(a.effect, 514);
    // atype1 gives kind 1, skodun adds 8, and serfrE (specialty 4) sits at bit 8 + 4. The emptied
    // fee2 stores as 0, and FeeR fills radherra.
    EXPECT_EQ(a.flags, 1 + 8 + (1 << 12));
    EXPECT_EQ(a.fee0, 30000);
    EXPECT_EQ(a.fee1, 25000);
    EXPECT_EQ(a.fee2, 0);
    EXPECT_EQ(a.radherra, 20000);
    EXPECT_EQ(a.trnum, QStringLiteral("514"));

    // a price that is not a number stores nothing
    fee0->setText("tólf");
    // An unreadable price is reported with its field name and the typed text, and the stored row
    // keeps 30000.
    QTest::mouseClick(geyma, Qt::LeftButton);
    EXPECT_EQ(prompts.last(), QString::fromUtf8("Almennt: „tólf“ er ekki upphæð. Skrifaðu tölu, til dæmis 16.900."));
    reg.finnaAdgerd("7777", &a);
    EXPECT_EQ(a.fee0, 30000);

    // "Eyða" asks in the warning window; "Hætta við" keeps, OK deletes and clears
    typeAndEnter(num, "7777");
    // answerWarn sets the reply to the next warning window, so each click below meets a different
    // answer.
    prompts.answerWarn(WarnCancel);
    QTest::mouseClick(eyda, Qt::LeftButton);
    EXPECT_EQ(prompts.shown().back().text, QString::fromUtf8("Eyða aðgerðarnúmeri :7777"));
    EXPECT_TRUE(reg.finnaAdgerd("7777"));
    prompts.answerWarn(WarnOk);
    QTest::mouseClick(eyda, Qt::LeftButton);
    EXPECT_FALSE(reg.finnaAdgerd("7777"));
    EXPECT_TRUE(num->text().isEmpty());
    EXPECT_TRUE(texti->text().isEmpty());

    // Enter on an empty number clears the window
    typeAndEnter(num, "0101");
    EXPECT_FALSE(texti->text().isEmpty());
    typeAndEnter(num, "");
    EXPECT_TRUE(texti->text().isEmpty());
}

TEST_F(Windows, TAdgFormPrintsThroughTheHook)
{
    // FakeClock fixes the current day, and the title on the first page shows that day.
    test::FakeClock clock;
    QString title;
    QList<QStringList> pages;
    // The print hook only records the title and pages it receives and reports success.
    adgerdaTengingar().prentun = [&](const QString &t, const QList<QStringList> &p) {
        title = t;
        pages = p;
        return true;
    };
    adgerdaTengingar().stofuHeiti = [] { return QStringLiteral("Tannlæknastofan"); };
    // Page length 30 gives 25 register rows under the four heading lines, and the starter register
    // needs more than one page.
    adgerdaTengingar().sidulengd = [] { return 30; };
    TAdgForm w(tenging);
    QTest::mouseClick(child<QPushButton>(&w, "B_prenta"), Qt::LeftButton);
    EXPECT_EQ(title, QString::fromUtf8("Útprentun á aðgerðaskrá"));
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0][0].startsWith(QString::fromUtf8("Tannlæknastofan - Aðgerðaskrá 15 Feb 2024")));
    EXPECT_EQ(pages[0].size(), 4 + 25);
    EXPECT_TRUE(pages[0][4].startsWith("0101"));
}

TEST_F(Windows, TAdgBrowseFOpensNearSearchesAndHandsOver)
{
    QStringList toCard, toPlan;
    // tilKorts and tilAaetlunar are the hand-over hooks; each lambda records the numbers passed to
    // it.
    adgerdaTengingar().tilKorts = [&](const QString &n) { toCard << n; };
    adgerdaTengingar().tilAaetlunar = [&](const QString &n) { toPlan << n; };
    TAdgBrowseF w(tenging);
    // Client 0 hands over to the card. 0300 is not in the register, so the selection lands on the
    // next number, 0301.
    w.opna(0, "0300");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Aðgerðir"));
    EXPECT_EQ(w.valid(), QStringLiteral("0301"));
    // With no search, the model shows every row of allar().
    EXPECT_EQ(w.model()->rowCount(), w.allar().size());
    grab(&w, "TAdgBrowseF.png");

    auto *grid = child<QTableView>(&w, "grid");
    // Return on the grid hands the selected number to the card hook.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(toCard, QStringList { "0301" });

    // search ignores case; "Hreinsa" lists all again
    auto *leit = child<QLineEdit>(&w, "leit");
    // The search text is trimmed and matched without case; four starter descriptions match, and
    // the first of them, 0301, is selected.
    leit->setText(QStringLiteral("  plastfylling "));
    QTest::mouseClick(child<QPushButton>(&w, "B_leita"), Qt::LeftButton);
    ASSERT_EQ(w.model()->rowCount(), 4);
    EXPECT_EQ(w.valid(), QStringLiteral("0301"));
    grab(&w, "TAdgBrowseF-leit.png");
    leit->setText(QStringLiteral("zzz"));
    QTest::mouseClick(child<QPushButton>(&w, "B_leita"), Qt::LeftButton);
    // No match empties the list and the selection and shows the not-found prompt.
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_EQ(w.valid(), QString());
    EXPECT_EQ(prompts.last(), QString::fromUtf8("Ekkert fannst skv. þessum leitarstreng!"));
    QTest::mouseClick(child<QPushButton>(&w, "B_hreinsa"), Qt::LeftButton);
    EXPECT_TRUE(leit->text().isEmpty());
    EXPECT_EQ(w.model()->rowCount(), w.allar().size());

    // client 1: the plan; a number past the last opens on the last row; Esc hides
    w.opna(1, "9999");
    EXPECT_EQ(w.valid(), w.allar().last().first);
    // The click selects a cell in the current row, and the double click hands its number to the
    // plan hook because the window was opened for client 1.
    const QRect r = grid->visualRect(w.model()->index(grid->currentIndex().row(), 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(toPlan, QStringList { w.allar().last().first });
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Windows, TAdgBrowseFHoldsEveryRowOfALargeRegister)
{
    // more than 1001 procedures: every one is listed, none is dropped
    {
        // 1100 rows, X0000 to X1099, go straight into fee.db; the block ends the Table's life
        // before the window opens.
        Table t(&session, "VORP", "fee.db");
        ASSERT_TRUE(t.open());
        for (int i = 0; i < 1100; ++i) {
            ASSERT_TRUE(t.append());
            t.setValue("num", QStringLiteral("X%1").arg(i, 4, 10, QLatin1Char('0')));
            t.setValue("description", QStringLiteral("Aðgerð %1").arg(i));
            ASSERT_TRUE(t.post());
        }
    }
    TAdgBrowseF w(tenging);
    w.opna(0, "X1050");
    // The starter rows come on top of the 1100, so there are more than 1100 rows.
    EXPECT_GT(w.model()->rowCount(), 1100);
    EXPECT_EQ(w.valid(), QStringLiteral("X1050"));
    child<QLineEdit>(&w, "leit")->setText(QString::fromUtf8("aðgerð 109"));
    // leita runs the same search as the Leita button.
    w.leita();
    EXPECT_EQ(w.model()->rowCount(), 11); // 109, 1090-1099
}

TEST_F(Windows, TtaxtiRaisesWithRoundingAndReports)
{
    Ttaxti w(tenging);
    w.show();
    // pros_0 and B_haekka_0 are the percent box and raise button for column 0; the completion
    // prompt counts every row of the register.
    child<QLineEdit>(&w, "pros_0")->setText("10");
    QTest::mouseClick(child<QPushButton>(&w, "B_haekka_0"), Qt::LeftButton);
    QList<Adgerd> all;
    Adgerdaskra reg(tenging);
    reg.allar(&all);
    EXPECT_EQ(prompts.last(), uppfaerslaLokid(all.size()));
    Adgerd a;
    reg.finnaAdgerd("0301", &a);
    EXPECT_EQ(a.fee0, 20240); // 18400 × 1.1
    grab(&w, "Ttaxti.png");

    // Column 2 with unit 0 is refused with the parser's message, and the button that copies
    // radherra into Almennt is not shown in this window.
    child<QLineEdit>(&w, "ein_2")->setText("0");
    child<QLineEdit>(&w, "pros_2")->setText("5");
    QTest::mouseClick(child<QPushButton>(&w, "B_laekka_2"), Qt::LeftButton);
    EXPECT_EQ(prompts.last(), QString::fromUtf8(kOlaeslegEining));
    EXPECT_FALSE(child<QPushButton>(&w, "B_almennt_radherra")->isVisible());

    // "Gera Taxta" from the program folder's Resources\Grunn.txt
    QDir(dir.path()).mkpath("Resources");
    QFile f(dir.filePath("Resources/Grunn.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# grunnverð\n0301 10000\n0302 abc\n");
    f.close();
    adgerdaTengingar().forritsmappa = dir.path();
    // 2,5 % on 10000 gives 10250. The abc line counts as unreadable, and the prompt adds a line
    // about it after the usual completion text.
    child<QLineEdit>(&w, "prosTr")->setText("2,5");
    QTest::mouseClick(child<QPushButton>(&w, "B_gerataxta"), Qt::LeftButton);
    EXPECT_EQ(prompts.last(),
        uppfaerslaLokid(1) + QString::fromUtf8("\r\n1 lína í grunnskránni var ólæsileg og var sleppt."));
    reg.finnaAdgerd("0301", &a);
    EXPECT_EQ(a.radherra, 10250);
    EXPECT_EQ(a.trnum, QStringLiteral("0301"));
}

TEST_F(Windows, InsurerTableEditorAsksFirstAndSavesTheGrid)
{
    // answerNo makes the next question return no, so breytaSiToflu returns false without editing;
    // the question text comes from siToflusporning for that table.
    prompts.answerNo();
    EXPECT_FALSE(breytaSiToflu("Barnataxti.db", nullptr, tenging));
    EXPECT_EQ(prompts.last(), siToflusporning("Barnataxti.db"));
    EXPECT_TRUE(prompts.last().startsWith(QString::fromUtf8("Barnataxti SÍ er uppfærður tvisvar á ári.")));

    TSiTafla w("Aldradir.db", tenging);
    w.show();
    // The Aldradir.db editor has five columns, matching the rows skrifaToflu takes for that table.
    EXPECT_EQ(w.grid()->columnCount(), 5);
    // nyLina adds an empty row whose cells can be typed into, and geyma writes the grid to the
    // table.
    w.nyLina();
    w.grid()->item(0, 0)->setText("0301");
    w.grid()->item(0, 2)->setText("16900");
    ASSERT_TRUE(w.geyma());
    grab(&w, "TSiTafla.png");
    Adgerdaskra reg(tenging);
    EXPECT_EQ(reg.siTaxti("Aldradir.db", "0301")->verd, QStringLiteral("16900"));
}

TEST_F(Windows, PricesTypedWithAThousandsPointAreReadTheIcelandicWay)
{
    TAdgForm w(tenging);
    w.show();
    auto *num = child<QLineEdit>(&w, "num");
    auto *geyma = child<QPushButton>(&w, "B_geyma");
    typeAndEnter(num, "0302");
    QLineEdit *fee[3] = { child<QLineEdit>(&w, "fee0"), child<QLineEdit>(&w, "fee1"), child<QLineEdit>(&w, "fee2") };
    // A point followed by groups of exactly three digits is read as a thousands separator, so
    // 16.900 stores as 16900 and 1.234.567 as 1234567.
    fee[0]->setText("16.900");
    fee[1]->setText("2.500");
    fee[2]->setText("1.234.567");
    QTest::mouseClick(geyma, Qt::LeftButton);
    Adgerdaskra reg(tenging);
    Adgerd a;
    ASSERT_TRUE(reg.finnaAdgerd("0302", &a));
    EXPECT_EQ(a.fee0, 16900);
    EXPECT_EQ(a.fee1, 2500);
    EXPECT_EQ(a.fee2, 1234567);

    // A text that could be meant otherwise, or aurar in a whole-krónur price, stores nothing
    const int before = int(prompts.shown().size());
    // Each of these is refused. 2.5 could be a decimal or a grouping, and the other two carry
    // aurar where whole krónur are needed. The prompt starts with the fee1 box's label and quotes
    // the text, and focus goes back to that box.
    for (const char *typed : { "2.5", "16.900,50", "16900.5" }) {
        fee[1]->setText(QString::fromUtf8(typed));
        QTest::mouseClick(geyma, Qt::LeftButton);
        EXPECT_TRUE(prompts.last().startsWith(QString::fromUtf8("SÍ-taxti: "))) << typed;
        EXPECT_TRUE(prompts.last().contains(QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(w.focusWidget(), fee[1]) << typed; // the box to put right
        ASSERT_TRUE(reg.finnaAdgerd("0302", &a));
        EXPECT_EQ(a.fee1, 2500) << typed;
    }
    // Each refused text shows exactly one prompt.
    EXPECT_EQ(int(prompts.shown().size()), before + 3);

    // The insurer's table: a typed price is stored plain, an unclear one refused with its line
    TSiTafla grid("Aldradir.db", tenging);
    grid.show();
    grid.nyLina();
    grid.grid()->item(0, 0)->setText("0301");
    // In the insurer grid the grouped price is stored without its point, while 16.900,50 is stored
    // as typed with its decimal.
    grid.grid()->item(0, 2)->setText("16.900");
    grid.nyLina();
    grid.grid()->item(1, 0)->setText("0302");
    grid.grid()->item(1, 2)->setText("16.900,50");
    ASSERT_TRUE(grid.geyma()) << prompts.last().toStdString();
    EXPECT_EQ(reg.siTaxti("Aldradir.db", "0301")->verd, QStringLiteral("16900"));
    EXPECT_EQ(reg.siTaxti("Aldradir.db", "0302")->verd, QStringLiteral("16900,50"));
    EXPECT_EQ(kronurUrTexta(reg.siTaxti("Aldradir.db", "0301")->verd), 16900);

    grid.grid()->item(1, 2)->setText("2.5");
    // 2.5 is refused with its line number and column; the current row moves to that line and the
    // table keeps its earlier price.
    EXPECT_FALSE(grid.geyma());
    EXPECT_TRUE(prompts.last().startsWith(QString::fromUtf8("Lína 2, Verð: Ekki er ljóst hvaða upphæð „2.5“")))
        << prompts.last().toStdString();
    EXPECT_EQ(grid.grid()->currentRow(), 1);
    EXPECT_EQ(reg.siTaxti("Aldradir.db", "0302")->verd, QStringLiteral("16900,50"));

    // What the table holds in its own format stays as it is unless typed again
    QString err;
    // 4500.5 goes straight into the table; saving the grid after editing only the name keeps that
    // text as it was.
    ASSERT_TRUE(reg.skrifaToflu("Aldradir.db", { { "0301", "SÍ", "4500.5", "", "" } }, &err)) << err.toStdString();
    TSiTafla again("Aldradir.db", tenging);
    ASSERT_EQ(again.grid()->rowCount(), 1);
    again.grid()->item(0, 1)->setText(QString::fromUtf8("Nýtt heiti"));
    ASSERT_TRUE(again.geyma()) << prompts.last().toStdString();
    EXPECT_EQ(reg.siTaxti("Aldradir.db", "0301")->verd, QStringLiteral("4500.5"));
    EXPECT_EQ(reg.siTaxti("Aldradir.db", "0301")->heiti, QString::fromUtf8("Nýtt heiti"));
}
