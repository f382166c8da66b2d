// The invoice document: items collected from small cards and priced by the (fake) insurer over
// HTTPS, the rules with their messages, the document text element by element, its submission, the
// credit note made from a stored copy, and the copies kept on disk.
#include "foundation/dates.h"
#include "insurer/sicredit.h"
#include "insurer/sireikningur.h"
#include "insurer/tests/insurerfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace glimra;
using namespace glimra::test;

namespace {

// Identifiers that flow through the header into the expected document; kDay is the card's day
// number for 5 March 2024, which items must turn back into that QDate.
const QString kPatient = QStringLiteral("0101302989");
const QString kDentist = QStringLiteral("1201603389");
const int kDay = Day_from_qdate(QDate(2024, 3, 5));

// Builds one card line dated kDay, on tooth 16 with surfaces MOC. Bit 3 of state is set and the
// practitioner sits from bit 8 up; later tests clear or add bits to see which lines the collection
// skips.
SI_card_line line(const QString &number, int quantity, int charge, int practitioner = 1)
{
    SI_card_line l;
    l.date = kDay;
    l.quantity = quantity;
    l.charge = charge;
    l.number = number;
    l.text = QStringLiteral("Aðgerð ") + number;
    l.tooth = QStringLiteral("16");
    l.surfaces = QStringLiteral("MOC");
    // With the default practitioner 1 this is 8 | 256; the fixture's width of 3 bits reads the
    // practitioner back as 1.
    l.state = (1u << 3) | (quint32(practitioner) << 8);
    return l;
}

// A header with no re_prof, so documents built from it carry profunarreikningur 1. The names
// contain &, < and > so the expected text can show their escaping.
SI_data_record header()
{
    SI_data_record h;
    h.re_numr = QStringLiteral("1043");
    h.re_dags = QStringLiteral("2024-03-06");
    h.kenn_vs = QStringLiteral("5501692829");
    h.nafn_vs = QStringLiteral("Tannlæknastofan & co");
    h.kenn_er = kDentist;
    h.kenn_tl = kDentist;
    h.nafn_tl = QStringLiteral("Jóna Tannlæknir");
    h.kenn_sj = kPatient;
    h.nafn_sj = QStringLiteral("Þórður <Ægisson>");
    return h;
}

class SiInvoiceTest : public InsurerFixture {
protected:
    // The fake insurer answers every price query with status ELLI at 50 percent unless a test sets
    // another participation.
    void SetUp() override
    {
        InsurerFixture::SetUp();
        FakeSiParticipation p;
        p.stada = QStringLiteral("ELLI");
        p.endurgrhlutfall = 50;
        fake.setDefaultParticipation(p);
    }
    // The three trailing arguments form the collect input: status, percent and the practitioner
    // field width in bits.
    QList<SI_item_record> collect(const QList<SI_card_line> &card, const QString &status = QStringLiteral("ELLI"),
        const QString &percent = QStringLiteral("50%"), int laeknBits = 3)
    {
        // The header is kept in h because collecting writes nolines back into it and later checks
        // read it.
        h = header();
        return SI_collect_lines(h, card, { status, percent, laeknBits });
    }
    SI_data_record h;
    ScriptedPrompts prompts;
};

// Each case is surfaces and fee code in, the insurer's form out. C becomes L, repeats collapse
// (LCL to L), P is dropped past MODBL, codes 320, 215 and 3101 take no surfaces while 310 and 330
// keep them, and empty stays empty.
TEST(SiSurfaces, NormalisedAsTheInsurerTakesThem)
{
    struct Case {
        const char *surfaces, *code, *expected;
    };
    const Case cases[] = {
        { "MOC", "101", "MOL" },
        { "LCL", "101", "L" },
        { "MODBL", "101", "MODBL" },
        { "MODBLP", "101", "MODBL" },
        { "MOD", "101", "MOD" },
        { "MO", "320", "" },
        { "MO", "215", "" },
        { "MO", "310", "MO" },
        { "MO", "330", "MO" },
        { "MO", "3101", "" },
        { "", "101", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            SI_surfaces(QString::fromLatin1(c.surfaces), QString::fromLatin1(c.code)), QString::fromLatin1(c.expected))
            << c.surfaces << " " << c.code;
}

// A quantity of 3 at a charge of 10000 is split into three items of quantity 1, each priced 10000
// / 3 = 3333 with the remainder dropped.
TEST_F(SiInvoiceTest, ALineOfThreeBecomesThreeItemsOfOneEachPricedByTheInsurer)
{
    const QList<SI_item_record> items = collect({ line(QStringLiteral("101"), 3, 10000) });
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(h.nolines, 3);
    for (int i = 0; i < 3; ++i) {
        // inumr counts items from 1 in the order they are made.
        EXPECT_EQ(items[i].inumr, i + 1);
        EXPECT_EQ(items[i].ifjol, 1);
        EXPECT_EQ(items[i].iverd, 3333);
        EXPECT_EQ(items[i].ividm, 3333); // the fake's reference price is the dentist's price
        // Refund at the fake's 50 percent: 3333 * 50 / 100 = 1666.5, kept as 1666.
        EXPECT_EQ(items[i].iupph, 1666);
        EXPECT_EQ(items[i].iegrh, 50);
        EXPECT_EQ(items[i].igjal, QStringLiteral("101"));
        EXPECT_EQ(items[i].iflot, QStringLiteral("MOL"));
        EXPECT_EQ(items[i].idags, QDate(2024, 3, 5));
        EXPECT_EQ(items[i].ident, 1);
    }
    // One query per item; the last query shows the fields sent: the split price, quantity 1, the
    // normalised surfaces and the date at midnight.
    EXPECT_EQ(fake.requests().size(), 3);
    const FakeSiRequest &r = fake.requests().back();
    EXPECT_EQ(r.params.value(QStringLiteral("verdlaeknis")), QStringLiteral("3333"));
    EXPECT_EQ(r.params.value(QStringLiteral("fjoldi")), QStringLiteral("1"));
    EXPECT_EQ(r.params.value(QStringLiteral("flotur")), QStringLiteral("MOL"));
    EXPECT_EQ(r.params.value(QStringLiteral("dagsetning")), QStringLiteral("2024-03-05T00:00:00"));
    // A normal collection shows no prompt.
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(SiInvoiceTest, OrthodonticCodesAreOneItemWithTheirQuantityWhenTheSettingSaysSo)
{
    // With Odontic on, code 850 stays a single item carrying all 12 and the whole charge, and the
    // rules accept it.
    SI_settings().Odontic = true;
    SI_settings().Max_qty = 20;
    const QList<SI_item_record> items = collect({ line(QStringLiteral("850"), 12, 60000) });
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].ifjol, 12);
    EXPECT_EQ(items[0].iverd, 60000);
    EXPECT_EQ(SI_check_lines(h, items), QString());

    // The same line fails once 12 exceeds Max_qty; the collection then returns nothing and the
    // prompt names the limit.
    SI_settings().Max_qty = 9;
    EXPECT_TRUE(collect({ line(QStringLiteral("850"), 12, 60000) }).isEmpty());
    EXPECT_EQ(prompts.last(), QStringLiteral("Mesta magn á línu má vera 9"));
}

// Of four lines only the technician line, with bit 4 set alone, becomes an item.
TEST_F(SiInvoiceTest, OnlyMarkedChargesTakePartAndZeroQuantityCountsAsOne)
{
    SI_card_line unmarked = line(QStringLiteral("102"), 1, 5000);
    // Clearing bit 3 unmarks the line.
    unmarked.state &= ~(1u << 3);
    SI_card_line payment = line(QStringLiteral("PEN"), 1, 5000);
    // Bits 4 and 5 together mark a payment, which is skipped although bit 3 is set.
    payment.state |= 3u << 4;
    SI_card_line discount = line(QString(), 1, 500);
    // Bit 7 marks a discount; it is skipped and has no fee code anyway.
    discount.state |= 1u << 7;
    SI_card_line technician = line(QStringLiteral("701"), 0, 8000);
    technician.state |= 1u << 4;
    technician.state |= 1u << 2; // posted
    // Quantity 0 is taken as 1, so the full 8000 lands on one item, and bit 2 comes out as ibook.
    const QList<SI_item_record> items = collect({ unmarked, payment, discount, technician });
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].igjal, QStringLiteral("701"));
    EXPECT_EQ(items[0].ifjol, 1);
    EXPECT_EQ(items[0].iverd, 8000);
    EXPECT_TRUE(items[0].ibook);
}

