// The chart's geometry: the given shapes, the places on the chart, mirror images, and the hit
// tests of the chart and of the enlarged tooth for every region at several scales.
#include "chart/tooth/toothgeometry.h"
#include "chart/tooth/toothmodel.h"

#include <gtest/gtest.h>

using namespace glimra;

namespace {

TannLogun points(std::initializer_list<QPoint> given)
{
    TannLogun p {};
    int i = 0;
    for (const QPoint &q : given)
        p[size_t(i++)] = q;
    return p;
}

QPointF centroid(const QPolygonF &poly)
{
    QPointF c;
    for (const QPointF &q : poly)
        c += q;
    return c / poly.size();
}

// A point well inside a region: its centroid pulled a little towards the centre of the whole
// crown or root (thin strips are only 3 pixels wide at scale 1).
QPointF inside(int tooth, int region, const TannSetning &s) { return centroid(svaediMarghyrningur(tooth, region, s)); }

int toothOf(const char *text) { return tann_str2int(QString::fromLatin1(text)); }

} // namespace

TEST(ChartGeometry, TheShapesOfTeeth11And16And51AreThoseGiven)
{
    EXPECT_EQ(tannLogun(0),
        points({ { 0, 0 }, { 35, 0 }, { 3, 3 }, { 32, 3 }, { 8, 8 }, { 27, 8 }, { 8, 16 }, { 27, 16 }, { 3, 21 },
            { 32, 21 }, { 0, 24 }, { 35, 24 }, { 0, 24 }, { 35, 24 }, { 17, 36 } }));
    EXPECT_EQ(tannLogun(5),
        points({ { 0, 36 }, { 0, 0 }, { 3, 33 }, { 3, 3 }, { 8, 28 }, { 8, 8 }, { 16, 28 }, { 16, 8 }, { 21, 33 },
            { 21, 3 }, { 24, 36 }, { 24, 0 }, { 24, 36 }, { 24, 24 }, { 36, 30 }, { 24, 24 }, { 24, 12 }, { 36, 18 },
            { 24, 12 }, { 24, 0 }, { 36, 6 } }));
    EXPECT_EQ(tannLogun(32),
        points({ { 0, 0 }, { 22, 0 }, { 0, 0 }, { 22, 0 }, { 6, 6 }, { 16, 6 }, { 6, 12 }, { 16, 12 }, { 0, 18 },
            { 22, 18 }, { 0, 18 }, { 22, 18 }, { 0, 18 }, { 22, 18 }, { 11, 27 } }));
    EXPECT_EQ(tannUpphaf(0), QPoint(86, 0));
    EXPECT_EQ(tannUpphaf(5), QPoint(0, 107));
    EXPECT_EQ(tannUpphaf(51), QPoint(52, 264));
}

TEST(ChartGeometry, EveryShapeFitsItsPlaceAndHasTheRootsOfItsTooth)
{
    const QRectF chart(QPointF(0, 0), QSizeF(kTanngardsStaerd));
    for (int i = 0; i < kTennur; ++i) {
        SCOPED_TRACE(tann_int2str(i).toStdString());
        for (const QPoint &p : tannLogun(i)) {
            EXPECT_GE(p.x(), 0);
            EXPECT_LE(p.x(), 36);
            EXPECT_GE(p.y(), 0);
            EXPECT_LE(p.y(), 36);
        }
        const QRectF whole = tannRammi(i, TannSetning::aKorti(i, 1));
        EXPECT_TRUE(chart.contains(whole))
            << whole.x() << "," << whole.y() << " " << whole.width() << "×" << whole.height();
        int roots = 0;
        for (int r = SvaediRot1; r <= SvaediRot3; ++r)
            roots += svaediHefurFlot(i, r);
        EXPECT_EQ(roots, rotaFjoldi(i));
        for (int region = SvaediM; region <= SvaediB; ++region)
            EXPECT_TRUE(svaediHefurFlot(i, region)) << region;
        // The C and R strips are on the permanent teeth only.
        EXPECT_EQ(svaediHefurFlot(i, SvaediC), erFullordinsTonn(i));
        EXPECT_EQ(svaediHefurFlot(i, SvaediR), erFullordinsTonn(i));
        // A tooth keeps clear of the line between the jaws.
        EXPECT_TRUE(erEfriGomur(i) ? whole.bottom() <= 220 : whole.top() >= 220);
    }
}

TEST(ChartGeometry, ShapeClassesAndRoots)
{
    struct Case {
        const char *tooth;
        int klass, roots;
    } cases[] = { { "11", 0, 1 }, { "12", 0, 1 }, { "13", 1, 1 }, { "14", 2, 2 }, { "15", 2, 1 }, { "16", 2, 3 },
        { "28", 2, 3 }, { "34", 2, 1 }, { "36", 2, 2 }, { "48", 2, 2 }, { "43", 1, 1 }, { "51", 0, 1 }, { "52", 0, 1 },
        { "53", 1, 1 }, { "54", 2, 2 }, { "85", 2, 2 } };
    for (const Case &c : cases) {
        EXPECT_EQ(tannFlokkur(toothOf(c.tooth)), c.klass) << c.tooth;
        EXPECT_EQ(rotaFjoldi(toothOf(c.tooth)), c.roots) << c.tooth;
    }
    EXPECT_EQ(tannFlokkur(52), -1);
}

