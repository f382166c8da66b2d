/*
 * Holds the card windows' rules as functions over plain values, so each window only gathers text,
 * asks questions and stores what these return. Entry totals parse money through Kronur_from_text
 * and the quantity through lesaFjolda. Every product is computed in 64 bits and refused with
 * kOfHaUpphaed when it leaves the 32-bit range, never wrapped. The fee-class check on opening a
 * patient talks to the user only through the ask and advisory callbacks. The extra-text helpers
 * split, join and render memo lines and ENDO rows so that a split of a joined text gives back the
 * same rows.
 */
#include "card/cardrules.h"

#include "chart/tooth/toothtext.h"
#include "foundation/moneyinput.h"
#include "settings/settings.h"

#include <limits>

namespace glimra {

const char *const kFjoldiOgildur = "Fjöldi verður að vera heil tala frá 1 til 9999.";
const char *const kOfHaUpphaed = "Upphæð línunnar er of há: fjöldi × (verð + álag) má ekki fara yfir 2.147.483.647 kr.";
const char *const kOgildDagsetning = "Ógild dagsetning!";
const char *const kVantarTannlaekni = "Það vantar tannlækni";
const char *const kEngarMerktar = "Engar merktar línur";

namespace {
// The message literals are UTF-8 and carry Icelandic letters, so they are decoded explicitly
// rather than through the default conversion.
QString tr8(const char *s) { return QString::fromUtf8(s); }
bool fits32(qint64 v) { return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max(); }
} // namespace

// ---- Totals ------------------------------------------------------------------------------------------

std::optional<int> lesaFjolda(const QString &text, bool *given)
{
    // Returns 0 for both an empty field and an all-zero field, but sets *given only for 1-9999.
    // Any other text is nullopt, which lets callers tell "not given" from "invalid".
    const QString t = text.trimmed();
    if (given)
        *given = false;
    if (t.isEmpty())
        return 0;
    // Four characters at most caps the value at 9999, so toInt cannot overflow.
    if (t.size() > 4)
        return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    const int n = t.toInt();
    if (n == 0)
        return 0;
    if (given)
        *given = true;
    return n;
}

// Worked example: price "16.900", quantity "2", percent "10" gives u=16900 and s=1690. The
// surcharge shown is 2×1690=3380 and the total is 2×(16900+1690)=37180.
Result<EntryTotals> reiknaEntry(const EntryFields &f)
{
    EntryTotals r;
    // An empty price stays 0 rather than being refused, so a line may carry a quantity with no
    // price.
    if (!f.unitPrice.trimmed().isEmpty()) {
        const Result<qint32> u = Kronur_from_text(f.unitPrice);
        if (!u)
            return Result<EntryTotals>::failure(u.error());
        r.unitPrice = *u;
    }
    bool given = false;
    const std::optional<int> q = lesaFjolda(f.quantity, &given);
    if (!q)
        return Result<EntryTotals>::failure(tr8(kFjoldiOgildur));
    // A missing quantity charges one unit. storedQuantity records 0 instead when the price is also
    // 0, so a priceless line with no quantity stores none.
    r.quantity = given ? *q : 1;
    r.storedQuantity = given ? *q : (r.unitPrice != 0 ? 1 : 0);
    bool ok = false;
    const int p = f.percent.trimmed().toInt(&ok);
    // Non-numeric, zero or negative percents become 0; large ones are clamped to 0xFFFF.
    r.percent = ok && p > 0 ? std::min(p, 0xFFFF) : 0;
    // The surcharge per unit truncates toward zero: 999 at 15% is 149, not 149.85.
    const qint64 s = r.percent > 0 ? qint64(r.unitPrice) * r.percent / 100 : 0;
    const qint64 shown = qint64(r.quantity) * s;
    const qint64 total = qint64(r.quantity) * (qint64(r.unitPrice) + s);
    // All three values are checked, because the shown surcharge can overflow even when the unit
    // surcharge fits.
    if (!fits32(s) || !fits32(shown) || !fits32(total))
        return Result<EntryTotals>::failure(tr8(kOfHaUpphaed));
    r.surchargePerUnit = qint32(s);
    r.surcharge = qint32(shown);
    r.total = qint32(total);
    return r;
}

// ---- Tooth, surfaces, validation -----------------------------------------------------------------------

bool needsTooth(int effect) { return effect >= 256 && effect <= 1023; }
// This range is narrower than needsTooth: effects 768-1023 need a tooth but take no surfaces.
bool takesSurfaces(int effect) { return effect >= 256 && effect < 768; }

bool toothAccepted(const QString &text, int effect)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return !needsTooth(effect);
    // The second argument relaxes the check when no tooth is required, so text that is not a
    // single tooth can pass too.
    return Tann_is_logleg(t, !needsTooth(effect));
}

