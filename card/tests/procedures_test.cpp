/*
 * Checks the register's price and rate rules without a store. reiknaVerd picks a fee class's
 * price, text and refund details, either from a procedure's own columns or from an insurer row.
 * endurgreidslaBarna decides full children's refund from dated age rows. The rate-change functions
 * parse a percent and unit, round prices and rewrite or copy register columns. lesaGrunn reads a
 * base price list, adgerdaskraSidur lays out fixed-width printed pages, and kronurUrTexta reads
 * whole krónur from price text. All inputs are built in memory, so each expected number can be
 * traced by hand.
 */
#include "card/procedures.h"

#include <gtest/gtest.h>

using namespace glimra;

namespace {

// fylling builds one procedure with a different value in every fee column (18500, 16000, 15000,
// radherra 14200), so each test can tell which column a result came from.
Adgerd fylling()
{
    Adgerd a;
    a.num = QStringLiteral("2102");
    a.description = QStringLiteral("Plastfylling, tveir fletir");
    // The third argument is the examination flag that later surfaces as v.skodun; the list sets
    // specialties 0 and 5, which the surcharge test matches against practitioner bits 0x01 and
    // 0x20.
    a.flags = adgerdFlags(TegundTannlaekna, false, true, { true, false, false, false, false, true });
    a.effect = 258;
    a.fee0 = 18500;
    a.fee1 = 16000;
    a.fee2 = 15000;
    a.radherra = 14200;
    a.trnum = QStringLiteral("2102");
    return a;
}

// siRod builds an insurer row for 2102 with its price and percent as text, so tests can feed
// empty, zero, comma-decimal and unreadable prices.
SiTaxtaRod siRod(const QString &verd, const QString &sf = QStringLiteral("15"))
{
    return { QStringLiteral("2102"), QStringLiteral("Plastfylling 2 fletir SÍ"), verd, sf,
        QStringLiteral("Hámark 2 á ári") };
}

} // namespace

TEST(ProcedurePrice, EachFeeClass)
{
    const Adgerd a = fylling();
    // class 0 and 2 take their own columns; 1 and 3 the insurer's tables
    AdgerdVerd v = reiknaVerd(a, GjaldAlmennt, 0, std::nullopt);
    EXPECT_EQ(v.verd, 18500);
    EXPECT_EQ(v.texti, a.description);
    EXPECT_EQ(v.effect, 258);
    EXPECT_TRUE(v.skodun);
    EXPECT_EQ(v.radherra, 14200);
    EXPECT_TRUE(v.skilabod.isEmpty());

    v = reiknaVerd(a, GjaldSerkjor, 0, siRod(QStringLiteral("99")));
    EXPECT_EQ(v.verd, 15000); // the insurer row is not asked for class 2
    EXPECT_FALSE(v.sfProsenta);

    // Class 1 takes price, text, percent and note from the row: price "16400" gives 16400 and sf
    // "15" gives sfProsenta 15.
    v = reiknaVerd(a, GjaldSiAlmennt, 0, siRod(QStringLiteral("16400")));
    EXPECT_EQ(v.verd, 16400);
    EXPECT_EQ(v.texti, QStringLiteral("Plastfylling 2 fletir SÍ"));
    ASSERT_TRUE(v.sfProsenta);
    EXPECT_EQ(*v.sfProsenta, 15);
    EXPECT_EQ(v.skyring, QStringLiteral("Hámark 2 á ári"));
    EXPECT_TRUE(v.skilabod.isEmpty());

    // A comma-decimal row price "12900,00" still comes out as whole krónur 12900.
    v = reiknaVerd(a, GjaldSiBarna, 0, siRod(QStringLiteral("12900,00")));
    EXPECT_EQ(v.verd, 12900);
    EXPECT_TRUE(v.skilabod.isEmpty());
}

