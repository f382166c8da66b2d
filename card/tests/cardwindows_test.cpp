// The card's windows offscreen on a real store: the page "Kort" with its grid, marks, totals and
// buttons, the line entry driven from the keyboard, quick entry, discounts, the extra text and
// deleting; the fee class when a patient is opened.
#include "cardbackend.h"

#include "card/cardhooks.h"
#include "card/starterdata.h"
#include "card/ui/cardcontroller.h"
#include "card/ui/invoiceprinthost.h"
#include "card/ui/kortpage.h"
#include "card/ui/tafslform.h"
#include "card/ui/tfinnanotuform.h"
#include "card/ui/tgreidslform.h"
#include "card/ui/tkortinn.h"
#include "card/ui/tltextiform.h"
#include "chart/toothui/tannstaekkun.h"
#include "foundation/dates.h"
#include "foundation/texthelpers.h"
#include "foundation/ui/tdateinput.h"
#include "patients/openpatient.h"
#include "printing/printcapture.h"
#include "printing/printprogress.h"
#include "printing/ritvel.h"
#include "testsupport/fakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace glimra;
using namespace glimra::test;

namespace {

// Drives the card's windows offscreen through a CardController over a real store filled with the
// starter data: the page with its grid and totals, the line entry, quick buttons, discount,
// payment, invoice search, extra text, deleting, the fee class on opening and printing. SetUp
// fills the store, builds a main widget with the controller and its KortPage, sets practitioners
// and quick buttons in the controller's settings and opens a patient. Each test then writes lines
// with geymaLinur, has the controller reread them with lesaKort, and acts by clicks, keys or
// direct calls. The prompts member records each message and gives the answers set beforehand, and
// the last text is checked. u8 turns the UTF-8 literals into QString.
QString u8(const char *s) { return QString::fromUtf8(s); }

class CardWindows : public CardBackend {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, because it provides the store connection tenging that
        // everything below uses.
        CardBackend::SetUp();
        QString err;
        // A failure here stops the test before any window is built, with the loader's error text
        // as the message.
        ASSERT_TRUE(fyllaByrjunargogn(
            tenging, QDir(test::sourceDir()).filePath(QStringLiteral("resources/program/resources")), nullptr, &err))
            << err.toStdString();
        main = std::make_unique<QWidget>();
        main->resize(1100, 700);
        card = new CardController(tenging, main.get(), main.get());
        CardSettings &s = card->settings();
        // Settings index 0 is the practitioner the grid shows as "1" and whose number is stored
        // from bit 3 of the flags. Litur is read in blue-green-red order: 0x00FFFF paints as
        // QColor(255, 255, 0) in TheGridShowsTheCard.
        s.practitioners[0].Nafn = u8("Anna Sigríður");
        s.practitioners[0].Litur = 0x00FFFF; // yellow
        s.practitioners[1].Nafn = u8("Björn");
        // Flags 1 puts this practitioner on special terms, which SpecialTermsAndTheFeeClassRadio
        // prices at 8.800 for 0101.
        s.practitioners[1].Flags = 1; // special terms
        s.practitioners[1].Litur = 0xFF8080;
        // Each quick button is "caption;tooltip;$colour;numbers", and a number may end in xN for a
        // quantity: 0111x2 stores quantity 2. The third button's 9999 is not in the register and
        // is skipped silently.
        s.quickButtons[0] = u8("Skoðun;Skoðun og myndir;$C8F0C8;0101;0111x2");
        s.quickButtons[1] = u8("Fylling;;;0604;0301");
        s.quickButtons[2] = u8("Ekki til;;;9999");
        // Every request to set the card complete is recorded, and true is returned so the
        // controller goes on.
        card->host().setComplete = [this](bool on) {
            completeCalls << on;
            return true;
        };
        page = new KortPage(*card, main.get());
        card->setPage(page);
        page->resize(1100, 700);
        main->show();
        // Focus only moves inside an active window, and the entry tests check focusWidget after
        // each Return.
        QApplication::setActiveWindow(main.get());
        open();
    }
    void TearDown() override
    {
        // Hooks that a test installs, such as nyGreidsla or saekjaSiStodu, are cleared so the next
        // test starts from the defaults.
        cardHooks() = CardHooks();
        // The patient is closed before main is destroyed, so the controller still exists while it
        // is told.
        openPatient().setClosed();
        main.reset();
        CardBackend::TearDown();
    }

    // Opens the fixed test patient with fee class 0 and age 40 unless given. recallDay is the date
    // the recall panel shows, and the non-zero recallInterval gives that panel its aqua.
    void open(int feeClass = 0, int age = 40)
    {
        OpenPatientValues v;
        v.number = kPatient;
        v.name = u8("Guðrún Ósk Jónsdóttir");
        v.kennitala = QStringLiteral("120156-3389");
        v.age = age;
        v.feeClass = feeClass;
        v.recallDay = 45500;
        v.recallInterval = 6;
        // The patient store is updated before the controller is told, so the controller reads the
        // new values when it reacts.
        openPatient().setOpened(v, false);
        card->patientOpened(v);
    }

    // Lines go straight to the store and lesaKort rereads the card. Marks set before a seed are
    // therefore gone afterwards.
    void seed(const QList<LineWrite> &lines)
    {
        CardWriteResult r;
        CardWriteError e;
        ASSERT_TRUE(geymaLinur(tenging, kPatient, lines, 1, &r, &e)) << e.message.toStdString();
        card->lesaKort();
    }

    // Every seeded line has the text "Lína " plus its number, the same day 45300 and the raw flags
    // given. A qty of 0 leaves flagsb empty, as the payment, discount and other quantity-free
    // lines use.
    static LineWrite line(const QString &number, qint32 rsum, quint32 flags, int qty = 1)
    {
        LineWrite w;
        w.values.number = number;
        w.values.text = QStringLiteral("Lína ") + number;
        w.values.rdate = 45300;
        w.values.rsum = rsum;
        w.values.flags = flags;
        w.values.flagsb = qty ? makeFlagsb(qty, 0) : QByteArray();
        return w;
    }

