// The drawing of the chart: charted mouths drawn offscreen and compared with the reference
// pictures of golden/, and the colours of single places read back from the pixels.
#include "chart/tooth/toothpainter.h"
#include "charteddmouths.h"
#include "golden.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {

QImage teikna(const Munnur &m, double s, bool slettun)
{
    QImage image(QSizeF(kTanngardsStaerd * s).toSize(), QImage::Format_RGB32);
    image.fill(Qt::magenta); // smida_allar must clear every pixel of its area
    QPainter p(&image);
    TeikniStillingar st;
    st.fjordungar = false; // no text: fonts differ between machines
    st.slettun = slettun;
    smida_allar(p, m, s, QPointF(), st);
    return image;
}

QImage staekka(int tooth, const TannFaersla &t)
{
    QImage image(kStaekkunStaerd, QImage::Format_RGB32);
    QPainter p(&image);
    blasa_tonn(p, tooth, t, TannSetning::staekkud(), QColor(0xF0, 0xF0, 0xF0), QFont(), false);
    return image;
}

// The colour drawn in the middle of a region of a tooth on the chart at scale 1.
QColor litur(const QImage &chart, const char *tooth, int region)
{
    const int i = tonn(tooth);
    const QPolygonF poly = svaediMarghyrningur(i, region, TannSetning::aKorti(i, 1));
    QPointF c;
    for (const QPointF &q : poly)
        c += q;
    c /= poly.size();
    return chart.pixelColor(c.toPoint());
}

const QList<Kortlagning> &munnar()
{
    static const QList<Kortlagning> m = kortlagdirMunnar();
    return m;
}

const Munnur &munnurNefndur(const char *name)
{
    for (const Kortlagning &k : munnar())
        if (qstrcmp(k.nafn, name) == 0)
            return k.tennur;
    static const Munnur none {};
    return none;
}

} // namespace

TEST(ChartDrawing, ChartedMouthsMatchTheirReferencePictures)
{
    for (const Kortlagning &k : munnar()) {
        EXPECT_TRUE(matchesGolden(teikna(k.tennur, 1, false), QString::fromLatin1(k.nafn)));
        EXPECT_TRUE(matchesGolden(teikna(k.tennur, 2, true), QString::fromLatin1(k.nafn) + QStringLiteral("_x2")));
    }
}

TEST(ChartDrawing, EnlargedTeethMatchTheirReferencePictures)
{
    struct Case {
        const char *name, *mouth, *tooth;
    } cases[] = { { "staekkun_16_fyllingar", "fyllingar", "16" }, { "staekkun_46_fyllingar", "fyllingar", "46" },
        { "staekkun_11_fyllingar", "fyllingar", "11" }, { "staekkun_26_raetur", "raetur", "26" },
        { "staekkun_46_implant", "raetur", "46" }, { "staekkun_13_krona", "kronur", "13" },
        { "staekkun_54_barn", "barn", "54" } };
    for (const Case &c : cases)
        EXPECT_TRUE(matchesGolden(
            staekka(tonn(c.tooth), munnurNefndur(c.mouth)[size_t(tonn(c.tooth))]), QString::fromLatin1(c.name)));
}

TEST(ChartDrawing, SurfaceColoursByMaterial)
{
    const QImage f = teikna(munnurNefndur("fyllingar"), 1, false);
    EXPECT_EQ(litur(f, "16", SvaediO), QColor(0, 0, 255)); // amalgam: blue
    EXPECT_EQ(litur(f, "16", SvaediM), QColor(Qt::white)); // sound
    EXPECT_EQ(litur(f, "17", SvaediD), QColor(255, 255, 0)); // composite: yellow
    EXPECT_EQ(litur(f, "26", SvaediB), QColor(255, 128, 0)); // gold: orange
    EXPECT_EQ(litur(f, "36", SvaediO), QColor(255, 0, 0)); // caries: red
    EXPECT_EQ(litur(f, "46", SvaediL), QColor(0, 255, 0)); // porcelain: green
    EXPECT_EQ(litur(f, "25", SvaediD), QColor(128, 128, 128)); // glass ionomer
    EXPECT_EQ(litur(f, "14", SvaediO), QColor(255, 85, 85)); // cement: light red
    EXPECT_EQ(litur(f, "24", SvaediO), QColor(224, 224, 224)); // sealant: light grey
    EXPECT_EQ(litur(f, "11", SvaediC), QColor(255, 255, 0)); // the C strip
    EXPECT_EQ(litur(f, "21", SvaediR), QColor(255, 0, 0)); // the R strip

    const QImage k = teikna(munnurNefndur("kronur"), 1, false);
    EXPECT_EQ(litur(k, "11", SvaediO), QColor(255, 128, 0)); // gold crown
    EXPECT_EQ(litur(k, "11", SvaediC), QColor(255, 255, 0)); // its C strip drawn again over it
    EXPECT_EQ(litur(k, "21", SvaediO), QColor(Qt::white)); // gold facing: O white
    EXPECT_EQ(litur(k, "21", SvaediM), QColor(255, 128, 0));
    EXPECT_EQ(litur(k, "15", SvaediO), QColor(255, 128, 0)); // gold pontic: O orange,
    EXPECT_EQ(litur(k, "15", SvaediL), QColor(Qt::white)); // the bridge strips white
    EXPECT_EQ(litur(k, "36", SvaediM), QColor(Qt::white)); // "svifliður": M and D white
    EXPECT_EQ(litur(k, "36", SvaediO), QColor(255, 128, 0));
    EXPECT_EQ(litur(k, "24", SvaediO), QColor(192, 192, 192)); // AgPd
    EXPECT_EQ(litur(k, "34", SvaediO), QColor(255, 255, 0)); // plastic crown
    EXPECT_EQ(litur(k, "35", SvaediO), QColor(0, 0, 0)); // steel crown
    EXPECT_EQ(litur(k, "45", SvaediM), QColor(Qt::white)); // etched bridge
    EXPECT_EQ(litur(k, "45", SvaediO), QColor(0, 255, 0));

    const QImage r = teikna(munnurNefndur("raetur"), 1, false);
    EXPECT_EQ(litur(r, "18", SvaediO), QColor(Qt::white)); // lost: erased
    EXPECT_EQ(litur(r, "18", SvaediRot1), QColor(Qt::white));

    const QImage g = teikna(munnurNefndur("gomar"), 1, false);
    EXPECT_EQ(litur(g, "16", SvaediO), QColor(255, 255, 0)); // upper plastic denture
    EXPECT_EQ(litur(g, "34", SvaediO), QColor(0, 255, 0)); // partial porcelain
}