int toothValue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return kEnginTonn;
    const int v = tann_str2int(t);
    // A negative result from tann_str2int is treated like an empty field and stored as kEnginTonn.
    return v < 0 ? kEnginTonn : v;
}

QStringList missingItems(const CheckInput &c)
{
    QStringList items;
    // Only the hundreds nibble matters. Effect 0x205 (517) gives group 512, which requires both a
    // tooth and surfaces; 0x305 gives 768, which requires a tooth only.
    const int group = c.effect & 0xF00;
    if (!c.lookupDone)
        items << tr8("löglegt aðgerðarnúmer");
    // The strict tooth check is used here, so a text that toothAccepted let through for a no-tooth
    // effect is not enough for these groups.
    if ((group == 256 || group == 512 || group == 768) && !Tann_is_logleg_strangt(c.tooth.trimmed()))
        items << tr8("tönn");
    if ((group == 256 || group == 512) && c.surfaces.trimmed().isEmpty())
        items << tr8("flöt");
    // A practitioner index of 0 or -1 both count as none.
    if (c.practitionerRequired && c.practitioner <= 0)
        items << tr8("tannlækni");
    return items;
}

QString missingMessage(const QStringList &items)
{
    // Example: {"tönn", "flöt"} gives "Það vantar tönn og flöt í innslætti".
    return tr8("Það vantar ") + items.join(tr8(" og ")) + tr8(" í innslætti");
}

quint32 storedFlags(quint32 workingFlags, quint8 surfaces, int practitioner, int laeknBits, quint32 keptFrom)
{
    // Surfaces occupy the bits above surfacesShift. Bits 8-23 come from the working flags, and
    // only the bits in unusedLow are carried over from the flags the line had before. A new line
    // passes keptFrom 0.
    const quint32 f = (quint32(surfaces) << kortflags::surfacesShift) | (workingFlags & 0x00FFFF00u)
        | (keptFrom & kortflags::unusedLow);
    return withPractitioner(f, practitioner, laeknBits);
}

int feeClassAfterPractitioner(int feeClass, int practitioner, bool specialTerms)
{
    // Special terms with a chosen practitioner force class 2. Otherwise a class 2 left from an
    // earlier choice drops back to 0, and classes 1 and 3 are kept.
    if (practitioner > 0 && specialTerms)
        return 2;
    return feeClass == 2 ? 0 : feeClass;
}

// ---- Quick entry -----------------------------------------------------------------------------------------

QuickButton parseQuickButton(const QString &definition)
{
    QuickButton b;
    // An empty definition returns the default button, which is hidden, white and has no entries.
    if (definition.trimmed().isEmpty())
        return b;
    b.visible = true;
    const QStringList f = definition.split(QLatin1Char(';'));
    // QStringList::value returns an empty string past the end, so a definition with fewer fields
    // still parses.
    b.caption = f.value(0).trimmed();
    b.hint = f.value(1).trimmed();
    qint64 colour = 0;
    if (!f.value(2).trimmed().isEmpty() && parseSettingNumber(f.value(2).trimmed(), &colour)) {
        // Only the low 24 bits are kept. hasColour tells an explicit white apart from the default.
        b.colour = quint32(colour) & 0xFFFFFF;
        b.hasColour = true;
    }
    // Fields from the fourth on are entries; empty ones, for example from a trailing ';', are
    // dropped.
    for (int i = 3; i < f.size(); ++i)
        if (!f[i].trimmed().isEmpty())
            b.entries << f[i].trimmed();
    return b;
}

