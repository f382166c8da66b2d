/*
 * Keeps the treatment card's data in memory. It unpacks a stored line's packed flags and flagsb
 * bytes into tooth, surfaces, quantity, surcharge and practitioner. RecLine rows become Kortalina
 * lines whose state bits are computed once at load. Kort holds those lines in line-number order
 * with their running totals, and answers marking, summary and insurer-share questions from them.
 * It reads no table and draws nothing.
 */
#include "card/cardmodel.h"

#include "chart/tooth/toothtext.h"
#include "foundation/texthelpers.h"

#include <algorithm>
#include <limits>

namespace glimra {

// ---- Practitioner field ----------------------------------------------------------------------------

int practitionerCount(int laeknBits) { return laeknBits == 5 ? 24 : 7; }

int practitionerOf(quint32 flags, int laeknBits)
{
    // The field is always read as bits 3-7. With width 3 only its low three bits count, so a field
    // of 13 shows as 5.
    const int field = int((flags & kortflags::practitionerField5) >> kortflags::practitionerShift);
    return laeknBits == 5 ? field : (field & 0x7);
}

quint32 withPractitioner(quint32 flags, int practitioner, int laeknBits)
{
    // Out-of-range numbers, including -1, and 8 under width 3, become 0. The whole five-bit field
    // is cleared first, so no old bit survives.
    const int p = (practitioner > 0 && practitioner <= practitionerCount(laeknBits)) ? practitioner : 0;
    return (flags & ~kortflags::practitionerField5) | (quint32(p) << kortflags::practitionerShift);
}

// ---- RecLine ---------------------------------------------------------------------------------------

namespace {
int flagsbWord(const QByteArray &b, int offset)
{
    // Little-endian: bytes 0x05, 0x01 give 261. A flagsb too short for the word reads as 0.
    if (b.size() < offset + 2)
        return 0;
    return quint8(b[offset]) | (quint8(b[offset + 1]) << 8);
}
} // namespace

int RecLine::marg() const { return flagsbWord(flagsb, 0); }
int RecLine::TRalagpr() const { return flagsbWord(flagsb, 2); }

QString RecLine::toothText() const { return isPayment() ? QString() : tann_int2str(tooth()); }
QString RecLine::fletirText() const { return isPayment() ? QString() : fletir_texti(quint8(surfaces())); }

qint32 RecLine::TRalag() const
{
    const int q = marg();
    if (q == 0)
        return 0;
    // With rsum 1100, quantity 2 and 10 percent, the unit price is 500, so the surcharge is 1100 −
    // 2×500 = 100.
    return qint32(qint64(rsum) - qint64(q) * unitPriceOf(rsum, q, TRalagpr()));
}

QByteArray makeFlagsb(int quantity, int percent, const QByteArray &stored)
{
    QByteArray b(8, '\0');
    // Bytes 4-7 come from the stored flagsb so an edit keeps them; a short or empty one leaves
    // zeros.
    for (int i = 4; i < 8 && i < stored.size(); ++i)
        b[i] = stored[i];
    // Quantity and percent are each kept to their low 16 bits.
    b[0] = char(quantity & 0xFF);
    b[1] = char((quantity >> 8) & 0xFF);
    b[2] = char(percent & 0xFF);
    b[3] = char((percent >> 8) & 0xFF);
    return b;
}

namespace {
// The largest u >= 0 with u + u × p div 100 <= perUnit (the function rises by at least 1 per u).
qint64 unitPriceOfPositive(qint64 perUnit, int percent)
{
    if (percent <= 0)
        return perUnit;
    auto f = [percent](qint64 u) { return u + u * percent / 100; };
    // The estimate is then stepped down while too large and up while the next still fits. For
    // perUnit 555 at 10 percent: estimate 504, f(505) = 555 fits and f(506) = 556 does not, so u =
    // 505.
    qint64 u = perUnit * 100 / (100 + percent);
    while (u > 0 && f(u) > perUnit)
        --u;
    while (f(u + 1) <= perUnit)
        ++u;
    return u;
}
} // namespace

qint32 unitPriceOf(qint32 total, int quantity, int percent)
{
    if (quantity <= 0)
        return 0;
    // A negative total works on the magnitude and restores the sign: −1100, quantity 2, 10 percent
    // gives −500.
    const qint64 perUnit = qint64(total) / quantity; // truncated toward zero, both signs alike
    const qint64 u = unitPriceOfPositive(perUnit < 0 ? -perUnit : perUnit, percent);
    return qint32(perUnit < 0 ? -u : u);
}

// ---- Kortalina -------------------------------------------------------------------------------------

quint16 computeState(const RecLine &rec)
{
    quint16 s = 0;
    // Fee class 1 gives insurer state 1 when TR is set, else 0. Any other fee class gives 2
    // whatever TR is.
    if (rec.feeClass() == 1)
        s |= rec.TR ? 1 : 0;
    else
        s |= 2;
    if (rec.bokf)
        s |= StatePosted;
    s |= quint16(rec.kind() << StateKindShift);
    if (!rec.isPayment() && Tann_is_logleg_strangt(rec.toothText()))
        s |= StateSingleTooth;
    if (rec.rsum < 0 && !rec.isPayment())
        s |= StateNegative;
    // The full five-bit field is copied regardless of width; Kort applies its width when reading
    // it back.
    s |= quint16(
        ((rec.flags & kortflags::practitionerField5) >> kortflags::practitionerShift) << StatePractitionerShift);
    if (rec.hasExtraText())
        s |= StateExtraText;
    return s;
}

Kortalina makeKortalina(const RecLine &rec)
{
    Kortalina k;
    k.rec = rec;
    // Marks live in state only, so a stored row's marked flag never carries into the card.
    k.rec.marked = false;
    k.tooth = rec.toothText();
    k.surfaces = rec.fletirText();
    k.surcharge = rec.TRalag();
    k.state = computeState(rec);
    return k;
}

// ---- Kort --------------------------------------------------------------------------------------------

void Kort::clear()
{
    m_punique = -1;
    m_lines.clear();
    m_summaK = m_summaG = 0;
    m_nextNum = 1;
}

void Kort::load(int punique, std::vector<RecLine> rows, int laeknBits)
{
    m_punique = punique;
    // Any width other than 5 is taken as 3.
    m_laeknBits = laeknBits == 5 ? 5 : 3;
    m_lines.clear();
    m_lines.reserve(rows.size());
    m_summaK = m_summaG = 0;
    qint64 highest = 0;
    for (RecLine &r : rows) {
        // Payments go into summaG and all other lines into summaK, which is what skuld subtracts.
        if (r.isPayment())
            m_summaG += r.rsum;
        else
            m_summaK += r.rsum;
        highest = std::max<qint64>(highest, r.num);
        m_lines.push_back(makeKortalina(r));
    }
    // highest starts at 0, so an empty card gives 1. The cap keeps a line numbered INT_MAX from
    // overflowing.
    m_nextNum = int(std::min<qint64>(highest + 1, std::numeric_limits<int>::max()));
}

int Kort::rowOf(int num) const
{
    // Lines are in line-number order.
    auto it = std::lower_bound(
        m_lines.begin(), m_lines.end(), num, [](const Kortalina &k, int n) { return k.rec.num < n; });
    // The binary search needs load's rows sorted by num; with duplicates it finds the first.
    if (it != m_lines.end() && it->rec.num == num)
        return int(it - m_lines.begin());
    return -1;
}

int Kort::shownPractitioner(int row) const
{
    const int p = m_lines[size_t(row)].practitioner();
    return m_laeknBits == 5 ? p : (p & 0x7);
}

void Kort::merkjalinu(int num)
{
    // Unlike rowOf this scans every line, so all lines sharing num are marked.
    for (Kortalina &k : m_lines)
        if (k.rec.num == num)
            k.state |= StateMarked;
}

void Kort::setMarked(int row, bool on)
{
    if (row < 0 || row >= KortaLinuFjoldi())
        return;
    quint16 &s = m_lines[size_t(row)].state;
    s = on ? quint16(s | StateMarked) : quint16(s & ~StateMarked);
}

void Kort::toggleMark(int row)
{
    if (row >= 0 && row < KortaLinuFjoldi())
        setMarked(row, !m_lines[size_t(row)].marked());
}

void Kort::unmarkall()
{
    for (Kortalina &k : m_lines)
        k.state &= quint16(~StateMarked);
}

int Kort::markedCount() const
{
    return int(std::count_if(m_lines.begin(), m_lines.end(), [](const Kortalina &k) { return k.marked(); }));
}

int Kort::merkjaOreikningsfaerdar()
{
    int n = 0;
    for (Kortalina &k : m_lines)
        if (!k.posted()) {
            k.state |= StateMarked;
            ++n;
        }
    return n;
}

int Kort::merkjaEiginn()
{
    int n = 0;
    for (Kortalina &k : m_lines)
        if ((k.kind() == 0 || k.kind() == 1) && k.insurerState() == 0 && qint64(k.charge()) + k.payment() > 0) {
            k.state |= StateMarked;
            ++n;
        }
    return n;
}

int Kort::merkjaTannsmidi()
{
    int n = 0;
    for (Kortalina &k : m_lines)
        if (k.kind() == 1 && k.insurerState() == 0 && qint64(k.charge()) + k.payment() > 0) {
            k.state |= StateMarked;
            ++n;
        }
    return n;
}

MarkedSummary Kort::summaMerktra() const
{
    MarkedSummary m;
    bool seen = false;
    for (const Kortalina &k : m_lines) {
        if (!k.marked())
            continue;
        const int kind = k.kind();
        // kind comes from two bits, so it always indexes within the four-entry arrays.
        ++m.count[size_t(kind)];
        m.sum[size_t(kind)] += qint64(k.charge()) + k.payment();
        if (k.posted())
            ++m.posted[size_t(kind)];
        if (k.insurerState() == 1)
            ++m.claimed[size_t(kind)];
        const int p = m_laeknBits == 5 ? k.practitioner() : (k.practitioner() & 0x7);
        // Lines without a practitioner do not count, and once two differ the result stays −1.
        // Practitioners 0, 2, 2 give 2; practitioners 2, 3, 2 give −1.
        if (p == 0 || m.practitioner == -1)
            continue;
        if (!seen) {
            m.practitioner = p;
            seen = true;
        } else if (m.practitioner != p) {
            m.practitioner = -1;
        }
    }
    return m;
}

std::vector<RecLine> Kort::markedRows() const
{
    std::vector<RecLine> out;
    for (const Kortalina &k : m_lines)
        if (k.marked())
            out.push_back(k.rec);
    return out;
}

InsurerShare Kort::hluturTR(int hl, const std::function<qint32(const QString &)> &radherra)
{
    InsurerShare r;
    // When nothing is marked, the unposted lines are marked just for this and unmarked after. An
    // existing set of marks is used and left in place.
    const bool markedNow = markedCount() == 0;
    if (markedNow)
        merkjaOreikningsfaerdar();
    for (const Kortalina &k : m_lines) {
        if (!k.marked())
            continue;
        const qint64 e = qint64(k.charge()) + k.payment();
        if (k.kind() == LinaGreidsla) {
            r.s -= e;
        } else {
            r.s += e;
            if (k.kind() == LinaAdgerd && radherra)
                r.t += qint64(radherra(k.number())) * k.quantity();
        }
    }
    // With t of 12345 and hl of 75: 925875 / 100 = 9258.
    r.t = r.t * hl / 100; // C++ division truncates toward zero, as Trunc does
    if (markedNow)
        unmarkall();
    return r;
}

QString moneyText64(qint64 kronur)
{
    // Totals that fit 32 bits go to Money_text; larger ones go to Thousands_text.
    if (kronur >= std::numeric_limits<qint32>::min() && kronur <= std::numeric_limits<qint32>::max())
        return Money_text(qint32(kronur));
    return Thousands_text(kronur);
}

} // namespace glimra
