// The demo practice's teeth: when teeth come through, the mouth a patient comes with, the chart
// effects of card lines and the periodontal charts.
#include "tool/demosections.h"

#include "foundation/dates.h"

namespace glimra::demo {

namespace {
// Age in years at which a permanent tooth (position 0 central incisor .. 7 third molar) and a
// primary tooth (0 central .. 4 second molar) comes through.
constexpr int kEruptPermanent[8] = { 7, 8, 11, 10, 11, 6, 12, 18 };
// Indexed like kEruptPermanent but by primary position 0..4.
constexpr int kEruptPrimary[5] = { 1, 1, 2, 1, 2 };
// A tooth is blank when every byte other than 8 and 9 is zero and its state is none or unerupted.
// Only blank teeth are touched when teeth come through.
bool blankTooth(const TannFaersla &t)
{
    for (int i = 0; i < kTannBaeti; ++i)
        if (i != 8 && i != 9 && t.b[size_t(i)] != 0)
            return false;
    return t.stada() == StadaEngin || t.stada() == StadaOkomin;
}
} // namespace

// The root count is clamped to 1..3, whatever rotaFjoldi() returns.
int rootsOf(int tooth) { return qBound(1, rotaFjoldi(tooth), 3); }
// Indexes 0..31 are permanent teeth at position i % 8, and 32 onward are primary teeth at position
// (i - 32) % 5. At age 9.5, index 3 (position 3, age 10) stays unerupted while index 5 (age 6)
// becomes present.
void eruptTeeth(Teeth &teeth, double age)
{
    for (int i = 0; i < 32; ++i) {
        TannFaersla &t = teeth[size_t(i)];
        if (!blankTooth(t) || i % 8 == 7)
            continue; // third molars are decided once, when the patient comes
        t.setStada(age >= kEruptPermanent[i % 8] ? StadaEngin : StadaOkomin);
        t.uppfaeraDmf();
    }
    for (int i = 32; i < kTennur; ++i) {
        TannFaersla &t = teeth[size_t(i)];
        if (!blankTooth(t))
            continue;
        t.setStada(age >= kEruptPrimary[(i - 32) % 5] ? StadaEngin : StadaOkomin);
        t.uppfaeraDmf();
    }
}
bool presentPermanent(const TannFaersla &t) { return t.stada() == StadaEngin && !t.implant(); }
// Maps surface bits 0..6 to M, O, D, L, B, C, R; bit must be in 0..6.
int surfacePlace(int bit)
{
    static const int places[7] = { StadurM, StadurO, StadurD, StadurL, StadurB, StadurC, StadurR };
    return places[bit];
}
// A tooth out of range or an effect of 0 changes nothing. 256..264 sets each chosen surface to
// effect - 256, so surfaces 0b101 with 258 set M and D to 2. 513 fills every root. 514..517 puts a
// post in root 0 with material (effect - 514) << 2. 768..799 sets the state.
void applyEffect(Teeth &teeth, int tooth, int surfaces, int effect)
{
    if (tooth < 0 || tooth >= kTennur || effect == 0)
        return;
    TannFaersla &t = teeth[size_t(tooth)];
    if (effect >= 256 && effect <= 264) {
        for (int bit = 0; bit < 7; ++bit)
            if (surfaces & (1 << bit))
                t.setFlotur(surfacePlace(bit), effect - 256);
    } else if (effect == 513) {
        for (int r = 0; r < rootsOf(tooth); ++r)
            t.setRot(r, quint8(t.rot(r) | RotFyllt));
    } else if (effect >= 514 && effect <= 517) {
        t.setRot(0, quint8((t.rot(0) & ~RotEfniMaski) | RotStifti | ((effect - 514) << 2)));
    } else if (effect >= 768 && effect <= 799) {
        t.setStada(effect - 768);
    }
    t.uppfaeraDmf();
}
int surfaceCount(int bits)
{
    int n = 0;
    for (int b = 0; b < 7; ++b)
        n += (bits >> b) & 1;
    return n;
}

// Returns 96 bytes: two halves of 3 rows by 16 columns, where 255 marks no reading. Values are
// clamped to 0..254 so they never equal that mark. Upper column 0 is tooth index 7 and column 8 is
// index 8; lower column 0 is index 31 and column 8 is index 16.
QByteArray periodontalPage(Rng &rng, const Teeth &teeth, int base, int spread, bool yesNo)
{
    QByteArray b(96, char(255));
    // Upper grid: teeth 18..11, 21..28 (indexes 7..0, 8..15); lower: 48..41, 31..38.
    for (int half = 0; half < 2; ++half)
        for (int col = 0; col < 16; ++col) {
            const int tooth = half == 0 ? (col < 8 ? 7 - col : col) : (col < 8 ? 31 - col : 16 + (col - 8));
            const TannFaersla &t = teeth[size_t(tooth)];
            if (!(t.stada() == StadaEngin || (t.stada() >= 3 && t.stada() <= 16)))
                continue;
            for (int row = 0; row < 3; ++row) {
                const int v = yesNo ? (rng.chance(0.25) ? 10 : 0) : qBound(0, base + rng.between(-spread, spread), 254);
                b[half * 48 + row * 16 + col] = char(v);
            }
        }
    return b;
}

// Builds the mouth as it is at registration. A third molar stays unerupted before 17; from 17 it
// is extracted with chance 0.35, else unerupted with chance 0.3, else present. Loss at 35 and
// older has chance (age - 30)/350, so 0.1 at 65.
void PatientMaker::makeFirstMouth(Patient &p)
{
    Rng &r = m_rng;
    const double age0 = yearsBetween(p.birth, p.reg);
    eruptTeeth(p.teeth, age0);
    for (int i = 0; i < 32; ++i) {
        TannFaersla &t = p.teeth[size_t(i)];
        const int pos = i % 8;
        if (pos == 7) {
            if (age0 < 17)
                t.setStada(StadaOkomin);
            else
                t.setStada(r.chance(0.35) ? StadaDregin : (r.chance(0.3) ? StadaOkomin : StadaEngin));
        } else if (t.stada() == StadaEngin && age0 >= 12) {
            if (age0 >= 35 && r.chance((age0 - 30) / 350.0))
                t.setStada(StadaTapud);
            else if (age0 >= 40 && pos >= 3 && r.chance((age0 - 35) / 500.0))
                t.setStada(StadaPostMalm);
            else if (pos >= 3 && r.chance(qMin(0.55, age0 / 110.0))) {
                // Fillings are silver with chance 0.6 for patients born before 1985, and composite
                // otherwise.
                const int state = (p.birth < Day_make(1, 1, 1985) && r.chance(0.6)) ? FlotSilfur : FlotComposit;
                t.setFlotur(StadurO, state);
                if (r.chance(0.4))
                    t.setFlotur(r.chance(0.5) ? StadurM : StadurD, state);
            }
        }
        t.uppfaeraDmf();
    }
    // Only teeth 0..15 (the upper jaw) that are lost or extracted become part of the denture.
    if (age0 >= 72 && r.chance(0.2)) // an upper denture
        for (int i = 0; i < 16; ++i)
            if (p.teeth[size_t(i)].stada() == StadaTapud || p.teeth[size_t(i)].stada() == StadaDregin) {
                p.teeth[size_t(i)].setStada(StadaGomurPlast);
                p.teeth[size_t(i)].uppfaeraDmf();
            }
}

} // namespace glimra::demo
