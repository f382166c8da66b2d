/*
 * Supplies the fixed vocabularies for a generated demo practice: first names, patronym stems,
 * family names, streets with their towns and post codes, occupations, patient groups, referrers,
 * clinical and booking texts, email domains, drugs with dosage texts and phone-book entries, plus
 * a helper that folds text to lowercase ASCII. Each list is a function-local static, built on
 * first call and returned by const reference, so all callers share one list whose contents and
 * order never change. Most lists come from a single '|'-separated UTF-8 literal split by words.
 * The streets list, drugs and phone book are built from structured entries instead.
 */
#include "tool/demodata.h"

#include <QHash>

namespace glimra::demo {

namespace {
// Splits on '|' only, so spaces, commas and periods stay inside an entry. Empty pieces are
// dropped: "a||b|" gives ["a", "b"].
QStringList words(const char *text) { return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts); }
} // namespace

const QStringList &maleFirstNames()
{
    // Built once on first call; later calls return the same object without splitting again.
    static const QStringList l
        = words("Jón|Sigurður|Guðmundur|Gunnar|Ólafur|Einar|Kristján|Magnús|Stefán|Jóhann|Björn|Árni|"
                "Helgi|Páll|Pétur|Þórður|Halldór|Ragnar|Bjarni|Friðrik|Haraldur|Gísli|Sveinn|Haukur|"
                "Þorsteinn|Örn|Eiríkur|Óskar|Kári|Baldur|Birgir|Davíð|Egill|Finnur|Grétar|Hannes|Ingi|"
                "Jakob|Karl|Leifur|Már|Níels|Oddur|Rúnar|Snorri|Tómas|Úlfar|Viðar|Þór|Ægir|Aron|"
                "Alexander|Viktor|Daníel|Arnar|Hilmar|Benedikt|Andri|Atli|Bergur|Brynjar|Dagur|Elvar|"
                "Emil|Hlynur|Hörður|Ísak|Jökull|Kristinn|Logi|Matthías|Orri|Reynir|Sindri|Steinar|"
                "Sævar|Trausti|Valur|Vilhjálmur|Þröstur|Ásgeir|Guðni|Hjalti|Ívar|Kjartan|Lárus|Ómar|"
                "Sigurjón|Skúli|Teitur|Unnar|Vignir|Ari|Axel|Bragi|Eyþór|Fannar|Garðar|Hafþór|Jóel|"
                "Kolbeinn|Marteinn|Róbert|Sölvi|Theodór|Yngvi|Þorvaldur|Aðalsteinn|Benjamín|Gabríel");
    return l;
}

const QStringList &femaleFirstNames()
{
    static const QStringList l
        = words("Guðrún|Anna|Kristín|Sigríður|Margrét|Helga|Sigrún|Ingibjörg|Jóhanna|María|Katrín|"
                "Elín|Ólöf|Hildur|Ragnheiður|Ásta|Þórunn|Guðbjörg|Erla|Halldóra|Sólveig|Lilja|Auður|"
                "Birna|Dagný|Edda|Fríða|Gréta|Hulda|Inga|Jóna|Karen|Lára|Nanna|Ósk|Rakel|Sara|Tinna|"
                "Unnur|Valgerður|Þóra|Aníta|Bryndís|Eva|Freyja|Hanna|Íris|Jórunn|Kolbrún|Laufey|"
                "Matthildur|Oddný|Rannveig|Steinunn|Svava|Una|Vigdís|Þórdís|Ásdís|Berglind|Embla|"
                "Emilía|Hekla|Ísold|Júlía|Kamilla|Lovísa|Ragna|Salka|Sóley|Telma|Urður|Védís|"
                "Aðalheiður|Bergþóra|Dóra|Elísabet|Gunnhildur|Harpa|Heiða|Hrefna|Ingunn|Jenný|Kristjana|"
                "Linda|Magnea|Ragnhildur|Rósa|Sigurbjörg|Soffía|Svanhildur|Thelma|Þuríður|Alda|Björk|"
                "Dís|Eydís|Fanney|Gyða|Herdís|Iðunn|Rún|Saga|Sunna|Vala|Arna|Birta|Hrafnhildur|Agnes");
    return l;
}

