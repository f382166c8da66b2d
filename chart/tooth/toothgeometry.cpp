#include "chart/tooth/toothgeometry.h"

#include "chart/tooth/toothmodel.h"

#include <QtMath>
#include <climits>
#include <cmath>

namespace glimra {

namespace {

// ---- Shapes ---------------------------------------------------------------------------------------
// Every shape is built in the tooth's own frame: u runs along the arch from the distal end (0) to
// the mesial end (W), v from the outer edge (0, lip or cheek) to the inner edge (H, tongue or
// palate) and on into the roots (H to H + R). The frame is then turned to the tooth's place on the
// chart: the incisors lie across the chart with their roots towards its middle, the premolars and
// molars stand along its sides, the canines lie at 45 degrees between them; the shapes of one jaw
// half are the mirror images of the other's.

struct Lag {
    int W; // crown along the arch
    int H; // crown from the outer to the inner edge
    int R; // root length
    int a; // inset of the inner ring (0: no C and R strips)
    int c; // inset of the central field along the arch
    int cv; // inset of the central field across it
};

// Permanent teeth by position 1-8 in the quadrant, primary teeth by position 1-5.
constexpr Lag kEfriFull[8]
    = { { 35, 24, 12, 3, 8, 8 }, { 28, 22, 12, 3, 7, 7 }, { 20, 18, 12, 3, 6, 6 }, { 28, 22, 12, 3, 7, 7 },
          { 28, 22, 12, 3, 7, 7 }, { 36, 24, 12, 3, 8, 8 }, { 36, 24, 12, 3, 8, 8 }, { 36, 24, 12, 3, 8, 8 } };
constexpr Lag kNedriFull[8]
    = { { 30, 22, 12, 3, 7, 7 }, { 28, 22, 12, 3, 7, 7 }, { 20, 18, 12, 3, 6, 6 }, { 28, 22, 12, 3, 7, 7 },
          { 28, 22, 12, 3, 7, 7 }, { 30, 24, 12, 3, 8, 8 }, { 30, 24, 12, 3, 8, 8 }, { 30, 24, 12, 3, 8, 8 } };
constexpr Lag kEfriBarn[5] = { { 22, 18, 9, 0, 6, 6 }, { 18, 16, 8, 0, 5, 5 }, { 14, 12, 8, 0, 4, 4 },
    { 22, 16, 8, 0, 6, 5 }, { 22, 16, 8, 0, 6, 5 } };
constexpr Lag kNedriBarn[5] = { { 20, 16, 8, 0, 5, 5 }, { 18, 16, 8, 0, 5, 5 }, { 14, 12, 8, 0, 4, 4 },
    { 22, 16, 8, 0, 6, 5 }, { 22, 16, 8, 0, 6, 5 } };

constexpr QPoint kUpphaf[kTennur] = {
    // 11-18
    { 86, 0 }, { 55, 8 }, { 30, 20 }, { 12, 45 }, { 12, 76 }, { 0, 107 }, { 0, 144 }, { 0, 181 },
    // 21-28
    { 122, 0 }, { 158, 8 }, { 178, 20 }, { 194, 45 }, { 194, 76 }, { 206, 107 }, { 206, 144 }, { 206, 181 },
    // 31-38
    { 122, 381 }, { 153, 379 }, { 174, 369 }, { 189, 348 }, { 189, 317 }, { 206, 286 }, { 206, 255 }, { 206, 224 },
    // 41-48
    { 91, 381 }, { 60, 379 }, { 35, 369 }, { 17, 348 }, { 17, 317 }, { 0, 286 }, { 0, 255 }, { 0, 224 },
    // 51-55, 61-65
    { 100, 65 }, { 80, 65 }, { 62, 76 }, { 50, 95 }, { 50, 119 }, { 122, 65 }, { 142, 65 }, { 153, 76 }, { 163, 95 },
    { 163, 119 },
    // 71-75, 81-85
    { 119, 313 }, { 139, 313 }, { 149, 302 }, { 159, 288 }, { 159, 264 }, { 99, 313 }, { 79, 313 }, { 61, 302 },
    { 52, 288 }, { 52, 264 }
};

// Quadrant 1-4 and position in it (1-8 permanent, 1-5 primary).
void stadsetning(int tooth, int *quadrant, int *position)
{
    if (erFullordinsTonn(tooth)) {
        *quadrant = tooth / 8 + 1;
        *position = tooth % 8 + 1;
    } else {
        *quadrant = (tooth - 32) / 5 + 1;
        *position = (tooth - 32) % 5 + 1;
    }
}

// The same in both dentitions: two incisors, the canine, then premolars and molars.
int flokkurStadar(int position)
{
    return position <= 2 ? FlokkurFramtonn : (position == 3 ? FlokkurAugntonn : FlokkurJaxl);
}

// The directions of u and v on the chart for a shape class and quadrant.
void stefnur(int klass, int quadrant, QPointF *U, QPointF *V)
{
    const double s = M_SQRT1_2;
    switch (klass) {
    case FlokkurFramtonn: {
        static const QPointF u[4] = { { 1, 0 }, { -1, 0 }, { -1, 0 }, { 1, 0 } };
        static const QPointF v[4] = { { 0, 1 }, { 0, 1 }, { 0, -1 }, { 0, -1 } };
        *U = u[quadrant - 1];
        *V = v[quadrant - 1];
        break;
    }
    case FlokkurAugntonn: {
        const QPointF u[4] = { { s, -s }, { -s, -s }, { -s, s }, { s, s } };
        const QPointF v[4] = { { s, s }, { -s, s }, { -s, -s }, { s, -s } };
        *U = u[quadrant - 1];
        *V = v[quadrant - 1];
        break;
    }
    default: {
        static const QPointF u[4] = { { 0, -1 }, { 0, -1 }, { 0, 1 }, { 0, 1 } };
        static const QPointF v[4] = { { 1, 0 }, { -1, 0 }, { -1, 0 }, { 1, 0 } };
        *U = u[quadrant - 1];
        *V = v[quadrant - 1];
        break;
    }
    }
}

TannLogun smida(int tooth)
{
    int quadrant = 0, position = 0;
    stadsetning(tooth, &quadrant, &position);
    const bool primary = erBarnatonn(tooth);
    const bool upper = erEfriGomur(tooth);
    const Lag &l
        = primary ? (upper ? kEfriBarn : kNedriBarn)[position - 1] : (upper ? kEfriFull : kNedriFull)[position - 1];
    const int W = l.W, H = l.H;

    // The points in the tooth's frame.
    std::array<QPointF, kTannPunktar> f {};
    f[0] = { 0, 0 };
    f[1] = { double(W), 0 };
    f[2] = { double(l.a), double(l.a) };
    f[3] = { double(W - l.a), double(l.a) };
    f[4] = { double(l.c), double(l.cv) };
    f[5] = { double(W - l.c), double(l.cv) };
    f[6] = { double(l.c), double(H - l.cv) };
    f[7] = { double(W - l.c), double(H - l.cv) };
    f[8] = { double(l.a), double(H - l.a) };
    f[9] = { double(W - l.a), double(H - l.a) };
    f[10] = { 0, double(H) };
    f[11] = { double(W), double(H) };
    const int roots = rotaFjoldi(tooth);
    for (int r = 0; r < roots; ++r) {
        const int from = r * W / roots, to = (r + 1) * W / roots;
        f[size_t(12 + 3 * r)] = { double(from), double(H) };
        f[size_t(13 + 3 * r)] = { double(to), double(H) };
        f[size_t(14 + 3 * r)] = { double((from + to) / 2), double(H + l.R) };
    }
    const int used = 12 + 3 * roots;

    // Turned to the chart and moved so that the shape begins at (0, 0).
    QPointF U, V;
    stefnur(flokkurStadar(position), quadrant, &U, &V);
    TannLogun p {};
    int minX = INT_MAX, minY = INT_MAX;
    for (int i = 0; i < used; ++i) {
        const QPointF q = U * f[size_t(i)].x() + V * f[size_t(i)].y();
        p[size_t(i)] = QPoint(int(std::lround(q.x())), int(std::lround(q.y())));
        minX = qMin(minX, p[size_t(i)].x());
        minY = qMin(minY, p[size_t(i)].y());
    }
    for (int i = 0; i < used; ++i)
        p[size_t(i)] -= QPoint(minX, minY);
    return p; // the points of the roots the tooth lacks stay (0, 0)
}

const std::array<TannLogun, kTennur> &allarLoganir()
{
    static const std::array<TannLogun, kTennur> shapes = [] {
        std::array<TannLogun, kTennur> a {};
        for (int i = 0; i < kTennur; ++i)
            a[size_t(i)] = smida(i);
        return a;
    }();
    return shapes;
}

constexpr std::array<std::array<int, 4>, kSvaedi> kSvaediPunktar = { {
    { 1, 11, 7, 5 },
    { 4, 5, 7, 6 },
    { 0, 10, 6, 4 },
    { 6, 7, 9, 8 },
    { 2, 3, 5, 4 },
    { 12, 14, 13, 12 },
    { 15, 17, 16, 15 },
    { 18, 20, 19, 18 },
    { 8, 9, 11, 10 },
    { 0, 1, 3, 2 },
    { 6, 7, 11, 10 },
    { 0, 1, 5, 4 },
} };

double flatarmal(const QPolygonF &p)
{
    double a = 0;
    for (int i = 0; i < p.size(); ++i) {
        const QPointF &u = p[i], &w = p[(i + 1) % p.size()];
        a += u.x() * w.y() - w.x() * u.y();
    }
    return std::abs(a) / 2;
}

bool innan(const QPolygonF &p, const QPointF &q) { return p.size() >= 3 && p.containsPoint(q, Qt::OddEvenFill); }

} // namespace

const std::array<int, 4> &svaediPunktar(int region)
{
    static const std::array<int, 4> none { 0, 0, 0, 0 };
    return region >= 0 && region < kSvaedi ? kSvaediPunktar[size_t(region)] : none;
}

const TannLogun &tannLogun(int tooth)
{
    static const TannLogun none {};
    return erTannvisir(tooth) ? allarLoganir()[size_t(tooth)] : none;
}

QPoint tannUpphaf(int tooth) { return erTannvisir(tooth) ? kUpphaf[tooth] : QPoint(); }

int tannFlokkur(int tooth)
{
    if (!erTannvisir(tooth))
        return -1;
    int quadrant = 0, position = 0;
    stadsetning(tooth, &quadrant, &position);
    return flokkurStadar(position);
}

TannSetning TannSetning::aKorti(int tooth, double s, QPointF offset)
{
    return { (QPointF(tannUpphaf(tooth)) + offset) * s, s };
}

QPolygonF svaediMarghyrningur(int tooth, int region, const TannSetning &s)
{
    if (!erTannvisir(tooth) || region < 0 || region >= kSvaedi)
        return {};
    const TannLogun &p = tannLogun(tooth);
    QPolygonF poly;
    const auto &idx = kSvaediPunktar[size_t(region)];
    const int n = (region >= SvaediRot1 && region <= SvaediRot3) ? 3 : 4; // a root repeats its first point
    for (int k = 0; k < n; ++k)
        poly << s.punktur(p[size_t(idx[size_t(k)])]);
    return poly;
}

bool svaediHefurFlot(int tooth, int region)
{
    if (!erTannvisir(tooth) || region < 0 || region >= kSvaedi)
        return false;
    if (region >= SvaediRot1 && region <= SvaediRot3 && region - SvaediRot1 >= rotaFjoldi(tooth))
        return false;
    return flatarmal(svaediMarghyrningur(tooth, region, TannSetning {})) >= 0.5;
}

QPolygonF kronuMarghyrningur(int tooth, const TannSetning &s)
{
    if (!erTannvisir(tooth))
        return {};
    const TannLogun &p = tannLogun(tooth);
    return QPolygonF { s.punktur(p[0]), s.punktur(p[1]), s.punktur(p[11]), s.punktur(p[10]) };
}

QRectF kronuKassi(int tooth, const TannSetning &s)
{
    if (!erTannvisir(tooth))
        return {};
    return kronuMarghyrningur(tooth, s).boundingRect();
}

QRectF tannRammi(int tooth, const TannSetning &s)
{
    if (!erTannvisir(tooth))
        return {};
    QPolygonF all = kronuMarghyrningur(tooth, s);
    for (int r = 0; r < rotaFjoldi(tooth); ++r)
        all += svaediMarghyrningur(tooth, SvaediRot1 + r, s);
    return all.boundingRect();
}

int tonnVid(const QPointF &canvas, double s, QPointF offset)
{
    if (s <= 0)
        return -1;
    const QPointF chart = canvas / s - offset; // in the chart's own pixels
    int first = -1;
    for (int i = 0; i < kTennur; ++i) {
        const TannSetning at { QPointF(tannUpphaf(i)), 1.0 };
        const QRectF box = kronuKassi(i, at);
        // Half-open, so that two boxes that only touch never both hold a point.
        if (chart.x() < box.left() || chart.x() >= box.right() || chart.y() < box.top() || chart.y() >= box.bottom())
            continue;
        if (innan(kronuMarghyrningur(i, at), chart))
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}

int svaediStadar(int place)
{
    if (place >= StadurM && place <= StadurRot3)
        return place;
    if (place == StadurC)
        return SvaediC;
    if (place == StadurR)
        return SvaediR;
    return -1;
}

int stadurVid(int tooth, const QPointF &canvas, const TannSetning &s)
{
    if (!erTannvisir(tooth) || s.skali <= 0)
        return -1;
    static constexpr int order[]
        = { StadurR, StadurC, StadurRot3, StadurRot2, StadurRot1, StadurB, StadurL, StadurD, StadurO, StadurM };
    const QPointF q = s.ieiningum(canvas);
    const TannSetning own {};
    for (int place : order) {
        const int region = svaediStadar(place);
        if (svaediHefurFlot(tooth, region) && innan(svaediMarghyrningur(tooth, region, own), q))
            return place;
    }
    return -1;
}

int bruarstrimlaVid(int tooth, const QPointF &canvas, const TannSetning &s)
{
    if (!erTannvisir(tooth) || s.skali <= 0)
        return -1;
    const QPointF q = s.ieiningum(canvas);
    for (int region : { SvaediBru1, SvaediBru2 })
        if (innan(svaediMarghyrningur(tooth, region, TannSetning {}), q))
            return region;
    return -1;
}

} // namespace glimra
