/*
 * Tests the text forms used for teeth. tann_str2int and tann_int2str convert between tooth or area
 * text and an index, with -1 for text that is not a tooth. Tann_is_logleg (with areas allowed) and
 * Tann_is_logleg_strangt check text. The surface letters convert to bits and back. The root count
 * and the upper-jaw test work per index.
 */
#include "chart/tooth/toothtext.h"

#include <gtest/gtest.h>

using namespace glimra;

// Adult teeth 11-18 are 0-7 and "21" is 8, ending with "48" at 31. Child teeth run from "51" at 32
// to "85" at 51. Area texts map higher: "10" is 70, "0" is 60 and comes back as "00", and "2x" is
// 92.
TEST(ToothText, TextToValueAndBack)
{
    const struct {
        const char *text;
        int value;
        const char *back;
    } cases[] = {
        { "11", 0, "11" },
        { "18", 7, "18" },
        { "21", 8, "21" },
        { "48", 31, "48" },
        { "51", 32, "51" },
        { "55", 36, "55" },
        { "61", 37, "61" },
        { "85", 51, "85" },
        { "36", 21, "36" },
        { "74", 45, "74" },
        { "10", 70, "10" },
        { "80", 77, "80" },
        { "0", 60, "00" },
        { "02", 62, "02" },
        { "2x", 92, "2x" },
        { "4x", 94, "4x" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tann_str2int(QString::fromLatin1(c.text)), c.value);
        EXPECT_EQ(tann_int2str(c.value), QString::fromLatin1(c.back));
    }
}

// Every index below kTennur passes the strict test and round-trips, and so do the area values
// 60-77. 200 and 255 give empty text.
TEST(ToothText, EveryToothIndexRoundTrips)
{
    for (int i = 0; i < kTennur; ++i) {
        const QString t = tann_int2str(i);
        EXPECT_TRUE(Tann_is_logleg_strangt(t)) << t.toStdString();
        EXPECT_EQ(tann_str2int(t), i) << t.toStdString();
    }
    for (int v = 60; v <= 77; ++v)
        EXPECT_EQ(tann_str2int(tann_int2str(v)), v) << v;
    EXPECT_EQ(tann_int2str(255), QString());
    EXPECT_EQ(tann_int2str(200), QString());
}

// With areas allowed, "10" and "02" pass while the strict test rejects them. "3x" passes both
// tests, "5x" fails both, and numbers such as "19" are not teeth.
TEST(ToothText, TheToothTextTest)
{
    const struct {
        const char *text;
        bool withAreas;
        bool strict;
    } cases[] = {
        { "19", false, false },
        { "56", false, false },
        { "86", false, false },
        { "91", false, false },
        { "", false, false },
        { "10", true, false },
        { "02", true, false },
        { "3x", true, true },
        { "5x", false, false },
        { "11", true, true },
        { "85", true, true },
        { "49", false, false },
        // signs and letters are no tooth and no area
        { "-11", false, false },
        { "ab", false, false },
        { "1X", false, false },
        { "1000", false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tann_is_logleg(QString::fromLatin1(c.text), true), c.withAreas);
        EXPECT_EQ(Tann_is_logleg_strangt(QString::fromLatin1(c.text)), c.strict);
    }
    EXPECT_EQ(tann_str2int(QStringLiteral("19")), -1);
    EXPECT_EQ(tann_str2int(QStringLiteral("ab")), -1);
}

// From "MOD"=7, "OB"=18 and "C"=32, the bits are M=1, O=2, D=4, B=16 and C=32. From
// "modlbcR"=0x7F, L=8 and R=0x40. Lower case counts as upper, except that r adds 0x80 on top of R.
// Unknown letters give 0.
TEST(ToothText, SurfacesTextAndBits)
{
    EXPECT_EQ(fletir_bitar(QStringLiteral("MOD")), 7);
    EXPECT_EQ(fletir_texti(7), QStringLiteral("MOD"));
    EXPECT_EQ(fletir_bitar(QStringLiteral("OB")), 18);
    EXPECT_EQ(fletir_texti(18), QStringLiteral("OB"));
    EXPECT_EQ(fletir_bitar(QStringLiteral("C")), 32);
    EXPECT_EQ(fletir_texti(32), QStringLiteral("C"));
    const quint8 r = fletir_bitar(QStringLiteral("rMD"));
    EXPECT_EQ(r, 0x80 | 0x40 | 0x01 | 0x04);
    EXPECT_EQ(fletir_texti(r), QStringLiteral("rMD"));
    EXPECT_EQ(fletir_bitar(QStringLiteral("modlbcR")), 0x7F);
    EXPECT_EQ(fletir_texti(0x7F), QStringLiteral("MODLBCR"));
    EXPECT_EQ(fletir_bitar(QStringLiteral("X?z")), 0);
    EXPECT_EQ(rot_texti(1), QStringLiteral("rO"));
    EXPECT_EQ(rot_texti(3), QString());
}

// Index 41 is "65" and 42 is "71", so erEfriGomur is true for 0-15 and for the upper child teeth
// up to 41.
TEST(ToothText, RootsAndJaws)
{
    EXPECT_EQ(rotaFjoldi(0), 1); // 11
    EXPECT_EQ(rotaFjoldi(3), 2); // 14
    EXPECT_EQ(rotaFjoldi(11), 2); // 24
    EXPECT_EQ(rotaFjoldi(5), 3); // 16
    EXPECT_EQ(rotaFjoldi(21), 2); // 36
    EXPECT_EQ(rotaFjoldi(19), 1); // 34
    EXPECT_EQ(rotaFjoldi(35), 2); // 54
    EXPECT_EQ(rotaFjoldi(34), 1); // 53
    EXPECT_EQ(rotaFjoldi(52), 0);
    EXPECT_TRUE(erEfriGomur(15));
    EXPECT_FALSE(erEfriGomur(16));
    EXPECT_TRUE(erEfriGomur(41));
    EXPECT_FALSE(erEfriGomur(42));
}
