/*
 * The default PrintTargets. It sends printer bytes to a device, to a whole file, or to a spool
 * file handed to lp, and it renders printed documents into A4 PDF bytes or files. Page printers
 * and screen output are not available here and fail with a message. printTargets() returns
 * whatever setPrintTargets installed, else a static FilePrintTargets.
 */
#include "printing/printtargets.h"

#include "foundation/eventlog.h"
#include "foundation/seams.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace glimra {

namespace {
FilePrintTargets &fileTargets()
{
    static FilePrintTargets targets;
    return targets;
}
PrintTargets *g_targets = nullptr;

// The reason of a failed write, in Icelandic where it is one the user can act on.
QString writeFailure(const QFileDevice &file)
{
    // The reason is matched by its text; one that mentions space or quota is wrapped in a
    // disk-full message, and any other is passed on as it is.
    const QString reason = file.errorString();
    if (reason.contains(QLatin1String("space"), Qt::CaseInsensitive)
        || reason.contains(QLatin1String("quota"), Qt::CaseInsensitive))
        return QStringLiteral("Diskurinn er fullur (%1).").arg(reason);
    return reason;
}

QString shown(const ByteDestination &d)
{
    return d.shownName.isEmpty() ? QDir::toNativeSeparators(d.path) : d.shownName;
}

Status writeDevice(const ByteDestination &d, const QByteArray &bytes)
{
    // Unbuffered, so each write goes straight to the device. The loop runs because a write may
    // take fewer bytes than it was given. A zero or negative count ends the job with the reason.
    QFile device(d.path);
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Status::failure(
            QStringLiteral("Ekki tókst að opna prentaratengið „%1“: %2").arg(shown(d), device.errorString()));
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return Status::failure(
                QStringLiteral("Útprentunin komst ekki öll á „%1“: %2").arg(shown(d), writeFailure(device)));
        done += n;
    }
    device.close();
    return {};
}
} // namespace

QString printerNotInstalled(const QString &name)
{
    return QStringLiteral("Prentarinn „%1“ er ekki uppsettur á þessari tölvu.").arg(name);
}

QString pdfFileName(const QString &title)
{
    // Characters not allowed in Windows file names, and control characters, become '_'. "Nóta
    // 12/3" gives "Nóta 12_3.pdf", and a title that trims to empty gives "Útprentun.pdf".
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    QString name = title;
    for (QChar &c : name)
        if (bad.contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    name = name.trimmed();
    return (name.isEmpty() ? QStringLiteral("Útprentun") : name) + QStringLiteral(".pdf");
}

PrintTargets &printTargets() { return g_targets ? *g_targets : fileTargets(); }

PrintTargets *setPrintTargets(PrintTargets *targets) { return std::exchange(g_targets, targets); }

// ---- Bytes -----------------------------------------------------------------------------------

Status FilePrintTargets::checkBytes(const ByteDestination &d)
{
    if (d.kind == ByteDestination::Kind::Device) {
        // The device is opened for writing only as a test; it closes when device goes out of
        // scope.
        QFile device(d.path);
        if (!device.exists() || !device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return Status::failure(
                QStringLiteral("Ekki tókst að opna prentaratengið „%1“ (%2): %3")
                    .arg(shown(d), d.path,
                        device.exists() ? device.errorString() : QStringLiteral("tækið er ekki til")));
        return {};
    }
    // A raw printer must be installed, and its spool path then goes through the same file checks
    // as a plain file.
    if (d.kind == ByteDestination::Kind::RawPrinter && !installedPrinters().contains(d.printer))
        return Status::failure(printerNotInstalled(d.printer));
    const QFileInfo info(d.path);
    if (info.isDir())
        return Status::failure(
            QStringLiteral("„%1“ er mappa, ekki skrá: útprentunin getur ekki farið þangað.").arg(shown(d)));
    if (!info.dir().exists())
        return Status::failure(QStringLiteral("Mappan „%1“ fyrir útprentunina í „%2“ finnst ekki.")
                                   .arg(QDir::toNativeSeparators(info.dir().path()), shown(d)));
    return {};
}

Status FilePrintTargets::writeFileWhole(const QString &path, const QString &shownName, const QByteArray &bytes)
{
    const QString name = shownName.isEmpty() ? QDir::toNativeSeparators(path) : shownName;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("Ekki tókst að skrifa skrána „%1“: %2").arg(name, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString reason = writeFailure(file);
        file.cancelWriting();
        return Status::failure(QStringLiteral("Ekki tókst að skrifa skrána „%1“: %2").arg(name, reason));
    }
    if (!file.commit())
        return Status::failure(QStringLiteral("Ekki tókst að ljúka við skrána „%1“: %2").arg(name, writeFailure(file)));
    return {};
}

Status FilePrintTargets::sendBytes(const ByteDestination &d, const QByteArray &bytes)
{
    switch (d.kind) {
    case ByteDestination::Kind::Device:
        return writeDevice(d, bytes);
    case ByteDestination::Kind::File:
        return writeFileWhole(d.path, d.shownName, bytes);
    case ByteDestination::Kind::RawPrinter: {
        // The spool file is written whole before lp runs, and lp is started with the arguments
        // below. Any nonzero exit code is reported with its number.
        if (Status s = writeFileWhole(d.path, QString(), bytes); !s)
            return s;
        // The queue takes the spool file as it is (no filtering); the printer name is one
        // argument, never part of a command line.
        int exitCode = 0;
        const QStringList args { QStringLiteral("-d"), d.printer, QStringLiteral("-o"), QStringLiteral("raw"), d.path };
        if (!launcher().start(QStringLiteral("lp"), args, true, &exitCode))
            return Status::failure(QStringLiteral("Ekki tókst að senda útprentunina á prentarann „%1“: prentþjónustan "
                                                  "(lp) fannst ekki.")
                                       .arg(d.printer));
        if (exitCode != 0)
            return Status::failure(
                QStringLiteral("Prentþjónustan tók ekki við útprentuninni á prentarann „%1“ (villukóði %2).")
                    .arg(d.printer)
                    .arg(exitCode));
        Log_details(QStringLiteral("Prentun"), QStringLiteral("Sent á %1: %2 bæti").arg(d.printer).arg(bytes.size()));
        return {};
    }
    }
    // Reached only for a kind outside the three cases.
    return {};
}

// ---- Pages -----------------------------------------------------------------------------------

Result<PageMetrics> FilePrintTargets::printerMetrics(const QString &printer)
{
    // This implementation has no page printers, so metrics and printing always fail as not
    // installed.
    return Result<PageMetrics>::failure(printerNotInstalled(printer));
}

Status FilePrintTargets::printDocument(const QString &printer, const PrintedDocument &)
{
    return Status::failure(printerNotInstalled(printer));
}

Status FilePrintTargets::showOnScreen(std::shared_ptr<const PrintedDocument>)
{
    return Status::failure(QStringLiteral("Útprentun á skjá er ekki tiltæk hér."));
}

PageMetrics FilePrintTargets::pdfMetrics()
{
    // A4 portrait with a 12 mm left margin and 10 mm on the other sides leaves 188 × 277 mm. At
    // 600 dpi that is about 4441 × 6543 pixels.
    const QPageLayout layout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 10, 10, 10), QPageLayout::Millimeter);
    PageMetrics m;
    m.dpi = 600;
    m.pageSize = layout.paintRectPixels(m.dpi).size();
    return m;
}

QByteArray FilePrintTargets::pdfBytes(const PrintedDocument &doc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        const PageMetrics m = pdfMetrics();
        QPdfWriter writer(&buffer);
        writer.setResolution(m.dpi);
        // The layout must match pdfMetrics, because the pages are drawn to that size.
        writer.setPageLayout(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 10, 10, 10), QPageLayout::Millimeter));
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("Glimra"));
        QPainter painter(&writer);
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            drawPrintedPage(painter, doc, i, m.dpi, m.pageSize);
        }
    }
    return bytes;
}

Status FilePrintTargets::writePdf(const QString &path, const PrintedDocument &doc)
{
    // The folder is checked first so that a missing folder gets its own message; the file is then
    // written whole under its native path.
    if (const QFileInfo info(path); !info.dir().exists())
        return Status::failure(
            QStringLiteral("Mappan „%1“ finnst ekki.").arg(QDir::toNativeSeparators(info.dir().path())));
    return writeFileWhole(path, QString(), pdfBytes(doc));
}

} // namespace glimra
