// The card in the store, on every test backend: new lines with their numbers and what they do to
// the patient's row, edits, deletions with their extra texts, the extra text itself, quick-entry
// batches and payments as one unit of work, and the refusals when another workstation changed
// the card meanwhile.
#include "cardbackend.h"

#include "card/cardhooks.h"
#include "card/cardrules.h"
#include "chart/tooth/opentanngardur.h"
#include "chart/tooth/toothmodel.h"
#include "chart/tooth/toothstore.h"
#include "foundation/dates.h"
#include "testsupport/fakes.h"

#include <limits>

using namespace glimra;
using namespace glimra::test;

namespace {

LineWrite procedure(const QString &number, qint32 rsum, int tooth = 255, int surfaces = 0, int effect = 0)
{
    LineWrite w;
    w.values.number = number;
    w.values.text = QStringLiteral("Aðgerð %1").arg(number);
    w.values.rdate = 45000;
    w.values.effect = effect;
    w.values.rsum = rsum;
    w.values.flags = (quint32(surfaces) << 24) | (quint32(tooth) << 16);
    w.values.flagsb = makeFlagsb(1, 0);
    return w;
}

LineWrite edit(const RecLine &loaded, qint32 rsum)
{
    LineWrite w;
    w.isNew = false;
    w.loaded = loaded;
    w.values = loaded;
    w.values.rsum = rsum;
    w.values.flagsb = makeFlagsb(loaded.marg(), loaded.TRalagpr()); // bytes 4-7 as a window would not keep them
    return w;
}

class CardStoreTest : public CardBackend {
protected:
    void TearDown() override { setUpdatetanngard({}); }

    QList<int> store(const QList<LineWrite> &lines, int minNum = 1, CardWriteError *error = nullptr)
    {
        CardWriteResult r;
        CardWriteError e;
        const bool ok = geymaLinur(tenging, kPatient, lines, minNum, &r, &e);
        if (error)
            *error = e;
        else
            EXPECT_TRUE(ok) << e.message.toStdString();
        return ok ? r.nums : QList<int>();
    }
    void sqlOther(const QString &statement, const QVariantList &values = {})
    {
        std::unique_ptr<Store> s = other();
        sql(*s, statement, values);
    }

    FakeClock clock { QDateTime(QDate(2024, 3, 15), QTime(10, 0)) };
};

} // namespace

TEST_P(CardStoreTest, NewLinesTouchThePatientAndTakeNumbers)
{
    EXPECT_TRUE(rows().empty());
    LineWrite exam = procedure(QStringLiteral("0101"), 5000);
    exam.examination = true;
    EXPECT_EQ(store({ exam }), QList<int> { 1 });
    EXPECT_EQ(patientValue(kPatient, db::patient::last_date).toInt(), 45000);
    EXPECT_EQ(patientValue(kPatient, db::patient::complete_date).toInt(), 45000);
    EXPECT_EQ(patientValue(kPatient, db::patient::exam_date).toInt(), 45000);
    EXPECT_EQ(patientValue(kPatient, db::patient::warn_flag).toInt(), 0x400); // "treatment completed" cleared
    EXPECT_EQ(patientValue(kPatient, db::patient::rec_num).toInt(), 1);
    // a payment touches only the last date
    PaymentInput p;
    p.date = 45010;
    p.kind = QStringLiteral("KRD");
    p.text = QStringLiteral("Innborgun");
    p.amount = 5000;
    EXPECT_EQ(store(*paymentLines(p, 3)), QList<int> { 2 });
    EXPECT_EQ(patientValue(kPatient, db::patient::last_date).toInt(), 45010);
    EXPECT_EQ(patientValue(kPatient, db::patient::complete_date).toInt(), 45000);

    const std::vector<RecLine> r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].number, QStringLiteral("0101"));
    EXPECT_EQ(r[0].rsum, 5000);
    EXPECT_EQ(r[0].marg(), 1);
    EXPECT_FALSE(r[0].TR || r[0].bokf || r[0].marked);
    EXPECT_EQ(r[1].flags, 0x300u);
    EXPECT_EQ(r[1].greitt(), 5000);
}

