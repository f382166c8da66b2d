// TVorpGard on a store: opening and closing a patient's teeth, every click rule with the current
// action and tooth, the group actions, the DMF recount, the older statuses, "saga tannar", the
// card's lines drawn again, and the action texts, buttons and menu.
#include "chart/vorpgard.h"
#include "chartstore.h"
#include "foundation/dates.h"
#include "foundation/displaytexts.h"

#include <QSignalSpy>

using namespace glimra;
using namespace glimra::test;

namespace {
// Turns tooth text into an index, with -1 for text that is not a tooth.
int tonn(const char *text) { return tann_str2int(QString::fromLatin1(text)); }

// TVorpGard works on the fixture's OpinnTanngardur. m_open is declared before m_gard, so it is
// destroyed after it, and TearDown resets m_gard before ChartStore::TearDown runs.
class ChartModuleTest : public ChartStore {
protected:
    void SetUp() override
    {
        ChartStore::SetUp();
        m_gard = std::make_unique<TVorpGard>(m_open);
        m_gard->setTenging(m_tenging);
    }
    void TearDown() override
    {
        m_gard.reset();
        ChartStore::TearDown();
    }
    // Adds a patient with the given teeth, all default if none are given, opens it with NyrSjuk,
    // and returns the patient's number.
    int openPatient(const std::array<TannFaersla, kTennur> &teeth = {})
    {
        const int n = addPatient(QStringLiteral("Guðrún"), teeth);
        EXPECT_TRUE(m_gard->NyrSjuk(n));
        return n;
    }
    OpinnTanngardur m_open;
    std::unique_ptr<TVorpGard> m_gard;
};
} // namespace

// An action is set first, and NyrSjuk still clears the action and the tooth to -1. It recounts D=1
// from 36 and F=1 from the crown on 16, emits tonnBreytt(-1), and emits sjuklingurBreyttist once.
// A failed open shows a prompt, leaves nothing open, and makes clicks return Ekkert.
TEST_P(ChartModuleTest, NyrSjukReadsTheTeethAndClearsToothAndAction)
{
    std::array<TannFaersla, kTennur> teeth {};
    teeth[size_t(tonn("36"))].setFlotur(StadurO, FlotSkemmd);
    teeth[size_t(tonn("16"))].setStada(StadaGullKrona);
    const int n = addPatient(QStringLiteral("Guðrún"), teeth);
    m_gard->setadg(258);
    QSignalSpy redraw(m_gard.get(), &TVorpGard::tonnBreytt);
    QSignalSpy patient(m_gard.get(), &TVorpGard::sjuklingurBreyttist);
    ASSERT_TRUE(m_gard->NyrSjuk(n));
    EXPECT_EQ(m_gard->punique(), n);
    EXPECT_EQ(m_gard->adgerd(), -1);
    EXPECT_EQ(m_gard->tonn(), -1);
    EXPECT_TRUE(m_gard->adgerdarMerki().isEmpty());
    EXPECT_EQ(m_gard->dmf().full.D, 1);
    EXPECT_EQ(m_gard->dmf().full.F, 1);
    ASSERT_FALSE(redraw.isEmpty());
    EXPECT_EQ(redraw.last().at(0).toInt(), -1);
    ASSERT_EQ(patient.size(), 1);
    EXPECT_EQ(patient.first().at(0).toInt(), n);
    // A patient who is not there: said, and nothing held.
    EXPECT_FALSE(m_gard->NyrSjuk(9999));
    EXPECT_TRUE(m_prompts.last().startsWith(QStringLiteral("Ekki tókst að lesa tanngarð sjúklingsins.")));
    EXPECT_FALSE(m_gard->opinn());
    EXPECT_EQ(m_gard->click_tonn(tonn("16")), AdgerdarSvar::Ekkert);
}

