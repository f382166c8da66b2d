#include "settings/placement.h"

#include <gtest/gtest.h>

using namespace glimra;

TEST(Placement, RestoreWindowRules)
{
    const QSize screen(1024, 768);
    const QSize designed(500, 400);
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
    const RestoredPlacement r = restorePlacement(QString(), QSize(400, 300), true, QSize(1000, 700));
    EXPECT_TRUE(r.centred);
    EXPECT_EQ(r.geometry.topLeft(), QPoint(300, 200));
    EXPECT_EQ(r.listValue, QStringLiteral("300 200"));

    // Over the main window when there is one, and never off the screen.
    const RestoredPlacement over
        = restorePlacement(QString(), QSize(400, 300), true, QSize(1280, 800), QRect(100, 50, 1024, 700));
    EXPECT_EQ(over.geometry, QRect(412, 250, 400, 300));
    const RestoredPlacement edge
        = restorePlacement(QString(), QSize(400, 300), true, QSize(1280, 800), QRect(1000, 600, 600, 400));
    EXPECT_EQ(edge.geometry.topLeft(), QPoint(880, 500));
}

TEST(Placement, MaximisedWindowIsSavedWithItsNormalPlaceAndReadsBack)
{
    // Maximised, the normal client geometry is known; the frame's corner lies a frame away.
    const QString text
        = placementText(frameCornerOf(QRect(18, 51, 300, 200), QPoint(8, 31)), QSize(300, 200), true, false);
    EXPECT_EQ(text, QStringLiteral("10 20 300 200:Max"));
    const RestoredPlacement r = restorePlacement(text, QSize(50, 50), true, QSize(1024, 768));
    EXPECT_EQ(r.geometry, QRect(10, 20, 300, 200));
    EXPECT_TRUE(r.maximised);
}

TEST(Placement, ADecoratedWindowComesBackWhereItWasStartAfterStart)
{
    // A window manager's frame: the client area sits 8 pixels right and 31 down of the frame's
    // corner. move() places the frame; the window reports its frame's corner as pos().
    const QPoint frame(8, 31);
    QPoint corner(100, 50);
    QSize size(800, 600);
    QString stored;
    for (int start = 0; start < 5; ++start) {
        stored = placementText(corner, size, false, false); // written at closing
        const RestoredPlacement r = restorePlacement(stored, QSize(1024, 700), true, QSize(1280, 800));
        corner = r.geometry.topLeft(); // move(): the frame goes here
        size = r.geometry.size();
        const QRect client(corner + frame, size);
        EXPECT_EQ(frameCornerOf(client, frame), QPoint(100, 50)) << start;
    }
    EXPECT_EQ(stored, QStringLiteral("100 50 800 600"));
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
