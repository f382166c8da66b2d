// The print windows offscreen: the preview with its pages, keys, zoom, printing and PDF; the
// print dialog's panels and buttons; the progress window's stop button in the middle of a job.
#include "printfixture.h"

#include "foundation/dates.h"
#include "printing/listprint.h"
#include "printing/printcapture.h"
#include "printing/ui/printhost.h"
#include "printing/ui/systemprinttargets.h"
#include "printing/ui/tpprogrform.h"
#include "printing/ui/tprentform.h"
#include "printing/ui/tpreviewf.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace glimra;

namespace {

// Each test runs against the shared engine ritvel(). SetUp swaps in the fixture's environment and
// resources, and TearDown abandons any job left open and restores the engine's saved environment,
// so no test sees another's state.
class PrintWindows : public test::PrintFixture {
protected:
    void SetUp() override
    {
        test::PrintFixture::SetUp();
        // The engine is global, so its own environment is saved here and put back in TearDown.
        saved = ritvel().environment();
        ritvel().setEnvironment(engine.environment());
        // Resources are read from the source tree, so the tests do not depend on an installed
        // program folder.
        ritvel().prentinit(QDir(test::sourceDir()).filePath(QStringLiteral("resources/program/resources")));
        // Three sections are set up: screen printing; the list printer writing to listi.prn with
        // an indent of 2, which the last test expects as two spaces before each row; and file
        // printing into Temp.
        section(SkjaPrentun, { { "Stýring", "4" }, { "Font", "DejaVu Sans Mono" }, { "Size", "10" } });
        section(ListaPrentari, { { "Port", "listi.prn" }, { "Stýring", "0" }, { "Inndrag", "2" } });
        section(SkraPrentun, { { "Port", "Temp\\prentun.txt" } });
    }
    void TearDown() override
    {
        // The job is abandoned before the environment is restored, so a job left open by a failed
        // ASSERT does not outlive the test.
        ritvel().prenthaetta();
        ritvel().setEnvironment(saved);
    }

    // Records a failure that names the missing object, then still returns null.
    template <typename T>
    T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    // Saves a screenshot into test-output next to the test program; whether the save succeeded is
    // not checked.
    static void grab(QWidget *w, const QString &name)
    {
        const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("test-output"));
        QDir().mkpath(folder);
        w->grab().save(QDir(folder).filePath(name));
    }
    // A list of pages as a list report lays them out: a heading of four lines and rows.
    static QList<QStringList> listPages(int pages, int rowsPerPage)
    {
        QList<QStringList> out;
        int row = 0;
        // Row numbers run on across pages. With listPages(3, 60), page 2 holds rows 60 to 119 with
        // codes 160 to 219, and each page has 4 + rowsPerPage lines, matching headingLines = 4.
        for (int p = 1; p <= pages; ++p) {
            QStringList lines { QStringLiteral("Tannlæknastofan - Aðgerðaskrá      síða %1").arg(p),
                QStringLiteral("Aðgerð      Lýsing"), QString(), QString(80, QLatin1Char('-')) };
            for (int i = 0; i < rowsPerPage; ++i, ++row)
                lines << QStringLiteral("%1  Skoðun og þrif, ný lína %2").arg(100 + row, -10).arg(row);
            out << lines;
        }
        return out;
    }

    PrintEnvironment saved;
};

