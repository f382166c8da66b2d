/*
 * Checks the recently opened patients list. Items are "number=name" strings, newest first, and the
 * list holds at most RecentPatients::kMax of them. An optional heading stays first and counts
 * toward that cap. Reopening a patient leaves a single item for it at the top, even when the name
 * has changed.
 */
#include "patients/recentpatients.h"

#include <gtest/gtest.h>

using namespace glimra;

TEST(RecentPatients, NewestFirstAtMostTwentyItemsHeadingsSkipped)
{
    RecentPatients r({ RecentPatients::heading() });
    for (int i = 1; i <= 25; ++i)
        r.opened(i, QStringLiteral("Sjúklingur %1").arg(i));
    // At most 20 items: the heading and the 19 patients opened last.
    ASSERT_EQ(r.items().size(), RecentPatients::kMax);
    EXPECT_EQ(r.items().first(), RecentPatients::heading());
    EXPECT_EQ(r.items()[1], QStringLiteral("25=Sjúklingur 25"));
    EXPECT_EQ(r.items().last(), QStringLiteral("7=Sjúklingur 7"));

    // Opening one again moves it to the top.
    r.opened(10, QStringLiteral("Sjúklingur 10"));
    EXPECT_EQ(r.items()[1], QStringLiteral("10=Sjúklingur 10"));
    EXPECT_EQ(r.items().count(QStringLiteral("10=Sjúklingur 10")), 1);
    EXPECT_EQ(r.items().size(), 20);

    // dropDown(10, false) leaves out the heading and patient 10, which leaves the 18 other names;
    // dropDown(-1, true) leaves nobody out and shows number and name.
    const QStringList drop = r.dropDown(10, false);
    EXPECT_EQ(drop.size(), 18);
    EXPECT_EQ(drop.first(), QStringLiteral("Sjúklingur 25"));
    EXPECT_EQ(r.dropDown(-1, true).first(), QStringLiteral("10 Sjúklingur 10"));
    int n = 0;
    QString name;
    // The heading is not a patient item, so parse gives false for it.
    EXPECT_FALSE(RecentPatients::parse(RecentPatients::heading(), &n, &name));
    // parse splits at the first '=', so any later '=' signs stay part of the name.
    EXPECT_TRUE(RecentPatients::parse(QStringLiteral("7=Jón = Jónsson"), &n, &name));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(name, QStringLiteral("Jón = Jónsson"));
}

TEST(RecentPatients, WithoutAHeadingTwentyPatients)
{
    RecentPatients r;
    for (int i = 1; i <= 30; ++i)
        r.opened(i, QStringLiteral("S %1").arg(i));
    ASSERT_EQ(r.items().size(), 20);
    EXPECT_EQ(r.items().first(), QStringLiteral("30=S 30"));
    EXPECT_EQ(r.items().last(), QStringLiteral("11=S 11"));
    // The same patient under a changed name is one item.
    r.opened(11, QStringLiteral("S ellefu"));
    EXPECT_EQ(r.items().size(), 20);
    EXPECT_EQ(r.items().first(), QStringLiteral("11=S ellefu"));
    EXPECT_EQ(r.items().count(QStringLiteral("11=S 11")), 0);
}
