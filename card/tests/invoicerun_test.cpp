// Invoice runs on every test backend: an own invoice takes the counter's number, posts each line
// and marks it posted; a reprint moves nothing; a credit note takes its own number, posts with the
// credit bit and unposts; numbering off posts with -1; a refused or failed run hands out no number
// and posts nothing. The posting flags, the marking of a run and "Finna nótu".
#include "cardbackend.h"

#include "card/invoicerun.h"
#include "foundation/dates.h"
#include "testsupport/fakes.h"

#include <limits>

using namespace glimra;
using namespace glimra::test;

namespace {

// One row read back from the faerslur table, with the fields in the order postings() fills them.
struct Posting {
    int dags, ser, uniq, lina, flags, upph, numer;
};

// Builds an unposted card line of the given kind. Bits 16-23 of flags are set to 255, the kind
// goes from bit 8, the fee class from bit 14 and the practitioner from bit 3. For example,
// practitioner 2 adds 2 << 3 = 16 and fee class 1 adds 0x4000.
LineWrite line(int kind, qint32 rsum, int practitioner = 0, int feeClass = 0)
{
    LineWrite w;
    // Payments get the number "PEN". Other lines get "1" followed by rsum % 97, so rsum 5000 gives
    // "153".
    w.values.number = kind == LinaGreidsla ? QStringLiteral("PEN") : QStringLiteral("1%1").arg(rsum % 97);
    w.values.text = QStringLiteral("Lína %1").arg(rsum);
    w.values.rdate = 45000;
    w.values.rsum = rsum;
    w.values.flags
        = (quint32(255) << 16) | (quint32(kind) << 8) | (quint32(feeClass) << 14) | (quint32(practitioner) << 3);
    w.values.flagsb = makeFlagsb(1, 0);
    w.touch = kind == LinaGreidsla ? PatientTouch::Payment : PatientTouch::Procedure;
    return w;
}

class InvoiceRunTest : public CardBackend {
protected:
    void SetUp() override
    {
        CardBackend::SetUp();
        // SetUp cannot return a failure, so it stops here when the base fixture has already failed
        // fatally.
        if (HasFatalFailure())
            return;
        // Sets the counter so that the first run takes 1001. Every number the tests expect is
        // counted from here.
        data->Set_invoice_number(1001, true);
    }

    void storeLines(const QList<LineWrite> &lines, int punique = kPatient)
    {
        CardWriteResult r;
        CardWriteError e;
        ASSERT_TRUE(geymaLinur(tenging, punique, lines, 1, &r, &e)) << e.message.toStdString();
    }

    // Returns the patient's rows whose num is in nums, in the order rows() gives them. An empty
    // nums gives an empty list, which is how a run with no marked lines is produced.
    std::vector<RecLine> marked(const std::vector<int> &nums, int punique = kPatient)
    {
        std::vector<RecLine> out;
        for (const RecLine &r : rows(punique))
            if (std::find(nums.begin(), nums.end(), r.num) != nums.end())
                out.push_back(r);
        return out;
    }

    // Each run posts on kDay and takes its numbers from the fixture's data. When the caller passes
    // no error object, a local one is used, so numberAndPost always gets a non-null error pointer.
    bool run(InvoiceRun kind, const std::vector<RecLine> &lines, InvoiceRunDone *done, CardWriteError *e = nullptr,
        int punique = kPatient)
    {
        CardWriteError local;
        return numberAndPost(tenging, punique, kind, lines, kDay, 3, invoiceNumbersOf(*data), done, e ? e : &local);
    }