// The card registers itself as the source of the lines; with no card open nothing is collected.
TEST_F(SiInvoiceTest, TheOpenCardIsReadThroughItsRegisteredSource)
{
    struct Card : SI_card_source {
        QList<SI_card_line> lines;
        QList<SI_card_line> SI_card_lines() const override { return lines; }
        SI_collect_input SI_card_input() const override
        {
            return { QStringLiteral("SUMS"), QStringLiteral("100%"), 3 };
        }
    } card;
    card.lines << line(QStringLiteral("101"), 2, 9000) << line(QStringLiteral("102"), 1, 5000);
    card.lines[1].state &= ~(1u << 3); // not marked

    h = header();
    // Cleared first so no source left by other code is read; with none, nothing is collected, the
    // prompt asks for a card, and no query is sent.
    SI_set_card_source(nullptr);
    EXPECT_TRUE(SI_collect_lines(h).isEmpty());
    EXPECT_EQ(prompts.last(), QStringLiteral("Enginn sjúklingur er opinn. Opnið kort sjúklings fyrst."));
    EXPECT_TRUE(fake.requests().isEmpty());

    SI_set_card_source(&card);
    const QList<SI_item_record> items = SI_collect_lines(h);
    // Cleared again at once because card is a local that goes out of scope when the test ends.
    SI_set_card_source(nullptr);
    // The 101 line of quantity 2 gives two items of 9000 / 2 = 4500; the unmarked 102 line adds
    // none.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(h.nolines, 2);
    EXPECT_EQ(items[1].igjal, QStringLiteral("101"));
    EXPECT_EQ(items[1].iverd, 4500);
    EXPECT_EQ(items[1].istat, QStringLiteral("SUMS")); // kept through the price query
    EXPECT_EQ(fake.requests().size(), 2);
}

