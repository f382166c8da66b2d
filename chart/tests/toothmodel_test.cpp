/*
 * Tests the one-tooth record TannFaersla and the whole-mouth status Tanngardur. For a single tooth
 * it checks the exact 11-byte encoding, how short, long or out-of-range fields are read, and the
 * DMF class derived from the surfaces and the whole-tooth state. For a mouth it checks the adult
 * and child DMF counts summed by update_DMF, and which teeth breytingar reports as needing a
 * write. A status is loaded with lesa from one byte field per tooth plus a layout flag, is changed
 * through setTonn, and is marked as written with skrifad. It also checks that the older-status
 * text round-trips through eldriStatusTexti and lesaEldriStatus.
 */
#include "chart/tooth/toothmodel.h"

#include <gtest/gtest.h>

using namespace glimra;

namespace {

// Builds one all-zero field per tooth, the input lesa expects. Tests overwrite single entries. A
// zero field reads as a sound tooth that is present, which is why the mouth counts below start
// from 32 present adult teeth.
QList<QByteArray> emptyFields()
{
    QList<QByteArray> f;
    for (int i = 0; i < kTennur; ++i)
        f.append(QByteArray(kTannBaeti, '\0'));
    return f;
}

// Gives a default record with one surface set. The class byte is not derived here, so tests that
// read dmf() call uppfaeraDmf themselves.
TannFaersla withSurface(int place, int state)
{
    TannFaersla t;
    t.setFlotur(place, state);
    return t;
}

TannFaersla withState(int code)
{
    TannFaersla t;
    t.setStada(code);
    return t;
}

} // namespace

// Sets every surface, two roots, the implant flag, a marker and the derived class. It pins the
// exact bytes, then reads them back to check that each value survives the round trip.
TEST(ToothRecord, ByteLayoutFieldByField)
{
    TannFaersla t;
    t.setFlotur(StadurM, FlotComposit);
    t.setFlotur(StadurO, FlotSkemmd);
    t.setFlotur(StadurL, FlotGull);
    t.setFlotur(StadurC, FlotSement);
    t.setFlotur(StadurB, FlotSkoru);
    t.setFlotur(StadurR, FlotPostulin);
    // A root byte combines flag bits with the material shifted left by two. rotEfni and rotFyllt
    // take the parts apart again when the record is read back.
    t.setRot(0, RotFyllt | RotStifti | (EfniTitan << 2));
    t.setRot(2, RotVantar);
    t.setStada(StadaEngin);
    t.setImplant(true);
    t.setMerki(3);
    // The expected bytes include the D class that the carious O surface gives, so the class must
    // be stored before baeti() is called.
    t.uppfaeraDmf();

    const QByteArray bytes = t.baeti();
    ASSERT_EQ(bytes.size(), 11);
    // The adjacent string literals join into one hex string, so the grouping only helps reading.
    // The result is the 11 bytes checked above.
    const QByteArray expected = QByteArray::fromHex("0201004568"
                                                    "1a0001"
                                                    "04"
                                                    "80"
                                                    "03");
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    const TannFaersla back = TannFaersla::fraBaetum(bytes);
    EXPECT_EQ(back, t);
    EXPECT_EQ(back.flotur(StadurC), FlotSement);
    EXPECT_EQ(back.flotur(StadurR), FlotPostulin);
    EXPECT_EQ(back.flotur(StadurL), FlotGull);
    EXPECT_EQ(TannFaersla::rotEfni(back.rot(0)), EfniTitan);
    EXPECT_TRUE(TannFaersla::rotFyllt(back.rot(0)));
    EXPECT_TRUE(TannFaersla::rotVantar(back.rot(2)));
    EXPECT_TRUE(back.implant());
    EXPECT_EQ(back.stada(), 0);
    EXPECT_EQ(back.dmf(), DmfD);
    EXPECT_EQ(back.merki(), 3);
}

