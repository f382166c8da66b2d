// The rules of the card's windows: the line entry's totals and validation, the flags a stored line
// gets, quick entry, the fee class when a patient is opened, the insurer percentage, discounts,
// payments and the extra text.
#include "card/cardrules.h"

#include <gtest/gtest.h>

using namespace glimra;

namespace {
// Turns a UTF-8 literal into a QString; the tables and expected texts hold Icelandic letters,
// which keep their code points only when read as UTF-8.
QString u8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Each row goes through reiknaEntry and checks six outputs. Example: price 1000 at 15 % gives 150
// per unit, 3 units give a surcharge of 450, and the total is 3 × 1000 + 450 = 3450. For 999, 15 %
// is 149.85, which truncates to 149, so the total is 1148. For -1.500 at 10 % the unit surcharge
// is -150 and the total is 2 × -1500 − 300 = -3300. For 12.500 × 9999 the total is 124 987 500,
// which still fits in 32 bits.
TEST(EntryTotals, Table)
{
    struct Case {
        const char *price, *quantity, *percent;
        // shown is the surcharge over every charged unit. charged is the quantity used in the
        // sums, and stored is the quantity written to the line. A price of 0 charges one unit but
        // stores 0.
        qint32 perUnit, shown, total;
        int charged, stored, pros;
    };
    const Case cases[] = {
        { "1000", "3", "15", 150, 450, 3450, 3, 3, 15 }, // surcharge per unit 150, shown 450
        { "999", "1", "15", 149, 149, 1148, 1, 1, 15 }, // truncated
        { "16.900", "", "", 0, 0, 16900, 1, 1, 0 }, // the thousands point; empty quantity: 1
        { "0", "", "", 0, 0, 0, 1, 0, 0 }, // price 0: quantity 0 stored
        { "", "", "", 0, 0, 0, 1, 0, 0 },
        { "5000", "0", "", 0, 0, 5000, 1, 1, 0 }, // "0" charges one unit and stores one
        { "5000", "2", "x", 0, 0, 10000, 2, 2, 0 }, // a percent that is no number is 0
        { "5000", "2", "-10", 0, 0, 10000, 2, 2, 0 },
        { "-1.500", "2", "10", -150, -300, -3300, 2, 2, 10 },
        { "12.500", "9999", "", 0, 0, 124987500, 9999, 9999, 0 },
    };
    // SCOPED_TRACE puts the row's inputs on any failure. ASSERT_TRUE returns from the whole test
    // on a refused row, so r is never dereferenced when it holds an error.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.price) + " " + c.quantity + " " + c.percent);
        const Result<EntryTotals> r = reiknaEntry({ u8(c.price), u8(c.quantity), u8(c.percent) });
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        EXPECT_EQ(r->surchargePerUnit, c.perUnit);
        EXPECT_EQ(r->surcharge, c.shown);
        EXPECT_EQ(r->total, c.total);
        EXPECT_EQ(r->quantity, c.charged);
        EXPECT_EQ(r->storedQuantity, c.stored);
        EXPECT_EQ(r->percent, c.pros);
    }
}

// These inputs must come back as errors rather than as wrapped or clamped numbers. Quantities that
// are negative, fractional, 10000 or more, or not numbers are all refused, while 9999 is still
// accepted above. 2 000 000 × 9999 = 19 998 000 000 is past qint32's 2 147 483 647. A price of 2
// 000 000 000 fits on its own, but adding its 10 % surcharge gives 2 200 000 000.
TEST(EntryTotals, RefusedNeverWrapped)
{
    struct Case {
        const char *price, *quantity, *percent;
        // nullptr means the row only checks that the error is non-empty, because the price reader
        // supplies its own text.
        const char *message;
    };
    const Case cases[] = {
        { "5000", "-1", "", kFjoldiOgildur }, // never 65535
        { "5000", "1.5", "", kFjoldiOgildur }, { "5000", "10000", "", kFjoldiOgildur },
        { "5000", "abc", "", kFjoldiOgildur },
        { "2.000.000", "9999", "", kOfHaUpphaed }, // 19 998 000 000 does not fit 32 bits
        { "2.000.000.000", "1", "10", kOfHaUpphaed }, // the surcharge pushes it over
        { "2.5", "1", "", nullptr }, // the price reader's own message
    };
    for (const Case &c : cases) {
        const Result<EntryTotals> r = reiknaEntry({ u8(c.price), u8(c.quantity), u8(c.percent) });
        ASSERT_FALSE(r.ok()) << c.price << " " << c.quantity;
        if (c.message) {
            EXPECT_EQ(r.error(), u8(c.message));
        } else {
            EXPECT_FALSE(r.error().isEmpty());
        }
    }
}

