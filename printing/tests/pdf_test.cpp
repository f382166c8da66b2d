// A multi-page job saved as PDF, read back with a PDF reader (poppler's pdfinfo, pdftotext,
// pdffonts): the page count, the Icelandic letters in the text, the fonts embedded.
#include "printfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace glimra;

namespace {

using PrintPdf = test::PrintFixture;

// run gives the program's standard output, or an empty string if it runs past 30 seconds or exits
// nonzero. A failing tool therefore shows up as failed contains checks rather than a hang.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PrintPdf, MultiPageListIsReadBackWithItsIcelandicLetters)
{
    // A missing reader fails the test instead of skipping it, so the PDF checks are never silently
    // left out.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_FAIL() << "pdftotext (poppler-utils) is missing: run scripts/setup.sh";
    section(ListaPrentari, { { "Prentari", "1" }, { "YOffset", "2" } });
    // An empty Port with control set 2 is used here for a drawn job written to a PDF.
    printer(1, { { "Port", "" }, { "Stýring", "2" }, { "Font", "DejaVu Sans Mono" }, { "Size", "10" } });
    const QString pdf = path(QStringLiteral("Prent/Sjúklingalisti.pdf"));
    ASSERT_TRUE(engine.prentopnaPdf(ListaPrentari, pdf)) << engine.lastError().toStdString();
    engine.prenttitill(QStringLiteral("Sjúklingalisti"));
    // Five lines are left for the offset and title line. perPage must stay above 40 for the
    // three-page count to mean anything.
    const int perPage = engine.linesPerPage() - 5;
    ASSERT_GT(perPage, 40);
    // Two full pages of rows plus 10 more puts the last 10 rows on a third page.
    const int rows = perPage * 2 + 10; // three pages
    int row = 0;
    for (int page = 1; row < rows; ++page) {
        engine.prentsida();
        engine.prentlinur(engine.YOffset());
        engine.prentlina(QStringLiteral("Sjúklingalisti%1síða %2").arg(QString(40, QLatin1Char(' '))).arg(page));
        for (int i = 0; i < perPage && row < rows; ++i, ++row)
            engine.prentlina(
                QStringLiteral("%1  Þórður Ægir Öfjörð Ýmisson  ð á é í ó ú ý þ æ ö  1.500 kr.").arg(row + 1, 4));
        engine.prentsidulok();
    }
    ASSERT_TRUE(engine.prentloka()) << engine.lastError().toStdString();
    EXPECT_TRUE(prompts.shown().empty()) << prompts.last().toStdString();
    EXPECT_EQ(filesIn(QStringLiteral("Prent")), QStringList(QStringLiteral("Sjúklingalisti.pdf")));

    const QString info = run(QStringLiteral("pdfinfo"), { pdf });
    // \b keeps, for example, "Pages: 30" from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Sjúklingalisti"))) << info.toStdString();
    // The reader's spacing between words is its own guess: compare the words.
    const QString text
        = run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") }).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("1 Þórður Ægir Öfjörð Ýmisson ð á é í ó ú ý þ æ ö 1.500 kr. 2 Þórður")))
        << text.left(600).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("síða 3")));
    // Each row's name appears exactly once, so no row was lost or repeated across pages.
    EXPECT_EQ(text.count(QStringLiteral("Þórður")), rows);
    // pdffonts: every font embedded ("emb" column "yes").
    const QString fonts = run(QStringLiteral("pdffonts"), { pdf });
    // The first two lines of pdffonts output are its header and dashed rule.
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty()) << fonts.toStdString();
    // After the font columns come emb, sub, uni, object and generation. emb must be "yes" on every
    // line.
    for (const QString &line : lines)
        EXPECT_TRUE(
            line.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"))))
            << line.toStdString();
}

// A missing folder is refused by prentopnaPdf itself, before any page is drawn.
TEST_F(PrintPdf, PdfInAMissingFolderIsRefusedAtOpen)
{
    section(ListaPrentari, { { "Port", "p.prn" } });
    EXPECT_FALSE(engine.prentopnaPdf(ListaPrentari, path(QStringLiteral("vantar/skjal.pdf"))));
    EXPECT_TRUE(prompts.last().startsWith(QStringLiteral("Mappan"))) << prompts.last().toStdString();
}

} // namespace