const QStringList &patronymStems()
{
    // Entries are kept exactly as written, with no ending added here.
    static const QStringList l
        = words("Jóns|Sigurðar|Guðmundar|Gunnars|Ólafs|Einars|Kristjáns|Magnúsar|Stefáns|Jóhanns|Björns|"
                "Árna|Helga|Páls|Péturs|Þórðar|Halldórs|Ragnars|Bjarna|Friðriks|Haraldar|Gísla|Sveins|"
                "Hauks|Þorsteins|Arnar|Eiríks|Óskars|Kára|Baldurs|Birgis|Davíðs|Egils|Finns|Grétars|"
                "Hannesar|Inga|Jakobs|Karls|Leifs|Más|Níelsar|Odds|Rúnars|Snorra|Tómasar|Viðars|Þórs|"
                "Ægis|Arons|Viktors|Daníels|Hilmars|Benedikts|Andra|Atla|Bergs|Brynjars|Dags|Elvars|"
                "Emils|Hlyns|Harðar|Ísaks|Kristins|Loga|Matthíasar|Reynis|Sindra|Steinars|Sævars|"
                "Trausta|Vals|Vilhjálms|Þrastar|Ásgeirs|Guðna|Hjalta|Ívars|Kjartans|Lárusar|Ómars|"
                "Sigurjóns|Skúla|Teits|Vignis|Ara|Axels|Braga|Eyþórs|Garðars|Hafþórs|Kolbeins|"
                "Marteins|Róberts|Sölva|Þorvaldar|Aðalsteins|Guðrúnar|Helgu|Önnu|Kristínar");
    return l;
}

const QStringList &familyNames()
{
    // Holds ten names. Möller and Zoëga contain letters that asciiFold's table maps to "o" and
    // "e".
    static const QStringList l = words("Thorarensen|Hansen|Möller|Thors|Blöndal|Briem|Zoëga|Olsen|Nielsen|Thorlacius");
    return l;
}

// Returns one Street per street item, grouped by town in table order and, within a town, in text
// order. Names that occur in several towns, such as Hringbraut, become separate entries.
const QList<Street> &streets()
{
    // Town, then "street code code" items: the post codes of the street's houses.
    static const char *const towns[][2] = {
        { "Reykjavík",
            "Laugavegur 101 105|Hverfisgata 101 105|Skólavörðustígur 101|Bergstaðastræti 101|Njálsgata 101|"
            "Grettisgata 101|Barónsstígur 101|Snorrabraut 101 105|Túngata 101|Bárugata 101|Öldugata 101|"
            "Ránargata 101|Brekkustígur 101|Framnesvegur 101|Seljavegur 101|Vesturgata 101|Suðurgata 101|"
            "Aðalstræti 101|Hafnarstræti 101|Hringbraut 101 107|Ægisíða 107|Hjarðarhagi 107|Dunhagi 107|"
            "Kaplaskjólsvegur 107|Nesvegur 107|Háteigsvegur 105|Bólstaðarhlíð 105|Langahlíð 105|Eskihlíð 105|"
            "Hamrahlíð 105|Stigahlíð 105|Miklabraut 105 108|Sundlaugavegur 105|Hofteigur 105|Gullteigur 105|"
            "Kirkjuteigur 105|Rauðalækur 105|Bugðulækur 105|Sigtún 105|Kleppsvegur 104 105|Dalbraut 105|"
            "Álfheimar 104|Sólheimar 104|Goðheimar 104|Ljósheimar 104|Langholtsvegur 104|Hjallavegur 104|"
            "Kambsvegur 104|Efstasund 104|Skipasund 104|Dragavegur 104|Ásgarður 108|Réttarholtsvegur 108|"
            "Hólmgarður 108|Grundargerði 108|Engjasel 109|Seljabraut 109|Flúðasel 109|Hraunbær 110|"
            "Rofabær 110|Vesturberg 111|Austurberg 111|Krummahólar 111|Æsufell 111|Iðufell 111|Jórufell 111" },
        { "Seltjarnarnes", "Melabraut 170|Lindarbraut 170|Skólabraut 170|Nesvegur 170" },
        { "Kópavogur",
            "Hamraborg 200|Digranesvegur 200|Álfhólsvegur 200|Hlíðarvegur 200|Kársnesbraut 200|"
            "Borgarholtsbraut 200|Birkigrund 200|Furugrund 200|Reynigrund 200|Víðigrund 200|Lindasmári 201|"
            "Hásalir 201|Vallakór 203" },
        { "Garðabær", "Arnarnesvegur 210|Lyngás 210|Vífilsstaðavegur 210|Garðatorg 210" },
        { "Hafnarfjörður",
            "Strandgata 220|Reykjavíkurvegur 220|Hringbraut 220|Álfaskeið 220|Hellisgata 220|Suðurgata 220|"
            "Norðurbraut 220" },
        { "Mosfellsbær", "Þverholt 270|Háholt 270|Arnartangi 270|Bjarkarholt 270" },
        { "Reykjanesbær", "Hafnargata 230|Hringbraut 230|Túngata 230|Vatnsnesvegur 230" },
        { "Akranes", "Kirkjubraut 300|Skólabraut 300|Vesturgata 300|Suðurgata 300|Stillholt 300" },
        { "Borgarnes", "Borgarbraut 310|Kveldúlfsgata 310" },
        { "Ísafjörður", "Hafnarstræti 400|Aðalstræti 400|Silfurgata 400|Túngata 400" },
        { "Sauðárkrókur", "Aðalgata 550|Skagfirðingabraut 550" },
        { "Akureyri",
            "Hafnarstræti 600|Glerárgata 600|Þingvallastræti 600|Byggðavegur 600|Hrísalundur 600|"
            "Tjarnarlundur 600" },
        { "Húsavík", "Garðarsbraut 640|Ketilsbraut 640" },
        { "Egilsstaðir", "Fagradalsbraut 700|Tjarnarbraut 700" },
        { "Höfn í Hornafirði", "Hafnarbraut 780|Víkurbraut 780" },
        { "Selfoss", "Eyrarvegur 800|Austurvegur 800|Engjavegur 800" },
        { "Hveragerði", "Heiðmörk 810|Breiðamörk 810" },
        { "Vestmannaeyjar", "Heiðarvegur 900|Kirkjuvegur 900|Strandvegur 900|Hásteinsvegur 900" },
    };
    // Filled once by a lambda that runs on first call; the towns table is only read here.
    static const QList<Street> l = [] {
        QList<Street> out;
        for (const auto &town : towns)
            for (const QString &item : words(town[1])) {
                // Items are split on spaces, so a street name must be a single word. Town names
                // can contain spaces, such as "Höfn í Hornafirði", because they are never split.
                QStringList parts = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                // takeFirst removes the street name, leaving only its post codes in parts.
                const QString name = parts.takeFirst();
                // For example, "Laugavegur 101 105" in the Reykjavík row gives the name
                // Laugavegur, the town Reykjavík and the codes ["101", "105"].
                out.append({ name, QString::fromUtf8(town[0]), parts });
            }
        return out;
    }();
    return l;
}

const QStringList &occupations()
{
    // The list mixes jobs with retired, disabled and student status; items are single words.
    static const QStringList l
        = words("Kennari|Hjúkrunarfræðingur|Smiður|Rafvirki|Verkfræðingur|Viðskiptafræðingur|Sjómaður|"
                "Bóndi|Læknir|Lögfræðingur|Nemi|Verslunarmaður|Bílstjóri|Forritari|Matreiðslumaður|"
                "Leikskólakennari|Sjúkraliði|Pípulagningamaður|Endurskoðandi|Hárgreiðslumaður|Lögreglumaður|"
                "Flugmaður|Arkitekt|Listamaður|Ellilífeyrisþegi|Öryrki|Skrifstofumaður|Ræstitæknir");
    return l;
}

const QStringList &patientGroups()
{
    // "Eldri borgarar" keeps its space because only '|' splits the text.
    static const QStringList l = words("Fjölskylda|Starfsmenn|Skólabörn|Eldri borgarar|Tannréttingar|Sérmeðferð");
    return l;
}

const QStringList &referrers()
{
    // Several items contain spaces, and one holds a comma-free phrase; each stays whole after the
    // split.
    static const QStringList l
        = words("Heilsugæslan Miðbæ|Heilsugæslan Hlíðum|Skólatannlæknir|Landspítali|Heimilislæknir|"
                "Vinur eða ættingi|Heimasíða stofunnar|Tannréttingastofan|Sjúkratryggingar Íslands");
    return l;
}

const QStringList &warningTexts()
{
    // Items are full sentences with their own punctuation, including periods and parentheses
    // inside an item. They stay whole because only '|' separates them.
    static const QStringList l
        = words("Pensilínofnæmi!|Á blóðþynningu (Kóvar). Athuga INR fyrir tanntöku.|"
                "Hjartalokugalli: sýklalyf fyrir aðgerð.|Latexofnæmi.|Sykursýki, tegund 2.|"
                "Mjög tannlæknahræddur, þarf lengri tíma.|Ofnæmi fyrir staðdeyfingu með adrenalíni.|"
                "Flogaveiki.|Á beinþéttnilyfjum (bisfosfónöt).|Astmi, hafa innúðalyf við höndina.|"
                "Barnshafandi.|Greiðir aðeins með millifærslu.");
    return l;
}