TEST_P(ChartModuleTest, ClickingTheChartWithEachKindOfAction)
{
    openPatient();
    const int t16 = tonn("16");
    // No action: the tooth becomes current.
    EXPECT_EQ(m_gard->click_tonn(t16), AdgerdarSvar::Breytt);
    EXPECT_EQ(m_gard->tonn(), t16);
    EXPECT_EQ(m_gard->tonnTexti(), QStringLiteral("16"));
    // A surface or root action: the same.
    m_gard->setadg(259);
    EXPECT_EQ(m_gard->tonn(), t16) << "a surface action keeps the enlargement";
    m_gard->click_tonn(tonn("26"));
    EXPECT_EQ(m_gard->tonn(), tonn("26"));
    m_gard->setadg(514);
    m_gard->click_tonn(t16);
    EXPECT_EQ(m_gard->tonn(), t16);
    // A whole-tooth action clears the enlargement and acts at once; twice takes it away.
    m_gard->setadg(771);
    EXPECT_EQ(m_gard->tonn(), -1);
    EXPECT_EQ(m_gard->adgerdarMerki(), QStringLiteral("Gullkróna"));
    EXPECT_EQ(m_gard->click_tonn(t16), AdgerdarSvar::Breytt);
    EXPECT_EQ(m_gard->tonnFaersla(t16).stada(), StadaGullKrona);
    EXPECT_EQ(m_gard->dmf().full.F, 1);
    EXPECT_EQ(m_gard->tonn(), -1);
    m_gard->click_tonn(t16);
    EXPECT_EQ(m_gard->tonnFaersla(t16).stada(), StadaEngin);
    EXPECT_EQ(m_gard->dmf().full.F, 0);
    // "Engin áhrif" (0): a click does nothing.
    m_gard->setadg(0);
    EXPECT_EQ(m_gard->click_tonn(t16), AdgerdarSvar::Ekkert);
    EXPECT_EQ(m_gard->tonn(), -1);
    // Outside every tooth: nothing.
    EXPECT_EQ(m_gard->click_tonn(-1), AdgerdarSvar::Ekkert);
    // The group actions are not a current action.
    m_gard->setadg(1026);
    EXPECT_EQ(m_gard->adgerd(), 0);
}

// Surface clicks act on the current tooth. The record, its copy from breytiAfrit, and the DMF
// count all change together.
TEST_P(ChartModuleTest, SurfacesAndRootsOfTheEnlargedTooth)
{
    openPatient();
    const int t36 = tonn("36");
    QSignalSpy beeps(m_gard.get(), &TVorpGard::pip);
    QSignalSpy enlarged(m_gard.get(), &TVorpGard::staekkunBreytt);
    m_gard->setadg(KodiSkemmdir);
    m_gard->click_tonn(t36);
    EXPECT_EQ(m_gard->click_flot(StadurO), AdgerdarSvar::Breytt);
    EXPECT_EQ(m_gard->tonnFaersla(t36).flotur(StadurO), FlotSkemmd);
    EXPECT_EQ(m_gard->tonnFaersla(t36).dmf(), DmfD);
    EXPECT_EQ(m_gard->breytiAfrit().flotur(StadurO), FlotSkemmd);
    EXPECT_EQ(m_gard->dmf().full.D, 1);
    EXPECT_GE(enlarged.size(), 2);
    m_gard->setadg(KodiHreinsaFlot);
    m_gard->click_flot(StadurO);
    EXPECT_EQ(m_gard->tonnFaersla(t36).flotur(StadurO), FlotHeil);
    EXPECT_EQ(m_gard->dmf().full.D, 0);
    // A crowned tooth beeps on a surface and takes the C strip.
    m_gard->setadg(771);
    m_gard->click_tonn(t36);
    m_gard->setadg(258);
    m_gard->click_tonn(t36);
    EXPECT_EQ(m_gard->click_flot(StadurO), AdgerdarSvar::Pip);
    EXPECT_EQ(beeps.size(), 1);
    EXPECT_EQ(m_gard->click_flot(StadurC), AdgerdarSvar::Breytt);
    EXPECT_EQ(m_gard->tonnFaersla(t36).flotur(StadurC), FlotComposit);
    // Posts on root 1 of 16.
    const int t16 = tonn("16");
    // A second 514 click on the same root clears it again, and 516 then sets a different root
    // value.
    m_gard->setadg(514);
    m_gard->click_tonn(t16);
    m_gard->click_flot(StadurRot1);
    EXPECT_EQ(m_gard->tonnFaersla(t16).rot(0), 2);
    m_gard->click_flot(StadurRot1);
    EXPECT_EQ(m_gard->tonnFaersla(t16).rot(0), 0);
    m_gard->setadg(516);
    m_gard->click_flot(StadurRot1);
    EXPECT_EQ(m_gard->tonnFaersla(t16).rot(0), 10);
    // No current tooth: a click on the enlargement does nothing.
    m_gard->seltonn(-1);
    EXPECT_EQ(m_gard->click_flot(StadurO), AdgerdarSvar::Ekkert);
}

