/*
 * Applies chart actions to tooth records: whole-tooth states, implant and marker toggles (dotonn),
 * surface and root clicks (click_flot), ranges of teeth (batchact, doinstant), the card's
 * stored-line effects (updatetanngard), and a surface editor that edits a copy against a stored
 * base (FlataRitill). Single-tooth actions work on a copy and call uppfaeraDmf after changing it.
 * Byte 10 holds the marker, bytes 0-4 take surface values in batchact, and roots are addressed by
 * index 0-2.
 */
#include "chart/tooth/toothactions.h"

namespace glimra {

namespace {

void setjaRaetur(TannFaersla &t, quint8 value)
{
    // Gives all three roots the same byte.
    for (int r = 0; r < 3; ++r)
        t.setRot(r, value);
}

// Byte 9's state code := 0 when it holds k already, else k; the implant bit stays.
void vixlaStodu(TannFaersla &t, int k) { t.setStada(t.stada() == k ? StadaEngin : k); }

// The state and implant actions clear the marker; "perio?" (3) survives some of them.
void hreinsaMerki(TannFaersla &t, bool perioStays)
{
    // A marker of 3 survives only when perioStays; every other marker is cleared.
    if (!(perioStays && t.b[10] == 3))
        t.b[10] = 0;
}

// The crown-like state codes are 3-6, 9-12, 15 and 16; they toggle the state and keep a marker of
// 3.
bool krona(int k) { return (k >= 3 && k <= 6) || (k >= 9 && k <= 12) || k == 15 || k == 16; }
// These state codes set every root missing and clear any marker.
bool tapadaStada(int k) { return k == 7 || k == 8 || k == 13 || k == 14 || (k >= 17 && k <= 19) || k == StadaDregin; }

// Only these places take a surface value.
bool flatarStadur(int place) { return (place >= StadurM && place <= StadurB) || place == StadurC || place == StadurR; }

// The root byte a root action gives: 513 fills, 514-517 put a post of material code - 514 (the
// low 4 bits := 2 + 4 × material, which also clears "missing"), 518 marks the root missing.
quint8 rotargildi(quint8 rb, int action)
{
    if (action == KodiRotfylling)
        return quint8(rb | RotFyllt);
    // For example, material offset 1 gives low bits 2 + 4 = 6, and the high four bits of the root
    // byte are kept.
    if (action >= KodiGullstifti && action <= KodiStalstifti)
        return quint8((rb & 0xF0) | (2 + 4 * (action - KodiGullstifti)));
    // Every other action gives missing; the callers check rotaradgerd first.
    return RotVantar; // 518
}

// The root actions form the contiguous code range from KodiRotfylling to KodiVantarRot.
bool rotaradgerd(int action) { return action >= KodiRotfylling && action <= KodiVantarRot; }

// Whether the root already shows what the action gives.
bool rotSynir(quint8 rb, int action)
{
    if (action == KodiRotfylling)
        return TannFaersla::rotFyllt(rb);
    // The root must have a post, and its material must equal the action's offset from
    // KodiGullstifti.
    if (action >= KodiGullstifti && action <= KodiStalstifti)
        return TannFaersla::rotStifti(rb) && TannFaersla::rotEfni(rb) == action - KodiGullstifti;
    return rb == RotVantar;
}

} // namespace

bool dotonn(TannFaersla &t, int k)
{
    // Code 0 resets the tooth to an empty record.
    if (k == 0) {
        t = TannFaersla {};
    } else if (k == StadaTapud) {
        setjaRaetur(t, RotVantar);
        vixlaStodu(t, k);
        hreinsaMerki(t, false);
    } else if (k == StadaOkomin) {
        setjaRaetur(t, 0);
        vixlaStodu(t, k);
        hreinsaMerki(t, true);
    } else if (krona(k)) {
        vixlaStodu(t, k);
        hreinsaMerki(t, true);
    } else if (tapadaStada(k)) {
        setjaRaetur(t, RotVantar);
        vixlaStodu(t, k);
        hreinsaMerki(t, false);
    } else if (k == 20) { // implant
        // Toggling the implant sets every root missing and leaves the state code as it is.
        setjaRaetur(t, RotVantar);
        t.setImplant(!t.implant());
        hreinsaMerki(t, true);
    } else if (k >= 33 && k <= 44) { // markers 1-12
        // Codes 33-44 give markers 1-12. Applying the marker already set clears it: 35 sets 3, and
        // a second 35 clears it.
        const quint8 m = quint8(k - 32);
        t.b[10] = t.b[10] == m ? 0 : m;
    } else {
        // For an unknown code the tooth is left untouched.
        return false;
    }
    t.uppfaeraDmf();
    return true;
}

bool dotonn(Tanngardur &g, int tooth, int k)
{
    if (!erTannvisir(tooth))
        return false;
    // The action works on a copy, so a refused code leaves the stored tooth unchanged.
    TannFaersla t = g.tonn(tooth);
    if (!dotonn(t, k))
        return false;
    g.setTonn(tooth, t);
    return true;
}

void batchact(Tanngardur &g, int from, int to, quint8 roots, quint8 surfaces, int marker, int state)
{
    // The range is clamped to 0..kTennur-1, and a from above to does nothing.
    for (int i = qMax(from, 0); i <= qMin(to, kTennur - 1); ++i) {
        TannFaersla t = g.tonn(i);
        // Surfaces, roots, marker and state are all set outright, with no toggling.
        for (int k = 0; k <= 4; ++k)
            t.b[size_t(k)] = surfaces;
        setjaRaetur(t, roots);
        t.b[10] = quint8(marker);
        t.setStada(state);
        g.setTonn(i, t);
    }
}

TannBil hopadgerd(int code)
{
    // Each group code maps to an inclusive tooth range and a state; any other code gives a default
    // TannBil.
    switch (code) {
    case 1025:
        return { 0, 31, StadaTapud };
    case 1026:
        return { 0, 15, StadaTapud };
    case 1027:
        return { 16, 31, StadaTapud };
    case 1028:
        return { 32, 51, StadaTapud };
    case 1029:
        return { 32, 41, StadaTapud };
    case 1030:
        return { 42, 51, StadaTapud };
    case 1031:
        return { 0, 31, StadaOkomin };
    case 1032:
        return { 0, 15, StadaGomurPlast };
    case 1033:
        return { 0, 15, StadaGomurPostulin };
    case 1034:
        return { 16, 31, StadaGomurPlast };
    case 1035:
        return { 16, 31, StadaGomurPostulin };
    default:
        return {};
    }
}

bool doinstant(Tanngardur &g, int code)
{
    const TannBil b = hopadgerd(code);
    // doinstant treats a range whose til is below its fra as no action.
    if (b.til < b.fra)
        return false;
    // Every tooth in the range gets all roots missing, surfaces and marker 0, and the range's
    // state.
    batchact(g, b.fra, b.til, RotVantar, 0, 0, b.stada);
    return true;
}

AdgerdarSvar click_flot(TannFaersla &t, int action, int place)
{
    // KodiHreinsaFlot on a root place is moved into the root group, so the root branch handles it.
    if (action == KodiHreinsaFlot && place >= StadurRot1 && place <= StadurRot3)
        action = kRotahopur;
    if (action >= kFlatahopur && action < kRotahopur) {
        // On a place below 10, a surface action beeps when the tooth has a state or the place is a
        // root place.
        if ((t.stada() != StadaEngin || (place >= StadurRot1 && place <= 9)) && place < 10)
            return AdgerdarSvar::Pip;
        if (!flatarStadur(place))
            return AdgerdarSvar::Ekkert;
        // The low four bits give the surface value; applying the value already there resets the
        // surface to FlotHeil.
        const int v = action & 0x0F;
        t.setFlotur(place, t.flotur(place) == v ? FlotHeil : v);
    } else if (action >= kRotahopur && action < kTannhopur) {
        // Root actions apply only on the three root places.
        if (place < StadurRot1 || place > StadurRot3)
            return AdgerdarSvar::Pip;
        if (!rotaradgerd(action))
            return AdgerdarSvar::Ekkert; // 512 and the codes no action has
        const int r = place - StadurRot1;
        const quint8 rb = t.rot(r);
        // Filling toggles the fill bit, and missing toggles between missing and 0. A post already
        // shown is removed and the other bits are kept; anything else goes through rotargildi.
        if (action == KodiRotfylling)
            t.setRot(r, quint8(rb ^ RotFyllt));
        else if (action == KodiVantarRot)
            t.setRot(r, rb == RotVantar ? 0 : RotVantar);
        else if (rotSynir(rb, action))
            t.setRot(r, quint8(rb & ~(RotStifti | RotEfniMaski))); // the post of that material comes out
        else
            t.setRot(r, rotargildi(rb, action));
    } else {
        return AdgerdarSvar::Ekkert;
    }
    t.uppfaeraDmf();
    return AdgerdarSvar::Breytt;
}

bool updatetanngard(Tanngardur &g, int effect, int tooth, quint8 surfaces)
{
    // surfaces is a bit mask. For surface effects, bits 0-6 pick M, O, D, L, B, C, R, so 0b101
    // sets M and D; for root effects, bits 0-2 pick the roots. Values are set here, not toggled as
    // clicks are.
    if (!erTannvisir(tooth))
        return false;
    TannFaersla t = g.tonn(tooth);
    switch (ahrifaHopur(effect)) {
    case kFlatahopur: {
        static constexpr int places[7] = { StadurM, StadurO, StadurD, StadurL, StadurB, StadurC, StadurR };
        for (int bit = 0; bit < 7; ++bit)
            if (surfaces & (1 << bit))
                t.setFlotur(places[bit], effect & 0x0F);
        break;
    }
    case kRotahopur:
        if (!rotaradgerd(effect))
            return false;
        for (int r = 0; r < 3; ++r)
            if (surfaces & (1 << r))
                t.setRot(r, rotargildi(t.rot(r), effect));
        break;
    case kTannhopur:
        // Tooth effects pass their offset from kTannhopur to dotonn as the code.
        if (!dotonn(t, effect - kTannhopur))
            return false;
        break;
    default:
        return false;
    }
    t.uppfaeraDmf();
    // The result is true only when the tooth really changed; an unchanged result is not stored.
    if (t == g.tonn(tooth))
        return false;
    g.setTonn(tooth, t);
    return true;
}

int stadurStafs(QChar letter, bool rotarhamur)
{
    // Letters are matched without regard to case. In root mode M, O and D name roots 1-3, the
    // other letters keep their surface places, and an unknown letter gives -1.
    switch (letter.toUpper().unicode()) {
    case 'M':
        return rotarhamur ? StadurRot1 : StadurM;
    case 'O':
        return rotarhamur ? StadurRot2 : StadurO;
    case 'D':
        return rotarhamur ? StadurRot3 : StadurD;
    case 'L':
        return StadurL;
    case 'B':
        return StadurB;
    case 'C':
        return StadurC;
    case 'R':
        return StadurR;
    default:
        return -1;
    }
}

void FlataRitill::byrja(int tooth, const TannFaersla &geymd)
{
    // A tooth index that erTannvisir refuses clears the editor: index -1 and empty records.
    m_tonn = erTannvisir(tooth) ? tooth : -1;
    m_geymd = m_tonn >= 0 ? geymd : TannFaersla {};
    // The copy starts equal to the stored record, and beita changes only the copy.
    m_afrit = m_geymd;
}

void FlataRitill::hreinsa() { byrja(-1, TannFaersla {}); }

AdgerdarSvar FlataRitill::beita(int effect, int place)
{
    if (m_tonn < 0)
        return AdgerdarSvar::Ekkert;
    if (ahrifaHopur(effect) == kFlatahopur) {
        // This follows the same beep rule as click_flot, but tests byte 9 of the stored record.
        if ((m_geymd.b[9] != 0 || (place >= StadurRot1 && place <= 9)) && place < 10)
            return AdgerdarSvar::Pip;
        if (!flatarStadur(place))
            return AdgerdarSvar::Ekkert;
        const int v = effect & 0x0F;
        // Applying the value already shown restores the stored surface value instead of clearing
        // it, so a second click undoes the first.
        m_afrit.setFlotur(place, m_afrit.flotur(place) == v ? m_geymd.flotur(place) : v);
    } else if (ahrifaHopur(effect) == kRotahopur) {
        if (place < StadurRot1 || place > StadurRot3)
            return AdgerdarSvar::Pip;
        if (!rotaradgerd(effect))
            return AdgerdarSvar::Ekkert;
        const int r = place - StadurRot1;
        const quint8 rb = m_afrit.rot(r);
        // Likewise, a root that already shows the action's result gets its stored byte back.
        m_afrit.setRot(r, rotSynir(rb, effect) ? m_geymd.rot(r) : rotargildi(rb, effect));
    } else {
        return AdgerdarSvar::Ekkert;
    }
    m_afrit.uppfaeraDmf();
    return AdgerdarSvar::Breytt;
}

AdgerdarSvar FlataRitill::beitaStaf(int effect, QChar letter)
{
    // Root-group effects read M, O and D as roots 1-3.
    const int place = stadurStafs(letter, ahrifaHopur(effect) == kRotahopur);
    if (place < 0)
        return AdgerdarSvar::Pip;
    return beita(effect, place);
}

} // namespace glimra
