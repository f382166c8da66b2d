#pragma once
// The print target seam's double for tests: keeps what each finished job delivered (the bytes
// of a text job with where they were to go, the pages of a drawn job) instead of sending it
// anywhere, so a test can read the byte stream, the text of each page and its image. It
// installs itself on construction and puts the previous targets back on destruction.
#include "printing/printtargets.h"

#include <QList>
#include <QMap>

namespace glimra {

class CapturingPrintTargets final : public PrintTargets {
public:
    CapturingPrintTargets();
    ~CapturingPrintTargets() override;

    struct Delivery {
        enum class Kind { Bytes, Printer, Pdf, Screen } kind = Kind::Bytes;
        ByteDestination destination; // Bytes
        QByteArray bytes; // Bytes
        QString printerOrPath; // Printer: its name; Pdf: the path
        std::shared_ptr<const PrintedDocument> document; // Printer, Pdf, Screen
    };
    QList<Delivery> deliveries;
    const Delivery *last() const { return deliveries.isEmpty() ? nullptr : &deliveries.last(); }
    // The last delivery's pages as images (zoom 1) and as texts.
    QList<QImage> pageImages() const;
    QStringList pageTexts() const;

    // The printers this machine pretends to have, each with its page.
    QMap<QString, PageMetrics> printers;
    QString defaultPrinterName;
    // A failure to give instead of taking the next delivery (empty: none).
    QString failNextDelivery;
    // checkBytes gives this failure for every destination (empty: every destination is fine).
    QString failCheck;

    QStringList installedPrinters() override { return printers.keys(); }
    QString defaultPrinter() override { return defaultPrinterName; }
    Status checkBytes(const ByteDestination &destination) override;
    Status sendBytes(const ByteDestination &destination, const QByteArray &bytes) override;
    Result<PageMetrics> printerMetrics(const QString &printer) override;
    Status printDocument(const QString &printer, const PrintedDocument &document) override;
    Status writePdf(const QString &path, const PrintedDocument &document) override;
    Status showOnScreen(std::shared_ptr<const PrintedDocument> document) override;

private:
    Status take(Delivery delivery);
    PrintTargets *m_previous;
};

} // namespace glimra
