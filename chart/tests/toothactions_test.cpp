// The chart actions on tooth records: whole-tooth and group actions, clicks on surfaces and
// roots, the effects of card lines and the surface editor of the line entry.
#include "chart/tooth/toothactions.h"

#include <gtest/gtest.h>

using namespace glimra;

namespace {
// Converts a Latin-1 tooth label such as "36" into the index that the chart functions and
// Tanngardur::tonn take, by way of tann_str2int.
int tonn(const char *text) { return tann_str2int(QString::fromLatin1(text)); }

// Builds a record from (place, state) pairs and calls uppfaeraDmf once after all of them, so dmf()
// already matches the surfaces when a test compares the record with one that an action produced.
TannFaersla med(std::initializer_list<std::pair<int, int>> places)
{
    TannFaersla t;
    for (const auto &[place, state] : places)
        t.setFlotur(place, state);
    t.uppfaeraDmf();
    return t;
}
} // namespace

// The second identical whole-tooth click returns the tooth to StadaEngin, and dmf() follows the
// state both ways, from DmfF back to DmfEkkert.
TEST(ChartActions, AGoldCrownClickedTwiceIsGoneAgain)
{
    Tanngardur g;
    const int t16 = tonn("16");
    ASSERT_TRUE(dotonn(g, t16, 771 - kTannhopur));
    EXPECT_EQ(g.tonn(t16).stada(), StadaGullKrona);
    EXPECT_EQ(g.tonn(t16).dmf(), DmfF);
    ASSERT_TRUE(dotonn(g, t16, 771 - kTannhopur));
    EXPECT_EQ(g.tonn(t16).stada(), StadaEngin);
    EXPECT_EQ(g.tonn(t16).dmf(), DmfEkkert);
}

TEST(ChartActions, StateActionsAndTheMarkers)
{
    // Each row gives the value written into slot 10 of the record, the action, and the value
    // expected there afterwards. By the table, 33 gives 1 and 33 + 4 gives 5, the same value again
    // clears it, and some state actions clear it while others keep 3.
    struct Case {
        const char *what;
        int marker, k;
        int markerAfter;
    } cases[] = {
        { "crown clears a marker", 2, 3, 0 },
        { "crown keeps perio?", 3, 3, 3 },
        { "not erupted keeps perio?", 3, 2, 3 },
        { "implant keeps perio?", 3, 20, 3 },
        { "extracted clears perio? too", 3, 31, 0 },
        { "lost clears perio?", 3, 1, 0 },
        { "pontic clears perio?", 3, 7, 0 },
        { "a marker toggles on", 0, 33 + 4, 5 },
        { "the same marker toggles off", 5, 33 + 4, 0 },
        { "another marker replaces it", 5, 33, 1 },
        { "an action that does nothing", 3, 25, 3 },
    };
    // A fresh record for every row, so one case's result can never be the next case's input.
    for (const Case &c : cases) {
        TannFaersla t;
        t.b[10] = quint8(c.marker);
        dotonn(t, c.k);
        // The row's description goes into the failure message, so a failing row can be found in
        // the table.
        EXPECT_EQ(t.b[10], c.markerAfter) << c.what;
    }
}

TEST(ChartActions, WholeToothActionsSetRootsAndToggleTheState)
{
    // By the table, codes 1, 7, 19, 31 and 20 set every root to 1, code 2 sets them to 0, and
    // codes 3 and 16 leave the filled roots as they were. Code 20 sets the implant flag and leaves
    // the state at 0, where the other codes set the state to their own number.
    struct Case {
        int k;
        quint8 rootsAfter; // of a tooth whose roots were filled (0x10)
        int stateAfter;
        bool implantAfter;
    } cases[] = { { 1, 1, 1, false }, { 2, 0, 2, false }, { 3, 0x10, 3, false }, { 16, 0x10, 16, false },
        { 7, 1, 7, false }, { 19, 1, 19, false }, { 31, 1, 31, false }, { 20, 1, 0, true } };
    for (const Case &c : cases) {
        TannFaersla t;
        // Every root is filled and O holds amalgam, so one run shows both how the roots are
        // rewritten and that surfaces are not touched.
        for (int r = 0; r < 3; ++r)
            t.setRot(r, RotFyllt);
        t.setFlotur(StadurO, FlotSilfur);
        EXPECT_TRUE(dotonn(t, c.k));
        EXPECT_EQ(t.rot(0), c.rootsAfter) << c.k;
        EXPECT_EQ(t.rot(2), c.rootsAfter) << c.k;
        EXPECT_EQ(t.stada(), c.stateAfter) << c.k;
        EXPECT_EQ(t.implant(), c.implantAfter) << c.k;
        EXPECT_EQ(t.flotur(StadurO), FlotSilfur) << c.k; // surfaces stay
    }
    TannFaersla full;
    // Every slot is set to a nonzero value, so action 0 must reset all of them, not only the
    // state, for the record to equal a default-constructed one.
    full.b = { 1, 2, 3, 4, 5, 6, 7, 8, 1, 0x85, 3 };
    EXPECT_TRUE(dotonn(full, 0));
    EXPECT_EQ(full, TannFaersla {});
    // Codes outside the table are refused with false and leave the record, including its computed
    // dmf, exactly as it was.
    for (int k : { 21, 30, 32, 45, 255 }) {
        TannFaersla t = med({ { StadurO, 2 } });
        const TannFaersla before = t;
        EXPECT_FALSE(dotonn(t, k));
        EXPECT_EQ(t, before);
    }
    // The implant toggles and keeps the state; a crown over an implant keeps the implant.
    TannFaersla t;
    dotonn(t, 20);
    dotonn(t, 3);
    EXPECT_TRUE(t.implant());
    EXPECT_EQ(t.stada(), 3);
    dotonn(t, 20);
    EXPECT_FALSE(t.implant());
}