TEST(ProcedurePrice, MessagesOfTheInsurerTables)
{
    const Adgerd a = fylling();
    const QString tilgreina = QString::fromUtf8("Tilgreina þarf verð fyrir þennan gjaldlið.");
    const QString ekkiBarna
        = QString::fromUtf8("Þessi aðgerðarliður er ekki í 100% endurgreiðslu hjá SÍ.\r\n"
                            "Veldu annan lið eða búðu til sérstakan reikning fyrir gjaldliði utan samnings.");
    // Each case pairs a class and an optional row with the expected price and message; what goes
    // to SCOPED_TRACE so a failure names its case.
    const struct {
        int cls;
        std::optional<SiTaxtaRod> row;
        qint32 price;
        QString message;
        const char *what;
    } cases[] = {
        { GjaldSiAlmennt, std::nullopt, 0, tilgreina, "class 1, not in the elderly table" },
        { GjaldSiAlmennt, siRod(QStringLiteral("0")), 0, tilgreina, "class 1, price 0" },
        { GjaldSiAlmennt, siRod(QStringLiteral("")), 0, tilgreina, "class 1, no price" },
        { GjaldSiAlmennt, siRod(QStringLiteral("abc")), 0, tilgreina, "class 1, unreadable price" },
        { GjaldSiBarna, std::nullopt, 0, ekkiBarna, "class 3, not in the children's table" },
        { GjaldSiBarna, siRod(QStringLiteral("0")), 0, QString(), "class 3, found with price 0" },
    };
    // Class 1 refuses a missing row and a missing, zero or unreadable price, all with the same
    // message. Class 3 complains only when the row itself is absent; a found row priced 0 gives 0
    // silently.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const AdgerdVerd v = reiknaVerd(a, c.cls, 0, c.row);
        EXPECT_EQ(v.verd, c.price);
        EXPECT_EQ(v.skilabod, c.message);
    }
    // fee class 3 never falls back on fee0 - fee2, and without the row keeps the description
    const AdgerdVerd v = reiknaVerd(a, GjaldSiBarna, 0, std::nullopt);
    EXPECT_EQ(v.texti, a.description);
    EXPECT_FALSE(v.sfProsenta);
}

TEST(ProcedurePrice, SurchargeAllowedByPractitionerOnesSpecialties)
{
    const Adgerd a = fylling(); // allows A (fillings) and F (children)
    // alagLeyft holds only when the practitioner's bits share a bit with the procedure's
    // specialties. 0 shares none, 0x01 and 0x20 match A and F, and the other four bits together
    // match neither.
    EXPECT_FALSE(reiknaVerd(a, 0, 0, std::nullopt).alagLeyft);
    EXPECT_TRUE(reiknaVerd(a, 0, 0x01, std::nullopt).alagLeyft);
    EXPECT_TRUE(reiknaVerd(a, 0, 0x20, std::nullopt).alagLeyft);
    EXPECT_FALSE(reiknaVerd(a, 0, 0x02 | 0x04 | 0x08 | 0x10, std::nullopt).alagLeyft);
}

TEST(ProcedurePrice, FlagsOfTheMaintenanceWindow)
{
    // The expected values show the examination flag as 8 and specialty index 1 landing at 0x200,
    // so specialty i sits at flag bit 8 + i. Kind 3 with nothing else set encodes to 0.
    EXPECT_EQ(adgerdFlags(TegundKostnadur, true, true, { false, true, false, false, false, false }), 2 + 4 + 8 + 0x200);
    EXPECT_EQ(adgerdFlags(3, false, false, {}), 0);
    Adgerd a;
    a.flags = adgerdFlags(TegundTannsmida, false, false, { false, false, false, false, true, false });
    EXPECT_EQ(a.tegund(), TegundTannsmida);
    // serfr(i) reads one specialty, and serfrBitar returns all of them shifted down to bit i, so
    // specialty 4 reads back as 0x10.
    EXPECT_TRUE(a.serfr(4));
    EXPECT_FALSE(a.serfr(3));
    EXPECT_EQ(a.serfrBitar(), 0x10u);
    a.flags = 3; // a damaged row: never a payment line on the card
    // flags 3 would decode to kind 3, which reiknaVerd reports as TegundTannlaekna.
    EXPECT_EQ(reiknaVerd(a, 0, 0, std::nullopt).tegund, TegundTannlaekna);
}

