/*
 * Implements print targets on top of Qt's printing. Printers are looked up by name, and their
 * metrics are the paintable area in pixels at the printer's own resolution. Documents are drawn
 * one page after another through drawPrintedPage, and screen jobs go to a preview window that is
 * made on first use. The preview is deleted by its parent when there is one and by this object
 * otherwise. QPointer lets each side see when the other has already deleted it.
 */
#include "printing/ui/systemprinttargets.h"

#include "printing/ui/tpreviewf.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace glimra {

SystemPrintTargets::~SystemPrintTargets()
{
    // With a parent, Qt deletes the preview along with that parent. If the preview is already
    // gone, the QPointer reads null and nothing is deleted twice.
    if (m_preview && !m_parent)
        delete m_preview.data();
}

QStringList SystemPrintTargets::installedPrinters() { return QPrinterInfo::availablePrinterNames(); }

QString SystemPrintTargets::defaultPrinter() { return QPrinterInfo::defaultPrinterName(); }

Result<PageMetrics> SystemPrintTargets::printerMetrics(const QString &name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return Result<PageMetrics>::failure(printerNotInstalled(name));
    QPrinter printer(info, QPrinter::HighResolution);
    PageMetrics m;
    m.dpi = printer.resolution();
    // Uses the same resolution and paint rectangle as printDocument, so pages laid out from these
    // metrics fill the area that is later drawn on.
    m.pageSize = printer.pageLayout().paintRectPixels(m.dpi).size();
    return m;
}

Status SystemPrintTargets::printDocument(const QString &name, const PrintedDocument &doc)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return Status::failure(printerNotInstalled(name));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(doc.title.isEmpty() ? QStringLiteral("Glimra") : doc.title);
    QPainter painter;
    // If the printer will not begin a job, the result is a message naming that printer, and
    // nothing has been drawn.
    if (!painter.begin(&printer))
        return Status::failure(QStringLiteral("Prentarinn „%1“ tók ekki við útprentuninni.").arg(name));
    const int dpi = printer.resolution();
    const QSize area = printer.pageLayout().paintRectPixels(dpi).size();
    for (int i = 0; i < doc.pageCount(); ++i) {
        // A new page is started only between pages. If it fails, the painter is ended before
        // returning, so the half-printed job is closed; the message counts pages from 1.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return Status::failure(
                QStringLiteral("Prentarinn „%1“ hætti við útprentunina á síðu %2.").arg(name).arg(i + 1));
        }
        drawPrintedPage(painter, doc, i, dpi, area);
    }
    if (!painter.end())
        return Status::failure(QStringLiteral("Prentarinn „%1“ lauk ekki við útprentunina.").arg(name));
    return {};
}

TPreviewF *SystemPrintTargets::preview()
{
    // The QPointer turns null if the window was deleted, for example along with its parent, so a
    // fresh preview is made on the next call.
    if (!m_preview)
        m_preview = new TPreviewF(m_parent);
    return m_preview;
}

Status SystemPrintTargets::showOnScreen(std::shared_ptr<const PrintedDocument> document)
{
    preview()->opna(std::move(document));
    return {};
}

} // namespace glimra
