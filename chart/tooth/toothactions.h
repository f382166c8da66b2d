#pragma once
// The chart actions on tooth records, as plain functions without a screen: the whole-tooth
// actions (dotonn), the group actions (doinstant, batchact), a click on a surface or root of the
// enlarged tooth (click_flot), the effect of a stored card line (updatetanngard) and the surface
// editor of the card's line entry (FlataRitill).
//
// Action (effect) codes: 256-264 surfaces (the low 4 bits are the surface state), 512-518 roots,
// 768-812 the whole tooth (768 + k), 1024-1035 groups of teeth; 0 no effect, -1 no action.
//
// How the card's line entry uses them (the card comes before the chart and links only this
// library):
//   - when the tooth field takes a tooth and the effect takes surfaces (256 ≤ effect < 768):
//       m_ritill.byrja(tooth, opinnTanngardur().tennur().tonn(tooth));   // the stored tooth
//       m_picture->setTooth(tooth, m_ritill.afrit());                     // chart/toothui
//   - a surface letter typed, or a place clicked in the picture:
//       switch (m_ritill.beitaStaf(effect, letter)) {   // or beita(effect, place)
//       case AdgerdarSvar::Breytt: toggle the letter in the text; m_picture->setTooth(tooth, m_ritill.afrit()); break;
//       case AdgerdarSvar::Pip: QApplication::beep(); break;
//       case AdgerdarSvar::Ekkert: break;
//       }
//   - when the line is stored: the card applies updatetanngard (below) to the stored status in
//     the line's own unit of work, then opinnTanngardur().lesaAftur() lets the chart draw it.
#include "chart/tooth/toothmodel.h"

#include <QChar>

namespace glimra {

// Groups of action codes (code AND 0xF00).
constexpr int kFlatahopur = 256;
constexpr int kRotahopur = 512;
constexpr int kTannhopur = 768;
constexpr int kHopadgerdir = 1024;
inline int ahrifaHopur(int code) { return code & 0xF00; }

// Some named codes.
enum AdgerdarKodi {
    KodiEnginAhrif = 0,
    KodiHreinsaFlot = 256,
    KodiSkemmdir = 257,
    KodiRotfylling = 513,
    KodiGullstifti = 514,
    KodiStalstifti = 517,
    KodiVantarRot = 518,
    KodiHreinsaTonn = 768,
    KodiIgraedsla = 788,
    KodiTonnDregin = 799,
    KodiMerki1 = 801,
    KodiMerki12 = 812,
    KodiHaettaVid = 1024,
    KodiFyrstaHopadgerd = 1025,
    KodiSidastaHopadgerd = 1035,
};

// What an action did.
enum class AdgerdarSvar {
    Breytt, // applied (the tooth changed, or the editor accepted it)
    Pip, // refused with a beep
    Ekkert, // nothing to do
};

// The whole-tooth action k = code - 768 (0-255) on one tooth: 0 clears it, 1 and 2 lost and not
// erupted, the crowns, pontics, dentures and "extracted" toggle the state (and set the roots),
// 20 toggles the implant, 33-44 toggle the markers 1-12. The DMF class is recomputed. False for
// the k that do nothing (21-30, 32, 45-255).
bool dotonn(TannFaersla &t, int k);
// The same on tooth i of a status.
bool dotonn(Tanngardur &g, int tooth, int k);

// For every tooth from-to: the surfaces bytes := surfaces, the roots := roots, the marker :=
// marker, the state := state (the implant bit stays), the DMF class recomputed.
void batchact(Tanngardur &g, int from, int to, quint8 roots, quint8 surfaces, int marker, int state);
// The group actions 1025-1035 (all, upper or lower permanent or primary teeth missing; the
// permanent teeth not erupted; upper and lower dentures). False for any other code.
bool doinstant(Tanngardur &g, int code);
struct TannBil {
    int fra = 0, til = -1, stada = 0;
};
// The teeth and state of a group action; til < fra for another code.
TannBil hopadgerd(int code);

// A click on place 0-7, 11 or 12 of the enlarged tooth with the current action: a surface action
// toggles the surface or strip to the action's state (refused with a beep on a tooth with a
// whole-tooth state except on the strips, and on a root); a root action fills, posts or marks the
// root missing (refused with a beep off the roots); 256 on a root counts as 512. The DMF class is
// recomputed. Ekkert for other actions and for 512.
AdgerdarSvar click_flot(TannFaersla &t, int action, int place);

// The effect of a stored card line on the status (the card's updatetanngard without the write):
// surfaces (256-264) set the surfaces the line names, roots (513-518) the roots named in root
// mode, the whole tooth (768-812) as dotonn. Only a single tooth 0-51 is affected. False when
// nothing changed.
bool updatetanngard(Tanngardur &g, int effect, int tooth, quint8 surfaces);

// The place of a surface letter (M, O, D, L, B, C, R in either case): 0-4, 11, 12; in root mode
// M, O and D name the roots 1-3 (places 5-7). -1 for another character.
int stadurStafs(QChar letter, bool rotarhamur);

// The surface editor of the line entry: works on the entry's own copy of one tooth and changes
// nothing else. A surface action is refused with a beep on a tooth whose stored byte 9 is not 0
// (an implant alone refuses too) unless on the C or R strip, and on a root; a root action is
// refused with a beep off the roots; a place already showing the action's value goes back to
// its stored value, any other takes the action's value; every other action is refused silently.
class FlataRitill {
public:
    // The tooth of the line and its stored record become the start.
    void byrja(int tooth, const TannFaersla &geymd);
    void hreinsa();
    int tonn() const { return m_tonn; }
    const TannFaersla &afrit() const { return m_afrit; }
    const TannFaersla &geymd() const { return m_geymd; }

    AdgerdarSvar beita(int effect, int place);
    // A typed letter: its place in the mode the effect gives (roots for 512-767).
    AdgerdarSvar beitaStaf(int effect, QChar letter);

private:
    int m_tonn = -1;
    TannFaersla m_geymd, m_afrit;
};

} // namespace glimra