TEST(ChildrensRefund, FullRefundRule)
{
    const double day = 45337; // 15 Feb 2024
    // For each age, the row in force is the one with the latest from-day not after the given day;
    // a missing from-day counts as the earliest. Refund is full only when that row's percent is
    // 100, and a missing percent never counts.
    const QList<AldurBarnaRod> rows = {
        { 8, 100.0, 41640.0 }, // in force since 2014
        { 15, 75.0, 41640.0 }, // 75 %
        { 16, 100.0, 45400.0 }, // only from a later day
        { 10, 100.0, 41640.0 }, { 10, 90.0, 45292.0 }, // replaced by a later row
        { 11, std::nullopt, 41640.0 }, // unreadable percent
        { 12, 100.0, std::nullopt }, // no date: holds from the start
    };
    EXPECT_TRUE(endurgreidslaBarna(rows, 8, day));
    EXPECT_FALSE(endurgreidslaBarna(rows, 9, day)); // no row for the age
    EXPECT_FALSE(endurgreidslaBarna(rows, 15, day)); // 75 %
    EXPECT_FALSE(endurgreidslaBarna(rows, 16, day)); // dated after the day
    // A fraction past 45400 puts the day after the row's start, so the row now applies.
    EXPECT_TRUE(endurgreidslaBarna(rows, 16, 45400.5));
    EXPECT_FALSE(endurgreidslaBarna(rows, 10, day)); // the later 90 % row applies
    EXPECT_TRUE(endurgreidslaBarna(rows, 10, 45000)); // before it, the 100 % row
    EXPECT_FALSE(endurgreidslaBarna(rows, 11, day));
    EXPECT_TRUE(endurgreidslaBarna(rows, 12, day));
    // With an empty table no age gets a full refund.
    EXPECT_FALSE(endurgreidslaBarna({}, 8, day));
}

TEST(RateChange, RoundingExamples)
{
    QString err;
    // lesaTaxtabreytingu takes percent and rounding unit as typed text plus raise or lower; it
    // returns nullopt and sets err when either field cannot be read.
    const std::optional<Taxtabreyting> raise10 = lesaTaxtabreytingu("10", "5", true, &err);
    ASSERT_TRUE(raise10);
    // The new price x splits into a multiple q of the unit and a remainder r. It rounds up only
    // when r exceeds half the unit, so a remainder of exactly half rounds down.
    const struct {
        qint32 price;
        qint32 expected;
    } cases[] = {
        { 1234, 1355 }, // x = 1357.4, r = 2.4
        { 1236, 1360 }, // x = 1359.6, r = 4.6
        { 1225, 1345 }, // x = 1347.5, r = 2.5: a tie rounds down
        { 0, 0 }, { 5, 5 }, // 5.5 → q 5, r 0.5
    };
    for (const auto &c : cases)
        EXPECT_EQ(namundaVerd(c.price, *raise10), c.expected) << c.price;

    // lowering, decimal percent with a comma, other units
    const auto lower = lesaTaxtabreytingu(QStringLiteral("2,5"), QStringLiteral("10"), false, &err);
    ASSERT_TRUE(lower);
    EXPECT_EQ(namundaVerd(10000, *lower), 9750); // 9750 exactly
    EXPECT_EQ(namundaVerd(10200, *lower), 9940); // 9945: tie, down
    const auto one = lesaTaxtabreytingu(QStringLiteral("3.3"), QStringLiteral("1"), true, &err);
    ASSERT_TRUE(one);
    EXPECT_EQ(namundaVerd(1000, *one), 1033);
    // 1015 × 1.033 = 1048.495; with unit 1 the remainder 0.495 is under half, so the price rounds
    // down.
    EXPECT_EQ(namundaVerd(1015, *one), 1048); // 1048.495
    // namunda takes a price in ten-thousandths and a factor where 1000000 is one (1100000 raises
    // by 10 %); a unit of 0 yields no price.
    EXPECT_EQ(namunda(1000 * 10000, 1000000, 0), std::nullopt);
}

