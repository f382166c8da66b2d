// The engine's settings, targets and failures: which section and printer a job takes, the
// lines per page, the page targets through the capture, the file section's program, and every
// way a job can fail ending cleanly with a message that names the cause.
#include "printfixture.h"

#include "printing/printcapture.h"

using namespace glimra;

namespace {

using PrintEngine = test::PrintFixture;

// Each section gets its lines per page from its own Línur key or, for a drawn target, from the
// page size. The expected 65 is for a byte section without Línur. Vottord, through printer 1, gets
// 6600 / 600 = 11 inches at 6 lines an inch, so 66. The screen section expects 70 even though it
// says 40, which matches an 1123-pixel screen page at 96 pixels an inch (1123 * 6 / 96 ≈ 70).
TEST_F(PrintEngine, LinesPerPageFromTheSectionOrTheTarget)
{
    // The capture serves as the print targets for this test, and its printers map decides which
    // printer names count as installed and at what resolution and page size.
    CapturingPrintTargets capture;
    capture.printers.insert(QStringLiteral("Stofuprentari"), PageMetrics { 600, QSize(4800, 6600) });
    // Control set 2 makes the printer a drawn (Windows) target, so its page metrics, not a Línur
    // key, set the page length.
    printer(1, { { "Port", "Stofuprentari" }, { "Stýring", "2" }, { "Font", "Courier New" }, { "Size", "10" } });
    section(ListaPrentari, { { "Port", "p.prn" }, { "Stýring", "0" } });
    section(NotuPrentari, { { "Port", "p.prn" }, { "Stýring", "0" }, { "Línur", "72" } });
    section(Vottord, { { "Prentari", "1" } });
    section(SkjaPrentun, { { "Stýring", "4" }, { "Línur", "40" } });
    struct Case {
        int doc;
        int lines;
    } cases[] = { { ListaPrentari, 65 }, { NotuPrentari, 72 }, { Vottord, 66 }, { SkjaPrentun, 70 } };
    for (const Case &c : cases) {
        // The job must be open before linesPerPage reports anything, and the section's own
        // sidulengd must agree with it.
        ASSERT_TRUE(engine.prentopna(c.doc)) << c.doc;
        EXPECT_EQ(engine.linesPerPage(), c.lines) << c.doc;
        EXPECT_EQ(engine.sidulengd(c.doc), c.lines) << c.doc;
        // Abandoning the job lets the next case open a fresh one on another section.
        engine.prenthaetta();
    }
}

// A nonzero Prentari takes the port, control set and character set from that printer definition,
// overriding the section's own Port. YOffset and YPad still come from the section itself.
TEST_F(PrintEngine, SectionTakesThePrinterDefinitionItNames)
{
    printer(3, { { "Port", "þriðji.prn" }, { "Stýring", "6" }, { "Stafir", "1" } });
    section(Tilvisun, { { "Prentari", "3" }, { "Port", "eigin.prn" }, { "YOffset", "4" }, { "YPad", "-1" } });
    const Result<PrintSetup> s = resolvePrintSetup(settings, Tilvisun, false);
    ASSERT_TRUE(s) << s.error().toStdString();
    EXPECT_EQ(s->port, QStringLiteral("þriðji.prn"));
    EXPECT_EQ(s->controlSet, 6);
    EXPECT_EQ(s->charSet, 1);
    EXPECT_EQ(s->yOffset, 4);
    EXPECT_EQ(s->yPad, -1);
    // Prentari 0 means the section uses its own Port.
    section(Tilvisun, { { "Prentari", "0" }, { "Port", "eigin.prn" }, { "YOffset", "x" } });
    const Result<PrintSetup> own = resolvePrintSetup(settings, Tilvisun, false);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->port, QStringLiteral("eigin.prn"));
    EXPECT_EQ(own->yOffset, 0); // lenient: a malformed number counts as 0
}

