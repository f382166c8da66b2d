#include "card/procedures.h"

#include "foundation/moneyinput.h"
#include "foundation/texthelpers.h"

#include <limits>

namespace glimra {

const char *const kTilgreinaVerd = "Tilgreina þarf verð fyrir þennan gjaldlið.";
const char *const kEkkiIBarnataxta = "Þessi aðgerðarliður er ekki í 100% endurgreiðslu hjá SÍ.\r\n"
                                     "Veldu annan lið eða búðu til sérstakan reikning fyrir gjaldliði utan samnings.";
const char *const kOlaeslegProsenta = "Prósentan verður að vera tala, t.d. 3,5.";
const char *const kOlaeslegEining = "Minnsta eining verður að vera heil tala, 1 eða hærri.";
const char *const kOfMikilLaekkun = "Ekki er hægt að lækka verð um meira en 100%.";
const char *const kOfHattVerd = "Verð yrði of hátt eftir breytinguna; engu var breytt.";

QString gjaldflokkurHeiti(int g)
{
    switch (g) {
    case 0:
        return QStringLiteral("Almennt");
    case 1:
        return QStringLiteral("SÍ-almennt");
    case 2:
        return QStringLiteral("Sérkjör");
    case 3:
        return QStringLiteral("SÍ-barnataxti");
    default:
        return QString();
    }
}

QString serfraedigreinHeiti(int i)
{
    static const char *const names[kSerfraedigreinar] = { "Fyllingum", "Rótfyllingum", "Tannholdslækningum",
        "Skurðlækningum", "Tanngervalækningum", "Barnatannlækningum" };
    return (i >= 0 && i < kSerfraedigreinar) ? QString::fromUtf8(names[i]) : QString();
}

qint32 Adgerd::fee(int c) const
{
    switch (c) {
    case 0:
        return fee0;
    case 1:
        return fee1;
    case 2:
        return fee2;
    case 3:
        return radherra;
    default:
        return 0;
    }
}

void Adgerd::setFee(int c, qint32 value)
{
    switch (c) {
    case 0:
        fee0 = value;
        break;
    case 1:
        fee1 = value;
        break;
    case 2:
        fee2 = value;
        break;
    case 3:
        radherra = value;
        break;
    default:
        break;
    }
}

qint32 adgerdFlags(int tegund, bool innkollun, bool skodun, const QList<bool> &serfr)
{
    qint32 f = (tegund >= 0 && tegund <= 2) ? tegund : 0;
    if (innkollun)
        f += FlaggInnkollun;
    if (skodun)
        f += FlaggSkodun;
    for (int i = 0; i < kSerfraedigreinar && i < serfr.size(); ++i)
        if (serfr.at(i))
            f += 1 << (FlaggSerfrFyrsta + i);
    return f;
}

// ---- Decimal numbers ---------------------------------------------------------------------------

namespace {

// A decimal text ("-12", "3,5", "4500.25") as an integer scaled by 10^4, rounding half away
// from zero beyond four decimals. nullopt for an empty or unreadable text or one too large.
std::optional<qint64> decimal4(const QString &input)
{
    const QString t = input.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) {
        negative = t.at(0) == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    int wholeDigits = 0;
    for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128; ++i) {
        if (whole > 100000000000LL) // far above any price
            return std::nullopt;
        whole = whole * 10 + (t.at(i).unicode() - '0');
        ++wholeDigits;
    }
    qint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('.') || t.at(i) == QLatin1Char(','))) {
        ++i;
        for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128; ++i) {
            const int d = t.at(i).unicode() - '0';
            if (fracDigits < 4)
                frac = frac * 10 + d;
            else if (fracDigits == 4)
                roundUp = d >= 5;
            ++fracDigits;
        }
    }
    if (i != t.size() || (wholeDigits == 0 && fracDigits == 0))
        return std::nullopt;
    for (int k = qMin(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    qint64 v = whole * 10000 + frac + (roundUp ? 1 : 0);
    return negative ? -v : v;
}

} // namespace

std::optional<qint32> kronurUrTexta(const QString &text)
{
    const std::optional<qint64> v4 = decimal4(text);
    if (!v4)
        return std::nullopt;
    const qint64 v = *v4 >= 0 ? (*v4 + 5000) / 10000 : -((-*v4 + 5000) / 10000);
    if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return qint32(v);
}

Result<QString> siVerdUrInnslaetti(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return QString();
    const Result<qint64> aurar = Aurar_from_text(typed);
    if (!aurar)
        return Result<QString>::failure(aurar.error());
    return Aurar_plain_text(*aurar);
}

// ---- Price of a procedure ------------------------------------------------------------------------

AdgerdVerd reiknaVerd(const Adgerd &a, int gjaldflokkur, quint32 serfr1, const std::optional<SiTaxtaRod> &siRod)
{
    const int g = gjaldflokkur & 3;
    AdgerdVerd v;
    v.texti = a.description;
    v.verd = g <= 2 ? a.fee(g) : 0;
    v.tegund = a.tegund() == 3 ? TegundTannlaekna : a.tegund(); // kind 3 is the card's payment line
    v.skodun = a.skodun();
    v.effect = a.effect;
    v.radherra = a.radherra;
    v.alagLeyft = (a.serfrBitar() & serfr1) != 0;

    if (g == GjaldSiAlmennt || g == GjaldSiBarna) {
        if (siRod) {
            if (!siRod->heiti.trimmed().isEmpty())
                v.texti = siRod->heiti.trimmed();
            v.verd = kronurUrTexta(siRod->verd).value_or(0);
            if (const std::optional<qint32> sf = kronurUrTexta(siRod->sf); sf && *sf >= 0 && *sf <= 65535)
                v.sfProsenta = *sf;
            v.skyring = siRod->athugasemdir;
        } else {
            v.verd = 0;
        }
        if (g == GjaldSiAlmennt && v.verd == 0)
            v.skilabod = QString::fromUtf8(kTilgreinaVerd);
        if (g == GjaldSiBarna && !siRod)
            v.skilabod = QString::fromUtf8(kEkkiIBarnataxta);
    }
    return v;
}