TEST_P(CardStoreTest, ExaminationMovesTheRecallDate)
{
    addPatient(8, QStringLiteral("Páll"), 44000, 6);
    LineWrite exam = procedure(QStringLiteral("0101"), 5000);
    exam.examination = true;
    CardWriteResult r;
    CardWriteError e;
    ASSERT_TRUE(geymaLinur(tenging, 8, { exam }, 1, &r, &e)) << e.message.toStdString();
    const int expected = Day_add_months(Day_from_qdate(QDate(2024, 3, 15)), 6);
    EXPECT_EQ(r.recallDay, expected);
    EXPECT_EQ(patientValue(8, db::patient::rec_date).toInt(), expected);
    // no recall interval: the date stays
    addPatient(9, QStringLiteral("Jóna"), 44000, 0);
    ASSERT_TRUE(geymaLinur(tenging, 9, { exam }, 1, &r, &e));
    EXPECT_EQ(r.recallDay, 0);
    EXPECT_EQ(patientValue(9, db::patient::rec_date).toInt(), 44000);
}

TEST_P(CardStoreTest, NumbersAreNeverGivenTwice)
{
    EXPECT_EQ(store({ procedure("0101", 1), procedure("0102", 2), procedure("0103", 3) }), (QList<int> { 1, 2, 3 }));
    // the last line deleted: its number is not given again, also after the card is read anew
    std::vector<RecLine> r = rows();
    CardWriteError e;
    ASSERT_TRUE(eydaLinum(tenging, kPatient, { r[2] }, &e)) << e.message.toStdString();
    Kort k;
    k.load(kPatient, rows(), 3);
    EXPECT_EQ(k.nextNum(), 3); // the card's lower bound
    EXPECT_EQ(store({ procedure("0104", 4) }, k.nextNum()), QList<int> { 4 });
    // a card loaded before another workstation's line: the store still takes a free number
    sqlOther(QStringLiteral("INSERT INTO rec (punique, num, rdate, number, text, effect, rsum, flags) "
                            "VALUES (?, 9, 45000, '0105', 'Annar', 0, 5, 0)"),
        { kPatient });
    EXPECT_EQ(store({ procedure("0106", 6) }, 5), QList<int> { 10 });
    // a card that asks for a higher lower bound gets it
    EXPECT_EQ(store({ procedure("0107", 7) }, 20), QList<int> { 20 });
}

TEST_P(CardStoreTest, ALineNumberPastThirtyTwoBitsIsRefused)
{
    sqlOther(QStringLiteral("INSERT INTO rec (punique, num, rdate, number, text, effect, rsum, flags) "
                            "VALUES (?, ?, 45000, '0105', 'Síðasta', 0, 5, 0)"),
        { kPatient, std::numeric_limits<qint32>::max() });
    CardWriteError e;
    EXPECT_TRUE(store({ procedure("0101", 1) }, 1, &e).isEmpty());
    EXPECT_EQ(e.message, QString::fromUtf8(kOfMargarLinur));
    EXPECT_EQ(rows().size(), 1u);
}

TEST_P(CardStoreTest, AnEditKeepsWhatTheWindowDoesNotOwn)
{
    LineWrite w = procedure("2102", 18500, 0, 0x7, 258);
    w.values.flags |= 0x5 | 0x1C00;
    store({ w });
    sqlOther(QStringLiteral("UPDATE rec SET TR = ?, flagsb = ?, flags = flags | 8192 WHERE punique = ?"),
        { 1, QByteArray::fromHex("0100000011223344"), kPatient });
    const RecLine loaded = rows()[0];
    store({ edit(loaded, 20000) });
    const RecLine after = rows()[0];
    EXPECT_EQ(after.rsum, 20000);
    EXPECT_TRUE(after.TR);
    EXPECT_FALSE(after.bokf);
    EXPECT_EQ(after.flagsb.toHex(), QByteArray("0100000011223344"));
    EXPECT_EQ(after.flags, loaded.flags);
    EXPECT_EQ(after.num, 1);
}

TEST_P(CardStoreTest, AnotherWorkstationsChangeIsNeverOverwritten)
{
    store({ procedure("0101", 5000), procedure("0102", 6000), procedure("0103", 7000) });
    const std::vector<RecLine> loaded = rows();
    sqlOther(QStringLiteral("UPDATE rec SET rsum = 5100 WHERE punique = ? AND num = 1"), { kPatient });
    sqlOther(QStringLiteral("UPDATE rec SET bokf = ? WHERE punique = ? AND num = 2"), { 1, kPatient });
    sqlOther(QStringLiteral("DELETE FROM rec WHERE punique = ? AND num = 3"), { kPatient });
    struct Case {
        int row;
        const char *message;
    };
    for (const Case c : { Case { 0, kLinaBreyttAnnars }, Case { 1, kLinaBreyttAnnars }, Case { 2, kLinaEyddAnnars } }) {
        CardWriteError e;
        EXPECT_TRUE(store({ edit(loaded[size_t(c.row)], 1) }, 1, &e).isEmpty());
        EXPECT_EQ(e.message, QString::fromUtf8(c.message));
        EXPECT_TRUE(e.reload);
    }
    const std::vector<RecLine> now = rows();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].rsum, 5100);
    EXPECT_EQ(now[1].rsum, 6000);
    // a deletion of a line changed elsewhere is refused as a whole
    CardWriteError e;
    EXPECT_FALSE(eydaLinum(tenging, kPatient, { loaded[0] }, &e));
    EXPECT_EQ(e.message, QString::fromUtf8(kLinaBreyttAnnars));
    EXPECT_EQ(rows().size(), 2u);
}

