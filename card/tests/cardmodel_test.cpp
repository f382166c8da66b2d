// The card in memory: the flags and computed fields of a stored line, the state bits, the totals,
// the marks and their summary, and the insurer's share.
#include "card/cardmodel.h"

#include <gtest/gtest.h>

using namespace glimra;

namespace {

// Packs flags as the store does: surfaces from bit 24, tooth from bit 16, fee class from bit 14,
// kind from bit 8 and practitioner from bit 3. For example, tooth 0 with surfaces 0x7 gives
// 0x07000000. Tooth 255 is the "no tooth" default, and rdate differs for each line number.
RecLine line(int num, int kind, int feeClass, qint32 rsum, int tooth = 255, int surfaces = 0, int practitioner = 0)
{
    RecLine l;
    l.punique = 7;
    l.num = num;
    l.rdate = 45000 + num;
    l.number = QStringLiteral("0101");
    l.text = QStringLiteral("Skoðun");
    l.rsum = rsum;
    l.flags = (quint32(surfaces) << 24) | (quint32(tooth) << 16) | (quint32(feeClass) << 14) | (quint32(kind) << 8)
        | (quint32(practitioner) << 3);
    return l;
}

// Quantity and percent are held in flagsb rather than in flags.
RecLine withQuantity(RecLine l, int q, int percent = 0)
{
    l.flagsb = makeFlagsb(q, percent);
    return l;
}

} // namespace

TEST(CardLine, ComputedFields)
{
    // tooth, surfaces, charge, payment, quantity, percent and surcharge per kind of line
    struct Case {
        const char *what;
        RecLine rec;
        const char *tooth, *fletir;
        qint32 kostn, greitt;
        int marg, pros;
        qint32 alag;
    };
    // This line has no flagsb at all, so quantity and percent must read as 0.
    RecLine empty = line(1, 0, 0, 5000, 0, 0x7);
    // Traced example: quantity 3 at 15 % with total 3450 means each unit costs 1150, that is 1000
    // plus 150. The surcharge is therefore 3 × 150 = 450. For the 999 case, 999 × 15 / 100 =
    // 149.85 truncates to 149, giving a total of 1148.
    const Case cases[] = {
        { "procedure 11 MOD", withQuantity(line(1, 0, 0, 3450, 0, 0x7), 3, 15), "11", "MOD", 3450, 0, 3, 15, 450 },
        { "payment has no tooth or charge", line(2, 3, 0, 9000, 0, 0x7), "", "", 0, 9000, 0, 0, 0 },
        { "discount without flagsb", line(3, 0, 0, -1200), "", "", -1200, 0, 0, 0, 0 },
        { "quantity without percent", withQuantity(line(4, 0, 0, 2997, 92), 3), "2x", "", 2997, 0, 3, 0, 0 },
        { "999 at 15 % truncates", withQuantity(line(5, 0, 1, 1148, 37, 0x80 | 0x1), 1, 15), "61", "rM", 1148, 0, 1, 15,
            149 },
        { "empty flagsb reads 0", empty, "11", "MOD", 5000, 0, 0, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.rec.toothText(), QString::fromUtf8(c.tooth));
        EXPECT_EQ(c.rec.fletirText(), QString::fromUtf8(c.fletir));
        EXPECT_EQ(c.rec.kostn(), c.kostn);
        EXPECT_EQ(c.rec.greitt(), c.greitt);
        EXPECT_EQ(c.rec.marg(), c.marg);
        EXPECT_EQ(c.rec.TRalagpr(), c.pros);
        EXPECT_EQ(c.rec.TRalag(), c.alag);
    }
}

TEST(CardLine, UnitPriceComesBackFromTheTotal)
{
    // reopening a line gives back the unit price it was entered with, for every price, quantity
    // and percent of this grid, and for negative lines
    for (int percent : { 0, 1, 7, 15, 33, 100, 250 })
        for (int q : { 1, 2, 3, 7, 99, 9999 })
            for (qint32 u : { 0, 1, 99, 999, 1000, 16900, 123457 }) {
                // The surcharge per unit is truncated before it is multiplied by the quantity, as
                // in the entry rule. Totals that do not fit in qint32 are skipped.
                const qint64 s = qint64(u) * percent / 100;
                const qint64 total = q * (u + s);
                if (total > std::numeric_limits<qint32>::max())
                    continue;
                EXPECT_EQ(unitPriceOf(qint32(total), q, percent), u) << u << " " << q << " " << percent;
                // A negative total must give back the negated unit price.
                EXPECT_EQ(unitPriceOf(qint32(-total), q, percent), -u) << u << " " << q << " " << percent;
            }
    // A quantity of 0 gives 0 rather than dividing by zero.
    EXPECT_EQ(unitPriceOf(5000, 0, 15), 0);
    // a total not made by the rule gives the nearest unit price below it
    EXPECT_EQ(unitPriceOf(1149, 1, 15), 999);
}

