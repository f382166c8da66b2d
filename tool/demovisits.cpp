// The demo practice's visits: from the day a patient comes, a visit at every recall (sooner when
// treatment waits, later when a recall is skipped) until today or the day the patient stopped
// coming. Each visit examines, treats, bills, books and now and then keeps the chart's status.
#include "tool/demosections.h"

#include "foundation/dates.h"
#include "tool/demodata.h"

namespace glimra::demo {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// m_rng starts from the same seed as m_seed, so a given seed and the same sequence of calls give
// the same patients. The Diary is made for world.today − 540 to world.today + 56 and is given the
// practitioner count.
PatientMaker::PatientMaker(const World &world, quint32 seed)
    : m_world(world),
      m_seed(seed),
      m_rng(seed),
      m_diary(std::make_unique<Diary>(world.today - 540, world.today + 56, int(world.practitioners.size())))
{
}

// Every step draws from the one m_rng, so reordering these calls or adding a draw changes every
// patient made afterwards. makeVisits reads p.reg, p.end, p.birth, p.main, p.staff and p.teeth, so
// the calls before it must have filled them.
Patient PatientMaker::makePatient(int uniq)
{
    Patient p;
    p.uniq = uniq;
    makePerson(p);
    makeFirstMouth(p);
    makeTexts(p);
    makeVisits(p);
    finishPatient(p);
    if (wantsLongCard(p))
        lengthenCard(p);
    return p;
}

// One Visit serves the whole loop: each pass overwrites its per-visit fields, and first is true
// only on the registration day. History h carries lastXray, lastPerioChart and takesStatus from
// one visit to the next, for this patient only.
void PatientMaker::makeVisits(Patient &p)
{
    Rng &r = m_rng;
    History h;
    Visit v;
    v.day = p.reg;
    v.first = true;
    // Drawn once per patient, before any visit, and kept in h for statusDocument at every visit.
    h.takesStatus = r.chance(0.08);
    while (v.day <= p.end) {
        const int day = v.day;
        // v.age keeps the fraction and drives the age thresholds of examine and treat, while
        // v.years from ageOn decides the fee class.
        v.age = yearsBetween(p.birth, day);
        // Teeth erupt up to this visit's age before examine and treat look at them.
        eruptTeeth(p.teeth, v.age);
        // 85% of visits go to p.main; the rest pick any practitioner from 1 to N uniformly, which
        // can again be p.main.
        v.practitioner = r.chance(0.85) ? p.main : r.between(1, int(m_world.practitioners.size()));
        v.years = ageOn(p.birth, day);
        // Age wins over staff. Under 18 gets GjaldSiBarna from Day_make(1, 1, 2018) on and
        // GjaldSiAlmennt before it, and 67 and over gets GjaldSiAlmennt. Only a staff patient
        // between those ages gets GjaldSerkjor, so a staff member aged 70 pays GjaldSiAlmennt.
        int fc = GjaldAlmennt;
        if (v.years < 18)
            fc = day >= Day_make(1, 1, 2018) ? GjaldSiBarna : GjaldSiAlmennt;
        else if (v.years >= 67)
            fc = GjaldSiAlmennt;
        else if (p.staff)
            fc = GjaldSerkjor;
        v.feeClass = fc;
        v.firstLine = p.lines.size();
        v.rootCanal = false;
        v.treated = false;

        // Order matters: billVisit and bookVisit run only after examine and treat have added all
        // of the visit's lines.
        examine(p, v, h);
        treat(p, v);
        billVisit(p, v);
        bookVisit(p, v);
        statusDocument(p, v, h);
        p.lastVisit = day;
        v.first = false;
        // nextVisit reads p.pendingCrown as treat left it, so a root canal today moves the next
        // visit to 14–45 days ahead unless a skip is drawn.
        v.day = nextVisit(p, day);
    }
}

// Examination, pictures, cleaning; the periodontal patient's treatment and yearly chart.
void PatientMaker::examine(Patient &p, const Visit &v, History &h)
{
    Rng &r = m_rng;
    const int day = v.day, practitioner = v.practitioner, fc = v.feeClass;
    const double age = v.age;
    const bool first = v.first;
    // Every visit gets exactly one of these two lines; "0103" comes only on an adult's first
    // visit, with a 40% chance.
    addLine(p, day, practitioner, fc,
        first && age >= 18 && r.chance(0.4) ? QStringLiteral("0103") : QStringLiteral("0101"));
    // At most one "0111" line per 700 days, and even when due it comes only 60% of the time, so
    // the gaps often run longer.
    if (day - h.lastXray > 700 && r.chance(0.6)) {
        addLine(p, day, practitioner, fc, QStringLiteral("0111"), 255, 0, 2);
        h.lastXray = day;
    }
    if (first && age >= 18 && r.chance(0.25))
        addLine(p, day, practitioner, fc, QStringLiteral("0113"));
    if (age < 18) {
        if (r.chance(0.3))
            addLine(p, day, practitioner, fc, QStringLiteral("0202"));
        for (int i : { 5, 13, 21, 29, 6, 14, 22, 30 }) { // first and second molars
            const TannFaersla &t = p.teeth[size_t(i)];
            // A tooth with i % 8 == 5 is due between ages 6 and 10, and one with i % 8 == 6
            // between 12 and 15. For example, tooth 13 qualifies at 7.5 but not at 11.
            const bool due = (i % 8 == 5 && age >= 6 && age < 10) || (i % 8 == 6 && age >= 12 && age < 15);
            if (due && t.stada() == StadaEngin && t.flotur(StadurO) == FlotHeil && r.chance(0.6))
                addLine(p, day, practitioner, fc, QStringLiteral("0203"), i, 0x2);
        }
    } else if (p.perio) {
        // Adults with p.perio get "0501" at every visit, with a random 2–4 as its last argument,
        // and never the "0201" line below.
        addLine(p, day, practitioner, fc, QStringLiteral("0501"), 255, 0, r.between(2, 4));
        // The "0502" line and its chart row come at most once per 330 days. The holds row is
        // p.uniq, the day and ten periodontalPage results, drawn in pairs with the parameters
        // shown.
        if (day - h.lastPerioChart > 330) {
            addLine(p, day, practitioner, fc, QStringLiteral("0502"));
            h.lastPerioChart = day;
            p.holds << QVariantList { p.uniq, day, periodontalPage(r, p.teeth, 20, 10, false),
                periodontalPage(r, p.teeth, 20, 10, false), periodontalPage(r, p.teeth, 40, 15, false),
                periodontalPage(r, p.teeth, 40, 15, false), periodontalPage(r, p.teeth, 0, 0, true),
                periodontalPage(r, p.teeth, 0, 0, true), periodontalPage(r, p.teeth, 0, 0, true),
                periodontalPage(r, p.teeth, 0, 0, true), periodontalPage(r, p.teeth, 10, 10, false),
                periodontalPage(r, p.teeth, 10, 10, false) };
        }
    } else if (r.chance(0.35)) {
        addLine(p, day, practitioner, fc, QStringLiteral("0201"));
    }
}

// A crown on the tooth whose root was filled last time, fillings of the caries found earlier and
// new caries; root canals, extractions and the rest now and then.
void PatientMaker::treat(Patient &p, Visit &v)
{
    Rng &r = m_rng;
    const int day = v.day, practitioner = v.practitioner, fc = v.feeClass;
    const double age = v.age;
    bool &rootCanal = v.rootCanal, &treated = v.treated;
    // A crown is done only if the tooth set in pendingCrown at the previous visit is still
    // StadaEngin.
    if (p.pendingCrown >= 0 && p.teeth[size_t(p.pendingCrown)].stada() == StadaEngin) {
        addLine(p, day, practitioner, fc, QStringLiteral("0701"), p.pendingCrown);
        addLine(p, day, practitioner, fc, QStringLiteral("1001"));
        treated = true;
    }
    // Cleared whether or not the crown was done, and before the root-canal step below may set it
    // again, so a crown is tried only on the visit right after its root canal.
    p.pendingCrown = -1;

    // Caries found earlier is filled now (mostly); new caries is found on sound surfaces.
    for (int i = 0; i < kTennur; ++i) {
        TannFaersla &t = p.teeth[size_t(i)];
        if (t.stada() != StadaEngin)
            continue;
        // Bit b is set when surface surfacePlace(b) is FlotSkemmd; for example, decayed surfaces 0
        // and 2 give caries = 5 and n = 2.
        int caries = 0;
        for (int bit = 0; bit < 5; ++bit)
            if (t.flotur(surfacePlace(bit)) == FlotSkemmd)
                caries |= 1 << bit;
        // A decayed tooth is left for a later visit 25% of the time.
        if (!caries || !r.chance(0.75))
            continue;
        const int n = surfaceCount(caries);
        QString code;
        // Teeth 32 and up get "0706" (half the time, with three or more surfaces) or else "0304".
        // Lower teeth get "0305" half the time for two surfaces before 2008, otherwise a code by
        // surface count, so tooth 10 with caries 5 in 2010 gets "0302".
        if (i >= 32)
            code = n >= 3 && r.chance(0.5) ? QStringLiteral("0706") : QStringLiteral("0304");
        else if (n == 2 && day < Day_make(1, 1, 2008) && r.chance(0.5))
            code = QStringLiteral("0305");
        else
            code = n == 1 ? QStringLiteral("0301") : (n == 2 ? QStringLiteral("0302") : QStringLiteral("0303"));
        if (age >= 18 && r.chance(0.6))
            addLine(p, day, practitioner, fc, QStringLiteral("0604"));
        // "0706" goes in with a surface mask of 0; every other code carries the caries bits.
        addLine(p, day, practitioner, fc, code, i, code == QStringLiteral("0706") ? 0 : caries);
        treated = true;
    }
    const double cariesRisk = age < 12 ? 0.25 : (age < 25 ? 0.2 : 0.12);
    if (r.chance(cariesRisk)) {
        // Under 12 the new caries goes on teeth 32–51, otherwise on teeth 0–31.
        const int lo = age < 12 ? 32 : 0, hi = age < 12 ? 51 : 31;
        // Up to six random teeth are tried, and the first StadaEngin tooth whose drawn surface is
        // FlotHeil turns FlotSkemmd. If all six tries miss, no caries is added this visit.
        for (int tries = 0; tries < 6; ++tries) {
            const int i = r.between(lo, hi);
            TannFaersla &t = p.teeth[size_t(i)];
            // Teeth 32 and up, and teeth with i % 8 of 3 or more, draw surface 0, 1 or 2; the rest
            // draw only 0 or 2.
            const int bit = i % 8 >= 3 || i >= 32 ? r.between(0, 2) : (r.chance(0.5) ? 0 : 2);
            if (t.stada() == StadaEngin && t.flotur(surfacePlace(bit)) == FlotHeil) {
                t.setFlotur(surfacePlace(bit), FlotSkemmd);
                t.uppfaeraDmf();
                break;
            }
        }
    }

    // Root canals, extractions and the rest, now and then.
    if (age >= 18 && r.chance(0.03)) {
        // At most one root canal per visit, since the loop stops once rootCanal is set. It skips
        // teeth with i % 8 == 7, teeth that are not StadaEngin and teeth whose StadurO surface is
        // still FlotHeil.
        for (int tries = 0; tries < 8 && !rootCanal; ++tries) {
            const int i = r.between(0, 30);
            TannFaersla &t = p.teeth[size_t(i)];
            if (i % 8 == 7 || t.stada() != StadaEngin || t.flotur(StadurO) == FlotHeil)
                continue;
            const int roots = rootsOf(i);
            const int line = addLine(p, day, practitioner, fc,
                roots == 1 ? QStringLiteral("0401") : (roots == 2 ? QStringLiteral("0402") : QStringLiteral("0403")),
                i);
            addLine(p, day, practitioner, fc, QStringLiteral("0112"));
            // The text, the flag and pendingCrown are attached only when addLine returned a line
            // index.
            if (line >= 0) {
                static const char *canals[3][3] = { { "", "", "" }, { "B", "L", "" }, { "MB", "DB", "P" } };
                QStringList text { tr8("Rótfylling með gutta-percha og AH Plus.") };
                // Each root gets one tab-separated ENDO line: its canal name ("1" for a single
                // root), r.between(6, 9) * 5 giving 30–45, a value of 18.0–24.0 with one decimal,
                // and one of two texts chosen by root count. A two-root tooth gets B and L lines.
                for (int c = 0; c < roots; ++c)
                    text << QStringLiteral("ENDO\t%1\t%2\t%3\t%4\t")
                                .arg(roots == 1 ? QStringLiteral("1") : QString::fromLatin1(canals[roots - 1][c]))
                                .arg(r.between(6, 9) * 5)
                                .arg(QString::number(r.between(180, 240) / 10.0, 'f', 1))
                                .arg(roots == 1 ? tr8("Skurðbrún") : tr8("Kúspur"));
                p.lines[size_t(line)].flags |= 0x2000;
                // The ltexti row is tied to the line through its num, and the parts are joined
                // with CRLF.
                p.ltexti << QVariantList { p.uniq, p.lines[size_t(line)].num, text.join(QStringLiteral("\r\n")) };
                p.pendingCrown = i;
                rootCanal = true;
            }
        }
    }
    // The chance of an extraction per visit is 4% from age 67, 1% from 18 and none for children.
    const double pullRisk = age >= 67 ? 0.04 : (age >= 18 ? 0.01 : 0.0);
    if (r.chance(pullRisk)) {
        for (int tries = 0; tries < 8; ++tries) {
            const int i = r.between(0, 31);
            // The tooth root-filled this visit is never pulled.
            if (i % 8 == 7 || !presentPermanent(p.teeth[size_t(i)]) || i == p.pendingCrown)
                continue;
            addLine(p, day, practitioner, fc, QStringLiteral("0604"));
            addLine(p, day, practitioner, fc, QStringLiteral("0601"), i);
            treated = true;
            break;
        }
    }
    // At most one of teeth 7, 15, 23 and 31 per visit: the first one still StadaOkomin gets "0603"
    // and a documents row.
    if (age >= 17 && age < 32 && r.chance(0.04))
        for (int i : { 7, 15, 23, 31 })
            if (p.teeth[size_t(i)].stada() == StadaOkomin) {
                addLine(p, day, practitioner, fc, QStringLiteral("0604"));
                addLine(p, day, practitioner, fc, QStringLiteral("0603"), i);
                p.documents << QVariantList { p.uniq, 7, 0, day, 0, 0,
                    tr8("Til=Kjálkaskurðdeild Landspítala\r\nEfni=Endajaxl, skurðaðgerð\r\n").toUtf8(), tr8("Tilvísun"),
                    QString() };
                treated = true;
                break;
            }
    if (age >= 25 && r.chance(0.004))
        addLine(p, day, practitioner, fc, QStringLiteral("0901"));
    if (age >= 70 && r.chance(0.03))
        for (int i = 0; i < 16; ++i)
            if (p.teeth[size_t(i)].stada() == StadaGomurPlast) {
                addLine(p, day, practitioner, fc, QStringLiteral("0804"));
                break;
            }
    // Only a visit that set treated can get "1101".
    if (treated && r.chance(0.05))
        addLine(p, day, practitioner, fc, QStringLiteral("1101"));
}

// The next visit: the recall interval, sooner when treatment waits.
int PatientMaker::nextVisit(const Patient &p, int day)
{
    Rng &r = m_rng;
    // A positive p.recRepeat fixes the interval in months; otherwise 9–24 months are drawn afresh
    // at each visit.
    int months = p.recRepeat > 0 ? p.recRepeat : r.between(9, 24);
    int next = Day_add_months(day, months) + r.between(-25, 25);
    // A pending crown, or an 8% chance at any visit, replaces the recall with a day 14–45 days
    // after today.
    if (p.pendingCrown >= 0 || r.chance(0.08))
        next = day + r.between(14, 45);
    // This runs after the line above, so even a crown visit can slip by 3–12 months.
    if (r.chance(0.15))
        next = Day_add_months(next, r.between(3, 12)); // the patient skipped a recall
    // The next visit is never less than a week away before nextWorkday adjusts it. For example, a
    // 12-month recall from day D with +10 drawn lands on D + 12 months + 10 days, or 3–12 months
    // later if the recall is skipped.
    return nextWorkday(qMax(next, day + 7));
}

void PatientMaker::finishPatient(Patient &p)
{
    // The visit loop only erupted teeth up to the last visit's age; this brings them up to the
    // patient's current age.
    eruptTeeth(p.teeth, p.ageNow);
    bookComing(p);
    settleCard(p);
    takeDocuments(p);
    // m_rng.chance(0.2) is drawn only for active patients without caries, so those two tests also
    // shift the draws left for later patients.
    p.complete = p.active() && !p.caries() && m_rng.chance(0.2);
    // With a 5% chance, a note row with line number 0 is put first in p.ltexti.
    if (m_rng.chance(0.05))
        p.ltexti.prepend(QVariantList { p.uniq, 0, m_rng.pick(noteTexts()) });
    // planTreatment runs last, after the card is settled and the documents are taken.
    planTreatment(p);
}

} // namespace glimra::demo