// doinstant(1026) marks teeth 0-15 lost with root 0 missing, recounts once for the whole group
// (M=16), and clears the action, the tooth and the label. 1024 clears the action only.
TEST_P(ChartModuleTest, GroupActionsRecountAndResetTheAction)
{
    openPatient();
    m_gard->setadg(259);
    m_gard->click_tonn(tonn("21"));
    QSignalSpy dmf(m_gard.get(), &TVorpGard::dmfBreytt);
    m_gard->doinstant(1026);
    EXPECT_EQ(dmf.size(), 1) << "one recount for the whole group";
    EXPECT_EQ(m_gard->dmf().full.M, 16);
    EXPECT_EQ(m_gard->dmf().tafla().at(1), QStringList({ "Full.", "0", "16", "0", "16" }));
    EXPECT_EQ(m_gard->adgerd(), -1);
    EXPECT_EQ(m_gard->tonn(), -1);
    EXPECT_TRUE(m_gard->adgerdarMerki().isEmpty());
    for (int i = 0; i <= 15; ++i) {
        EXPECT_EQ(m_gard->tonnFaersla(i).stada(), StadaTapud);
        EXPECT_EQ(m_gard->tonnFaersla(i).rot(0), RotVantar);
    }
    // "Hætta við" resets only.
    m_gard->setadg(258);
    m_gard->doinstant(1024);
    EXPECT_EQ(m_gard->adgerd(), -1);
    EXPECT_EQ(m_gard->dmf().full.M, 16);
}

// LokaSjuk writes and keeps the patient open. lokaSjukling writes, sets punique to -1 and emits
// sjuklingurBreyttist once. With refusingLock the write fails, a prompt is shown, and the edit
// stays in memory.
TEST_P(ChartModuleTest, ChangesAreWrittenWhenThePatientIsClosedOrTheWindowAsks)
{
    const int n = openPatient();
    m_gard->setadg(799); // tönn dregin
    m_gard->click_tonn(tonn("38"));
    EXPECT_TRUE(m_gard->LokaSjuk());
    EXPECT_EQ(TannFaersla::fraBaetum(storedTooth(n, tonn("38"))).stada(), StadaDregin);
    EXPECT_EQ(m_gard->punique(), n) << "the patient stays after LokaSjuk";
    m_gard->setadg(801);
    m_gard->click_tonn(tonn("46"));
    QSignalSpy patient(m_gard.get(), &TVorpGard::sjuklingurBreyttist);
    EXPECT_TRUE(m_gard->lokaSjukling());
    EXPECT_EQ(TannFaersla::fraBaetum(storedTooth(n, tonn("46"))).merki(), 1);
    EXPECT_EQ(m_gard->punique(), -1);
    EXPECT_EQ(patient.size(), 1);
    // A write that fails is said, and the change is kept.
    openPatient();
    m_gard->setTenging(refusingLock());
    m_gard->setadg(771);
    m_gard->click_tonn(tonn("11"));
    EXPECT_FALSE(m_gard->LokaSjuk());
    EXPECT_TRUE(m_prompts.last().startsWith(QStringLiteral("Ekki tókst að vista tanngarð sjúklingsins")));
    EXPECT_EQ(m_gard->tonnFaersla(tonn("11")).stada(), StadaGullKrona);
}

// The stored status is changed apart from m_gard: updatetanngard applies code 262 to 24 with the
// OB bits (18) and the result is written. lesaAftur then reloads it, and m_gard shows the new
// surface and F=1, and clears tooth and action as NyrSjuk does.
TEST_P(ChartModuleTest, TheCardsLinesAreDrawnAsTheyAreStored)
{
    const int n = openPatient();
    m_gard->setadg(258);
    m_gard->click_tonn(tonn("14"));
    QSignalSpy redraw(m_gard.get(), &TVorpGard::tonnBreytt);
    QString error;
    // The card writes the line's effect to the stored status in its unit, then has it read anew.
    Tanngardur stored;
    ASSERT_TRUE(lesa_tanngard(m_tenging, n, stored, &error));
    ASSERT_TRUE(updatetanngard(stored, 262, tonn("24"), fletir_bitar(QStringLiteral("OB"))));
    ASSERT_TRUE(skrifa_tanngard(m_tenging, n, stored, &error)) << error.toStdString();
    m_open.lesaAftur(m_tenging, n);
    EXPECT_EQ(m_gard->tonnFaersla(tonn("24")).flotur(StadurB), FlotPostulin);
    EXPECT_EQ(m_gard->dmf().full.F, 1);
    // Read anew as NyrSjuk does: no tooth, no action.
    EXPECT_EQ(m_gard->tonn(), -1);
    EXPECT_EQ(m_gard->adgerd(), -1);
    ASSERT_FALSE(redraw.isEmpty());
    EXPECT_EQ(redraw.last().at(0).toInt(), -1);
}