TEST(CardLine, FlagsbKeepsBytesFourToSeven)
{
    // The expected bytes show quantity 300 stored little-endian in bytes 0-1 (2c 01), the percent
    // in byte 2 and byte 3 as 0. Bytes 4-7 are copied from the stored value.
    const QByteArray stored = QByteArray::fromHex("0100000011223344");
    const QByteArray b = makeFlagsb(300, 15, stored);
    EXPECT_EQ(b.toHex(), QByteArray("2c010f0011223344"));
    // Without a stored value, bytes 4-7 are zero.
    EXPECT_EQ(makeFlagsb(2, 0).toHex(), QByteArray("0200000000000000"));
}

TEST(CardLine, PractitionerField)
{
    struct Case {
        quint32 flags;
        int practitioner, laeknBits;
        quint32 expected;
    };
    // The practitioner goes into bits 3 up, laeknBits wide. -1, 0, or a number too wide for the
    // field (9 needs 4 bits) leaves the field 0. Older practitioner bits are cleared, and bits 0-2
    // are kept: 0x7|0xF8 becomes 0x7|(2<<3).
    const Case cases[] = {
        { 0x300, 5, 3, 0x300 | (5 << 3) }, { 0x300, -1, 3, 0x300 }, // none chosen: 0, the payment stays a payment
        { 0x300 | (7 << 3), 0, 3, 0x300 }, { 0x300, 9, 3, 0x300 }, // a number 3 bits cannot hold
        { 0x300, 24, 5, 0x300 | (24 << 3) },
        { 0x7 | 0xF8, 2, 5, 0x7 | (2 << 3) }, // bits 0-2 are not the practitioner's
    };
    for (const Case &c : cases) {
        EXPECT_EQ(withPractitioner(c.flags, c.practitioner, c.laeknBits), c.expected) << c.practitioner;
    }
    // Reading takes only laeknBits bits: 13 is 1101 in binary, so 5 bits give 13 and 3 bits give
    // 101, which is 5.
    EXPECT_EQ(practitionerOf(quint32(13) << 3, 5), 13);
    EXPECT_EQ(practitionerOf(quint32(13) << 3, 3), 5);
}