// A field of any length reads into a full record. The empty and two-byte fields are padded with
// zero bytes, and the 20-byte field is cut to its first 11 bytes.
TEST(ToothRecord, DamagedFieldsReadAsDefinedState)
{
    // short, empty and over-long fields
    EXPECT_EQ(TannFaersla::fraBaetum(QByteArray()).baeti(), QByteArray(11, '\0'));
    EXPECT_EQ(
        TannFaersla::fraBaetum(QByteArray::fromHex("0102")).baeti().toHex(), QByteArray("0102000000000000000000"));
    EXPECT_EQ(TannFaersla::fraBaetum(QByteArray(20, '\x01')).baeti(), QByteArray(11, '\x01'));
    // a marker out of range reads as none; an unknown state code counts as class 0
    TannFaersla t = TannFaersla::fraBaetum(QByteArray::fromHex("00000000000000000000ff"));
    EXPECT_EQ(t.merki(), 0);
    // reiknadDmf is called on a fresh record with no uppfaeraDmf first. Code 25 gives no class but
    // still counts as present, and 127 also gives no class.
    EXPECT_EQ(withState(25).reiknadDmf(), DmfEkkert);
    EXPECT_TRUE(withState(25).tilstadar());
    EXPECT_EQ(withState(127).reiknadDmf(), DmfEkkert);
}

// Each row gives the expected class, whether the tooth is present, and whether it is sealed.
// Caries on O gives D, but caries on C gives no class. Fillings and crowns give F. Lost,
// extracted, pontic and denture give M and mark the tooth absent. A tooth that has not erupted is
// absent with no class.
TEST(ToothRecord, DmfClassOfOneTooth)
{
    const struct {
        TannFaersla tooth;
        int cls;
        bool present;
        bool sealed;
        const char *what;
    } cases[] = {
        { TannFaersla {}, DmfEkkert, true, false, "sound" },
        { withSurface(StadurO, FlotSkemmd), DmfD, true, false, "caries" },
        { withSurface(StadurM, FlotSilfur), DmfF, true, false, "amalgam" },
        { withSurface(StadurB, FlotSkoru), DmfEkkert, true, true, "sealant only" },
        { withSurface(StadurC, FlotSkemmd), DmfEkkert, true, false, "C surface does not count" },
        { withState(StadaTapud), DmfM, false, false, "lost" },
        { withState(StadaOkomin), DmfEkkert, false, false, "not erupted" },
        { withState(StadaGullKrona), DmfF, true, false, "gold crown" },
        { withState(StadaStalkrona), DmfF, true, false, "steel crown" },
        { withState(StadaGullPontic), DmfM, false, false, "pontic" },
        { withState(StadaDregin), DmfM, false, false, "extracted" },
        { withState(StadaGomurPostulin), DmfM, false, false, "denture" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is copied because the table is const and uppfaeraDmf changes the record.
        TannFaersla t = c.tooth;
        t.uppfaeraDmf();
        EXPECT_EQ(t.dmf(), c.cls);
        EXPECT_EQ(t.tilstadar(), c.present);
        EXPECT_EQ(t.skorufyllt(), c.sealed);
    }
    // a crowned tooth with caries recorded on a surface counts as F, not D
    TannFaersla crowned = withSurface(StadurO, FlotSkemmd);
    crowned.setStada(StadaGullKrona);
    EXPECT_EQ(crowned.reiknadDmf(), DmfF);
}

// In mouth 1, D=1 comes from 36. F=3 comes from 16, 26 and 11. M=2 comes from 46 and 37. Sealed 15
// adds only to skorufylltar, and 18 only lowers tilstadar. Among the child teeth, 75 gives barn
// D=1 and 84 gives barn F=1.
TEST(ToothStatus, DmfCountsOfChartedMouths)
{
    // Mouth 1: an adult with two fillings, one carious tooth, a crown, two lost molars
    // (one replaced by a pontic), a sealed premolar, and a child's dentition with one cavity.
    Tanngardur g;
    // With kTannsnidNytt the stored surface values are read as they are. OldLayoutRuleAndFormatBit
    // shows the other reading, selected by the flag 0.
    g.lesa(emptyFields(), kTannsnidNytt);
    g.setTonn(tann_str2int("16"), withSurface(StadurO, FlotComposit));
    g.setTonn(tann_str2int("26"), withSurface(StadurM, FlotSilfur));
    g.setTonn(tann_str2int("36"), withSurface(StadurO, FlotSkemmd));
    g.setTonn(tann_str2int("11"), withState(StadaPostMalm));
    g.setTonn(tann_str2int("46"), withState(StadaTapud));
    g.setTonn(tann_str2int("37"), withState(StadaGullPontic));
    g.setTonn(tann_str2int("15"), withSurface(StadurO, FlotSkoru));
    g.setTonn(tann_str2int("18"), withState(StadaOkomin));
    g.setTonn(tann_str2int("75"), withSurface(StadurD, FlotSkemmd));
    g.setTonn(tann_str2int("84"), withSurface(StadurO, FlotGlerjonomer));

    // update_DMF returns separate adult (full) and child (barn) counts, plus the list villur,
    // which is expected to be empty here.
    DmfTalning c = g.update_DMF();
    EXPECT_EQ(c.full.D, 1);
    EXPECT_EQ(c.full.M, 2);
    EXPECT_EQ(c.full.F, 3);
    EXPECT_EQ(c.full.dmf(), 6);
    EXPECT_EQ(c.full.tilstadar, 32 - 3); // 46 lost, 37 pontic, 18 not erupted
    EXPECT_EQ(c.full.skorufylltar, 1);
    EXPECT_EQ(c.barn.D, 1);
    EXPECT_EQ(c.barn.F, 1);
    EXPECT_EQ(c.barn.M, 0);
    EXPECT_EQ(c.barn.tilstadar, 20);
    EXPECT_TRUE(c.villur.isEmpty());
    EXPECT_EQ(dmfVilluTexti(3), QStringLiteral("Villa: DMF=3"));
    // tafla gives a header row, then the Full. and Barn rows with D, M, F and their sum: 1+2+3=6
    // and 1+0+1=2.
    const QList<QStringList> table = c.tafla();
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table[0], (QStringList { "DMF", "D", "M", "F", "DMF" }));
    EXPECT_EQ(table[1], (QStringList { "Full.", "1", "2", "3", "6" }));
    EXPECT_EQ(table[2], (QStringList { "Barn", "1", "0", "1", "2" }));

    // Mouth 2: an upper full denture (teeth 11-28 lost) counts 16 M.
    Tanngardur d;
    d.lesa(emptyFields(), kTannsnidNytt);
    // Indices 0 to 15 are teeth 11-18 and 21-28 (toothtext_test maps "21" to 8), so this loop
    // fills the whole upper jaw.
    for (int i = 0; i <= 15; ++i) {
        TannFaersla t = withState(StadaGomurPlast);
        for (int r = 0; r < 3; ++r)
            t.setRot(r, RotVantar);
        d.setTonn(i, t);
    }
    c = d.update_DMF();
    EXPECT_EQ(c.full.M, 16);
    // There are 32 adult positions and 16 are lost, which leaves 16 present. No child tooth is
    // touched.
    EXPECT_EQ(c.full.tilstadar, 16);
    EXPECT_EQ(c.full.D + c.full.F, 0);
}

