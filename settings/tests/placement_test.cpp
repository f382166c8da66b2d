#include "settings/placement.h"

#include <gtest/gtest.h>

using namespace glimra;

TEST(Placement, RestoreWindowRules)
{
    const QSize screen(1024, 768);
    const QRect designed(0, 0, 500, 400);
    struct Case {
        const char *stored;
        bool resizable;
        QRect expected;
        bool max;
    } cases[] = {
        { "100 50 800 600", false, QRect(100, 50, 500, 400), false }, // designed size kept
        { "900 50 400 300", true, QRect(624, 50, 400, 300), false }, // moved left to the edge
        { "10 700 400 300", true, QRect(10, 468, 400, 300), false }, // moved up
        { "10 20 3000 2000", true, QRect(0, 0, 1024, 768), false }, // cut to the screen
        { "10 20 300 200:Max", true, QRect(10, 20, 300, 200), true },
        { "5 6", true, QRect(5, 6, 500, 400), false },
    };
    for (const Case &c : cases) {
        const RestoredPlacement r = restorePlacement(QString::fromLatin1(c.stored), designed, c.resizable, screen);
        EXPECT_EQ(r.geometry, c.expected) << c.stored;
        EXPECT_EQ(r.maximised, c.max) << c.stored;
        EXPECT_FALSE(r.centred);
    }
}

TEST(Placement, EmptyPlacementCentresAndRecordsTheCorner)
{
    const RestoredPlacement r = restorePlacement(QString(), QRect(0, 0, 400, 300), true, QSize(1000, 700));
    EXPECT_TRUE(r.centred);
    EXPECT_EQ(r.geometry.topLeft(), QPoint(300, 200));
    EXPECT_EQ(r.listValue, QStringLiteral("300 200"));
}

TEST(Placement, MaximisedWindowIsSavedWithItsNormalPlaceAndReadsBack)
{
    const QString text = placementText(QRect(10, 20, 300, 200), true, false);
    EXPECT_EQ(text, QStringLiteral("10 20 300 200:Max"));
    const RestoredPlacement r = restorePlacement(text, QRect(0, 0, 50, 50), true, QSize(1024, 768));
    EXPECT_EQ(r.geometry, QRect(10, 20, 300, 200));
    EXPECT_TRUE(r.maximised);
}

TEST(Placement, GridColumns)
{
    bool stored = false;
    EXPECT_EQ(
        restoreGridColumns(QStringLiteral("30 80 80 "), { 60, 60, 60, 60 }, &stored), (QList<int> { 44, 80, 80, 60 }));
    EXPECT_TRUE(stored);
    EXPECT_EQ(restoreGridColumns(QString(), { 60, 70 }, &stored), (QList<int> { 60, 70 }));
    EXPECT_FALSE(stored);
    EXPECT_EQ(gridColumnsText({ 44, 80 }), QStringLiteral("44 80 "));
}