TEST(ChartActions, UpperPermanentMissingCountsSixteenM)
{
    Tanngardur g;
    // The loop fills every tooth up to kTennur, primary teeth included, so the later F count shows
    // which teeth the full tally reads.
    for (int i = 0; i < kTennur; ++i) {
        TannFaersla t = med({ { StadurO, FlotComposit } });
        t.setRot(0, RotFyllt);
        t.b[10] = 3;
        g.setTonn(i, t);
    }
    // doinstant applies the group code 1026 to the whole Tanngardur at once rather than to one
    // tooth.
    ASSERT_TRUE(doinstant(g, 1026));
    // Only indices 0 to 15 are checked for the reset. Tooth 16 must stay StadaEngin, as checked
    // below.
    for (int i = 0; i <= 15; ++i) {
        EXPECT_EQ(g.tonn(i).stada(), StadaTapud) << i;
        EXPECT_EQ(g.tonn(i).rot(0), RotVantar);
        EXPECT_EQ(g.tonn(i).flotur(StadurO), FlotHeil);
        EXPECT_EQ(g.tonn(i).merki(), 0);
    }
    EXPECT_EQ(g.tonn(16).stada(), StadaEngin);
    const DmfTalning d = g.update_DMF();
    // M is 16 from the group. F is 16 because only indices 16 to 31 keep their O fillings in this
    // tally, and the filled teeth from 32 up are not counted.
    EXPECT_EQ(d.full.M, 16);
    EXPECT_EQ(d.full.F, 16);
    // Row 1 of the table is labelled "Full." and holds 0, 16 and 16, then their sum, 32.
    EXPECT_EQ(d.tafla().at(1), QStringList({ "Full.", "0", "16", "16", "32" }));
    // 1024 and 1036 lie just outside 1025 to 1035, the codes the group table covers, and both are
    // refused.
    EXPECT_FALSE(doinstant(g, 1024));
    EXPECT_FALSE(doinstant(g, 1036));
}

TEST(ChartActions, GroupActionsCoverTheirTeeth)
{
    struct Case {
        int code, from, to, state;
    } cases[] = { { 1025, 0, 31, 1 }, { 1026, 0, 15, 1 }, { 1027, 16, 31, 1 }, { 1028, 32, 51, 1 }, { 1029, 32, 41, 1 },
        { 1030, 42, 51, 1 }, { 1031, 0, 31, 2 }, { 1032, 0, 15, 18 }, { 1033, 0, 15, 19 }, { 1034, 16, 31, 18 },
        { 1035, 16, 31, 19 } };
    for (const Case &c : cases) {
        Tanngardur g;
        ASSERT_TRUE(doinstant(g, c.code));
        for (int i = 0; i < kTennur; ++i)
            EXPECT_EQ(g.tonn(i).stada(), i >= c.from && i <= c.to ? c.state : 0) << c.code << " " << i;
    }
}