// The file section prints to a file and the screen section to the screen whatever Stýring says
// (the settings window writes neither for the file section).
TEST_F(PrintEngine, FileAndScreenSectionsKeepTheirTarget)
{
    // The file section resolves to a file kind whatever its missing Stýring. Its backslash path is
    // cleaned and taken relative to the program folder.
    CapturingPrintTargets capture;
    section(SkraPrentun, { { "Port", "Temp\\prentun.txt" }, { "Program", "" } });
    section(SkjaPrentun, { { "Stýring", "0" } });
    ASSERT_TRUE(engine.prentopna(SkraPrentun));
    EXPECT_EQ(engine.job().kind, PrintKind::File);
    // "Temp\prentun.txt" is compared as the cleaned "<program folder>/Temp/prentun.txt".
    EXPECT_EQ(engine.job().destination.path, QDir::cleanPath(path(QStringLiteral("Temp/prentun.txt"))));
    engine.prenthaetta();
    // Stýring 0 would normally be a text printer, but the screen section still opens as a screen
    // job.
    ASSERT_TRUE(engine.prentopna(SkjaPrentun));
    EXPECT_EQ(engine.job().kind, PrintKind::Screen);
    engine.prenthaetta();
}

// The quotes around a program path with a space are stripped in the launched command, and the
// file's native path is appended after the program's own arguments.
TEST_F(PrintEngine, FileSectionStartsItsProgramWithTheFileUnlessOpenedForAFile)
{
    test::RecordingLauncher launcher;
    section(SkraPrentun, { { "Port", "Temp/prentun.txt" }, { "Program", "\"/opt/rit vinnsla/ritill\" --nytt" } });
    section(ListaPrentari, { { "Port", "p.prn" } });
    // "Í Skrá" opens the file section itself: the program gets the file.
    ASSERT_TRUE(engine.prentopna(SkraPrentun));
    // Shell characters in the printed text end up only in the file; the command holds the program,
    // its arguments and the file path.
    engine.prentlina(QStringLiteral("Lína; rm -rf / `x`"));
    ASSERT_TRUE(engine.prentloka());
    ASSERT_EQ(launcher.commands.size(), 1);
    EXPECT_EQ(launcher.commands[0],
        QStringLiteral("/opt/rit vinnsla/ritill --nytt ")
            + QDir::toNativeSeparators(path(QStringLiteral("Temp/prentun.txt"))));
    // With the default character set, í goes out as the single byte 0xED, and the line ends CR LF.
    EXPECT_EQ(read(path(QStringLiteral("Temp/prentun.txt"))), QByteArray("L\xedna; rm -rf / `x`\r\n"));
    // A document that writes to the file section starts nothing.
    ASSERT_TRUE(engine.prentopna(ListaPrentari, true));
    engine.prentlina(QStringLiteral("x"));
    ASSERT_TRUE(engine.prentloka());
    EXPECT_EQ(launcher.commands.size(), 1);
}

// A screen job keeps all three pages, each as text items with positions, for the preview and for
// rendering to images.
TEST_F(PrintEngine, ScreenJobKeepsEveryPageForThePreview)
{
    CapturingPrintTargets capture;
    section(SkjaPrentun, { { "Stýring", "4" }, { "Font", "DejaVu Sans Mono" }, { "Size", "10" } });
    ASSERT_TRUE(engine.prentopna(SkjaPrentun));
    engine.prenttitill(QStringLiteral("Þrjár síður"));
    for (int p = 1; p <= 3; ++p) {
        engine.prentsida();
        // The cursor moves two lines down before the first line of each page.
        engine.prentlinur(2);
        engine.prentlina(QStringLiteral("Síða %1: Þóra Ægisdóttir").arg(p));
        engine.prenttexti(QStringLiteral("A"));
        engine.prenttexti(QStringLiteral("B"));
        engine.prentsidulok();
    }
    ASSERT_TRUE(engine.prentloka());
    ASSERT_TRUE(capture.last());
    EXPECT_EQ(capture.last()->kind, CapturingPrintTargets::Delivery::Kind::Screen);
    EXPECT_EQ(capture.last()->document->title, QStringLiteral("Þrjár síður"));
    EXPECT_EQ(capture.pageTexts(),
        QStringList({ QStringLiteral("Síða 1: Þóra Ægisdóttir\nAB"), QStringLiteral("Síða 2: Þóra Ægisdóttir\nAB"),
            QStringLiteral("Síða 3: Þóra Ægisdóttir\nAB") }));
    const PrintedDocument &doc = *capture.last()->document;
    // Two lines down at 6 lines an inch; "B" right after "A".
    const auto &items = doc.pages[0].items;
    // The line, "A" and "B" are three separate items, because prenttexti adds text without ending
    // the line.
    ASSERT_EQ(items.size(), 3);
    // Screen lines are 96 / 6 = 16 pixels apart, so two lines down puts the first item at y 32.
    EXPECT_EQ(items[0].pos, QPoint(0, 2 * 96 / 6));
    // prentlina ended its line, so "A" sits on the third line, at y 48.
    EXPECT_EQ(items[1].pos.y(), 3 * 96 / 6);
    EXPECT_GT(items[2].pos.x(), items[1].pos.x());
    const QList<QImage> images = capture.pageImages();
    ASSERT_EQ(images.size(), 3);
    // Screen pages are rendered at 850 by 1123 pixels.
    EXPECT_EQ(images[0].size(), QSize(850, 1123));
    // Text was drawn: the page is not all white.
    const QImage gray = images[0].convertToFormat(QImage::Format_Grayscale8);
    // The test counts pixels darker than mid-gray in the top-left 300 by 80 area, where the first
    // line and "AB" fall. More than 50 means text was really drawn.
    int dark = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 300; ++x)
            dark += qGray(gray.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);
}

