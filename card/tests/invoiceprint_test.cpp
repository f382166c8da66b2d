// The invoice documents and the card listing through the print engine: the exact bytes of the text
// printer (pitch and paper-length controls, the character set) against golden files for a table of
// runs, forms and settings; the page targets and PDF read back; the edge cases of the layout.
//
// GLIMRA_UPDATE_GOLDEN=1 writes the golden files anew (look at the difference before committing).
#include "card/invoiceprint.h"
#include "foundation/dates.h"
#include "printing/printcapture.h"
#include "printing/tests/printfixture.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

using namespace glimra;

namespace {

// Day number the tests treat as today; each line's date is derived from it.
const int kToday = 46371; // a Tuesday

// Builds a marked card line for patient 7: kind, practitioner, tooth and surfaces are packed into
// flags at their shifts, quantity and percent go into flagsb through makeFlagsb.
RecLine line(int num, int kind, const QString &number, const QString &text, qint32 rsum, int qty = 1, int percent = 0,
    int tooth = 255, quint8 surfaces = 0, int practitioner = 1)
{
    RecLine l;
    // Matches the patient number the listing tests pass to Kort::load.
    l.punique = 7;
    l.num = num;
    l.rdate = kToday - 30 + num;
    l.number = number;
    l.text = text;
    l.rsum = rsum;
    l.flags = withPractitioner(quint32(kind) << kortflags::kindShift, practitioner, 3)
        | (quint32(tooth) << kortflags::toothShift) | (quint32(surfaces) << kortflags::surfacesShift);
    l.flagsb = makeFlagsb(qty, percent);
    // Every line starts marked; the listing tests clear the marks themselves.
    l.marked = true;
    return l;
}

// An ordinary visit: two procedures (one with a 15 % surcharge), dental-technician work, a cost item
// and a payment by card.
std::vector<RecLine> visit()
{
    // Procedures and costs sum to 4500 + 13800 + 52000 + 1200 = 71500 against a payment of 20000,
    // leaving 51500, the debt input() gives and the balance the card listing prints.
    return { line(1, LinaAdgerd, QStringLiteral("101"), QStringLiteral("Skoðun og greining"), 4500, 1, 0, 255),
        line(2, LinaAdgerd, QStringLiteral("213"), QStringLiteral("Plastfylling, þrír fletir"), 13800, 2, 15, 3, 0x23),
        line(3, LinaTannsmidi, QStringLiteral("901"), QStringLiteral("Króna, tannsmiður"), 52000),
        line(4, LinaKostnadur, QStringLiteral("950"), QStringLiteral("Efniskostnaður"), 1200),
        line(5, LinaGreidsla, QStringLiteral("KRD"), QStringLiteral("Innborgun"), 20000, 0) };
}

// 20 procedures: two pages on form 3.
std::vector<RecLine> twentyLines()
{
    // Numbers run "101" to "120" through two-digit zero padding (i = 5 gives "105"), so input()'s
    // insurer mapping prefixes each with "S"; sums run 1000 to 20000, and lines whose number is a
    // multiple of 3 get surfaces 0x03 instead of 0x20.
    std::vector<RecLine> out;
    for (int i = 1; i <= 20; ++i)
        out.push_back(line(i, LinaAdgerd, QStringLiteral("1%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("Aðgerð númer %1").arg(i), 1000 * i, 1, 0, i % 8, quint8(i % 3 ? 0x20 : 0x03)));
    return out;
}

// A child's visit on the insurer's children's tariff, with the specialist (practitioner 2): a
// discount, the insurer's share paid as a payment line of fee class 1 and the rest paid in cash.
std::vector<RecLine> childVisit()
{
    // 6900 + 11500 = 18400, the discount is 10 % of that, −1840, and the two payments 13800 + 2760
    // = 16560 cover the rest.
    const quint32 child = 3u << kortflags::feeClassShift;
    std::vector<RecLine> out
        = { line(1, LinaAdgerd, QStringLiteral("102"), QStringLiteral("Skoðun barns"), 6900, 1, 15, 255, 0, 2),
              line(2, LinaAdgerd, QStringLiteral("602"), QStringLiteral("Skorufylla"), 11500, 2, 15, 30, 0x02, 2),
              line(3, LinaAdgerd, QString(), QStringLiteral("Afsláttur 10% af 18400"), -1840, 0, 0, 255, 0, 2),
              line(4, LinaGreidsla, QStringLiteral("SÍ"), QStringLiteral("Greiðsla SÍ"), 13800, 0, 0, 255, 0, 2),
              line(5, LinaGreidsla, QStringLiteral("PEN"), QStringLiteral("Innborgun"), 2760, 0, 0, 255, 0, 2) };
    for (RecLine &l : out)
        l.flags |= child;
    // After every line got class 3, only the insurer's payment line at index 3 is set back to
    // class 1; clearing the mask first keeps the two classes' bits from mixing.
    out[3].flags = (out[3].flags & ~kortflags::feeClassMask) | (1u << kortflags::feeClassShift);
    return out;
}

// Plans the run from a summary of one marked line, also counted as posted for a reprint; a credit
// note is always planned from a posted line. The number is kept only when the plan takes one,
// otherwise −1.
InvoiceRunDone doneOf(InvoiceRun run, bool reprint, int number)
{
    InvoiceRunDone d;
    MarkedSummary m;
    m.count[0] = 1;
    if (reprint)
        m.posted[0] = 1;
    d.plan = planInvoiceRun(run, m);
    if (run == InvoiceRun::Kreditnota)
        d.plan = planInvoiceRun(run, [] {
            MarkedSummary p;
            p.count[0] = p.posted[0] = 1;
            return p;
        }());
    d.number = d.plan.takesNumber ? number : -1;
    return d;
}

struct Card {
    const char *name;
    std::vector<RecLine> (*lines)();
};

// One golden file: the run, the layout keys Form, Forprent, SérÁlagSumma, Inndrag and Eintök,
// whether it is a reprint, which card, and the sending's document number.
struct GoldenCase {
    const char *name;
    InvoiceRun run;
    int form;
    bool forprent;
    bool serAlagSumma;
    int inndrag;
    int eintok;
    bool reprint;
    int card; // 0 visit, 1 twenty lines, 2 a child's visit
    const char *siDocument; // the insurer's document number left by a sending ("" none)
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.name; }

// Each row's name is both its test name and its golden file, card/tests/golden/<name>.prn.
const GoldenCase kGolden[] = {
    { "eiginn_form0", InvoiceRun::Eiginn, 0, false, false, 0, 1, false, 0, "" },
    { "eiginn_form0_si", InvoiceRun::Eiginn, 0, false, false, 2, 1, false, 0, "SI-2026-000123" },
    { "eiginn_form1_seralag", InvoiceRun::Eiginn, 1, false, true, 0, 1, false, 0, "" },
    { "eiginn_form2_forprent", InvoiceRun::Eiginn, 2, true, false, 0, 1, false, 0, "" },
    { "eiginn_form3_20linur", InvoiceRun::Eiginn, 3, false, false, 3, 1, false, 1, "" },
    { "eiginn_form3_si", InvoiceRun::Eiginn, 3, false, true, 0, 1, false, 0, "88123" },
    { "sundurlidun_form0", InvoiceRun::Sundurlidun, 0, false, false, 0, 1, false, 0, "" },
    { "sundurlidun_form2_eintok2", InvoiceRun::Sundurlidun, 2, false, false, 0, 2, false, 0, "" },
    { "sundurlidun_form3", InvoiceRun::Sundurlidun, 3, false, false, 0, 1, false, 0, "" },
    { "kreditnota_form0", InvoiceRun::Kreditnota, 0, false, false, 0, 1, false, 0, "" },
    { "kreditnota_form1", InvoiceRun::Kreditnota, 1, true, false, 0, 1, false, 0, "" },
    { "kvittun_form0", InvoiceRun::Kvittun, 0, false, false, 0, 1, false, 0, "" },
    { "kvittun_form3", InvoiceRun::Kvittun, 3, false, false, 0, 1, false, 0, "" },
    { "tannsmidi_form0", InvoiceRun::Tannsmidi, 0, false, false, 0, 1, false, 0, "" },
    { "tannsmidi_form2", InvoiceRun::Tannsmidi, 2, false, false, 0, 1, false, 0, "" },
    { "endurprentun_form0", InvoiceRun::Eiginn, 0, false, false, 0, 1, true, 0, "" },
    { "barn_eiginn_form0_seralag", InvoiceRun::Eiginn, 0, false, true, 0, 1, false, 2, "" },
    { "barn_eiginn_form3_si", InvoiceRun::Eiginn, 3, false, true, 4, 1, false, 2, "SI-77" },
    { "barn_sundurlidun_form2", InvoiceRun::Sundurlidun, 2, false, false, 0, 1, false, 2, "" },
    { "barn_kvittun_form1", InvoiceRun::Kvittun, 1, false, false, 0, 1, false, 2, "" },
};

class InvoicePrint : public test::PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        // Practitioners 1 and 2 of the lines sit at index 0 and 1; childVisit and the surcharge
        // test use the second.
        practitioners[0].Nafn = QStringLiteral("Jón Jónsson");
        practitioners[0].Titill = QStringLiteral("Tannlæknir");
        practitioners[0].Kennitala = QStringLiteral("010170-2989");
        practitioners[1].Nafn = QStringLiteral("Guðrún Ýr Þórsdóttir");
        practitioners[1].Titill = QStringLiteral("Sérfræðingur í tannréttingum");
        practitioners[1].Kennitala = QStringLiteral("020280-3119");
        // OKI codes with the PC861 character set, to a file the capture keeps.
        printer(1, { { "Port", "nota.prn" }, { "Stýring", "0" }, { "Stafir", "1" } });
        // Every test starts on the plain section.
        useSection({});
    }
    // The invoice section with these layout keys on top of the printer.
    void useSection(std::initializer_list<std::pair<const char *, const char *>> keys)
    {
        ValueList &list = settings.documents[size_t(NotuPrentari)];
        // Cleared first so keys from an earlier call in the same test don't linger; the keys given
        // afterwards override the printer and offsets set here.
        list.clear();
        list.setValue(QStringLiteral("Prentari"), QStringLiteral("1"));
        list.setValue(QStringLiteral("YOffset"), QStringLiteral("1"));
        list.setValue(QStringLiteral("YPad"), QStringLiteral("2"));
        for (const auto &[k, v] : keys)
            list.setValue(QString::fromUtf8(k), QString::fromUtf8(v));
    }
    InvoiceLayout layout() const
    {
        return invoiceLayout(settings.documents[size_t(NotuPrentari)], QStringLiteral("TANNLÆKNAFÉLAG ÍSLANDS"),
            QStringLiteral("REIKNINGUR VEGNA TANNLÆKNAÞJÓNUSTU"));
    }
    // Patient, practice, debt and today are fixed, so only the run, the lines and the reprint flag
    // vary between documents.
    InvoiceInput input(InvoiceRun run, std::vector<RecLine> lines, bool reprint = false, int number = 1001) const
    {
        InvoiceInput in;
        in.run = run;
        in.done = doneOf(run, reprint, number);
        in.lines = std::move(lines);
        in.patient = { QStringLiteral("Þórdís Ösp Ægisdóttir"), QStringLiteral("121285-2239"),
            QStringLiteral("Hraunbæ 102"), QStringLiteral("110"), QStringLiteral("Reykjavík"), true };
        in.practice = { QStringLiteral("Tannlæknastofan Glæsibæ"), QStringLiteral("Álfheimum 74"),
            QStringLiteral("555 1234"), QStringLiteral("450399-2119") };
        in.practitioners = practitioners;
        in.debt = 51500;
        in.today = kToday;
        // Procedure numbers starting with 1 or 2 map to "S" plus the number, e.g. "213" to "S213";
        // others such as "901" or "KRD" map to an empty string.
        in.siNumer = [](const QString &n) {
            return n.startsWith(QLatin1Char('1')) || n.startsWith(QLatin1Char('2')) ? QStringLiteral("S") + n
                                                                                    : QString();
        };
        return in;
    }
    // The byte stream of a printout on the text printer.
    QByteArray printBytes(const InvoiceInput &in, SiPrintout &si)
    {
        // Created before printing so the delivery lands in it; with no delivery the bytes are
        // empty, which the golden test rejects.
        CapturingPrintTargets capture;
        EXPECT_TRUE(prentaReikning(engine, in, layout(), si)) << engine.lastError().toStdString();
        return capture.last() ? capture.last()->bytes : QByteArray();
    }
    // The text of a printout (through the layout alone, as lines).
    QString printText(const InvoiceInput &in)
    {
        SiPrintout si;
        // Skips the engine: the layout's ops become text with page breaks as form feeds, which the
        // page tests split on.
        return invoiceOpsText(invoiceOps(in, layout(), si));
    }
    static QString goldenPath(const QString &name)
    {
        return QDir(test::sourceDir()).filePath(QStringLiteral("card/tests/golden/") + name);
    }
};

class InvoiceGolden : public InvoicePrint, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(InvoiceGolden, TextPrinterBytesMatchTheGoldenFile)
{
    const GoldenCase &c = GetParam();
    // Kept as local byte arrays because useSection takes the values as C strings.
    const QByteArray form = QByteArray::number(c.form), inndrag = QByteArray::number(c.inndrag),
                     eintok = QByteArray::number(c.eintok);
    useSection({ { "Form", form.constData() }, { "Forprent", c.forprent ? "1" : "0" },
        { "SérÁlagSumma", c.serAlagSumma ? "1" : "0" }, { "Inndrag", inndrag.constData() },
        { "Eintök", eintok.constData() } });
    SiPrintout si;
    si.skjalnumer = QString::fromLatin1(c.siDocument);
    // With a document number the sending also left amounts; 14350 + 57150 = 71500, the visit's
    // costs.
    if (si.skjalnumer.size()) {
        si.endurgreidsla = 14350;
        si.hlutur = 57150;
    }
    // card 1 gives twenty lines, card 2 the child's visit, anything else the ordinary visit.
    const InvoiceInput in = input(c.run, c.card == 1 ? twentyLines() : c.card == 2 ? childVisit() : visit(), c.reprint);
    const QByteArray bytes = printBytes(in, si);
    ASSERT_FALSE(bytes.isEmpty());
    // The paper length for the form first, "12inch" last; the Icelandic letters in PC861.
    EXPECT_TRUE(bytes.startsWith(c.form == 2 ? QByteArray("\x1b\x43\x00\x06", 4) : QByteArray("\x1b\x43\x33")));
    EXPECT_TRUE(bytes.contains(QByteArray("\x1b\x43\x00\x0c", 4)));
    EXPECT_TRUE(bytes.contains("\x8d\xa2rd\xa1s \x99sp \x92gisd\xa2ttir")) << "Þórdís Ösp Ægisdóttir in PC861";
    // What the sending left is used once: the document number when a number was taken.
    EXPECT_TRUE(si.skjalnumer.isEmpty());
    // On form 3 the refund amount is used up as well.
    if (c.form == 3) {
        EXPECT_EQ(si.endurgreidsla, 0);
    }

    const QString file = goldenPath(QString::fromLatin1(c.name) + QStringLiteral(".prn"));
    // With the variable set the bytes are written first, so the comparison below passes and only
    // the file's difference shows what changed.
    if (qEnvironmentVariableIsSet("GLIMRA_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // A missing or empty golden file fails instead of passing.
    const QByteArray golden = read(file);
    ASSERT_FALSE(golden.isEmpty()) << "no golden file " << file.toStdString();
    EXPECT_EQ(bytes, golden) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Documents, InvoiceGolden, ::testing::ValuesIn(kGolden),
    [](const ::testing::TestParamInfo<GoldenCase> &i) { return std::string(i.param.name); });

TEST_F(InvoicePrint, TwoCopiesPrintTheWholeInvoiceTwiceWithOneNumber)
{
    useSection({ { "Eintök", "2" } });
    const QString text = printText(input(InvoiceRun::Eiginn, visit()));
    // Both copies carry the same number 1001 and the payment total; no second number is taken.
    EXPECT_EQ(text.count(QStringLiteral("Reikningur #1001")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Heildarinnborgun KRD")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("#1002")));
    // Eintök 0 counts as one copy.
    useSection({ { "Eintök", "0" } });
    EXPECT_EQ(printText(input(InvoiceRun::Eiginn, visit())).count(QStringLiteral("Reikningur #1001")), 1);
}

TEST_F(InvoicePrint, FormThreeWithTwentyLinesGivesTwoPages)
{
    useSection({ { "Form", "3" }, { "YOffset2", "4" } });
    // 20 lines split 17 on page 1 and 3 on page 2, so the text holds exactly one form feed.
    const QString text = printText(input(InvoiceRun::Eiginn, twentyLines()));
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_EQ(pages.size(), 2) << text.toStdString();
    EXPECT_EQ(pages[0].count(QStringLiteral("Framhald á næstu síðu")), 1);
    EXPECT_TRUE(pages[0].trimmed().endsWith(QStringLiteral("Framhald á næstu síðu")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("síða 1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("síða 2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Útgefandi:")));
    EXPECT_EQ(pages[0].count(QStringLiteral("Aðgerð númer")), 17);
    EXPECT_EQ(pages[1].count(QStringLiteral("Aðgerð númer")), 3);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Samtals:")));
    // The continuation page starts with YOffset + YOffset2 empty lines (twice: the new page, then the head).
    EXPECT_TRUE(pages[1].startsWith(QString(1 + 2 * (0 + 4), QLatin1Char('\n')) + QString(36, QLatin1Char(' '))))
        << pages[1].left(40).toStdString();
}

TEST_F(InvoicePrint, SpecialistSurchargeApartFromTheLinePrice)
{
    // One procedure by practitioner 2 with 15 %: 3000 plus 15 % is 3450, so the stored sum carries
    // a surcharge of 450.
    const std::vector<RecLine> lines
        = { line(1, LinaAdgerd, QStringLiteral("213"), QStringLiteral("Fylling"), 3450, 1, 15, 3, 0x20, 2) };
    ASSERT_EQ(lines[0].TRalag(), 450);
    useSection({ { "Form", "3" }, { "SérÁlagSumma", "1" } });
    QString text = printText(input(InvoiceRun::Eiginn, lines));
    // A line row: text left-justified to 32, amount right-justified to 9, then the insurer number
    // from input().
    const auto row = [](const char *amount) {
        return QStringLiteral(" Fylling").leftJustified(32) + QString::fromLatin1(amount).rightJustified(9)
            + QStringLiteral("  S213");
    };
    // With SérÁlagSumma the row shows the price without the surcharge, 3.000, and the 450 appears
    // on its own lines.
    EXPECT_TRUE(text.contains(row("3.000"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Sérfræðiálag: 450")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("Tannlæknakostnaður") + QString(32, QLatin1Char(' ')) + QStringLiteral("          3.000")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("Sérfræðiálag") + QString(38, QLatin1Char(' ')) + QStringLiteral("            450")));
    // The issuer of a line form is the lines' practitioner.
    EXPECT_TRUE(text.contains(QStringLiteral("Guðrún Ýr Þórsdóttir")));
    // Without the key the line and the dentist's total carry the surcharge.
    useSection({ { "Form", "3" } });
    text = printText(input(InvoiceRun::Eiginn, lines));
    EXPECT_TRUE(text.contains(row("3.450")));
    EXPECT_FALSE(text.contains(QStringLiteral("Sérfræðiálag")));
}

TEST_F(InvoicePrint, ReceiptListsOnlyThePayment)
{
    // A receipt over the whole visit lists only the card payment of 20.000: no cost totals, no
    // debt and no number.
    const QString text = printText(input(InvoiceRun::Kvittun, visit()));
    EXPECT_TRUE(text.contains(
        QStringLiteral("Innborgun KRD") + QString(37, QLatin1Char(' ')) + QStringLiteral("         20.000")));
    EXPECT_TRUE(text.contains(QStringLiteral("Heildarinnborgun KRD         20.000")));
    for (const char *absent : { "Tannlæknakostnaður", "Tannsmíðakostnaður", "Kostnaður ", "Skuld eftir", "#" })
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_TRUE(text.contains(QStringLiteral("greiðslukvittun")));
}

TEST_F(InvoicePrint, ReprintHasNoNumberAndNoDebtLine)
{
    // doneOf plans a reprint with the line counted as posted.
    const QString text = printText(input(InvoiceRun::Eiginn, visit(), true));
    EXPECT_TRUE(text.contains(QStringLiteral("Endurprentun reiknings")));
    EXPECT_FALSE(text.contains(QStringLiteral("#")));
    EXPECT_FALSE(text.contains(QStringLiteral("Skuld eftir")));
    // A new invoice prints the card's debt.
    EXPECT_TRUE(printText(input(InvoiceRun::Eiginn, visit()))
                    .contains(QStringLiteral("Skuld eftir þessa útskrift:         51.500")));
}

TEST_F(InvoicePrint, TechnicianInvoiceCountsOnlyTechnicianWork)
{
    // Over the whole visit, the technician run shows the technician cost total and not the
    // dentist's.
    const QString text = printText(input(InvoiceRun::Tannsmidi, visit()));
    EXPECT_TRUE(text.contains(QStringLiteral("tannsmíðareikningur")));
    EXPECT_TRUE(text.contains(QStringLiteral("Tannsmíðakostnaður")));
    EXPECT_FALSE(text.contains(QStringLiteral("Tannlæknakostnaður")));
}

TEST_F(InvoicePrint, CaptionWithTheInsurerDocumentIsPrintedWhole)
{
    SiPrintout si;
    si.skjalnumer = QStringLiteral("SI-2026-000123");
    InvoiceInput in = input(InvoiceRun::Eiginn, visit());
    // The caption is 36 characters, longer than 33, and is expected whole after 45 spaces; the
    // short "Reikningur #1001" of 16 characters gets 45 + 33 − 32 = 46 spaces.
    EXPECT_EQ(invoiceCaption(in.done, si), QStringLiteral("Reikningur #1001  SÍ #SI-2026-000123"));
    const QString text = invoiceOpsText(invoiceOps(in, layout(), si));
    EXPECT_TRUE(
        text.contains(QString(45, QLatin1Char(' ')) + QStringLiteral("Reikningur #1001  SÍ #SI-2026-000123\n")));
    // Building the ops uses up the document number, so a second printout with the same SiPrintout
    // shows none.
    EXPECT_TRUE(si.skjalnumer.isEmpty());
    // A short caption keeps its place: right-aligned in 33 − its length.
    EXPECT_TRUE(
        printText(in).contains(QString(45 + 33 - 2 * 16, QLatin1Char(' ')) + QStringLiteral("Reikningur #1001\n")));
}

TEST_F(InvoicePrint, IssuingPractitionerFallsBackToTheFirst)
{
    std::vector<RecLine> two = visit();
    // Every line of the visit has practitioner 1.
    EXPECT_EQ(issuingPractitioner(two, practitioners, 3), 1);
    two[1] = line(2, LinaAdgerd, QStringLiteral("213"), QStringLiteral("x"), 100, 1, 0, 255, 0, 2);
    // A lone line of practitioner 2 gives 2; mixed with lines of practitioner 1, the result falls
    // back to 1.
    EXPECT_EQ(issuingPractitioner({ two[1] }, practitioners, 3), 2);
    EXPECT_EQ(issuingPractitioner(two, practitioners, 3), 1); // several
    EXPECT_EQ(issuingPractitioner(
                  { line(1, 0, QStringLiteral("1"), QStringLiteral("x"), 1, 1, 0, 255, 0, 5) }, practitioners, 3),
        1); // above the highest named
    auto one = practitioners;
    // With practitioner 2 cleared, that practitioner's line falls back to 1.
    one[1] = Practitioner();
    EXPECT_EQ(issuingPractitioner({ two[1] }, one, 3), 1);
}

TEST_F(InvoicePrint, LayoutKeysReadTheirDefaultsWhenMissingOrWrong)
{
    // Form 7 is out of range and Eintök "x" is no number, so they read their defaults 0 and 1;
    // Inndrag 3 and Prompt 1 are kept, and the missing SérÁlagSumma reads false.
    useSection({ { "Form", "7" }, { "Eintök", "x" }, { "Inndrag", "3" }, { "Prompt", "1" } });
    const InvoiceLayout l = layout();
    EXPECT_EQ(l.form, 0);
    EXPECT_EQ(l.eintok, 1);
    EXPECT_EQ(l.inndrag, 3);
    EXPECT_TRUE(l.prompt);
    EXPECT_FALSE(l.serAlagSumma);
}

// Every target of the engine: the printer drawn page by page, the preview, the file section, PDF.
TEST_F(InvoicePrint, EveryTargetGetsTheDocument)
{
    struct Target {
        const char *name;
        const char *styring; // the printer's Stýring
        CapturingPrintTargets::Delivery::Kind kind;
    };
    // Stýring 2 delivers to the printer, 4 to the screen; both must draw the twenty-line form-3
    // invoice on two pages.
    const Target targets[] = { { "WIN", "2", CapturingPrintTargets::Delivery::Kind::Printer },
        { "SCR", "4", CapturingPrintTargets::Delivery::Kind::Screen } };
    for (const Target &t : targets) {
        CapturingPrintTargets capture;
        // The capture lists one printer, also as its default, which the printer section's Port
        // names.
        capture.printers.insert(QStringLiteral("Prentari A"), PageMetrics { 600, QSize(4800, 6600) });
        capture.defaultPrinterName = QStringLiteral("Prentari A");
        printer(1,
            { { "Port", "Prentari A" }, { "Stýring", t.styring }, { "Font", "DejaVu Sans Mono" }, { "Size", "10" } });
        useSection({ { "Form", "3" } });
        SiPrintout si;
        ASSERT_TRUE(prentaReikning(engine, input(InvoiceRun::Eiginn, twentyLines()), layout(), si))
            << t.name << " " << engine.lastError().toStdString();
        ASSERT_TRUE(capture.last()) << t.name;
        EXPECT_EQ(capture.last()->kind, t.kind) << t.name;
        const QStringList pages = capture.pageTexts();
        ASSERT_EQ(pages.size(), 2) << t.name;
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Framhald á næstu síðu"))) << t.name;
        EXPECT_TRUE(pages[1].contains(QStringLiteral("Dagsetning og undirskrift tannlæknis:"))) << t.name;
    }
    // The file section: the text with a line end for each page end.
    CapturingPrintTargets capture;
    section(SkraPrentun, { { "Port", "Temp\\reikningur.txt" }, { "Program", "" } });
    useSection({ { "Form", "3" } });
    SiPrintout si;
    // Opens the invoice printer directly and plays the ops on it, without going through
    // prentaReikning.
    ASSERT_TRUE(engine.prentopna(NotuPrentari, true)) << engine.lastError().toStdString();
    ASSERT_TRUE(playInvoiceOps(engine, invoiceOps(input(InvoiceRun::Eiginn, twentyLines()), layout(), si)));
    ASSERT_TRUE(capture.last());
    EXPECT_EQ(capture.last()->kind, CapturingPrintTargets::Delivery::Kind::Bytes);
    EXPECT_TRUE(capture.last()->bytes.contains("Framhald"));
    EXPECT_FALSE(capture.last()->bytes.contains('\f'));
}

// Runs a tool for at most 30 s; a timeout, a failed start or a non-zero exit give an empty string,
// so the word checks fail and print what was read.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(InvoicePrint, EachDocumentAsPdfReadsBackWithItsTexts)
{
    // Fails instead of skipping when pdftotext is missing.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_FAIL() << "pdftotext (poppler-utils) is missing: run scripts/setup.sh";
    // An empty Port with Stýring 2; each document passes its own PDF path to prentaReikning.
    printer(1, { { "Port", "" }, { "Stýring", "2" }, { "Font", "DejaVu Sans Mono" }, { "Size", "10" } });
    struct Doc {
        const char *file;
        InvoiceRun run;
        int form;
        std::vector<const char *> words;
    };
    const Doc docs[] = {
        { "eiginn.pdf", InvoiceRun::Eiginn, 0, { "Reikningur #1001", "Tannlæknakostnaður", "Þórdís Ösp Ægisdóttir" } },
        { "sundurlidun.pdf", InvoiceRun::Sundurlidun, 2, { "Reikningur #1001", "2x 213", "Heildarinnborgun KRD" } },
        { "kreditnota.pdf", InvoiceRun::Kreditnota, 3, { "KREDITNÓTA", "Kreditnóta #1001", "Útgefandi:" } },
        { "kvittun.pdf", InvoiceRun::Kvittun, 0, { "greiðslukvittun", "Innborgun KRD", "20.000" } },
        { "tannsmidi.pdf", InvoiceRun::Tannsmidi, 1, { "Króna, tannsmiður", "Tannsmíðakostnaður" } },
    };
    for (const Doc &d : docs) {
        const QByteArray form = QByteArray::number(d.form);
        useSection({ { "Form", form.constData() } });
        const QString pdf = path(QStringLiteral("Prent/") + QString::fromLatin1(d.file));
        SiPrintout si;
        ASSERT_TRUE(prentaReikning(engine, input(d.run, visit()), layout(), si, pdf))
            << d.file << " " << engine.lastError().toStdString();
        // -layout keeps the page's columns in place, and simplified() collapses runs of spaces so
        // the expected words match with single spaces.
        const QString text
            = runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") })
                  .simplified();
        for (const char *w : d.words)
            EXPECT_TRUE(text.contains(QString::fromUtf8(w))) << d.file << ": " << w << "\n" << text.toStdString();
    }
}

// ---- The listing of the whole card --------------------------------------------------------------------
TEST(CardListing, WithoutMarksEveryLineAndTheBalance)
{
    Kort k;
    std::vector<RecLine> rows = visit();
    // Without marks the listing takes every line.
    for (RecLine &r : rows)
        r.marked = false;
    k.load(7, rows, 3);
    // A page length of 65; all 5 rows fit on one page.
    const CardListing c = cardListing(k, QStringLiteral("Þórdís Ösp"), kToday, 65);
    EXPECT_EQ(c.heading, QStringLiteral("Kort sjúklings"));
    EXPECT_EQ(c.rows, 5);
    ASSERT_EQ(c.pages.size(), 1);
    const QStringList &p = c.pages[0];
    EXPECT_TRUE(p[0].startsWith(QStringLiteral("Kort sjúklings Þórdís Ösp ") + Day_text_dd_mm_yyyy(kToday)));
    EXPECT_TRUE(p[0].endsWith(QStringLiteral("    síða 1")));
    // The first line is 96 characters wide, ending in the page number.
    EXPECT_EQ(p[0].size(), 96);
    EXPECT_EQ(p[2], QString(93, QLatin1Char('-')));
    // The balance 51.500 is the 71.500 charged less the 20.000 paid, both shown on the total line
    // above it.
    EXPECT_EQ(p.last(),
        QString(67, QLatin1Char(' ')) + QStringLiteral("Staða") + QString(14, QLatin1Char(' '))
            + QStringLiteral("51.500"));
    EXPECT_TRUE(p[p.size() - 2].contains(QStringLiteral("Alls")));
    EXPECT_TRUE(p[p.size() - 2].endsWith(QStringLiteral("    71.500    20.000")));
}

TEST(CardListing, WithMarksOnlyThemAndNoBalanceOnPagesOfLengthLessFive)
{
    Kort k;
    std::vector<RecLine> rows = twentyLines();
    for (RecLine &r : rows)
        r.marked = false;
    k.load(7, rows, 3);
    for (int n = 1; n <= 12; ++n)
        k.merkjalinu(n);
    // 12 rows at 5 a page give pages of 5, 5 and 2 rows.
    const CardListing c = cardListing(k, QStringLiteral("Jón"), kToday, 10); // 5 rows a page
    EXPECT_EQ(c.heading, QStringLiteral("Merktar línur í korti sjúklings"));
    EXPECT_EQ(c.rows, 12);
    ASSERT_EQ(c.pages.size(), 3);
    // Each page is three heading lines followed by its rows.
    EXPECT_EQ(c.pages[0].size(), 3 + 5);
    EXPECT_TRUE(c.pages[2][0].endsWith(QStringLiteral("síða 3")));
    const QString all = c.pages[0].join(u'\n') + c.pages[1].join(u'\n') + c.pages[2].join(u'\n');
    EXPECT_FALSE(all.contains(QStringLiteral("Staða")));
    EXPECT_FALSE(all.contains(QStringLiteral("Aðgerð númer 13")));
    EXPECT_TRUE(all.contains(QStringLiteral("Aðgerð númer 12")));
}

} // namespace
