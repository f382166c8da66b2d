// The windows of the insurer's exchanges offscreen: the credit-note dialog's fields, its checks
// that keep it open on the field concerned and the copy found when the file field is entered; the
// master page's "Uppfæra SÍ-stöðu" and the double-click that opens and closes the insurer's fields.
#include "card/cardhooks.h"
#include "insurer/siworkflows.h"
#include "insurer/tests/insurerfixture.h"
#include "insurer/ui/siexchanges.h"
#include "insurer/ui/tsicreditoptions.h"
#include "patients/ui/stofnpage.h"
#include "settings/componentstore.h"
#include "shell/ui/tmainform.h"

#include <QAction>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace glimra;
using namespace glimra::test;

namespace {

// Expected texts hold non-ASCII characters, so they are built from UTF-8 bytes rather than
// Latin-1.
QString u8(const char *s) { return QString::fromUtf8(s); }

// Each test gets a temporary folder set as the SI path, one stored invoice copy in it (invoice
// number 77, reference 500123), and scripted prompts whose last() is read after each step to see
// which message was shown.
class CreditDialogTest : public InsurerFixture {
protected:
    void SetUp() override
    {
        InsurerFixture::SetUp();
        ASSERT_TRUE(copies.isValid());
        // The copy saved below and the dialog's lookup of it both go through this path, so it must
        // be set before SI_save_copy is called.
        SI_settings().SIpath = copies.path();
        QString error;
        // The stored text carries invoice number 77; the tests look it up by that number and
        // expect 500123 back as the credit note's reference.
        ASSERT_TRUE(SI_save_copy(QStringLiteral("<TLK_reikningur>\r\n  <numer_reiknings>77</numer_reiknings>\r\n"
                                                "  <profunarreikningur>0</profunarreikningur>\r\n</TLK_reikningur>"),
            copies.path(), QStringLiteral("500123"), &error))
            << error.toStdString();
        // The test expects the copy under the name made from the reference given to SI_save_copy.
        path = QDir(copies.path()).filePath(QStringLiteral("SI_reikn_500123.xml"));
    }
    // Gives nullptr when the widget has no QLineEdit child of that object name, which the first
    // test asserts against before using the fields.
    QLineEdit *field(QWidget &w, const char *name) { return w.findChild<QLineEdit *>(QString::fromLatin1(name)); }

    QTemporaryDir copies;
    QString path;
    ScriptedPrompts prompts;
};

// The checks run in a fixed order: a missing credit-note number is reported first, then an invoice
// number the file lacks, and only then is the credit note made.
TEST_F(CreditDialogTest, ChecksKeepTheDialogOpenOnTheFieldAndOkMakesTheCreditNote)
{
    TSI_credit_options dialog;
    dialog.show();
    ASSERT_NE(field(dialog, "Finnr"), nullptr);
    ASSERT_NE(dialog.findChild<QPushButton *>(QStringLiteral("B_ok")), nullptr);
    ASSERT_NE(dialog.findChild<QPushButton *>(QStringLiteral("B_cancel")), nullptr);
    EXPECT_EQ(dialog.windowTitle(), u8("Bakfæra SÍ-reikning"));

    QTest::keyClicks(field(dialog, "Finnr"), QStringLiteral("77"));
    // Entering the file field finds the stored copy of the number.
    field(dialog, "Fname")->setFocus();
    // fillName is called directly after moving focus; with 77 in Finnr it puts the path of the
    // copy saved in SetUp into Fname.
    dialog.fillName();
    EXPECT_EQ(field(dialog, "Fname")->text(), path);

    // Fcrnr is still empty, so OK stops at the first check: the message is shown, focus moves to
    // Fcrnr, the result stays 0 and the dialog stays visible.
    dialog.okPressed();
    EXPECT_EQ(prompts.last(), u8("Númer kreditnótu vantar!"));
    EXPECT_EQ(dialog.focusWidget(), field(dialog, "Fcrnr"));
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClicks(field(dialog, "Fcrnr"), QStringLiteral("90"));
    // The stored copy holds invoice 77, so 78 fails the second check and focus goes back to Finnr.
    field(dialog, "Finnr")->setText(QStringLiteral("78"));
    dialog.okPressed();
    EXPECT_EQ(prompts.last(), u8("Skjalið inniheldur ekki reikning númer 78"));
    EXPECT_EQ(dialog.focusWidget(), field(dialog, "Finnr"));

    field(dialog, "Finnr")->setText(QStringLiteral("77"));
    dialog.okPressed();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The credit note takes the reference of the stored copy, and its text carries the credit
    // number 90 as the invoice number.
    EXPECT_EQ(dialog.made().reference, QStringLiteral("500123"));
    EXPECT_TRUE(dialog.made().text.contains(QStringLiteral("<numer_reiknings>90</numer_reiknings>")));

    // The texts are there at the next opening.
    TSI_credit_options again;
    // A fresh dialog shows the three texts of the last accepted one.
    EXPECT_EQ(field(again, "Finnr")->text(), QStringLiteral("77"));
    EXPECT_EQ(field(again, "Fcrnr")->text(), QStringLiteral("90"));
    EXPECT_EQ(field(again, "Fname")->text(), path);
}

TEST_F(CreditDialogTest, TheMasterPagesInsurerFieldsAndButton)
{
    StofnPage page;
    page.show();
    auto *button = page.findChild<QPushButton *>(QStringLiteral("B_sistatus"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u8("Uppfæra SÍ-stöðu"));
    // With no siStatusAction assigned, the button only shows a prompt.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(prompts.last(), u8("Ekki tiltækt enn"));
    int pressed = 0;
    // Once an action is assigned, one click runs it exactly once.
    page.siStatusAction = [&] { ++pressed; };
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);

    // Both insurer fields start read-only, and each double-click flips that state, so two
    // double-clicks bring it back.
    for (const char *name : { "SIstatus", "trprosic" }) {
        QLineEdit *e = page.findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->toolTip(), u8("Tvísmella til að opna/loka"));
        EXPECT_TRUE(e->isReadOnly());
        QTest::mouseDClick(e, Qt::LeftButton);
        EXPECT_FALSE(e->isReadOnly());
        QTest::mouseDClick(e, Qt::LeftButton);
        EXPECT_TRUE(e->isReadOnly());
    }
    EXPECT_NE(page.findChild<QWidget *>(QStringLiteral("L_SIstatus")), nullptr);
}

