#pragma once
// The print engine (ritvel). Every report, list, invoice, certificate and label is written to it
// as lines of fixed-pitch text: the report pads its own columns, begins and ends pages, skips
// lines and sends named control sequences ("12cpi", "RevLF" ...). The document's settings
// section decides where the text goes: a text printer driven byte by byte (a port, a file, an
// installed printer), a printer drawn page by page, the screen (the preview), a file for another
// program, or a PDF file.
//
// One job at a time. The whole job is built in memory and delivered by prentloka in one piece
// through the print target seam (printtargets.h): a job stopped from the progress window or
// ended by an error leaves no half-written file and sends nothing to a printer.
//
// The usual report:
//   (the print dialog opens the job) prenttitill, prentstyring("12cpi"),
//   for each page: prentsida, prentlinur(YOffset), lines with the section's Inndrag, prentsidulok;
//   prentstyring("10cpi"), prentloka.
#include "printing/printeddocument.h"
#include "printing/printresources.h"
#include "printing/printsettings.h"
#include "printing/printtargets.h"

#include <QByteArray>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace glimra {

// What the engine needs from the running program.
struct PrintEnvironment {
    const PrinterSettings *settings = nullptr; // the document sections and printer definitions
    QString programFolder; // relative ports and files are taken from here
    QString tempDir; // the Temp folder (spool files of printer jobs)
    QString printFolder; // the Prent folder: where PDF files are offered first
    const std::array<Practitioner, kPractitioners> *practitioners = nullptr; // the print dialog's choice
};

// The practitioner choice of the print dialog (laeknaval): an empty first item when a >= 0
// (everyone), then "number: name" for every practitioner with a name; practitioner |a| is chosen
// (the empty item for 0).
struct PractitionerChoice {
    QStringList items;
    int selected = -1;
};
PractitionerChoice laeknaval(const std::array<Practitioner, kPractitioners> &practitioners, int a);
// The number at the start of a choice's text (laeknanr): 0 for the empty item.
int laeknanr(const QString &itemText);

// Where a job's output goes.
enum class PrintKind {
    TextPrinter, // bytes to a port, device, or installed printer (control sets OKI, STAR, LQ300, IBM)
    File, // bytes to a file, then the section's program (FILE)
    Windows, // pages drawn on an installed printer (WIN)
    Screen, // pages shown in the preview (SCR)
    Pdf, // pages written to a PDF file
};

// The state of the open job.
struct PrintJob {
    bool open = false;
    PrintKind kind = PrintKind::TextPrinter;
    PrintSetup setup;
    bool tofile = false;
    QString controlSetName;
    const CharTranslation *translation = nullptr;
    ByteDestination destination; // the byte targets
    QString printer; // Windows kind: the installed printer
    QString pdfPath; // Pdf kind
    QString title;
    int ppi = 0; // pixels per inch of the pages
    int x = 0, y = 0; // position on the page, pixels
    int pages = 0; // pages begun
    bool pageEnded = true;
    bool hasPageImage = false;
    int linesPerPage = 65;
    int yOffset = 0, yPad = 0;
    QByteArray bytes; // the byte targets' output so far
    std::shared_ptr<PrintedDocument> document; // the page targets' pages so far
    int stopsAtOpen = 0;
    bool aborted = false;
    QStringList missingControls; // control names the printer's set lacks
    int substituted = 0; // characters the code page lacks, printed as their plain letter or "?"
    bool overflowLogged = false;
};

class Ritvel {
public:
    Ritvel();
    ~Ritvel();
    Ritvel(const Ritvel &) = delete;
    Ritvel &operator=(const Ritvel &) = delete;

    void setEnvironment(PrintEnvironment environment) { m_env = std::move(environment); }
    const PrintEnvironment &environment() const { return m_env; }

    // Loads the control sequences and the four character tables (once, at start-up). Lines that
    // cannot be read are left out and written to the event log.
    void prentinit(const QStringList &ctrlLines, const QMap<QString, QStringList> &charTables);
    void prentinit(const QString &resourcesFolder);
    const PrintResources &resources() const { return m_res; }

    // Opens a job on document section doc (the file section when tofile). False, after a message
    // that names the cause, when the settings are missing or wrong or the output cannot be had.
    bool prentopna(int doc, bool tofile = false);
    // Opens a job that saves the document's pages as a PDF file at path.
    bool prentopnaPdf(int doc, const QString &path);

    void prenttitill(const QString &title);
    // Each of these is false once the job is no longer running (stopped, failed, not open).
    bool prentsida();
    bool prenttexti(const QString &text);
    bool prentlina(const QString &text);
    bool prentlinur(int n);
    bool prentstyring(const QString &name);
    bool prentsidulok();
    // Delivers the job; false when it was stopped, or could not be delivered (after a message).
    bool prentloka();
    // Ends the job and throws its output away.
    void prenthaetta();

    // Values for the reports.
    int YOffset() const { return m_job.yOffset; }
    int YPad() const { return m_job.yPad; }
    int linesPerPage() const { return m_job.linesPerPage; }
    const PrintJob &job() const { return m_job; }
    bool running() const { return m_job.open && !m_job.aborted; }
    QString lastError() const { return m_lastError; }

    // The lines per page that a job on document doc would get, without opening it (0 when its
    // settings are wrong).
    int sidulengd(int doc);

    // The chart picture that the text "<TANNGARÐ>" draws on a page (the dental chart registers
    // it); none: nothing is drawn.
    void setChartPicture(std::function<QImage()> source) { m_chartPicture = std::move(source); }

private:
    bool openJob(int doc, bool tofile, const QString &pdfPath);
    Status openBytes(PrintJob &job);
    Status openPages(PrintJob &job);
    bool fail(const QString &message);
    bool alive();
    void beginPage();
    PrintedPage &page();
    void addText(const QString &text);
    void reset();

    PrintEnvironment m_env;
    PrintResources m_res;
    PrintJob m_job;
    QString m_lastError;
    std::function<QImage()> m_chartPicture;
    // The page font's measures, taken once a job: a fixed-pitch font advances by one width for
    // every character.
    std::optional<QFontMetricsF> m_metrics;
    double m_fixedWidth = 0;
};

// The program's one engine.
Ritvel &ritvel();

// Where a Port of the settings sends bytes: "SENDA:" and "LPR:" names, an installed printer,
// a port (LPT1:, COM1:, PRN), a device path or a file. fileOnly: the Port is a file whatever it
// looks like (the file section).
Result<ByteDestination> resolvePort(
    const QString &port, const PrintEnvironment &env, const QStringList &installed, bool fileOnly);

// Asks for a PDF file for a printout with this title (through the file-dialog seam, in the
// Prent folder first); ".pdf" is added when missing; empty when the user cancelled.
QString askPdfPath(const QString &title);

// The engine's operations on the program's engine, under the names the reports use.
inline bool prentopna(int doc, bool tofile = false) { return ritvel().prentopna(doc, tofile); }
inline void prenttitill(const QString &title) { ritvel().prenttitill(title); }
inline bool prentsida() { return ritvel().prentsida(); }
inline bool prenttexti(const QString &text) { return ritvel().prenttexti(text); }
inline bool prentlina(const QString &text) { return ritvel().prentlina(text); }
inline bool prentlinur(int n) { return ritvel().prentlinur(n); }
inline bool prentstyring(const QString &name) { return ritvel().prentstyring(name); }
inline bool prentsidulok() { return ritvel().prentsidulok(); }
inline bool prentloka() { return ritvel().prentloka(); }
inline void prenthaetta() { ritvel().prenthaetta(); }

} // namespace glimra