TEST_P(CardStoreTest, DeletionTakesTheExtraTextAndRefusesPostedLines)
{
    store({ procedure("0101", 1), procedure("0102", 2), procedure("0103", 3) });
    CardWriteError e;
    ASSERT_TRUE(
        geymaLTexta(tenging, kPatient, 3, QStringLiteral("Rótfylling\r\nENDO\t1\t30\t21\tKúspur\t"), QString(), &e))
        << e.message.toStdString();
    std::vector<RecLine> r = rows();
    EXPECT_TRUE(r[2].hasExtraText());
    // posted lines among the marked: nothing is deleted
    sqlOther(QStringLiteral("UPDATE rec SET bokf = ? WHERE punique = ? AND num = 1"), { 1, kPatient });
    r = rows();
    EXPECT_FALSE(eydaLinum(tenging, kPatient, r, &e));
    EXPECT_EQ(e.message, QStringLiteral("1 af þessum línum eru ókrediteraðar!"));
    EXPECT_EQ(rows().size(), 3u);
    // the unposted ones go with their extra text; the next line never gets the old text
    ASSERT_TRUE(eydaLinum(tenging, kPatient, { r[1], r[2] }, &e)) << e.message.toStdString();
    EXPECT_EQ(rows().size(), 1u);
    QString text;
    ASSERT_TRUE(lesaLTexta(tenging, kPatient, 3, &text, nullptr));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(store({ procedure("0104", 4) }), QList<int> { 4 });
    ASSERT_TRUE(lesaLTexta(tenging, kPatient, 4, &text, nullptr));
    EXPECT_TRUE(text.isEmpty());
}

TEST_P(CardStoreTest, ExtraTextSetsAndClearsTheFlag)
{
    store({ procedure("0101", 1) });
    CardWriteError e;
    ASSERT_TRUE(geymaLTexta(tenging, kPatient, 1, QStringLiteral("Fyrsti texti"), QString(), &e));
    EXPECT_TRUE(rows()[0].hasExtraText());
    QString text;
    ASSERT_TRUE(lesaLTexta(tenging, kPatient, 1, &text, nullptr));
    EXPECT_EQ(text, QStringLiteral("Fyrsti texti"));
    // another workstation changed the text: nothing is written
    sqlOther(QStringLiteral("UPDATE LTexti SET Text = 'Annarra texti' WHERE Uniq = ? AND Ref = 1"), { kPatient });
    EXPECT_FALSE(geymaLTexta(tenging, kPatient, 1, QStringLiteral("Minn texti"), text, &e));
    EXPECT_EQ(e.message, QString::fromUtf8(kTextiBreyttAnnars));
    ASSERT_TRUE(lesaLTexta(tenging, kPatient, 1, &text, nullptr));
    EXPECT_EQ(text, QStringLiteral("Annarra texti"));
    // emptied: the flag goes
    ASSERT_TRUE(geymaLTexta(tenging, kPatient, 1, QString(), text, &e));
    EXPECT_FALSE(rows()[0].hasExtraText());
    // no text for a line that is not there
    EXPECT_FALSE(geymaLTexta(tenging, kPatient, 5, QStringLiteral("x"), QString(), &e));
    EXPECT_EQ(e.message, QString::fromUtf8(kLinaEyddAnnars));
}