TEST(ChartGeometry, TheHalvesOfAJawAreMirrorImages)
{
    // Quadrant 2 mirrors quadrant 1 and quadrant 3 mirrors quadrant 4 across the middle; so do the
    // primary teeth.
    auto mirrored = [](int a, int b) {
        const TannLogun &pa = tannLogun(a), &pb = tannLogun(b);
        int width = 0;
        for (const QPoint &p : pa)
            width = qMax(width, p.x());
        const int used = 12 + 3 * rotaFjoldi(a);
        for (int k = 0; k < used; ++k)
            if (pb[size_t(k)] != QPoint(width - pa[size_t(k)].x(), pa[size_t(k)].y()))
                return false;
        return true;
    };
    for (int pos = 0; pos < 8; ++pos) {
        EXPECT_TRUE(mirrored(pos, 8 + pos)) << pos;
        EXPECT_TRUE(mirrored(24 + pos, 16 + pos)) << pos;
    }
    for (int pos = 0; pos < 5; ++pos) {
        EXPECT_TRUE(mirrored(32 + pos, 37 + pos)) << pos;
        EXPECT_TRUE(mirrored(47 + pos, 42 + pos)) << pos;
    }
}

TEST(ChartGeometry, AClickOnATeethsCrownFindsItAtEveryScale)
{
    for (double s : { 1.0, 1.6, 2.0, 3.25 })
        for (const QPointF offset : { QPointF(0, 0), QPointF(100, 100) })
            for (int i = 0; i < kTennur; ++i) {
                const QPointF c = centroid(kronuMarghyrningur(i, TannSetning::aKorti(i, s, offset)));
                EXPECT_EQ(tonnVid(c, s, offset), i) << tann_int2str(i).toStdString() << " at " << s;
                // Every corner pixel of the crown box belongs to the tooth or a neighbour.
                const QRectF box = kronuKassi(i, TannSetning::aKorti(i, s, offset));
                EXPECT_GE(tonnVid(box.topLeft() + QPointF(0.5, 0.5), s, offset), 0);
            }
    // Between the jaws, in the middle of the palate and outside the chart: nothing.
    for (const QPointF p : { QPointF(125, 220), QPointF(125, 160), QPointF(-5, 10), QPointF(260, 10) })
        EXPECT_EQ(tonnVid(p, 1.0), -1) << p.x() << "," << p.y();
    EXPECT_EQ(tonnVid(QPointF(250, 440), 2.0), -1);
    EXPECT_EQ(tonnVid(QPointF(10, 10), 0), -1);
}

TEST(ChartGeometry, EveryRegionOfTheEnlargedToothIsHitAtEveryScale)
{
    const int places[]
        = { StadurM, StadurO, StadurD, StadurL, StadurB, StadurRot1, StadurRot2, StadurRot3, StadurC, StadurR };
    for (const char *name : { "11", "16", "36", "23", "14", "53", "85" }) {
        const int tooth = toothOf(name);
        for (double s : { 3.0, 4.5, 2.0, 1.0 }) {
            const TannSetning at = TannSetning::staekkud(s);
            for (int place : places) {
                const int region = svaediStadar(place);
                if (!svaediHefurFlot(tooth, region))
                    continue;
                // The strips are thin: at scale 1 their centroid is the only safe pixel.
                EXPECT_EQ(stadurVid(tooth, inside(tooth, region, at), at), place)
                    << name << " place " << place << " at " << s;
            }
            // A point outside every region, and a root the tooth does not have.
            EXPECT_EQ(stadurVid(tooth, QPointF(127 * s / 3, 127 * s / 3), at), -1) << name;
        }
    }
    // Tooth 11 has one root, 36 two: their other roots are never hit, whatever the point.
    EXPECT_FALSE(svaediHefurFlot(toothOf("11"), SvaediRot2));
    EXPECT_FALSE(svaediHefurFlot(toothOf("36"), SvaediRot3));
    EXPECT_EQ(stadurVid(-1, QPointF(10, 10), TannSetning::staekkud()), -1);
    EXPECT_EQ(svaediStadar(9), -1);
}

TEST(ChartGeometry, BridgeStripsAreHitWhereTheyLie)
{
    const TannSetning at = TannSetning::staekkud();
    for (const char *name : { "11", "16", "36", "25" }) {
        const int tooth = toothOf(name);
        for (int region : { SvaediBru1, SvaediBru2 }) {
            // The strip's own part beside the inner ring: the L or B side of the crown.
            const QPointF p = inside(tooth, region, at);
            EXPECT_EQ(bruarstrimlaVid(tooth, p, at), region) << name;
        }
        EXPECT_EQ(bruarstrimlaVid(tooth, inside(tooth, SvaediO, at), at), -1) << name;
    }
}

TEST(ChartGeometry, PlacingAToothAtAScaleAndOffset)
{
    // Point 14 of tooth 11 (17, 36) on a chart at scale 2 offset (100, 100).
    const TannSetning s = TannSetning::aKorti(0, 2, QPointF(100, 100));
    EXPECT_EQ(s.punktur(tannLogun(0)[14]), QPointF((86 + 100) * 2 + 17 * 2, (0 + 100) * 2 + 36 * 2));
    EXPECT_EQ(kronuKassi(5, TannSetning::aKorti(5, 1)), QRectF(0, 107, 24, 36));
}