    // The row is scrolled into view first. visualRect gives a rectangle outside the viewport for
    // hidden rows, and a click there would miss, which matters on the 760-line card.
    QRect cell(int row, int column)
    {
        QTableView *g = page->grid();
        g->scrollTo(page->model()->index(row, column));
        return g->visualRect(page->model()->index(row, column));
    }
    void click(int row, int column)
    {
        QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {}, cell(row, column).center());
    }
    void doubleClick(int row, int column)
    {
        QTest::mouseDClick(page->grid()->viewport(), Qt::LeftButton, {}, cell(row, column).center());
    }
    // The colour comes from the model's BackgroundRole, not from painted pixels, so it does not
    // depend on the style.
    QColor background(int row, int column) const
    {
        return page->model()->index(row, column).data(Qt::BackgroundRole).value<QColor>();
    }
    QString text(int row, int column) const { return page->model()->index(row, column).data().toString(); }

    TKortInn *entry() const { return card->kortInn(); }
    QLineEdit *f(const char *name) const { return entry()->field(name); }
    // Focus is set first because the entry moves focus on Return and the tests check where it
    // lands. With enter false only the characters are sent.
    void type(QLineEdit *e, const QString &t, bool enter = true)
    {
        e->setFocus();
        QTest::keyClicks(e, t);
        if (enter)
            QTest::keyClick(e, Qt::Key_Return);
    }

    ScriptedPrompts prompts;
    // A fixed clock, so today's day in the entry's date field and in the patient's last and exam
    // dates is known in advance.
    FakeClock clock { QDateTime(QDate(2024, 3, 15), QTime(10, 0)) };
    std::unique_ptr<QWidget> main;
    CardController *card = nullptr;
    KortPage *page = nullptr;
    // Holds each value the setComplete hook received, in order.
    QList<bool> completeCalls;
};

} // namespace

