#pragma once
// The enlarged tooth of the line entry, 128 × 128: the tooth of the line with the surfaces and
// roots the line names, and a click on a surface or root that gives its letter to the entry.
#include <QWidget>
#include <functional>

namespace glimra {

class ToothPicture : public QWidget {
    Q_OBJECT
public:
    explicit ToothPicture(QWidget *parent = nullptr);

    // No tooth (the empty picture).
    void clearTooth();
    // The tooth value (0-51; anything else shows no tooth) and the surfaces bit set to mark.
    void setTooth(int tooth, quint8 surfaces);
    int tooth() const { return m_tooth; }
    // A click on a place gives its letter (M, O, D, L, B, C, R); in root mode the roots give M, O, D.
    std::function<void(QChar letter)> onLetter;
    void setRootMode(bool on);

    QSize sizeHint() const override { return { 128, 128 }; }
    QSize minimumSizeHint() const override { return { 128, 128 }; }
    // The letter under a point of the picture (0 when none).
    QChar letterAt(const QPoint &p) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_tooth = -1;
    quint8 m_surfaces = 0;
    bool m_rootMode = false;
};

} // namespace glimra