// breytingar lists only the teeth whose record differs from what lesa read. Short fields, stale
// classes and odd markers that read into a defined state are therefore not changes.
TEST(ToothStatus, WritesOnlyChangedTeeth)
{
    QList<QByteArray> fields = emptyFields();
    fields[2] = QByteArray::fromHex("0201"); // short field
    fields[3] = QByteArray::fromHex("00000000000000000700ff"); // stale class, odd marker
    fields[4] = QByteArray::fromHex("0000000000000000003300"); // unknown state 0x33 with class 0
    // The missing last field is not reported as a change either.
    fields.removeLast(); // only 51 fields
    Tanngardur g;
    g.lesa(fields, kTannsnidNytt);

    // nothing changed: nothing to write at all
    EXPECT_TRUE(g.breytingar().tomt());
    // The two-byte field still yields a surface value and a derived D class, while breytingar
    // stays empty. Deriving the class in memory does not count as a change.
    EXPECT_EQ(g.tonn(2).flotur(StadurM), FlotComposit);
    EXPECT_EQ(g.tonn(2).dmf(), DmfD); // derived in memory (O carious)
    EXPECT_EQ(g.tonn(3).merki(), 0);

    // one tooth changed: only that one is written, with all its bytes
    TannFaersla t = g.tonn(10);
    t.setFlotur(StadurO, FlotSkemmd);
    g.setTonn(10, t);
    // Skrift holds the changed tooth indices (tennur), the full bytes for each (gogn), and whether
    // the layout flag must be written (setjaSnid with nyttSnid).
    Tanngardur::Skrift s = g.breytingar();
    ASSERT_EQ(s.tennur, QList<int> { 10 });
    EXPECT_EQ(s.gogn.at(0).toHex(), QByteArray("0001000000000000040000"));
    EXPECT_FALSE(s.setjaSnid);

    // after the write nothing remains; changing back counts as a change again
    g.skrifad(s);
    EXPECT_TRUE(g.breytingar().tomt());
    // The default record now differs from the baseline just written, so it counts as a change even
    // though it matches what was first read.
    g.setTonn(10, TannFaersla {});
    EXPECT_EQ(g.breytingar().tennur, QList<int> { 10 });
}