// toothAccepted judges the tooth text against the line's effect, and toothValue gives the stored
// value only for accepted text. The same text can pass or fail depending on the effect: "10" is
// refused with 258 but accepted with 0, giving 70. Empty text with effect 0 gives 255. "19" is
// refused for every effect tried.
TEST(LineEntry, ToothAcceptance)
{
    struct Case {
        const char *text;
        int effect;
        bool accepted;
        int value;
    };
    const Case cases[] = {
        { "11", 258, true, 0 },
        { "48", 0, true, 31 },
        { "10", 258, false, 0 }, // an area where the effect needs a tooth
        { "10", 0, true, 70 },
        { "2x", 1025, true, 92 },
        { "", 0, true, 255 },
        { "", 513, false, 0 },
        { "19", 0, false, 0 },
        { "56", 769, false, 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(toothAccepted(u8(c.text), c.effect), c.accepted) << c.text << " " << c.effect;
        if (c.accepted) {
            EXPECT_EQ(toothValue(u8(c.text)), c.value) << c.text;
        }
    }
    // These assertions fix the range edges. takesSurfaces holds for 256 through 767 and fails from
    // 768, and needsTooth holds at 1023 but not at 1024. The effects 258 and 513 used above fall
    // inside both ranges.
    EXPECT_TRUE(takesSurfaces(256));
    EXPECT_TRUE(takesSurfaces(767));
    EXPECT_FALSE(takesSurfaces(768));
    EXPECT_TRUE(needsTooth(1023));
    EXPECT_FALSE(needsTooth(1024));
}

// missingItems lists what a CheckInput lacks, and missingMessage joins the items into one
// sentence. The first row shows three lacks combined into a single message rather than three. By
// the rows, a practitioner index of 0 counts as absent just like -1, and only 2 satisfies the
// requirement.
TEST(LineEntry, Checkinput)
{
    struct Case {
        CheckInput in;
        // For rows with a message, only the joined sentence is compared, not the item list itself.
        const char *message; // nullptr: nothing missing
    };
    const Case cases[] = {
        { { false, 258, "", "", false, -1 }, "Það vantar löglegt aðgerðarnúmer og tönn og flöt í innslætti" },
        { { false, 0, "", "", false, -1 }, "Það vantar löglegt aðgerðarnúmer í innslætti" },
        { { true, 258, "11", "", false, -1 }, "Það vantar flöt í innslætti" },
        { { true, 513, "11", "rM", false, -1 }, nullptr },
        { { true, 769, "10", "", false, -1 }, "Það vantar tönn í innslætti" },
        { { true, 1025, "", "", false, -1 }, nullptr },
        { { true, 0, "", "", true, -1 }, "Það vantar tannlækni í innslætti" },
        { { true, 0, "", "", true, 0 }, "Það vantar tannlækni í innslætti" },
        { { true, 0, "", "", true, 2 }, nullptr },
    };
    for (const Case &c : cases) {
        const QStringList items = missingItems(c.in);
        if (!c.message) {
            EXPECT_TRUE(items.isEmpty()) << items.join(',').toStdString();
        } else
            EXPECT_EQ(missingMessage(items), u8(c.message));
    }
}

// storedFlags takes the working flags, the surfaces, the practitioner, a fourth argument and
// optionally the bits to keep. The value built here fills every region, so each expected result
// shows which region survives.
TEST(LineEntry, StoredFlags)
{
    // surfaces << 24, bits 8-23 of the working flags, the practitioner; bits 0-2 kept on an edit
    const quint32 working = (quint32(255) << 16) | (1u << 14) | (2u << 8) | 0x1C00 | 0x7 | (6u << 3);
    // Bits 8-23 of working pass through, and surfaces 0x7 land at bit 24 and up. The working
    // value's own low bits (0x7) and practitioner (6 << 3) are dropped, and practitioner 2 is
    // written as 2 << 3.
    EXPECT_EQ(storedFlags(working, 0x7, 2, 3), (7u << 24) | (255u << 16) | (1u << 14) | (2u << 8) | 0x1C00 | (2u << 3));
    // Practitioner -1 leaves bits 3-7 empty, and the optional fifth argument 0x5 supplies bits
    // 0-2, as an edit keeps them from the loaded line.
    EXPECT_EQ(storedFlags(working, 0, -1, 3, 0x5), (255u << 16) | (1u << 14) | (2u << 8) | 0x1C00 | 0x5);
    // With working 0, only the practitioner remains: 20 << 3 = 160.
    EXPECT_EQ(storedFlags(0, 0, 20, 5), 20u << 3);
    // the practitioner rule
    EXPECT_EQ(feeClassAfterPractitioner(0, 3, true), 2);
    EXPECT_EQ(feeClassAfterPractitioner(2, 3, false), 0);
    EXPECT_EQ(feeClassAfterPractitioner(1, 3, false), 1);
    EXPECT_EQ(feeClassAfterPractitioner(2, 0, true), 0);
}

// A button definition is split on semicolons into caption, hint, colour and then entries.
// "$00FF00" is read as hex and "65535" as decimal. A definition of only blanks makes an invisible
// button. An empty colour leaves hasColour false, and trailing empty fields add no entries.
TEST(QuickEntry, Definitions)
{
    QuickButton b = parseQuickButton(u8("Skoðun;Skoðun og mynd;$00FF00;0101;0111x2"));
    EXPECT_TRUE(b.visible);
    EXPECT_EQ(b.caption, u8("Skoðun"));
    EXPECT_EQ(b.hint, u8("Skoðun og mynd"));
    EXPECT_TRUE(b.hasColour);
    EXPECT_EQ(b.colour, 0x00FF00u);
    EXPECT_EQ(b.entries, (QStringList { "0101", "0111x2" }));
    b = parseQuickButton(u8("Flúor;;65535;0202"));
    EXPECT_EQ(b.colour, 0xFFFFu);
    EXPECT_EQ(b.entries, (QStringList { "0202" }));
    EXPECT_FALSE(parseQuickButton(u8("  ")).visible);
    b = parseQuickButton(u8("Tómur;;"));
    EXPECT_TRUE(b.visible);
    EXPECT_FALSE(b.hasColour);
    EXPECT_TRUE(b.entries.isEmpty());

    struct Case {
        const char *entry, *number, *quantity;
    };
    // parseQuickEntry splits at an x or X after the number and trims the spaces around it. A
    // leading X stays part of the number. The quantity stays text even when it is too long or
    // negative, so lesaFjolda refuses it later rather than the parser cutting it.
    const Case cases[] = {
        { "0101", "0101", "" },
        { "0111x2", "0111", "2" },
        { " 0111 X 12 ", "0111", "12" },
        { "0111x1234", "0111", "1234" },
        { "0111x12345", "0111", "12345" }, // not cut: refused where the quantity is checked
        { "0111x-1", "0111", "-1" },
        { "X01", "X01", "" }, // a number that begins with X
        { "0111x", "0111", "" },
    };
    for (const Case &c : cases) {
        const QuickEntry e = parseQuickEntry(u8(c.entry));
        EXPECT_EQ(e.number, u8(c.number)) << c.entry;
        EXPECT_EQ(e.quantity, u8(c.quantity)) << c.entry;
    }
    // given starts true so the false after "0" proves lesaFjolda writes it. "0" reads as 0 but not
    // given, which matches the entry rule that "0" charges one unit. 12345 and -1 give no value at
    // all.
    bool given = true;
    EXPECT_EQ(lesaFjolda(u8("12345"), &given), std::nullopt);
    EXPECT_EQ(lesaFjolda(u8("-1"), &given), std::nullopt);
    EXPECT_EQ(lesaFjolda(u8("0"), &given), 0);
    EXPECT_FALSE(given);
    EXPECT_EQ(lesaFjolda(u8("9999"), &given), 9999);
    EXPECT_TRUE(given);
}

namespace {
// Collects every question and every advisory (text|button) that the fee logic raises, together
// with its outcome, so one run can be checked whole.
struct FeeRun {
    QStringList asked;
    QStringList advised;
    FeeClassOutcome out;
};

// Every yes/no question gets answer, and every advisory's button counts as pressed when press is
// true. Both callbacks append to r by reference.
FeeRun runFee(const FeeClassFacts &facts, const FeeClassState &start, bool answer, bool press)
{
    FeeRun r;
    r.out = gjaldflokkurVidOpnun(
        facts, start,
        [&](const QString &q) {
            r.asked << q;
            return answer;
        },
        [&](const QString &text, const QString &button) {
            r.advised << text + QLatin1Char('|') + button;
            return press;
        });
    return r;
}

// today is fixed at day 46000; the birthday and last-visit days set by the tests are placed
// relative to it. With no fullRefund given, the function stays empty.
FeeClassFacts facts(int age, std::function<bool(int)> full = {})
{
    FeeClassFacts f;
    f.age = age;
    f.today = 46000;
    f.fullRefund = std::move(full);
    return f;
}
} // namespace

// full treats ages up to 10 as in force at 100 %. The start state is fee class, SÍ status and
// percent. Saying yes moves an 8-year-old from class 1 to 3 (BASA, 100%) and a 15-year-old from 3
// to 1 (BARN, 75%). Saying no keeps class 1 unchanged, but class 3 still gets status BASA and
// counts as changed.
TEST(FeeClass, ChildrenAndTeenagers)
{
    auto full = [](int age) { return age <= 10; };
    // an 8-year-old SÍ-almennt patient whose age row is 100 % in force: "Barnið "
    FeeRun r = runFee(facts(8, full), { 1, u8("BARN"), u8("75%") }, true, false);
    ASSERT_EQ(r.asked.size(), 1);
    EXPECT_EQ(r.asked[0], u8("Barnið getur fengið 100% endurgreiðslu.\r\nViltu breyta gjaldi í SÍ-barna?"));
    EXPECT_EQ(r.out.state.feeClass, 3);
    EXPECT_EQ(r.out.state.siStatus, u8("BASA"));
    EXPECT_EQ(r.out.state.percent, u8("100%"));
    EXPECT_TRUE(r.out.changed);
    EXPECT_TRUE(r.advised.isEmpty()); // fee class 3, no 18th birthday passed

    // a 15-year-old on the children's tariff without the full refund: "Unglingurinn "
    r = runFee(facts(15, full), { 3, u8("BASA"), u8("100%") }, true, false);
    ASSERT_EQ(r.asked.size(), 1);
    EXPECT_EQ(r.asked[0],
        u8("Unglingurinn getur ekki fengið 100% endurgreiðslu v/aldurs.\r\nViltu breyta gjaldi í SÍ-almennt?"));
    EXPECT_EQ(r.out.state.feeClass, 1);
    EXPECT_EQ(r.out.state.siStatus, u8("BARN"));
    EXPECT_EQ(r.out.state.percent, u8("75%"));

    // "no" keeps the class; fee class 3 still sets the status
    r = runFee(facts(8, full), { 1, u8(""), u8("") }, false, false);
    EXPECT_EQ(r.out.state.feeClass, 1);
    EXPECT_FALSE(r.out.changed);
    r = runFee(facts(15, full), { 3, u8(""), u8("") }, false, false);
    EXPECT_EQ(r.out.state.feeClass, 3);
    EXPECT_EQ(r.out.state.siStatus, u8("BASA"));
    EXPECT_TRUE(r.out.changed);
}

// Birthday 45900 lies between last visit 45800 and today 46000, so the advisory appears. Pressing
// gives FetchStatus with active left as facts() sets it, and SetFeeClass 0 once inactive. A last
// visit after the birthday, or 0, raises nothing. Advisory texts are compared verbatim, stray
// spaces before "?" and "|" included.
TEST(FeeClass, Advisories)
{
    // an SÍ patient who turned 18 since the last visit
    FeeClassFacts f = facts(18);
    f.birthday18 = 45900;
    f.lastVisit = 45800;
    FeeRun r = runFee(f, { 1, u8("BARN"), u8("75%") }, true, true);
    ASSERT_EQ(r.advised.size(), 1);
    EXPECT_EQ(r.advised[0],
        u8("Þessi SÍ-sjúklingur er orðinn 18 ára síðan síðast. Viltu uppfæra gjaldflokkinn fyrir hann?|Uppfæra "
           "gjaldflokk"));
    EXPECT_EQ(r.out.action, FeeClassOutcome::Action::FetchStatus);
    f.active = false;
    r = runFee(f, { 1, u8(""), u8("") }, true, true);
    EXPECT_EQ(r.out.action, FeeClassOutcome::Action::SetFeeClass);
    EXPECT_EQ(r.out.actionFeeClass, 0);
    f.lastVisit = 45950; // after the birthday: nothing
    EXPECT_TRUE(runFee(f, { 1, u8(""), u8("") }, true, true).advised.isEmpty());
    f.lastVisit = 0; // no visit yet: nothing
    EXPECT_TRUE(runFee(f, { 1, u8(""), u8("") }, true, true).advised.isEmpty());

    // 70 and not SÍ-marked; the button not pressed runs nothing
    r = runFee(facts(70), { 0, u8(""), u8("") }, true, false);
    ASSERT_EQ(r.advised.size(), 1);
    EXPECT_EQ(r.advised[0],
        u8("Þessi er sjúklingur er 70 ára en er ekki SÍ-merktur. Viltu uppfæra gjaldflokkinn fyrir hann? |Uppfæra "
           "gjaldflokk"));
    EXPECT_EQ(r.out.action, FeeClassOutcome::Action::None);
    FeeClassFacts old = facts(70);
    old.active = false;
    r = runFee(old, { 2, u8(""), u8("") }, true, true);
    EXPECT_EQ(r.out.action, FeeClassOutcome::Action::SetFeeClass);
    EXPECT_EQ(r.out.actionFeeClass, 1);

    // a 40-year-old with a guardian
    FeeClassFacts g = facts(40);
    g.guardian = u8("Jón Jónsson");
    r = runFee(g, { 0, u8(""), u8("") }, true, true);
    ASSERT_EQ(r.advised.size(), 1);
    EXPECT_EQ(r.advised[0],
        u8("Þessi er sjúklingur er ekki SÍ-merktur en samt með forráðanda. Á að taka forráðanda út ? |Taka forráðanda "
           "út"));
    // a 40-year-old without: nothing; an age that cannot be told: nothing
    EXPECT_TRUE(runFee(facts(40), { 0, u8(""), u8("") }, true, true).advised.isEmpty());
    EXPECT_TRUE(runFee(facts(-1), { 0, u8(""), u8("") }, true, true).advised.isEmpty());
}

// With odontic set, no question or advisory is raised even though fullRefund says yes for every
// age. Class 1 becomes 0 with EALM and 0%, while a class 3 start stays unchanged.
TEST(FeeClass, Odontic)
{
    FeeClassFacts f = facts(8, [](int) { return true; });
    f.odontic = true;
    FeeRun r = runFee(f, { 1, u8(""), u8("") }, true, true);
    EXPECT_TRUE(r.asked.isEmpty());
    EXPECT_TRUE(r.advised.isEmpty());
    EXPECT_EQ(r.out.state.feeClass, 0);
    EXPECT_EQ(r.out.state.siStatus, u8("EALM"));
    EXPECT_EQ(r.out.state.percent, u8("0%"));
    r = runFee(f, { 3, u8("BASA"), u8("100%") }, true, true);
    EXPECT_EQ(r.out.state.feeClass, 3);
    EXPECT_FALSE(r.out.changed);
}

// A nonzero trpros is returned as is. Otherwise the rows give: class 3 is 50 at age 67 and 100 at
// 30, and class 1 is 0 at 18 and 75 at 17. An age that cannot be told gives 75 for class 1 and 100
// for class 3.
TEST(FeeClass, InsurerPercentage)
{
    struct Case {
        int trpros, age, feeClass, expected;
    };
    const Case cases[] = {
        { 60, 70, 3, 60 },
        { 0, 67, 3, 50 },
        { 0, 30, 3, 100 },
        { 0, 18, 1, 0 },
        { 0, 17, 1, 75 },
        { 0, -1, 1, 75 }, // the age cannot be told
        { 0, -1, 3, 100 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(insurerPercentage(c.trpros, c.age, c.feeClass), c.expected) << c.age << " " << c.feeClass;
    }
}

// 10 % of 12345 is 1234.5, which truncates to 1234; the text records both percent and base. A base
// of 0 gives no discount at all, while an unreadable percent still gives one of amount 0.
TEST(Discount, PercentAndLine)
{
    const std::optional<DiscountPercent> d = discountPercent(QStringLiteral("10"), 12345);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->amount, 1234);
    EXPECT_EQ(d->text, u8("Afsláttur 10% af 12345"));
    EXPECT_FALSE(discountPercent(QStringLiteral("10"), 0));
    EXPECT_EQ(discountPercent(QStringLiteral("tíu"), 500)->amount, 0);

    // "12.500" is read with the thousands point and stored negated as -12500. A new line gets
    // flags 255 << 16 plus practitioner 2 << 3, with no number, effect 0 and a Payment touch.
    Result<LineWrite> w = discountLine(QStringLiteral("12.500"), u8("Afsláttur"), 45000, 2, 3, std::nullopt);
    ASSERT_TRUE(w.ok());
    EXPECT_TRUE(w->isNew);
    EXPECT_EQ(w->values.rsum, -12500);
    EXPECT_EQ(w->values.flags, (255u << 16) | (2u << 3));
    EXPECT_TRUE(w->values.number.isEmpty());
    EXPECT_EQ(w->values.effect, 0);
    EXPECT_EQ(w->touch, PatientTouch::Payment);

    RecLine stored;
    stored.num = 4;
    stored.flags = (255u << 16) | (3u << 3) | 0x5;
    stored.rsum = -100;
    // Editing the stored line with practitioner -1 keeps 255 << 16 and bits 0x5 but drops the old
    // 3 << 3; loaded carries the stored line unchanged.
    w = discountLine(QStringLiteral("200"), u8("Afsláttur 2"), 45001, -1, 3, stored);
    ASSERT_TRUE(w.ok());
    EXPECT_FALSE(w->isNew);
    EXPECT_EQ(w->values.flags, (255u << 16) | 0x5); // the flags kept, the practitioner replaced
    EXPECT_EQ(w->values.rsum, -200);
    EXPECT_EQ(w->loaded, stored);
    // "2,5" is not accepted, and -2147483648 is refused because its negation does not fit in
    // qint32.
    EXPECT_FALSE(discountLine(QStringLiteral("2,5"), u8("x"), 1, 0, 3, std::nullopt).ok());
    EXPECT_FALSE(discountLine(QStringLiteral("-2147483648"), u8("x"), 1, 0, 3, std::nullopt).ok());
}

// A share adds a TR line, and the other line carries amount minus share: 10000 with 6000 gives
// 4000 and 6000. An amount of 0 with a share gives only the share's line, and 0 with 0 still gives
// one line of 0. TR lines get flags 0x4300 and a fixed text, the others 0x300 with the kind as
// number.
TEST(Payments, LinesOfANewPayment)
{
    struct Case {
        qint32 amount, share;
        QList<qint32> rsums;
    };
    const Case cases[] = {
        { 10000, 0, { 10000 } }, { 10000, 6000, { 4000, 6000 } }, { 0, 500, { 500 } }, // a share only
        { 0, 0, { 0 } }, // both 0 (after the question): one line of 0
    };
    for (const Case &c : cases) {
        PaymentInput p;
        p.date = 45000;
        p.kind = QStringLiteral("KRD");
        p.text = u8("Innborgun");
        p.practitioner = -1; // none chosen: the line stays a payment
        p.amount = c.amount;
        p.share = c.share;
        const Result<QList<LineWrite>> r = paymentLines(p, 3);
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r->size(), c.rsums.size());
        for (int i = 0; i < r->size(); ++i) {
            const RecLine &v = r->at(i).values;
            EXPECT_EQ(v.rsum, c.rsums[i]);
            EXPECT_TRUE(v.isPayment());
            if (v.number == QLatin1String("TR")) {
                EXPECT_EQ(v.flags, 0x4300u);
                EXPECT_EQ(v.text, u8("Skuldfært á TR"));
            } else {
                EXPECT_EQ(v.flags, 0x300u);
                EXPECT_EQ(v.number, QStringLiteral("KRD"));
            }
        }
    }
    // amount − share = (min + 1) − 10 falls below qint32's range, so the whole payment is refused.
    PaymentInput big;
    big.amount = std::numeric_limits<qint32>::min() + 1;
    big.share = 10;
    EXPECT_FALSE(paymentLines(big, 3).ok());
}