// Twelve lines of quantity 9 would make 108 items; the collection stops at 100, numbers the last
// 100, and prompts with the limit.
TEST_F(SiInvoiceTest, AHundredItemsAtMost)
{
    QList<SI_card_line> card;
    for (int i = 0; i < 12; ++i)
        card << line(QStringLiteral("101"), 9, 9000);
    // A longer timeout for the hundred price queries this test makes.
    SI_settings().Timeout = 10000;
    const QList<SI_item_record> items = collect(card);
    EXPECT_EQ(items.size(), 100);
    EXPECT_EQ(h.nolines, 100);
    EXPECT_EQ(items.back().inumr, 100);
    EXPECT_EQ(prompts.last(), QStringLiteral("Of margar línur á SÍ-reikningi.  Hámarkið er 100"));
}

TEST_F(SiInvoiceTest, APriceQueryThatFailsStopsTheCollectionKeepingTheItem)
{
    // Behaviours are queued: the first query is answered normally, the second with a fault
    // carrying the insurer's message.
    fake.pushBehaviour(FakeSiBehaviour::of(FakeSiBehaviour::Normal));
    fake.pushBehaviour(FakeSiBehaviour::fault(QStringLiteral("Gjaldliður óþekktur")));
    const QList<SI_item_record> items = collect({ line(QStringLiteral("101"), 1, 4000),
        line(QStringLiteral("999"), 1, 2000), line(QStringLiteral("102"), 1, 100) });
    // The failed item is still returned, and the third line is never queried, so two items and two
    // requests.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].igjal, QStringLiteral("999"));
    EXPECT_EQ(items[1].iverd, 2000);
    // 2000 at the collection's 50 percent gives 1000, kept since the insurer sent no price.
    EXPECT_EQ(items[1].iupph, 1000); // the values of the collection, not the insurer's
    // The prompt joins the fee code and the fault text with two CRLF pairs.
    EXPECT_EQ(prompts.last(),
        QStringLiteral("Ekki tókst að sækja upplýsingar um verð gjaldliðs 999:\r\n\r\nGjaldliður óþekktur"));
    EXPECT_EQ(fake.requests().size(), 2);
}