TEST(RateChange, FieldsThatAreNotNumbers)
{
    // A percent must be a bare number without words or a % sign, and the unit a positive whole
    // number. A lowering may not exceed 100 %. Each failure sets its own message constant.
    const struct {
        const char *pros;
        const char *unit;
        bool raise;
        const char *message;
    } cases[] = {
        { "", "5", true, kOlaeslegProsenta },
        { "tíu", "5", true, kOlaeslegProsenta },
        { "10%", "5", true, kOlaeslegProsenta },
        { "10", "0", true, kOlaeslegEining },
        { "10", "", true, kOlaeslegEining },
        { "10", "2,5", true, kOlaeslegEining },
        { "10", "-5", true, kOlaeslegEining },
        { "150", "5", false, kOfMikilLaekkun },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pros) + " / " + c.unit);
        QString err;
        EXPECT_FALSE(lesaTaxtabreytingu(QString::fromUtf8(c.pros), QString::fromUtf8(c.unit), c.raise, &err));
        EXPECT_EQ(err, QString::fromUtf8(c.message));
    }
    QString err;
    // Lowering by exactly 100 % is still accepted; only values above it are refused.
    EXPECT_TRUE(lesaTaxtabreytingu(QStringLiteral("100"), QStringLiteral("5"), false, &err));
}

TEST(RateChange, ColumnsOfTheRegister)
{
    // b has fee0 0 and c has fee1 0, so the column change and the copies below show how zero
    // prices are treated.
    Adgerd a = fylling(), b = fylling(), c = fylling();
    b.num = "0101";
    b.fee0 = 0;
    b.fee1 = 7000;
    c.num = "9999";
    c.fee0 = 1234;
    c.fee1 = 0;
    QList<Adgerd> rows { a, b, c };

    QString err;
    int n = -1;
    // breytaDalki rounds one column in every row. A zero price stays zero but still counts in n,
    // so n is 3 for three rows. 18500 raised 10 % gives 20350, and 1234 gives 1355 as in the
    // rounding cases.
    ASSERT_TRUE(breytaDalki(rows, 0, *lesaTaxtabreytingu("10", "5", true, &err), &n, &err));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(rows[0].fee0, 20350);
    EXPECT_EQ(rows[1].fee0, 0);
    EXPECT_EQ(rows[2].fee0, 1355);
    EXPECT_EQ(rows[2].fee1, 0); // other columns untouched

    // "TR eins og Almennt": a row whose general price is 0 keeps its own
    EXPECT_EQ(afritaDalk(rows, 1, 0), 2);
    EXPECT_EQ(rows[0].fee1, 20350);
    EXPECT_EQ(rows[1].fee1, 7000);
    EXPECT_EQ(rows[2].fee1, 1355);
    // "Almennt eins og Ráðherra"
    EXPECT_EQ(afritaDalk(rows, 0, 3), 3);
    EXPECT_EQ(rows[1].fee0, 14200);

    // a price that would not fit leaves every row as it was
    QList<Adgerd> big { a };
    // 2000000000 raised 50 % is 3000000000, past the qint32 range. breytaDalki fails with
    // kOfHattVerd, and the list still equals the copy taken before.
    big[0].fee2 = 2000000000;
    const QList<Adgerd> before = big;
    EXPECT_FALSE(breytaDalki(big, 2, *lesaTaxtabreytingu("50", "5", true, &err), &n, &err));
    EXPECT_EQ(big, before);
    EXPECT_EQ(err, QString::fromUtf8(kOfHattVerd));
    // uppfaerslaLokid builds the completion message around the count, with CR LF line breaks.
    EXPECT_EQ(uppfaerslaLokid(3), QString::fromUtf8("Uppfærslu lokið!\r\n\r\nAlls voru 3 færslur uppfærðar."));
}

TEST(RateChange, BaseList)
{
    // The list mixes a comment line, space and tab separators, comma and point decimals, a blank
    // line, a line without a price, and trailing spaces with a bare LF ending.
    const QString text = QStringLiteral("# Grunnverð SÍ\r\n"
                                        "0101 4520\r\n"
                                        "0102\t3100,50\r\n"
                                        "0103 0.01\r\n"
                                        "\r\n"
                                        "0104 verð vantar\r\n"
                                        "0105   12000.25  \n");
    const GrunnSkra g = lesaGrunn(text);
    // Three priced lines are kept, 0101, 0102 and 0105, and one other line counts as unreadable;
    // the comment and blank lines count neither way.
    ASSERT_EQ(g.linur.size(), 3);
    EXPECT_EQ(g.linur[0].num, QStringLiteral("0101"));
    // verd4 holds the price times 10000: 4520 becomes 45200000 and 3100,50 becomes 31005000.
    EXPECT_EQ(g.linur[0].verd4, 45200000);
    EXPECT_EQ(g.linur[1].num, QStringLiteral("0102"));
    EXPECT_EQ(g.linur[1].verd4, 31005000);
    EXPECT_EQ(g.linur[2].verd4, 120002500);
    EXPECT_EQ(g.olaesilegar, 1);
    // The last entry of linuEnd equals heildarlengd, so the line offsets reach the end of the
    // text.
    EXPECT_EQ(g.linuEnd.last(), g.heildarlengd);
    // 3100.50 raised 10 % = 3410.55 → unit 5 → 3410
    EXPECT_EQ(namunda(g.linur[1].verd4, 1100000, 5), 3410);
}