TEST(ChartDrawing, MarkersAreLinesAcrossTheCrownInTheirColours)
{
    const QImage g = teikna(munnurNefndur("gomar"), 1, false);
    const std::array<QColor, 12> colours = sjalfgefnirMerkjaLitir();
    struct Case {
        const char *tooth;
        int marker;
    } cases[] = { { "31", 1 }, { "32", 2 }, { "33", 3 }, { "36", 4 }, { "37", 5 }, { "38", 6 }, { "41", 7 },
        { "42", 8 }, { "43", 9 }, { "46", 10 }, { "47", 11 }, { "48", 12 } };
    for (const Case &c : cases) {
        const int i = tonn(c.tooth);
        const QRectF box = kronuKassi(i, TannSetning::aKorti(i, 1));
        EXPECT_EQ(g.pixelColor(box.center().toPoint()), colours[size_t(c.marker - 1)]) << c.tooth;
    }
}

TEST(ChartDrawing, MarkerAndLetterColours)
{
    const std::array<QColor, 12> m = sjalfgefnirMerkjaLitir();
    EXPECT_EQ(m[0], QColor(255, 255, 0)); // 0x00FFFF
    EXPECT_EQ(m[1], QColor(255, 0, 0));
    EXPECT_EQ(m[4], QColor(0, 0, 255)); // 0xFF0000
    EXPECT_EQ(m[6], QColor(0, 255, 255)); // 0xFFFF00
    EXPECT_EQ(m[10], QColor(255, 255, 128)); // 0x80FFFF
    EXPECT_EQ(bgrLitur(0x0080FF), QColor(255, 128, 0));
    // Letters: black on yellow, light grey and white; white on red, blue and black.
    for (int state : { FlotComposit, FlotSkoru, FlotHeil })
        EXPECT_EQ(stafaLitur(flatarLitur(state)), QColor(Qt::black)) << state;
    for (const QColor &c : { flatarLitur(FlotSkemmd), flatarLitur(FlotSilfur), QColor(Qt::black) })
        EXPECT_EQ(stafaLitur(c), QColor(Qt::white));
    EXPECT_EQ(flatarLitur(12), QColor(Qt::white)); // a state no action sets
}

TEST(ChartDrawing, BytesNoActionWritesDrawAsADefinedState)
{
    const QImage d = teikna(munnurNefndur("skemmd_gogn"), 1, false);
    // The unknown whole-tooth state: a white crown crossed in grey; never a sound-looking tooth.
    const int i = tonn("16");
    const QRectF box = kronuKassi(i, TannSetning::aKorti(i, 1));
    EXPECT_EQ(d.pixelColor(box.center().toPoint()), QColor(128, 128, 128));
    // Surface states above 8 white; a marker above 12 none.
    EXPECT_EQ(litur(d, "26", SvaediO), QColor(Qt::white));
    EXPECT_EQ(litur(d, "26", SvaediM), QColor(255, 255, 0));
    // Drawing it again gives the same picture (nothing read from outside the record).
    EXPECT_EQ(teikna(munnurNefndur("skemmd_gogn"), 1, false), d);
}

TEST(ChartDrawing, TheChartAtAnOffsetIsTheSamePictureMoved)
{
    const Munnur &m = munnurNefndur("kronur");
    const QImage plain = teikna(m, 1.5, false);
    QImage moved(QSize(500, 800), QImage::Format_RGB32);
    moved.fill(Qt::white);
    QPainter p(&moved);
    TeikniStillingar st;
    st.fjordungar = false;
    smida_allar(p, m, 1.5, QPointF(40, 60), st);
    p.end();
    EXPECT_EQ(moved.copy(60, 90, plain.width(), plain.height()), plain);
}