TEST_P(CardWindows, TheGridShowsTheCard)
{
    // The four lines are two charges, a payment KRD with 0x300 and practitioner 2, and a discount
    // of -500 with no number.
    seed({ line("0101", 9800, (1u << 3) | (255u << 16)), line("0301", 18400, (16u << 16) | (0x3u << 24) | (1u << 14)),
        line("KRD", 10000, 0x300 | (2u << 3), 0), line("", -500, 255u << 16, 0) });
    ASSERT_EQ(page->model()->rowCount(), 4);
    EXPECT_EQ(KortModel::headings(),
        (QStringList {
            "M", "Tr", "N", "L", u8("Dags."), "Fj", "T", "Fletir", u8("Aðg."), "Texti", "Meira", "Kostn.", "Greitt" }));
    // practitioner 1 on its colour, the date, the tooth of a single tooth in blue
    EXPECT_EQ(text(0, 3), QStringLiteral("1"));
    EXPECT_EQ(background(0, 3), QColor(255, 255, 0));
    EXPECT_EQ(text(0, 4), Day_text(45300));
    EXPECT_EQ(text(1, 6), QStringLiteral("31"));
    EXPECT_EQ(page->model()->index(1, 6).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(text(1, 7), QStringLiteral("MO"));
    // fee class 1 unclaimed: white; fee class 0: grey; a payment grey, green text, no charge
    EXPECT_EQ(background(1, 1), QColor(255, 255, 255));
    EXPECT_EQ(background(0, 1), QColor(128, 128, 128));
    EXPECT_EQ(background(2, 1), QColor(128, 128, 128));
    EXPECT_EQ(page->model()->index(2, 9).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    EXPECT_EQ(text(2, 11), QString());
    EXPECT_EQ(text(2, 12), QStringLiteral("10.000"));
    EXPECT_EQ(text(2, 6), QString());
    // a discount: red text and amount
    EXPECT_EQ(page->model()->index(3, 9).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(text(3, 11), QStringLiteral("-500"));
    EXPECT_EQ(text(3, 10), QStringLiteral(" ."));
    // totals
    EXPECT_EQ(page->summur()->texts(), (QStringList { "27.700", "10.000", "Skuld:", "17.700" }));
    // the recall panel on aqua (an interval), the last line current
    EXPECT_EQ(page->innktext()->text(), QStringLiteral(" ") + Day_text(45500));
    // After a read the last line is current, here row 3.
    EXPECT_EQ(page->grid()->currentIndex().row(), 3);

    // a click in the first column marks; another unmarks; space on the current line marks
    click(1, 0);
    EXPECT_EQ(background(1, 0), QColor(255, 0, 0));
    EXPECT_EQ(page->grid()->currentIndex().column(), 1);
    click(1, 0);
    EXPECT_EQ(background(1, 0), QColor(255, 255, 255));
    QTest::keyClick(page->grid(), Qt::Key_Space);
    EXPECT_TRUE(card->kort().line(1).marked());
    // a double click on the first columns does nothing more than its click
    doubleClick(0, 2);
    EXPECT_FALSE(entry()->isVisible());
    // Rendering only checks that the page paints offscreen without failing.
    QImage shot(page->size(), QImage::Format_ARGB32);
    page->render(&shot);
    EXPECT_FALSE(shot.isNull());
}

TEST_P(CardWindows, ANewLineFromTheKeyboard)
{
    // The new-entry button opens the entry with the focus on the number and the date field set to
    // the clock's day.
    page->button("B_nyfaersla")->click();
    ASSERT_TRUE(entry()->isVisible());
    EXPECT_EQ(entry()->windowTitle(), u8("Innsláttur í kort"));
    EXPECT_EQ(entry()->focusWidget(), f("Numer"));
    EXPECT_EQ(f("Dags")->text(), Day_text(Day_from_qdate(QDate(2024, 3, 15))));
    // Return on a known number fills its text and register price and moves the focus to the tooth.
    type(f("Numer"), QStringLiteral("0302"));
    EXPECT_EQ(f("Texti")->text(), u8("Plastfylling, tveir fletir"));
    EXPECT_EQ(f("Verd")->text(), QStringLiteral("24.600"));
    EXPECT_EQ(entry()->focusWidget(), f("Tonn"));
    // an area is not a tooth for a filling: the key is ignored, nothing moves
    type(f("Tonn"), QStringLiteral("10"));
    EXPECT_EQ(entry()->focusWidget(), f("Tonn"));
    f("Tonn")->clear();
    type(f("Tonn"), QStringLiteral("36"));
    EXPECT_EQ(entry()->focusWidget(), f("Fletir"));
    // Letters toggle surfaces and letters that are not surfaces are dropped: "mox" gives MO, and
    // another "o" takes O away again.
    QTest::keyClicks(f("Fletir"), QStringLiteral("mox"));
    EXPECT_EQ(f("Fletir")->text(), QStringLiteral("MO"));
    QTest::keyClicks(f("Fletir"), QStringLiteral("o"));
    EXPECT_EQ(f("Fletir")->text(), QStringLiteral("M"));
    // The chart's enlarged tooth shows the line's effect on M; a click on O gives its letter, a
    // root gives none for a surface effect.
    auto *picture = entry()->findChild<TannStaekkun *>();
    ASSERT_TRUE(picture);
    EXPECT_GE(picture->tooth(), 0);
    EXPECT_NE(picture->record().flotur(StadurM), FlotHeil);
    EXPECT_EQ(picture->record().flotur(StadurO), FlotHeil);
    // A click on O in the enlarged tooth adds O again and gives it the effect M already has. A
    // root place adds no letter.
    emit picture->placeClicked(StadurO);
    EXPECT_EQ(f("Fletir")->text(), QStringLiteral("MO"));
    EXPECT_EQ(picture->record().flotur(StadurO), picture->record().flotur(StadurM));
    emit picture->placeClicked(StadurRot1);
    EXPECT_EQ(f("Fletir")->text(), QStringLiteral("MO"));
    QTest::keyClicks(f("Fletir"), QStringLiteral("o"));
    EXPECT_EQ(f("Fletir")->text(), QStringLiteral("M"));
    QTest::keyClicks(f("Fletir"), QStringLiteral("D"));
    QTest::keyClick(f("Fletir"), Qt::Key_Return);
    EXPECT_EQ(entry()->focusWidget(), f("Fj"));
    // Price 24.600 times quantity 2 gives the total 49.200.
    type(f("Fj"), QStringLiteral("2"));
    EXPECT_EQ(f("Alls")->text(), QStringLiteral("49.200"));
    // Ctrl+Enter stores from anywhere
    QTest::keyClick(f("Verd"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(entry()->isVisible());
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join('|').toStdString();
    ASSERT_EQ(card->kort().KortaLinuFjoldi(), 1);
    const RecLine &l = card->kort().line(0).rec;
    EXPECT_EQ(l.number, QStringLiteral("0302"));
    EXPECT_EQ(l.toothText(), QStringLiteral("36"));
    EXPECT_EQ(l.fletirText(), QStringLiteral("MD"));
    EXPECT_EQ(l.rsum, 49200);
    EXPECT_EQ(l.marg(), 2);
    EXPECT_EQ(l.effect, 258);
    // Storing a line also sets the patient's last date to the clock's day.
    EXPECT_EQ(patientValue(kPatient, db::patient::last_date).toInt(), Day_from_qdate(QDate(2024, 3, 15)));
    EXPECT_EQ(page->summur()->texts()[0], QStringLiteral("49.200"));
}

TEST_P(CardWindows, CheckinputNamesWhatIsMissing)
{
    card->nyFaersla();
    // Ctrl+Enter on an empty entry names the missing number instead of storing.
    QTest::keyClick(f("Numer"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(prompts.last(), u8("Það vantar löglegt aðgerðarnúmer í innslætti"));
    type(f("Numer"), QStringLiteral("0301"));
    QTest::keyClick(f("Tonn"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(prompts.last(), u8("Það vantar tönn og flöt í innslætti"));
    EXPECT_EQ(entry()->focusWidget(), f("Tonn"));
    // a quantity that would wrap is refused, never stored
    type(f("Tonn"), QStringLiteral("11"));
    QTest::keyClicks(f("Fletir"), QStringLiteral("O"));
    f("Fj")->setText(QStringLiteral("-1"));
    EXPECT_FALSE(entry()->geyma());
    EXPECT_EQ(prompts.last(), u8(kFjoldiOgildur));
    f("Fj")->setText(QStringLiteral("9999"));
    f("Verd")->setText(QStringLiteral("900.000"));
    EXPECT_FALSE(entry()->geyma());
    EXPECT_EQ(prompts.last(), u8(kOfHaUpphaed));
    EXPECT_EQ(card->kort().KortaLinuFjoldi(), 0);
    // a practitioner required
    card->settings().adstodarLaeknar = true;
    f("Fj")->setText(QStringLiteral("1"));
    f("Verd")->setText(QStringLiteral("18.400"));
    EXPECT_FALSE(entry()->geyma());
    EXPECT_EQ(prompts.last(), u8("Það vantar tannlækni í innslætti"));
    // Combo index 1 is the first practitioner, which is both remembered for the next entry and
    // stored at bit 3 of the line's flags.
    entry()->findChild<QComboBox *>(QStringLiteral("Laeknir"))->setCurrentIndex(1);
    EXPECT_TRUE(entry()->geyma());
    EXPECT_EQ(card->rememberedPractitioner(), 1);
    EXPECT_EQ(practitionerOf(card->kort().line(0).rec.flags, 3), 1);
}

TEST_P(CardWindows, SpecialTermsAndTheFeeClassRadio)
{
    card->nyFaersla();
    auto *box = entry()->findChild<QComboBox *>(QStringLiteral("Laeknir"));
    // The combo is one past the settings index, so 2 is the practitioner with Flags 1. The emitted
    // activated signal is what sends the choice on, as a user's pick would.
    box->setCurrentIndex(2); // Björn works on special terms
    emit box->activated(2);
    type(f("Numer"), QStringLiteral("0101"));
    EXPECT_EQ(f("Verd")->text(), QStringLiteral("8.800")); // Sérkjör
    ASSERT_TRUE(entry()->geyma());
    // A line priced on special terms stores fee class 2, and its insurer state is 2 as well.
    EXPECT_EQ(card->kort().line(0).rec.feeClass(), 2);
    EXPECT_EQ(card->kort().line(0).insurerState(), 2);
}

TEST_P(CardWindows, EditingALine)
{
    // Quantity 3 at unit price 1000 with 15 % gives 3 x 1000 x 1.15 = 3.450, the stored rsum.
    LineWrite w = line("0301", 3450, (0u << 16) | (0x2u << 24), 3);
    w.values.effect = 258;
    w.values.flagsb = makeFlagsb(3, 15); // unit price 1000 at 15 %
    seed({ w, line("0101", 9800, 255u << 16) });
    {
        // the second line posted elsewhere before this workstation opens it
        std::unique_ptr<Store> s = other();
        // A second connection posts line num 2 behind the controller's back, and lesaKort then
        // reads that state.
        sql(*s, QStringLiteral("UPDATE rec SET bokf = ? WHERE punique = ? AND num = 2"), { 1, kPatient });
    }
    card->lesaKort();
    // A posted line cannot be edited: a double click only prompts, and the line's third column
    // shows green.
    doubleClick(1, 9);
    EXPECT_EQ(prompts.last(), u8("Það er búið að bókfæra þessa línu!"));
    EXPECT_FALSE(entry()->isVisible());
    EXPECT_EQ(background(1, 2), QColor(0, 255, 0));

    doubleClick(0, 9);
    ASSERT_TRUE(entry()->isVisible());
    EXPECT_EQ(f("Verd")->text(), QStringLiteral("1.000"));
    EXPECT_EQ(f("pros")->text(), QStringLiteral("15"));
    EXPECT_EQ(f("Fj")->text(), QStringLiteral("3"));
    EXPECT_EQ(f("Alls")->text(), QStringLiteral("3.450"));
    EXPECT_EQ(f("Tonn")->text(), QStringLiteral("11"));
    // Return after the quantity recomputes the total: 4 x 1000 x 1.15 = 4.600.
    f("Fj")->setText(QStringLiteral("4"));
    QTest::keyClick(f("Fj"), Qt::Key_Return);
    EXPECT_EQ(f("Alls")->text(), QStringLiteral("4.600"));
    ASSERT_TRUE(entry()->geyma());
    EXPECT_EQ(card->kort().line(0).rec.rsum, 4600);
    EXPECT_EQ(card->kort().line(0).rec.marg(), 4);
    EXPECT_EQ(card->kort().KortaLinuFjoldi(), 2);
}

TEST_P(CardWindows, QuickEntryStoresAButtonTogether)
{
    ASSERT_TRUE(page->quickButton(0)->isVisible());
    EXPECT_EQ(page->quickButton(0)->text(), u8("Skoðun"));
    EXPECT_EQ(page->quickButton(0)->toolTip(), u8("Skoðun og myndir"));
    EXPECT_FALSE(page->quickButton(5)->isVisible());
    // The first button stores both of its numbers at once. 0111 with quantity 2 costs 5.800, and
    // the exam date is set to today.
    page->quickButton(0)->click();
    ASSERT_EQ(card->kort().KortaLinuFjoldi(), 2);
    EXPECT_EQ(card->kort().line(0).number(), QStringLiteral("0101"));
    EXPECT_EQ(card->kort().line(1).number(), QStringLiteral("0111"));
    EXPECT_EQ(card->kort().line(1).quantity(), 2);
    EXPECT_EQ(card->kort().line(1).rec.rsum, 5800);
    EXPECT_EQ(patientValue(kPatient, db::patient::exam_date).toInt(), Day_from_qdate(QDate(2024, 3, 15)));
    // a number not in the register: skipped without a message
    page->quickButton(2)->click();
    EXPECT_EQ(card->kort().KortaLinuFjoldi(), 2);
    EXPECT_TRUE(prompts.texts().isEmpty());

    // a filling needs a tooth: the entry shows, modal, with the focus on the tooth; both lines of
    // the button are stored together once it is finished
    bool shown = false;
    // The entry opened by the button is modal, so click() blocks. This zero timer runs inside that
    // modal loop, fills the tooth and surface and stores, which ends the wait.
    QTimer::singleShot(0, [&] {
        shown = entry()->isVisible() && entry()->isModal();
        EXPECT_EQ(entry()->focusWidget(), f("Tonn"));
        f("Tonn")->setText(QStringLiteral("46"));
        QTest::keyClick(f("Tonn"), Qt::Key_Return);
        QTest::keyClicks(f("Fletir"), QStringLiteral("O"));
        entry()->geyma();
    });
    page->quickButton(1)->click();
    EXPECT_TRUE(shown);
    ASSERT_EQ(card->kort().KortaLinuFjoldi(), 4);
    EXPECT_EQ(card->kort().line(2).number(), QStringLiteral("0604"));
    EXPECT_EQ(card->kort().line(3).number(), QStringLiteral("0301"));
    EXPECT_EQ(card->kort().line(3).tooth, QStringLiteral("46"));
    // closed instead: the complete item of the button is stored alone
    QTimer::singleShot(0, [&] { entry()->reject(); });
    page->quickButton(1)->click();
    EXPECT_EQ(card->kort().KortaLinuFjoldi(), 5);
}

TEST_P(CardWindows, DiscountOfTheMarkedLines)
{
    seed({ line("0101", 9800, 255u << 16), line("0201", 2545, 255u << 16) });
    page->button("B_afslattur")->click();
    TAfslForm *a = card->afslForm();
    ASSERT_TRUE(a->isVisible());
    EXPECT_EQ(a->windowTitle(), u8("Afsláttur"));
    EXPECT_EQ(a->field("Texti")->text(), u8("Afsláttur"));
    a->field("Upph")->setText(QStringLiteral("10"));
    // With no marked lines the percent cannot be worked out and only a prompt is shown.
    a->prosenta();
    EXPECT_EQ(prompts.last(), u8("Engar merktar línur"));
    click(0, 0);
    click(1, 0);
    // 10 % of the marked 9.800 + 2.545 = 12.345 is 1.234.5, stored as 1234 without the fraction.
    a->prosenta();
    EXPECT_EQ(a->field("Texti")->text(), u8("Afsláttur 10% af 12345"));
    EXPECT_EQ(a->field("Upph")->text(), QStringLiteral("1234"));
    ASSERT_TRUE(a->geyma());
    ASSERT_EQ(card->kort().KortaLinuFjoldi(), 3);
    const Kortalina &d = card->kort().line(2);
    // The discount is stored as a negative amount with 255 in its tooth field.
    EXPECT_EQ(d.rec.rsum, -1234);
    EXPECT_TRUE(d.negative());
    EXPECT_EQ(d.rec.tooth(), 255);
    EXPECT_FALSE(d.marked()); // marks never outlive a reload
    // a discount reopens in its own window; the thousands point reads
    doubleClick(2, 9);
    ASSERT_TRUE(a->isVisible());
    EXPECT_EQ(a->field("Upph")->text(), QStringLiteral("1.234"));
    // "12.500" is read as twelve thousand five hundred, so the stored amount is -12500.
    a->field("Upph")->setText(QStringLiteral("12.500"));
    ASSERT_TRUE(a->geyma());
    EXPECT_EQ(card->kort().line(2).rec.rsum, -12500);
}

TEST_P(CardWindows, NewPaymentOfTheMarkedLines)
{
    seed({ line("0101", 5000, 255u << 16), line("0201", 3000, 255u << 16), line("0301", 2000, 255u << 16),
        line("0401", 700, 255u << 16) });
    click(0, 0);
    click(1, 0);
    click(2, 0);
    page->button("B_greidsla")->click();
    TGreidslForm *g = card->greidslForm();
    ASSERT_TRUE(g->isVisible());
    EXPECT_EQ(g->windowTitle(), u8("Skrá greiðslu"));
    EXPECT_EQ(g->field("Texti")->text(), u8("Innborgun"));
    EXPECT_FALSE(g->shareShown());
    EXPECT_FALSE(g->field("TR")->isVisible());
    // The debt of the card (10 700) is the amount when the share is not shown.
    EXPECT_EQ(g->field("Upph")->text(), QStringLiteral("10.700"));
    g->field("Upph")->setText(QStringLiteral("10.000"));
    g->kind()->setEditText(QStringLiteral("KRD"));
    ASSERT_TRUE(g->geyma());
    ASSERT_EQ(card->kort().KortaLinuFjoldi(), 5);
    const RecLine &p = card->kort().line(4).rec;
    EXPECT_EQ(p.rsum, 10000);
    EXPECT_EQ(p.flags, 0x300u);
    EXPECT_EQ(p.number, QStringLiteral("KRD"));
    EXPECT_EQ(p.text, u8("Innborgun"));
    // Paying 10.000 of 10.700 leaves a debt of 700.
    EXPECT_EQ(card->kort().skuld(), 700);
}

TEST_P(CardWindows, PaymentWithTheInsurersShare)
{
    card->settings().trInnheimta = true;
    // Fee class 1 and age 10 give the insurer's share 75 %.
    open(1, 10); // SÍ-almennt, a child: 75 %
    // The minister's tariff comes from the insurer's tables, not the starter register.
    sql(*data->dataStore(), QStringLiteral("UPDATE fee SET radherra = 4100 WHERE num = '0101'"));
    const qint32 tariff = card->adgerdaskra().radherraTaxti(QStringLiteral("0101"));
    ASSERT_EQ(tariff, 4100);
    seed({ line("0101", 9000, 255u << 16, 2) });
    page->button("B_greidsla")->click();
    TGreidslForm *g = card->greidslForm();
    ASSERT_TRUE(g->shareShown());
    EXPECT_EQ(g->field("trpr")->text(), QStringLiteral("75"));
    // Share = tariff x quantity x percent: 4100 x 2 x 75 / 100 = 6150. The product is taken in 64
    // bits before it is cast back.
    EXPECT_EQ(g->field("TR")->text(), Money_text(qint32(qint64(tariff) * 2 * 75 / 100)));
    EXPECT_EQ(g->field("Upph")->text(), QStringLiteral("9.000"));
    // Another percent and Enter: the share again.
    g->field("trpr")->setText(QStringLiteral("50"));
    QTest::keyClick(g->field("trpr"), Qt::Key_Return);
    EXPECT_EQ(g->field("TR")->text(), Money_text(qint32(qint64(tariff) * 2 * 50 / 100)));
    // Amounts with a thousands point read whole.
    g->field("Upph")->setText(QStringLiteral("12.500"));
    g->field("TR")->setText(QStringLiteral("6.000"));
    // Paid 12.500 with a share of 6.000 gives two lines: a payment of 12.500 - 6.000 = 6.500 with
    // 0x300, and a TR line of 6.000 with 0x4300.
    ASSERT_TRUE(g->geyma());
    ASSERT_EQ(card->kort().KortaLinuFjoldi(), 3);
    EXPECT_EQ(card->kort().line(1).rec.rsum, 6500);
    EXPECT_EQ(card->kort().line(1).rec.flags, 0x300u);
    const RecLine &tr = card->kort().line(2).rec;
    EXPECT_EQ(tr.number, QStringLiteral("TR"));
    EXPECT_EQ(tr.text, u8("Skuldfært á TR"));
    EXPECT_EQ(tr.rsum, 6000);
    EXPECT_EQ(tr.flags, 0x4300u);

    // A share only stores only the insurer's line.
    page->button("B_greidsla")->click();
    // An amount of 0 with a share stores only the TR line, so the count goes from 3 to 4.
    g->field("Upph")->setText(QStringLiteral("0"));
    g->field("TR")->setText(QStringLiteral("500"));
    ASSERT_TRUE(g->geyma());
    ASSERT_EQ(card->kort().KortaLinuFjoldi(), 4);
    EXPECT_EQ(card->kort().line(3).rec.number, QStringLiteral("TR"));

    // The share line opened after the practice stopped collecting the share: its amount is
    // edited, never set to 0.
    card->settings().trInnheimta = false;
    // lesaGreidslu opens the stored TR line by its num. With collection off the amount field is
    // disabled and the share keeps its 6.000.
    card->lesaGreidslu(card->kort().line(2).num());
    ASSERT_TRUE(g->isVisible());
    EXPECT_FALSE(g->field("Upph")->isEnabled());
    EXPECT_EQ(g->field("TR")->text(), QStringLiteral("6.000"));
    g->field("Texti")->setText(u8("Skuldfært á TR (leiðrétt)"));
    ASSERT_TRUE(g->geyma());
    EXPECT_EQ(card->kort().line(2).rec.rsum, 6000);
    EXPECT_EQ(card->kort().line(2).rec.text, u8("Skuldfært á TR (leiðrétt)"));
}

TEST_P(CardWindows, PaymentRefusalsAndAZeroPayment)
{
    page->button("B_greidsla")->click();
    TGreidslForm *g = card->greidslForm();
    // Text that is not money is refused, never stored as 0.
    g->field("Upph")->setText(QStringLiteral("12,5,0"));
    EXPECT_FALSE(g->geyma());
    EXPECT_FALSE(prompts.last().isEmpty());
    EXPECT_EQ(card->kort().KortaLinuFjoldi(), 0);
    // Both 0: asked; cancel keeps the window, OK stores one payment line of 0.
    g->field("Upph")->setText(QStringLiteral("0"));
    // With the amount and the share both 0, kUpphaedNull is asked. No keeps the window open; Yes
    // stores one line of 0.
    prompts.answerNo();
    EXPECT_FALSE(g->geyma());
    EXPECT_EQ(prompts.last(), u8(kUpphaedNull));
    EXPECT_TRUE(g->isVisible());
    prompts.answerYes();
    ASSERT_TRUE(g->geyma());
    ASSERT_EQ(card->kort().KortaLinuFjoldi(), 1);
    EXPECT_EQ(card->kort().line(0).rec.rsum, 0);
    // With assistants on, a practitioner is required.
    card->settings().adstodarLaeknar = true;
    page->button("B_greidsla")->click();
    g->field("Upph")->setText(QStringLiteral("100"));
    EXPECT_FALSE(g->geyma());
    EXPECT_EQ(prompts.last(), u8("Það vantar tannlækni"));
    EXPECT_EQ(card->kort().KortaLinuFjoldi(), 1);
    // The date is picked: a click on the date box opens the picker.
    QTest::mouseClick(g->field("Dags"), Qt::LeftButton);
    auto *picker = g->findChild<TDateInput *>();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowTitle(), u8("Dagsetning Greiðslu"));
    picker->hide();
}

TEST_P(CardWindows, InvoiceRunFindItAgainAndCreditIt)
{
    // The data module is set so the run can take invoice numbers, starting at 1001.
    setDataModule(data.get());
    data->Set_invoice_number(1001, true);
    seed({ line("0101", 9800, 255u << 16), line("0201", 2545, 255u << 16) });
    InvoiceRunDone done;
    // The run takes 1001, posts both unposted lines and clears the marks.
    ASSERT_TRUE(card->invoiceRun(InvoiceRun::Eiginn, &done));
    EXPECT_EQ(done.number, 1001);
    EXPECT_TRUE(prompts.last().startsWith(u8("Reikningur #1001: 2 línur bókfærðar"))) << prompts.last().toStdString();
    EXPECT_TRUE(card->kort().line(0).posted());
    EXPECT_TRUE(card->kort().line(1).posted());
    EXPECT_EQ(card->kort().markedCount(), 0);
    // Nothing left to invoice.
    EXPECT_FALSE(card->invoiceRun(InvoiceRun::Eiginn));
    EXPECT_EQ(prompts.last(), u8("Engar merktar eða óbókfærðar línur!"));

    TFinnaNotuForm *f = card->finnaNotuForm();
    f->Opna();
    ASSERT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), u8("Finna nótu"));
    // The search is limited to the open patient by default.
    EXPECT_TRUE(f->onlyPatient()->isChecked());
    f->field("Fra")->setText(Day_text(Day_today()));
    f->field("Numer")->setText(QStringLiteral("1001"));
    f->leita();
    ASSERT_EQ(f->entries().size(), 1);
    EXPECT_TRUE(f->entries()[0].text.startsWith(QStringLiteral("1001: ")));
    // Opening the invoice found marks its two lines, which the credit run that follows then
    // reverses under the next number, 1002.
    ASSERT_TRUE(f->opna(0));
    EXPECT_EQ(card->kort().markedCount(), 2);
    // The marked invoice reversed.
    ASSERT_TRUE(card->invoiceRun(InvoiceRun::Kreditnota, &done));
    EXPECT_EQ(done.number, 1002);
    EXPECT_FALSE(card->kort().line(0).posted());
    // The period's dates: F4 on "til" opens the picker ("Tímabil endar") and a day chosen fills the
    // box; a digit typed into "frá" stays a digit (the date can be typed).
    f->field("Til")->clear();
    // F4 on an empty "til" field opens the picker. The loop takes the first of the picker's 42
    // cells that holds a day.
    QTest::keyClick(f->field("Til"), Qt::Key_F4);
    auto *picker = f->findChild<TDateInput *>();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowTitle(), u8("Tímabil endar"));
    TDayCell *day = nullptr;
    for (int i = 0; i < 42 && !day; ++i)
        if (picker->cell(i)->day() > 0)
            day = picker->cell(i);
    ASSERT_TRUE(day);
    QSignalSpy chosen(picker, &TDateInput::dateChosen);
    QTest::mouseClick(day, Qt::LeftButton);
    EXPECT_FALSE(picker->isVisible());
    ASSERT_EQ(chosen.size(), 1);
    // The field gets the day the dateChosen signal carried, read back through Day_from_date_box.
    EXPECT_EQ(Day_from_date_box(f->field("Til")->text()), chosen[0][0].toInt());
    f->field("Fra")->clear();
    QTest::keyClick(f->field("Fra"), Qt::Key_1);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(f->field("Fra")->text(), QStringLiteral("1"));
    QTest::mouseClick(f->field("Fra"), Qt::LeftButton);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowTitle(), u8("Byrjun tímabils"));
    picker->hide();
    f->field("Til")->clear();
    f->field("Numer")->clear();
    // A period that starts tomorrow has no invoice lines, so the search only prompts.
    f->field("Fra")->setText(Day_text(Day_today() + 1));
    f->leita();
    EXPECT_EQ(prompts.last(), u8("Engar færslur af reikningum fundnar á tímabilinu"));
    setDataModule(nullptr);
}

TEST_P(CardWindows, ExtraTextWithEndodonticRows)
{
    seed({ line("0401", 52800, 5u << 16) });
    // A click in column 10 ("Meira") opens the extra-text window, with the endodontic grid hidden
    // until synaEndo shows it.
    click(0, 10);
    TLTextiForm *t = card->ltextiForm();
    ASSERT_TRUE(t->isVisible());
    EXPECT_EQ(t->windowTitle(), u8("Viðbótartexti línu"));
    EXPECT_FALSE(t->grid()->isVisibleTo(t));
    t->synaEndo();
    EXPECT_TRUE(t->grid()->isVisibleTo(t));
    EXPECT_GE(t->grid()->rowCount(), 5);
    t->memo()->setPlainText(u8("Rótfylling með gutta-percha."));
    t->grid()->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
    t->grid()->setItem(0, 1, new QTableWidgetItem(QStringLiteral("30")));
    t->grid()->setItem(0, 3, new QTableWidgetItem(u8("Skurðbrún")));
    EXPECT_TRUE(t->geyma());
    EXPECT_FALSE(t->isVisible());
    EXPECT_TRUE(card->kort().line(0).extraText());
    // A line with extra text shows "..." on green in that column.
    EXPECT_EQ(text(0, 10), QStringLiteral("..."));
    EXPECT_EQ(background(0, 10), QColor(0, 128, 0));
    QString stored;
    ASSERT_TRUE(lesaLTexta(tenging, kPatient, 1, &stored, nullptr));
    // Stored as the memo, CRLF, then "ENDO" and each cell of row 0 after a tab: 1, 30, the empty
    // column 2, the text, and an empty last column.
    EXPECT_EQ(stored, u8("Rótfylling með gutta-percha.\r\nENDO\t1\t30\t\tSkurðbrún\t"));
    // opened again: the row in the grid, the memo apart; closing with a change asks
    click(0, 10);
    ASSERT_TRUE(t->isVisible());
    EXPECT_TRUE(t->grid()->isVisibleTo(t));
    EXPECT_EQ(t->grid()->item(0, 3)->text(), u8("Skurðbrún"));
    EXPECT_EQ(t->memo()->toPlainText(), u8("Rótfylling með gutta-percha."));
    t->memo()->appendPlainText(u8("Kom aftur."));
    // Closing with an unsaved change asks, and No leaves the stored text as it was.
    prompts.answerNo();
    t->close();
    EXPECT_EQ(prompts.last(), u8("Viltu vista breytingar á textanum?"));
    ASSERT_TRUE(lesaLTexta(tenging, kPatient, 1, &stored, nullptr));
    EXPECT_FALSE(stored.contains(u8("Kom aftur.")));
}

TEST_P(CardWindows, DeletingMarkedLines)
{
    seed({ line("0101", 9800, 255u << 16), line("0201", 2545, 255u << 16), line("0202", 5200, 255u << 16) });
    // Delete with nothing marked only prompts.
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    EXPECT_EQ(prompts.last(), u8("Engar merktar línur til að eyða!"));
    click(1, 0);
    click(2, 0);
    // Yes is set before the key, to answer the question the delete asks, and two of the three
    // lines go.
    prompts.answerYes();
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    EXPECT_EQ(prompts.last(), u8("Viltu örugglega eyða öllum merktum línum?"));
    ASSERT_EQ(card->kort().KortaLinuFjoldi(), 1);
    // the numbers of the deleted lines are not given again
    card->nyFaersla();
    type(f("Numer"), QStringLiteral("0204"));
    ASSERT_TRUE(entry()->geyma());
    EXPECT_EQ(card->kort().line(1).num(), 4);
}

TEST_P(CardWindows, ButtonsThatWaitForOtherPartsSaySo)
{
    // Without a registered part these buttons only say it is not yet available.
    page->button("B_komur")->click();
    EXPECT_EQ(prompts.last(), u8("Ekki tiltækt enn"));
    page->button("B_innkall")->click();
    EXPECT_EQ(prompts.last(), u8("Ekki tiltækt enn"));
    int payments = 0;
    // When the hook is set, the payment button calls it instead of opening the payment window.
    cardHooks().nyGreidsla = [&] { ++payments; };
    page->button("B_greidsla")->click();
    EXPECT_EQ(payments, 1);
    // the print menu's items, each saying so until its part registers it
    EXPECT_EQ(printMenuItems().size(), 18);
    EXPECT_EQ(QString::fromUtf8(printMenuItems()[0].caption), u8("Eiginn reikning"));
}

TEST_P(CardWindows, FeeClassWhenAPatientIsOpened)
{
    FeeClassState page_;
    // The host callbacks record what the controller sends on: the master fee class, advisories and
    // the stored fee class.
    card->host().setMasterFeeClass = [&](const FeeClassState &s) { page_ = s; };
    QStringList advised;
    card->host().advisory = [&](const QString &t, const QString &b) {
        advised << t + QLatin1Char('|') + b;
        return true;
    };
    int stored = -1;
    card->host().storeFeeClass = [&](int c) {
        stored = c;
        return true;
    };
    card->settings().insurerActive = false;
    OpenPatientValues v = openPatient().values();
    v.age = 70;
    // With the insurer connection off, a 70-year-old with fee class 0 is advised once and moved to
    // fee class 1, both in the store and in the open patient.
    card->feeClassOnOpening(v);
    ASSERT_EQ(advised.size(), 1);
    EXPECT_TRUE(advised[0].startsWith(u8("Þessi er sjúklingur er 70 ára en er ekki SÍ-merktur.")));
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(openPatient().values().feeClass, 1);
    // with the insurer connection the action asks the insurer, through its hook
    card->settings().insurerActive = true;
    v.feeClass = 0;
    openPatient().setFeeClass(0);
    // With the connection on but no saekjaSiStodu hook, only a prompt is shown. Once the hook is
    // set it is called once.
    card->feeClassOnOpening(v);
    EXPECT_EQ(prompts.last(), u8("Ekki tiltækt enn"));
    int fetched = 0;
    cardHooks().saekjaSiStodu = [&](int) { ++fetched; };
    card->feeClassOnOpening(v);
    EXPECT_EQ(fetched, 1);
}

TEST_P(CardWindows, ALongCardShowsEveryLine)
{
    QList<LineWrite> many;
    // The amounts differ, 100 + i, so each line is distinct. Row 759 is current after the read.
    for (int i = 0; i < 760; ++i)
        many << line(QStringLiteral("0101"), 100 + i, 255u << 16);
    seed(many);
    EXPECT_EQ(page->model()->rowCount(), 760);
    EXPECT_EQ(card->kort().KortaLinuFjoldi(), 760);
    EXPECT_EQ(page->grid()->currentIndex().row(), 759);
    // new lines are still taken: the card has no fixed size
    card->nyFaersla();
    type(f("Numer"), QStringLiteral("0101"));
    ASSERT_TRUE(entry()->geyma());
    EXPECT_EQ(page->model()->rowCount(), 761);
    // the grid paints from memory down the whole card
    QImage img(page->grid()->viewport()->size(), QImage::Format_ARGB32);
    // Every twentieth row is scrolled to and painted, so painting is checked down the whole card.
    for (int row = 0; row < 761; row += 20) {
        page->grid()->scrollTo(page->model()->index(row, 0));
        page->grid()->viewport()->render(&img);
    }
    // Column 8 ("Aðg.") of the stored line shows its number.
    EXPECT_EQ(text(760, 8), QStringLiteral("0101"));
}

// The window tests run only on sqlite.
INSTANTIATE_TEST_SUITE_P(Sqlite, CardWindows, ::testing::Values(std::string("sqlite")),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// The printing of the runs joined to the card: the printer prompt comes before a number is taken,
// "Pappírslaust" numbers and posts without paper, a printed invoice reaches the invoice printer and
// the receipt takes no number.
// Numbering and posting are the store's: on every engine.
class InvoicePrintWindows : public CardWindows {};

// Keeps what a print job's progress showed.
struct RecordedProgress final : PrintProgress {
    // ab holds the latest pair given to echo_AB; c gathers every echo_C text in order.
    QStringList ab, c;
    void opnamaeli(const QString &) override {}
    void echo_AB(const QString &a, const QString &b) override { ab = { a, b }; }
    void echo_C(const QString &t) override { c << t; }
    void prosent(int) override {}
    // Never stopped and no stop requests, so a job always runs to its end.
    bool stopped() const override { return false; }
    int stopRequests() const override { return 0; }
    void loka() override {}
    void keepAlive() override {}
};

TEST_P(InvoicePrintWindows, AsksBeforeTheRunTakesANumber)
{
    setDataModule(data.get());
    data->Set_invoice_number(1001, true);
    QTemporaryDir dir;
    Settings st;
    st.practitioner(1).Nafn = u8("Anna Sigríður");
    // Document 0 is the invoice printer, writing to nota.prn in the temporary folder. Prompt 1
    // makes a run ask for the printer first.
    ValueList &notu = st.printers().documents[0];
    notu.setValue(QStringLiteral("Port"), QStringLiteral("nota.prn"));
    notu.setValue(QStringLiteral("Stýring"), QStringLiteral("0"));
    notu.setValue(QStringLiteral("Prompt"), QStringLiteral("1"));
    PrintEnvironment env;
    env.settings = &st.printers();
    env.programFolder = dir.path();
    env.tempDir = dir.path();
    env.printFolder = dir.path();
    env.practitioners = &st.practitioners();
    // The print environment points every folder at the temporary folder, and ritvel is reset to an
    // empty environment at the end of the test.
    ritvel().setEnvironment(env);
    ritvel().prentinit(QDir(test::sourceDir()).filePath(QStringLiteral("resources/program/resources")));
    // The capture receives each print delivery, or fails the next one when failNextDelivery is
    // set, instead of a real printer.
    CapturingPrintTargets capture;
    installInvoicePrinting(*card, st);
    seed({ line("0101", 9800, 255u << 16), line("0201", 2545, 255u << 16) });

    // "Hætta við": nothing marked, numbered, posted or printed.
    prompts.answerWarn(WarnCancel);
    EXPECT_FALSE(card->invoiceRun(InvoiceRun::Eiginn));
    EXPECT_EQ(prompts.last(), u8("Gerðu prentarann tilbúinn og smelltu á \"OK\""));
    EXPECT_EQ(data->Next_invoice_number(false), 1001);
    EXPECT_FALSE(card->kort().line(0).posted());
    EXPECT_EQ(card->kort().markedCount(), 0);
    EXPECT_TRUE(capture.deliveries.isEmpty());

    // "Pappírslaust": numbered and posted, no paper.
    prompts.answerWarn(WarnPaperless);
    InvoiceRunDone done;
    ASSERT_TRUE(card->invoiceRun(InvoiceRun::Eiginn, &done));
    EXPECT_EQ(done.number, 1001);
    EXPECT_TRUE(card->kort().line(0).posted());
    EXPECT_TRUE(capture.deliveries.isEmpty());

    // A reprint of the posted lines prints without moving the counter.
    card->kort().merkjalinu(card->kort().line(0).num());
    prompts.answerWarn(WarnOk);
    ASSERT_TRUE(card->invoiceRun(InvoiceRun::Eiginn, &done));
    ASSERT_EQ(capture.deliveries.size(), 1);
    EXPECT_TRUE(capture.last()->bytes.contains("Endurprentun reiknings"));
    EXPECT_EQ(data->Next_invoice_number(false), 1002);

    // A new line printed on paper: the next number on the invoice printer.
    seed({ line("0301", 5000, 255u << 16) });
    prompts.answerWarn(WarnOk);
    ASSERT_TRUE(card->invoiceRun(InvoiceRun::Eiginn, &done));
    EXPECT_EQ(done.number, 1002);
    ASSERT_EQ(capture.deliveries.size(), 2);
    // The invoice goes to nota.prn in the temporary folder with the next number, 1002.
    EXPECT_EQ(capture.last()->destination.path, QDir(dir.path()).filePath(QStringLiteral("nota.prn")));
    EXPECT_TRUE(capture.last()->bytes.contains("Reikningur #1002"));
    EXPECT_TRUE(capture.last()->bytes.contains("Heildarkostna"));

    // The receipt from the print menu: a payment, no number, nothing posted.
    seed({ line("KRD", 3000, kortflags::payment) });
    prompts.answerWarn(WarnOk);
    ASSERT_TRUE(cardHooks().prenta.value(QStringLiteral("M_greidslukvittun")));
    cardHooks().prenta.value(QStringLiteral("M_greidslukvittun"))();
    ASSERT_EQ(capture.deliveries.size(), 3);
    EXPECT_TRUE(capture.last()->bytes.contains("Heildarinnborgun KRD"));
    EXPECT_EQ(data->Next_invoice_number(false), 1003);
    EXPECT_FALSE(card->kort().line(card->kort().KortaLinuFjoldi() - 1).posted());

    // "Allt kortið" with one line marked: the print dialog, then only that line on the list printer at
    // 12 characters per inch, without the balance.
    ValueList &listi = st.printers().documents[2];
    listi.setValue(QStringLiteral("Port"), QStringLiteral("listi.prn"));
    listi.setValue(QStringLiteral("Stýring"), QStringLiteral("0"));
    card->kort().merkjalinu(card->kort().line(2).num());
    RecordedProgress progress;
    // setPrintProgress returns the previous progress, which is put back once the job is done.
    PrintProgress *previousProgress = setPrintProgress(&progress);
    // The print dialog is modal inside the hook call. This zero timer runs in its loop and clicks
    // B_prenta on the visible dialog.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<QDialog *>(w); form && form->isVisible())
                if (auto *b = form->findChild<QPushButton *>(QStringLiteral("B_prenta")))
                    QTest::mouseClick(b, Qt::LeftButton);
    });
    cardHooks().prenta.value(QStringLiteral("M_alltkortid"))();
    ASSERT_EQ(capture.deliveries.size(), 4);
    QByteArray bytes = capture.last()->bytes;
    EXPECT_TRUE(bytes.startsWith("\x1b\x4d")) << bytes.left(40).toHex(' ').toStdString();
    EXPECT_TRUE(bytes.contains("Merktar l\xednur \xed korti sj\xfaklings"));
    EXPECT_TRUE(bytes.contains("0301"));
    EXPECT_FALSE(bytes.contains("0101"));
    // The literal is split so the hex escape ends before the letter that follows.
    EXPECT_FALSE(bytes.contains("Sta\xf0"
                                "a"));
    setPrintProgress(previousProgress);
    EXPECT_EQ(
        progress.ab, QStringList({ u8("Er að prenta"), u8("Merktar línur í korti sjúklings Guðrún Ósk Jónsdóttir") }));
    // The running count of the lines printed: the marked line, the empty line and "Alls".
    EXPECT_EQ(progress.c, QStringList({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }));
    // Without marks every line and the balance.
    card->kort().unmarkall();
    // The same click on B_prenta for the second dialog, which now prints the whole card.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<QDialog *>(w); form && form->isVisible())
                if (auto *b = form->findChild<QPushButton *>(QStringLiteral("B_prenta")))
                    QTest::mouseClick(b, Qt::LeftButton);
    });
    cardHooks().prenta.value(QStringLiteral("M_alltkortid"))();
    ASSERT_EQ(capture.deliveries.size(), 5);
    bytes = capture.last()->bytes;
    EXPECT_TRUE(bytes.contains("Kort sj\xfaklings"));
    EXPECT_TRUE(bytes.contains("0101"));
    EXPECT_TRUE(bytes.contains("Sta\xf0"
                               "a"));

    // A printout that fails after the run took its number: the invoice stays posted under its
    // number, and the user is told how to get the paper.
    seed({ line("0302", 4000, 255u << 16) });
    capture.failNextDelivery = QStringLiteral("Prentarinn svarar ekki");
    prompts.answerWarn(WarnOk);
    ASSERT_TRUE(card->invoiceRun(InvoiceRun::Eiginn, &done));
    EXPECT_EQ(done.number, 1003);
    EXPECT_TRUE(card->kort().line(card->kort().KortaLinuFjoldi() - 1).posted());
    EXPECT_EQ(capture.deliveries.size(), 5);
    EXPECT_TRUE(prompts.last().startsWith(u8("Bókfært: Reikningur #1003. Prentunin tókst ekki;")))
        << prompts.last().toStdString();

    // "Allt kortið" of a card without lines.
    openPatient().setClosed();
    card->patientClosed();
    cardHooks().prenta.value(QStringLiteral("M_alltkortid"))();
    EXPECT_EQ(prompts.last(), u8("Engar línur í kortinu!"));
    ritvel().setEnvironment(PrintEnvironment());
    setDataModule(nullptr);
}

// The invoice printing runs on every backend testBackends gives, since numbering and posting are
// done by the store.
INSTANTIATE_TEST_SUITE_P(Backends, InvoicePrintWindows, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });
