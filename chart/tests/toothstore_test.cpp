/*
 * Tests moving a patient's teeth between a Tanngardur and the Patient row, through a GagnaTenging
 * backed by a SQLite store in a temporary folder. lesa_tanngard fills the status from the row.
 * skrifa_tanngard takes the lock only when breytingar is not empty, and writes just the changed
 * tooth fields plus the format bit. A row stored in the old layout is converted and marked on its
 * first write. Older statuses are stored as text rows in FylgiSkj.DB, then listed and read back.
 * The fixture counts lock calls, and reads the row-version column to show whether a write reached
 * the row at all.
 */
#include "chart/tooth/toothstore.h"
#include "foundation/ansi.h"

#include "datastore/catalogue.h"
#include "datastore/engine.h"
#include "testsupport/fakes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;

namespace {

class ToothStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString err;
        // Create mode makes the store in the temporary folder, and createMissingTables builds the
        // tables that the helpers open.
        ASSERT_TRUE(session.defineAlias(
            "VORP", StoreLocation::sqliteFolder(dir.path(), Folder::Data), Folder::Data, &err, Store::OpenMode::Create))
            << err.toStdString();
        ASSERT_TRUE(session.store("VORP")->createMissingTables(&err)) << err.toStdString();
        tenging.session = &session;
        // Each lock begins a transaction and raises locks, so a test can tell whether a write was
        // attempted. aflaesa commits and afturkalla rolls back.
        tenging.laesa = [this] {
            ++locks;
            return session.store("VORP")->begin(true, nullptr) == Store::BeginResult::Ok;
        };
        tenging.aflaesa = [this] { return session.store("VORP")->commit(nullptr); };
        tenging.afturkalla = [this] { session.store("VORP")->rollback(); };
    }

    // Appends one Patient row with the given tooth fields and tooth_format. The list may be
    // shorter than the number of teeth.
    void addPatient(int punique, const QList<QByteArray> &teeth, int toothFormat)
    {
        Table t(&session, "VORP", "Patient.DB");
        QString err;
        ASSERT_TRUE(t.open(&err)) << err.toStdString();
        ASSERT_TRUE(t.append(&err));
        t.setValue("punique", punique);
        t.setValue("name", QStringLiteral("Guðrún Jónsdóttir"));
        for (int i = 0; i < teeth.size(); ++i)
            t.setValue(toothFieldName(i), teeth.at(i));
        t.setValue("tooth_format", toothFormat);
        ASSERT_TRUE(t.post(&err)) << err.toStdString();
    }

    QByteArray storedTooth(int punique, int i)
    {
        Table t(&session, "VORP", "Patient.DB");
        t.open();
        t.findKey({ punique });
        return t.bytes(toothFieldName(i));
    }

    int storedFormat(int punique)
    {
        Table t(&session, "VORP", "Patient.DB");
        t.open();
        t.findKey({ punique });
        return t.integer("tooth_format");
    }

    // Reads the row-version column with plain SQL, and gives -1 when the patient has no row.
    int rowVersion(int punique)
    {
        QList<QVariantList> rows;
        QString err;
        session.store("VORP")->exec(QStringLiteral("SELECT %1 FROM %2 WHERE punique = ?")
                                        .arg(QLatin1String(kRowVersionColumn), QStringLiteral("\"Patient\"")),
            { punique }, &err, &rows);
        return rows.isEmpty() ? -1 : rows.first().value(0).toInt();
    }

    QTemporaryDir dir;
    Session session;
    GagnaTenging tenging;
    int locks = 0;
};

} // namespace

TEST_F(ToothStore, ReadChangeWriteRoundTrip)
{
    QList<QByteArray> teeth;
    for (int i = 0; i < kTennur; ++i)
        teeth.append(QByteArray(kTannBaeti, '\0'));
    teeth[5] = QByteArray::fromHex("0302000000000000010000"); // 16: amalgam M, composite O (stale class)
    teeth[21] = QByteArray::fromHex("01"); // 36: short field, caries M
    teeth[30] = QByteArray::fromHex("000000000000000000"
                                    "4d"
                                    "1e"); // unknown state, marker 30
    addPatient(7, teeth, kTannsnidNytt);

    Tanngardur g;
    QString err;
    ASSERT_TRUE(lesa_tanngard(tenging, 7, g, &err)) << err.toStdString();
    EXPECT_EQ(g.tonn(5).flotur(StadurM), FlotSilfur);
    EXPECT_EQ(g.tonn(5).dmf(), DmfF);
    EXPECT_EQ(g.tonn(21).dmf(), DmfD);
    EXPECT_EQ(g.tonn(30).merki(), 0);
    const int v0 = rowVersion(7);

    // unchanged: no lock, no write
    ASSERT_TRUE(skrifa_tanngard(tenging, 7, g, &err));
    EXPECT_EQ(locks, 0);
    EXPECT_EQ(rowVersion(7), v0);

    // two teeth changed: one write of the record touching only those two fields
    TannFaersla t = g.tonn(0);
    t.setStada(StadaGullKrona);
    g.setTonn(0, t);
    t = g.tonn(21);
    t.setFlotur(StadurM, FlotComposit);
    g.setTonn(21, t);
    ASSERT_TRUE(skrifa_tanngard(tenging, 7, g, &err)) << err.toStdString();
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(rowVersion(7), v0 + 1);
    EXPECT_EQ(storedTooth(7, 0).toHex(), QByteArray("0000000000000000010300"));
    EXPECT_EQ(storedTooth(7, 21).toHex(), QByteArray("0200000000000000010000"));
    EXPECT_EQ(storedTooth(7, 5), teeth[5]); // stale class left as stored
    EXPECT_EQ(storedTooth(7, 30), teeth[30]); // odd bytes left as stored

    // read back: the same status
    Tanngardur back;
    ASSERT_TRUE(lesa_tanngard(tenging, 7, back, &err));
    EXPECT_EQ(back.tennur(), g.tennur());
    EXPECT_TRUE(back.breytingar().tomt());
}