TEST_F(PrintWindows, PreviewShowsThePagesAndIsDrivenByKeys)
{
    // One printer that is also the default, so the preview's printer box starts on it. Every
    // document sent to a target is recorded in deliveries.
    CapturingPrintTargets capture;
    capture.printers.insert(QStringLiteral("Stofuprentari"), PageMetrics {});
    capture.defaultPrinterName = QStringLiteral("Stofuprentari");
    // The next save dialog is answered with Prent/forskodun; the PDF button gets this path with
    // .pdf added.
    test::PresetFileDialogs dialogs;
    dialogs.next(path(QStringLiteral("Prent/forskodun")));

    ASSERT_TRUE(ritvel().prentopna(SkjaPrentun));
    ListPrintOptions options;
    options.title = QStringLiteral("Útprentun á aðgerðaskrá");
    options.headingLines = 4;
    // The screen job becomes delivery 0; its document is then opened in a preview of the test's
    // own.
    ASSERT_TRUE(prentaSidur(ritvel(), listPages(3, 60), options));
    ASSERT_TRUE(capture.last());
    auto doc = capture.last()->document;

    TPreviewF preview;
    preview.opna(doc);
    EXPECT_TRUE(preview.isVisible());
    auto *pageLabel = child<QLabel>(&preview, "L_sida");
    auto *sheet = child<QLabel>(&preview, "Sheet");
    EXPECT_EQ(pageLabel->text(), QStringLiteral("síða 1/3  "));
    EXPECT_EQ(child<QLabel>(&preview, "L_titill")->text(), QStringLiteral("  Útprentun á aðgerðaskrá"));
    // On the first page, back is disabled; on the last page, forward is disabled.
    EXPECT_FALSE(child<QPushButton>(&preview, "B_fyrri")->isEnabled());
    // At zoom 1.0 the sheet is 850x1123. At 1.25 it is 1063x1404, since 850*1.25 = 1062.5 and
    // 1123*1.25 = 1403.75 round up.
    EXPECT_EQ(sheet->pixmap().size(), QSize(850, 1123));
    grab(&preview, QStringLiteral("preview-page1.png"));

    QTest::keyClick(&preview, Qt::Key_PageDown);
    EXPECT_EQ(pageLabel->text(), QStringLiteral("síða 2/3  "));
    QTest::mouseClick(child<QPushButton>(&preview, "B_afram"), Qt::LeftButton);
    EXPECT_EQ(pageLabel->text(), QStringLiteral("síða 3/3  "));
    EXPECT_FALSE(child<QPushButton>(&preview, "B_afram")->isEnabled());
    QTest::keyClick(&preview, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(preview.page(), 1);
    QTest::keyClick(&preview, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.25);
    EXPECT_EQ(sheet->pixmap().size(), QSize(1063, 1404));
    // Two steps down from 1.25 go through 1.0 and end at 0.8.
    QTest::keyClick(&preview, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&preview, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(preview.zoom(), 0.8);

    // Printing from the preview sends the same pages to the chosen printer; PDF asks for a file.
    EXPECT_EQ(child<QComboBox>(&preview, "CB_prentari")->currentText(), QStringLiteral("Stofuprentari"));
    // Ctrl+P sends all three pages to the selected printer as delivery 1.
    QTest::keyClick(&preview, Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(capture.deliveries.size(), 2);
    EXPECT_EQ(capture.deliveries[1].kind, CapturingPrintTargets::Delivery::Kind::Printer);
    EXPECT_EQ(capture.deliveries[1].document->pageCount(), 3);
    QTest::mouseClick(child<QPushButton>(&preview, "B_pdf"), Qt::LeftButton);
    ASSERT_EQ(capture.deliveries.size(), 3);
    EXPECT_EQ(capture.deliveries[2].printerOrPath, path(QStringLiteral("Prent/forskodun.pdf")));

    // Esc closes the window and lets the pages go.
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
    // Closing also drops the preview's reference to the document.
    EXPECT_EQ(preview.document(), nullptr);
    // No message box appeared during the test; if one did, its text is printed with the failure.
    EXPECT_TRUE(prompts.shown().empty()) << prompts.last().toStdString();
}

// Printed from a dialog that holds the program, the preview comes above it and takes the input.
TEST_F(PrintWindows, PreviewFromAModalDialogTakesTheInput)
{
    // A single empty page is enough, because only modality is checked.
    auto doc = std::make_shared<PrintedDocument>();
    doc->pages << PrintedPage();
    QDialog holder;
    holder.setWindowModality(Qt::ApplicationModal);
    holder.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &holder);
    TPreviewF preview;
    preview.opna(doc);
    // While another application-modal window is active, the preview takes application modality
    // itself, so it gets the input above the holder.
    EXPECT_EQ(preview.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), &preview);
    preview.reject();
    holder.hide();
    // With the holder hidden, opening again gives a non-modal preview, so modality is decided
    // again on each opna.
    preview.opna(doc);
    EXPECT_EQ(preview.windowModality(), Qt::NonModal);
    preview.reject();
}

TEST_F(PrintWindows, ScreenJobOpensThePreviewOfTheSystemTargets)
{
    // The real system targets, with no parent, so the preview they create is deleted by their
    // destructor.
    SystemPrintTargets system;
    // The previous targets are kept and put back at the end, so later tests get them again.
    PrintTargets *previous = setPrintTargets(&system);
    ASSERT_TRUE(ritvel().prentopna(SkjaPrentun));
    ritvel().prenttitill(QStringLiteral("Listi"));
    for (int p = 0; p < 2; ++p) {
        ritvel().prentsida();
        ritvel().prentlina(QStringLiteral("Síða %1").arg(p + 1));
        ritvel().prentsidulok();
    }
    // Closing a screen job hands its pages to showOnScreen, which opens the targets' preview.
    EXPECT_TRUE(ritvel().prentloka());
    ASSERT_TRUE(system.preview());
    EXPECT_TRUE(system.preview()->isVisible());
    // Two pairs of prentsida and prentsidulok give two pages.
    EXPECT_EQ(system.preview()->pages(), 2);
    system.preview()->reject();
    setPrintTargets(previous);
}

TEST_F(PrintWindows, DialogShowsThePanelsItsFlagsAskFor)
{
    practitioners[0].Nafn = QStringLiteral("Anna Jónsdóttir");
    practitioners[2].Nafn = QStringLiteral("Þór Ólafsson");
    TPrentForm form;
    // With flags 5, the test expects the date panel, the practitioner panel and the patient status
    // box, and no patient type group, field list or labels panel.
    form.prepare(5, QStringLiteral("Innköllunarlisti"), QStringLiteral("innkallaðir"), 0, 0);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Útprentun"));
    EXPECT_EQ(child<QLabel>(&form, "L_titill")->text(), QStringLiteral("Innköllunarlisti"));
    EXPECT_EQ(child<QLabel>(&form, "L_mess2")->text(), QStringLiteral("innkallaðir"));
    EXPECT_TRUE(child<QWidget>(&form, "P_dates")->isVisible());
    EXPECT_FALSE(child<QGroupBox>(&form, "pattypegroup")->isVisible());
    EXPECT_TRUE(child<QWidget>(&form, "P_laeknir")->isVisible());
    EXPECT_FALSE(child<QWidget>(&form, "P_fields")->isVisible());
    EXPECT_FALSE(child<QWidget>(&form, "P_limmidar")->isVisible());
    EXPECT_TRUE(child<QComboBox>(&form, "CB_patstat")->isVisible());
    auto *box = child<QComboBox>(&form, "CB_laeknir");
    // The box starts at index 0, where laeknir() is 0. Choosing index 2, labelled with number 3,
    // makes it 3.
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(2), QStringLiteral("3: Þór Ólafsson"));
    EXPECT_EQ(form.laeknir(), 0);
    box->setCurrentIndex(2);
    EXPECT_EQ(form.laeknir(), 3);
    grab(&form, QStringLiteral("printdialog-flags5.png"));

    // prepare on the same form replaces the panels shown for flags 5.
    form.prepare(8 | 2, QStringLiteral("Listi"), QString(), 0, 0);
    // Names are separated by semicolons. A leading '+' checks a box and is removed from its label,
    // and boxes beyond the third name stay hidden.
    form.SetFields(QStringLiteral("Heimili;+Sími;Kennitala"));
    EXPECT_TRUE(child<QCheckBox>(&form, "CheckBox2")->isChecked());
    EXPECT_EQ(child<QCheckBox>(&form, "CheckBox2")->text(), QStringLiteral("Sími"));
    EXPECT_FALSE(child<QCheckBox>(&form, "CheckBox4")->isVisible());
    // getField counts from 1: field 2 is "Sími", the only checked one, and field 4 does not exist.
    EXPECT_FALSE(form.getField(1));
    EXPECT_TRUE(form.getField(2));
    EXPECT_FALSE(form.getField(4));
    EXPECT_EQ(form.patientType(), 0);
}

