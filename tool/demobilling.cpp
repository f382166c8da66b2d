// The demo practice's billing: card lines priced by the register for the fee class, discounts,
// payments with the insurer's share, the invoice run's numbers and postings, what is owed and the
// giro slips, and the cost estimate of the treatment that waits.
#include "tool/demosections.h"

#include "foundation/dates.h"
#include "foundation/kennitala.h"

#include <algorithm>

namespace glimra::demo {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

bool applyInsurerTariff(Adgerd &a)
{
    if (a.fee1 <= 0)
        return false;
    a.radherra = a.fee1;
    a.trnum = a.num.left(5);
    return true;
}

QByteArray flagsbOf(int qty)
{
    if (qty <= 0)
        return QByteArray();
    QByteArray b(8, '\0');
    b[0] = char(qty & 0xFF);
    b[1] = char((qty >> 8) & 0xFF);
    return b;
}

bool Patient::caries() const
{
    bool caries = false;
    for (const TannFaersla &t : teeth)
        caries = caries || t.dmf() == DmfD;
    return caries;
}

qint64 Patient::cost() const
{
    qint64 n = 0;
    for (const CardLine &l : lines)
        if (!l.payment())
            n += l.rsum;
    return n;
}

qint64 Patient::paid() const
{
    qint64 n = 0;
    for (const CardLine &l : lines)
        if (l.payment())
            n += l.rsum;
    return n;
}

int PatientMaker::addLine(
    Patient &p, int day, int practitioner, int feeClass, const QString &num, int tooth, int surfaces, int qty)
{
    const Register &reg = m_world.reg;
    const Adgerd *a = reg.find(num);
    if (!a)
        return -1;
    int lc = feeClass;
    std::optional<SiTaxtaRod> si;
    if (lc == GjaldSiAlmennt || lc == GjaldSiBarna) {
        si = reg.siRow(*a);
        if (!si)
            lc = GjaldAlmennt; // not paid by the insurer: the patient pays the general price
    }
    const AdgerdVerd v = reiknaVerd(*a, lc, reg.serfr1, si);
    CardLine l;
    l.num = p.nextNum++;
    l.rdate = day;
    l.number = a->num;
    l.text = v.texti.left(31);
    l.effect = a->effect;
    l.qty = qty;
    l.rsum = qty * v.verd;
    l.flags = (quint32(surfaces & 0xFF) << 24) | (quint32(tooth & 0xFF) << 16) | (quint32(lc & 3) << 14)
        | (quint32(v.tegund & 3) << 8) | (quint32(practitioner & 7) << 3);
    applyEffect(p.teeth, tooth, surfaces, a->effect);
    if (a->skodun())
        p.lastExam = day;
    p.lines.push_back(l);
    return int(p.lines.size()) - 1;
}

// A discount now and then, the payment with the insurer's share, and the invoice run.
void PatientMaker::billVisit(Patient &p, const Visit &v)
{
    Rng &r = m_rng;
    const Register &reg = m_world.reg;
    const int day = v.day, practitioner = v.practitioner, years = v.years, fc = v.feeClass;
    const size_t firstLine = v.firstLine;
    int total = 0, tariff = 0;
    for (size_t k = firstLine; k < p.lines.size(); ++k) {
        total += p.lines[k].rsum;
        if (p.lines[k].kind() == 0)
            tariff += reg.find(p.lines[k].number) ? reg.find(p.lines[k].number)->radherra * p.lines[k].qty : 0;
    }
    if (total > 0 && r.chance(0.04)) {
        CardLine d;
        d.num = p.nextNum++;
        d.rdate = day;
        const int pct = r.chance(0.5) ? 10 : 5;
        d.text = tr8("Afsláttur %1% af %2").arg(pct).arg(total).left(31);
        d.rsum = -(pct * total / 100);
        d.flags = (quint32(255) << 16) | (quint32(practitioner) << 3);
        total += d.rsum;
        p.lines.push_back(d);
    }

    // Payment, the insurer's share and the invoice.
    const bool recent = m_world.today - day < 14;
    const bool unpaid = (recent && r.chance(0.4)) || (p.debtor && r.chance(0.7));
    if (!p.debtor && !recent && day > m_world.today - 400 && r.chance(0.004))
        p.debtor = true; // from now on the patient pays late or not at all
    if (!unpaid && total != 0) {
        static const char *kinds[] = { "KRD", "KRD", "KRD", "DEB", "DEB", "DEB", "PEN", "MILLIF", "MILLIF", "RAÐ" };
        const QString kind = QString::fromUtf8(kinds[r.between(0, total > 150000 ? 9 : 8)]);
        auto pay = [&](const QString &number, const QString &text, int amount, quint32 flags) {
            CardLine l;
            l.num = p.nextNum++;
            l.rdate = day;
            l.number = number;
            l.text = text;
            l.rsum = amount;
            l.flags = flags | (quint32(practitioner) << 3);
            p.lines.push_back(l);
        };
        if (fc == GjaldSiAlmennt) {
            const int hl = years >= 67 ? 50 : 75;
            const int share = int(qint64(tariff) * hl / 100);
            if (total - share != 0 || share == 0)
                pay(kind, tr8("Innborgun"), total - share, 0x300);
            if (share != 0)
                pay(QStringLiteral("TR"), tr8("Skuldfært á TR"), share, 0x4300);
        } else if (fc == GjaldSiBarna) {
            const int share = qMin(total, tariff);
            if (share != 0)
                pay(tr8("SÍ"), tr8("Greiðsla SÍ"), share, 0x300);
            if (total - share != 0)
                pay(kind, tr8("Innborgun"), total - share, 0x300);
        } else {
            pay(kind, tr8("Innborgun"), total, 0x300);
        }
    }
    if (!(recent && unpaid)) {
        // The invoice run: one number, one posting per line, the lines posted.
        const int number = m_nextInvoice++;
        ++m_invoices;
        for (size_t k = firstLine; k < p.lines.size(); ++k) {
            CardLine &l = p.lines[k];
            int kindBits = 0;
            if (l.payment())
                kindBits = ((l.flags >> 14) & 3) == 1 ? 6 : 2;
            else
                kindBits = l.kind() == 1 ? 4 : (l.kind() == 2 ? 8 : 0);
            const int flags = kindBits | (l.practitioner() << 4);
            const int upph = l.payment() ? -l.rsum : l.rsum;
            p.postings << QVariantList { day, p.uniq, l.num, flags, upph, number };
            l.bokf = true;
        }
    }
}

// What is owed goes on the debtor list; giro slips for it, and for some who pay at the bank.
void PatientMaker::settleCard(Patient &p)
{
    Rng &r = m_rng;
    const qint64 cost = p.cost(), paid = p.paid();
    if (cost - paid > 0 && p.debtor)
        m_debtors.append({ p.uniq, p.name, Kt_hyphenate(p.kt), p.address, p.post.num + QLatin1Char(' ') + p.post.place,
            int(cost - paid), p.lastVisit });
    if ((cost - paid > 0 && p.debtor) || (p.lastVisit > 0 && r.chance(0.03))) {
        int amount = int(cost - paid);
        if (amount <= 0)
            for (const CardLine &l : p.lines)
                if (l.rdate == p.lastVisit && !l.payment())
                    amount += l.rsum;
        if (amount > 0)
            m_giros.append({ p.uniq, p.lastVisit + r.between(0, 3),
                QStringLiteral("%1").arg(
                    qint64(100000000) + m_giros.size() * 7919 % 99991 + p.uniq, 12, 10, QLatin1Char('0')),
                amount });
    }
}

// A cost estimate for the treatment that waits: the crown after a root filling, the fillings of
// the caries found, now and then a crown on a heavily filled tooth.
void PatientMaker::planTreatment(Patient &p)
{
    Rng &r = m_rng;
    if (!p.active())
        return;
    auto plan = [&](const QString &num, int tooth) {
        if (m_world.reg.find(num))
            p.plan.append({ num, tooth });
    };
    if (p.pendingCrown >= 0)
        plan(QStringLiteral("0701"), p.pendingCrown);
    if (p.caries() && r.chance(0.3))
        for (int i = 0; i < kTennur; ++i)
            if (p.teeth[size_t(i)].dmf() == DmfD)
                plan(QStringLiteral("0302"), i);
    if (p.plan.isEmpty() && p.years >= 30 && r.chance(0.03))
        for (int i = 3; i < 32; ++i)
            if (i % 8 >= 3 && i % 8 <= 6 && p.teeth[size_t(i)].stada() == StadaEngin
                && p.teeth[size_t(i)].flotur(StadurO) != FlotHeil) {
                plan(QStringLiteral("0701"), i);
                break;
            }
}

bool PatientMaker::wantsLongCard(const Patient &p)
{
    // two years or more between the first and the last visit, for the maintenance visits to fit in
    if (p.years < 50 || p.lastVisit <= 0 || p.lines.empty() || p.lastVisit - p.reg < 730)
        return false;
    return m_olderWithVisits++ % 400 == 0;
}

void PatientMaker::lengthenCard(Patient &p)
{
    Rng r(m_seed ^ (quint32(p.uniq) * 2654435761u));
    const Register &reg = m_world.reg;
    const Adgerd *perio = reg.find(QStringLiteral("0501"));
    const Adgerd *xray = reg.find(QStringLiteral("0112"));
    const int first = p.reg, last = p.lastVisit;
    if (!perio || !xray || last - first < 730)
        return;
    // Maintenance visits between the patient's own, each charged and paid on its day with a
    // receipt (the lines are not on an invoice of the practice).
    QSet<int> taken;
    for (const CardLine &l : p.lines)
        taken.insert(l.rdate);
    // every visit adds two lines or more (the maintenance and its payment)
    const int target = 700 + r.between(0, 80);
    const int visits = (target - int(p.lines.size()) + 1) / 2;
    std::vector<int> days;
    for (int tries = 0; int(days.size()) < visits && tries < visits * 20; ++tries) {
        const int day = nextWorkday(first + r.between(0, last - first - 1));
        if (day <= last && !taken.contains(day)) {
            taken.insert(day);
            days.push_back(day);
        }
    }
    std::sort(days.begin(), days.end());
    std::vector<CardLine> extra;
    for (const int day : days) {
        const int practitioner = r.chance(0.9) ? p.main : r.between(1, int(m_world.practitioners.size()));
        const int years = ageOn(p.birth, day);
        const int fc = years >= 67 ? GjaldSiAlmennt : (p.staff ? GjaldSerkjor : GjaldAlmennt);
        int total = 0;
        auto charge = [&](const Adgerd &a, int qty) {
            int lc = fc;
            std::optional<SiTaxtaRod> si;
            if (lc == GjaldSiAlmennt && !(si = reg.siRow(a)))
                lc = GjaldAlmennt;
            const AdgerdVerd pv = reiknaVerd(a, lc, reg.serfr1, si);
            CardLine l;
            l.rdate = day;
            l.number = a.num;
            l.text = pv.texti.left(31);
            l.qty = qty;
            l.rsum = qty * pv.verd;
            l.flags = (quint32(255) << 16) | (quint32(lc & 3) << 14) | (quint32(pv.tegund & 3) << 8)
                | (quint32(practitioner & 7) << 3);
            total += l.rsum;
            extra.push_back(l);
        };
        charge(*perio, r.between(1, 4));
        if (r.chance(0.3))
            charge(*xray, r.between(1, 2));
        static const char *kinds[] = { "KRD", "DEB", "PEN" };
        CardLine pay;
        pay.rdate = day;
        pay.number = QString::fromUtf8(kinds[r.between(0, 2)]);
        pay.text = QString::fromUtf8("Innborgun");
        pay.rsum = total;
        pay.flags = 0x300 | (quint32(practitioner & 7) << 3);
        extra.push_back(pay);
    }
    // One card in date order, numbered anew; the extra texts and postings follow their lines.
    std::vector<CardLine> all(p.lines.begin(), p.lines.end());
    all.insert(all.end(), extra.begin(), extra.end());
    std::stable_sort(all.begin(), all.end(), [](const CardLine &a, const CardLine &b) { return a.rdate < b.rdate; });
    QHash<int, int> renumbered;
    const int added = int(extra.size());
    for (size_t i = 0; i < all.size(); ++i) {
        CardLine &l = all[i];
        if (l.num > 0) // a line of the patient's own visits (the added ones have none yet)
            renumbered.insert(l.num, int(i) + 1);
        l.num = int(i) + 1;
    }
    for (QVariantList &t : p.ltexti)
        if (t.value(1).toInt() > 0)
            t[1] = renumbered.value(t[1].toInt(), t[1].toInt());
    for (QVariantList &f : p.postings)
        f[2] = renumbered.value(f[2].toInt(), f[2].toInt());
    p.lines = std::move(all);
    p.nextNum += added;
}

} // namespace glimra::demo
