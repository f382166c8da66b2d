/*
 * Runs the register against a real store in a temporary folder. The fixture loads the starter
 * register and can append rows to an insurer table. Each test then goes through Adgerdaskra to
 * look up, price, edit, delete and reprice procedures, and to read and write the insurer and age
 * tables. Every lock taken through tenging is counted, so tests check that the lock depth is back
 * to zero after a call. Expected prices such as fee0 24600 for 0302 come from the starter files.
 */
#include "card/procedurestore.h"
#include "card/starterdata.h"
#include "storefixture.h"

#include "datastore/engine.h"
#include "testsupport/fakes.h"

#include <QDir>
#include <QFile>

using namespace glimra;

namespace {

class Register : public test::CardStore {
protected:
    // The starter files load before every test, so each test starts from the same register; the
    // number of procedures they added is kept to compare against the register size.
    void SetUp() override
    {
        CardStore::SetUp();
        QString err;
        int n = 0;
        ASSERT_TRUE(
            fyllaByrjunargogn(tenging, QDir(test::sourceDir()).filePath("resources/program/resources"), &n, &err))
            << err.toStdString();
        starterCount = n;
    }

    // addInsurerRow appends one row keyed by procedure number, with price and percent as text. Its
    // name is "SÍ: " plus the key, which verdAdgerdar later returns as texti.
    void addInsurerRow(const QString &table, const QString &key, const QString &price, const QString &sf)
    {
        Table t(&session, "VORP", table);
        ASSERT_TRUE(t.open());
        ASSERT_TRUE(t.append());
        t.setValue("Lykill", key);
        t.setValue("Heiti", "SÍ: " + key);
        t.setValue(QString::fromUtf8("Verð"), price);
        t.setValue("SF", sf);
        t.setValue("Athugasemdir", "athugasemd");
        ASSERT_TRUE(t.post());
    }

    int starterCount = 0;
};

} // namespace

