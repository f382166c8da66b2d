/*
 * Draws the dental chart with QPainter, with every colour given in the 0x00BBGGRR form. smida_tonn
 * paints one tooth in layers: roots unless the tooth is lost or unerupted, an implant, the crown
 * by its whole-tooth state code, the C and R strips again over a crown, and the marker line.
 * smida_allar clears the chart area, draws every tooth at its chart place, then the line between
 * the jaws and the quadrant numbers. The blasa_ functions draw the enlarged tooth with surface
 * letters. Each public call saves and restores the painter, so its pen, brush and font changes do
 * not reach the caller.
 */
#include "chart/tooth/toothpainter.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace glimra {

// The low byte is red, the next green, the third blue; the top byte is ignored. For example,
// 0x0080FF gives red 255, green 128 and blue 0, which is orange.
QColor bgrLitur(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

QColor flatarLitur(int state)
{
    using namespace tannlitir;
    // Each state 1-8 has its own colour. State 0 and every value above 8 fall to the default, so a
    // nibble of 9-15 draws like a sound surface.
    switch (state) {
    case FlotSkemmd:
        return bgrLitur(Skemmd);
    case FlotComposit:
        return bgrLitur(Gulur);
    case FlotSilfur:
        return bgrLitur(Blar);
    case FlotSement:
        return bgrLitur(Ljosraudur);
    case FlotGull:
        return bgrLitur(Gull);
    case FlotPostulin:
        return bgrLitur(Graenn);
    case FlotGlerjonomer:
        return bgrLitur(Grar);
    case FlotSkoru:
        return bgrLitur(Ljosgrar);
    default:
        return bgrLitur(Hvitur); // sound, and the states no action sets
    }
}

QColor stiftisLitur(int material)
{
    using namespace tannlitir;
    // Materials 0-2 have their own colours; steel (3) and any other value draw black.
    switch (material) {
    case EfniGull:
        return bgrLitur(Gull);
    case EfniAgPd:
        return bgrLitur(Silfur);
    case EfniTitan:
        return bgrLitur(Blar);
    default:
        return bgrLitur(Svartur);
    }
}

std::array<QColor, 12> sjalfgefnirMerkjaLitir()
{
    // The same BGR form as the stored settings; entry 0 is marker 1.
    static constexpr quint32 bgr[12] = { 0x00FFFF, 0x0000FF, 0x5555FF, 0x00FF00, 0xFF0000, 0x008000, 0xFFFF00, 0x000000,
        0x0080FF, 0xC0C0C0, 0x80FFFF, 0x808080 };
    std::array<QColor, 12> c;
    for (int i = 0; i < 12; ++i)
        c[size_t(i)] = bgrLitur(bgr[i]);
    return c;
}

QColor stafaLitur(const QColor &fill)
{
    // 383 is about half of the largest sum, 765. Yellow (255, 255, 0) sums to 510 and gets a black
    // letter; red (255, 0, 0) sums to 255 and gets a white one.
    return fill.red() + fill.green() + fill.blue() > 383 ? QColor(Qt::black) : QColor(Qt::white);
}

namespace {

QPen utlina(double s, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(bgrLitur(tannlitir::Utlina), s, style, Qt::SquareCap, Qt::MiterJoin);
    return pen;
}

// A region filled with its colour and outlined.
void fylla(QPainter &p, const QPolygonF &poly, const QColor &colour, double s)
{
    // A region this tooth lacks can come back with fewer than three points. It is skipped instead
    // of being drawn as a line or a dot.
    if (poly.size() < 3)
        return;
    p.setPen(utlina(s));
    p.setBrush(colour);
    p.drawPolygon(poly);
}

// A region painted over (erased): filled without an outline.
void mala(QPainter &p, const QPolygonF &poly, const QColor &colour)
{
    if (poly.size() < 3)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(poly);
}

void fyllaSvaedi(QPainter &p, int tooth, int region, const QColor &colour, const TannSetning &s)
{
    // Only regions the tooth has are filled, so a surface absent on this tooth leaves the painting
    // untouched.
    if (svaediHefurFlot(tooth, region))
        fylla(p, svaediMarghyrningur(tooth, region, s), colour, s.skali);
}

struct Rot {
    QPointF a, b, tip; // both ends of the base, the tip
    QPointF midja() const { return (a + b) / 2; }
    // The point a fraction f of the way from the middle of the base to the tip: 0 is the base
    // middle, 1 is the tip.
    QPointF aAs(double f) const { return midja() + (tip - midja()) * f; } // along the root's middle
};

Rot rot(int tooth, int r, const TannSetning &s)
{
    const TannLogun &l = tannLogun(tooth);
    // The tooth's shape table holds each root as three consecutive points from index 12 (base end,
    // base end, tip). Root 0 reads points 12-14 and root 1 reads points 15-17.
    return { s.punktur(l[size_t(12 + 3 * r)]), s.punktur(l[size_t(13 + 3 * r)]), s.punktur(l[size_t(14 + 3 * r)]) };
}

void stifti(QPainter &p, int tooth, const Rot &r, quint8 rb, double s)
{
    const QPointF m = r.midja();
    // The post's base spans 35 % of the root base, centred on its middle. Its end lies 75 % of the
    // way to the tip.
    const QPointF a = m + (r.a - m) * 0.35, b = m + (r.b - m) * 0.35;
    QPolygonF fig;
    if (tannFlokkur(tooth) == FlokkurAugntonn) {
        // Four-sided on the canines.
        const QPointF end = r.aAs(0.75);
        // On a canine the end is a short edge, 12 % of the half-base either side, instead of a
        // point.
        fig << a << b << end + (r.b - m) * 0.12 << end + (r.a - m) * 0.12;
    } else {
        fig << a << b << r.aAs(0.75);
    }
    const QColor c = stiftisLitur(TannFaersla::rotEfni(rb));
    // Pen and brush share the material colour, so the post shows no outline of another colour.
    p.setPen(QPen(c, s, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(c);
    p.drawPolygon(fig);
}

void raetur(QPainter &p, int tooth, const TannFaersla &t, const TannSetning &s)
{
    // Only the tooth's own root count is read. A missing root is painted out white with no
    // outline. Any other root is drawn white with an outline, then its filling line, then its
    // post; the post comes last so that it covers the line.
    for (int r = 0; r < rotaFjoldi(tooth); ++r) {
        const QPolygonF poly = svaediMarghyrningur(tooth, SvaediRot1 + r, s);
        const quint8 rb = t.rot(r);
        if (TannFaersla::rotVantar(rb)) {
            mala(p, poly, Qt::white);
            continue;
        }
        fylla(p, poly, Qt::white, s.skali);
        const Rot geo = rot(tooth, r, s);
        if (TannFaersla::rotFyllt(rb)) {
            p.setPen(QPen(bgrLitur(tannlitir::Ljosraudur), s.skali, Qt::SolidLine, Qt::FlatCap));
            // The root filling runs from the base middle to 90 % of the way to the tip.
            p.drawLine(geo.midja(), geo.aAs(0.9));
        }
        if (TannFaersla::rotStifti(rb))
            stifti(p, tooth, geo, rb, s.skali);
    }
}

void implant(QPainter &p, int tooth, const TannSetning &s)
{
    // The implant is drawn along the middle root of a three-rooted tooth and along root 0
    // otherwise.
    const Rot r = rot(tooth, rotaFjoldi(tooth) == 3 ? 1 : 0, s);
    p.setPen(QPen(bgrLitur(tannlitir::Blar), s.skali, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(r.midja(), r.aAs(0.9));
    const QPointF half = (r.b - r.a) / 2;
    for (double f : { 0.2, 0.45, 0.7 }) {
        // Crossbars sit at 20 %, 45 % and 70 % along the root. Each bar spans (1 − f) × 0.8 of the
        // base width, so the bars narrow towards the tip: 64 % of the base at f = 0.2 and 24 % at
        // f = 0.7.
        const QPointF c = r.aAs(f), w = half * ((1 - f) * 0.8);
        p.drawLine(c - w, c + w);
    }
}

void strimlar(QPainter &p, int tooth, const TannFaersla &t, const TannSetning &s)
{
    // The C and R strips come from the high nibbles of bytes 3 and 4.
    fyllaSvaedi(p, tooth, SvaediC, flatarLitur(t.flotur(StadurC)), s);
    fyllaSvaedi(p, tooth, SvaediR, flatarLitur(t.flotur(StadurR)), s);
}

void kronaMed(QPainter &p, int tooth, const TannSetning &s, quint32 colour, std::initializer_list<int> white)
{
    // The whole crown is filled in the material colour, then the listed regions are painted white
    // with outlines over it; a facet, for example, leaves its region white.
    fylla(p, kronuMarghyrningur(tooth, s), bgrLitur(colour), s.skali);
    for (int region : white)
        fyllaSvaedi(p, tooth, region, Qt::white, s);
}

// A denture: the place painted white and outlined, its inside (2 pixels in from the left and the
// top, 1 from the right and the bottom) in the denture's colour.
void gomur(QPainter &p, int tooth, const TannSetning &s, quint32 colour)
{
    // All three root regions are erased whatever the tooth's root count; the regions it lacks are
    // skipped by mala.
    for (int r = 0; r < 3; ++r)
        mala(p, svaediMarghyrningur(tooth, SvaediRot1 + r, s), Qt::white);
    const QPolygonF crown = kronuMarghyrningur(tooth, s);
    mala(p, crown, Qt::white);
    p.setPen(utlina(s.skali));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(crown);
    // The box is inset 2·s on the left and top and s on the right and bottom; at s = 3 that is 6
    // and 3 pixels. The denture colour fills only the part of the crown inside this box, so the
    // outline just drawn stays visible.
    const QRectF box = crown.boundingRect().adjusted(2 * s.skali, 2 * s.skali, -s.skali, -s.skali);
    QPainterPath inside;
    inside.addPolygon(crown);
    inside.closeSubpath();
    QPainterPath rect;
    rect.addRect(box);
    p.fillPath(inside.intersected(rect), bgrLitur(colour));
}

// The crown codes 3-6, 9-12, 15 and 16 are the states whose C and R strips are drawn again over
// the crown.
bool krona(int code) { return (code >= 3 && code <= 6) || (code >= 9 && code <= 12) || code == 15 || code == 16; }

void textiIMidju(QPainter &p, const QPolygonF &poly, const QString &text, const QColor &fill)
{
    if (poly.size() < 3)
        return;
    QPointF c;
    for (const QPointF &q : poly)
        c += q;
    // The centre is the mean of the polygon's vertices. The text is centred in a fixed 40 × 40 box
    // around it, and that box is not scaled.
    c /= poly.size();
    const QRectF r(c.x() - 20, c.y() - 20, 40, 40);
    p.setPen(stafaLitur(fill));
    p.drawText(r, Qt::AlignCenter, text);
}

QFont stafaLetur(const QFont &given, double s)
{
    QFont f = given;
    f.setBold(true);
    // The letter height is 4·s pixels rounded, at least 1; at s = 3 it is 12.
    f.setPixelSize(qMax(1, int(std::lround(4 * s))));
    return f;
}

// Indexed by places 0-4.
const char *const kStafir[5] = { "M", "O", "D", "L", "B" };

} // namespace

void smida_tonn(QPainter &p, int tooth, const TannFaersla &t, const TannSetning &s, const std::array<QColor, 12> &merki)
{
    // Indexes that are not a tooth draw nothing.
    if (!erTannvisir(tooth))
        return;
    using namespace tannlitir;
    p.save();
    const int code = t.stada();
    // 1. Roots.
    if (code != StadaTapud && code != StadaOkomin)
        raetur(p, tooth, t, s);
    // 2. Implant.
    if (t.implant())
        implant(p, tooth, s);
    // 3. The crown by its state.
    switch (code) {
    case StadaEngin:
        // The same number is passed as the region and as the place whose surface state gives the
        // colour.
        for (int region = SvaediM; region <= SvaediB; ++region)
            fyllaSvaedi(p, tooth, region, flatarLitur(t.flotur(region)), s);
        strimlar(p, tooth, t, s);
        break;
    case StadaTapud:
        // A lost tooth is erased: its roots and crown are painted white with no outline, so the
        // tooth leaves the chart.
        for (int r = 0; r < 3; ++r)
            mala(p, svaediMarghyrningur(tooth, SvaediRot1 + r, s), Qt::white);
        mala(p, kronuMarghyrningur(tooth, s), Qt::white);
        break;
    case StadaOkomin: {
        QList<int> regions { SvaediM, SvaediO, SvaediD, SvaediL, SvaediB, SvaediC, SvaediR };
        for (int r = 0; r < rotaFjoldi(tooth); ++r)
            regions << SvaediRot1 + r;
        // An unerupted tooth shows every region it has, its roots included, as white with a dotted
        // outline.
        p.setPen(utlina(s.skali, Qt::DotLine));
        p.setBrush(Qt::white);
        for (int region : regions)
            if (svaediHefurFlot(tooth, region))
                p.drawPolygon(svaediMarghyrningur(tooth, region, s));
        break;
    }
    case StadaGullKrona:
        kronaMed(p, tooth, s, Gull, {});
        break;
    case StadaKrona34:
    case StadaKrona45:
        kronaMed(p, tooth, s, Gull, { SvaediB });
        break;
    case StadaGullFacetta:
        kronaMed(p, tooth, s, Gull, { SvaediO });
        break;
    case StadaGullPontic:
        kronaMed(p, tooth, s, Gull, { SvaediBru1, SvaediBru2 });
        break;
    case StadaGullSviflidur:
        kronaMed(p, tooth, s, Gull, { SvaediM, SvaediD });
        break;
    case StadaJacket:
        kronaMed(p, tooth, s, Graenn, {});
        break;
    case StadaPostMalm:
        kronaMed(p, tooth, s, Graenn, { SvaediO });
        break;
    case StadaAgPdKrona:
        kronaMed(p, tooth, s, Silfur, {});
        break;
    case StadaAgPdFacetta:
        kronaMed(p, tooth, s, Silfur, { SvaediO });
        break;
    case StadaAgPdPontic:
        kronaMed(p, tooth, s, Silfur, { SvaediBru1, SvaediBru2 });
        break;
    case StadaAgPdSviflidur:
        kronaMed(p, tooth, s, Silfur, { SvaediM, SvaediD });
        break;
    case StadaPlastkrona:
        kronaMed(p, tooth, s, Gulur, {});
        break;
    case StadaStalkrona:
        kronaMed(p, tooth, s, Svartur, {});
        break;
    case StadaAetibru:
        kronaMed(p, tooth, s, Graenn, { SvaediM, SvaediD });
        break;
    case StadaGomurPlast:
        gomur(p, tooth, s, Gulur);
        break;
    case StadaGomurPostulin:
        gomur(p, tooth, s, Graenn);
        break;
    case StadaDregin:
        kronaMed(p, tooth, s, Hvitur, {});
        break;
    default: {
        // A state no action sets (a damaged or foreign byte): the crown white and crossed in grey,
        // so that it is seen and never taken for a sound tooth.
        const QPolygonF crown = kronuMarghyrningur(tooth, s);
        fylla(p, crown, Qt::white, s.skali);
        p.setPen(QPen(bgrLitur(Grar), s.skali));
        // The crossing lines join crown vertices 0 and 2, and 1 and 3.
        p.drawLine(crown[0], crown[2]);
        p.drawLine(crown[1], crown[3]);
        break;
    }
    }
    // 4. The strips over a crown.
    if (krona(code))
        strimlar(p, tooth, t, s);
    // 5. The marker.
    if (const int m = t.merki(); m >= 1 && m <= 12) {
        // The marker is a horizontal bar 3·s thick across the middle of the crown box, inset 3·s
        // at each end. Its colour is merki[m − 1].
        const QRectF box = kronuKassi(tooth, s);
        const double y = box.center().y();
        p.setPen(QPen(merki[size_t(m - 1)], 3 * s.skali, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(box.left() + 3 * s.skali, y), QPointF(box.right() - 3 * s.skali, y));
    }
    p.restore();
}

void smida_allar(
    QPainter &p, const std::array<TannFaersla, kTennur> &tennur, double s, QPointF offset, const TeikniStillingar &st)
{
    p.save();
    // Antialiasing follows the settings; text is always antialiased.
    p.setRenderHint(QPainter::Antialiasing, st.slettun);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (st.hreinsa)
        p.fillRect(QRectF(offset * s, QSizeF(kTanngardsStaerd) * s), Qt::white);
    for (int i = 0; i < kTennur; ++i)
        smida_tonn(p, i, tennur[size_t(i)], TannSetning::aKorti(i, s, offset), st.merki);
    if (st.midlina) {
        p.setPen(QPen(Qt::black, s, Qt::SolidLine, Qt::FlatCap));
        // The line between the jaws runs from (4, 220) to (244, 220) in chart units, shifted by
        // the offset and then scaled.
        p.drawLine((QPointF(4, 220) + offset) * s, (QPointF(244, 220) + offset) * s);
    }
    if (st.fjordungar) {
        QFont f = st.letur;
        // The quadrant font is 11 pixels at scale 1 and grows with s.
        f.setPixelSize(qMax(1, int(std::lround(11 * s))));
        p.setFont(f);
        p.setPen(Qt::black);
        static const struct {
            const char *text;
            int x, y;
        } numbers[] = { { "1", 4, 4 }, { "2", 240, 4 }, { "3", 240, 402 }, { "4", 4, 402 }, { "5", 70, 140 },
            { "6", 160, 140 }, { "8", 70, 250 }, { "7", 160, 250 } };
        for (const auto &n : numbers) {
            // Each number's box has its top-left corner at the listed chart point and is 40 × 40
            // chart units.
            const QPointF at = (QPointF(n.x, n.y) + offset) * s;
            p.drawText(QRectF(at, QSizeF(40, 40) * s), Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(n.text));
        }
    }
    p.restore();
}

void blasa_raetur(QPainter &p, int tooth, const TannFaersla &t, const TannSetning &s)
{
    if (!erTannvisir(tooth))
        return;
    p.save();
    // The same roots and implant as on the chart, with no crown.
    raetur(p, tooth, t, s);
    if (t.implant())
        implant(p, tooth, s);
    p.restore();
}

void blasa_flot(
    QPainter &p, int tooth, const TannFaersla &t, int place, const TannSetning &s, const QFont &letur, bool stafir)
{
    if (!erTannvisir(tooth))
        return;
    // Any root place paints all the roots again.
    if (place >= StadurRot1 && place <= StadurRot3) {
        blasa_raetur(p, tooth, t, s);
        return;
    }
    // A place with no region, or a region this tooth lacks, paints nothing.
    const int region = svaediStadar(place);
    if (region < 0 || !svaediHefurFlot(tooth, region))
        return;
    p.save();
    p.setFont(stafaLetur(letur, s.skali));
    const QPolygonF poly = svaediMarghyrningur(tooth, region, s);
    QString text;
    QColor colour;
    // C and R always take their own state colour and letter. Surfaces 0-4 of a tooth with a
    // whole-tooth state are painted silver with no letter; on a sound tooth each surface takes its
    // state colour and its letter.
    if (place == StadurC || place == StadurR) {
        colour = flatarLitur(t.flotur(place));
        text = place == StadurC ? QStringLiteral("C") : QStringLiteral("R");
    } else if (t.stada() != StadaEngin) {
        colour = bgrLitur(tannlitir::Silfur); // the crown is one piece: no letters
    } else {
        colour = flatarLitur(t.flotur(place));
        text = QString::fromLatin1(kStafir[place]);
    }
    fylla(p, poly, colour, s.skali);
    // Letters are drawn only when stafir is true and the place has one.
    if (stafir && !text.isEmpty())
        textiIMidju(p, poly, text, colour);
    p.restore();
}

void blasa_tonn(QPainter &p, int tooth, const TannFaersla &t, const TannSetning &s, const QColor &bakgrunnur,
    const QFont &letur, bool stafir)
{
    // The background area starts at s.upphaf, and its size is kStaekkunStaerd scaled by s /
    // kStaekkunSkali. It is cleared even for an index that is not a tooth, so such an index leaves
    // a blank area.
    blasa_notonn(p, QRectF(s.upphaf, QSizeF(kStaekkunStaerd) * (s.skali / kStaekkunSkali)), bakgrunnur);
    if (!erTannvisir(tooth))
        return;
    p.save();
    blasa_raetur(p, tooth, t, s);
    // A whole-tooth state fills the crown in silver as one piece; a sound tooth goes surface by
    // surface through blasa_flot.
    if (t.stada() != StadaEngin)
        fylla(p, kronuMarghyrningur(tooth, s), bgrLitur(tannlitir::Silfur), s.skali);
    else
        for (int place = StadurM; place <= StadurB; ++place)
            blasa_flot(p, tooth, t, place, s, letur, stafir);
    // C and R are drawn last, so they lie over the crown.
    blasa_flot(p, tooth, t, StadurC, s, letur, stafir);
    blasa_flot(p, tooth, t, StadurR, s, letur, stafir);
    p.restore();
}

void blasa_notonn(QPainter &p, const QRectF &area, const QColor &bakgrunnur) { p.fillRect(area, bakgrunnur); }

} // namespace glimra
