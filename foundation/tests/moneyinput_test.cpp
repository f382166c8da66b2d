/*
 * Tests how typed money text is read. Kronur_from_text gives whole krónur as qint32, and
 * Aurar_from_text gives hundredths as qint64. Both take '.' as the thousands point and ',' before
 * aurar, and both refuse text that could be read more than one way. One table drives both parsers,
 * and kindOf classifies each refusal by words in its message. The last tests check the exact
 * message wording and that Money_text and Aurar_plain_text output reads back as the same amount.
 */
#include "foundation/moneyinput.h"
#include "foundation/texthelpers.h"

#include <gtest/gtest.h>
#include <limits>

using namespace glimra;

namespace {
QString q(const char *s) { return QString::fromUtf8(s); }

// Value means the parse succeeded; every other member names one kind of refusal message.
enum class Says { Value, Unclear, NotNumber, WholeKronur, TooLarge, Empty };

// The order of checks matters only if one message held several of these phrases. Any message
// matching none comes back as Value, so an unrecognised error never equals an expected error kind.
Says kindOf(const QString &message)
{
    if (message.startsWith(q("Ekki er ljóst")))
        return Says::Unclear;
    if (message.contains(q("er ekki upphæð")))
        return Says::NotNumber;
    if (message.contains(q("heilar krónur")))
        return Says::WholeKronur;
    if (message.contains(q("of há")))
        return Says::TooLarge;
    // Empty input is matched on the whole message, not on a part of it.
    if (message == q("Upphæð vantar."))
        return Says::Empty;
    return Says::Value;
}
} // namespace

TEST(MoneyInput, TypedAmountsReadTheIcelandicWay)
{
    struct Case {
        const char *text;
        Says kronurSays; // Kronur_from_text
        qint32 kronur;
        Says aurarSays; // Aurar_from_text
        qint64 aurar;
    };
    const Case cases[] = {
        // The thousands point
        { "16.900", Says::Value, 16900, Says::Value, 1690000 },
        { "2.500", Says::Value, 2500, Says::Value, 250000 },
        { "1.234.567", Says::Value, 1234567, Says::Value, 123456700 },
        { "1234.567.890", Says::Value, 1234567890, Says::Value, 123456789000 }, // as Money_text writes it
        { "-2.500", Says::Value, -2500, Says::Value, -250000 },
        { " 16.900 ", Says::Value, 16900, Says::Value, 1690000 },
        // Plain numbers
        { "16900", Says::Value, 16900, Says::Value, 1690000 },
        { "0", Says::Value, 0, Says::Value, 0 },
        { "+45", Says::Value, 45, Says::Value, 4500 },
        // Aurar after the comma
        { "16.900,50", Says::WholeKronur, 0, Says::Value, 1690050 },
        { "16900,5", Says::WholeKronur, 0, Says::Value, 1690050 },
        { "16.900,00", Says::Value, 16900, Says::Value, 1690000 },
        { "-0,75", Says::WholeKronur, 0, Says::Value, -75 },
        // Could be meant another way: refused
        { "2.5", Says::Unclear, 0, Says::Unclear, 0 },
        { "16900.5", Says::Unclear, 0, Says::Unclear, 0 },
        { "16.9", Says::Unclear, 0, Says::Unclear, 0 },
        { "1,234", Says::Unclear, 0, Says::Unclear, 0 },
        { "1,234.56", Says::Unclear, 0, Says::Unclear, 0 },
        { "16.900.5", Says::Unclear, 0, Says::Unclear, 0 },
        { "16.900,50,1", Says::Unclear, 0, Says::Unclear, 0 },
        { "1234.567", Says::Unclear, 0, Says::Unclear, 0 },
        { "16..900", Says::Unclear, 0, Says::Unclear, 0 },
        { "16900.", Says::Unclear, 0, Says::Unclear, 0 },
        { ".900", Says::Unclear, 0, Says::Unclear, 0 },
        { ",50", Says::Unclear, 0, Says::Unclear, 0 },
        { "16,", Says::Unclear, 0, Says::Unclear, 0 },
        { "16.900,505", Says::Unclear, 0, Says::Unclear, 0 },
        // Not a number at all
        { "tólf", Says::NotNumber, 0, Says::NotNumber, 0 },
        { "16 900", Says::NotNumber, 0, Says::NotNumber, 0 },
        { "16.900 kr.", Says::NotNumber, 0, Says::NotNumber, 0 },
        { "1e5", Says::NotNumber, 0, Says::NotNumber, 0 },
        { "-", Says::NotNumber, 0, Says::NotNumber, 0 },
        { "١٢", Says::NotNumber, 0, Says::NotNumber, 0 }, // digits of another script
        { "", Says::Empty, 0, Says::Empty, 0 },
        { "   ", Says::Empty, 0, Says::Empty, 0 },
        // Beyond what a 32-bit amount of krónur holds
        { "2.147.483.647", Says::Value, std::numeric_limits<qint32>::max(), Says::Value, 214748364700 },
        { "2.147.483.648", Says::TooLarge, 0, Says::TooLarge, 0 },
        { "99999999999999999999", Says::TooLarge, 0, Says::TooLarge, 0 },
    };
    for (const Case &c : cases) {
        const QString text = q(c.text);
        const Result<qint32> k = Kronur_from_text(text);
        if (c.kronurSays == Says::Value) {
            // ASSERT stops the whole test at the first failing row and prints the text and the
            // parser's message.
            ASSERT_TRUE(k.ok()) << c.text << ": " << k.error().toStdString();
            EXPECT_EQ(*k, c.kronur) << c.text;
        } else {
            // On an unexpected success the parsed value is printed to show what the text was read
            // as.
            ASSERT_FALSE(k.ok()) << c.text << " gave " << k.value();
            EXPECT_EQ(kindOf(k.error()), c.kronurSays) << c.text << ": " << k.error().toStdString();
        }
        const Result<qint64> a = Aurar_from_text(text);
        if (c.aurarSays == Says::Value) {
            ASSERT_TRUE(a.ok()) << c.text << ": " << a.error().toStdString();
            EXPECT_EQ(*a, c.aurar) << c.text;
        } else {
            ASSERT_FALSE(a.ok()) << c.text << " gave " << a.value();
            EXPECT_EQ(kindOf(a.error()), c.aurarSays) << c.text << ": " << a.error().toStdString();
        }
    }
}

