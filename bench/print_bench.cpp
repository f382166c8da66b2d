// Benchmarks of the print engine: a list of 2 000 lines (the size of a long report) to the
// screen, to a PDF file and to a text file, each through the program's path (_Engine) beside the
// least work that gives the same result without the engine (_Bare), in the same run.
//
//   Print2000Preview  the list laid out in pages and the first page shown in the preview window
//                     (bare: the lines split into pages and the first page drawn into a label)
//   Print2000Pdf      the list saved as a PDF file (bare: QPdfWriter drawing the same lines)
//   Print2000File     the list written to the file section's file in the Windows code page
//                     (bare: the same bytes written with QFile)
#include "foundation/ansi.h"
#include "printing/listprint.h"
#include "printing/ritvel.h"
#include "printing/ui/systemprinttargets.h"
#include "printing/ui/tpreviewf.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace glimra;

namespace {

constexpr int kLines = 2000;
// With the four heading lines a page holds 64 lines. The bare versions write this as kRowsPerPage
// + 4.
constexpr int kRowsPerPage = 60; // 65 lines a page less the heading and a small reserve

// One instance, shared by all six benchmarks. setup() builds it on first use, and main destroys it
// after Shutdown.
struct Setup {
    QTemporaryDir dir;
    PrinterSettings settings;
    QList<QStringList> pages; // heading lines and rows, as a list report lays them out
    QStringList lines; // the same lines in one list, page by page
};
std::unique_ptr<Setup> g_setup;

// The first call builds everything and configures the print engine; later calls return the same
// object.
Setup &setup()
{
    if (g_setup)
        return *g_setup;
    g_setup = std::make_unique<Setup>();
    Setup &s = *g_setup;
    // Temp is the folder given as tempDir below and the one the file section's Port setting points
    // into.
    QDir(s.dir.path()).mkpath(QStringLiteral("Temp"));
    s.settings.documents[SkjaPrentun].setValue(QStringLiteral("Stýring"), QStringLiteral("4"));
    // The screen section, printer 0 and the bare versions all use DejaVu Sans Mono, so engine and
    // bare draw the same font.
    s.settings.documents[SkjaPrentun].setValue(QStringLiteral("Font"), QStringLiteral("DejaVu Sans Mono"));
    s.settings.documents[SkjaPrentun].setValue(QStringLiteral("Size"), QStringLiteral("10"));
    s.settings.documents[SkraPrentun].setValue(QStringLiteral("Port"), QStringLiteral("Temp\\prentun.txt"));
    s.settings.documents[ListaPrentari].setValue(QStringLiteral("Prentari"), QStringLiteral("1"));
    s.settings.printers[0].setValue(QStringLiteral("Stýring"), QStringLiteral("2"));
    s.settings.printers[0].setValue(QStringLiteral("Font"), QStringLiteral("DejaVu Sans Mono"));
    s.settings.printers[0].setValue(QStringLiteral("Size"), QStringLiteral("10"));
    const char *names[] = { "Þórður Ægir Öfjörð", "Guðrún Ósk Jónsdóttir", "Sigríður Ýr Árnadóttir", "Björn Þór Páll" };
    // A heading starts at rows 0, 60, …, 1980: 34 pages, the last with 20 rows.
    for (int row = 0; row < kLines; ++row) {
        if (row % kRowsPerPage == 0)
            s.pages << QStringList { QStringLiteral("Tannlæknastofan - Sjúklingalisti%1síða %2")
                                         .arg(QString(30, QLatin1Char(' ')))
                                         .arg(row / kRowsPerPage + 1),
                QStringLiteral("Númer  Nafn                          Kennitala    Skuld"), QString(),
                QString(80, QLatin1Char('-')) };
        // Row 1 reads "    2", then "Guðrún Ósk Jónsdóttir" padded to 30, then "010007-0001", then
        // 137 right-aligned in 8, then "kr.".
        s.pages.last() << QStringLiteral("%1  %2 %3-%4 %5 kr.")
                              .arg(row + 1, 5)
                              .arg(QString::fromUtf8(names[row % 4]), -30)
                              .arg(10000 + row * 7 % 89999, 6, 10, QLatin1Char('0'))
                              .arg(row % 10000, 4, 10, QLatin1Char('0'))
                              .arg(row * 137 % 100000, 8);
    }
    // The flattened list is 34 × 4 heading lines plus 2000 rows, 2136 lines in all.
    for (const QStringList &p : s.pages)
        s.lines << p;
    PrintEnvironment env;
    env.settings = &s.settings;
    env.programFolder = s.dir.path();
    env.tempDir = s.dir.filePath(QStringLiteral("Temp"));
    ritvel().setEnvironment(env);
    // The resources are looked up relative to the folder of the benchmark executable.
    ritvel().prentinit(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../program/resources")));
    return s;
}

ListPrintOptions options()
{
    ListPrintOptions o;
    o.title = QStringLiteral("Sjúklingalisti");
    // Matches the four heading lines setup puts at the top of each page.
    o.headingLines = 4;
    o.indent = 0;
    return o;
}

void BM_Print2000Preview_Engine(benchmark::State &state)
{
    Setup &s = setup();
    SystemPrintTargets targets;
    // The previous targets are kept and restored after the loop, so the preview goes to these
    // targets only for this benchmark.
    PrintTargets *previous = setPrintTargets(&targets);
    for (auto _ : state) {
        if (!ritvel().prentopna(SkjaPrentun) || !prentaSidur(ritvel(), s.pages, options())) {
            state.SkipWithError("the screen job failed");
            break;
        }
        benchmark::DoNotOptimize(targets.preview()->pages());
        // Closing the preview is left out of the timing.
        state.PauseTiming();
        targets.preview()->reject();
        state.ResumeTiming();
    }
    setPrintTargets(previous);
}

void BM_Print2000Preview_Bare(benchmark::State &state)
{
    Setup &s = setup();
    QLabel sheet;
    for (auto _ : state) {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(13);
        QList<QStringList> pages;
        // Cuts the flat list every 64 lines, the same breaks setup used: 2136 lines give 34 pages.
        for (int i = 0; i < s.lines.size(); i += kRowsPerPage + 4)
            pages << s.lines.mid(i, kRowsPerPage + 4);
        QImage page(850, 1123, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.setFont(font);
            const double ascent = QFontMetricsF(font).ascent();
            int y = 0;
            for (const QString &line : pages.first()) {
                painter.drawText(QPointF(0, y + ascent), line);
                // 16 px per line with a 13 px font. Only the first page is drawn.
                y += 16;
            }
        }
        sheet.setPixmap(QPixmap::fromImage(page));
        benchmark::DoNotOptimize(sheet.pixmap().width());
    }
}

void BM_Print2000Pdf_Engine(benchmark::State &state)
{
    Setup &s = setup();
    // The same file is overwritten each iteration. The bytes counter reports the size of the last
    // one.
    const QString path = s.dir.filePath(QStringLiteral("engine.pdf"));
    for (auto _ : state) {
        if (!ritvel().prentopnaPdf(ListaPrentari, path) || !prentaSidur(ritvel(), s.pages, options())) {
            state.SkipWithError("the PDF job failed");
            break;
        }
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}

void BM_Print2000Pdf_Bare(benchmark::State &state)
{
    Setup &s = setup();
    const QString path = s.dir.filePath(QStringLiteral("bare.pdf"));
    for (auto _ : state) {
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 10, 10, 10), QPageLayout::Millimeter));
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(83);
        painter.setFont(font);
        const double ascent = QFontMetricsF(font).ascent();
        int line = 0;
        for (const QString &text : s.lines) {
            // A new page after each 64 lines, the same breaks as the engine's pages.
            if (line == kRowsPerPage + 4) {
                writer.newPage();
                line = 0;
            }
            painter.drawText(QPointF(0, line * 100 + ascent), text);
            ++line;
        }
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}

void BM_Print2000File_Engine(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        // The file job writes to the file named by the file section's Port setting under the
        // program folder.
        if (!ritvel().prentopna(SkraPrentun) || !prentaSidur(ritvel(), s.pages, options())) {
            state.SkipWithError("the file job failed");
            break;
        }
    }
}

void BM_Print2000File_Bare(benchmark::State &state)
{
    Setup &s = setup();
    const QString path = s.dir.filePath(QStringLiteral("Temp/bare.txt"));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        int line = 0;
        for (const QString &text : s.lines) {
            // Each line is converted by toAnsi and ended with CRLF. An extra CRLF follows every 64
            // lines.
            file.write(toAnsi(text));
            file.write("\r\n", 2);
            if (++line == kRowsPerPage + 4) {
                file.write("\r\n", 2);
                line = 0;
            }
        }
        file.close();
    }
}

} // namespace

BENCHMARK(BM_Print2000Preview_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print2000Preview_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print2000Pdf_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print2000Pdf_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print2000File_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print2000File_Bare)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Without a platform set, the offscreen platform lets QApplication start with no display. A
    // value the caller set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The shared setup, including its temporary folder, goes away while the application object
    // still exists.
    g_setup.reset();
    return 0;
}
