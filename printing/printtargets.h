#pragma once
// The print target seam: where the output of a finished job goes. The engine builds a whole job
// in memory (the bytes of a text printer or file, the pages of a drawn target) and hands it over
// here once, at the end of the job, so a stopped or failed job leaves no half-written file and no
// half-sent printer job. Programs install the system's targets (printing/ui); tests install
// CapturingPrintTargets (printcapture.h), or use the file targets below on a temporary folder.
#include "foundation/result.h"
#include "printing/printeddocument.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace glimra {

// Where the bytes of a text job go.
struct ByteDestination {
    enum class Kind {
        File, // a file, written under a temporary name and renamed when whole
        Device, // a printer port or other device, written in one piece
        RawPrinter, // an installed printer: the bytes are kept in path and sent as a raw job
    };
    Kind kind = Kind::File;
    QString path; // the file or device; for a raw job the spool file in Temp
    QString printer; // the printer queue of a raw job
    QString title; // the job's title, for the printer queue
    QString shownName; // the Port as the settings give it, for messages
};

// The size of an installed printer's page.
struct PageMetrics {
    int dpi = 600; // pixels per inch (vertical)
    QSize pageSize; // the printable area in pixels
};

class PrintTargets {
public:
    virtual ~PrintTargets() = default;

    // The installed printers of the system, and the default one (empty when none).
    virtual QStringList installedPrinters() = 0;
    virtual QString defaultPrinter() = 0;

    // When a job opens: whether the destination can take the output (the folder is there, the
    // port opens, the printer is installed); the Icelandic message when not.
    virtual Status checkBytes(const ByteDestination &destination) = 0;
    // At the end of a job: all the bytes, or nothing.
    virtual Status sendBytes(const ByteDestination &destination, const QByteArray &bytes) = 0;

    virtual Result<PageMetrics> printerMetrics(const QString &printer) = 0;
    virtual Status printDocument(const QString &printer, const PrintedDocument &document) = 0;
    virtual Status writePdf(const QString &path, const PrintedDocument &document) = 0;
    virtual Status showOnScreen(std::shared_ptr<const PrintedDocument> document) = 0;
};

// The targets that need no window system's printers: files, ports, raw jobs through the
// system's print command (CUPS "lp", through the launcher seam), PDF files. Printers drawn page
// by page and the screen are not available here.
class FilePrintTargets : public PrintTargets {
public:
    QStringList installedPrinters() override { return {}; }
    QString defaultPrinter() override { return {}; }
    Status checkBytes(const ByteDestination &destination) override;
    Status sendBytes(const ByteDestination &destination, const QByteArray &bytes) override;
    Result<PageMetrics> printerMetrics(const QString &printer) override;
    Status printDocument(const QString &printer, const PrintedDocument &document) override;
    Status writePdf(const QString &path, const PrintedDocument &document) override;
    Status showOnScreen(std::shared_ptr<const PrintedDocument> document) override;

    // Writes a file whole: under a temporary name, renamed when complete (also used for PDF).
    static Status writeFileWhole(const QString &path, const QString &shownName, const QByteArray &bytes);
    // The page size and resolution of the PDF files (A4 with margins).
    static PageMetrics pdfMetrics();
    // The PDF bytes of a document.
    static QByteArray pdfBytes(const PrintedDocument &document);
};

// "Prentarinn „name“ er ekki uppsettur á þessari tölvu."
QString printerNotInstalled(const QString &name);
// A file name for a PDF of a printout with this title (characters no file system takes replaced).
QString pdfFileName(const QString &title);

PrintTargets &printTargets();
// Installs a target implementation (not owned); nullptr restores the file targets. Returns the
// previous one.
PrintTargets *setPrintTargets(PrintTargets *targets);

} // namespace glimra