// A report whose pages are longer than the target's goes on on a new page rather than below the
// paper's edge: no line is lost.
TEST_F(PrintEngine, LinesBeyondThePageEdgeGoOnANewPage)
{
    // Eighty lines on a 70-line screen page split as 70 and 10. pageTexts joins a page's lines
    // with newlines, so the newline count plus one is the line count.
    CapturingPrintTargets capture;
    section(SkjaPrentun, { { "Stýring", "4" } });
    ASSERT_TRUE(engine.prentopna(SkjaPrentun));
    engine.prentsida();
    for (int i = 1; i <= 80; ++i)
        engine.prentlina(QStringLiteral("lína %1").arg(i));
    engine.prentsidulok();
    ASSERT_TRUE(engine.prentloka());
    const QStringList pages = capture.pageTexts();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].count(u'\n') + 1, 70);
    EXPECT_TRUE(pages[0].endsWith(QStringLiteral("lína 70")));
    EXPECT_TRUE(pages[1].startsWith(QStringLiteral("lína 71")));
    EXPECT_TRUE(pages[1].endsWith(QStringLiteral("lína 80")));
}

// The port is matched to the installed printer regardless of case, and the delivery goes out under
// the installed name "HP LaserJet".
TEST_F(PrintEngine, WindowsPrinterGetsThePagesDrawnAtItsResolution)
{
    CapturingPrintTargets capture;
    capture.printers.insert(QStringLiteral("HP LaserJet"), PageMetrics { 600, QSize(4800, 6600) });
    printer(1, { { "Port", "hp laserjet" }, { "Stýring", "2" }, { "Font", "DejaVu Sans Mono" }, { "Size", "12" } });
    section(ListaPrentari, { { "Prentari", "1" } });
    ASSERT_TRUE(engine.prentopna(ListaPrentari));
    engine.prentsida();
    engine.prentlina(QStringLiteral("Halló"));
    engine.prentlinur(-1);
    engine.prentlina(QStringLiteral("aftur"));
    engine.prentsidulok();
    ASSERT_TRUE(engine.prentloka());
    ASSERT_TRUE(capture.last());
    EXPECT_EQ(capture.last()->printerOrPath, QStringLiteral("HP LaserJet"));
    const PrintedDocument &doc = *capture.last()->document;
    EXPECT_EQ(doc.dpi, 600);
    // 12 points is 12 / 72 inch, which at 600 pixels an inch gives 100 pixels.
    EXPECT_EQ(doc.font.pixelSize(), 100); // 12 points at 600 pixels an inch
    ASSERT_EQ(doc.pages[0].items.size(), 2);
    EXPECT_EQ(doc.pages[0].items[1].pos.y(), 0); // one line down, one line up
}

