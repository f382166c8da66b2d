/*
 * A PrintTargets that records deliveries instead of sending them. The constructor installs it
 * through setPrintTargets and the destructor puts the previous targets back, so nested instances
 * must be destroyed in reverse order of creation. Every delivery route builds a Delivery and
 * passes it to take, which either returns the pending one-shot failure or appends the delivery.
 * pageImages and pageTexts read only the last delivery's document.
 */
#include "printing/printcapture.h"

namespace glimra {

CapturingPrintTargets::CapturingPrintTargets() : m_previous(setPrintTargets(this)) {}

CapturingPrintTargets::~CapturingPrintTargets() { setPrintTargets(m_previous); }

QList<QImage> CapturingPrintTargets::pageImages() const
{
    QList<QImage> images;
    // A Bytes delivery has no document, and there may be no delivery at all; either gives an empty
    // list.
    if (const Delivery *d = last(); d && d->document)
        for (int i = 0; i < d->document->pageCount(); ++i)
            images << d->document->pageImage(i);
    return images;
}

QStringList CapturingPrintTargets::pageTexts() const
{
    QStringList texts;
    if (const Delivery *d = last(); d && d->document)
        for (int i = 0; i < d->document->pageCount(); ++i)
            texts << d->document->pageText(i);
    return texts;
}

Status CapturingPrintTargets::take(Delivery delivery)
{
    // std::exchange returns the message and clears it, so only the next delivery fails, and that
    // delivery is not recorded.
    if (!failNextDelivery.isEmpty())
        return Status::failure(std::exchange(failNextDelivery, QString()));
    deliveries << std::move(delivery);
    return {};
}

Status CapturingPrintTargets::checkBytes(const ByteDestination &)
{
    // checkBytes records nothing; it only reports failCheck.
    return failCheck.isEmpty() ? Status() : Status::failure(failCheck);
}

Status CapturingPrintTargets::sendBytes(const ByteDestination &destination, const QByteArray &bytes)
{
    Delivery d;
    d.destination = destination;
    d.bytes = bytes;
    return take(std::move(d));
}

Result<PageMetrics> CapturingPrintTargets::printerMetrics(const QString &printer)
{
    // A printer missing from the map fails as an uninstalled one would.
    if (!printers.contains(printer))
        return Result<PageMetrics>::failure(printerNotInstalled(printer));
    return printers.value(printer);
}

Status CapturingPrintTargets::printDocument(const QString &printer, const PrintedDocument &document)
{
    Delivery d;
    d.kind = Delivery::Kind::Printer;
    d.printerOrPath = printer;
    // make_shared copies the document, so later changes by the caller do not alter the captured
    // pages.
    d.document = std::make_shared<PrintedDocument>(document);
    return take(std::move(d));
}

Status CapturingPrintTargets::writePdf(const QString &path, const PrintedDocument &document)
{
    Delivery d;
    d.kind = Delivery::Kind::Pdf;
    d.printerOrPath = path;
    d.document = std::make_shared<PrintedDocument>(document);
    return take(std::move(d));
}

Status CapturingPrintTargets::showOnScreen(std::shared_ptr<const PrintedDocument> document)
{
    Delivery d;
    d.kind = Delivery::Kind::Screen;
    // The screen route keeps the caller's shared pointer instead of copying.
    d.document = std::move(document);
    return take(std::move(d));
}

} // namespace glimra
