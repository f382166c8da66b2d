/*
 * Builds and prints invoices and card listings. invoiceOps turns the card lines, patient,
 * practitioners and layout settings into a flat list of InvoiceOp records, each a title, page
 * start or end, printer control, text line or run of blank lines. playInvoiceOps sends that list
 * to a Ritvel engine, and invoiceOpsText renders the same list as plain text. prentaReikning opens
 * the engine, takes its vertical offsets and then plays the ops. invoiceOps also clears the fields
 * of the SiPrintout it prints, so a second run does not repeat them. cardListing pages the card's
 * lines into fixed-width text pages.
 */
#include "card/invoiceprint.h"

#include "foundation/dates.h"
#include "foundation/texthelpers.h"
#include "printing/ritvel.h"
#include "settings/settingkeys.h"

namespace glimra {

const char *const kEngarLinur = "Engar línur í kortinu!";

namespace {

QString tr8(const char *s) { return QString::fromUtf8(s); }
QString pad(const QString &s, int n) { return Pad_right(s, n); }
QString right(const QString &s, int n) { return Pad_left(s, n); }
QString money(qint64 v) { return moneyText64(v); }
// A negative count gives an empty string rather than an error.
QString spaces(int n) { return QString(qMax(0, n), QLatin1Char(' ')); }

// A number key of a printer section as the key table declares it: its default when missing,
// unreadable or out of its range.
int sectionNumber(const ValueList &list, SettingKey key)
{
    // The default is parsed from the declared default text, so a missing key, an unreadable value
    // and a value outside the declared range all fall back to the same number. Example: with range
    // 0–3 and default 0, a stored "7" gives 0.
    const SettingDef &d = settingDef(key);
    qint64 def = 0;
    parseSettingNumber(QString::fromUtf8(d.def), &def);
    qint64 v = 0;
    const QString name = settingName(key);
    if (!list.contains(name) || !parseSettingNumber(list.value(name).trimmed(), &v))
        return int(def);
    if (d.rule == SettingRule::Range && (v < d.min || v > d.max))
        return int(def);
    return int(v);
}

// The line's surfaces as the line forms print them: the first "C" as "R".
QString surfacesForLineForm(const RecLine &line)
{
    // Only the first C changes: "OC" becomes "OR", and "CC" becomes "RC".
    QString s = line.fletirText();
    const int c = s.indexOf(QLatin1Char('C'));
    if (c >= 0)
        s[c] = QLatin1Char('R');
    return s;
}

// Builds the operations of a job.
class Ops {
public:
    // m_i is the left margin, indent spaces long, placed in front of every line() but not bare().
    explicit Ops(int indent) : m_i(indent, QLatin1Char(' ')) {}
    void title(const QString &t) { m_ops.append({ InvoiceOp::Title, t, 0 }); }
    void page() { m_ops.append({ InvoiceOp::Page, QString(), 0 }); }
    void pageEnd() { m_ops.append({ InvoiceOp::PageEnd, QString(), 0 }); }
    void control(const QString &name) { m_ops.append({ InvoiceOp::Control, name, 0 }); }
    // A line with the margin.
    void line(const QString &text) { m_ops.append({ InvoiceOp::Line, m_i + text, 0 }); }
    // A line without the margin.
    void bare(const QString &text) { m_ops.append({ InvoiceOp::Line, text, 0 }); }
    // A zero or negative count adds no op at all.
    void empty(int n)
    {
        if (n > 0)
            m_ops.append({ InvoiceOp::Empty, QString(), n });
    }
    // Moves the list out; the builder is left empty afterwards.
    InvoiceOps take() { return std::move(m_ops); }

private:
    QString m_i;
    InvoiceOps m_ops;
};

struct Totals {
    qint64 dentist = 0, technician = 0, cost = 0, payments = 0, surcharge = 0;
    QString paymentKind;
    int paymentLines = 0;
};

// Each line's amount is kostn plus greitt. Payment lines always go to payments, and paymentKind
// ends as the number of the last payment line. A receipt run puts no other line into a category; a
// run of type Tannsmidi counts only technician lines. The surcharge is summed over every line,
// payments included.
Totals totalsOf(const std::vector<RecLine> &lines, InvoiceRun run)
{
    Totals t;
    for (const RecLine &l : lines) {
        const qint64 e = qint64(l.kostn()) + l.greitt();
        if (l.isPayment()) {
            t.payments += e;
            t.paymentKind = l.number;
            ++t.paymentLines;
        } else if (run != InvoiceRun::Kvittun && (run != InvoiceRun::Tannsmidi || l.kind() == LinaTannsmidi)) {
            switch (l.kind()) {
            case LinaAdgerd:
                t.dentist += e;
                break;
            case LinaTannsmidi:
                t.technician += e;
                break;
            default:
                t.cost += e;
                break;
            }
        }
        t.surcharge += l.TRalag();
    }
    return t;
}

// The quantity as the card shows it: nothing for none (payments).
QString quantityText(const RecLine &l) { return l.marg() ? QString::number(l.marg()) : QString(); }

// QDate numbers days 1–7 from Monday, so % 7 maps Sunday to 0 and leaves Monday–Saturday as 1–6.
QString weekdayAndDate(int day)
{
    return Weekday_name(Day_to_qdate(day).dayOfWeek() % 7) + QLatin1Char(' ') + Day_text_dd_mm_yyyy(day);
}

} // namespace

// Each flag is true for any non-zero value. The number of copies is at least 1 even when the
// setting says 0.
InvoiceLayout invoiceLayout(const ValueList &notu, const QString &prentaHaus, const QString &reikningur)
{
    InvoiceLayout l;
    l.prompt = sectionNumber(notu, SettingKey::NotuPrentari_Prompt) != 0;
    l.inndrag = sectionNumber(notu, SettingKey::NotuPrentari_Inndrag);
    l.forprent = sectionNumber(notu, SettingKey::NotuPrentari_Forprent) != 0;
    l.form = sectionNumber(notu, SettingKey::NotuPrentari_Form);
    l.serAlagSumma = sectionNumber(notu, SettingKey::NotuPrentari_SerAlagSumma) != 0;
    l.yOffset2 = sectionNumber(notu, SettingKey::NotuPrentari_YOffset2);
    l.eintok = qMax(1, sectionNumber(notu, SettingKey::NotuPrentari_Eintok));
    l.prentaHaus = prentaHaus;
    l.reikningur = reikningur;
    return l;
}

InvoiceLayout invoiceLayout(Settings &settings)
{
    // The invoice printer's settings come from the first documents section.
    return invoiceLayout(settings.printers().documents[0], settings.text(SettingKey::Options_PrentaHaus),
        settings.text(SettingKey::Options_Reikningur));
}

QString invoiceCaption(const InvoiceRunDone &done, const SiPrintout &si)
{
    // The insurer's document number is appended only to a non-empty caption.
    QString c = done.caption();
    if (!c.isEmpty() && !si.skjalnumer.isEmpty())
        c += QStringLiteral("  SÍ #") + si.skjalnumer;
    return c;
}

// Returns a 1-based practitioner slot and falls back to 1 in every doubtful case: lines from two
// different practitioners, no line with one, a slot beyond the last named one, or at most one
// named practitioner. Example: names in slots 1 and 3 and every line from practitioner 3 give 3; a
// mix of 1 and 3 gives 1.
int issuingPractitioner(
    const std::vector<RecLine> &lines, const std::array<Practitioner, kPractitioners> &practitioners, int laeknBits)
{
    int highest = 0, named = 0;
    for (int i = 0; i < kPractitioners; ++i)
        if (!practitioners[size_t(i)].Nafn.trimmed().isEmpty()) {
            highest = i + 1;
            ++named;
        }
    int p = 0;
    for (const RecLine &l : lines) {
        const int q = practitionerOf(l.flags, laeknBits);
        if (q == 0)
            continue;
        if (p != 0 && q != p)
            return 1;
        p = q;
    }
    if (p == 0 || p > highest || named <= 1)
        return 1;
    return p;
}

InvoiceOps invoiceOps(const InvoiceInput &in, const InvoiceLayout &layout, SiPrintout &si)
{
    // Any form outside 0–3 prints as form 0. Forms 1 and 3 list the lines themselves, so an
    // itemised run on them becomes a plain run.
    const int form = (layout.form >= 0 && layout.form <= 3) ? layout.form : 0;
    const bool lineForm = form == 1 || form == 3;
    const InvoiceRun run = (lineForm && in.run == InvoiceRun::Sundurlidun) ? InvoiceRun::Eiginn : in.run;
    const bool credit = run == InvoiceRun::Kreditnota;
    const bool receipt = run == InvoiceRun::Kvittun;
    const QString title = in.done.plan.title;
    const QString caption = invoiceCaption(in.done, si);
    const Totals t = totalsOf(in.lines, run);
    const Practitioner &first = in.practitioners[0];
    const int issuer = issuingPractitioner(in.lines, in.practitioners, in.laeknBits);
    // issuer is at least 1, so the index never goes below 0.
    const Practitioner &iss = in.practitioners[size_t(issuer - 1)];
    const QString today = weekdayAndDate(in.today);
    const InvoicePatient &pt = in.patient;
    const PracticeAddress &pr = in.practice;
    const QString kredit = tr8("KREDITNÓTA");

    Ops o(layout.inndrag);
    o.title(caption.isEmpty() ? title : caption);
    o.control(form == 2 ? QStringLiteral("6inch") : QStringLiteral("8.5inch"));
    // Every copy repeats the whole page from the top, with the same totals.
    for (int copy = 0; copy < qMax(1, layout.eintok); ++copy) {
        // 1. The page.
        o.page();
        o.empty(in.yOffset);
        // 2. The head of the page forms.
        if (form == 0 || form == 2) {
            // On form 2 with preprinted paper, the date and title move onto the name block, after
            // three spaces.
            const QString shortForprent = (form == 2 && layout.forprent) ? QStringLiteral("   ") : QString();
            // With preprinted paper the practice column is left blank, since the form already
            // carries it.
            o.line(pad(tr8("Nafn:"), 11) + pad(pt.name, 31) + (layout.forprent ? QString() : pad(first.Nafn, 25)));
            o.line(pad(tr8("Kennitala:"), 11) + pad(pt.kennitala, 31)
                + (shortForprent.isEmpty() ? QString() : shortForprent + today)
                + (layout.forprent ? QString() : pad(pr.kennitala.isEmpty() ? first.Kennitala : pr.kennitala, 25)));
            o.line(pad(tr8("Heimili:"), 11) + pad(pt.address, 31)
                + (shortForprent.isEmpty() ? QString() : shortForprent + title)
                + (layout.forprent ? QString() : pad(pr.line1 + QLatin1Char(' ') + pr.line2, 25)));
            o.line(pad(tr8("Póstnúmer:"), 11) + pad(pt.postcode + QLatin1Char(' ') + pt.place, 31)
                + (layout.forprent ? QString() : pad(tr8("Sími ") + pr.phone, 25)));
            o.empty(1);
            // The caption is right-aligned as far as 33 − its length allows; a longer caption (one
            // with the insurer's document number) is printed whole rather than cut.
            o.line((form == 2 && !layout.forprent ? pad(title + QLatin1Char(' ') + today, 45) : spaces(45))
                + right(caption, qMax(33 - int(caption.size()), int(caption.size()))));
            o.empty(3);
            if (form == 0) {
                o.line(title);
                o.line(today);
            }
            o.empty(2);
        }
        // 3. The head of form 3.
        if (form == 3) {
            o.line(pad(layout.prentaHaus, 50) + caption);
            o.empty(3);
            o.line(layout.reikningur);
            o.empty(2);
        }
        // 4. The lines of the line forms.
        int onPage = 0;
        // Form 3 takes 17 lines per page. Form 1 takes 9, because each of its lines is followed by
        // a blank one.
        const int perPage = form == 3 ? 17 : 9;
        if (lineForm) {
            int pageNo = 0;
            for (const RecLine &l : in.lines) {
                // pageNo == 0 makes the first line open the first page head. A full page gets a
                // continuation note and a page break first.
                if (onPage == perPage || pageNo == 0) {
                    if (pageNo > 0) {
                        o.empty(7);
                        o.line(tr8("Framhald á næstu síðu"));
                        o.pageEnd();
                        o.page();
                        o.empty(in.yOffset + layout.yOffset2);
                    }
                    ++pageNo;
                    onPage = 0;
                    // The page head.
                    o.empty(pageNo > 1 ? in.yOffset + layout.yOffset2 : in.yOffset);
                    o.line(
                        spaces(36) + (credit ? pad(kredit, 26) : spaces(26)) + tr8("síða ") + QString::number(pageNo));
                    if (form == 3) {
                        const QString rule = QString(71, QLatin1Char('='));
                        o.line(rule);
                        o.line(pad(tr8("Útgefandi:"), 36) + QStringLiteral("| ") + tr8("Sjúklingur:"));
                        o.empty(1);
                        const QString left[5] = { iss.Nafn, iss.Titill, pr.line1 + QStringLiteral(", ") + pr.line2,
                            iss.Kennitala, tr8("Sími ") + pr.phone };
                        const QString rightCol[5] = { pt.name, pt.kennitala, pt.address,
                            pt.postcode + QLatin1Char(' ') + pt.place, QString() };
                        for (int i = 0; i < 5; ++i)
                            o.line(pad(left[i], 36) + QStringLiteral("| ") + pad(rightCol[i], 31));
                        o.empty(1);
                        o.line(rule);
                        o.empty(1);
                        o.line(tr8("Aðgerðar- TannNr/ Aðg. Fj Lýsing                              Verð  TR-"));
                        o.line(tr8("dagur     fletir  nr.                                               nr."));
                        o.line(QString(71, QLatin1Char('-')));
                    } else {
                        o.empty(1);
                        o.line(pad(iss.Nafn, 36) + pad(pt.name, 31));
                        o.line(pad(iss.Titill, 36));
                        o.line(pad(pr.line1 + QStringLiteral(", ") + pr.line2, 36) + pad(pt.kennitala, 31));
                        o.line(pad(iss.Kennitala, 25));
                        o.line(pad(tr8("Sími ") + pr.phone, 36) + pad(pt.address, 31));
                        o.empty(3);
                    }
                }
                const qint64 e = qint64(l.kostn()) + l.greitt();
                // With the surcharge shown separately, each line prints without its surcharge, and
                // the total shows it once on its own.
                const qint64 amount = layout.serAlagSumma ? e - l.TRalag() : e;
                o.line(Day_text_ddmmyyyy(l.rdate)
                    + pad(QLatin1Char(' ') + l.toothText() + QLatin1Char(' ') + surfacesForLineForm(l), 8)
                    + right(l.number, 5) + right(quantityText(l), 3) + pad(QLatin1Char(' ') + l.text, 32)
                    + right(money(amount), 9) + right(in.siNumer ? in.siNumer(l.number) : QString(), 6));
                if (form == 1)
                    o.empty(1);
                ++onPage;
            }
        }
        // 5. The itemised lines.
        int listed = 0;
        // Itemised lines appear only on page forms; payments get a minus sign in front of the
        // amount.
        if (run == InvoiceRun::Sundurlidun && !lineForm) {
            for (const RecLine &l : in.lines) {
                const QString text = l.isPayment()
                    ? tr8("Innborgun")
                    : pad(QString::number(l.marg()) + QStringLiteral("x ") + l.number, 10) + l.text;
                o.line(pad(text, 50) + (l.isPayment() ? QStringLiteral("-") : QStringLiteral(" "))
                    + right(money(qint64(l.kostn()) + l.greitt()), 14));
                ++listed;
            }
        }
        // 6. The totals of the line forms.
        if (form == 3) {
            o.empty(2);
            o.line(QString(71, QLatin1Char('-')));
            const QString technician = t.technician != 0 ? tr8("Tannsmíði: ") + money(t.technician) : QString();
            const QString surcharge
                = layout.serAlagSumma && t.surcharge != 0 ? tr8("Sérfræðiálag: ") + money(t.surcharge) : QString();
            o.line(pad(surcharge, 20) + QStringLiteral("  ") + pad(technician, 17) + QStringLiteral("  ")
                + right(tr8("Samtals: "), 17) + right(money(t.dentist + t.technician), 7));
            o.empty(2);
            o.bare(technician);
            // The insurer's figures print once, and are then zeroed in the caller's SiPrintout, so
            // later copies and later runs leave them out.
            if (si.endurgreidsla != 0 || si.hlutur != 0) {
                o.line(tr8("Endurgreiðsla SÍ:") + right(money(si.endurgreidsla), 7));
                o.line(tr8("Hlutur sjúklings:") + right(money(si.hlutur), 7));
                si.endurgreidsla = 0;
                si.hlutur = 0;
            }
            o.empty(2);
            o.line(tr8("Dagsetning og undirskrift tannlæknis:      Kvittun Sjúklings:"));
            o.empty(2);
            o.line(Day_text_dd_mm_yyyy(in.today)
                + QStringLiteral(" ___________________________     ___________________________"));
            o.empty(1);
            o.line(QString(71, QLatin1Char('-')));
            o.empty(2);
        } else if (form == 1) {
            // Fills the unused line slots, two rows each, so the totals land at the form's fixed
            // place. Example: 4 lines on form 1 leave 2 × 5 = 10 blank rows.
            o.empty(2 * (perPage - onPage));
            o.line(right(t.surcharge != 0 ? money(t.surcharge) : QString(), 16)
                + right(t.technician != 0 ? money(t.technician) : QString(), 23)
                + right(money(t.dentist + t.technician), 16)
                + right(pt.complete ? QStringLiteral("X") : QString(), 12));
            o.empty(2);
            o.line(Day_text_ddmmyyyy(in.today));
            o.empty(2);
        }
        // 7. The category lines.
        if (run != InvoiceRun::Sundurlidun) {
            // Each category line adds to listed, which the page forms use to fill their area
            // below.
            const auto category = [&](const QString &label, qint64 amount) {
                o.line(pad(label, 50) + right(money(amount), 15));
                ++listed;
            };
            // The surcharge is taken out of the dentist's amount only when it gets its own line,
            // so nothing is counted twice.
            const qint64 dentist = layout.serAlagSumma ? t.dentist - t.surcharge : t.dentist;
            if (dentist != 0)
                category(tr8("Tannlæknakostnaður"), dentist);
            if (layout.serAlagSumma && t.surcharge != 0)
                category(tr8("Sérfræðiálag"), t.surcharge);
            if (t.technician != 0)
                category(tr8("Tannsmíðakostnaður"), t.technician);
            if (t.cost != 0)
                category(tr8("Kostnaður"), t.cost);
            if (t.payments != 0)
                category(tr8("Innborgun ") + t.paymentKind, t.payments);
        }
        // 8. The debt.
        o.empty(1);
        if (in.done.plan.takesNumber && in.debt > 0)
            o.line(tr8("Skuld eftir þessa útskrift:") + right(money(in.debt), 15));
        else
            o.empty(1);
        // 9. The page forms fill their area.
        if (form == 0 || form == 2) {
            // Pads the listed lines to the form's area: 24 rows on form 0 and 8 on form 2.
            // Example: 5 lines on form 0 give 18 blank rows. A list longer than area − 2 gets no
            // padding.
            const int area = form == 0 ? 24 : 8;
            if (area >= listed + 2)
                o.empty(area - listed - 1);
        }
        // 10. The total.
        const bool paid = receipt || t.paymentLines > 0;
        o.line(pad(credit ? kredit : QString(), 20)
            + (paid ? right(tr8("Heildarinnborgun ") + t.paymentKind, 30) + right(money(t.payments), 15)
                    : right(tr8("Heildarkostnaður"), 30) + right(money(t.dentist + t.technician + t.cost), 15)));
        // 11. The end of the copy.
        o.empty(1);
        // A negative yPad ends each copy with a page break; otherwise it ends with that many blank
        // rows.
        if (in.yPad < 0)
            o.pageEnd();
        else
            o.empty(in.yPad);
    }
    o.control(QStringLiteral("12inch"));
    // A caption that carried the document number uses it up, so the next invoice does not repeat
    // it.
    if (!caption.isEmpty())
        si.skjalnumer.clear();
    return o.take();
}

bool playInvoiceOps(Ritvel &engine, const InvoiceOps &ops)
{
    // The title's result is ignored. Any other op that fails stops playback, cancels the job and
    // returns false; otherwise the result of closing the job is returned.
    bool ok = true;
    for (const InvoiceOp &op : ops) {
        switch (op.kind) {
        case InvoiceOp::Title:
            engine.prenttitill(op.text);
            break;
        case InvoiceOp::Page:
            ok = engine.prentsida();
            break;
        case InvoiceOp::PageEnd:
            ok = engine.prentsidulok();
            break;
        case InvoiceOp::Control:
            ok = engine.prentstyring(op.text);
            break;
        case InvoiceOp::Line:
            ok = engine.prentlina(op.text);
            break;
        case InvoiceOp::Empty:
            ok = engine.prentlinur(op.n);
            break;
        }
        if (!ok)
            break;
    }
    if (!ok) {
        engine.prenthaetta();
        return false;
    }
    return engine.prentloka();
}

bool prentaReikning(
    Ritvel &engine, InvoiceInput in, const InvoiceLayout &layout, SiPrintout &si, const QString &pdfPath)
{
    // An empty path sends the job to the printer; a non-empty path writes it as a PDF.
    const bool opened = pdfPath.isEmpty() ? engine.prentopna(NotuPrentari) : engine.prentopnaPdf(NotuPrentari, pdfPath);
    if (!opened)
        return false;
    // in is a copy, so the engine's offsets never reach the caller's input.
    in.yOffset = engine.YOffset();
    in.yPad = engine.YPad();
    return playInvoiceOps(engine, invoiceOps(in, layout, si));
}

// Gives a plain-text image of a job: titles and page starts leave nothing, controls show as
// <name>, a page end shows as a form feed line, and each blank row shows as an empty line.
QString invoiceOpsText(const InvoiceOps &ops)
{
    QString out;
    for (const InvoiceOp &op : ops) {
        switch (op.kind) {
        case InvoiceOp::Title:
        case InvoiceOp::Page:
            break;
        case InvoiceOp::Control:
            out += QStringLiteral("<") + op.text + QStringLiteral(">\n");
            break;
        case InvoiceOp::PageEnd:
            out += QStringLiteral("\f\n");
            break;
        case InvoiceOp::Line:
            out += op.text + QLatin1Char('\n');
            break;
        case InvoiceOp::Empty:
            for (int i = 0; i < op.n; ++i)
                out += QLatin1Char('\n');
            break;
        }
    }
    return out;
}

// When any line is marked, only marked lines are listed and the balance row is left out. Five rows
// of each page are kept for the heading and page overhead. Example: 60 lines per page give 55 card
// lines, and never fewer than 1.
CardListing cardListing(const Kort &kort, const QString &patientName, int today, int linesPerPage)
{
    CardListing c;
    const bool marked = kort.markedCount() > 0;
    c.heading = marked ? tr8("Merktar línur í korti sjúklings") : tr8("Kort sjúklings");
    const int perPage = qMax(1, linesPerPage - 5);
    const QString top = c.heading + QLatin1Char(' ') + patientName + QLatin1Char(' ') + Day_text_dd_mm_yyyy(today);
    const auto newPage = [&] {
        QStringList p;
        // The page number is the count of pages so far plus one, known before the page is
        // appended.
        p << pad(top, 86) + right(tr8("síða ") + QString::number(c.pages.size() + 1), 10);
        p << right(tr8("Dagsetning"), 12) + right(tr8("Fj"), 5) + right(tr8("Tö"), 5) + pad(tr8(" Fletir"), 10)
                + pad(tr8("Aðg"), 5) + pad(tr8("Texti"), 35) + right(tr8("Kostnaður"), 10) + right(tr8("Greitt"), 10);
        p << QString(93, QLatin1Char('-'));
        c.pages.append(p);
    };
    qint64 charges = 0, payments = 0;
    const auto moneyOrEmpty = [](qint64 v) { return v != 0 ? money(v) : QString(); };
    for (const Kortalina &k : kort.lines()) {
        if (marked && !k.marked())
            continue;
        // A page is full once its rows, not counting the heading rows, reach perPage.
        if (c.pages.isEmpty() || c.pages.last().size() - kCardListingHeadingLines >= perPage)
            newPage();
        const RecLine &l = k.rec;
        c.pages.last() << right(Day_text_dd_mm_yyyy(l.rdate), 12) + right(quantityText(l), 5) + right(l.toothText(), 5)
                + pad(QLatin1Char(' ') + l.fletirText(), 10) + pad(l.number, 5) + pad(l.text, 35)
                + right(moneyOrEmpty(l.kostn()), 10) + right(moneyOrEmpty(l.greitt()), 10);
        charges += l.kostn();
        payments += l.greitt();
        ++c.rows;
    }
    QStringList end;
    end << QString();
    end << right(tr8("Alls"), 72) + right(money(charges), 10) + right(money(payments), 10);
    if (!marked)
        end << right(tr8("Staða"), 72) + right(money(kort.skuld()), 20);
    // The totals block stays whole: when it would overrun the page, it starts a new page with its
    // own heading.
    if (c.pages.isEmpty() || c.pages.last().size() + end.size() > linesPerPage)
        newPage();
    c.pages.last() << end;
    return c;
}

} // namespace glimra