TEST_P(CardStoreTest, ABatchIsAllOrNothing)
{
    // the chart refuses the second line's effect: no line of the batch stays, nor the patient's dates
    QList<int> applied;
    setUpdatetanngard([&](const GagnaTenging &, int, const RecLine &line, QString *villa) {
        applied << line.num;
        if (line.effect == 769) {
            *villa = QStringLiteral("Tönn fannst ekki");
            return false;
        }
        return true;
    });
    CardWriteError e;
    EXPECT_TRUE(
        store({ procedure("0101", 1, 0, 0x7, 258), procedure("0601", 2, 3, 0, 769), procedure("0102", 3) }, 1, &e)
            .isEmpty());
    EXPECT_EQ(e.message, QStringLiteral("Tönn fannst ekki"));
    EXPECT_EQ(applied, (QList<int> { 1, 2 }));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(patientValue(kPatient, db::patient::last_date).toInt(), 0);
    EXPECT_EQ(patientValue(kPatient, db::patient::rec_num).toInt(), 0);
    // without the refusal all three go in, each line with an effect through the chart once
    applied.clear();
    setUpdatetanngard([&](const GagnaTenging &, int, const RecLine &line, QString *) {
        applied << line.num;
        return true;
    });
    EXPECT_EQ(store({ procedure("0101", 1, 0, 0x7, 258), procedure("0601", 2, 3, 0, 769), procedure("0102", 3) }),
        (QList<int> { 1, 2, 3 }));
    EXPECT_EQ(applied, (QList<int> { 1, 2 }));
}

TEST_P(CardStoreTest, APaymentWithAShareOnALongCard)
{
    // 699 lines and a payment with the insurer's share: both lines are stored, none is lost
    QList<LineWrite> many;
    for (int i = 0; i < 699; ++i)
        many << procedure(QStringLiteral("0101"), 100);
    ASSERT_EQ(store(many).size(), 699);
    PaymentInput p;
    p.date = 45001;
    p.kind = QStringLiteral("KRD");
    p.text = QStringLiteral("Innborgun");
    p.amount = 69900;
    p.share = 30000;
    EXPECT_EQ(store(*paymentLines(p, 3)), (QList<int> { 700, 701 }));
    Kort k;
    k.load(kPatient, rows(), 3);
    EXPECT_EQ(k.KortaLinuFjoldi(), 701);
    EXPECT_EQ(k.summaG(), 69900);
    EXPECT_EQ(k.skuld(), 0);
    EXPECT_EQ(k.line(700).rec.number, QStringLiteral("TR"));
}

TEST_P(CardStoreTest, EffectsReachTheToothStatusAndTheOpenChart)
{
    // The chart holds the patient's teeth and listens, as the chart page does.
    OpinnTanngardur &open = opinnTanngardur();
    QString err;
    ASSERT_TRUE(open.opna(tenging, kPatient, &err)) << err.toStdString();
    QList<int> told;
    const int listener = open.hlusta([&](int tooth) { told << tooth; });
    // tooth 11 (index 0): composite (258) on M and O; tooth 16 (index 5): roots 1 and 3 filled
    // (513); tooth 17 (index 6): an implant (788, a whole-tooth effect)
    store({ procedure("2102", 18500, 0, FlotM | FlotO, 258), procedure("4101", 30000, 5, FlotRotarhamur | 0x5, 513),
        procedure("6101", 90000, 6, 0, 788) });
    Tanngardur g;
    ASSERT_TRUE(lesa_tanngard(tenging, kPatient, g, &err)) << err.toStdString();
    EXPECT_EQ(g.tonn(0).flotur(StadurM), FlotComposit);
    EXPECT_EQ(g.tonn(0).flotur(StadurO), FlotComposit);
    EXPECT_EQ(g.tonn(0).flotur(StadurD), FlotHeil);
    EXPECT_TRUE(TannFaersla::rotFyllt(g.tonn(5).rot(0)));
    EXPECT_FALSE(TannFaersla::rotFyllt(g.tonn(5).rot(1)));
    EXPECT_TRUE(TannFaersla::rotFyllt(g.tonn(5).rot(2)));
    EXPECT_TRUE(g.tonn(6).implant());
    // the chart read the stored lines' effects anew and was told to draw every tooth
    EXPECT_EQ(told, (QList<int> { -1 }));
    EXPECT_EQ(open.tennur().tonn(0).flotur(StadurM), FlotComposit);
    EXPECT_TRUE(open.tennur().tonn(6).implant());
    EXPECT_TRUE(open.tennur().breytingar().tomt());
    // the same surface effect again sets, never toggles back
    store({ procedure("2102", 18500, 0, FlotM, 258) });
    ASSERT_TRUE(lesa_tanngard(tenging, kPatient, g, &err)) << err.toStdString();
    EXPECT_EQ(g.tonn(0).flotur(StadurM), FlotComposit);
    open.haettaAdHlusta(listener);
    open.gleyma();
}

INSTANTIATE_TEST_SUITE_P(Backends, CardStoreTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });
