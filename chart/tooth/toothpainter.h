#pragma once
// Drawing the dental chart with QPainter from the geometry (toothgeometry.h): one tooth
// (smida_tonn), the whole chart (smida_allar) and the enlarged tooth with its surface letters
// (blasa_tonn). The same calls draw the page at any scale, the printed chart (a QPainter on a
// printer, a PDF or a page image) and the golden images of the tests.
//
// Colours are given as the settings and stored files give them, 0x00BBGGRR (bgrLitur).
#include "chart/tooth/toothgeometry.h"
#include "chart/tooth/toothmodel.h"

#include <QColor>
#include <QFont>
#include <array>

class QPainter;

namespace glimra {

// A colour from 0x00BBGGRR.
QColor bgrLitur(quint32 bgr);

namespace tannlitir {
constexpr quint32 Hvitur = 0xFFFFFF; // background, sound surface, erased parts
constexpr quint32 Utlina = 0x333333; // outlines
constexpr quint32 Skemmd = 0x0000FF; // caries: red
constexpr quint32 Gulur = 0x00FFFF; // composite, plastic crown and denture
constexpr quint32 Blar = 0xFF0000; // amalgam, titanium post, implant
constexpr quint32 Ljosraudur = 0x5555FF; // cement, root filling
constexpr quint32 Gull = 0x0080FF; // gold: orange
constexpr quint32 Graenn = 0x00FF00; // porcelain, etched bridge, porcelain denture
constexpr quint32 Grar = 0x808080; // glass ionomer
constexpr quint32 Ljosgrar = 0xE0E0E0; // fissure sealant
constexpr quint32 Silfur = 0xC0C0C0; // AgPd; a whole-tooth state in the enlargement
constexpr quint32 Svartur = 0x000000; // steel
} // namespace tannlitir

// The colour of a surface state 0-15 (states above 8 are white).
QColor flatarLitur(int state);
// The colour of a post material 0-3.
QColor stiftisLitur(int material);
// The marker colours 1-12 when no setting gives one.
std::array<QColor, 12> sjalfgefnirMerkjaLitir();

struct TeikniStillingar {
    std::array<QColor, 12> merki = sjalfgefnirMerkjaLitir(); // marker 1-12
    bool hreinsa = true; // clear the chart's area to white first
    bool fjordungar = true; // the quadrant numbers ("1" ... "8")
    bool midlina = true; // the line between the jaws
    bool slettun = false; // antialiasing (for the larger scales; scale 1 draws pixel for pixel)
    QFont letur; // the quadrant numbers' font (its pixel size is taken at scale 1)
};

// Draws one tooth at its place s (smida_tonn): the roots, an implant, the crown by its state, the C
// and R strips again over a crown, and the marker.
void smida_tonn(
    QPainter &p, int tooth, const TannFaersla &t, const TannSetning &s, const std::array<QColor, 12> &merki);

// Draws the whole chart at scale s with offset (ox, oy) (smida_allar): cleared to white, every
// tooth in index order, the quadrant numbers and the line between the jaws.
void smida_allar(
    QPainter &p, const std::array<TannFaersla, kTennur> &tennur, double s, QPointF offset, const TeikniStillingar &st);

// The enlarged tooth (blasa_tonn), at s (3 for the 128 × 128 picture) from (0, 0): the area
// cleared to the background colour, the roots, and either the crown in silver (a whole-tooth
// state) or each surface in its colour with its letter; last the C and R strips, "C" and "R".
// stafir false leaves the letters out (for pictures compared pixel by pixel).
void blasa_tonn(QPainter &p, int tooth, const TannFaersla &t, const TannSetning &s, const QColor &bakgrunnur,
    const QFont &letur = QFont(), bool stafir = true);
// One place of the enlarged tooth painted again (blasa_flot): a surface or strip in its colour with
// its letter, a root as the roots are drawn.
void blasa_flot(QPainter &p, int tooth, const TannFaersla &t, int place, const TannSetning &s,
    const QFont &letur = QFont(), bool stafir = true);
// The roots of the enlarged tooth (blasa_raetur).
void blasa_raetur(QPainter &p, int tooth, const TannFaersla &t, const TannSetning &s);
// No tooth (blasa_notonn): the area in the background colour.
void blasa_notonn(QPainter &p, const QRectF &area, const QColor &bakgrunnur);

// A letter's colour on a fill: black when the red, green and blue parts add up above 383.
QColor stafaLitur(const QColor &fill);

} // namespace glimra
