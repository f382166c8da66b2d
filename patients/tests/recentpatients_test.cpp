#include "patients/recentpatients.h"

#include <gtest/gtest.h>

using namespace glimra;

TEST(RecentPatients, NewestFirstAtMostTwentyHeadingsSkipped)
{
    RecentPatients r({ RecentPatients::heading() });
    for (int i = 1; i <= 25; ++i)
        r.opened(i, QStringLiteral("Sjúklingur %1").arg(i));
    ASSERT_EQ(r.items().size(), 21);
    EXPECT_EQ(r.items().first(), RecentPatients::heading());
    EXPECT_EQ(r.items()[1], QStringLiteral("25=Sjúklingur 25"));
    EXPECT_EQ(r.items().last(), QStringLiteral("6=Sjúklingur 6"));

    // Opening one again moves it to the top.
    r.opened(10, QStringLiteral("Sjúklingur 10"));
    EXPECT_EQ(r.items()[1], QStringLiteral("10=Sjúklingur 10"));
    EXPECT_EQ(r.items().count(QStringLiteral("10=Sjúklingur 10")), 1);
    EXPECT_EQ(r.items().size(), 21);

    const QStringList drop = r.dropDown(10, false);
    EXPECT_EQ(drop.size(), 19);
    EXPECT_EQ(drop.first(), QStringLiteral("Sjúklingur 25"));
    EXPECT_EQ(r.dropDown(-1, true).first(), QStringLiteral("10 Sjúklingur 10"));
    int n = 0;
    QString name;
    EXPECT_FALSE(RecentPatients::parse(RecentPatients::heading(), &n, &name));
    EXPECT_TRUE(RecentPatients::parse(QStringLiteral("7=Jón = Jónsson"), &n, &name));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(name, QStringLiteral("Jón = Jónsson"));
}
