#pragma once
// The dental chart as a widget: the 250 × 420 chart drawn from the shapes at the scale the widget
// gives it (the proportions kept, centred), sharp on a high-DPI screen, with the click areas at
// the same scale. The page's chart and the older status use it; it draws and reports clicks, the
// rules stay with TVorpGard.
#include "chart/tooth/toothmodel.h"

#include <QImage>
#include <QWidget>
#include <functional>

class QPainter;

namespace glimra {

class ChartView : public QWidget {
    Q_OBJECT
public:
    // draw paints the whole chart at scale s from (0, 0) (smida_allar).
    using Draw = std::function<void(QPainter &, double s)>;
    explicit ChartView(Draw draw, QWidget *parent = nullptr);

    // Draws the chart again (after a change).
    void redraw();
    // The scale and the top left corner of the chart in the widget.
    double scale() const;
    QPointF origin() const;
    // The tooth under a point of the widget (its crown box at the scale), or -1.
    int toothAt(const QPointF &pos) const;
    // The centre of a tooth's crown in the widget (for the keyboard and the tests).
    QPointF toothCentre(int tooth) const;

    QSize sizeHint() const override { return { 250, 420 }; }
    QSize minimumSizeHint() const override { return { 250, 420 }; }

signals:
    void toothClicked(int tooth);
    void menuRequested(const QPoint &globalPos, int tooth);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;

private:
    Draw m_draw;
    QImage m_cache;
    bool m_stale = true;
};

} // namespace glimra