// On the TR line, a share of nullopt keeps the stored 6000 although amount 0 is passed, and a
// given 5500 replaces it. On a payment line, the amount sets rsum, the kind replaces the number
// and practitioner -1 leaves flags 0x300.
TEST(Payments, EditingTheInsurerShareLineKeepsItsAmount)
{
    RecLine share;
    share.num = 12;
    share.number = QStringLiteral("TR");
    share.text = u8("Skuldfært á TR");
    share.rsum = 6000;
    share.flags = 0x4300 | (2u << 3);
    // the share field not in use: the amount stays (never 0)
    LineWrite w = editedPaymentLine(share, 45002, u8("Skuldfært á TR"), 2, 3, QString(), 0, std::nullopt);
    EXPECT_EQ(w.values.rsum, 6000);
    EXPECT_EQ(w.values.number, QStringLiteral("TR"));
    w = editedPaymentLine(share, 45002, u8("Skuldfært á TR"), 2, 3, QString(), std::nullopt, 5500);
    EXPECT_EQ(w.values.rsum, 5500);
    RecLine pay = share;
    pay.number = QStringLiteral("PEN");
    pay.flags = 0x300;
    w = editedPaymentLine(pay, 45002, u8("Innborgun"), -1, 3, QStringLiteral("KRD"), 4000, std::nullopt);
    EXPECT_EQ(w.values.rsum, 4000);
    EXPECT_EQ(w.values.number, QStringLiteral("KRD"));
    EXPECT_EQ(w.values.flags, 0x300u);
}