TEST_F(Register, StarterRegisterIsLoadedOnceIntoANewStore)
{
    // At least 40 procedures come from the starter file, and the register holds exactly that many
    // afterwards.
    EXPECT_GE(starterCount, 40);
    Adgerdaskra reg(tenging);
    QList<Adgerd> all;
    ASSERT_TRUE(reg.allar(&all));
    EXPECT_EQ(all.size(), starterCount);
    Adgerd a;
    ASSERT_TRUE(reg.finnaAdgerd("0302", &a));
    EXPECT_EQ(a.description, QStringLiteral("Plastfylling, tveir fletir"));
    EXPECT_EQ(a.effect, 258);
    // effectHeiti maps an effect code to its name; code 5 has no name and gives an empty string.
    EXPECT_EQ(reg.effectHeiti(258), QStringLiteral("Composit"));
    EXPECT_EQ(reg.effectHeiti(1035), QString::fromUtf8("Neðri gómur postulín"));
    EXPECT_EQ(reg.effectHeiti(5), QString());
    ASSERT_TRUE(reg.finnaAdgerd("0101", &a));
    EXPECT_TRUE(a.skodun());
    ASSERT_TRUE(reg.finnaAdgerd("1101", &a));
    EXPECT_EQ(a.tegund(), TegundKostnadur);
    // a second fill adds nothing
    int n = -1;
    QString err;
    ASSERT_TRUE(fyllaByrjunargogn(tenging, QDir(test::sourceDir()).filePath("resources/program/resources"), &n, &err));
    EXPECT_EQ(n, 0);
    ASSERT_TRUE(reg.allar(&all));
    EXPECT_EQ(all.size(), starterCount);
    // the starter files read without a bad line
    QFile f(QDir(test::sourceDir()).filePath("resources/program/resources/Adgerdaskra.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList bad;
    // lesaByrjunarAdgerdir collects each line it cannot read into bad, so an empty list means
    // every line of the shipped file was read.
    lesaByrjunarAdgerdir(QString::fromUtf8(f.readAll()), &bad);
    EXPECT_TRUE(bad.isEmpty()) << bad.join("\n").toStdString();
}

TEST_F(Register, ExactNumberLookups)
{
    Adgerdaskra reg(tenging);
    Adgerd a;
    a.num = "ab1";
    a.description = "Lágstafanúmer";
    a.radherra = 3333;
    a.trnum = "77";
    ASSERT_TRUE(reg.geyma(a));
    // finnaAdgerd compares the number exactly, including case, and an empty number finds nothing.
    EXPECT_TRUE(reg.finnaAdgerd("ab1"));
    EXPECT_FALSE(reg.finnaAdgerd("AB1")); // found only as stored
    EXPECT_FALSE(reg.finnaAdgerd(""));
    // For a number not in the register, radherraTaxti gives 0 and siNumer gives an empty string.
    EXPECT_EQ(reg.radherraTaxti("ab1"), 3333);
    EXPECT_EQ(reg.radherraTaxti("xx"), 0);
    EXPECT_EQ(reg.siNumer("ab1"), QStringLiteral("77"));
    EXPECT_EQ(reg.siNumer("xx"), QString());
    // locks counts calls to tenging.laesa and depth counts unreleased ones: the lookups took the
    // lock, and every one was released.
    EXPECT_GT(locks, 0);
    EXPECT_EQ(depth, 0);
}

TEST_F(Register, PriceLookupWithInsurerTablesAndMessages)
{
    test::ScriptedPrompts prompts;
    addInsurerRow("Aldradir.db", "0301", "16900", "10");
    addInsurerRow("Barnataxti.db", "0301", "15200", "");
    Adgerdaskra reg(tenging);

    // verdAdgerdar reads the procedure and, for classes 1 and 3, the row with the same key in
    // Aldradir.db or Barnataxti.db; the results follow the reiknaVerd rules. In the starter data
    // 0301 has fee0 18400 and fee2 16500.
    std::optional<AdgerdVerd> v = reg.verdAdgerdar("0301", GjaldAlmennt, 0);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->verd, 18400);
    v = reg.verdAdgerdar("0301", GjaldSerkjor, 0);
    EXPECT_EQ(v->verd, 16500);
    // Practitioner bit 0x01 gives alagLeyft for 0301, and the row's percent "10" comes back as
    // sfProsenta 10.
    v = reg.verdAdgerdar("0301", GjaldSiAlmennt, 0x01);
    EXPECT_EQ(v->verd, 16900);
    EXPECT_EQ(v->sfProsenta, 10);
    EXPECT_TRUE(v->alagLeyft);
    EXPECT_EQ(v->texti, QString::fromUtf8("SÍ: 0301"));
    v = reg.verdAdgerdar("0301", GjaldSiBarna, 0);
    EXPECT_EQ(v->verd, 15200);
    EXPECT_FALSE(v->sfProsenta);
    // No prompt appears while every price is found.
    EXPECT_TRUE(prompts.shown().empty());

    // 0302 has no row in either insurer table, so each call shows its message as an info prompt
    // and returns price 0.
    v = reg.verdAdgerdar("0302", GjaldSiAlmennt, 0);
    EXPECT_EQ(v->verd, 0);
    v = reg.verdAdgerdar("0302", GjaldSiBarna, 0);
    EXPECT_EQ(v->verd, 0);
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_EQ(prompts.shown()[0].kind, QStringLiteral("info"));
    EXPECT_EQ(prompts.shown()[0].text, QString::fromUtf8(kTilgreinaVerd));
    EXPECT_EQ(prompts.shown()[1].text, QString::fromUtf8(kEkkiIBarnataxta));

    // A number not in the register gives no price at all.
    EXPECT_FALSE(reg.verdAdgerdar("9999", GjaldAlmennt, 0));
}

TEST_F(Register, ChildrensRefundFromTheAgeTable)
{
    // The same age rows as the pure children's test, written into AldurBarna.db through the store.
    Table t(&session, "VORP", "AldurBarna.db");
    ASSERT_TRUE(t.open());
    const struct {
        int age;
        double pct;
        double from;
    } rows[] = { { 8, 100, 41640 }, { 15, 75, 41640 }, { 16, 100, 45400 } };
    for (const auto &r : rows) {
        ASSERT_TRUE(t.append());
        t.setValue("Aldur", r.age);
        t.setValue("Hlutfall", r.pct);
        t.setValue(QString::fromUtf8("Gildir_frá"), r.from);
        ASSERT_TRUE(t.post());
    }
    t.close();
    Adgerdaskra reg(tenging);
    // The day may carry a fraction, and the age 16 row starting at 45400 does not yet apply on day
    // 45337.4.
    EXPECT_TRUE(reg.Endurgreidsla_barna(8, 45337.4));
    EXPECT_FALSE(reg.Endurgreidsla_barna(9, 45337.4));
    EXPECT_FALSE(reg.Endurgreidsla_barna(15, 45337.4));
    EXPECT_FALSE(reg.Endurgreidsla_barna(16, 45337.4));
}

TEST_F(Register, StoreEditAndDelete)
{
    Adgerdaskra reg(tenging);
    Adgerd a;
    ASSERT_TRUE(reg.finnaAdgerd("0601", &a));
    a.fee0 = 20500;
    a.trnum = "601";
    // geyma on a number already stored overwrites that row: the read-back equals the edited copy
    // and the register size stays the same.
    ASSERT_TRUE(reg.geyma(a));
    Adgerd b;
    ASSERT_TRUE(reg.finnaAdgerd("0601", &b));
    EXPECT_EQ(b, a);
    QList<Adgerd> all;
    reg.allar(&all);
    EXPECT_EQ(all.size(), starterCount); // edited, not appended
    ASSERT_TRUE(reg.eyda("0601"));
    EXPECT_FALSE(reg.finnaAdgerd("0601"));
    QString err;
    // Deleting a number that is already gone fails and returns the message through err.
    EXPECT_FALSE(reg.eyda("0601", &err));
    EXPECT_EQ(err, QString::fromUtf8("Aðgerð er ekki til á skrá!"));
}

TEST_F(Register, RateChangeRunsOverTheWholeRegister)
{
    Adgerdaskra reg(tenging);
    QList<Adgerd> before;
    reg.allar(&before);
    int n = 0;
    QString err;
    QList<int> gauge;
    // breytaVerdi parses percent and unit, then rounds column 0 across the whole register,
    // reporting progress in percent to the callback; the last report is 100.
    ASSERT_TRUE(reg.breytaVerdi(
        0, "10", "5", true,
        [&](int p) {
            gauge << p;
            return true;
        },
        &n, &err))
        << err.toStdString();
    EXPECT_EQ(n, before.size());
    EXPECT_EQ(gauge.last(), 100);
    Adgerd a;
    reg.finnaAdgerd("0302", &a);
    EXPECT_EQ(a.fee0, 27060); // 24600 × 1.1
    EXPECT_EQ(a.fee1, 21500); // other columns kept

    // a bad unit changes nothing; a stopped run changes nothing
    EXPECT_FALSE(reg.breytaVerdi(0, "10", "0", true, {}, &n, &err));
    EXPECT_EQ(err, QString::fromUtf8(kOlaeslegEining));
    // A callback returning false stops the run. The register keeps the prices from the earlier run
    // and the lock depth is back to 0, so the stopped change left nothing behind.
    EXPECT_FALSE(reg.breytaVerdi(
        0, "10", "5", true, [](int p) { return p < 50; }, &n, &err));
    reg.finnaAdgerd("0302", &a);
    EXPECT_EQ(a.fee0, 27060);
    EXPECT_EQ(depth, 0);

    // "TR eins og Almennt": rows whose general price is 0 keep their own
    Adgerd zero;
    zero.num = "0000";
    zero.fee1 = 777;
    reg.geyma(zero);
    // afrita(1, 0) copies column 0 into column 1 over the whole register; 0302 picks up the raised
    // 27060.
    ASSERT_TRUE(reg.afrita(1, 0, &n, &err));
    reg.finnaAdgerd("0000", &a);
    EXPECT_EQ(a.fee1, 777);
    reg.finnaAdgerd("0302", &a);
    EXPECT_EQ(a.fee1, 27060);
}

TEST_F(Register, GeraTaxtaFromBaseList)
{
    // The base list mixes a comment, a comma decimal, a number not in the register, a zero price
    // and an unreadable price.
    QFile f(dir.filePath("Grunn.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# grunnur\r\n0301 10000\r\n0302 12000,50\r\n8888 5000\r\n0303 0\r\n0304 ?\r\n");
    f.close();
    Adgerdaskra reg(tenging);
    int n = 0, bad = 0;
    QString err;
    // geraTaxta raises each listed base price by 3 % with unit 5 into radherra and sets trnum to
    // the number, so 10000 gives 10300. 8888 is not in the register, 0303 priced 0 is left
    // unpriced, and only one line counts as bad, so n is 2.
    ASSERT_TRUE(reg.geraTaxta(f.fileName(), "3", "5", {}, &n, &bad, &err)) << err.toStdString();
    EXPECT_EQ(n, 2);
    EXPECT_EQ(bad, 1);
    Adgerd a;
    reg.finnaAdgerd("0301", &a);
    EXPECT_EQ(a.radherra, 10300);
    EXPECT_EQ(a.trnum, QStringLiteral("0301"));
    reg.finnaAdgerd("0302", &a);
    EXPECT_EQ(a.radherra, 12360); // 12360.515 → 12360
    reg.finnaAdgerd("0303", &a);
    EXPECT_EQ(a.radherra, 0);
    EXPECT_TRUE(a.trnum.isEmpty());
}

TEST_F(Register, InsurerTableGridRoundTrip)
{
    Adgerdaskra reg(tenging);
    QString err;
    QList<QStringList> rows = { { "0301", "Fylling", "16900", "10", "" }, { "0302", "Fylling 2", "21000", "", "x" } };
    // skrifaToflu writes the grid rows as the table's contents, and lesaToflu reads them back
    // unchanged, together with the column names.
    ASSERT_TRUE(reg.skrifaToflu("Aldradir.db", rows, &err)) << err.toStdString();
    QStringList cols;
    QList<QStringList> back;
    ASSERT_TRUE(reg.lesaToflu("Aldradir.db", &cols, &back, &err));
    EXPECT_EQ(cols.at(2), QString::fromUtf8("Verð"));
    EXPECT_EQ(back, rows);
    EXPECT_EQ(reg.siTaxti("Aldradir.db", "0302")->verd, QStringLiteral("21000"));

    // For AldurBarna.db the from-day is typed as day.month.year text; once written, age 8 gets a
    // full refund on day 45337.
    ASSERT_TRUE(reg.skrifaToflu("AldurBarna.db", { { "8", "100", "01.01.2014" }, { "15", "75", "" } }, &err));
    ASSERT_TRUE(reg.lesaToflu("AldurBarna.db", &cols, &back, &err));
    EXPECT_EQ(back.at(0), (QStringList { "8", "100", "01.01.2014" }));
    EXPECT_TRUE(reg.Endurgreidsla_barna(8, 45337));
    // a bad row writes nothing
    EXPECT_FALSE(reg.skrifaToflu("AldurBarna.db", { { "átta", "100", "" } }, &err));
    EXPECT_EQ(err, QString::fromUtf8("Lína 1 er ekki rétt útfyllt (aldur, hlutfall og dagsetning)."));
    ASSERT_TRUE(reg.lesaToflu("AldurBarna.db", &cols, &back, &err));
    EXPECT_EQ(back.size(), 2);
}