TEST(ChartActions, CariesOnSurfaceOOf36AndCleaningIt)
{
    TannFaersla t;
    // click_flot updates dmf itself, so no uppfaeraDmf call is needed between the click and the
    // check.
    EXPECT_EQ(click_flot(t, KodiSkemmdir, StadurO), AdgerdarSvar::Breytt);
    EXPECT_EQ(t.flotur(StadurO), FlotSkemmd);
    EXPECT_EQ(t.dmf(), DmfD);
    EXPECT_EQ(click_flot(t, KodiHreinsaFlot, StadurO), AdgerdarSvar::Breytt);
    EXPECT_EQ(t.flotur(StadurO), FlotHeil);
    EXPECT_EQ(t.dmf(), DmfEkkert);
    // The same filling twice toggles it off.
    click_flot(t, 259, StadurM);
    EXPECT_EQ(t.flotur(StadurM), FlotSilfur);
    click_flot(t, 259, StadurM);
    EXPECT_EQ(t.flotur(StadurM), FlotHeil);
}

TEST(ChartActions, ClickRulesOnSurfacesAndRoots)
{
    // Pip is the refusal and Ekkert the no-op; Breytt is the only answer after which the record
    // may differ from before.
    struct Case {
        const char *what;
        TannFaersla before;
        int action, place;
        AdgerdarSvar answer;
    };
    TannFaersla crowned;
    crowned.setStada(StadaGullKrona);
    TannFaersla implantOnly;
    implantOnly.setImplant(true);
    const Case cases[] = {
        { "a surface of a crowned tooth", crowned, 258, StadurO, AdgerdarSvar::Pip },
        { "the C strip of a crowned tooth", crowned, 258, StadurC, AdgerdarSvar::Breytt },
        { "the R strip of a crowned tooth", crowned, 257, StadurR, AdgerdarSvar::Breytt },
        { "a surface action on a root", TannFaersla {}, 258, StadurRot1, AdgerdarSvar::Pip },
        { "a root action on a surface", TannFaersla {}, 513, StadurO, AdgerdarSvar::Pip },
        { "a root action on a strip", TannFaersla {}, 514, StadurC, AdgerdarSvar::Pip },
        { "512 on a root does nothing", TannFaersla {}, 512, StadurRot2, AdgerdarSvar::Ekkert },
        { "a whole-tooth action is not a surface click", TannFaersla {}, 771, StadurO, AdgerdarSvar::Ekkert },
        { "no action", TannFaersla {}, -1, StadurO, AdgerdarSvar::Ekkert },
        { "an implant alone lets the page change surfaces", implantOnly, 258, StadurO, AdgerdarSvar::Breytt },
    };
    for (const Case &c : cases) {
        TannFaersla t = c.before;
        EXPECT_EQ(click_flot(t, c.action, c.place), c.answer) << c.what;
        // Both Pip and Ekkert must leave the record byte-for-byte as it was given.
        if (c.answer != AdgerdarSvar::Breytt) {
            EXPECT_EQ(t, c.before) << c.what;
        }
    }
    TannFaersla t = crowned;
    click_flot(t, 258, StadurC);
    EXPECT_EQ(t.flotur(StadurC), FlotComposit);
    // The raw slot is checked as well as flotur(StadurC), so a change in how the C strip is stored
    // is caught here.
    EXPECT_EQ(t.b[3], 0x20);
}

TEST(ChartActions, PostsRootFillingsAndMissingRoots)
{
    TannFaersla t;
    // Root actions toggle. The same post a second time removes it, and a different post replaces
    // the old value rather than combining with it (10, then 6).
    EXPECT_EQ(click_flot(t, 514, StadurRot1), AdgerdarSvar::Breytt); // gullstifti
    EXPECT_EQ(t.rot(0), 2);
    click_flot(t, 514, StadurRot1); // again: the post comes out
    EXPECT_EQ(t.rot(0), 0);
    click_flot(t, 516, StadurRot1); // titanstifti
    EXPECT_EQ(t.rot(0), 10);
    click_flot(t, 515, StadurRot1); // another material replaces it
    EXPECT_EQ(t.rot(0), 6);
    // 513 adds the filled flag on top of the post, 6 becomes 0x16, and a second 513 removes only
    // that flag, back to 6.
    click_flot(t, 513, StadurRot1); // filled
    EXPECT_EQ(t.rot(0), 0x16);
    click_flot(t, 513, StadurRot1);
    EXPECT_EQ(t.rot(0), 6);
    click_flot(t, 518, StadurRot2); // missing root
    EXPECT_EQ(t.rot(1), 1);
    click_flot(t, 518, StadurRot2);
    EXPECT_EQ(t.rot(1), 0);
    t.setRot(2, 0x11); // filled and missing: not exactly 1
    click_flot(t, 518, StadurRot3);
    // 518 toggles by comparing with exactly 1. 0x11 is not 1, so the root becomes 1 and its filled
    // flag is dropped with it.
    EXPECT_EQ(t.rot(2), 1);
    t.setRot(2, 1);
    click_flot(t, 514, StadurRot3); // a post clears "missing"
    EXPECT_EQ(t.rot(2), 2);
    // "Hreinsa flöt" on a root counts as 512: nothing.
    const TannFaersla before = t;
    EXPECT_EQ(click_flot(t, KodiHreinsaFlot, StadurRot1), AdgerdarSvar::Ekkert);
    EXPECT_EQ(t, before);
}