    // Reads every faerslur row in table order. It uses EXPECT rather than ASSERT because gtest's
    // ASSERT macros can only be used in functions that return void.
    std::vector<Posting> postings()
    {
        std::vector<Posting> out;
        Table f(tenging.session, tenging.alias, db::faerslur::table);
        EXPECT_TRUE(f.open());
        for (bool more = f.first(); more && !f.eof(); more = f.next())
            out.push_back({ f.integer(db::faerslur::Dags), f.integer(db::faerslur::Ser), f.integer(db::faerslur::Uniq),
                f.integer(db::faerslur::Lina), f.integer(db::faerslur::Flags), f.integer(db::faerslur::Upph),
                f.integer(db::faerslur::numer) });
        EXPECT_FALSE(f.failed());
        return out;
    }
    // Reads the next number without taking it. The tests call it several times and expect the same
    // value when no run happened in between.
    int counter() { return data->Next_invoice_number(false); }

    static constexpr int kDay = 45400;
    ScriptedPrompts prompts;
};

TEST_P(InvoiceRunTest, OwnInvoiceReprintAndCreditNote)
{
    storeLines({ line(LinaAdgerd, 5000, 2), line(LinaTannsmidi, 3000, 1), line(LinaGreidsla, 2000, 2) });
    InvoiceRunDone done;
    ASSERT_TRUE(run(InvoiceRun::Eiginn, marked({ 1, 2, 3 }), &done));
    EXPECT_EQ(done.number, 1001);
    EXPECT_EQ(done.caption(), QStringLiteral("Reikningur #1001"));
    EXPECT_EQ(counter(), 1002);
    std::vector<Posting> p = postings();
    ASSERT_EQ(p.size(), 3u);
    // Dags, Uniq, Lina, Flags (kind in bits 1-3, practitioner from bit 4), Upph (charge − payment), numer
    const std::tuple<int, int, int> want[]
        = { { 1, 0 | 2 << 4, 5000 }, { 2, 4 | 1 << 4, 3000 }, { 3, 2 | 2 << 4, -2000 } };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p[i].dags, kDay);
        EXPECT_EQ(p[i].uniq, kPatient);
        EXPECT_EQ(p[i].lina, std::get<0>(want[i]));
        EXPECT_EQ(p[i].flags, std::get<1>(want[i]));
        EXPECT_EQ(p[i].upph, std::get<2>(want[i]));
        EXPECT_EQ(p[i].numer, 1001);
    }
    for (const RecLine &r : rows())
        EXPECT_TRUE(r.bokf) << r.num;

    // Printed again: a reprint, nothing taken or posted.
    ASSERT_TRUE(run(InvoiceRun::Eiginn, marked({ 1, 2, 3 }), &done));
    EXPECT_TRUE(done.plan.reprint);
    EXPECT_EQ(done.plan.title, QString::fromUtf8("Endurprentun reiknings"));
    EXPECT_TRUE(done.caption().isEmpty());
    EXPECT_EQ(counter(), 1002);
    EXPECT_EQ(postings().size(), 3u);

    // The credit note: its own number, the credit bit, the lines unposted.
    ASSERT_TRUE(
        reverseInvoice(tenging, kPatient, marked({ 1, 2, 3 }), kDay, 3, invoiceNumbersOf(*data), &done, nullptr));
    EXPECT_EQ(done.number, 1002);
    EXPECT_EQ(done.caption(), QString::fromUtf8("Kreditnóta #1002"));
    EXPECT_EQ(counter(), 1003);
    p = postings();
    ASSERT_EQ(p.size(), 6u);
    for (size_t i = 3; i < 6; ++i) {
        EXPECT_EQ(p[i].numer, 1002);
        EXPECT_EQ(p[i].flags & 1, 1);
        // A credit posting copies its original's flags with bit 0 set. Upph keeps the original's
        // sign and is not negated.
        EXPECT_EQ(p[i].flags & ~1, p[i - 3].flags);
        EXPECT_EQ(p[i].upph, p[i - 3].upph);
    }
    for (const RecLine &r : rows())
        EXPECT_FALSE(r.bokf) << r.num;
}