const QStringList &diagnosisTexts()
{
    // Two items contain a comma ("Tannvegsbólga, væg"); the comma is part of the text, not a
    // separator.
    static const QStringList l
        = words("Tannholdsbólga|Tannvegsbólga, væg|Tannvegsbólga, veruleg|Tannslit|Bitskekkja|"
                "Glerungseyðing|Kjálkaliðsvandi|Munnþurrkur|Tannskemmdir, virkar|Engin virk sjúkdómsmerki");
    return l;
}

const QStringList &noteTexts()
{
    // Each item ends with a period, kept as part of the text.
    static const QStringList l
        = words("Kemur reglulega í eftirlit.|Vill fá SMS áminningu daginn áður.|"
                "Óskar eftir tíma snemma morguns.|Foreldri fylgir alltaf barninu.|"
                "Hefur rætt um tannplanta, hugsar málið.|Ráðlagt að nota flúortannkrem og tannþráð.|"
                "Mikill tannsteinn, hreinsun á hálfs árs fresti.|Er að safna fyrir krónu.|"
                "Flutti frá Akureyri, fyrri gögn þar.|Vill ekki röntgenmyndir nema nauðsyn krefji.|"
                "Gnístir tönnum á nóttunni.|Á stofunni frá barnæsku.");
    return l;
}

const QStringList &bookingTexts()
{
    // Items with a comma, such as "Króna, mátun", are single entries.
    static const QStringList l
        = words("Eftirlit|Eftirlit og myndir|Fylling|Tannhreinsun|Rótfylling|Króna, mátun|Króna, líming|"
                "Tanntaka|Bráðatími, verkur|Skoðun|Gómur, mátun|Tannsteinshreinsun|Skorufyllingar|Viðgerð");
    return l;
}

const QStringList &waitingTexts()
{
    // Six items with no punctuation of their own.
    static const QStringList l = words("Vill fá fyrri tíma|Getur komið með stuttum fyrirvara|Aðeins eftir hádegi|"
                                       "Aðeins fyrir hádegi|Hringja í gsm|Vill tíma hjá sama tannlækni");
    return l;
}

const QStringList &emailDomains()
{
    // Domains only, with no '@' and all in ASCII.
    static const QStringList l = words("simnet.is|internet.is|gmail.com|hotmail.com|visir.is|mi.is|outlook.com|hi.is");
    return l;
}

const QList<Drug> &drugs()
{
    // Written as a brace list rather than through words, because each entry has two parts: a name
    // with its strength, and a dosage text in Icelandic.
    static const QList<Drug> l = {
        { QStringLiteral("Amoxicillin 500 mg"), QStringLiteral("1 hylki þrisvar á dag í 7 daga") },
        { QStringLiteral("Kåvepenin 1 g"), QStringLiteral("1 tafla fjórum sinnum á dag í 7 daga") },
        { QStringLiteral("Dalacin 150 mg"), QStringLiteral("2 hylki þrisvar á dag í 7 daga (pensilínofnæmi)") },
        { QStringLiteral("Flagyl 400 mg"), QStringLiteral("1 tafla þrisvar á dag í 7 daga") },
        { QStringLiteral("Íbúfen 400 mg"), QStringLiteral("1 tafla allt að þrisvar á dag með mat") },
        { QStringLiteral("Íbúfen 600 mg"), QStringLiteral("1 tafla allt að þrisvar á dag með mat") },
        { QStringLiteral("Parasetamól 500 mg"), QStringLiteral("2 töflur allt að fjórum sinnum á dag") },
        { QStringLiteral("Parkódín 500/10 mg"), QStringLiteral("1-2 töflur allt að fjórum sinnum á dag") },
        { QStringLiteral("Naproxen 250 mg"), QStringLiteral("1-2 töflur tvisvar á dag") },
        { QStringLiteral("Corsodyl munnskol 0,2%"), QStringLiteral("Skola munn með 10 ml tvisvar á dag í 2 vikur") },
        { QStringLiteral("Duraphat tannkrem 5 mg/g"), QStringLiteral("Bursta tennur að kvöldi, skola ekki á eftir") },
        { QStringLiteral("Fluor tabletten 0,25 mg"), QStringLiteral("1 tafla á dag") },
        { QStringLiteral("Xylocain gel 2%"), QStringLiteral("Bera á sárið eftir þörfum") },
        { QStringLiteral("Zovir krem 5%"), QStringLiteral("Bera á fimm sinnum á dag í 5 daga") },
        { QStringLiteral("Mycostatin mixtúra"), QStringLiteral("1 ml fjórum sinnum á dag, halda í munni") },
        { QStringLiteral("Stesolid 5 mg"), QStringLiteral("1 tafla klukkustund fyrir tannlæknatíma") },
    };
    return l;
}