// The stored status takes its day and label from the fake clock. Taking the crown off afterwards
// changes memory only, so the stored copy still holds it.
TEST_P(ChartModuleTest, OlderStatusesAreStoredListedAndRead)
{
    openPatient();
    m_gard->setadg(771);
    m_gard->click_tonn(tonn("16"));
    m_clock.set(QDateTime(QDate(2024, 3, 3), QTime(9, 0)));
    QString error;
    ASSERT_TRUE(m_gard->geymaEldriStatus(&error)) << error.toStdString();
    m_gard->click_tonn(tonn("16")); // the crown off again; the stored status keeps it
    const QList<EldriStatus> list = m_gard->eldriStatusar(&error);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().dags, Day_make(3, 3, 2024));
    EXPECT_EQ(list.first().lys, QStringLiteral("Status 3 Mar 2024"));
    const auto older = m_gard->lesaEldriStatus(list.first().ser, &error);
    ASSERT_TRUE(older);
    EXPECT_EQ((*older)[size_t(tonn("16"))].stada(), StadaGullKrona);
    EXPECT_EQ(m_gard->tonnFaersla(tonn("16")).stada(), StadaEngin) << "the status in memory is left as it was";
}

// Without a tooth, and then without a handler, sagaTannar fails with a prompt. With a handler, it
// passes the tooth text. Clearing the handler afterwards keeps it out of later tests.
TEST_P(ChartModuleTest, ToothHistoryNeedsAToothAndTheCard)
{
    openPatient();
    EXPECT_FALSE(m_gard->sagaTannar());
    EXPECT_EQ(m_prompts.last(), QStringLiteral("Engin tönn hefur verið valin!"));
    m_gard->click_tonn(tonn("46"));
    EXPECT_FALSE(m_gard->sagaTannar());
    EXPECT_EQ(m_prompts.last(), QStringLiteral("Ekki tiltækt enn"));
    QString marked;
    setSagaTannar([&](const QString &text) { marked = text; });
    EXPECT_TRUE(m_gard->sagaTannar());
    setSagaTannar({});
    EXPECT_EQ(marked, QStringLiteral("46"));
}