TEST_P(InvoiceRunTest, RunsThatTakeNoNumber)
{
    storeLines({ line(LinaAdgerd, 5000), line(LinaTannsmidi, 3000) });
    // Each case runs on the same two unposted lines, and nothing a case does changes what the next
    // one sees.
    struct Case {
        InvoiceRun run;
        std::vector<int> lines;
        const char *refusal; // empty: runs without a number
    } cases[] = {
        { InvoiceRun::Kvittun, { 1, 2 }, "" },
        { InvoiceRun::Tannsmidi, { 2 }, "" },
        { InvoiceRun::Kreditnota, { 1, 2 }, kKreditAdeinsBokfaert },
        { InvoiceRun::Eiginn, {}, "Engar merktar eða óbókfærðar línur!" },
    };
    for (const Case &c : cases) {
        InvoiceRunDone done;
        CardWriteError e;
        // A case is expected to succeed exactly when its refusal text is empty, because *c.refusal
        // is then the terminating NUL.
        EXPECT_EQ(run(c.run, marked(c.lines), &done, &e), !*c.refusal) << int(c.run);
        EXPECT_EQ(e.message, QString::fromUtf8(c.refusal)) << int(c.run);
        // No case here takes a number: successful runs post nothing, and refused ones stop before
        // numbering. That is why the counter stays at 1001 and the table stays empty.
        EXPECT_FALSE(done.plan.takesNumber);
    }
    EXPECT_EQ(counter(), 1001);
    EXPECT_TRUE(postings().empty());

    // Partly posted marked lines are refused as a whole.
    InvoiceRunDone done;
    ASSERT_TRUE(run(InvoiceRun::Sundurlidun, marked({ 1 }), &done));
    EXPECT_EQ(done.number, 1001);
    CardWriteError e;
    EXPECT_FALSE(run(InvoiceRun::Eiginn, marked({ 1, 2 }), &done, &e));
    EXPECT_EQ(e.message, QString::fromUtf8("Merktar línur verða allar að vera bókfærðar eða engin þeirra"));
    EXPECT_EQ(counter(), 1002);
    EXPECT_EQ(postings().size(), 1u);
}

TEST_P(InvoiceRunTest, NumberingOffPostsWithMinusOne)
{
    // Sets notunr to 0 on every puniq row. With that, numberAndPost posts with numer -1, and
    // counter() reports -1.
    sql(*data->dataStore(), QStringLiteral("UPDATE puniq SET notunr = 0"));
    storeLines({ line(LinaAdgerd, 5000) });
    InvoiceRunDone done;
    ASSERT_TRUE(run(InvoiceRun::Eiginn, marked({ 1 }), &done));
    EXPECT_EQ(done.number, -1);
    EXPECT_TRUE(done.caption().isEmpty());
    ASSERT_EQ(postings().size(), 1u);
    EXPECT_EQ(postings()[0].numer, -1);
    EXPECT_EQ(counter(), -1);
}

TEST_P(InvoiceRunTest, AFailedRunHandsOutNoNumberAndPostsNothing)
{
    // The payment's Upph is its negated rsum. Negating -2^31 does not fit in 32 bits, so the run
    // must refuse before posting or numbering.
    storeLines({ line(LinaAdgerd, 5000), line(LinaGreidsla, std::numeric_limits<qint32>::min()) });
    InvoiceRunDone done;
    CardWriteError e;
    // A payment of −2^31 cannot be posted as a charge less payment.
    EXPECT_FALSE(run(InvoiceRun::Eiginn, marked({ 1, 2 }), &done, &e));
    EXPECT_TRUE(e.message.contains(QString::fromUtf8("rúmast ekki"))) << e.message.toStdString();

    // Another workstation changed line 1 after the card was read: refused, the card to be read again.
    const std::vector<RecLine> seen = marked({ 1 });
    {
        std::unique_ptr<Store> o = other();
        sql(*o, QStringLiteral("UPDATE rec SET rsum = 6000 WHERE num = 1"));
    }
    EXPECT_FALSE(run(InvoiceRun::Eiginn, seen, &done, &e));
    // reload tells the caller to read the card again, rather than only showing the message.
    EXPECT_TRUE(e.reload);

    // The number is taken and then the unit fails: the number is given back with it.
    const TakeInvoiceNumber takeThenFail = [this](int *n, QString *error) {
        *n = data->Next_invoice_number(true, error);
        *error = QStringLiteral("bilun");
        return false;
    };
    EXPECT_FALSE(numberAndPost(tenging, kPatient, InvoiceRun::Eiginn, marked({ 1 }), kDay, 3, takeThenFail, &done, &e));
    EXPECT_EQ(e.message, QStringLiteral("bilun"));
    EXPECT_EQ(counter(), 1001);
    EXPECT_TRUE(postings().empty());
    for (const RecLine &r : rows())
        EXPECT_FALSE(r.bokf);
}