QuickEntry parseQuickEntry(const QString &entry)
{
    QuickEntry e;
    const QString t = entry.trimmed();
    // Takes the last x of either case. For "0111 X 3", x=5, so the number is "0111" and the
    // quantity "3".
    const int x = int(std::max(t.lastIndexOf(QLatin1Char('x')), t.lastIndexOf(QLatin1Char('X'))));
    // An x at position 0 or with only blanks before it is not a separator. "x2" stays a number
    // with no quantity.
    if (x > 0 && !t.left(x).trimmed().isEmpty()) {
        e.number = t.left(x).trimmed();
        e.quantity = t.mid(x + 1).trimmed();
    } else {
        e.number = t;
    }
    return e;
}

// ---- Fee class -------------------------------------------------------------------------------------------

FeeClassOutcome gjaldflokkurVidOpnun(const FeeClassFacts &facts, const FeeClassState &start,
    const std::function<bool(const QString &)> &ask,
    const std::function<bool(const QString &, const QString &)> &advisory)
{
    FeeClassOutcome out;
    out.state = start;
    FeeClassState &s = out.state;
    const int age = facts.age;
    // Every change goes through this helper so that out.changed is set whenever the page is
    // altered.
    auto set = [&](int feeClass, const char *status, const char *percent) {
        s.feeClass = feeClass;
        s.siStatus = tr8(status);
        s.percent = tr8(percent);
        out.changed = true;
    };
    // 2.
    if (facts.odontic) {
        // For an Odontic patient, a status is written only when the page has none; an existing
        // status is left alone.
        if (s.siStatus.trimmed().isEmpty())
            set(0, "EALM", "0%");
    } else if (age >= 0 && age < 18) {
        // 3.
        const bool full = facts.fullRefund && facts.fullRefund(age);
        // The wording changes at 13. Ages -1 and 18+ never reach here, because the branch requires
        // 0 ≤ age < 18.
        const QString prefix = age < 13 ? tr8("Barnið ") : tr8("Unglingurinn ");
        if (full && s.feeClass != 3) {
            if (ask(prefix + tr8("getur fengið 100% endurgreiðslu.\r\nViltu breyta gjaldi í SÍ-barna?")))
                set(3, "BASA", "100%");
        } else if (!full && s.feeClass == 3) {
            if (ask(prefix
                    + tr8("getur ekki fengið 100% endurgreiðslu v/aldurs.\r\nViltu breyta gjaldi í SÍ-almennt?")))
                set(1, "BARN", "75%");
        }
    }
    // 4.
    if (s.feeClass == 3 && (s.siStatus != tr8("BASA") || s.percent != tr8("100%")))
        set(3, "BASA", "100%");
    // Odontic patients get no advisory.
    if (facts.odontic)
        return out;
    // 5. One advisory at most.
    auto offer = [&](const QString &text, const char *button, int feeClass) {
        // A missing callback or a declined advisory leaves out.action at None.
        if (!advisory || !advisory(text, tr8(button)))
            return;
        // An Active insurer section fetches the status instead of storing the class directly;
        // actionFeeClass is filled either way.
        out.action = facts.active ? FeeClassOutcome::Action::FetchStatus : FeeClassOutcome::Action::SetFeeClass;
        out.actionFeeClass = feeClass;
    };
    const int b18 = facts.birthday18;
    // At most one offer call runs, because the three conditions are exclusive branches.
    if (s.feeClass == 1 || s.feeClass == 3) {
        // Offered only when the 18th birthday falls after the last visit and on or before today.
        // With no known birthday or no earlier visit, nothing is offered.
        if (b18 > 0 && age < 67 && facts.today >= b18 && facts.lastVisit > 0 && facts.lastVisit < b18)
            offer(tr8("Þessi SÍ-sjúklingur er orðinn 18 ára síðan síðast. Viltu uppfæra gjaldflokkinn fyrir hann?"),
                "Uppfæra gjaldflokk", 0);
    } else if (age >= 0 && (age <= 17 || age >= 67)) {
        offer(tr8("Þessi er sjúklingur er ") + QString::number(age) + tr8(" ára en er ekki SÍ-merktur. ")
                + tr8("Viltu uppfæra gjaldflokkinn fyrir hann? "),
            "Uppfæra gjaldflokk", 1);
    } else if (!facts.guardian.trimmed().isEmpty()) {
        offer(tr8("Þessi er sjúklingur er ekki SÍ-merktur en samt með forráðanda. Á að taka forráðanda út ? "),
            "Taka forráðanda út", 0);
    }
    return out;
}

