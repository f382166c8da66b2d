/*
 * Shows a patient picture scaled to fit the window with its aspect ratio kept, centred on the
 * window background, and reports showing and hiding through onShown.
 */
#include "patients/ui/tstofnmyndform.h"

#include "foundation/ui/windowplacement.h"

#include <QPainter>

namespace glimra {

TStofnMyndForm::TStofnMyndForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TStofnMyndForm"));
    setWindowTitle(QStringLiteral("Mynd af sjúklingi"));
    setModal(false);
    resize(420, 520);
    restoreWindowPlacement(this, QStringLiteral("StofnMynd"));
}

void TStofnMyndForm::setPicture(const QImage &image)
{
    m_image = image;
    update();
}

QRect TStofnMyndForm::pictureRect() const
{
    if (m_image.isNull())
        return QRect();
    // For example, an 800×600 image in a 420×520 window scales to 420×315 and sits at (0, 102),
    // because (520 − 315) / 2 rounds down to 102.
    const QSize s = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

void TStofnMyndForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The background is filled first, so the bands around the picture, or the whole window when
    // there is no image, get the window colour.
    p.fillRect(rect(), palette().window());
    if (!m_image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(pictureRect(), m_image);
    }
}

void TStofnMyndForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // onShown(true) runs after the base handler; hideEvent reports false the same way.
    if (onShown)
        onShown(true);
}

void TStofnMyndForm::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (onShown)
        onShown(false);
}

} // namespace glimra