TEST(CardState, Bits)
{
    struct Case {
        const char *what;
        RecLine rec;
        int insurer;
        bool posted, single, negative, extra;
        int kind, practitioner;
    };
    // The insurer state is 1 for a claimed line (TR set), 0 for an unclaimed fee class 1 line and
    // 2 for the other lines here. singleTooth is expected only for the two fee class 1 lines with
    // tooth 8.
    RecLine claimed = line(1, 0, 1, 5000, 8);
    claimed.TR = true;
    RecLine posted = line(2, 2, 0, 700);
    posted.bokf = true;
    RecLine extra = line(3, 1, 3, 40000, 60);
    extra.flags |= kortflags::extraText;
    const Case cases[] = {
        { "fee class 1 unclaimed", line(1, 0, 1, 5000, 8, 0, 3), 0, false, true, false, false, 0, 3 },
        { "fee class 1 claimed", claimed, 1, false, true, false, false, 0, 0 },
        { "fee class 2 grey", line(1, 0, 2, 5000), 2, false, false, false, false, 0, 0 },
        { "posted cost item", posted, 2, true, false, false, false, 2, 0 },
        { "area is not one tooth", extra, 2, false, false, false, true, 1, 0 },
        { "discount negative", line(1, 0, 0, -500, 255, 0, 24), 2, false, false, true, false, 0, 24 },
        { "payment never negative", line(1, 3, 0, -500), 2, false, false, false, false, 3, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Kortalina k = makeKortalina(c.rec);
        EXPECT_EQ(k.insurerState(), c.insurer);
        EXPECT_EQ(k.posted(), c.posted);
        EXPECT_EQ(k.singleTooth(), c.single);
        EXPECT_EQ(k.negative(), c.negative);
        EXPECT_EQ(k.extraText(), c.extra);
        EXPECT_EQ(k.kind(), c.kind);
        EXPECT_EQ(k.practitioner(), c.practitioner);
        EXPECT_FALSE(k.marked());
    }
}

namespace {
// Loads the rows as patient 7's card, with a practitioner field 3 bits wide unless told otherwise.
Kort card(std::vector<RecLine> rows, int laeknBits = 3)
{
    Kort k;
    k.load(7, std::move(rows), laeknBits);
    return k;
}
} // namespace

// summaK adds kinds 0 and 1 (5000 + 3000 - 500 = 7500), summaG adds the payments (6000 + 1500) and
// skuld is their difference. nextNum is the highest line number plus one; naestaLinunumer returns
// it and advances, giving 11 and then 12. rowOf gives a row index, or -1 for an absent number.
TEST(Card, TotalsAndNextNumber)
{
    Kort k = card(
        { line(1, 0, 0, 5000), line(2, 1, 0, 3000), line(4, 3, 0, 6000), line(9, 0, 0, -500), line(10, 3, 1, 1500) });
    EXPECT_EQ(k.KortaLinuFjoldi(), 5);
    EXPECT_EQ(k.summaK(), 7500);
    EXPECT_EQ(k.summaG(), 7500);
    EXPECT_EQ(k.skuld(), 0);
    EXPECT_EQ(k.nextNum(), 11);
    EXPECT_EQ(k.naestaLinunumer(), 11);
    EXPECT_EQ(k.naestaLinunumer(), 12);
    EXPECT_EQ(k.rowOf(9), 3);
    EXPECT_EQ(k.rowOf(3), -1);
    EXPECT_EQ(card({}).nextNum(), 1);
    // totals past 32 bits are not wrapped
    std::vector<RecLine> big;
    for (int i = 1; i <= 3; ++i)
        big.push_back(line(i, 0, 0, std::numeric_limits<qint32>::max()));
    // Three times the qint32 maximum must come out exact in 64 bits, and moneyText64 writes
    // thousands with ".".
    EXPECT_EQ(card(big).summaK(), 3LL * std::numeric_limits<qint32>::max());
    EXPECT_EQ(moneyText64(card(big).summaK()), QStringLiteral("6.442.450.941"));
    EXPECT_EQ(moneyText64(-123456), QStringLiteral("-123.456"));
    EXPECT_EQ(moneyText64(1234567), QStringLiteral("1.234.567"));
}

TEST(Card, MarksAndSummary)
{
    RecLine posted = line(3, 0, 0, 2000, 255, 0, 2);
    posted.bokf = true;
    RecLine claimed = line(5, 0, 1, 900, 255, 0, 0);
    claimed.TR = true;
    Kort k = card({ line(1, 0, 0, 5000, 255, 0, 2), line(2, 1, 1, 3000, 255, 0, 3), posted, line(4, 3, 0, 4000),
        claimed, line(6, 2, 0, 100, 255, 0, 2) });
    k.merkjalinu(1);
    k.merkjalinu(3);
    MarkedSummary s = k.summaMerktra();
    EXPECT_EQ(s.count[0], 2);
    EXPECT_EQ(s.sum[0], 7000);
    EXPECT_EQ(s.posted[0], 1);
    EXPECT_EQ(s.practitioner, 2);
    k.merkjalinu(2); // practitioner 3
    s = k.summaMerktra();
    EXPECT_EQ(s.practitioner, -1);
    k.merkjalinu(4); // payment, no practitioner: ignored in that test
    k.merkjalinu(5);
    s = k.summaMerktra();
    EXPECT_EQ(s.count[3], 1);
    EXPECT_EQ(s.claimed[0], 1);
    // Five marked lines. net adds kinds 0, 1 and 2 and subtracts the payment: 5000 + 2000 + 900 +
    // 3000 - 4000.
    EXPECT_EQ(s.total(), 5);
    EXPECT_EQ(s.net(), 5000 + 2000 + 900 + 3000 - 4000);
    EXPECT_EQ(k.markedsum(), s.net());
    k.unmarkall();
    EXPECT_EQ(k.markedCount(), 0);
    k.merkjalinu(4);
    // With only the payment marked there is no practitioner to compare, so the summary gives 0.
    EXPECT_EQ(k.summaMerktra().practitioner, 0);

    k.unmarkall();
    EXPECT_EQ(k.merkjaOreikningsfaerdar(), 5);
    k.unmarkall();
    // own invoice: kinds 0 and 1 with insurer state 0 and a positive amount (line 2 is fee class 1
    // unclaimed: state 0; line 5 claimed: state 1; line 1 fee class 0: state 2)
    EXPECT_EQ(k.merkjaEiginn(), 1);
    EXPECT_TRUE(k.line(k.rowOf(2)).marked());
    k.unmarkall();
    EXPECT_EQ(k.merkjaTannsmidi(), 1);
    // Toggling the same row twice leaves it unmarked.
    k.toggleMark(0);
    k.toggleMark(0);
    EXPECT_FALSE(k.line(0).marked());
}

TEST(Card, InsurerShare)
{
    // hl 75 on one marked line of kind 0, quantity 2, minister's tariff 3333
    RecLine one = withQuantity(line(1, 0, 1, 8000), 2);
    one.number = QStringLiteral("2102");
    RecLine other = withQuantity(line(2, 1, 1, 5000), 1);
    RecLine pay = line(3, 3, 0, 2000);
    RecLine posted = withQuantity(line(4, 0, 1, 1000), 1);
    posted.bokf = true;
    Kort k = card({ one, other, pay, posted });
    auto radherra = [](const QString &n) { return n == QLatin1String("2102") ? 3333 : 1000; };
    k.merkjalinu(1);
    InsurerShare r = k.hluturTR(75, radherra);
    EXPECT_EQ(r.t, 4999);
    EXPECT_EQ(r.s, 8000);
    EXPECT_EQ(k.markedCount(), 1); // the marks stay as they were
    // nothing marked: every unposted line, unmarked afterwards
    k.unmarkall();
    r = k.hluturTR(50, radherra);
    EXPECT_EQ(r.s, 8000 + 5000 - 2000);
    EXPECT_EQ(r.t, (3333 * 2) * 50 / 100); // kind 1 and payments add no tariff
    // The lines marked for the sum are unmarked again afterwards.
    EXPECT_EQ(k.markedCount(), 0);
}
