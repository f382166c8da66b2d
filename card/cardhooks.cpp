#include "card/cardhooks.h"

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

void setUpdatetanngard(ToothUpdate update) { toothUpdate() = std::move(update); }
bool hasUpdatetanngard() { return bool(toothUpdate()); }

bool applyLineEffect(TannFaersla &tooth, int effect, quint8 surfaces)
{
    switch (effect & 0xF00) {
    case 256: {
        // the named surfaces take the state (set, never toggled)
        if (surfaces & FlotRotarhamur)
            return false;
        const int state = effect & 0xF;
        const std::pair<quint8, int> places[] = { { FlotM, StadurM }, { FlotO, StadurO }, { FlotD, StadurD },
            { FlotL, StadurL }, { FlotB, StadurB }, { FlotC, StadurC }, { FlotR, StadurR } };
        bool any = false;
        for (const auto &[bit, place] : places)
            if (surfaces & bit) {
                tooth.setFlotur(place, state);
                any = true;
            }
        return any;
    }
    case 512: {
        if (effect < 513 || effect > 518)
            return false;
        bool any = false;
        for (int root = 0; root < 3; ++root) {
            if (!(surfaces & (1 << root)))
                continue;
            const quint8 r = tooth.rot(root);
            if (effect == 513)
                tooth.setRot(root, quint8(r | RotFyllt));
            else if (effect == 518)
                tooth.setRot(root, 1);
            else
                tooth.setRot(root, quint8((r & 0xF0) | (2 + 4 * (effect - 514))));
            any = true;
        }
        return any;
    }
    default:
        return false;
    }
}

bool updatetanngard(const GagnaTenging &t, int punique, const RecLine &line, QString *villa)
{
    if (line.effect == 0 || line.isPayment())
        return true;
    if (toothUpdate())
        return toothUpdate()(t, punique, line, villa);
    // Until the chart is connected: surface and root effects go to the tooth status here; a
    // whole-tooth effect needs the chart's own rules and waits for it.
    const int group = line.effect & 0xF00;
    const int index = line.tooth();
    if ((group == 256 || group == 512) && index >= 0 && index < kTennur) {
        Tanngardur g;
        if (!lesa_tanngard(t, punique, g, villa))
            return false;
        TannFaersla tooth = g.tonn(index);
        if (!applyLineEffect(tooth, line.effect, quint8(line.surfaces())))
            return true;
        g.setTonn(index, tooth);
        return skrifa_tanngard(t, punique, g, villa);
    }
    Log_event(QStringLiteral("updatetanngard"),
        QStringLiteral("Tannstaða ekki uppfærð (lína %1, áhrif %2): kortið er ekki tengt tannstöðunni")
            .arg(line.num)
            .arg(line.effect));
    return true;
}

} // namespace glimra
