/*
 * Draws a 128 × 128 schematic tooth, seven crown surfaces above one to three root triangles,
 * filled from the surfaces bit set, and turns a click into a surface or root letter through
 * onLetter. The FlotRotarhamur bit decides whether the set bits mark roots or crown surfaces,
 * while m_rootMode decides which group is active and clickable. Places are rebuilt on each paint
 * and hit test from fixed coordinates, the roots following the tooth's root count.
 */
#include "card/ui/toothpicture.h"

#include "chart/tooth/toothtext.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace glimra {

namespace {

// Places of the schematic crown, strips and roots at 128 × 128.
struct Place {
    // Letter handed to onLetter on a click.
    QChar letter;
    // Bit tested against the surfaces set to fill the place.
    quint8 bit;
    QPolygon shape;
};

QList<Place> crownPlaces()
{
    return {
        { QLatin1Char('R'), FlotR, QPolygon({ { 14, 4 }, { 114, 4 }, { 114, 12 }, { 14, 12 } }) },
        { QLatin1Char('L'), FlotL, QPolygon({ { 14, 12 }, { 114, 12 }, { 84, 30 }, { 44, 30 } }) },
        { QLatin1Char('M'), FlotM, QPolygon({ { 14, 12 }, { 44, 30 }, { 44, 54 }, { 14, 72 } }) },
        { QLatin1Char('O'), FlotO, QPolygon({ { 44, 30 }, { 84, 30 }, { 84, 54 }, { 44, 54 } }) },
        { QLatin1Char('D'), FlotD, QPolygon({ { 114, 12 }, { 114, 72 }, { 84, 54 }, { 84, 30 } }) },
        { QLatin1Char('B'), FlotB, QPolygon({ { 14, 72 }, { 44, 54 }, { 84, 54 }, { 114, 72 } }) },
        { QLatin1Char('C'), FlotC, QPolygon({ { 14, 72 }, { 114, 72 }, { 114, 80 }, { 14, 80 } }) },
    };
}

QList<Place> rootPlaces(int tooth)
{
    static const char letters[3] = { 'M', 'O', 'D' };
    const int n = qMax(1, rotaFjoldi(tooth));
    QList<Place> out;
    // Roots share a 100 px span: 3 roots give w = 33 and x0 = 14, 47, 80, the first triangle
    // running from 16 to 45 with its tip at (30, 124).
    const int w = 100 / n;
    for (int i = 0; i < n; ++i) {
        const int x0 = 14 + i * w;
        out.append({ QLatin1Char(letters[i]), quint8(1 << i),
            QPolygon({ { x0 + 2, 82 }, { x0 + w - 2, 82 }, { x0 + w / 2, 124 } }) });
    }
    return out;
}

} // namespace

ToothPicture::ToothPicture(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tannmynd"));
    setFixedSize(128, 128);
    setFocusPolicy(Qt::NoFocus);
}

void ToothPicture::clearTooth()
{
    m_tooth = -1;
    m_surfaces = 0;
    update();
}

void ToothPicture::setTooth(int tooth, quint8 surfaces)
{
    // Values outside 0 to kTennur − 1 show no tooth.
    m_tooth = (tooth >= 0 && tooth < kTennur) ? tooth : -1;
    m_surfaces = surfaces;
    update();
}

void ToothPicture::setRootMode(bool on)
{
    m_rootMode = on;
    update();
}

QChar ToothPicture::letterAt(const QPoint &p) const
{
    if (m_tooth < 0)
        return QChar();
    // Only the active group answers clicks: roots in root mode, crown surfaces otherwise.
    const QList<Place> places = m_rootMode ? rootPlaces(m_tooth) : crownPlaces();
    for (const Place &pl : places)
        if (pl.shape.containsPoint(p, Qt::OddEvenFill))
            return pl.letter;
    return QChar();
}

void ToothPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    if (m_tooth < 0)
        return;
    p.setRenderHint(QPainter::Antialiasing, false);
    const bool rootsChosen = m_surfaces & FlotRotarhamur;
    auto draw = [&](const Place &pl, bool chosen, bool active) {
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.setBrush(chosen ? QColor(0x00, 0x80, 0xFF) : (active ? Qt::white : QColor(0xE8, 0xE8, 0xE8)));
        p.drawPolygon(pl.shape);
        const QRect box = pl.shape.boundingRect();
        // Letters go only into places at least 12 px tall, so the thin R and C strips stay
        // unlabelled.
        if (box.height() >= 12) {
            p.setPen(chosen ? Qt::white : Qt::black);
            p.drawText(box, Qt::AlignCenter, QString(pl.letter));
        }
    };
    for (const Place &pl : crownPlaces())
        draw(pl, !rootsChosen && (m_surfaces & pl.bit), !m_rootMode);
    for (const Place &pl : rootPlaces(m_tooth))
        draw(pl, rootsChosen && (m_surfaces & pl.bit), m_rootMode);
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 112, 16, 16), Qt::AlignLeft | Qt::AlignBottom, tann_int2str(m_tooth));
}

void ToothPicture::mousePressEvent(QMouseEvent *event)
{
    const QChar letter = letterAt(event->position().toPoint());
    if (!letter.isNull() && onLetter)
        onLetter(letter);
}

} // namespace glimra