// A text control set (0) whose Port names an installed printer turns into a raw printer job. The
// bytes go to Temp/spooled first.
TEST_F(PrintEngine, TextPrinterNamedByPortGoesAsRawJobThroughTheSpoolFile)
{
    test::RecordingLauncher launcher;
    CapturingPrintTargets capture;
    capture.printers.insert(QStringLiteral("OKI-ML3390"), PageMetrics {});
    section(ListaPrentari, { { "Port", "OKI-ML3390" }, { "Stýring", "0" } });
    ASSERT_TRUE(engine.prentopna(ListaPrentari));
    EXPECT_EQ(engine.job().destination.kind, ByteDestination::Kind::RawPrinter);
    EXPECT_EQ(engine.job().destination.path, QDir(path(QStringLiteral("Temp"))).filePath(QStringLiteral("spooled")));
    engine.prenthaetta();

    // The file targets write the spool file whole and hand it to the print service.
    setPrintTargets(nullptr);
    struct Installed : FilePrintTargets {
        QStringList installedPrinters() override { return { QStringLiteral("OKI-ML3390") }; }
    } installed;
    setPrintTargets(&installed);
    ASSERT_TRUE(engine.prentopna(ListaPrentari));
    engine.prentlina(QStringLiteral("abc"));
    ASSERT_TRUE(engine.prentloka()) << engine.lastError().toStdString();
    ASSERT_EQ(launcher.commands.size(), 1);
    // The spool file is handed to lp as a raw job to the named printer.
    EXPECT_EQ(launcher.commands[0], QStringLiteral("lp -d OKI-ML3390 -o raw ") + path(QStringLiteral("Temp/spooled")));
    EXPECT_EQ(read(path(QStringLiteral("Temp/spooled"))), QByteArray("abc\r\n"));
    // The capture is put back as the targets so they are not left pointing at the local
    // `installed`, which ends with this test.
    setPrintTargets(&capture);
}

// Each SENDA and LPR port writes to Temp/senda. Only "LPR:" with a printer name after it becomes a
// raw job to that printer. The rest are plain file writes and launch nothing.
TEST_F(PrintEngine, SendaAndLprNamesWriteTheSendaFile)
{
    test::RecordingLauncher launcher;
    struct Case {
        const char *port;
        ByteDestination::Kind kind;
        const char *printer;
    } cases[]
        = { { "SENDA:", ByteDestination::Kind::File, "" }, { "senda:\\\\stofa\\oki", ByteDestination::Kind::File, "" },
              { "LPR:", ByteDestination::Kind::File, "" }, { "LPR:oki", ByteDestination::Kind::RawPrinter, "oki" } };
    for (const Case &c : cases) {
        PrintEnvironment env = engine.environment();
        const Result<ByteDestination> d = resolvePort(QString::fromUtf8(c.port), env, {}, false);
        ASSERT_TRUE(d) << c.port;
        EXPECT_EQ(d->kind, c.kind) << c.port;
        EXPECT_EQ(d->path, QDir(path(QStringLiteral("Temp"))).filePath(QStringLiteral("senda"))) << c.port;
        EXPECT_EQ(d->printer, QString::fromUtf8(c.printer)) << c.port;
    }
    // SENDA: only writes the file; the launcher stays empty.
    section(ListaPrentari, { { "Port", "SENDA:" } });
    ASSERT_TRUE(engine.prentopna(ListaPrentari));
    engine.prentlina(QStringLiteral("x"));
    ASSERT_TRUE(engine.prentloka());
    EXPECT_EQ(read(path(QStringLiteral("Temp/senda"))), QByteArray("x\r\n"));
    EXPECT_TRUE(launcher.commands.isEmpty());
}

// The practitioner choice picks the practitioner by number, also when the register has gaps.
TEST_F(PrintEngine, PractitionerChoiceByNumber)
{
    practitioners[0].Nafn = QStringLiteral("Anna");
    practitioners[3].Nafn = QStringLiteral("Þór");
    practitioners[7].Nafn = QStringLiteral("Ýr");
    struct Case {
        int a;
        int items;
        QString selected;
    } cases[] = { { 0, 4, QString() }, { 4, 4, QStringLiteral("4: Þór") }, { 8, 4, QStringLiteral("8: Ýr") },
        { -1, 3, QStringLiteral("1: Anna") }, { -8, 3, QStringLiteral("8: Ýr") }, { 2, 4, QStringLiteral("4: Þór") } };
    for (const Case &c : cases) {
        const PractitionerChoice choice = laeknaval(practitioners, c.a);
        EXPECT_EQ(choice.items.size(), c.items) << c.a;
        ASSERT_GE(choice.selected, 0) << c.a;
        EXPECT_EQ(choice.items[choice.selected], c.selected) << c.a;
        // laeknanr reads the number before the colon, and gives 0 for the empty item.
        EXPECT_EQ(
            laeknanr(choice.items[choice.selected]), c.selected.isEmpty() ? 0 : c.selected.section(u':', 0, 0).toInt());
    }
}

// ---- Failures ------------------------------------------------------------------------------

struct FailureCase {
    const char *name;
    // setup gets the base fixture; each lambda casts it to PrintFailures to reach section and
    // printer.
    std::function<void(test::PrintFixture &)> setup;
    const char *message; // a part of the message shown
};

