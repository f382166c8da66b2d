/*
 * Provides the card page's print menu entries and the shared registry of card hooks, each a
 * function-local static. It also applies a stored line's chart effect. A replacement set with
 * setUpdatetanngard takes over entirely. Otherwise the patient's teeth are read through the
 * caller's connection, changed by the chart rule and written back through it.
 */
#include "card/cardhooks.h"

#include "chart/tooth/toothactions.h"
#include "chart/tooth/toothmodel.h"
#include "chart/tooth/toothstore.h"

#include "foundation/eventlog.h"

namespace glimra {

const char *const kEkkiTiltaekt = "Ekki tiltækt enn";

const QList<PrintMenuItem> &printMenuItems()
{
    static const QList<PrintMenuItem> items = {
        { "M_eiginnreikning", "Eiginn reikning" },
        { "PM_sendsi", "Senda reikning rafrænt til SÍ ..." },
        { "M_greidslukvittun", "Greiðslukvittun" },
        { "M_trreikning", "TR reikning" },
        { "M_tannsmidareikning", "Tannsmíðareikning" },
        { "M_sundurlidunk", "Sundurliðun" },
        { "M_alltkortid", "Allt kortið" },
        { "M_innheimta", "&Senda kröfu í innheimtu ..." },
        { "M_kreditnota", "Kreditnótu" },
        { "M_sjukrasaga", "Sjúkrasögu" },
        { "M_tilvtannr", "Tilvísun Tannréttinga..." },
        { "M_tilvisun", "Tilvísun.." },
        { "M_trumsokn", "TR umsókn..." },
        { "M_averkavottord", "Áverkavottorð TR" },
        { "M_vottord", "Vottorð..." },
        { "M_lyfsedill", "Lyfseðill..." },
        { "M_radvisa", "Raðsamningur VISA" },
        { "M_radeuro", "Raðsamningur EURO" },
    };
    return items;
}

CardHooks &cardHooks()
{
    static CardHooks hooks;
    return hooks;
}

namespace {
ToothUpdate &toothUpdate()
{
    static ToothUpdate update;
    return update;
}
} // namespace

// Setting an empty function restores the built-in path, since the call below checks the function
// for emptiness.
void setUpdatetanngard(ToothUpdate update) { toothUpdate() = std::move(update); }

bool updatetanngard(const GagnaTenging &t, int punique, const RecLine &line, QString *villa)
{
    // Lines without an effect, and payments, change no teeth, so they succeed without the chart
    // being read.
    if (line.effect == 0 || line.isPayment())
        return true;
    // The replacement's result and its villa go straight to the caller.
    if (toothUpdate())
        return toothUpdate()(t, punique, line, villa);
    // The chart's own rule for the line's effect, on the status as stored, written in the
    // caller's unit (so the line and its effect go in together or not at all).
    Tanngardur g;
    if (!lesa_tanngard(t, punique, g, villa))
        return false;
    // A false from the chart rule counts as nothing to change: the line still succeeds and the
    // unchanged teeth are not written.
    if (!updatetanngard(g, line.effect, line.tooth(), quint8(line.surfaces())))
        return true;
    return skrifa_tanngard(t, punique, g, villa);
}

} // namespace glimra
