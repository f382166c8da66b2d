#pragma once
// The picture window TStofnMyndForm ("Mynd af sjúklingi"): the patient's picture stretched
// proportionally and centred. Showing it and hiding it tell onShown (OpnaStofnMynd 1 / 0).
#include <QDialog>
#include <QImage>
#include <functional>

namespace glimra {

class TStofnMyndForm : public QDialog {
    Q_OBJECT
public:
    explicit TStofnMyndForm(QWidget *parent = nullptr);
    void setPicture(const QImage &image);
    const QImage &picture() const { return m_image; }
    // The rectangle the picture is drawn in.
    QRect pictureRect() const;
    std::function<void(bool shown)> onShown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QImage m_image;
};

} // namespace glimra