TEST_F(PrintWindows, DialogButtonsOpenTheJobOnTheirTarget)
{
    CapturingPrintTargets capture;
    test::PresetFileDialogs dialogs;
    // Each button is paired with the job kind and the document section it should open.
    struct Case {
        const char *button;
        PrintKind kind;
        int doc;
    } cases[] = { { "B_prenta", PrintKind::TextPrinter, ListaPrentari }, { "B_skja", PrintKind::Screen, SkjaPrentun },
        { "B_skra", PrintKind::File, SkraPrentun }, { "B_pdf", PrintKind::Pdf, ListaPrentari } };
    for (const Case &c : cases) {
        // The answer is queued in every round; only the PDF round reads it, getting the path with
        // .pdf added.
        dialogs.next(path(QStringLiteral("Prent/listi")));
        TPrentForm form;
        // The last argument fills the start date "fra": day 5, month 1 of 2024 shows as "5 Jan
        // 2024".
        form.prepare(1, QStringLiteral("Listi"), QString(), 0, Day_make(5, 1, 2024));
        form.show();
        EXPECT_EQ(child<QLineEdit>(&form, "fra")->text(), QStringLiteral("5 Jan 2024"));
        QTest::mouseClick(child<QPushButton>(&form, c.button), Qt::LeftButton);
        // A button that opened its job closes the dialog and leaves the job running for the caller
        // to print on.
        EXPECT_EQ(form.outcome(), TPrentForm::Printed) << c.button;
        EXPECT_FALSE(form.isVisible()) << c.button;
        EXPECT_TRUE(ritvel().running()) << c.button;
        EXPECT_EQ(ritvel().job().kind, c.kind) << c.button;
        EXPECT_EQ(ritvel().job().setup.section, documentSectionName(c.doc)) << c.button;
        if (c.kind == PrintKind::Pdf) {
            EXPECT_EQ(ritvel().job().pdfPath, path(QStringLiteral("Prent/listi.pdf")));
        }
        // The job is abandoned, so the next round opens a fresh one.
        ritvel().prenthaetta();
    }
    EXPECT_TRUE(prompts.shown().empty()) << prompts.last().toStdString();
}