int insurerPercentage(int trpros, int age, int feeClass)
{
    // The precedence is a stored trpros, then age 67+, then class 3, then age over 17. Age -1
    // falls through to 75.
    if (trpros != 0)
        return trpros;
    if (age >= 67)
        return 50;
    if (feeClass == 3)
        return 100;
    if (age > 17)
        return 0;
    return 75;
}

Result<PaymentAmounts> readPaymentAmounts(const QString &amount, const QString &share, bool shareShown)
{
    PaymentAmounts r;
    // An empty text leaves *out unchanged, so the 0 from PaymentAmounts' defaults stands.
    const auto read = [](const QString &text, qint32 *out) -> Status {
        if (text.trimmed().isEmpty())
            return Status();
        const Result<qint32> v = Kronur_from_text(text);
        if (!v)
            return Status::failure(v.error());
        *out = *v;
        return Status();
    };
    if (const Status s = read(amount, &r.amount); !s)
        return Result<PaymentAmounts>::failure(s.error());
    // A hidden share is never read, so text left in it cannot refuse the payment.
    if (shareShown) {
        if (const Status s = read(share, &r.share); !s)
            return Result<PaymentAmounts>::failure(s.error());
    }
    return r;
}

// ---- Invoice runs ----------------------------------------------------------------------------------------

const char *const kKreditAdeinsBokfaert
    = "Kreditnóta er aðeins gerð af bókfærðum línum. Engin merktu línanna er bókfærð!";

InvoiceRunPlan planInvoiceRun(InvoiceRun run, const MarkedSummary &marked)
{
    InvoiceRunPlan p;
    const int total = marked.total();
    const int posted = marked.totalPosted();
    // With nothing marked, the message names unprinted lines for the dental-technician run and
    // unposted lines for the others.
    if (total == 0) {
        p.refusal = run == InvoiceRun::Tannsmidi ? tr8("Engar merktar eða óprentaðar línur!")
                                                 : tr8("Engar merktar eða óbókfærðar línur!");
        return p;
    }
    // Mixed marks are refused before the run type is looked at, so no run ever numbers part of a
    // selection.
    if (posted > 0 && posted < total) {
        p.refusal = tr8("Merktar línur verða allar að vera bókfærðar eða engin þeirra");
        return p;
    }
    const bool allPosted = posted == total;
    switch (run) {
    case InvoiceRun::Kreditnota:
        if (!allPosted) {
            p.refusal = tr8(kKreditAdeinsBokfaert);
            return p;
        }
        p.takesNumber = true;
        p.title = tr8("Kreditnóta");
        return p;
    case InvoiceRun::Eiginn:
    case InvoiceRun::Sundurlidun:
        // An invoice of unposted lines takes a number; one of posted lines is a reprint and takes
        // none.
        p.reprint = allPosted;
        p.takesNumber = !allPosted;
        p.title = allPosted ? tr8("Endurprentun reiknings") : tr8("Reikningur");
        return p;
    case InvoiceRun::Kvittun:
        // Receipts and technician invoices never take a number; reprint only records that the
        // lines were posted already.
        p.reprint = allPosted;
        p.title = tr8("greiðslukvittun");
        return p;
    case InvoiceRun::Tannsmidi:
        p.reprint = allPosted;
        p.title = tr8("tannsmíðareikningur");
        return p;
    }
    return p;
}

// ---- Discount ----------------------------------------------------------------------------------------------

std::optional<DiscountPercent> discountPercent(const QString &amountField, qint64 markedNet)
{
    // nullopt is returned when the marked lines net to 0, whatever the amount field says.
    if (markedNet == 0)
        return std::nullopt;
    bool ok = false;
    int p = amountField.trimmed().toInt(&ok);
    if (!ok)
        p = 0;
    DiscountPercent d;
    d.text = tr8("Afsláttur ") + QString::number(p) + tr8("% af ") + QString::number(markedNet);
    // Truncates toward zero: 10% of 25005 gives 2500.
    d.amount = qint64(p) * markedNet / 100;
    return d;
}

Result<LineWrite> discountLine(const QString &amountText, const QString &text, int date, int practitioner,
    int laeknBits, const std::optional<RecLine> &loaded)
{
    qint32 amount = 0;
    if (!amountText.trimmed().isEmpty()) {
        const Result<qint32> a = Kronur_from_text(amountText);
        if (!a)
            return Result<LineWrite>::failure(a.error());
        amount = *a;
    }
    // The amount is stored negated, and negating the smallest qint32 does not fit, so that value
    // is refused.
    if (amount == std::numeric_limits<qint32>::min())
        return Result<LineWrite>::failure(tr8(kOfHaUpphaed));
    LineWrite w;
    w.touch = PatientTouch::Payment;
    if (loaded) {
        w.isNew = false;
        w.loaded = *loaded;
        // An edit starts from the loaded line, so its number and other fields are kept; only
        // flags, text, rsum and rdate change below.
        w.values = *loaded;
        w.values.flags = withPractitioner(loaded->flags, practitioner, laeknBits);
    } else {
        // A new discount line has no tooth, so kEnginTonn goes into the tooth field of its flags.
        w.values.flags = withPractitioner(quint32(kEnginTonn) << kortflags::toothShift, practitioner, laeknBits);
    }
    w.values.text = text;
    w.values.rsum = -amount;
    w.values.rdate = date;
    return w;
}

// ---- Payments ------------------------------------------------------------------------------------------------

Result<QList<LineWrite>> paymentLines(const PaymentInput &p, int laeknBits)
{
    // Worked example: amount 10000 and share 3000 give a payment line of 7000 and a TR line of
    // 3000.
    const qint64 rest = qint64(p.amount) - p.share;
    if (!fits32(rest))
        return Result<QList<LineWrite>>::failure(tr8(kOfHaUpphaed));
    QList<LineWrite> out;
    auto line = [&](const QString &number, const QString &text, qint32 rsum, quint32 flags) {
        LineWrite w;
        w.touch = PatientTouch::Payment;
        w.values.number = number;
        w.values.text = text;
        w.values.rsum = rsum;
        w.values.rdate = p.date;
        w.values.flags = withPractitioner(flags, p.practitioner, laeknBits);
        out.append(w);
    };
    // When the amount is 0 and the share non-zero, only the TR line is written. When both are 0, a
    // single 0 payment line is still written.
    if (p.amount != 0 || p.share == 0)
        line(p.kind, p.text, qint32(rest), kortflags::payment);
    if (p.share != 0)
        line(QStringLiteral("TR"), tr8("Skuldfært á TR"), p.share, kortflags::insurerShare);
    return out;
}

LineWrite editedPaymentLine(const RecLine &loaded, int date, const QString &text, int practitioner, int laeknBits,
    const QString &kind, std::optional<qint32> amount, std::optional<qint32> share)
{
    LineWrite w;
    w.isNew = false;
    w.touch = PatientTouch::Payment;
    w.loaded = loaded;
    w.values = loaded;
    w.values.text = text;
    w.values.rdate = date;
    w.values.flags = withPractitioner(loaded.flags, practitioner, laeknBits);
    // A line with a non-zero fee class is treated as the insurer share line, which takes only the
    // share. A patient payment (class 0) takes the amount and the kind. A nullopt value leaves
    // rsum untouched.
    if (loaded.feeClass() != 0) {
        if (share)
            w.values.rsum = *share;
    } else if (amount) {
        w.values.rsum = *amount;
        w.values.number = kind;
    }
    return w;
}

// ---- Extra text -------------------------------------------------------------------------------------------------

QStringList endoHeadings()
{
    return { tr8("Gangur"), tr8("Þjöl nr."), tr8("Vinnul. (mm)"), tr8("Viðmiðun"), tr8("Athugasemdir") };
}

LTextiContent splitLTexti(const QString &text)
{
    LTextiContent c;
    // An empty text would otherwise split into one empty memo line.
    if (text.isEmpty())
        return c;
    QString t = text;
    // CR LF is replaced before lone CR, so each Windows line break becomes one newline rather than
    // two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    static const QString endo = QStringLiteral("ENDO\t");
    for (const QString &line : t.split(QLatin1Char('\n'))) {
        if (line.startsWith(endo)) {
            QStringList cells = line.mid(endo.size()).split(QLatin1Char('\t'));
            // Short rows are padded and long ones cut to kEndoColumns, so every row has exactly
            // five cells.
            while (cells.size() < kEndoColumns)
                cells << QString();
            c.endo << cells.mid(0, kEndoColumns);
        } else {
            c.memo << line;
        }
    }
    return c;
}

QString joinLTexti(const QStringList &memo, const QList<QStringList> &endo)
{
    QStringList lines = memo;
    for (const QStringList &row : endo) {
        // Rows with an empty first cell are dropped, so blank grid rows are not stored.
        if (row.value(0).trimmed().isEmpty())
            continue;
        QStringList cells;
        for (int i = 0; i < kEndoColumns; ++i)
            cells
                << QString(row.value(i)).remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        lines << QStringLiteral("ENDO\t") + cells.join(QLatin1Char('\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString ltextiPlainText(const LTextiContent &c)
{
    QStringList lines;
    auto row = [](const QStringList &cells) {
        QStringList padded;
        for (int i = 0; i < kEndoColumns; ++i)
            padded << cells.value(i).leftJustified(15, QLatin1Char(' '));
        return padded.join(QLatin1Char('\t'));
    };
    if (!c.endo.isEmpty()) {
        lines << row(endoHeadings());
        for (const QStringList &r : c.endo)
            lines << row(r);
    }
    lines << c.memo;
    return lines.join(QStringLiteral("\r\n"));
}

namespace {
QString rtfEscape(const QString &s)
{
    QString out;
    for (QChar ch : s) {
        const ushort u = ch.unicode();
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}'))
            out += QLatin1Char('\\') + ch;
        else if (u < 0x80)
            out += ch;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}
} // namespace

QString ltextiRichText(const LTextiContent &c)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\n");
    // These are the right edges of the five cells, as \cellx values; each row repeats the same
    // borders and edges.
    static const int edges[kEndoColumns] = { 1596, 3300, 5004, 6709, 8820 };
    auto row = [&](const QStringList &cells, bool bold) {
        rtf += QStringLiteral("\\trowd\\trgaph108");
        for (int e : edges)
            rtf += QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                                  "\\clbrdrr\\brdrs\\brdrw10\\cellx%1")
                       .arg(e);
        rtf += QStringLiteral("\n\\pard\\intbl");
        if (bold)
            rtf += QStringLiteral("\\b");
        // cells.value gives an empty string for a missing cell, so short rows still close all five
        // cells.
        for (int i = 0; i < kEndoColumns; ++i)
            rtf += QLatin1Char(' ') + rtfEscape(cells.value(i)) + QStringLiteral("\\cell");
        if (bold)
            rtf += QStringLiteral("\\b0");
        rtf += QStringLiteral("\\row\n");
    };
    if (!c.endo.isEmpty()) {
        row(endoHeadings(), true);
        for (const QStringList &r : c.endo)
            row(r, false);
    }
    for (const QString &line : c.memo)
        rtf += QStringLiteral("\\pard ") + rtfEscape(line) + QStringLiteral("\\par\n");
    rtf += QLatin1Char('}');
    return rtf;
}

} // namespace glimra
