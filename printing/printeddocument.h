#pragma once
// The pages of a job printed on a page target (a printer drawn page by page, the screen, a
// PDF): for each page the texts and pictures at their places, in the pixels of the page's own
// resolution. Drawn again at any scale, so the preview zooms sharply and a page shown on the
// screen prints and saves as PDF exactly as it looks.
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

class QPainter;

namespace glimra {

struct PrintedItem {
    QPoint pos; // top left, in page pixels
    QString text; // a text run (empty for a picture)
    QImage picture;
    QSize pictureSize; // drawn size in page pixels
};

struct PrintedPage {
    QList<PrintedItem> items;
};

struct PrintedDocument {
    QString title;
    int dpi = 96; // pixels per inch of the page
    QSize pageSize { 850, 1123 }; // the page (its printable area), in pixels
    QFont font; // with a pixel size at dpi
    QList<PrintedPage> pages;

    int pageCount() const { return int(pages.size()); }
    // Every text of a page, each run on the line (by its top) where it stands, joined by
    // newlines: what a reader of the page sees, for tests and searches.
    QString pageText(int index) const;
    // The page drawn on a white image, scaled by zoom (1 = the page's own pixels).
    QImage pageImage(int index, double zoom = 1.0) const;
};

// A font for printing: the family when it is installed, else the system's fixed-pitch font;
// pointSize 0 gives 10. The pixel size is that of pointSize at dpi.
QFont printFont(const QString &family, int pointSize, int dpi);

// Draws one page with the painter, whose device has deviceDpi pixels per inch; the page is
// scaled from its own resolution and, when it would not fit in available (device pixels,
// empty for no limit), shrunk to fit.
void drawPrintedPage(
    QPainter &painter, const PrintedDocument &doc, int index, int deviceDpi, const QSize &available = QSize());

} // namespace glimra
