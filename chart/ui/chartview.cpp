/*
 * Paints the chart through a caller's draw function into a cached image at the widget's scale. It
 * maps pointer positions back to teeth through tonnVid, using the same scale and origin. The cache
 * is redrawn only when redraw or a resize marks it stale or its pixel size no longer matches.
 * Ordinary repaints just copy the cached image.
 */
#include "chart/ui/chartview.h"

#include "chart/tooth/toothgeometry.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace glimra {

ChartView::ChartView(Draw draw, QWidget *parent) : QWidget(parent), m_draw(std::move(draw))
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The paint event fills the whole rectangle itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double ChartView::scale() const
{
    // Fits the chart inside the widget with its proportions kept: a 500 × 420 widget gives min(2,
    // 1) = 1. The floor of 0.1 keeps a collapsed widget from scaling to zero.
    return qMax(0.1, qMin(width() / double(kTanngardsStaerd.width()), height() / double(kTanngardsStaerd.height())));
}

QPointF ChartView::origin() const
{
    const double s = scale();
    // For that example the origin is (125, 0), with the spare width split evenly on both sides.
    return { (width() - kTanngardsStaerd.width() * s) / 2, (height() - kTanngardsStaerd.height() * s) / 2 };
}

int ChartView::toothAt(const QPointF &pos) const { return tonnVid(pos - origin(), scale()); }

QPointF ChartView::toothCentre(int tooth) const
{
    // Each tooth's crown box is placed with the tooth's own card setting at this scale, then moved
    // by the origin.
    return origin() + kronuKassi(tooth, TannSetning::aKorti(tooth, scale())).center();
}

void ChartView::redraw()
{
    m_stale = true;
    update();
}

void ChartView::resizeEvent(QResizeEvent *event)
{
    m_stale = true;
    QWidget::resizeEvent(event);
}

void ChartView::paintEvent(QPaintEvent *)
{
    const double s = scale();
    const qreal dpr = devicePixelRatioF();
    // The cache is sized in device pixels and tagged with the ratio. On a 2× screen at scale 1 it
    // is 500 × 840 pixels, drawn over 250 × 420.
    const QSize want = (QSizeF(kTanngardsStaerd) * s * dpr).toSize();
    if (m_stale || m_cache.size() != want) {
        m_cache = QImage(want, QImage::Format_RGB32);
        m_cache.setDevicePixelRatio(dpr);
        m_cache.fill(Qt::white);
        QPainter p(&m_cache);
        if (m_draw)
            m_draw(p, s);
        m_stale = false;
    }
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.drawImage(origin(), m_cache);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(QRectF(origin(), QSizeF(kTanngardsStaerd) * s).adjusted(0, 0, -1, -1));
    }
}

void ChartView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The centre of the pixel under the pointer is hit, as on the enlarged tooth.
    const int tooth = toothAt(QPointF(event->position().toPoint()) + QPointF(0.5, 0.5));
    if (tooth >= 0)
        emit toothClicked(tooth);
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    // The hand cursor shows only over a tooth.
    setCursor(toothAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void ChartView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu is requested even when no tooth is under the pointer; the tooth is then -1.
    emit menuRequested(event->globalPos(), toothAt(event->pos()));
}

bool ChartView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int tooth = toothAt(help->pos());
        if (tooth >= 0)
            QToolTip::showText(help->globalPos(), QStringLiteral("Tönn ") + tann_int2str(tooth), this);
        else
            QToolTip::hideText();
        // Every tooltip event is consumed here, so an empty spot hides any tooltip and the base
        // class never shows one.
        return true;
    }
    return QWidget::event(event);
}

} // namespace glimra