TEST_F(PrintWindows, DialogStaysOpenWhenTheJobCannotOpenOrADateIsWrong)
{
    CapturingPrintTargets capture;
    // No printer has this name, because the capture holds no printers, so the list printer job
    // cannot open.
    section(ListaPrentari, { { "Port", "Epson í móttöku" }, { "Stýring", "0" } });
    TPrentForm form;
    form.prepare(1, QStringLiteral("Listi"), QString(), 0, 0);
    form.show();
    // Enter presses "Prenta", the default button.
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.outcome(), TPrentForm::Cancelled);
    EXPECT_TRUE(prompts.last().contains(QStringLiteral("Epson í móttöku")));
    // An impossible date is refused before any job opens; that is the second message.
    child<QLineEdit>(&form, "til")->setText(QStringLiteral("31 Feb 2024"));
    QTest::mouseClick(child<QPushButton>(&form, "B_skja"), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(ritvel().running());
    EXPECT_EQ(prompts.shown().size(), 2u);
    // 2024 is a leap year, so this date is accepted; the screen job opens and til() returns the
    // text as typed.
    child<QLineEdit>(&form, "til")->setText(QStringLiteral("29 Feb 2024"));
    QTest::mouseClick(child<QPushButton>(&form, "B_skja"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.til(), QStringLiteral("29 Feb 2024"));
    // "Límmiðar" opens nothing; Escape cancels.
    TPrentForm labels;
    labels.prepare(32, QStringLiteral("Límmiðar"), QString(), 0, 0);
    labels.show();
    // The screen job opened above is abandoned, so the running check below starts from no job.
    ritvel().prenthaetta();
    QTest::mouseClick(child<QPushButton>(&labels, "B_limmidar"), Qt::LeftButton);
    // The labels button only reports LabelsRequested; it opens no job.
    EXPECT_EQ(labels.outcome(), TPrentForm::LabelsRequested);
    EXPECT_FALSE(ritvel().running());
    TPrentForm cancel;
    cancel.prepare(0, QStringLiteral("Listi"), QString(), 0, 0);
    cancel.show();
    // Escape closes with outcome Cancelled.
    QTest::keyClick(&cancel, Qt::Key_Escape);
    EXPECT_EQ(cancel.outcome(), TPrentForm::Cancelled);
    EXPECT_FALSE(cancel.isVisible());
}

// A long report stopped from the progress window: the job ends within half a second of the
// press and leaves no file, whole or half.
TEST_F(PrintWindows, StopButtonEndsALongJobWithNothingWritten)
{
    // The progress window is installed as the engine's progress sink and taken out again at the
    // end.
    TPProgrForm progress;
    PrintProgress *previous = setPrintProgress(&progress);
    // A file name of this test's own, so Temp can be checked for it by name.
    section(SkraPrentun, { { "Port", "Temp\\langt.txt" } });
    ASSERT_TRUE(ritvel().prentopna(SkraPrentun));
    progress.opnamaeli(QStringLiteral("Langur listi"));
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Langur listi"));
    progress.echo_AB(QStringLiteral("Er að prenta"), QStringLiteral("Listi"));

    QElapsedTimer clock;
    clock.start();
    qint64 pressedAt = -1;
    // The loop never returns to the event loop, so this timer fires only while messages are run
    // from inside prentlina.
    QTimer::singleShot(300, &progress, [&] {
        pressedAt = clock.elapsed();
        QTest::mouseClick(progress.findChild<QPushButton *>(QStringLiteral("B_stop")), Qt::LeftButton);
    });
    int written = 0;
    // The report tests nothing itself: the engine stops the job.
    for (int i = 0; i < 100000; ++i) {
        if (!ritvel().prentlina(QStringLiteral("Lína %1 með Þ og ð").arg(i)))
            break;
        ++written;
        QThread::usleep(200);
    }
    const qint64 stoppedAt = clock.elapsed();
    // Closing a stopped job reports failure, and the Temp check below shows no file was kept.
    EXPECT_FALSE(ritvel().prentloka());
    progress.loka();
    ASSERT_GE(pressedAt, 0);
    EXPECT_LT(stoppedAt - pressedAt, 500);
    EXPECT_LT(written, 100000);
    EXPECT_TRUE(progress.stopped());
    EXPECT_TRUE(filesIn(QStringLiteral("Temp")).isEmpty()) << filesIn(QStringLiteral("Temp")).join(u',').toStdString();
    EXPECT_TRUE(prompts.shown().empty());

    // The next job is not stopped by the flag the last one left.
    ASSERT_TRUE(ritvel().prentopna(SkraPrentun));
    ritvel().prentlina(QStringLiteral("ný"));
    EXPECT_TRUE(ritvel().prentloka());
    EXPECT_EQ(filesIn(QStringLiteral("Temp")), QStringList(QStringLiteral("langt.txt")));
    setPrintProgress(previous);
}

TEST_F(PrintWindows, ListReportStoppedBetweenRowsLeavesThePrinterUntouched)
{
    CapturingPrintTargets capture;
    TPProgrForm progress;
    PrintProgress *previous = setPrintProgress(&progress);
    ASSERT_TRUE(ritvel().prentopna(ListaPrentari));
    // The stop comes from the first messages run inside prentaSidur, before anything reaches the
    // printer.
    QTimer::singleShot(0, &progress, [&] { progress.stop(); });
    ListPrintOptions options;
    options.title = QStringLiteral("Listi");
    options.headingLines = 4;
    // The report has 200 pages of 64 lines. The stopped report returns false, hides the progress
    // window and delivers nothing.
    EXPECT_FALSE(prentaSidur(ritvel(), listPages(200, 60), options));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(capture.deliveries.isEmpty());
    setPrintProgress(previous);
}

TEST_F(PrintWindows, ListWithTheDialogPrintsEveryPageWithTheIndent)
{
    CapturingPrintTargets capture;
    // The dialog is local to printListWithDialog and runs modally, so this timer, firing inside
    // its event loop, presses "Prenta" on whichever print dialog is visible.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TPrentForm *>(w); form && form->isVisible())
                QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("B_prenta")), Qt::LeftButton);
    });
    ListPrintOptions options;
    options.title = QStringLiteral("Útprentun á aðgerðaskrá");
    options.headingLines = 4;
    ASSERT_TRUE(printListWithDialog(nullptr, listPages(2, 3), options));
    ASSERT_TRUE(capture.last());
    const QByteArray bytes = capture.last()->bytes;
    // The raw bytes begin and end with fixed sequences, and a form feed ends each of the two
    // pages.
    EXPECT_TRUE(bytes.startsWith("\x1b\x4d"));
    EXPECT_TRUE(bytes.endsWith("\x0c\x1b\x50"));
    EXPECT_EQ(bytes.count('\f'), 2);
    // The list section's indent of two before every line; the letters in the printer's set.
    const QByteArray row = QByteArray("\r\n  100") + QByteArray(9, ' ') + QByteArray("Sko\xf0un og \xfe");
    // On failure, the first 300 bytes are printed in hex.
    EXPECT_TRUE(bytes.contains(row)) << bytes.left(300).toHex(' ').toStdString();
}

} // namespace