// Patient 8 gets two lines of its own, and its line numbers also start at 1. This means a line
// number alone cannot tell the two patients' invoices apart.
TEST_P(InvoiceRunTest, FinnaNotuListsOneEntryPerInvoiceAndMarksItsLines)
{
    addPatient(8, QStringLiteral("Jón Jónsson"));
    storeLines({ line(LinaAdgerd, 100), line(LinaAdgerd, 200), line(LinaAdgerd, 300) });
    storeLines({ line(LinaAdgerd, 400), line(LinaAdgerd, 500) }, 8);
    InvoiceRunDone done;
    ASSERT_TRUE(run(InvoiceRun::Eiginn, marked({ 1, 2 }), &done)); // 1001
    ASSERT_TRUE(run(InvoiceRun::Eiginn, marked({ 1, 2 }, 8), &done, nullptr, 8)); // 1002
    ASSERT_TRUE(run(InvoiceRun::Eiginn, marked({ 3 }), &done)); // 1003

    QList<NotuFaersla> found;
    QString err;
    // With only the first field set to kDay, all three invoices of that day come back. There is
    // one entry per invoice, not one per posting, ordered by number in the checks below.
    ASSERT_TRUE(finnaNotur(tenging, { kDay, 0, 0, std::nullopt }, &found, &err)) << err.toStdString();
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(
        found[0].text, QString::fromUtf8("1001: ") + Day_text(kDay) + QString::fromUtf8(" Guðrún Ósk Jónsdóttir"));
    EXPECT_EQ(found[1].text, QStringLiteral("1002: ") + Day_text(kDay) + QStringLiteral(" Jón Jónsson"));

    // Setting the third field to kPatient leaves only that patient's invoices, 1001 and 1003.
    ASSERT_TRUE(finnaNotur(tenging, { kDay, kDay, kPatient, std::nullopt }, &found, &err));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[1].numer, 1003);
    // A window of kDay ± 5 together with number 1002 selects patient 8's single invoice.
    ASSERT_TRUE(finnaNotur(tenging, { kDay - 5, kDay + 5, 0, 1002 }, &found, &err));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].uniq, 8);
    ASSERT_TRUE(finnaNotur(tenging, { kDay + 1, 0, 0, std::nullopt }, &found, &err));
    EXPECT_TRUE(found.isEmpty());

    ASSERT_TRUE(finnaNotur(tenging, { kDay, 0, kPatient, 1001 }, &found, &err));
    ASSERT_EQ(found.size(), 1);
    QList<int> nums;
    ASSERT_TRUE(linurNotu(tenging, found[0], &nums, &err)) << err.toStdString();
    EXPECT_EQ(nums, (QList<int> { 1, 2 }));
}