// The using declarations make the fixture's protected section and printer public, so the setup
// lambdas can call them through the cast.
class PrintFailures : public test::PrintFixture, public ::testing::WithParamInterface<FailureCase> {
public:
    using test::PrintFixture::printer;
    using test::PrintFixture::section;
};

// Each failing setting must stop the job at open, leave the engine idle and show exactly one error
// naming the cause.
TEST_P(PrintFailures, JobDoesNotOpenAndTheCauseIsShown)
{
    const FailureCase &c = GetParam();
    c.setup(*this);
    EXPECT_FALSE(engine.prentopna(ListaPrentari));
    EXPECT_FALSE(engine.running());
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(prompts.last().contains(QString::fromUtf8(c.message))) << prompts.last().toStdString();
    // The engine is ready for the next job.
    section(ListaPrentari, { { "Port", "gott.prn" } });
    // With no print targets set, a plain file port still opens, which shows the earlier failure
    // left nothing behind.
    setPrintTargets(nullptr);
    EXPECT_TRUE(engine.prentopna(ListaPrentari));
    engine.prenthaetta();
}

const FailureCase kFailures[] = {
    { "MissingSection", [](test::PrintFixture &) {}, "Prentstillingarnar „ListaPrentari“ vantar í Vorp.ini" },
    { "MissingPrinterDefinition",
        [](test::PrintFixture &f) {
            // Printer definition 3 is named but never set.
            static_cast<PrintFailures &>(f).section(ListaPrentari, { { "Prentari", "3" } });
        },
        "Prentari 3, sem „ListaPrentari“ prentar á, er ekki skilgreindur" },
    { "PrinterNumberOutOfRange",
        [](test::PrintFixture &f) {
            // 7 is outside the printer definitions (fromIni in the settings tests reads Prentari_1
            // to Prentari_4).
            static_cast<PrintFailures &>(f).section(ListaPrentari, { { "Prentari", "7" } });
        },
        "Gildið „7“ á Prentari" },
    { "ControlSetNotANumber",
        [](test::PrintFixture &f) {
            // Stýring must be a number; a name is refused.
            static_cast<PrintFailures &>(f).section(ListaPrentari, { { "Port", "a.prn" }, { "Stýring", "Windows" } });
        },
        "Gildið „Windows“ á Stýring" },
    { "CharSetOutOfRange",
        [](test::PrintFixture &f) {
            // Stafir 9 is outside the character sets.
            static_cast<PrintFailures &>(f).section(ListaPrentari, { { "Port", "a.prn" }, { "Stafir", "9" } });
        },
        "Gildið „9“ á Stafir" },
    { "NoPort",
        [](test::PrintFixture &f) {
            // A text control set with neither Port nor Prentari has nowhere to print.
            static_cast<PrintFailures &>(f).section(ListaPrentari, { { "Stýring", "0" } });
        },
        "Ekkert prentaratengi eða skrá (Port)" },
    { "TextPrinterNotInstalled",
        [](test::PrintFixture &f) {
            // Control set 5 with a Port that is neither a device nor a file path is taken as a
            // printer name, and that printer is not installed.
            static_cast<PrintFailures &>(f).section(
                ListaPrentari, { { "Port", "Epson í móttöku" }, { "Stýring", "5" } });
        },
        "Prentarinn „Epson í móttöku“ er ekki uppsettur" },
    { "WindowsPrinterNotInstalled",
        [](test::PrintFixture &f) {
            // A drawn printer (set 2) named by Port must be installed.
            static_cast<PrintFailures &>(f).section(ListaPrentari, { { "Port", "HP á stofu 2" }, { "Stýring", "2" } });
        },
        "Prentarinn „HP á stofu 2“ er ekki uppsettur" },
    { "NoPrinterAtAll",
        [](test::PrintFixture &f) {
            // A drawn printer with no Port needs some installed printer to fall back on, and there
            // is none.
            static_cast<PrintFailures &>(f).section(ListaPrentari, { { "Stýring", "2" } });
        },
        "Enginn prentari er uppsettur" },
    { "PortThatDoesNotOpen",
        [](test::PrintFixture &f) {
            // A device path that does not exist fails at open, not at close.
            static_cast<PrintFailures &>(f).section(ListaPrentari, { { "Port", "/dev/glimra-ekki-til" } });
        },
        "Ekki tókst að opna prentaratengið „/dev/glimra-ekki-til“" },
    { "ParallelPortMissing",
        [](test::PrintFixture &f) {
            // A parallel port that this system lacks is refused the same way.
            static_cast<PrintFailures &>(f).section(ListaPrentari, { { "Port", "LPT9:" } });
        },
        "Ekki tókst að opna prentaratengið „LPT9:“" },
    { "FolderMissing",
        [](test::PrintFixture &f) {
            // The folder of a relative file path must exist. Backslashes are taken as folder
            // separators.
            static_cast<PrintFailures &>(f).section(ListaPrentari, { { "Port", "engin\\mappa\\prentun.txt" } });
        },
        "Mappan" },
    { "WindowsDriveOnThisSystem",
        [](test::PrintFixture &f) {
            // A drive-letter path cannot be used here and is refused with its own message.
            static_cast<PrintFailures &>(f).section(ListaPrentari, { { "Port", "C:\\temp\\prentun.txt" } });
        },
        "slóð á Windows-drif" },
};