TEST(MoneyInput, MessagesNameTheTextAndTheWayToWriteIt)
{
    // The message quotes the typed text and gives an example. The aurar version also explains the
    // comma and adds an example with aurar.
    EXPECT_EQ(Kronur_from_text(q("2.5")).error(),
        q("Ekki er ljóst hvaða upphæð „2.5“ á að vera. Punktur skilur að þúsundir, til dæmis 16.900."));
    EXPECT_EQ(Aurar_from_text(q("2.5")).error(),
        q("Ekki er ljóst hvaða upphæð „2.5“ á að vera. Punktur skilur að þúsundir og komma aura, til dæmis 16.900 "
          "eða 16.900,50."));
    EXPECT_EQ(
        Kronur_from_text(q("16.900,50")).error(), q("„16.900,50“: hér eru heilar krónur, án aura (til dæmis 16.900)."));
}

TEST(MoneyInput, WhatMoneyTextShowsReadsBackAsTheSameAmount)
{
    // The amounts include Money_text's output for large amounts ("1234.567.890" above) and
    // negatives, so every form it writes must parse.
    for (qint32 kr : { 0, 7, 999, 1000, 16900, 123456, 1234567, 99999999, 1234567890, -5, -2500, -1234567 }) {
        const Result<qint32> back = Kronur_from_text(Money_text(kr));
        ASSERT_TRUE(back.ok()) << Money_text(kr).toStdString() << ": " << back.error().toStdString();
        EXPECT_EQ(*back, kr);
    }
    for (qint64 aurar : { qint64(0), qint64(5), qint64(50), qint64(1690050), qint64(1690000), qint64(-75) }) {
        const Result<qint64> back = Aurar_from_text(Aurar_plain_text(aurar));
        ASSERT_TRUE(back.ok()) << Aurar_plain_text(aurar).toStdString();
        EXPECT_EQ(*back, aurar);
    }
    // No thousands points are written, ",00" is left off for whole krónur, aurar get two digits (5
    // becomes "0,05"), and a negative amount below one króna keeps its sign.
    EXPECT_EQ(Aurar_plain_text(1690050), q("16900,50"));
    EXPECT_EQ(Aurar_plain_text(1690000), q("16900"));
    EXPECT_EQ(Aurar_plain_text(-75), q("-0,75"));
    EXPECT_EQ(Aurar_plain_text(5), q("0,05"));
}
