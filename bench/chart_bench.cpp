// Benchmarks of the dental chart. Every figure of the program's own path (_Engine) stands beside
// the bare Qt work giving the same picture or answer in the same run (_Bare):
//
//   Draw   the whole 250 × 420 chart of a charted mouth (fillings, crowns, bridges, posts, an
//          implant, missing and primary teeth, markers) into an image: smida_allar beside
//          filling the same polygons, precomputed, with a bare QPainter
//   Click  a click on a tooth with a crown action: the hit test, the whole-tooth action, the
//          recount of the DMF table and the chart drawn again, as the page does after a click;
//          beside a rectangle scan, a byte toggled, a count over the 52 teeth and the bare
//          drawing of Draw
//
// The targets: Draw under 5 ms, Click under 10 ms; the ratio to the bare work tells whether the
// engine's path adds more than it must.
#include "chart/tests/charteddmouths.h"
#include "chart/tooth/toothactions.h"
#include "chart/tooth/toothgeometry.h"
#include "chart/tooth/toothpainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <vector>

using namespace glimra;

namespace {

// Every tooth of every charted mouth in one: the first mouth that changed a tooth gives it.
test::Munnur mouth()
{
    test::Munnur m {};
    for (const test::Kortlagning &k : test::kortlagdirMunnar()) {
        if (QLatin1String(k.nafn) == QLatin1String("skemmd_gogn"))
            continue;
        for (int i = 0; i < kTennur; ++i)
            if (m[size_t(i)] == TannFaersla {} && !(k.tennur[size_t(i)] == TannFaersla {}))
                m[size_t(i)] = k.tennur[size_t(i)];
    }
    return m;
}

// The bare side: the regions of every tooth as polygons with their fills, made once.
struct BarePiece {
    QPolygonF polygon;
    QColor fill;
};
std::vector<BarePiece> barePieces(const test::Munnur &m)
{
    std::vector<BarePiece> pieces;
    for (int i = 0; i < kTennur; ++i) {
        const TannSetning at = TannSetning::aKorti(i, 1);
        for (int r = 0; r < kSvaedi; ++r)
            if (svaediHefurFlot(i, r))
                pieces.push_back({ svaediMarghyrningur(i, r, at),
                    r <= SvaediB ? flatarLitur(m[size_t(i)].flotur(r)) : QColor(Qt::white) });
    }
    return pieces;
}

void drawBare(QImage &image, const std::vector<BarePiece> &pieces)
{
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(bgrLitur(tannlitir::Utlina), 1));
    for (const BarePiece &piece : pieces) {
        p.setBrush(piece.fill);
        p.drawPolygon(piece.polygon);
    }
    p.setPen(Qt::black);
    p.drawLine(4, 220, 244, 220);
}

void Draw_Engine(benchmark::State &state)
{
    const test::Munnur m = mouth();
    QImage image(kTanngardsStaerd, QImage::Format_RGB32);
    const TeikniStillingar st;
    for (auto _ : state) {
        QPainter p(&image);
        smida_allar(p, m, 1, QPointF(), st);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(Draw_Engine)->Unit(benchmark::kMicrosecond);

void Draw_Bare(benchmark::State &state)
{
    const std::vector<BarePiece> pieces = barePieces(mouth());
    QImage image(kTanngardsStaerd, QImage::Format_RGB32);
    for (auto _ : state) {
        drawBare(image, pieces);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(Draw_Bare)->Unit(benchmark::kMicrosecond);

void Click_Engine(benchmark::State &state)
{
    Tanngardur g;
    const test::Munnur m = mouth();
    for (int i = 0; i < kTennur; ++i)
        g.setTonn(i, m[size_t(i)]);
    const QPointF at = kronuKassi(5, TannSetning::aKorti(5, 1)).center();
    QImage image(kTanngardsStaerd, QImage::Format_RGB32);
    const TeikniStillingar st;
    int counted = 0;
    for (auto _ : state) {
        const int tooth = tonnVid(at, 1);
        dotonn(g, tooth, 771 - kTannhopur);
        counted += g.update_DMF().full.F;
        QPainter p(&image);
        smida_allar(p, g.tennur(), 1, QPointF(), st);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    benchmark::DoNotOptimize(counted);
}
BENCHMARK(Click_Engine)->Unit(benchmark::kMicrosecond);

void Click_Bare(benchmark::State &state)
{
    test::Munnur m = mouth();
    const std::vector<BarePiece> pieces = barePieces(m);
    std::vector<QRectF> boxes;
    for (int i = 0; i < kTennur; ++i)
        boxes.push_back(kronuKassi(i, TannSetning::aKorti(i, 1)));
    const QPointF at = boxes[5].center();
    QImage image(kTanngardsStaerd, QImage::Format_RGB32);
    int counted = 0;
    for (auto _ : state) {
        int tooth = -1;
        for (int i = 0; i < kTennur && tooth < 0; ++i)
            if (boxes[size_t(i)].contains(at))
                tooth = i;
        m[size_t(tooth)].b[9] ^= 3;
        for (int i = 0; i < kFullordinsTennur; ++i)
            counted += m[size_t(i)].b[8] == 4;
        drawBare(image, pieces);
        benchmark::DoNotOptimize(image.constBits());
    }
    benchmark::DoNotOptimize(counted);
}
BENCHMARK(Click_Bare)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