// The fake answers BARN at 75 percent with a payment of 10, and gives code 008 a reference price
// of 2500.
TEST_F(SiInvoiceTest, StatusSumsSurvivesOthersAreReplacedAndCode008IsPaidInFull)
{
    FakeSiParticipation p;
    p.stada = QStringLiteral("BARN");
    p.endurgrhlutfall = 75;
    p.payment = 10;
    fake.setDefaultParticipation(p);
    fake.setFeeReference(QStringLiteral("008"), 2500);

    QList<SI_item_record> items = collect(
        { line(QStringLiteral("008"), 1, 3000), line(QStringLiteral("101"), 1, 3000) }, QStringLiteral("ELLI"));
    ASSERT_EQ(items.size(), 2);
    // ELLI from the card is replaced by the insurer's BARN.
    EXPECT_EQ(items[0].istat, QStringLiteral("BARN"));
    EXPECT_EQ(items[0].ividm, 2500);
    // Code 008 is refunded its whole reference price, 2500, rather than a share of it.
    EXPECT_EQ(items[0].iupph, 2500);
    // Other codes are refunded the fake's payment of 10, with the fake's 75 percent recorded
    // beside it.
    EXPECT_EQ(items[1].iupph, 10);
    EXPECT_EQ(items[1].iegrh, 75);

    // A card status of SUMS is kept whatever the insurer answers.
    items = collect({ line(QStringLiteral("101"), 1, 3000) }, QStringLiteral("SUMS"), QStringLiteral("100%"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].istat, QStringLiteral("SUMS"));
}

// Practitioner 13 is stored from bit 8 upward; the width passed to collect decides how many of its
// bits are read.
TEST_F(SiInvoiceTest, ThePractitionerFieldFollowsItsWidth)
{
    SI_card_line l = line(QStringLiteral("101"), 1, 1000, 13); // 0b01101
    // Three bits keep 0b101 = 5; five bits keep all of 0b01101 = 13.
    EXPECT_EQ(collect({ l }, QStringLiteral("ELLI"), QStringLiteral("50%"), 3).value(0).ident, 5);
    EXPECT_EQ(collect({ l }, QStringLiteral("ELLI"), QStringLiteral("50%"), 5).value(0).ident, 13);
}

