// Draws the two jaw pictures of the charts, ef8.bmp (upper jaw) and ne8.bmp (lower jaw): the
// sixteen teeth of a jaw seen from the cheek side, 18 .. 11 | 21 .. 28 above and 48 .. 41 |
// 31 .. 38 below, crowns towards the bite line and roots away from it, in thin dark lines on
// white. Build and run:
//   g++ -std=c++17 -fPIC drawjaws.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawjaws
//   QT_QPA_PLATFORM=offscreen /tmp/drawjaws ../program/resources
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kToothWidth = 40;
constexpr int kWidth = 16 * kToothWidth;
constexpr int kHeight = 180;

// Kind of tooth by its place from the midline (1 central incisor .. 8 third molar).
struct Shape {
    double crownWidth; // of the tooth's slot
    double crownHeight; // pixels
    int roots;
    double rootLength;
};
Shape shapeOf(int place, bool upper)
{
    switch (place) {
    case 1:
        return { upper ? 0.80 : 0.62, 46, 1, 74 };
    case 2:
        return { upper ? 0.66 : 0.64, 42, 1, 72 };
    case 3:
        return { 0.72, 48, 1, 92 };
    case 4:
        return { 0.74, 42, upper ? 2 : 1, 76 };
    case 5:
        return { 0.72, 40, 1, 76 };
    case 6:
        return { 0.95, 40, upper ? 3 : 2, 68 };
    case 7:
        return { 0.90, 38, upper ? 3 : 2, 64 };
    default:
        return { 0.82, 36, 2, 56 };
    }
}

// One tooth with its crown at the bite line (y = bite) and roots growing in direction dir
// (-1 up for the upper jaw, +1 down for the lower).
void drawTooth(QPainter &p, double cx, double bite, int dir, const Shape &s, bool molar)
{
    const double w = s.crownWidth * kToothWidth;
    const double half = w / 2;
    const double neck = bite + dir * s.crownHeight;
    QPainterPath crown;
    // Biting edge (cusps for the back teeth), sides bulging a little, the neck narrower.
    crown.moveTo(cx - half * 0.86, neck);
    crown.cubicTo(cx - half * 1.08, bite + dir * s.crownHeight * 0.55, cx - half * 1.02,
        bite + dir * s.crownHeight * 0.12, cx - half * 0.80, bite);
    if (molar) {
        crown.quadTo(cx - half * 0.40, bite - dir * 5, cx, bite);
        crown.quadTo(cx + half * 0.40, bite - dir * 5, cx + half * 0.80, bite);
    } else {
        crown.quadTo(cx, bite - dir * 4, cx + half * 0.80, bite);
    }
    crown.cubicTo(cx + half * 1.02, bite + dir * s.crownHeight * 0.12, cx + half * 1.08,
        bite + dir * s.crownHeight * 0.55, cx + half * 0.86, neck);
    crown.closeSubpath();
    p.setBrush(QColor(0xFB, 0xFB, 0xF6));
    p.drawPath(crown);

    // Roots: tapering shapes from the neck.
    p.setBrush(QColor(0xF2, 0xEE, 0xE4));
    const double rootZone = half * 1.6;
    for (int r = 0; r < s.roots; ++r) {
        const double slot = rootZone / s.roots;
        const double left = cx - rootZone / 2 + r * slot + 1;
        const double right = left + slot - 2;
        const double mid = (left + right) / 2;
        const double length = s.rootLength * (s.roots == 3 && r == 1 ? 0.9 : 1.0);
        const double tip = neck + dir * length;
        const double lean = s.roots > 1 ? (r - (s.roots - 1) / 2.0) * 3.0 : 0.0;
        QPainterPath root;
        root.moveTo(left, neck);
        root.cubicTo(left + 1, neck + dir * length * 0.55, mid - 2 + lean, tip - dir * 6, mid + lean, tip);
        root.cubicTo(mid + 2 + lean, tip - dir * 6, right - 1, neck + dir * length * 0.55, right, neck);
        root.closeSubpath();
        p.drawPath(root);
    }
    // The cemento-enamel line at the neck.
    p.drawLine(QPointF(cx - half * 0.86, neck), QPointF(cx + half * 0.86, neck));
}

QImage drawJaw(bool upper)
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x38, 0x40), 1.3));
    const int dir = upper ? -1 : 1;
    const double bite = upper ? kHeight - 14 : 14;
    for (int slot = 0; slot < 16; ++slot) {
        const int place = slot < 8 ? 8 - slot : slot - 7; // 8..1 then 1..8
        const Shape s = shapeOf(place, upper);
        drawTooth(p, slot * kToothWidth + kToothWidth / 2.0, bite, dir, s, place >= 4);
    }
    // The midline.
    p.setPen(QPen(QColor(0x90, 0x98, 0xA0), 1, Qt::DashLine));
    p.drawLine(QPointF(kWidth / 2.0, 4), QPointF(kWidth / 2.0, kHeight - 4));
    return img;
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const bool ok = drawJaw(true).save(dir + QStringLiteral("/ef8.bmp"), "BMP")
        && drawJaw(false).save(dir + QStringLiteral("/ne8.bmp"), "BMP");
    return ok ? 0 : 1;
}