TEST(ChartActions, CardLineEffects)
{
    Tanngardur g;
    const int t36 = tonn("36");
    // Card lines carry the surfaces as bits from fletir_bitar, and updatetanngard returns whether
    // anything changed.
    EXPECT_TRUE(updatetanngard(g, 259, t36, fletir_bitar(QStringLiteral("MOD"))));
    EXPECT_EQ(g.tonn(t36).flotur(StadurM), FlotSilfur);
    EXPECT_EQ(g.tonn(t36).flotur(StadurO), FlotSilfur);
    EXPECT_EQ(g.tonn(t36).flotur(StadurD), FlotSilfur);
    EXPECT_EQ(g.tonn(t36).flotur(StadurL), FlotHeil);
    EXPECT_EQ(g.tonn(t36).dmf(), DmfF);
    // Not toggled: the same line again changes nothing.
    EXPECT_FALSE(updatetanngard(g, 259, t36, fletir_bitar(QStringLiteral("MOD"))));
    EXPECT_EQ(g.tonn(t36).flotur(StadurO), FlotSilfur);
    // C and R take the high nibbles of bytes 3 and 4.
    updatetanngard(g, 258, t36, fletir_bitar(QStringLiteral("CR")));
    EXPECT_EQ(g.tonn(t36).b[3], 0x20);
    EXPECT_EQ(g.tonn(t36).b[4], 0x20);
    // Roots in root mode.
    updatetanngard(g, 513, t36, fletir_bitar(QStringLiteral("rMO")));
    EXPECT_EQ(g.tonn(t36).rot(0), RotFyllt);
    EXPECT_EQ(g.tonn(t36).rot(1), RotFyllt);
    EXPECT_EQ(g.tonn(t36).rot(2), 0);
    // In line mode a post is added to a filled root, giving RotFyllt | 10, instead of clearing the
    // flag.
    updatetanngard(g, 516, t36, fletir_bitar(QStringLiteral("rM")));
    EXPECT_EQ(g.tonn(t36).rot(0), RotFyllt | 10);
    updatetanngard(g, 518, t36, fletir_bitar(QStringLiteral("rO")));
    EXPECT_EQ(g.tonn(t36).rot(1), 1);
    // The whole tooth toggles as a chart click does.
    EXPECT_TRUE(updatetanngard(g, 779, t36, 0));
    EXPECT_EQ(g.tonn(t36).stada(), StadaAgPdKrona);
    EXPECT_TRUE(updatetanngard(g, 779, t36, 0));
    EXPECT_EQ(g.tonn(t36).stada(), StadaEngin);
    // No tooth, an area, no effect or a group effect: nothing.
    const Tanngardur before = g;
    // The cases in turn are: no tooth, the label "10", effect 0, a group code with no bits, and
    // 512 on a root bit. Each returns false.
    EXPECT_FALSE(updatetanngard(g, 259, kEnginTonn, 2));
    EXPECT_FALSE(updatetanngard(g, 259, tann_str2int(QStringLiteral("10")), 2));
    EXPECT_FALSE(updatetanngard(g, 0, t36, 2));
    EXPECT_FALSE(updatetanngard(g, 1026, t36, 0));
    EXPECT_FALSE(updatetanngard(g, 512, t36, 1));
    // All the teeth are compared, so none of the refused lines may have touched any tooth.
    EXPECT_EQ(g.tennur(), before.tennur());
}

TEST(ChartActions, SurfaceLetters)
{
    // Letters are read without regard to case. With root mode on, M, O and D name the three roots,
    // and any letter without a meaning in the chosen mode gives -1.
    EXPECT_EQ(stadurStafs(u'm', false), StadurM);
    EXPECT_EQ(stadurStafs(u'O', false), StadurO);
    EXPECT_EQ(stadurStafs(u'd', false), StadurD);
    EXPECT_EQ(stadurStafs(u'L', false), StadurL);
    EXPECT_EQ(stadurStafs(u'b', false), StadurB);
    EXPECT_EQ(stadurStafs(u'C', false), StadurC);
    EXPECT_EQ(stadurStafs(u'r', false), StadurR);
    EXPECT_EQ(stadurStafs(u'M', true), StadurRot1);
    EXPECT_EQ(stadurStafs(u'O', true), StadurRot2);
    EXPECT_EQ(stadurStafs(u'D', true), StadurRot3);
    EXPECT_EQ(stadurStafs(u'X', false), -1);
    EXPECT_EQ(stadurStafs(u'1', true), -1);
}