// Stored text is split at CRLF. Lines starting with ENDO and a tab become rows of five cells, with
// a trailing empty cell kept, and all other lines become memo in order. Joining writes memo first,
// then only rows whose first cell is filled, so the row beginning with an empty cell is dropped.
TEST(ExtraText, EndodonticRows)
{
    const QString stored = u8("Rótfylling með gutta-percha.\r\nENDO\tMB\t35\t21.5\tKúspur\t\r\nSjá mynd.\r\n"
                              "ENDO\tDB\t30\t20.0\tKúspur\tbogin");
    const LTextiContent c = splitLTexti(stored);
    EXPECT_EQ(c.memo, (QStringList { u8("Rótfylling með gutta-percha."), u8("Sjá mynd.") }));
    ASSERT_EQ(c.endo.size(), 2);
    EXPECT_EQ(c.endo[0], (QStringList { "MB", "35", "21.5", u8("Kúspur"), "" }));
    EXPECT_EQ(c.endo[1][4], u8("bogin"));
    // stored again: memo first, then the rows whose first cell is filled
    QList<QStringList> rows = c.endo;
    rows << QStringList { "", "40", "", "", "" };
    EXPECT_EQ(joinLTexti(c.memo, rows),
        u8("Rótfylling með gutta-percha.\r\nSjá "
           "mynd.\r\nENDO\tMB\t35\t21.5\tKúspur\t\r\nENDO\tDB\t30\t20.0\tKúspur\tbogin"));
    EXPECT_TRUE(joinLTexti({}, { { "", "", "", "", "" } }).isEmpty());
    EXPECT_TRUE(splitLTexti(QString()).memo.isEmpty());
    // a short ENDO line gets its missing cells
    EXPECT_EQ(splitLTexti(u8("ENDO\t1")).endo[0], (QStringList { "1", "", "", "", "" }));

    const QString plain = ltextiPlainText(c);
    EXPECT_TRUE(plain.startsWith(u8("Gangur         \tÞjöl nr.       \t")));
    EXPECT_TRUE(plain.contains(u8("MB             \t35             \t")));
    EXPECT_TRUE(plain.endsWith(u8("Sjá mynd.")));
    const QString rtf = ltextiRichText(c);
    for (const char *edge : { "cellx1596", "cellx3300", "cellx5004", "cellx6709", "cellx8820" }) {
        EXPECT_TRUE(rtf.contains(QLatin1String(edge))) << edge;
    }
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\b Gangur\\cell")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\u222?j\\u246?l nr.")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\pard Sj\\u225? mynd.\\par")));
}