INSTANTIATE_TEST_SUITE_P(Settings, PrintFailures, ::testing::ValuesIn(kFailures),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// /dev/full opens, but the bytes only reach it when the job closes, so the write fails at
// prentloka. The message names the full disk and the engine ends idle.
TEST_F(PrintEngine, FullDiskEndsTheJobWithTheCauseAndKeepsNothingHalfWritten)
{
    section(ListaPrentari, { { "Port", "/dev/full" } });
    ASSERT_TRUE(engine.prentopna(ListaPrentari));
    engine.prentlina(QStringLiteral("lína"));
    EXPECT_FALSE(engine.prentloka());
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_TRUE(prompts.last().contains(QStringLiteral("Diskurinn er fullur"))) << prompts.last().toStdString();
    EXPECT_FALSE(engine.running());
}

TEST_F(PrintEngine, FailedDeliveryOfAFileKeepsTheOldFile)
{
    CapturingPrintTargets capture;
    const QString failure = QStringLiteral("Ekki tókst að skrifa skrána „p.prn“: Diskurinn er fullur.");
    capture.failNextDelivery = failure;
    section(ListaPrentari, { { "Port", "p.prn" } });
    ASSERT_TRUE(engine.prentopna(ListaPrentari));
    engine.prentlina(QStringLiteral("lína"));
    EXPECT_FALSE(engine.prentloka());
    EXPECT_EQ(prompts.last(), failure);
    EXPECT_TRUE(capture.deliveries.isEmpty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("p.prn"))));
}

// "15cpi" is not a STAR (set 1) control. Asking for it twice gives one warning, shown after the
// job, that names both the control and the set. The line still prints.
TEST_F(PrintEngine, UnknownControlIsNamedAfterTheJobAndTheRestIsPrinted)
{
    section(ListaPrentari, { { "Port", "p.prn" }, { "Stýring", "1" } });
    ASSERT_TRUE(engine.prentopna(ListaPrentari));
    engine.prentstyring(QStringLiteral("15cpi"));
    engine.prentstyring(QStringLiteral("15cpi"));
    engine.prentlina(QStringLiteral("a"));
    ASSERT_TRUE(engine.prentloka());
    EXPECT_EQ(read(path(QStringLiteral("p.prn"))), QByteArray("a\r\n"));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].kind, QStringLiteral("warning"));
    EXPECT_TRUE(prompts.last().contains(QStringLiteral("„15cpi“"))) << prompts.last().toStdString();
    EXPECT_TRUE(prompts.last().contains(QStringLiteral("STAR")));
}

// Opening again while a job runs drops the first job's bytes. Only "ný" is delivered, with ý as
// the byte 0xFD. After close, printing a line fails.
TEST_F(PrintEngine, AbandonedJobIsThrownAwayWhenTheNextOpens)
{
    CapturingPrintTargets capture;
    section(ListaPrentari, { { "Port", "p.prn" } });
    ASSERT_TRUE(engine.prentopna(ListaPrentari));
    engine.prentlina(QStringLiteral("gleymd"));
    ASSERT_TRUE(engine.prentopna(ListaPrentari));
    engine.prentlina(QStringLiteral("ný"));
    ASSERT_TRUE(engine.prentloka());
    ASSERT_EQ(capture.deliveries.size(), 1);
    EXPECT_EQ(capture.deliveries[0].bytes, QByteArray("n\xfd\r\n"));
    EXPECT_FALSE(engine.prentlina(QStringLiteral("eftir lok")));
}

} // namespace