const QList<PhoneBookEntry> &phoneBook()
{
    // Each entry holds three strings: a name, a phone number in ###-#### form and a short note.
    static const QList<PhoneBookEntry> l = {
        { QStringLiteral("Tannsmiðjan ehf."), QStringLiteral("552-1010"), QStringLiteral("Krónur og brýr") },
        { QStringLiteral("Gómasmiðjan"), QStringLiteral("553-4455"), QStringLiteral("Gómar og viðgerðir") },
        { QStringLiteral("Sjúkratryggingar Íslands"), QStringLiteral("515-0000"), QStringLiteral("Tannlæknadeild") },
        { QStringLiteral("Landspítali, kjálkaskurðdeild"), QStringLiteral("543-1000"), QStringLiteral("Tilvísanir") },
        { QStringLiteral("Röntgen Domus"), QStringLiteral("568-6060"), QStringLiteral("Sneiðmyndir") },
        { QStringLiteral("Tannréttingastofan"), QStringLiteral("562-2121"), QStringLiteral("Tannréttingar") },
        { QStringLiteral("Apótekið Laugavegi"), QStringLiteral("551-1717"), QStringLiteral("Lyfjabúð") },
        { QStringLiteral("Tannvörur hf."), QStringLiteral("588-7700"), QStringLiteral("Efnispantanir") },
        { QStringLiteral("Heilsugæslan Miðbæ"), QStringLiteral("585-2600"), QStringLiteral("Heimilislæknar") },
        { QStringLiteral("Tannlæknafélag Íslands"), QStringLiteral("575-0500"), QStringLiteral("Félagið") },
        { QStringLiteral("Tölvuþjónustan"), QStringLiteral("544-2020"), QStringLiteral("Tölvur stofunnar") },
        { QStringLiteral("Sótthreinsun ehf."), QStringLiteral("555-3131"), QStringLiteral("Autoklavi, viðhald") },
    };
    return l;
}

// Lowercases the text first and then keeps ASCII letters and digits. All other ASCII (spaces,
// dots, hyphens) is dropped. Non-ASCII letters are replaced through the table, and any that are
// not in it are dropped. For example, "Þórður Ó." becomes "thorduro", and "Zoëga" becomes "zoega".
QString asciiFold(const QString &text)
{
    // Holds only lowercase forms, twelve letters in all. Uppercase input is matched because of the
    // toLower in the loop.
    static const QHash<QChar, QString> map = {
        { QChar(u'á'), QStringLiteral("a") },
        { QChar(u'é'), QStringLiteral("e") },
        { QChar(u'í'), QStringLiteral("i") },
        { QChar(u'ó'), QStringLiteral("o") },
        { QChar(u'ú'), QStringLiteral("u") },
        { QChar(u'ý'), QStringLiteral("y") },
        { QChar(u'ð'), QStringLiteral("d") },
        { QChar(u'þ'), QStringLiteral("th") },
        { QChar(u'æ'), QStringLiteral("ae") },
        { QChar(u'ö'), QStringLiteral("o") },
        { QChar(u'ë'), QStringLiteral("e") },
        { QChar(u'å'), QStringLiteral("a") },
    };
    QString out;
    for (const QChar c : text.toLower()) {
        // The test is on the code point, so every ASCII character is settled here and never
        // reaches the table.
        if (c.unicode() < 128) {
            if (c.isLetterOrNumber())
                out += c;
        } else {
            // value returns an empty string for a character missing from the table, so such
            // characters, including lone surrogate halves, vanish from the result.
            out += map.value(c);
        }
    }
    // Can be empty, for example for text made only of spaces and punctuation.
    return out;
}

} // namespace glimra::demo