// Both fields are read as money with the thousands point. The share is read only when shown, so
// "abc" is ignored when hidden but refuses the pair when shown, never falling back to 0.
TEST(Payments, AmountsAreReadAsMoney)
{
    struct Case {
        const char *amount, *share;
        bool shown;
        qint32 a, c;
        bool ok;
    };
    const Case cases[] = {
        { "12.500", "9.375", true, 12500, 9375, true }, // the thousands point, never 0
        { "", "500", true, 0, 500, true }, // a share only
        { "4.000", "abc", false, 4000, 0, true }, // the share is not read when it is not shown
        { "4.000", "abc", true, 0, 0, false }, // refused, not taken as 0
        { "2.5", "", false, 0, 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " / " + c.share);
        const Result<PaymentAmounts> r = readPaymentAmounts(u8(c.amount), u8(c.share), c.shown);
        ASSERT_EQ(r.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(r->amount, c.a);
            EXPECT_EQ(r->share, c.c);
        } else {
            EXPECT_FALSE(r.error().isEmpty());
        }
    }
}

// Only the first slot of the summary is filled. By the rows, an invoice of unposted lines takes a
// number, while a fully posted one is a reprint without a number. A credit note needs every marked
// line posted and then takes a number. A receipt never takes one. Partly posted or empty markings
// are refused, with a separate text for the technician run.
TEST(InvoiceRuns, NumberingByTheMarkedLines)
{
    // marked lines: how many, how many of them posted
    const auto marked = [](int count, int posted) {
        MarkedSummary m;
        m.count[0] = count;
        m.posted[0] = posted;
        return m;
    };
    struct Case {
        const char *what;
        InvoiceRun run;
        int count, posted;
        const char *refusal; // nullptr: runs
        bool reprint, number;
        const char *title;
    };
    const Case cases[] = {
        { "invoice", InvoiceRun::Eiginn, 3, 0, nullptr, false, true, "Reikningur" },
        { "invoice again", InvoiceRun::Eiginn, 3, 3, nullptr, true, false, "Endurprentun reiknings" },
        { "itemised again", InvoiceRun::Sundurlidun, 2, 2, nullptr, true, false, "Endurprentun reiknings" },
        { "credit note of posted lines", InvoiceRun::Kreditnota, 3, 3, nullptr, false, true, "Kreditnóta" },
        { "credit note of lines never invoiced", InvoiceRun::Kreditnota, 3, 0, kKreditAdeinsBokfaert, false, false,
            "" },
        { "receipt of posted lines", InvoiceRun::Kvittun, 2, 2, nullptr, true, false, "greiðslukvittun" },
        { "receipt", InvoiceRun::Kvittun, 2, 0, nullptr, false, false, "greiðslukvittun" },
        { "technician of posted lines", InvoiceRun::Tannsmidi, 1, 1, nullptr, true, false, "tannsmíðareikningur" },
        { "partly posted", InvoiceRun::Kreditnota, 3, 1, "Merktar línur verða allar að vera bókfærðar eða engin þeirra",
            false, false, "" },
        { "nothing", InvoiceRun::Eiginn, 0, 0, "Engar merktar eða óbókfærðar línur!", false, false, "" },
        { "nothing for the technician", InvoiceRun::Tannsmidi, 0, 0, "Engar merktar eða óprentaðar línur!", false,
            false, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const InvoiceRunPlan p = planInvoiceRun(c.run, marked(c.count, c.posted));
        EXPECT_EQ(p.refusal, c.refusal ? u8(c.refusal) : QString());
        EXPECT_EQ(p.reprint, c.reprint);
        EXPECT_EQ(p.takesNumber, c.number);
        EXPECT_EQ(p.title, u8(c.title));
    }
}
