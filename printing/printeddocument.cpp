/*
 * Turns a PrintedDocument's positioned items back into text or pixels. pageText groups text runs
 * by their top coordinate and orders them left to right. pageImage, like any other device, draws
 * through drawPrintedPage, which scales page pixels to the device's dpi and, when given an
 * available size, shrinks the page to fit. printFont makes the font with the pixel size at the
 * page's dpi.
 */
#include "printing/printeddocument.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMap>
#include <QPainter>
#include <cmath>

namespace glimra {

QString PrintedDocument::pageText(int index) const
{
    // An index out of range gives an empty string.
    if (index < 0 || index >= pages.size())
        return QString();
    QMap<int, QMap<int, QString>> lines; // top -> left -> text
    for (const PrintedItem &item : pages[index].items)
        if (!item.text.isEmpty())
            lines[item.pos.y()][item.pos.x()] += item.text;
    QStringList out;
    for (const auto &line : lines)
        out << QStringList(line.values()).join(QString());
    return out.join(QLatin1Char('\n'));
}

QImage PrintedDocument::pageImage(int index, double zoom) const
{
    // For example, the default 850×1123 page at zoom 2 gives 1700×2246; qMax keeps at least one
    // pixel for very small zooms.
    const QSize size(
        qMax(1, int(std::lround(pageSize.width() * zoom))), qMax(1, int(std::lround(pageSize.height() * zoom))));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The image carries its real resolution, e.g. 96 dpi at zoom 1 gives about 3780 dots per
    // metre.
    image.setDotsPerMeterX(int(std::lround(dpi * zoom / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi * zoom / 0.0254)));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Passing dpi × zoom as the device dpi makes drawPrintedPage's scale equal to zoom.
    drawPrintedPage(painter, *this, index, int(std::lround(dpi * zoom)));
    return image;
}

QFont printFont(const QString &family, int pointSize, int dpi)
{
    QFont font;
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        font = QFont(family);
    else
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setKerning(false);
    const int points = pointSize > 0 ? pointSize : 10;
    // Points become pixels at dpi: 10 points at 96 dpi give 10 × 96 / 72 ≈ 13.3, rounded to 13.
    font.setPixelSize(qMax(1, int(std::lround(points * dpi / 72.0))));
    return font;
}

void drawPrintedPage(QPainter &painter, const PrintedDocument &doc, int index, int deviceDpi, const QSize &available)
{
    if (index < 0 || index >= doc.pages.size())
        return;
    // For example, a 600 dpi device with a 96 dpi page gives a scale of 6.25.
    double scale = double(deviceDpi) / doc.dpi;
    if (available.isValid() && !available.isEmpty()) {
        const double fit = qMin(
            available.width() / (doc.pageSize.width() * scale), available.height() / (doc.pageSize.height() * scale));
        // The fit only ever shrinks the page; it never enlarges it to fill the space.
        if (fit < 1.0)
            scale *= fit;
    }
    painter.save();
    painter.scale(scale, scale);
    painter.setFont(doc.font);
    painter.setPen(Qt::black);
    // Items store their top left, but drawText takes a baseline, so the font's ascent is added.
    const double ascent = QFontMetricsF(doc.font).ascent();
    for (const PrintedItem &item : doc.pages[index].items) {
        if (item.text.isEmpty())
            painter.drawImage(QRect(item.pos, item.pictureSize), item.picture);
        else
            painter.drawText(QPointF(item.pos.x(), item.pos.y() + ascent), item.text);
    }
    painter.restore();
}

} // namespace glimra