TEST(PrintedRegister, PagesAndColumns)
{
    // Seven rows numbered 100 to 106 fill pages of 3, 3 and 1 rows at page length 8.
    QList<Adgerd> rows;
    for (int i = 0; i < 7; ++i) {
        Adgerd a = fylling();
        a.num = QString::number(100 + i);
        rows.append(a);
    }
    // Every page starts with four heading lines, followed by the page length minus 5 rows. Length
    // 8 gives 3 rows, and the print test's length 30 gives 25.
    const QList<QStringList> pages
        = adgerdaskraSidur(rows, QStringLiteral("Tannlæknastofan"), QStringLiteral("15.02.2024"), 8);
    ASSERT_EQ(pages.size(), 3); // 3 rows a page
    EXPECT_EQ(pages[0].size(), 4 + 3);
    EXPECT_EQ(pages[2].size(), 4 + 1);
    // Heading, separator and date make 40 characters here. They are padded to 43, then 30 spaces
    // precede the page number, for 79 characters in all.
    EXPECT_EQ(pages[0][0],
        QStringLiteral("Tannlæknastofan - Aðgerðaskrá 15.02.2024") + QString(3 + 30, QLatin1Char(' '))
            + QStringLiteral("síða 1"));
    // a long heading is cut at 43 characters, the page number keeps its place
    const QList<QStringList> cut = adgerdaskraSidur(rows, QString(50, QLatin1Char('x')), "1.1.2024", 60);
    EXPECT_EQ(cut[0][0], QString(43, QLatin1Char('x')) + QString(30, QLatin1Char(' ')) + "síða 1");
    EXPECT_EQ(pages[1][0].right(6), QStringLiteral("síða 2"));
    // The header follows the row widths: 12 for the number, 44 for the description, then three
    // right-aligned price columns of 8, totalling 80.
    EXPECT_EQ(pages[0][1],
        QStringLiteral("Aðgerð      Lýsing") + QString(38, QLatin1Char(' '))
            + QStringLiteral(" Almennt      TR Sérkjör"));
    EXPECT_EQ(pages[0][3], QString(80, QLatin1Char('-')));
    // The 26-character description gets 18 spaces to reach 44, and each fee is right-aligned in 8.
    EXPECT_EQ(pages[0][4],
        QStringLiteral("100         Plastfylling, tveir fletir") + QString(18, QLatin1Char(' '))
            + QStringLiteral("   18500   16000   15000"));
    EXPECT_EQ(pages[0][4].size(), 80);
}

TEST(InsurerNumbers, KronurFromText)
{
    // kronurUrTexta trims spaces, accepts a comma or point decimal and rounds half up, so 4500,49
    // gives 4500 and 4500.5 gives 4501.
    EXPECT_EQ(kronurUrTexta("4500"), 4500);
    EXPECT_EQ(kronurUrTexta(" 4500,49 "), 4500);
    EXPECT_EQ(kronurUrTexta("4500.5"), 4501);
    EXPECT_EQ(kronurUrTexta("-20"), -20);
    EXPECT_EQ(kronurUrTexta(""), std::nullopt);
    // A grouped number such as 4.500,00 is refused rather than read, and a value past the qint32
    // range gives nullopt.
    EXPECT_EQ(kronurUrTexta("4.500,00"), std::nullopt);
    EXPECT_EQ(kronurUrTexta("99999999999"), std::nullopt);
}
