#pragma once
// The geometry of the dental chart: the 21-point shape of every tooth, its origin on the 250 × 420
// chart, the twelve regions made of those points, the shape class, and the hit tests of the chart
// (which tooth), of the enlarged tooth (which surface, root or strip) and of the bridge strips.
// Everything is given at scale 1 and placed at any scale, so that the page, a larger chart on a
// large or high-DPI screen and a printed chart draw and hit the same shapes.
//
// A tooth's points (each 0-36, relative to its origin):
//   0, 1 and 10, 11  the outer corners of the crown (0 and 10 on the distal side, 1 and 11 on the
//                    mesial; 0 and 1 towards the lip or cheek, 10 and 11 towards the tongue)
//   2, 3, 8, 9       the inner ring
//   4, 5, 6, 7       the corners of the central (occlusal or incisal) field
//   12-14, 15-17, 18-20  roots 1-3: both ends of the root's base and its tip
// The crown box is the rectangle spanned by points 0, 1, 10 and 11.
//
// Placing a tooth: at scale s with the chart drawn at offset (ox, oy), point p of tooth t lies at
//   ((origin(t).x + ox) × s + p.x × s, (origin(t).y + oy) × s + p.y × s).
// The enlarged tooth is the same tooth at scale 3 with its origin at (0, 0).
#include "chart/tooth/toothtext.h"

#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <array>

namespace glimra {

constexpr int kTannPunktar = 21; // points of a tooth shape
constexpr QSize kTanngardsStaerd { 250, 420 }; // the chart at scale 1
constexpr int kStaekkunSkali = 3; // the enlarged tooth
constexpr QSize kStaekkunStaerd { 128, 128 };

using TannLogun = std::array<QPoint, kTannPunktar>;

// Regions of a tooth, each a polygon of four of its points.
enum TannSvaedi {
    SvaediM = 0, // 1, 11, 7, 5
    SvaediO = 1, // 4, 5, 7, 6
    SvaediD = 2, // 0, 10, 6, 4
    SvaediL = 3, // 6, 7, 9, 8
    SvaediB = 4, // 2, 3, 5, 4
    SvaediRot1 = 5, // 12, 14, 13, 12
    SvaediRot2 = 6, // 15, 17, 16, 15
    SvaediRot3 = 7, // 18, 20, 19, 18
    SvaediC = 8, // 8, 9, 11, 10: the cervical strip
    SvaediR = 9, // 0, 1, 3, 2: the R strip
    SvaediBru1 = 10, // 6, 7, 11, 10: a bridge strip
    SvaediBru2 = 11, // 0, 1, 5, 4: the other bridge strip
};
constexpr int kSvaedi = 12;
// The four point numbers of a region (0-11).
const std::array<int, 4> &svaediPunktar(int region);

// Shape classes.
enum TannFlokkur { FlokkurFramtonn = 0, FlokkurAugntonn = 1, FlokkurJaxl = 2 };

// The shape of tooth 0-51 (all points (0,0) for another index).
const TannLogun &tannLogun(int tooth);
// The origin of tooth 0-51 on the chart at scale 1 ((0,0) for another index).
QPoint tannUpphaf(int tooth);
// 0 incisor, 1 canine, 2 premolar or molar (primary teeth 0, 0, 1, 2, 2 in each quadrant); -1
// for another index.
int tannFlokkur(int tooth);

// Where a tooth is drawn: the pixel of its origin and the scale.
struct TannSetning {
    QPointF upphaf; // the tooth's point (0,0), in the canvas's pixels
    double skali = 1.0;

    // On the chart drawn at scale s with offset (ox, oy).
    static TannSetning aKorti(int tooth, double s, QPointF offset = QPointF());
    // The enlarged tooth: origin (0,0) at the given scale (3 for the 128 × 128 picture).
    static TannSetning staekkud(double s = kStaekkunSkali) { return { QPointF(0, 0), s }; }

    QPointF punktur(const QPoint &p) const { return upphaf + QPointF(p) * skali; }
    // A canvas pixel back in the tooth's own units.
    QPointF ieiningum(const QPointF &canvas) const { return (canvas - upphaf) / skali; }
};

// The polygon of region 0-11 of a tooth, placed; empty for another region or tooth.
QPolygonF svaediMarghyrningur(int tooth, int region, const TannSetning &s);
// A region is drawn only when it has an area (the primary teeth have no C and R strips, and a
// tooth has no region for the roots it lacks).
bool svaediHefurFlot(int tooth, int region);
// The crown box, and the crown's own outline (points 0, 1, 11, 10), placed.
QRectF kronuKassi(int tooth, const TannSetning &s);
QPolygonF kronuMarghyrningur(int tooth, const TannSetning &s);
// The bounding box of everything drawn for the tooth (crown and roots), placed.
QRectF tannRammi(int tooth, const TannSetning &s);

// ---- Hit tests ----------------------------------------------------------------------------------
// The tooth whose click area (its crown box) holds the canvas point of a chart drawn at scale s
// with offset (ox, oy), or -1. Where the boxes of two neighbours overlap, the tooth whose crown
// itself holds the point wins; otherwise the first in index order.
int tonnVid(const QPointF &canvas, double s, QPointF offset = QPointF());

// The place of the enlarged tooth under the canvas point: the regions are tried in the order of
// the places 12 (R strip), 11 (C strip), 7, 6, 5 (roots 3-1), 4, 3, 2, 1, 0 (B, L, D, O, M) and the
// first that holds the point gives its place (TannStadur); -1 for none. A root the tooth does not
// have is never hit.
int stadurVid(int tooth, const QPointF &canvas, const TannSetning &s);
// The region (0-11) that a place (0-7, 11, 12) is drawn as; -1 for the places 8-10.
int svaediStadar(int place);

// The bridge strip (region 10 or 11) under the point, or -1.
int bruarstrimlaVid(int tooth, const QPointF &canvas, const TannSetning &s);

} // namespace glimra
