/*
 * Draws one tooth enlarged, at a scale that follows the widget's shorter side. It turns left
 * clicks into place indexes and surface letters into letterTyped. setTooth and clearTooth store
 * the tooth and record and ask for a repaint. paintEvent and placeAt both take their placement
 * from setning, so drawing and hit testing stay aligned as the widget resizes.
 */
#include "chart/toothui/tannstaekkun.h"

#include "chart/tooth/toothpainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace glimra {

TannStaekkun::TannStaekkun(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Staekkun"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setToolTip(QStringLiteral("Smelltu á flöt eða rót; stafirnir M, O, D, L, B, C og R velja flöt."));
}

void TannStaekkun::setTooth(int tooth, const TannFaersla &t)
{
    // An index outside 0-51 makes the widget show no tooth, while the record is still stored.
    m_tooth = erTannvisir(tooth) ? tooth : -1;
    m_record = t;
    update();
}

void TannStaekkun::clearTooth()
{
    m_tooth = -1;
    m_record = TannFaersla {};
    update();
}

double TannStaekkun::scale() const
{
    const double side = qMin(width(), height());
    // The scale grows with the shorter side. At a side equal to the designed width it is
    // kStaekkunSkali; at twice that width it is twice as large.
    return kStaekkunSkali * side / kStaekkunStaerd.width();
}

TannSetning TannStaekkun::setning() const
{
    const double side = qMin(width(), height());
    // Centres the square: a 200 × 128 widget gives side 128 and origin (36, 0).
    return { QPointF((width() - side) / 2, (height() - side) / 2), scale() };
}

int TannStaekkun::placeAt(const QPointF &pos) const { return stadurVid(m_tooth, pos, setning()); }

QImage TannStaekkun::picture(double zoom) const
{
    // The picture takes a fixed placement from the zoom and not from the widget, so it comes out
    // the same whatever size the widget has.
    QImage image(kStaekkunStaerd * zoom, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, zoom > 1.5);
    if (m_tooth >= 0)
        blasa_tonn(p, m_tooth, m_record, TannSetning::staekkud(kStaekkunSkali * zoom),
            palette().color(QPalette::Button), font());
    else
        blasa_notonn(p, QRectF(QPointF(), QSizeF(image.size())), palette().color(QPalette::Button));
    return image;
}

void TannStaekkun::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(rect(), face);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (m_tooth >= 0)
        blasa_tonn(p, m_tooth, m_record, setning(), face, font());
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TannStaekkun::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The pixel under the pointer is hit at its centre.
    const QPointF centre = QPointF(event->position().toPoint()) + QPointF(0.5, 0.5);
    // A point outside every place gives -1, and no signal is sent.
    const int place = placeAt(centre);
    if (place >= 0)
        emit placeClicked(place);
}

void TannStaekkun::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (text.size() == 1 && QStringLiteral("MODLBCRmodlbcr").contains(text.at(0))
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        emit letterTyped(text.at(0).toUpper());
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace glimra