// With layout flag 0, the first bytes 12 and 9 both read as 0, while the other bytes of tooth 0
// are kept.
TEST(ToothStatus, OldLayoutRuleAndFormatBit)
{
    QList<QByteArray> fields = emptyFields();
    fields[0] = QByteArray::fromHex("0c0302000000000000"
                                    "0000"); // surface M = 12 in the old layout
    fields[1] = QByteArray::fromHex("0900000000000000000000"); // 9 → 0
    Tanngardur g;
    g.lesa(fields, 0);
    EXPECT_EQ(g.tonn(0).b[0], 0);
    EXPECT_EQ(g.tonn(0).flotur(StadurO), FlotSilfur);
    EXPECT_EQ(g.tonn(1).b[0], 0);

    // the first write sets the format bit and converts the teeth the rule read differently
    Tanngardur::Skrift s = g.breytingar();
    EXPECT_TRUE(s.setjaSnid);
    EXPECT_EQ(s.nyttSnid & kTannsnidNytt, kTannsnidNytt);
    EXPECT_EQ(s.tennur, (QList<int> { 0, 1 }));
    g.skrifad(s);
    EXPECT_TRUE(g.breytingar().tomt());

    // a status written once keeps surface states 9-15 on a later read
    fields = emptyFields();
    fields[5] = QByteArray::fromHex("0f00000000000000000000");
    Tanngardur n;
    n.lesa(fields, kTannsnidNytt);
    EXPECT_EQ(n.tonn(5).flotur(StadurM), 15);
    EXPECT_EQ(n.tonn(5).dmf(), DmfF);
}

// The text has a "V:1" header line and then one "T:" line per tooth. 53 line ends means the header
// plus 52 teeth.
TEST(ToothStatus, OlderStatusTextRoundTrip)
{
    std::array<TannFaersla, kTennur> teeth {};
    teeth[0] = withState(StadaGullKrona);
    teeth[21] = withSurface(StadurO, FlotSkemmd);
    teeth[21].setFlotur(StadurC, 10);
    teeth[51].setMerki(4);
    // The classes are derived first because lesaEldriStatus must return records equal to these,
    // class included.
    for (TannFaersla &t : teeth)
        t.uppfaeraDmf();
    const QString text = eldriStatusTexti(teeth);
    EXPECT_TRUE(text.startsWith(QStringLiteral("V:1\r\nT:00:0:0:0:0:0:0:0:0:1:3:0\r\nT:01:")));
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 53);
    EXPECT_EQ(lesaEldriStatus(text), teeth);

    // version 0: the old-layout rule; bad lines and values are skipped or read as 0
    const QString old = QStringLiteral("V:0\r\nT:03:12:2:0:0:0:0:0:0:0:0:0\r\nT:60:1:1:1:1:1:1:1:1:1:1:1\r\n"
                                       "T:xx:1\r\nT:04:1:999:abc\r\n");
    const auto back = lesaEldriStatus(old);
    EXPECT_EQ(back[3].b[0], 0);
    EXPECT_EQ(back[3].b[1], 2);
    EXPECT_EQ(back[4].b[0], 1);
    EXPECT_EQ(back[4].b[1], 0);
    EXPECT_EQ(back[4].b[2], 0);
    EXPECT_EQ(back[4].dmf(), DmfD);
}