// Runs every ChartModuleTest once per backend name from chartBackends(), with each test named
// after its backend.
INSTANTIATE_TEST_SUITE_P(Backends, ChartModuleTest, ::testing::ValuesIn(chartBackends()),
    [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

// The key is "tact_" plus three upper-case hex digits: 258=0x102, 801=0x321, 1035=0x40B. Marker
// codes are 800 plus the number, so "tact_32B" (0x32B=811) names marker 11. Display texts are
// cleared at the start and the end so none leak between tests.
TEST(ChartActionTexts, KeysTextsAndMarkerCaptions)
{
    EXPECT_EQ(adgerdarLykill(258), QStringLiteral("tact_102"));
    EXPECT_EQ(adgerdarLykill(801), QStringLiteral("tact_321"));
    EXPECT_EQ(adgerdarLykill(1035), QStringLiteral("tact_40B"));
    EXPECT_EQ(adgerdarLykill(0), QStringLiteral("tact_000"));
    Clear_display_texts();
    EXPECT_EQ(adgerdarTexti(771), QStringLiteral("Gullkróna")); // the program's own
    Set_display_text(QStringLiteral("tact_303"), QStringLiteral("Heilkróna úr gulli"));
    EXPECT_EQ(adgerdarTexti(771), QStringLiteral("Heilkróna úr gulli"));
    // Markers: the name without "Merki: ", "#" and the number without one.
    Set_display_text(QStringLiteral("tact_323"), QStringLiteral("Merki: Tannholdsbólga"));
    Set_display_text(QStringLiteral("tact_329"), QStringLiteral("Merki: "));
    EXPECT_EQ(merkisHnappur(803), QStringLiteral("Tannholdsbólga"));
    EXPECT_EQ(merkisHnappur(801), QStringLiteral("Skorufylla?"));
    EXPECT_EQ(merkisHnappur(809), QStringLiteral("#9"));
    EXPECT_EQ(merkisHnappur(812), QStringLiteral("#12"));
    EXPECT_FALSE(merkiHefurNafn(809));
    // The menu lists markers 9-12 only with a name.
    auto markerItems = [] {
        for (const Valmyndarlidur &l : adgerdaValmynd())
            if (l.texti == QStringLiteral("Merkja tönn"))
                return l.undir;
        return QList<Valmyndarlidur>();
    };
    EXPECT_EQ(markerItems().size(), 8);
    Set_display_text(QStringLiteral("tact_32B"), QStringLiteral("Merki: Brú"));
    ASSERT_EQ(markerItems().size(), 9);
    EXPECT_EQ(markerItems().last().texti, QStringLiteral("Brú"));
    EXPECT_EQ(markerItems().last().kodi, 811);
    Clear_display_texts();
}

// The checks cover eight button groups of at most 12 buttons each, and three lone buttons, the
// last with empty text. The menu has 13 top items, with codes 0 and 1024 last. Fyllingar has seven
// entries, leaving out 513, which the first button group ends with.
TEST(ChartActionTexts, ButtonsAndMenu)
{
    Clear_display_texts();
    const QList<Hnappahopur> groups = hnappahopar();
    ASSERT_EQ(groups.size(), 8);
    QStringList names;
    for (const Hnappahopur &g : groups)
        names << g.heiti;
    EXPECT_EQ(
        names, QStringList({ "fyllingar", "krónur", "milliliðir", "stifti", "vantar", "gómur", "hreinsa", "merkja" }));
    for (const Hnappahopur &g : groups)
        EXPECT_LE(g.hnappar.size(), 12) << g.heiti.toStdString();
    EXPECT_EQ(groups.at(0).hnappar.last().texti, QStringLiteral("rótfylling"));
    EXPECT_EQ(groups.at(0).hnappar.last().kodi, 513);
    EXPECT_EQ(groups.at(4).hnappar.size(), 11);
    EXPECT_EQ(groups.at(4).hnappar.at(3).kodi, 1025);
    EXPECT_EQ(groups.at(7).hopur, -1);
    EXPECT_EQ(groups.at(7).hnappar.at(1).texti, QStringLiteral("Tönn fer!"));
    const QList<Hnappur> lone = stakirHnappar();
    ASSERT_EQ(lone.size(), 3);
    EXPECT_EQ(lone.at(0).kodi, 788);
    EXPECT_EQ(lone.at(1).kodi, 257);
    EXPECT_TRUE(lone.at(2).texti.isEmpty());

    QStringList top;
    for (const Valmyndarlidur &l : adgerdaValmynd())
        top << l.texti;
    EXPECT_EQ(top,
        QStringList({ "vantar", "Fyllingar", "Skemmdir", "Krónur", "Stifti", "Ígræðsla", "Rótfyllingar", "Gómar",
            "Hreinsa Tönn", "Hreinsa Flöt", "Merkja tönn", "Engin áhrif", "Hætta við" }));
    const QList<Valmyndarlidur> menu = adgerdaValmynd();
    EXPECT_EQ(menu.at(11).kodi, 0);
    EXPECT_EQ(menu.at(12).kodi, 1024);
    EXPECT_EQ(menu.at(1).undir.size(), 7) << "Fyllingar without the root filling";
}

// When colours are used, the reader is asked by marker number, so 2 fills c[1]. 0xFF0000 comes out
// blue, as bgrLitur reads values, and every marker the reader leaves at 0 is black.
TEST(ChartActionTexts, MarkerColoursFromTheSettings)
{
    EXPECT_EQ(merkjaLitirStillinga(false, {}), sjalfgefnirMerkjaLitir());
    const auto c = merkjaLitirStillinga(true, [](int i) { return i == 2 ? 0xFF0000u : 0u; });
    EXPECT_EQ(c[1], QColor(0, 0, 255));
    EXPECT_EQ(c[0], QColor(0, 0, 0)) << "the marks without a colour are black when any has one";
}
