/*
 * Holds the dentist's chart state over an open dentition (OpinnTanngardur): the chosen action
 * code, the selected tooth with a copy for the enlargement, the DMF count and the marker colours.
 * The free functions turn action codes into display texts and build the button groups, the lone
 * buttons and the action menu from one table of codes. The page calls setadg, hopurValinn,
 * doinstant, click_tonn and click_flot; the tooth rules run on the dentition, and breytt or
 * update_DMF then recount DMF and emit signals for redrawing. Changes made elsewhere reach the
 * class through the listener that the constructor registers.
 */
#include "chart/vorpgard.h"

#include "foundation/dates.h"
#include "foundation/displaytexts.h"
#include "foundation/seams.h"

#include <QPainter>

namespace glimra {

namespace {

// Prefix that merkisNafn strips from a marker's text to get the name shown on its button.
const QString kMerki = QStringLiteral("Merki: ");

// One built-in text per action code; adgerdarTexti falls back to it when the settings give no text
// for the code.
struct Texti {
    int kodi;
    const char *texti;
};
// What resources/Text.txt ships with: the texts the action label shows.
constexpr Texti kTextar[] = { { 0, "Engin áhrif" }, { 256, "Hreinsa flöt" }, { 257, "Skemmdir" },
    { 258, "Composit fylling" }, { 259, "Silfurfylling" }, { 260, "Sementsfylling" }, { 261, "Gullfylling" },
    { 262, "Postulínsfylling" }, { 263, "Glerjónómerfylling" }, { 264, "Skorufylling" }, { 513, "Rótfylling" },
    { 514, "Gullstifti" }, { 515, "AgPd-stifti" }, { 516, "Títanstifti" }, { 517, "Stálstifti" }, { 518, "Vantar rót" },
    { 768, "Hreinsa tönn" }, { 769, "Tönn tapast" }, { 770, "Ókomin tönn" }, { 771, "Gullkróna" },
    { 772, "Gullfacetta" }, { 773, "3/4 gullkróna" }, { 774, "4/5 gullkróna" }, { 775, "Gull pontic" },
    { 776, "Gull svifliður" }, { 777, "Postulín jacket" }, { 778, "Postulín/málmur" }, { 779, "AgPd-króna" },
    { 780, "AgPd-facetta" }, { 781, "AgPd pontic" }, { 782, "AgPd svifliður" }, { 783, "Plastkróna" },
    { 784, "Stálkróna" }, { 785, "Ætibrú" }, { 786, "Partgómur, plast" }, { 787, "Partgómur, postulín" },
    { 788, "Ígræðsla" }, { 799, "Tönn dregin" }, { 801, "Merki: Skorufylla?" }, { 802, "Merki: Tönn fer!" },
    { 803, "Merki: Perio?" }, { 804, "Merki: Fylling lekur" }, { 805, "Merki: Merki 5" }, { 806, "Merki: Merki 6" },
    { 807, "Merki: Merki 7" }, { 808, "Merki: Merki 8" }, { 1024, "Hætta við" }, { 1025, "Fullorðinstennur vantar" },
    { 1026, "Fullorðins efri vantar" }, { 1027, "Fullorðins neðri vantar" }, { 1028, "Barnatennur vantar" },
    { 1029, "Barnatennur efri vantar" }, { 1030, "Barnatennur neðri vantar" }, { 1031, "Fullorðinstennur ókomnar" },
    { 1032, "Efri gómur, plast" }, { 1033, "Efri gómur, postulín" }, { 1034, "Neðri gómur, plast" },
    { 1035, "Neðri gómur, postulín" } };

// The texts hold Icelandic letters, so the literals are decoded as UTF-8.
QString s(const char *text) { return QString::fromUtf8(text); }

} // namespace

QString adgerdarLykill(int code)
{
    // The key uses the low 12 bits as three uppercase hex digits, e.g. 771 = 0x303 gives
    // "tact_303" and 1024 gives "tact_400".
    return QStringLiteral("tact_") + QStringLiteral("%1").arg(code & 0xFFF, 3, 16, QLatin1Char('0')).toUpper();
}

QString innbyggdurAdgerdarTexti(int code)
{
    // Linear search; a code missing from kTextar gives an empty string.
    for (const Texti &t : kTextar)
        if (t.kodi == code)
            return s(t.texti);
    return QString();
}

// Display_text gets the key for the code and the built-in text as its default.
QString adgerdarTexti(int code) { return Display_text(adgerdarLykill(code), innbyggdurAdgerdarTexti(code)); }

namespace {
// The name of a marker: its text without "Merki: "; empty when it has none.
QString merkisNafn(int code)
{
    // E.g. "Merki: Tönn fer!" becomes "Tönn fer!"; trimming makes a text of only spaces count as
    // no name.
    QString text = adgerdarTexti(code);
    if (text.startsWith(kMerki))
        text = text.mid(kMerki.size());
    return text.trimmed();
}
} // namespace

bool merkiHefurNafn(int code) { return !merkisNafn(code).isEmpty(); }

QString merkisHnappur(int code)
{
    const QString name = merkisNafn(code);
    // A marker without a name is shown by its number, e.g. code 810 gives "#10".
    return name.isEmpty() ? QStringLiteral("#%1").arg(code - 800) : name;
}

QList<Hnappahopur> hnappahopar()
{
    // Groups 1-7 in button order; each sub-button pairs a label with the code it sends to
    // chooseAction.
    QList<Hnappahopur> g {
        { 1, s("fyllingar"),
            { { s("composite"), 258 }, { s("silfur"), 259 }, { s("sement"), 260 }, { s("gull"), 261 },
                { s("postulín"), 262 }, { s("glassinonomer"), 263 }, { s("skoru"), 264 }, { s("rótfylling"), 513 } } },
        { 2, s("krónur"),
            { { s("gullkróna"), 771 }, { s("gullfacettu"), 772 }, { s("3/4 gull"), 773 }, { s("4/5 gull"), 774 },
                { s("postulín jacket"), 777 }, { s("postulín/málm"), 778 }, { s("AgPd-króna"), 779 },
                { s("AgPd-facettu"), 780 }, { s("plastkróna"), 783 } } },
        { 3, s("milliliðir"),
            { { s("gull pontic"), 775 }, { s("gull svifliður"), 776 }, { s("ætibrú"), 785 }, { s("AgPd pontic"), 781 },
                { s("AgPd svifliður"), 782 } } },
        { 4, s("stifti"),
            { { s("gullstifti"), 514 }, { s("AgPd-stifti"), 515 }, { s("titanstifti"), 516 },
                { s("stálstifti"), 517 } } },
        { 5, s("vantar"),
            { { s("tönn tapast"), 769 }, { s("tönn dregin"), 799 }, { s("vantar rót"), 518 }, { s("fullorðins"), 1025 },
                { s("fullorðins efri"), 1026 }, { s("fullorðins neðri"), 1027 }, { s("barna"), 1028 },
                { s("barna efri"), 1029 }, { s("barna neðri"), 1030 }, { s("ókomin tönn"), 770 },
                { s("ókomnar full."), 1031 } } },
        { 6, s("gómur"),
            { { s("efri plast"), 1032 }, { s("neðri plast"), 1034 }, { s("part plast"), 786 },
                { s("efri postulín"), 1033 }, { s("neðri postulín"), 1035 }, { s("part postulín"), 787 } } },
        { 7, s("hreinsa"), { { s("hreinsa tönn"), 768 }, { s("hreinsa flöt"), 256 } } },
    };
    // The marker group has number -1 and one button per marker code; names are read from the
    // settings each time hnappahopar is called.
    Hnappahopur markers { -1, s("merkja"), {} };
    for (int code = KodiMerki1; code <= KodiMerki12; ++code)
        markers.hnappar.append({ merkisHnappur(code), code });
    g.append(markers);
    return g;
}

// Buttons that belong to no group; the third has no text and sends 256.
QList<Hnappur> stakirHnappar() { return { { s("ígræðsla"), 788 }, { s("skemmdir"), 257 }, { QString(), 256 } }; }

QList<Valmyndarlidur> adgerdaValmynd()
{
    const QList<Hnappahopur> groups = hnappahopar();
    // Collects the buttons of one group as menu items, skipping the codes in leaveOut.
    auto itemsOf = [&](int group, std::initializer_list<int> leaveOut = {}) {
        QList<Valmyndarlidur> items;
        for (const Hnappahopur &g : groups)
            if (g.hopur == group)
                for (const Hnappur &b : g.hnappar)
                    if (std::find(leaveOut.begin(), leaveOut.end(), b.kodi) == leaveOut.end())
                        items.append({ b.texti, b.kodi, {} });
        return items;
    };
    auto sub = [](const QString &text, QList<Valmyndarlidur> items) { return Valmyndarlidur { text, -1, items }; };
    auto item = [](const QString &text, int code) { return Valmyndarlidur { text, code, {} }; };

    // Crowns and group 3 share one submenu, with a separator item (code -1, last field true)
    // between them.
    QList<Valmyndarlidur> crowns = itemsOf(2);
    crowns.append(Valmyndarlidur { QString(), -1, {}, true });
    crowns.append(itemsOf(3));
    QList<Valmyndarlidur> markers;
    for (int code = KodiMerki1; code <= KodiMerki12; ++code)
        if (code - 800 <= 8 || merkiHefurNafn(code))
            markers.append(item(merkisHnappur(code), code));
    // Root filling 513 is left out of "Fyllingar" because it has its own top-level item.
    return { sub(s("vantar"), itemsOf(5)), sub(s("Fyllingar"), itemsOf(1, { 513 })), item(s("Skemmdir"), 257),
        sub(s("Krónur"), crowns), sub(s("Stifti"), itemsOf(4)), item(s("Ígræðsla"), 788), item(s("Rótfyllingar"), 513),
        sub(s("Gómar"), itemsOf(6)), item(s("Hreinsa Tönn"), 768), item(s("Hreinsa Flöt"), 256),
        sub(s("Merkja tönn"), markers), item(s("Engin áhrif"), 0), item(s("Hætta við"), 1024) };
}

std::array<QColor, 12> merkjaLitirStillinga(bool marksHaveColours, const std::function<quint32(int)> &markColour)
{
    // Without marker colours or a callback, the default colours are used.
    if (!marksHaveColours || !markColour)
        return sjalfgefnirMerkjaLitir();
    std::array<QColor, 12> c;
    // markColour is asked for markers 1-12; bgrLitur converts each value, and the result fills
    // slots 0-11.
    for (int i = 1; i <= 12; ++i)
        c[size_t(i - 1)] = bgrLitur(markColour(i));
    return c;
}

// ---- TVorpGard --------------------------------------------------------------------------------

TVorpGard::TVorpGard(OpinnTanngardur &gardur, QObject *parent) : QObject(parent), m_gardur(gardur)
{
    setObjectName(QStringLiteral("TVorpGard"));
    // Changes that come from elsewhere: the card's lines (the status read anew: as NyrSjuk) and
    // a tooth taken from another workstation while writing.
    m_hlustandi = m_gardur.hlusta([this](int tooth) {
        if (tooth < 0) {
            endurstilla();
            update_DMF();
            emit tonnBreytt(-1);
        } else {
            breytt(tooth);
        }
    });
    // The first count is taken directly, so construction shows no DMF messages and emits no
    // signals.
    m_dmf = m_gardur.tennur().update_DMF();
}

// Removes the listener so the dentition no longer calls back into a destroyed object.
TVorpGard::~TVorpGard() { m_gardur.haettaAdHlusta(m_hlustandi); }

// Falls back to the default connection while the own one is not valid.
const GagnaTenging &TVorpGard::tenging() const { return m_tenging.gild() ? m_tenging : sjalfgefinTenging(); }

void TVorpGard::setMerkjaLitir(const std::array<QColor, 12> &colours)
{
    m_merki = colours;
    // -1 asks for the whole chart to be redrawn with the new colours.
    emit tonnBreytt(-1);
}

// -1 means no action chosen and gives an empty label.
QString TVorpGard::adgerdarMerki() const { return m_adgerd < 0 ? QString() : adgerdarTexti(m_adgerd); }

void TVorpGard::endurstilla()
{
    m_adgerd = -1;
    m_tonn = -1;
    m_afrit = TannFaersla {};
    emit adgerdBreytt(-1);
    emit staekkunBreytt();
}

bool TVorpGard::NyrSjuk(int punique)
{
    QString villa;
    // The reset and signals follow even on failure, so the page shows whatever the dentition holds
    // afterwards.
    const bool ok = m_gardur.opna(tenging(), punique, &villa);
    if (!ok)
        Show_error(QStringLiteral("Ekki tókst að lesa tanngarð sjúklingsins.\r\n") + villa);
    endurstilla();
    update_DMF();
    emit tonnBreytt(-1);
    emit sjuklingurBreyttist(m_gardur.punique());
    return ok;
}

bool TVorpGard::LokaSjuk()
{
    QString villa;
    // Writes the status but keeps the patient open, unlike lokaSjukling, which closes and resets.
    if (m_gardur.skrifa(tenging(), &villa))
        return true;
    Show_error(villa);
    return false;
}

bool TVorpGard::lokaSjukling()
{
    QString villa;
    const bool ok = m_gardur.loka(tenging(), &villa);
    if (!ok)
        Show_error(villa);
    endurstilla();
    update_DMF();
    emit tonnBreytt(-1);
    emit sjuklingurBreyttist(-1);
    return ok;
}

void TVorpGard::hreinsaStaekkun()
{
    m_tonn = -1;
    m_afrit = TannFaersla {};
    emit staekkunBreytt();
}

void TVorpGard::setadg(int code)
{
    // Codes from kHopadgerdir up act at once and go through doinstant instead.
    if (code >= kHopadgerdir)
        return;
    m_adgerd = code;
    emit adgerdBreytt(code);
    // Code 0 and whole-tooth actions clear the enlargement; surface actions keep the selected
    // tooth.
    if (code == 0 || code >= kTannhopur)
        hreinsaStaekkun();
}

void TVorpGard::hopurValinn()
{
    m_adgerd = -1;
    emit adgerdBreytt(-1);
}

void TVorpGard::doinstant(int code)
{
    // Only codes that setadg turns away are handled here.
    if (code < kHopadgerdir)
        return;
    // DMF is recounted only when the action changed something; the enlargement and action are
    // cleared either way.
    if (m_gardur.opinn() && glimra::doinstant(m_gardur.tennur(), code)) {
        update_DMF();
        emit tonnBreytt(-1);
    }
    hreinsaStaekkun();
    m_adgerd = -1;
    emit adgerdBreytt(-1);
}

void TVorpGard::breytt(int tooth)
{
    // The enlargement copy is refreshed only when the changed tooth is the one shown.
    if (tooth == m_tonn && m_tonn >= 0) {
        m_afrit = m_gardur.tennur().tonn(tooth);
        emit staekkunBreytt();
    }
    update_DMF();
    emit tonnBreytt(tooth);
}

bool TVorpGard::dotonn(int tooth, int k)
{
    // Fails when no patient is open or the tooth rule rejects the action.
    if (!m_gardur.opinn() || !glimra::dotonn(m_gardur.tennur(), tooth, k))
        return false;
    breytt(tooth);
    return true;
}

void TVorpGard::batchact(int from, int to, quint8 roots, quint8 surfaces, int marker, int state)
{
    if (!m_gardur.opinn())
        return;
    glimra::batchact(m_gardur.tennur(), from, to, roots, surfaces, marker, state);
    update_DMF();
    emit tonnBreytt(-1);
}

void TVorpGard::seltonn(int tooth)
{
    if (!erTannvisir(tooth)) {
        hreinsaStaekkun();
        return;
    }
    m_tonn = tooth;
    m_afrit = m_gardur.tennur().tonn(tooth);
    emit staekkunBreytt();
}

AdgerdarSvar TVorpGard::click_tonn(int tooth)
{
    if (!erTannvisir(tooth) || !m_gardur.opinn())
        return AdgerdarSvar::Ekkert;
    // With no action or a surface action, a click only selects the tooth for the enlargement.
    if (m_adgerd == -1 || (m_adgerd >= kFlatahopur && m_adgerd < kTannhopur)) {
        seltonn(tooth);
        return AdgerdarSvar::Breytt;
    }
    if (m_adgerd >= kTannhopur && m_adgerd < kHopadgerdir)
        return dotonn(tooth, m_adgerd % 256) ? AdgerdarSvar::Breytt : AdgerdarSvar::Ekkert;
    return AdgerdarSvar::Ekkert;
}

AdgerdarSvar TVorpGard::click_flot(int place)
{
    if (m_tonn < 0 || !m_gardur.opinn())
        return AdgerdarSvar::Ekkert;
    // The rule works on a copy, which is written back only on Breytt; Pip and Ekkert leave the
    // teeth unchanged.
    TannFaersla t = m_gardur.tennur().tonn(m_tonn);
    const AdgerdarSvar answer = glimra::click_flot(t, m_adgerd, place);
    if (answer == AdgerdarSvar::Pip)
        emit pip();
    if (answer != AdgerdarSvar::Breytt)
        return answer;
    m_gardur.tennur().setTonn(m_tonn, t);
    breytt(m_tonn);
    return answer;
}

const DmfTalning &TVorpGard::update_DMF()
{
    m_dmf = m_gardur.tennur().update_DMF();
    // Each error value from the count is shown as a message every time DMF is recounted.
    for (int value : m_dmf.villur)
        Show_info(dmfVilluTexti(value));
    emit dmfBreytt();
    return m_dmf;
}

bool TVorpGard::geymaEldriStatus(QString *villa)
{
    if (!m_gardur.opinn()) {
        if (villa)
            *villa = QStringLiteral("Enginn sjúklingur inni!");
        return false;
    }
    // The older status is stored under today's date.
    return glimra::geymaEldriStatus(tenging(), punique(), tennur(), Day_today(), villa);
}

QList<EldriStatus> TVorpGard::eldriStatusar(QString *villa)
{
    if (!m_gardur.opinn())
        return {};
    return eldriStatusListi(tenging(), punique(), villa);
}

std::optional<std::array<TannFaersla, kTennur>> TVorpGard::lesaEldriStatus(int ser, QString *villa)
{
    // Reads by record number without checking for an open patient.
    return lesaEldriStatusSkjal(tenging(), ser, villa);
}

bool TVorpGard::sagaTannar()
{
    if (m_tonn < 0) {
        Show_error(QStringLiteral("Engin tönn hefur verið valin!"));
        return false;
    }
    // The tooth-history hook is checked first and then called with the tooth number as text.
    if (!glimra::sagaTannar()) {
        Show_info(QStringLiteral("Ekki tiltækt enn"));
        return false;
    }
    glimra::sagaTannar()(tann_int2str(m_tonn));
    return true;
}

TeikniStillingar TVorpGard::teikniStillingar(double scale) const
{
    TeikniStillingar st;
    st.merki = m_merki;
    // Smoothing is turned on only above scale 1.25.
    st.slettun = scale > 1.25;
    return st;
}

QImage TVorpGard::mynd(double scale) const
{
    // The image is kTanngardsStaerd times the scale (scale 2 doubles both sides) and gets a white
    // background before the teeth are drawn.
    QImage image((QSizeF(kTanngardsStaerd) * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    smida_allar(p, tennur(), scale, QPointF(), teikniStillingar(scale));
    return image;
}

} // namespace glimra