// The main window's commands reach the exchanges: the card's hooks, the menu items, and with no
// patient open each says why nothing is sent.
TEST_F(CreditDialogTest, TheMainWindowsCommandsReachTheExchanges)
{
    // cardHooks() and SI_screen() are global, so they are saved here and reset at the end so that
    // later tests start clean.
    const CardHooks saved = cardHooks();
    QTemporaryDir dir;
    ComponentStore store(dir.filePath(QStringLiteral("state.ini")));
    {
        // The main window lives in its own scope so that it is destroyed before the global hooks
        // are reset.
        TMainform main(dir.path(), store);
        main.settings().practitioner(1).Kennitala = QStringLiteral("120160-3389");
        // Installing the exchanges fills the card's print hook PM_sendsi and the two other hooks
        // asserted below.
        installSiExchanges(main);
        ASSERT_TRUE(cardHooks().prenta.contains(QStringLiteral("PM_sendsi")));
        ASSERT_TRUE(cardHooks().saekjaSiStodu);
        ASSERT_TRUE(cardHooks().thatttakaSi);
        QAction *credit = main.menuItem(QStringLiteral("M_SIkredit"));
        ASSERT_NE(credit, nullptr);
        EXPECT_TRUE(credit->isEnabled());
        EXPECT_EQ(credit->text(), u8("&Bakfæra SÍ-reikning ..."));

        // With no patient open, the print hook and the menu item both stop with the same prompt.
        cardHooks().prenta.value(QStringLiteral("PM_sendsi"))();
        EXPECT_EQ(prompts.last(), u8("Enginn sjúklingur er opinn. Opnið kort sjúklings fyrst."));
        main.menuItem(QStringLiteral("M_sireikningur"))->trigger();
        EXPECT_EQ(prompts.last(), u8("Enginn sjúklingur er opinn. Opnið kort sjúklings fyrst."));
        // With no patient, the status fetch reports an invalid patient id with nothing after the
        // colon.
        cardHooks().saekjaSiStodu(0);
        EXPECT_EQ(prompts.last(), u8("Kennitala sjúklings er ógild: "));
        CardHooks::ThatttakaLina line;
        line.number = QStringLiteral("101");
        line.total = QStringLiteral("8.600");
        cardHooks().thatttakaSi(line);
        EXPECT_EQ(prompts.last(), u8("Kennitala sjúklings er röng!"));
        // None of the calls above reached the fake service.
        EXPECT_TRUE(fake.requests().isEmpty());

        // The status bar of the exchanges is the main window's.
        ASSERT_TRUE(SI_screen().statusText);
        SI_screen().statusText(u8("Sendir reikninginn til SÍ ..."));
        // The main window shows the exchanges' status text with two leading spaces.
        EXPECT_EQ(main.statusText(), u8("  Sendir reikninginn til SÍ ..."));
    }
    SI_screen() = SI_screen_hooks {};
    cardHooks() = saved;
}

} // namespace