TEST(SurfaceEditor, AcceptsRevertsAndRefusesAsTheLineEntryNeeds)
{
    const int t46 = tonn("46");
    TannFaersla stored = med({ { StadurO, FlotSilfur } });
    FlataRitill r;
    // Before byrja there is no tooth, so the editor answers Ekkert rather than Pip.
    EXPECT_EQ(r.beita(258, StadurM), AdgerdarSvar::Ekkert); // no tooth yet
    r.byrja(t46, stored);
    EXPECT_EQ(r.tonn(), t46);
    // A new filling on M, then again: back to what was stored (sound).
    EXPECT_EQ(r.beita(258, StadurM), AdgerdarSvar::Breytt);
    EXPECT_EQ(r.afrit().flotur(StadurM), FlotComposit);
    EXPECT_EQ(r.beita(258, StadurM), AdgerdarSvar::Breytt);
    EXPECT_EQ(r.afrit().flotur(StadurM), FlotHeil);
    // Composite over the stored amalgam on O, and again: the amalgam is back.
    EXPECT_EQ(r.beitaStaf(258, u'o'), AdgerdarSvar::Breytt);
    EXPECT_EQ(r.afrit().flotur(StadurO), FlotComposit);
    EXPECT_EQ(r.beitaStaf(258, u'O'), AdgerdarSvar::Breytt);
    EXPECT_EQ(r.afrit().flotur(StadurO), FlotSilfur);
    // Amalgam on the stored amalgam "already shows" it: it reverts to the stored value.
    EXPECT_EQ(r.beita(259, StadurO), AdgerdarSvar::Breytt);
    EXPECT_EQ(r.afrit().flotur(StadurO), FlotSilfur);
    // Roots: only in root mode, only on roots.
    EXPECT_EQ(r.beitaStaf(513, u'M'), AdgerdarSvar::Breytt);
    EXPECT_EQ(r.afrit().rot(0), RotFyllt);
    EXPECT_EQ(r.beitaStaf(513, u'M'), AdgerdarSvar::Breytt);
    EXPECT_EQ(r.afrit().rot(0), 0);
    EXPECT_EQ(r.beitaStaf(513, u'L'), AdgerdarSvar::Pip);
    // A surface action on a root and an unknown letter are refused loudly with Pip, unlike the
    // silent Ekkert below.
    EXPECT_EQ(r.beita(258, StadurRot1), AdgerdarSvar::Pip);
    EXPECT_EQ(r.beitaStaf(258, u'x'), AdgerdarSvar::Pip);
    // Other actions are refused silently and change nothing.
    const TannFaersla copy = r.afrit();
    EXPECT_EQ(r.beita(771, StadurO), AdgerdarSvar::Ekkert);
    EXPECT_EQ(r.beita(0, StadurO), AdgerdarSvar::Ekkert);
    EXPECT_EQ(r.afrit(), copy);
    // The stored record is never touched.
    EXPECT_EQ(r.geymd(), stored);
}

TEST(SurfaceEditor, AnyWholeToothByteRefusesSurfacesButNotTheStrips)
{
    // Unlike click_flot, where an implant alone allows surface changes, the editor refuses
    // surfaces for any of these three slot-9 values. The C strip and the roots stay open.
    for (quint8 byte9 : { quint8(StadaGullKrona), quint8(0x80) /* implant alone */, quint8(25) }) {
        TannFaersla stored;
        stored.b[9] = byte9;
        FlataRitill r;
        r.byrja(tonn("16"), stored);
        EXPECT_EQ(r.beita(258, StadurO), AdgerdarSvar::Pip) << int(byte9);
        EXPECT_EQ(r.beita(258, StadurC), AdgerdarSvar::Breytt) << int(byte9);
        EXPECT_EQ(r.beita(514, StadurRot2), AdgerdarSvar::Breytt) << int(byte9);
        // 514 on a root gives 2 here, as it does through click_flot.
        EXPECT_EQ(r.afrit().rot(1), 2);
    }
    FlataRitill r;
    // Starting with tooth -1 leaves the editor as if no tooth were set, so actions answer Ekkert.
    r.byrja(-1, TannFaersla {});
    EXPECT_EQ(r.tonn(), -1);
    EXPECT_EQ(r.beita(258, StadurO), AdgerdarSvar::Ekkert);
}