TEST(SiCheckLines, TheFirstBrokenRuleGivesTheMessage)
{
    // Builds an item from dentist, fee code and quantity alone, which are the only fields these
    // rules look at.
    auto item = [](int dentist, const char *code, int quantity) {
        SI_item_record i;
        i.ident = dentist;
        i.igjal = QString::fromLatin1(code);
        i.ifjol = quantity;
        return i;
    };
    struct Case {
        QList<SI_item_record> items;
        const char *message;
    };
    // Code 801 may have a quantity above 1 but 701 may not. Mixed dentists and an empty code are
    // refused, and an empty list passes. In the sixth case the missing code is reported although
    // the quantity and the dentist are also off.
    const Case cases[] = {
        { { item(1, "101", 1), item(1, "102", 1) }, "" },
        { { item(1, "801", 2) }, "" },
        { { item(1, "701", 2) }, "Allar línurnar verða að vera með magn = 1" },
        { { item(1, "101", 1), item(2, "102", 1) }, "Allar línurnar verða að vera merktar sama tannlækni!" },
        { { item(1, "101", 1), item(1, "", 1) }, "Gjaldlið vantar!" },
        { { item(1, "", 3), item(2, "101", 1) }, "Gjaldlið vantar!" },
        { {}, "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SI_check_lines(SI_data_record {}, c.items), QString::fromUtf8(c.message)) << c.message;
}

// Two items whose fields are all set, for the expected document; the second has negative reference
// and refund, price 0, and no tooth or surfaces, so its elements come out empty.
QList<SI_item_record> twoItems()
{
    SI_item_record a;
    a.inumr = 1;
    a.idags = QDate(2024, 3, 5);
    a.igjal = QStringLiteral("101");
    a.igjah = QStringLiteral("Skoðun");
    a.ifjol = 1;
    a.itonn = QStringLiteral("16");
    a.iflot = QStringLiteral("MOL");
    a.istat = QStringLiteral("ELLI");
    a.iegrh = 50;
    a.ividm = 4000;
    a.iupph = 2000;
    a.iverd = 4500;
    SI_item_record b = a;
    b.inumr = 2;
    b.igjal = QStringLiteral("008");
    b.igjah = QStringLiteral("Röntgen");
    b.itonn.clear();
    b.iflot.clear();
    b.ividm = -2500;
    b.iupph = -2500;
    b.iverd = 0;
    return { a, b };
}

// The expected document for header() and twoItems(): CRLF line ends, two-space indents, &, < and >
// escaped, empty values written as self-closing elements, and items in the order given.
const char *kInvoice = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<TLK_reikningur xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\r\n"
                       "  <numer_reiknings>1043</numer_reiknings>\r\n"
                       "  <kennitala_vinnustadar>5501692829</kennitala_vinnustadar>\r\n"
                       "  <heiti_vinnustadar>Tannlæknastofan &amp; co</heiti_vinnustadar>\r\n"
                       "  <kennitala_eiganda_reiknings>1201603389</kennitala_eiganda_reiknings>\r\n"
                       "  <heiti_eiganda_reiknings/>\r\n"
                       "  <kennitala_tannlaeknis>1201603389</kennitala_tannlaeknis>\r\n"
                       "  <heiti_tannlaeknis>Jóna Tannlæknir</heiti_tannlaeknis>\r\n"
                       "  <kennitala_sjuklings>0101302989</kennitala_sjuklings>\r\n"
                       "  <nafn_sjuklings>Þórður &lt;Ægisson&gt;</nafn_sjuklings>\r\n"
                       "  <dags_reiknings>2024-03-06</dags_reiknings>\r\n"
                       "  <profunarreikningur>1</profunarreikningur>\r\n"
                       "  <gjaldlidafaerslur>\r\n"
                       "    <gjaldlidafaersla>\r\n"
                       "      <numer_gjaldlidafaerslu>1</numer_gjaldlidafaerslu>\r\n"
                       "      <dags_verks>2024-03-05</dags_verks>\r\n"
                       "      <adgerdarnumer/>\r\n"
                       "      <gjaldlidur>101</gjaldlidur>\r\n"
                       "      <heiti_gjaldlidar>Skoðun</heiti_gjaldlidar>\r\n"
                       "      <fjoldi>1</fjoldi>\r\n"
                       "      <svaedi>16</svaedi>\r\n"
                       "      <flotur>MOL</flotur>\r\n"
                       "      <stada_sjuklings_kodi>ELLI</stada_sjuklings_kodi>\r\n"
                       "      <endurgreidsluhlutfall_si>50</endurgreidsluhlutfall_si>\r\n"
                       "      <gjaldskrarverd_si>4000</gjaldskrarverd_si>\r\n"
                       "      <endurgreidsla_si>2000</endurgreidsla_si>\r\n"
                       "      <verd_laeknis>4500</verd_laeknis>\r\n"
                       "    </gjaldlidafaersla>\r\n"
                       "    <gjaldlidafaersla>\r\n"
                       "      <numer_gjaldlidafaerslu>2</numer_gjaldlidafaerslu>\r\n"
                       "      <dags_verks>2024-03-05</dags_verks>\r\n"
                       "      <adgerdarnumer/>\r\n"
                       "      <gjaldlidur>008</gjaldlidur>\r\n"
                       "      <heiti_gjaldlidar>Röntgen</heiti_gjaldlidar>\r\n"
                       "      <fjoldi>1</fjoldi>\r\n"
                       "      <svaedi/>\r\n"
                       "      <flotur/>\r\n"
                       "      <stada_sjuklings_kodi>ELLI</stada_sjuklings_kodi>\r\n"
                       "      <endurgreidsluhlutfall_si>50</endurgreidsluhlutfall_si>\r\n"
                       "      <gjaldskrarverd_si>-2500</gjaldskrarverd_si>\r\n"
                       "      <endurgreidsla_si>-2500</endurgreidsla_si>\r\n"
                       "      <verd_laeknis>0</verd_laeknis>\r\n"
                       "    </gjaldlidafaersla>\r\n"
                       "  </gjaldlidafaerslur>\r\n"
                       "</TLK_reikningur>";

TEST_F(SiInvoiceTest, TheDocumentElementByElement)
{
    // With SIverd on, verd_laeknis carries the dentist's price iverd (4500 and 0).
    SI_settings().SIverd = true;
    EXPECT_EQ(SI_build_invoice(header(), twoItems()), QString::fromUtf8(kInvoice));
    // The insurer's price instead of the dentist's.
    SI_settings().SIverd = false;
    const QString insurerPrice = SI_build_invoice(header(), twoItems());
    EXPECT_TRUE(insurerPrice.contains(QStringLiteral("<verd_laeknis>4000</verd_laeknis>")));
    EXPECT_TRUE(insurerPrice.contains(QStringLiteral("<verd_laeknis>-2500</verd_laeknis>")));
}

// A collected card is checked, built and sent first as a trial, then for real.
TEST_F(SiInvoiceTest, TrialThenRealSubmissionOfACollectedCard)
{
    h = header();
    const QList<SI_item_record> items = SI_collect_lines(
        h, { line(QStringLiteral("101"), 2, 9000) }, { QStringLiteral("ELLI"), QStringLiteral("50%"), 3 });
    ASSERT_EQ(items.size(), 2);
    ASSERT_EQ(SI_check_lines(h, items), QString());

    QString xml = SI_build_invoice(h, items);
    QString error;
    // profunarreikningur is 1 because the header has no re_prof; the service answers with its
    // trial notice in error and stores nothing.
    SI_send_invoice(h, xml, &error);
    EXPECT_TRUE(error.contains(FakeSiService::trialNotice())) << error.toStdString();
    EXPECT_TRUE(fake.storedDocuments().isEmpty());

    // Turning the flag to 0 in the text is enough for the same document to be stored.
    xml.replace(QStringLiteral("<profunarreikningur>1</"), QStringLiteral("<profunarreikningur>0</"));
    EXPECT_EQ(SI_send_invoice(h, xml, &error), 1);
    // On success the header gets the document number the service gave out, a nonempty sinumer and
    // a sirtime of zero or more.
    EXPECT_EQ(h.siskjal, QString::number(fake.nextDocumentNumber() - 1));
    EXPECT_FALSE(h.sinumer.isEmpty());
    EXPECT_GE(h.sirtime, 0);
    EXPECT_EQ(fake.storedDocuments().value(h.siskjal.toInt()), xml);
}

// ---- Copies on disk ----------------------------------------------------------------------------

TEST(SiSaveCopy, WrittenWholeNeverOverwrittenWithTheMessagesOfThePart)
{
    // The clock is fixed so a copy saved without a number gets a known timestamp name.
    FakeClock clock(QDateTime(QDate(2024, 3, 6), QTime(14, 5, 9, 7)));
    QTemporaryDir dir;
    const QString text = QStringLiteral("<a>Þórður</a>");
    QString error;
    // The copy is named SI_reikn_ followed by the number and .xml.
    ASSERT_TRUE(SI_save_copy(text, dir.path(), QStringLiteral("500001"), &error)) << error.toStdString();
    const QString path = dir.path() + QStringLiteral("/SI_reikn_500001.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text.toUtf8()); // UTF-8, no byte-order mark
    f.close();

    // A second copy under the same number is refused with the path in native separators, and the
    // first file is left as it was.
    EXPECT_FALSE(SI_save_copy(QStringLiteral("annað"), dir.path(), QStringLiteral("500001"), &error));
    EXPECT_EQ(error, QStringLiteral("Skráin er til fyrir: ") + QDir::toNativeSeparators(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text.toUtf8());

    // An empty number names the copy from the clock, 2024-03-06 14:05:09.007 giving
    // 20240306140509007; a trailing slash on the directory is accepted.
    ASSERT_TRUE(SI_save_copy(text, dir.path() + QLatin1Char('/'), QString(), &error));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/SI_reikn_20240306140509007.xml")));
    // Only the two copies: no temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    // A missing directory is refused, and the message shows the path as it was passed.
    EXPECT_FALSE(SI_save_copy(text, dir.path() + QStringLiteral("/engin"), QStringLiteral("1"), &error));
    EXPECT_EQ(error, QStringLiteral("Slóðin finnst ekki: ") + dir.path() + QStringLiteral("/engin"));
    // A number that climbs out of the directory is refused, and no file appears in the parent.
    EXPECT_FALSE(SI_save_copy(text, dir.path(), QStringLiteral("../1"), &error));
    EXPECT_FALSE(QFile::exists(QFileInfo(dir.path()).dir().filePath(QStringLiteral("SI_reikn_1.xml"))));
}

// The lookup reads the copies in SIpath and picks the one whose numer_reiknings matches.
TEST_F(SiInvoiceTest, TheStoredCopyOfAnInvoiceNumberIsFound)
{
    QTemporaryDir dir;
    SI_settings().SIpath = dir.path();
    QString error;
    ASSERT_TRUE(SI_save_copy(
        QStringLiteral("<numer_reiknings>1042</numer_reiknings>"), dir.path(), QStringLiteral("500001"), &error));
    ASSERT_TRUE(SI_save_copy(
        QStringLiteral("<numer_reiknings>1043</numer_reiknings>"), dir.path(), QStringLiteral("500002"), &error));
    EXPECT_EQ(SI_find_invoice_file(QStringLiteral("1043")),
        QDir(dir.path()).absoluteFilePath(QStringLiteral("SI_reikn_500002.xml")));
    // The number must match whole: 104 does not find 1043 and gives the placeholder text instead
    // of a path.
    EXPECT_EQ(SI_find_invoice_file(QStringLiteral("104")), QStringLiteral("(Veldu skjal)"));
    // With no SIpath set the same placeholder comes back even though the copy exists.
    SI_settings().SIpath.clear();
    EXPECT_EQ(SI_find_invoice_file(QStringLiteral("1043")), QStringLiteral("(Veldu skjal)"));
}

// ---- Credit notes ----------------------------------------------------------------------------

TEST_F(SiInvoiceTest, ACreditNoteFromTheStoredInvoice)
{
    QTemporaryDir dir;
    SI_data_record h = header();
    // re_prof 0 makes the stored invoice a real one, and the credit note keeps that flag.
    h.re_prof = QStringLiteral("0");
    QString error;
    ASSERT_TRUE(SI_save_copy(SI_build_invoice(h, twoItems()), dir.path(), QStringLiteral("500001"), &error));
    const QString path = dir.path() + QStringLiteral("/SI_reikn_500001.xml");

    // The stored invoice 1043 is credited as 1050 with reference 500001. The new number replaces
    // the old, and tilvisun_bakfaerslu follows it directly.
    const QString credit
        = SI_make_credit(path, QStringLiteral("1043"), QStringLiteral("1050"), QStringLiteral("500001"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QString expected = QString::fromUtf8(kInvoice);
    expected.replace(QStringLiteral("<profunarreikningur>1<"), QStringLiteral("<profunarreikningur>0<"));
    expected.replace(QStringLiteral("  <numer_reiknings>1043</numer_reiknings>\r\n"),
        QStringLiteral(
            "  <numer_reiknings>1050</numer_reiknings>\r\n  <tilvisun_bakfaerslu>500001</tilvisun_bakfaerslu>\r\n"));
    // Every fjoldi, gjaldskrarverd_si, endurgreidsla_si and verd_laeknis changes sign. A zero
    // becomes -0, and negatives lose their minus, as -2500 turns into 2500.
    expected.replace(QStringLiteral("<fjoldi>1<"), QStringLiteral("<fjoldi>-1<"));
    expected.replace(QStringLiteral("<gjaldskrarverd_si>4000<"), QStringLiteral("<gjaldskrarverd_si>-4000<"));
    expected.replace(QStringLiteral("<endurgreidsla_si>2000<"), QStringLiteral("<endurgreidsla_si>-2000<"));
    expected.replace(QStringLiteral("<verd_laeknis>4500<"), QStringLiteral("<verd_laeknis>-4500<"));
    expected.replace(QStringLiteral("<verd_laeknis>0<"), QStringLiteral("<verd_laeknis>-0<"));
    expected.replace(QStringLiteral("<gjaldskrarverd_si>-2500<"), QStringLiteral("<gjaldskrarverd_si>2500<"));
    expected.replace(QStringLiteral("<endurgreidsla_si>-2500<"), QStringLiteral("<endurgreidsla_si>2500<"));
    EXPECT_EQ(credit, expected);

    // A credit note credited in turn gets its values back.
    ASSERT_TRUE(SI_save_copy(credit, dir.path(), QStringLiteral("500002"), &error));
    const QString back = SI_make_credit(dir.path() + QStringLiteral("/SI_reikn_500002.xml"), QStringLiteral("1050"),
        QStringLiteral("1051"), QStringLiteral("500002"), &error);
    EXPECT_TRUE(back.contains(QStringLiteral("<fjoldi>1</fjoldi>")));
    EXPECT_TRUE(back.contains(QStringLiteral("<gjaldskrarverd_si>4000</gjaldskrarverd_si>")));
    EXPECT_TRUE(back.contains(QStringLiteral("<gjaldskrarverd_si>-2500</gjaldskrarverd_si>")));
    EXPECT_FALSE(back.contains(QStringLiteral("--")));
}

// The invoice is sent, its stored copy is saved under the document number it got, and the credit
// note made from that copy is sent too.
TEST_F(SiInvoiceTest, ACreditNoteIsAcceptedByTheServiceAfterItsInvoice)
{
    h = header();
    h.re_prof = QStringLiteral("0");
    QString error;
    ASSERT_EQ(SI_send_invoice(h, SI_build_invoice(h, twoItems()), &error), 1) << error.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(SI_save_copy(fake.storedDocuments().first(), dir.path(), h.siskjal, &error));
    const QString credit
        = SI_make_credit(dir.path() + QStringLiteral("/SI_reikn_") + h.siskjal + QStringLiteral(".xml"),
            QStringLiteral("1043"), QStringLiteral("1050"), h.siskjal, &error);
    // A fresh header for the reply, since the credit note carries its own numbers in its text.
    SI_data_record answer;
    EXPECT_EQ(SI_send_invoice(answer, credit, &error), 1) << error.toStdString();
    // Both the invoice and its credit note end up stored.
    EXPECT_EQ(fake.storedDocuments().size(), 2);
}

TEST(SiMakeCredit, RefusalsWithTheirMessages)
{
    QTemporaryDir dir;
    QString error;
    const QString missing = dir.path() + QStringLiteral("/SI_reikn_1.xml");
    // A missing file gives an empty result and names the file in native separators.
    EXPECT_TRUE(
        SI_make_credit(missing, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("SÍ-reikningur finnst ekki: ") + QDir::toNativeSeparators(missing));

    const QString empty = dir.path() + QStringLiteral("/SI_reikn_2.xml");
    // The file is created with nothing written, so it exists but is empty.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_TRUE(SI_make_credit(empty, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("Skjal með SÍ-reikningi er tómt!"));

    const QString other = dir.path() + QStringLiteral("/SI_reikn_3.xml");
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<numer_reiknings>77</numer_reiknings>");
    f.close();
    // The file holds invoice 77, and 7 is refused: the number must match whole, not as part of a
    // longer one.
    EXPECT_TRUE(SI_make_credit(other, QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("3"), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("Skjalið inniheldur ekki reikning númer 7"));
}

} // namespace