// ---- Rate changes ----------------------------------------------------------------------------------

std::optional<Taxtabreyting> lesaTaxtabreytingu(
    const QString &prosenta, const QString &eining, bool haekka, QString *villa)
{
    auto fail = [villa](const char *m) {
        if (villa)
            *villa = QString::fromUtf8(m);
        return std::nullopt;
    };
    const std::optional<qint64> p4 = decimal4(prosenta);
    if (!p4 || *p4 > 100000000LL || *p4 < -100000000LL) // beyond ±10 000 % is no price change
        return fail(kOlaeslegProsenta);
    bool ok = false;
    const int u = eining.trimmed().toInt(&ok);
    if (!ok || u < 1)
        return fail(kOlaeslegEining);
    Taxtabreyting t;
    t.studull6 = haekka ? 1000000 + *p4 : 1000000 - *p4;
    t.eining = u;
    if (t.studull6 < 0)
        return fail(haekka ? kOlaeslegProsenta : kOfMikilLaekkun);
    return t;
}

std::optional<qint32> namunda(qint64 amount4, qint64 factor6, int u)
{
    if (u < 1)
        return std::nullopt;
    constexpr qint64 kScale = 10000000000LL; // 10^4 × 10^6
    const __int128 x = __int128(amount4) * factor6;
    const __int128 whole = x / kScale; // Trunc(x)
    const __int128 q = (whole / u) * u; // Trunc(x) div u × u
    const __int128 r = x - q * kScale; // x − q, scaled
    const __int128 result = (2 * r <= __int128(u) * kScale) ? q : q + u;
    if (result > std::numeric_limits<qint32>::max() || result < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return qint32(result);
}

bool breytaDalki(QList<Adgerd> &rows, int c, const Taxtabreyting &t, int *fjoldi, QString *villa)
{
    QList<qint32> prices;
    prices.reserve(rows.size());
    for (const Adgerd &a : rows) {
        const std::optional<qint32> p = namundaVerd(a.fee(c), t);
        if (!p) {
            if (villa)
                *villa = QString::fromUtf8(kOfHattVerd);
            if (fjoldi)
                *fjoldi = 0;
            return false;
        }
        prices.append(*p);
    }
    for (int i = 0; i < rows.size(); ++i)
        rows[i].setFee(c, prices.at(i));
    if (fjoldi)
        *fjoldi = rows.size();
    return true;
}

int afritaDalk(QList<Adgerd> &rows, int dest, int src)
{
    int n = 0;
    for (Adgerd &a : rows) {
        if (a.fee(src) != 0) {
            a.setFee(dest, a.fee(src));
            ++n;
        }
    }
    return n;
}

QString uppfaerslaLokid(int n)
{
    return QStringLiteral("Uppfærslu lokið!\r\n\r\nAlls voru ") + QString::number(n)
        + QStringLiteral(" færslur uppfærðar.");
}

// ---- Grunn.txt --------------------------------------------------------------------------------------

GrunnSkra lesaGrunn(const QString &text)
{
    GrunnSkra g;
    g.heildarlengd = int(text.size());
    int pos = 0;
    while (pos < text.size()) {
        int end = int(text.indexOf(QLatin1Char('\n'), pos));
        if (end < 0)
            end = int(text.size());
        const QString line = text.mid(pos, end - pos).trimmed();
        pos = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        int cut = 0;
        while (cut < line.size() && line.at(cut) != QLatin1Char(' ') && line.at(cut) != QLatin1Char('\t'))
            ++cut;
        const QString num = line.left(cut);
        const std::optional<qint64> price = decimal4(line.mid(cut));
        if (!price) {
            ++g.olaesilegar;
            continue;
        }
        if (*price <= 100) // 0.01 or less
            continue;
        g.linur.append({ num, *price });
        g.linuEnd.append(qMin(pos, g.heildarlengd));
    }
    return g;
}

// ---- The printed register ------------------------------------------------------------------------------

QString adgerdaskraLina(const Adgerd &a)
{
    return Pad_right(a.num, 12) + Pad_right(a.description, 44) + Pad_left(QString::number(a.fee0), 8)
        + Pad_left(QString::number(a.fee1), 8) + Pad_left(QString::number(a.fee2), 8);
}

QList<QStringList> adgerdaskraSidur(
    const QList<Adgerd> &rows, const QString &stofa, const QString &dagsetning, int pageLength)
{
    const int perPage = qMax(1, pageLength - 5);
    QList<QStringList> pages;
    auto startPage = [&]() {
        QStringList p;
        p << Pad_right(stofa + QStringLiteral(" - Aðgerðaskrá ") + dagsetning, 43)
                + Pad_left(QStringLiteral("síða ") + QString::number(pages.size() + 1), 36);
        p << Pad_right(QStringLiteral("Aðgerð"), 12) + Pad_right(QStringLiteral("Lýsing"), 44)
                + Pad_left(QStringLiteral("Almennt"), 8) + Pad_left(QStringLiteral("TR"), 8)
                + Pad_left(QStringLiteral("Sérkjör"), 8);
        p << QString();
        p << QString(80, QLatin1Char('-'));
        pages.append(p);
    };
    startPage();
    int onPage = 0;
    for (const Adgerd &a : rows) {
        if (onPage >= perPage) {
            startPage();
            onPage = 0;
        }
        pages.last().append(adgerdaskraLina(a));
        ++onPage;
    }
    return pages;
}

} // namespace glimra