// Runs every store-backed test once per test backend, with the backend string as the name suffix.
INSTANTIATE_TEST_SUITE_P(Backends, InvoiceRunTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// ---- Without a store -----------------------------------------------------------------------------------------

RecLine recOf(int kind, int feeClass, int practitioner, int laeknBits)
{
    RecLine r;
    // Builds only the flags: the kind from bit 8 and the fee class from bit 14, with the
    // practitioner placed by withPractitioner according to laeknBits.
    r.flags = withPractitioner((quint32(kind) << 8) | (quint32(feeClass) << 14), practitioner, laeknBits);
    return r;
}

TEST(PostingFlags, KindCreditAndPractitioner)
{
    struct Case {
        int kind, feeClass, practitioner, laeknBits;
        bool credit;
        quint32 flags;
    } cases[] = {
        { LinaAdgerd, 0, 3, 3, false, 0x30 },
        { LinaTannsmidi, 1, 0, 3, false, 0x4 },
        { LinaKostnadur, 0, 7, 3, true, 0x71 | 0x8 },
        { LinaGreidsla, 0, 1, 3, false, 0x12 }, // a patient's payment
        { LinaGreidsla, 1, 1, 3, true, 0x17 }, // the insurer's share line, credited
        // LaeknBits 5: the practitioner takes bits 4-8, so 16-24 keep their number.
        { LinaAdgerd, 0, 20, 5, false, 20u << 4 },
        { LinaGreidsla, 1, 24, 5, false, (24u << 4) | 6 },
    };
    // Worked cases: practitioner 3 gives 3 << 4 = 0x30. Kostnadur gives 0x8, and together with
    // practitioner 7 and the credit bit that makes 0x79. A payment gives 0x2, but with fee class 1
    // it gives 0x6, so 0x10 | 6 | 1 = 0x17.
    for (const Case &c : cases)
        EXPECT_EQ(postingFlags(recOf(c.kind, c.feeClass, c.practitioner, c.laeknBits), c.credit, c.laeknBits), c.flags)
            << c.kind << " " << c.practitioner;
}

TEST(InvoiceRunMarks, OwnInvoiceMarksEveryUnpostedLineTechnicianInvoiceOnlyTechnicianWork)
{
    std::vector<RecLine> lines;
    auto add = [&lines](int num, int kind, qint32 rsum, bool bokf, int feeClass = 0) {
        RecLine r = recOf(kind, feeClass, 0, 3);
        r.num = num;
        r.rsum = rsum;
        r.bokf = bokf;
        // Sets bits 16-23 to 255, as line() does for the store tests.
        r.flags |= 255u << 16;
        lines.push_back(r);
    };
    add(1, LinaAdgerd, 5000, false);
    add(2, LinaTannsmidi, 3000, false, 1); // not yet claimed from the insurer
    add(3, LinaGreidsla, 2000, false);
    add(4, LinaAdgerd, 900, true);
    add(5, LinaKostnadur, 100, false);
    add(6, LinaTannsmidi, 800, false); // fee class 0: not the technician invoice's
    struct Case {
        InvoiceRun run;
        int marked;
    } cases[] = { { InvoiceRun::Eiginn, 5 }, { InvoiceRun::Sundurlidun, 5 }, { InvoiceRun::Kreditnota, 5 },
        { InvoiceRun::Kvittun, 5 }, { InvoiceRun::Tannsmidi, 1 } };
    for (const Case &c : cases) {
        Kort k;
        k.load(7, lines, 3);
        EXPECT_EQ(markForRun(k, c.run).total(), c.marked) << int(c.run);
        // Index 3 is the fourth line added, num 4, which is the only posted line.
        EXPECT_FALSE(k.line(3).marked()) << "a posted line is never marked by a run";
    }
    // Marks already made are the run's.
    Kort k;
    k.load(7, lines, 3);
    // Marking the posted line by hand before the run is kept, so the run counts one posted marked
    // line.
    k.setMarked(3, true);
    EXPECT_EQ(markForRun(k, InvoiceRun::Eiginn).totalPosted(), 1);
}

} // namespace
