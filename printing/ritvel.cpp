/*
 * Runs the print engine: a job is opened from a settings section into a PrintJob of one kind,
 * filled by the prent* calls, and delivered by prentloka. Byte kinds (text printer, file)
 * translate text into m_job.bytes and append control codes. Page kinds (drawn printer, screen,
 * PDF) place positioned text items on the pages of a shared PrintedDocument. Every write first
 * calls alive(), which compares the progress window's stop count with the count taken at open.
 * prentloka moves the job out, resets the engine, then hands the whole output to printTargets() in
 * one call.
 */
#include "printing/ritvel.h"

#include "foundation/eventlog.h"
#include "foundation/seams.h"
#include "printing/printprogress.h"

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

namespace glimra {

namespace {
// The event-log category of every message written here.
const QString kLog = QStringLiteral("Prentun");
// On drawn pages this exact text places the registered chart picture instead of printing the text.
const QString kChart = QStringLiteral("<TANNGARÐ>");
// Lines per page of Screen jobs, also returned by sidulengd for the Scr control set.
constexpr int kScreenLines = 70;
// Used whenever the section gives no positive line count.
constexpr int kDefaultLines = 65;
// Screen jobs draw at this resolution with kScreenPage as the page size; chart pictures are scaled
// from it.
constexpr int kScreenDpi = 96;
const QSize kScreenPage(850, 1123);

// Decided at compile time; it chooses device paths and whether Windows drive paths are rejected.
bool isWindows()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}
} // namespace

// Example with practitioners 1 and 3 named and a = 3: items are "", "1: …", "3: …"; prefix "3: "
// matches index 2. With a = -3 there is no empty item and index 1 is chosen; with a = 0 the loop
// never matches and index 0, the empty item, is chosen.
PractitionerChoice laeknaval(const std::array<Practitioner, kPractitioners> &practitioners, int a)
{
    PractitionerChoice c;
    // Only a non-negative a adds the empty "everyone" item.
    if (a >= 0)
        c.items << QString();
    // Numbers run from 1 while the array runs from 0; blank or whitespace-only names are left out,
    // so numbers can have gaps.
    for (int n = 1; n <= kPractitioners; ++n)
        if (const QString &name = practitioners[size_t(n - 1)].Nafn; !name.trimmed().isEmpty())
            c.items << QStringLiteral("%1: %2").arg(n).arg(name);
    // The practitioner numbered |a| is chosen (0: the empty item); the item at that place only
    // when no practitioner has that number, as a list without gaps has them in the same place.
    const int wanted = a < 0 ? -a : a;
    // The ": " in the prefix keeps "1: " from matching "12: …".
    const QString prefix = QStringLiteral("%1: ").arg(wanted);
    for (int i = 0; i < c.items.size(); ++i)
        if (wanted > 0 && c.items[i].startsWith(prefix)) {
            c.selected = i;
            return c;
        }
    // Fallback: with a = 2 and only 1 and 3 named, index 2 ("3: …") is chosen; past the end gives
    // -1.
    c.selected = wanted < c.items.size() ? wanted : -1;
    return c;
}

// "12: name" gives 12; text without a colon is read whole; the empty item and any non-number give
// 0.
int laeknanr(const QString &itemText)
{
    const int colon = itemText.indexOf(QLatin1Char(':'));
    bool ok = false;
    const int n = (colon < 0 ? itemText : itemText.left(colon)).trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString askPdfPath(const QString &title)
{
    // Falls back to the home folder when the Prent folder is unset or gone.
    QString folder = ritvel().environment().printFolder;
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString path = fileDialogs().saveFile(
        QStringLiteral("Vista sem PDF"), QDir(folder).filePath(pdfFileName(title)), QStringLiteral("PDF (*.pdf)"));
    // A cancelled dialog stays empty; ".PDF" in any case counts as present.
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    return path;
}

Ritvel &ritvel()
{
    // Built on first call and shared by the whole program, including the inline prent* wrappers.
    static Ritvel engine;
    return engine;
}

Ritvel::Ritvel() = default;
Ritvel::~Ritvel() = default;

// ---- Resources -------------------------------------------------------------------------------

void Ritvel::prentinit(const QStringList &ctrlLines, const QMap<QString, QStringList> &charTables)
{
    // Replaces every resource; unreadable lines are only logged, never shown to the user.
    m_res = PrintResources::fromLines(ctrlLines, charTables);
    for (const QString &p : m_res.problems)
        Log_event(kLog, p);
}

void Ritvel::prentinit(const QString &resourcesFolder)
{
    m_res = PrintResources::fromFolder(resourcesFolder);
    for (const QString &p : m_res.problems)
        Log_event(kLog, p);
}

// ---- Where bytes go --------------------------------------------------------------------------

Result<ByteDestination> resolvePort(
    const QString &port, const PrintEnvironment &env, const QStringList &installed, bool fileOnly)
{
    using Kind = ByteDestination::Kind;
    // The checks run in order (SENDA/LPR prefix, installed printer, port name, /dev path, file),
    // so the first match wins; fileOnly skips straight to the file rules.
    ByteDestination d;
    d.shownName = port.trimmed();
    const QString p = d.shownName;
    const QDir temp(env.tempDir);
    if (!fileOnly) {
        for (const char *prefix : { "SENDA:", "LPR:" }) {
            if (!p.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
                continue;
            // "SENDA:…" and "LPR:" with no queue stay File kind, written to "senda" in Temp.
            d.path = temp.filePath(QStringLiteral("senda"));
            const QString queue = p.mid(int(qstrlen(prefix))).trimmed();
            if (qstrcmp(prefix, "LPR:") == 0 && !queue.isEmpty()) {
                d.kind = Kind::RawPrinter;
                d.printer = queue;
            }
            return d;
        }
        // Matched without regard to case but the installed spelling is kept for the queue.
        for (const QString &name : installed) {
            if (name.compare(p, Qt::CaseInsensitive) == 0) {
                d.kind = Kind::RawPrinter;
                d.printer = name;
                d.path = temp.filePath(QStringLiteral("spooled"));
                return d;
            }
        }
        // Accepts LPT1–LPT9, COM1–COM9 and PRN, each with an optional colon.
        static const QRegularExpression device(
            QStringLiteral("^(LPT|COM)([1-9]):?$|^PRN:?$"), QRegularExpression::CaseInsensitiveOption);
        if (const auto m = device.match(p); m.hasMatch()) {
            d.kind = Kind::Device;
            if (isWindows()) {
                // On Windows only the colon is dropped: "LPT1:" becomes "LPT1".
                d.path = p.endsWith(QLatin1Char(':')) ? p.chopped(1) : p;
            } else {
                // Elsewhere numbers count from 0: "COM2" gives /dev/ttyS1, "LPT1:" /dev/lp0, and
                // PRN (no captures) /dev/lp0.
                const int n = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt() - 1;
                const bool serial = m.captured(1).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0;
                d.path = (serial ? QStringLiteral("/dev/ttyS%1") : QStringLiteral("/dev/lp%1")).arg(n);
            }
            return d;
        }
        if (p.startsWith(QLatin1String("/dev/"))) {
            d.kind = Kind::Device;
            d.path = p;
            return d;
        }
    }
    // Applies to file sections too: a drive or UNC path fails outright on other systems.
    static const QRegularExpression windowsPath(QStringLiteral("^([A-Za-z]:[\\\\/]|\\\\\\\\)"));
    if (!isWindows() && windowsPath.match(p).hasMatch())
        return Result<ByteDestination>::failure(
            QStringLiteral("„%1“ er slóð á Windows-drif sem er ekki til á þessari tölvu.").arg(p));
    // A bare word such as a printer name has no slash, backslash or dot, so it is reported as an
    // uninstalled printer rather than written as a file.
    const bool looksLikeFile
        = p.contains(QLatin1Char('/')) || p.contains(QLatin1Char('\\')) || p.contains(QLatin1Char('.'));
    if (!fileOnly && !looksLikeFile)
        return Result<ByteDestination>::failure(printerNotInstalled(p));
    QString path = p;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    d.kind = Kind::File;
    // Relative names resolve against the program folder after backslashes become slashes:
    // "out\list.txt" gives <programFolder>/out/list.txt.
    d.path = QDir::cleanPath(QDir(env.programFolder).absoluteFilePath(path));
    return d;
}

// ---- Opening ---------------------------------------------------------------------------------

bool Ritvel::fail(const QString &message)
{
    // Records, logs and shows the message, returning false so callers can write "return
    // fail(...)".
    m_lastError = message;
    Log_event(kLog, message);
    Show_error(message);
    return false;
}

// m_lastError is kept, so a message survives the reset that follows a failure.
void Ritvel::reset()
{
    m_job = PrintJob();
    m_metrics.reset();
    m_fixedWidth = 0;
}

bool Ritvel::prentopna(int doc, bool tofile) { return openJob(doc, tofile, QString()); }

bool Ritvel::prentopnaPdf(int doc, const QString &path)
{
    // Fails before openJob, so a job already open is left as it was.
    if (path.trimmed().isEmpty())
        return fail(QStringLiteral("Ekkert skráarheiti var gefið fyrir PDF-skjalið."));
    return openJob(doc, false, path);
}

bool Ritvel::openJob(int doc, bool tofile, const QString &pdfPath)
{
    m_lastError.clear();
    // An unfinished job is thrown away with a log line, never delivered.
    if (m_job.open) {
        Log_event(kLog, QStringLiteral("Fyrri útprentun var ekki lokið; henni er hent (%1).").arg(m_job.title));
        reset();
    }
    if (!m_env.settings)
        return fail(QStringLiteral("Prentstillingarnar hafa ekki verið lesnar."));
    const Result<PrintSetup> setup = resolvePrintSetup(*m_env.settings, doc, tofile);
    if (!setup)
        return fail(setup.error());

    PrintJob job;
    job.setup = *setup;
    job.tofile = tofile;
    job.controlSetName = controlSetName(setup->controlSet);
    // Points into m_res, so the character tables must stay loaded while the job is open.
    job.translation = &m_res.charSets[size_t(setup->charSet)];
    job.yOffset = setup->yOffset;
    job.yPad = setup->yPad;
    job.linesPerPage = setup->lines > 0 ? setup->lines : kDefaultLines;
    job.pdfPath = pdfPath;
    switch (ControlSet(setup->controlSet)) {
    case ControlSet::Win:
        job.kind = PrintKind::Windows;
        break;
    case ControlSet::Scr:
        job.kind = PrintKind::Screen;
        break;
    case ControlSet::File:
        job.kind = PrintKind::File;
        break;
    default:
        job.kind = PrintKind::TextPrinter;
    }
    // A PDF path overrides whatever kind the section's control set gives.
    if (!pdfPath.isEmpty())
        job.kind = PrintKind::Pdf;

    const bool pages = job.kind == PrintKind::Windows || job.kind == PrintKind::Screen || job.kind == PrintKind::Pdf;
    // The job is built in a local and moved into m_job only when opening succeeds; after a failure
    // no job is open.
    if (Status s = pages ? openPages(job) : openBytes(job); !s)
        return fail(s.error());
    // alive() stops the job once this count changes, so stop requests made before the open do not
    // count.
    job.stopsAtOpen = printProgress().stopRequests();
    job.open = true;
    m_job = std::move(job);
    m_metrics.reset();
    m_fixedWidth = 0;
    // Only page kinds get font metrics; for a fixed-pitch font the width of 'M' times the
    // character count replaces measuring.
    if (m_job.document) {
        m_metrics.emplace(m_job.document->font);
        if (QFontInfo(m_job.document->font).fixedPitch())
            m_fixedWidth = m_metrics->horizontalAdvance(QLatin1Char('M'));
    }
    Log_details(kLog,
        QStringLiteral("Opnað: %1, stýrisett %2, stafasett %3")
            .arg(m_job.setup.section, m_job.controlSetName, charSetName(m_job.setup.charSet)));
    return true;
}

Status Ritvel::openBytes(PrintJob &job)
{
    PrintTargets &targets = printTargets();
    const bool fileOnly = job.kind == PrintKind::File;
    // File sections never ask the system for its printers.
    const QStringList installed = fileOnly ? QStringList() : targets.installedPrinters();
    Result<ByteDestination> d = resolvePort(job.setup.port, m_env, installed, fileOnly);
    if (!d)
        return Status::failure(d.error());
    // Temp is created for spool and device destinations, and for files that land inside Temp.
    if (d->kind != ByteDestination::Kind::File || d->path.startsWith(QDir(m_env.tempDir).absolutePath()))
        QDir().mkpath(m_env.tempDir);
    // Checked at open so an unusable destination fails before the report writes anything.
    if (Status s = targets.checkBytes(*d); !s)
        return s;
    job.destination = *d;
    return {};
}

Status Ritvel::openPages(PrintJob &job)
{
    auto doc = std::make_shared<PrintedDocument>();
    // Screen jobs keep these values; the other page kinds overwrite them.
    int dpi = kScreenDpi;
    QSize size = kScreenPage;
    switch (job.kind) {
    case PrintKind::Windows: {
        PrintTargets &targets = printTargets();
        const QStringList installed = targets.installedPrinters();
        QString name = job.setup.port;
        // An empty Port means the default printer, and fails when there is none.
        if (name.isEmpty()) {
            name = targets.defaultPrinter();
            if (name.isEmpty())
                return Status::failure(QStringLiteral("Enginn prentari er uppsettur á þessari tölvu."));
        }
        const auto found = std::find_if(installed.begin(), installed.end(),
            [&](const QString &p) { return p.compare(name, Qt::CaseInsensitive) == 0; });
        if (found == installed.end())
            return Status::failure(printerNotInstalled(name));
        job.printer = *found;
        const Result<PageMetrics> m = targets.printerMetrics(job.printer);
        if (!m)
            return Status::failure(m.error());
        dpi = m->dpi;
        size = m->pageSize;
        // Six lines per inch: a page 6600 pixels high at 600 dpi is 11 inches, giving 66 lines.
        job.linesPerPage = int(double(size.height()) / dpi * 6);
        break;
    }
    case PrintKind::Pdf: {
        const PageMetrics m = FilePrintTargets::pdfMetrics();
        dpi = m.dpi;
        size = m.pageSize;
        job.linesPerPage = int(double(size.height()) / dpi * 6);
        // The folder is checked now, so a bad PDF path fails at open rather than after the whole
        // report.
        if (const QFileInfo info(job.pdfPath); !info.dir().exists())
            return Status::failure(
                QStringLiteral("Mappan „%1“ finnst ekki.").arg(QDir::toNativeSeparators(info.dir().path())));
        break;
    }
    default:
        job.linesPerPage = kScreenLines;
    }
    // Rejects a target that reported no resolution or an empty page.
    if (dpi <= 0 || size.isEmpty())
        return Status::failure(QStringLiteral("Prentarinn „%1“ gaf ekki upp stærð síðunnar.").arg(job.printer));
    doc->dpi = dpi;
    doc->pageSize = size;
    // The font is built for the page resolution, so text measures match the pixel positions.
    doc->font = printFont(job.setup.font, job.setup.fontSize, dpi);
    job.ppi = dpi;
    job.document = std::move(doc);
    return {};
}

// Follows openJob's line rules without opening a job; any missing setting or metrics failure gives
// 0, and the printer name is not checked against the installed list.
int Ritvel::sidulengd(int doc)
{
    if (!m_env.settings)
        return 0;
    const Result<PrintSetup> setup = resolvePrintSetup(*m_env.settings, doc, false);
    if (!setup)
        return 0;
    switch (ControlSet(setup->controlSet)) {
    case ControlSet::Scr:
        return kScreenLines;
    case ControlSet::Win: {
        PrintTargets &targets = printTargets();
        const QString name = setup->port.isEmpty() ? targets.defaultPrinter() : setup->port;
        const Result<PageMetrics> m = targets.printerMetrics(name);
        return m && m->dpi > 0 ? int(double(m->pageSize.height()) / m->dpi * 6) : 0;
    }
    default:
        return setup->lines > 0 ? setup->lines : kDefaultLines;
    }
}

// ---- Writing ---------------------------------------------------------------------------------

void Ritvel::prenttitill(const QString &title)
{
    // Stored on the job, the drawn document and the byte destination, whichever delivery ends up
    // using it.
    m_job.title = title;
    if (m_job.document)
        m_job.document->title = title;
    m_job.destination.title = title;
}

bool Ritvel::alive()
{
    // Once aborted, every later write returns false here, so the stop is logged only once.
    if (!m_job.open || m_job.aborted)
        return false;
    PrintProgress &progress = printProgress();
    progress.keepAlive();
    if (progress.stopRequests() != m_job.stopsAtOpen) {
        Log_event(kLog, QStringLiteral("Útprentun stöðvuð: %1").arg(m_job.title));
        m_job.aborted = true;
        // The output is dropped at once; prentloka will deliver nothing.
        m_job.bytes.clear();
        m_job.document.reset();
        return false;
    }
    return true;
}

PrintedPage &Ritvel::page()
{
    // Text written before the first prentsida still gets a page.
    if (m_job.document->pages.isEmpty())
        beginPage();
    return m_job.document->pages.last();
}

// Each new page starts at the top-left corner.
void Ritvel::beginPage()
{
    m_job.document->pages.append(PrintedPage());
    m_job.x = 0;
    m_job.y = 0;
    m_job.hasPageImage = true;
    m_job.pageEnded = false;
    ++m_job.pages;
}

bool Ritvel::prentsida()
{
    if (!alive())
        return false;
    // Byte kinds only count the page; a page break there is the form feed of prentsidulok.
    if (m_job.document)
        beginPage();
    else
        ++m_job.pages;
    m_job.pageEnded = false;
    return true;
}

void Ritvel::addText(const QString &text)
{
    PrintedDocument &doc = *m_job.document;
    // One line is a sixth of an inch in pixels.
    const int lineStep = m_job.ppi / 6;
    // Only a page that already holds items overflows, so text never opens a run of empty pages.
    if (m_job.y + lineStep > doc.pageSize.height() && !doc.pages.isEmpty() && !doc.pages.last().items.isEmpty()) {
        // The report's page is longer than this target's: go on on a new page rather than
        // write below the paper's edge.
        if (!m_job.overflowLogged)
            Log_event(kLog, QStringLiteral("Síðan er styttri en útprentunin gerir ráð fyrir: %1").arg(m_job.title));
        m_job.overflowLogged = true;
        beginPage();
    }
    PrintedPage &p = page();
    if (text == kChart) {
        const QImage picture = m_chartPicture ? m_chartPicture() : QImage();
        if (!picture.isNull()) {
            PrintedItem item;
            // The picture sits at a fixed position and does not move x or y; a 300-pixel-wide
            // picture is 1875 pixels wide at 600 ppi.
            item.pos = QPoint(100, 100);
            item.picture = picture;
            item.pictureSize = picture.size() * (double(m_job.ppi) / kScreenDpi);
            p.items.append(item);
        }
        return;
    }
    // Empty text adds no item and leaves x where it was.
    if (text.isEmpty())
        return;
    PrintedItem item;
    item.pos = QPoint(m_job.x, m_job.y);
    item.text = text;
    p.items.append(item);
    // The next text on the line starts where this one ends.
    m_job.x += int(m_fixedWidth > 0 ? m_fixedWidth * text.size() : m_metrics->horizontalAdvance(text));
}

bool Ritvel::prenttexti(const QString &text)
{
    if (!alive())
        return false;
    if (m_job.document)
        addText(text);
    else
        m_job.translation->appendBytes(text, m_job.bytes, &m_job.substituted);
    return true;
}

// The line feed follows only when the text was written.
bool Ritvel::prentlina(const QString &text) { return prenttexti(text) && prentlinur(1); }

bool Ritvel::prentlinur(int n)
{
    if (!alive())
        return false;
    if (m_job.document) {
        // Negative n moves up the page; x always returns to the left edge.
        m_job.y += int(double(n) * m_job.ppi / 6);
        m_job.x = 0;
        return true;
    }
    // A text printer moves back one line per "RevLF" code; running() reports whether that left the
    // job alive.
    if (n < 0) {
        for (int i = 0; i < -n; ++i)
            prentstyring(QStringLiteral("RevLF"));
        return running();
    }
    for (int i = 0; i < n; ++i)
        m_job.bytes.append("\r\n", 2);
    return true;
}

bool Ritvel::prentstyring(const QString &name)
{
    if (!alive())
        return false;
    if (m_job.document)
        return true; // drawn pages have no byte stream to control
    // Codes are looked up in the job's control set; an unknown name is recorded once, and only for
    // text printers.
    if (const auto codes = m_res.controls.find(m_job.controlSetName, name)) {
        m_job.bytes.append(*codes);
    } else if (m_job.kind == PrintKind::TextPrinter && !m_job.missingControls.contains(name)) {
        m_job.missingControls << name;
    }
    return true;
}

bool Ritvel::prentsidulok()
{
    if (!alive())
        return false;
    // File output ends a page with a blank line and text printers with a form feed; page kinds
    // wait for the next prentsida.
    switch (m_job.kind) {
    case PrintKind::File:
        m_job.bytes.append("\r\n", 2);
        break;
    case PrintKind::TextPrinter:
        m_job.bytes.append('\f');
        break;
    default:
        break;
    }
    m_job.pageEnded = true;
    return true;
}

void Ritvel::prenthaetta()
{
    if (m_job.open)
        Log_details(kLog, QStringLiteral("Hætt við útprentun: %1").arg(m_job.title));
    // Resets even when no job is open, so it can be called at any time.
    reset();
}

bool Ritvel::prentloka()
{
    if (!m_job.open)
        return false;
    if (!alive()) {
        reset();
        return false;
    }
    // The engine is free again before delivery, whatever delivery returns.
    PrintJob job = std::move(m_job);
    reset();
    PrintTargets &targets = printTargets();
    if (job.substituted > 0)
        Log_details(kLog,
            QStringLiteral("%1 stafir sem stafasettið á ekki voru prentaðir sem næsti stafur eða „?“")
                .arg(job.substituted));

    // A default Status counts as success, so a drawn-printer job with no pages or a preview with
    // no page sends nothing and still succeeds.
    Status delivered;
    switch (job.kind) {
    case PrintKind::TextPrinter:
    case PrintKind::File:
        delivered = targets.sendBytes(job.destination, job.bytes);
        break;
    case PrintKind::Windows:
        if (!job.document->pages.isEmpty())
            delivered = targets.printDocument(job.printer, *job.document);
        break;
    case PrintKind::Screen:
        if (job.hasPageImage)
            delivered = targets.showOnScreen(job.document);
        break;
    case PrintKind::Pdf:
        if (job.document->pages.isEmpty())
            delivered = Status::failure(QStringLiteral("Ekkert var prentað: PDF-skjalið var ekki búið til."));
        else
            delivered = targets.writePdf(job.pdfPath, *job.document);
        break;
    }
    if (!delivered)
        return fail(delivered.error());
    Log_details(kLog, QStringLiteral("Lokið: %1, %2 síður").arg(job.title).arg(job.pages));

    // The warning comes only after a successful delivery, since failed jobs returned above.
    if (!job.missingControls.isEmpty()) {
        const QString message
            = QStringLiteral("Athugið: stýringarnar „%1“ eru ekki skilgreindar fyrir prentara af gerðinni %2 í "
                             "resources/Ctrl.txt og voru ekki sendar. Útprentunin getur því litið öðruvísi út en til "
                             "er ætlast.")
                  .arg(job.missingControls.join(QStringLiteral("“, „")), job.controlSetName);
        Log_event(kLog, message);
        Show_warning(message);
    }

    // Only a File-kind job opened without tofile starts the section's program.
    if (job.kind == PrintKind::File && !job.tofile && !job.setup.program.isEmpty()) {
        // The program and its own arguments come from the settings; the file is one more argument.
        QStringList command = QProcess::splitCommand(job.setup.program);
        // A program setting that splits into nothing starts nothing and still succeeds.
        if (command.isEmpty())
            return true;
        const QString program = command.takeFirst();
        // The written file is passed as the last argument, with the system's separators.
        command << QDir::toNativeSeparators(job.destination.path);
        if (!launcher().start(program, command, false))
            return fail(
                QStringLiteral("Útprentunin var skrifuð í „%1“ en forritið „%2“ (Program í SkráPrentun) fór ekki "
                               "í gang.")
                    .arg(QDir::toNativeSeparators(job.destination.path), program));
    }
    return true;
}

} // namespace glimra