// The row is stored with tooth_format 0. The first write sets bit 1 of tooth_format and stores
// tooth 2 as the rule read it. The second write finds nothing left and leaves the row version
// alone.
TEST_F(ToothStore, OldLayoutIsConvertedOnceAndMarked)
{
    QList<QByteArray> teeth;
    for (int i = 0; i < kTennur; ++i)
        teeth.append(QByteArray(kTannBaeti, '\0'));
    teeth[2] = QByteArray::fromHex("0c0200000000000000000000");
    addPatient(8, teeth, 0);
    Tanngardur g;
    QString err;
    ASSERT_TRUE(lesa_tanngard(tenging, 8, g, &err));
    EXPECT_EQ(g.tonn(2).b[0], 0);
    ASSERT_TRUE(skrifa_tanngard(tenging, 8, g, &err)) << err.toStdString();
    EXPECT_EQ(storedFormat(8) & 1, 1);
    EXPECT_EQ(storedTooth(8, 2).toHex(), QByteArray("0002000000000000010000"));
    const int v = rowVersion(8);
    ASSERT_TRUE(skrifa_tanngard(tenging, 8, g, &err));
    EXPECT_EQ(rowVersion(8), v);
}

// Reading an unknown patient fails with a message. The failed write keeps the edit pending in
// breytingar.
TEST_F(ToothStore, MissingPatient)
{
    Tanngardur g;
    QString err;
    EXPECT_FALSE(lesa_tanngard(tenging, 99, g, &err));
    EXPECT_EQ(err, QStringLiteral("Sjúklingur nr. 99 fannst ekki."));
    TannFaersla t;
    t.setStada(1);
    g.setTonn(3, t);
    EXPECT_FALSE(skrifa_tanngard(tenging, 99, g, &err));
    EXPECT_FALSE(g.breytingar().tomt()); // still to be written
}

// There are two stored statuses for patient 7 and one for patient 8, so patient 7's list has two
// entries. The stored one is a type-9 row whose Blob is ANSI text in the "V:1" form.
TEST_F(ToothStore, OlderStatusStoredListedAndShown)
{
    test::FakeClock clock;
    std::array<TannFaersla, kTennur> teeth {};
    teeth[8].setStada(StadaPostMalm);
    teeth[8].uppfaeraDmf();
    teeth[40].setFlotur(StadurO, FlotSkemmd);
    teeth[40].uppfaeraDmf();
    QString err;
    ASSERT_TRUE(geymaEldriStatus(tenging, 7, teeth, 45337, &err)) << err.toStdString();
    ASSERT_TRUE(geymaEldriStatus(tenging, 7, {}, 45338, &err));
    ASSERT_TRUE(geymaEldriStatus(tenging, 8, {}, 45338, &err));

    const QList<EldriStatus> list = eldriStatusListi(tenging, 7, &err);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].dags, 45337);
    EXPECT_TRUE(list[0].lys.startsWith(QStringLiteral("Status ")));
    const auto shown = lesaEldriStatusSkjal(tenging, list[0].ser, &err);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, teeth);

    Table t(&session, "VORP", "FylgiSkj.DB");
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.locate("Ser", list[0].ser));
    EXPECT_EQ(t.integer("Type"), 9);
    EXPECT_EQ(t.text("Skyring"), QStringLiteral("Status_15022024"));
    EXPECT_TRUE(fromAnsi(t.bytes("Blob")).startsWith("V:1\r\nT:00:"));
}

// installToothTexts adds computed fields to rec.db. flags carries 0x07 in bits 24-31 and 21 in
// bits 16-23. tooth shows index 21 as "36", and fletir shows the bits 7 as "MOD".
TEST(ToothTextsHook, CardFieldsShowFdiTexts)
{
    installToothTexts();
    const TableDef *rec = findTable("rec.db");
    ASSERT_TRUE(rec);
    const ComputedDef *tooth = rec->computedField("tooth");
    const ComputedDef *fletir = rec->computedField("fletir");
    ASSERT_TRUE(tooth && fletir);
    const qint32 flags = (0x07 << 24) | (21 << 16);
    // The field lambda answers only "flags", in any case, and gives a null QVariant for every
    // other name.
    auto field = [&](const QString &name) -> QVariant {
        if (name.compare("flags", Qt::CaseInsensitive) == 0)
            return flags;
        return QVariant();
    };
    EXPECT_EQ(tooth->compute(field).toString(), QStringLiteral("36"));
    EXPECT_EQ(fletir->compute(field).toString(), QStringLiteral("MOD"));
}
