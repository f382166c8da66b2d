#pragma once
// The enlarged tooth as a widget: one tooth drawn large (blasa_tonn) with its surface letters, and
// the place under a click (the hit test of the enlarged tooth). The chart's "Status" page and the
// card's line entry both use it; it only draws and reports clicks and keys, the rules stay with
// the caller (click_flot on the page, FlataRitill in the line entry).
//
// The designed size is 128 × 128 at scale 3; a larger widget draws the tooth larger in the same
// proportions, centred (the click areas grow and move with it), and a high-DPI screen draws it
// sharply.
//
// In the card's line entry:
//   auto *picture = new TannStaekkun(this);
//   picture->setTooth(tooth, m_ritill.afrit());       // or clearTooth() for no tooth
//   connect(picture, &TannStaekkun::placeClicked, this, [this](int place) { ... m_ritill.beita(effect, place) ... });
#include "chart/tooth/toothgeometry.h"
#include "chart/tooth/toothmodel.h"

#include <QWidget>

namespace glimra {

class TannStaekkun : public QWidget {
    Q_OBJECT
public:
    explicit TannStaekkun(QWidget *parent = nullptr);

    // Draws tooth 0-51 with the record t.
    void setTooth(int tooth, const TannFaersla &t);
    // No tooth (blasa_notonn).
    void clearTooth();
    int tooth() const { return m_tooth; }
    const TannFaersla &record() const { return m_record; }

    // The scale the tooth is drawn at (3 at 128 × 128).
    double scale() const;
    // Where the tooth is drawn in the widget: the largest square of the designed proportions,
    // centred, and the scale within it (a place's polygon: svaediMarghyrningur(tooth, region, setning())).
    TannSetning setning() const;
    // The place (0-7, 11, 12) under a point of the widget, or -1.
    int placeAt(const QPointF &pos) const;
    // The picture as it is drawn, at the designed size times zoom (for tests and copies).
    QImage picture(double zoom = 1.0) const;

    QSize sizeHint() const override { return { 128, 128 }; }
    QSize minimumSizeHint() const override { return { 128, 128 }; }

signals:
    // A click on a place (0-7, 11, 12); a surface letter typed (M, O, D, L, B, C, R) gives
    // letterTyped instead, for the caller to map in its own mode.
    void placeClicked(int place);
    void letterTyped(QChar letter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_tooth = -1;
    TannFaersla m_record;
};

} // namespace glimra
