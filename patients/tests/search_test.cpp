// Finding patients: the field guess, SaekjaClick's steps, the flexible name search, bad input
// and the browse list's cache, on a real store.
#include "foundation/dates.h"
#include "patientfixture.h"
#include "patients/nameindex.h"
#include "patients/search.h"
#include "patients/unitofwork.h"

#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

TEST(StrengurExit, GuessesTheFieldFromTheText)
{
    struct Case {
        const char *text;
        int field;
        int expected;
    };
    // A digit pattern overrides the chosen field, except when post code or group is chosen.
    // Letters with a space and a number go to address, other letters go to name, and -1 (no field
    // chosen) behaves like any other field.
    const std::vector<Case> cases = {
        { "555-1234", FieldNafn, FieldSimanumer }, // seven digits, hyphen after the third
        { "5551234", FieldNafn, FieldSimanumer },
        { "123", FieldNafn, FieldNumer }, // three digits
        { "123", FieldPostnumer, FieldPostnumer }, // a post code stays one
        { "Jón", FieldKennitala, FieldNafn }, // letters while "Kennitala" is chosen
        { "Þórður Ægir", FieldNumer, FieldNafn },
        { "Jón", FieldHopur, FieldHopur }, // a group keeps its field
        { "010130-2049", FieldNafn, FieldKennitala },
        { "0101302049", FieldNafn, FieldKennitala },
        { "010130", FieldNafn, FieldKennitala }, // a birth date
        { "Laugavegur 12", FieldNafn, FieldHeimili },
        { "Laugavegur 12", FieldKennitala, FieldHeimili },
        { "", FieldHopur, FieldHopur },
        { "Jón", -1, FieldNafn },
    };
    // The failure message shows both the text and the field chosen beforehand.
    for (const Case &c : cases)
        EXPECT_EQ(strengurExit(QString::fromUtf8(c.text), c.field), c.expected) << c.text << " from " << c.field;
}

// The singular is used when the count ends in 1 but not in 11: 1 and 21 take it, while 11 and 150
// take the plural.
TEST(CountText, SingularWhenTheCountEndsInOneButNotEleven)
{
    EXPECT_EQ(Count_text(21), QStringLiteral("Alls fannst 21 sjúklingur"));
    EXPECT_EQ(Count_text(1), QStringLiteral("Alls fannst 1 sjúklingur"));
    EXPECT_EQ(Count_text(11), QStringLiteral("Alls fundust 11 sjúklingar"));
    EXPECT_EQ(Count_text(150), QStringLiteral("Alls fundust 150 sjúklingar"));
}

class SearchTest : public PatientStoreTest {
protected:
    // Each call uses a new PatientSearch over the fixture's store. Only text, field and flexSearch
    // are set; every other input keeps its default, so no period is applied.
    SaekjaOutcome search(const QString &text, int field, bool flex = false)
    {
        PatientSearch s(data());
        SaekjaInput in;
        in.text = text;
        in.field = field;
        SearchOptions o;
        o.flexSearch = flex;
        return s.SaekjaClick(in, o);
    }
};

TEST_F(SearchTest, NameSearchListsAtMost96RowsInNameOrderAndCountsAll)
{
    {
        // The outer unit wraps 150 addPatient calls, each of which commits its own inner unit, and
        // the outer commit must still succeed after them.
        UnitOfWork bulk(data());
        for (int i = 0; i < 150; ++i)
            addPatient(QStringLiteral("Jón %1 Jónsson").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(bulk.commit());
    }
    // This name does not start with "Jón", so it is neither counted nor listed.
    addPatient(QStringLiteral("Anna Jónsdóttir"));
    const SaekjaOutcome out = search(QStringLiteral("Jón"), FieldNafn);
    EXPECT_EQ(out.action, SaekjaOutcome::ShowList);
    // count covers every match, while rows stops at 96.
    EXPECT_EQ(out.result.count, 150);
    ASSERT_EQ(out.result.rows.size(), 96);
    EXPECT_EQ(out.result.rows.first().name, QStringLiteral("Jón 000 Jónsson"));
    EXPECT_EQ(out.result.rows.last().name, QStringLiteral("Jón 095 Jónsson"));
    // The clock does not move, so the search time always shows as 00:00.
    EXPECT_EQ(out.statusText, QStringLiteral("Alls fundust 150 sjúklingar  Leitin tók 00:00"));

    // The prefix takes longer names too, whatever their case, in the Icelandic order.
    addPatient(QStringLiteral("Jónas Ári"));
    addPatient(QStringLiteral("Jóna Björk"));
    // Lower-case input still matches, and the two longer names raise the count to 152 without
    // moving "Jón 000 Jónsson" from the top.
    const SaekjaOutcome more = search(QStringLiteral("jón"), FieldNafn);
    EXPECT_EQ(more.result.count, 152);
    EXPECT_EQ(more.result.rows.first().name, QStringLiteral("Jón 000 Jónsson"));
}

TEST_F(SearchTest, OneMatchIsOpenedAtOnce)
{
    addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int n = addPatient(QStringLiteral("Björn Ólafsson"));
    const SaekjaOutcome out = search(QStringLiteral("Björn"), FieldNafn);
    EXPECT_EQ(out.action, SaekjaOutcome::OpenOne);
    EXPECT_EQ(out.openNumber, n);
    // With a single match no count is given; only the time part of the status text remains.
    EXPECT_EQ(out.statusText, QStringLiteral("  Leitin tók 00:00"));
}

TEST_F(SearchTest, TwentyOneMatchesUseTheSingular)
{
    {
        UnitOfWork bulk(data());
        for (int i = 0; i < 21; ++i)
            addPatient(QStringLiteral("Katrín %1").arg(i));
        ASSERT_TRUE(bulk.commit());
    }
    EXPECT_TRUE(
        search(QStringLiteral("Katrín"), FieldNafn).statusText.startsWith(QStringLiteral("Alls fannst 21 sjúklingur")));
}

TEST_F(SearchTest, NumberSearch)
{
    const int n = addPatient(QStringLiteral("Anna Jónsdóttir"));
    // The leading number is used and the text after the space is ignored.
    SaekjaOutcome out = search(QString::number(n) + QStringLiteral(" Anna"), FieldNumer);
    EXPECT_EQ(out.action, SaekjaOutcome::OpenOne);
    EXPECT_EQ(out.openNumber, n);

    // A number with a letter in it is refused with a prompt, and nothing is searched.
    out = search(QStringLiteral("12x"), FieldNumer);
    EXPECT_EQ(out.action, SaekjaOutcome::Nothing);
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Ógilt númer"));

    out = search(QStringLiteral("4711"), FieldNumer);
    EXPECT_EQ(out.action, SaekjaOutcome::Nothing);
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Sjúklingur fannst ekki"));
}

// b's home phone and c's mobile are the same number, so the last search shows which phone field is
// tried first.
TEST_F(SearchTest, PhoneSearchTriesMobileThenHomeThenWork)
{
    NewPatient a;
    a.name = QStringLiteral("Heima Sími");
    a.hphone = QStringLiteral("555-1234");
    const int na = addPatient(a);
    NewPatient b;
    b.name = QStringLiteral("Vinnu Sími");
    b.wphone = QStringLiteral("555-9999");
    b.hphone = QStringLiteral("555-0000");
    const int nb = addPatient(b);
    NewPatient c;
    c.name = QStringLiteral("Farsími Maður");
    c.gsm = QStringLiteral("555-0000");
    const int nc = addPatient(c);

    // Digits alone and digits with a space both find numbers stored with a hyphen.
    EXPECT_EQ(search(QStringLiteral("5551234"), FieldSimanumer).openNumber, na);
    // b has neither a mobile nor a matching home phone, so it is found through its work phone.
    EXPECT_EQ(search(QStringLiteral("555 9999"), FieldSimanumer).openNumber, nb);
    // The mobile phone wins over another patient's home phone.
    EXPECT_EQ(search(QStringLiteral("555-0000"), FieldSimanumer).openNumber, nc);
}

TEST_F(SearchTest, PeriodTakesTheFromDateAndLeavesTheToDate)
{
    const int from = Day_make(1, 2, 2024), to = Day_make(10, 2, 2024);
    // Aggregate order follows NewPatient's members, so the eighth value is lastDate.
    NewPatient onFrom { QStringLiteral("Ari Frá"), {}, {}, {}, {}, {}, {}, from, {} };
    NewPatient onTo { QStringLiteral("Ari Til"), {}, {}, {}, {}, {}, {}, to, {} };
    NewPatient between { QStringLiteral("Ari Milli"), {}, {}, {}, {}, {}, {}, from + 3, {} };
    const int a = addPatient(onFrom);
    addPatient(onTo);
    const int c = addPatient(between);

    PatientSearch s(data());
    SaekjaInput in;
    in.text = QStringLiteral("Ari");
    in.field = FieldNafn;
    in.period = true;
    in.from = Day_text(from);
    in.to = Day_text(to);
    // The period filters on last_date; from counts as inside and to does not, so only the patients
    // on from and from+3 come back.
    const SaekjaOutcome out = s.SaekjaClick(in, {});
    ASSERT_EQ(out.result.count, 2);
    QList<int> found { out.result.rows[0].number, out.result.rows[1].number };
    // Sorting makes the check independent of the order the rows come back in.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (QList<int> { a, c }));

    in.to.clear();
    bool closed = false;
    s.closeOpenPatient = [&] {
        closed = true;
        return true;
    };
    // An empty to date stops the search before the open patient is closed, puts focus on the
    // period box and shows a prompt.
    const SaekjaOutcome stopped = s.SaekjaClick(in, {});
    EXPECT_EQ(stopped.action, SaekjaOutcome::Stopped);
    EXPECT_TRUE(stopped.focusPeriodBox);
    EXPECT_FALSE(closed);
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Vinsamlega tilgreindu tímabil fyrir leitina!"));
}

TEST_F(SearchTest, KennitalaWithoutMatchOffersANewPatient)
{
    addPatient(QStringLiteral("Anna Jónsdóttir"), QStringLiteral("150553-2029"));
    // The queued "yes" answers the new-patient question asked below.
    m_prompts->answerYes();
    const SaekjaOutcome out = search(QStringLiteral("0101302049"), FieldKennitala);
    // Ten digits are shown with a hyphen after the sixth, and that form goes to the new patient.
    EXPECT_EQ(out.boxText, QStringLiteral("010130-2049"));
    EXPECT_EQ(out.action, SaekjaOutcome::NewPatient);
    EXPECT_EQ(out.newKennitala, QStringLiteral("010130-2049"));
    EXPECT_EQ(m_prompts->last(),
        QStringLiteral("Enginn sjúklingur fannst!\r\nViltu stofna nýjan sjúkling með þessari kennitölu?"));

    // The stored, hyphenated form is what a ten-digit text finds.
    const SaekjaOutcome found = search(QStringLiteral("1505532029"), FieldKennitala);
    EXPECT_EQ(found.action, SaekjaOutcome::OpenOne);
}

// A name search without a match shows the not-found prompt and gives Nothing.
TEST_F(SearchTest, NoMatchShowsTheNotFoundText)
{
    addPatient(QStringLiteral("Anna Jónsdóttir"));
    EXPECT_EQ(search(QStringLiteral("Zophonías"), FieldNafn).action, SaekjaOutcome::Nothing);
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Enginn sjúklingur fannst!"));
}

TEST_F(SearchTest, FlexibleSearchFindsByMiddleAndLastName)
{
    const int a = addPatient(QStringLiteral("Jón Páll Sigurðsson"));
    const int b = addPatient(QStringLiteral("Páll Óskarsson"));
    addPatient(QStringLiteral("Anna Jónsdóttir"));
    // The flexible search matches any part of a name, so "páll" finds a middle name and a first
    // name but not the third patient.
    SaekjaOutcome out = search(QStringLiteral("páll"), FieldNafn, true);
    ASSERT_EQ(out.result.count, 2);
    QList<int> found { out.result.rows[0].number, out.result.rows[1].number };
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (QList<int> { a, b }));
    EXPECT_TRUE(out.statusText.startsWith(QStringLiteral("Alls fundust 2 sjúklingar")));

    // Word order does not matter, and a part that is only a prefix such as "P." or "S" still
    // matches.
    out = search(QStringLiteral("Sigurðsson Jón"), FieldNafn, true);
    EXPECT_EQ(out.action, SaekjaOutcome::OpenOne);
    EXPECT_EQ(out.openNumber, a);
    out = search(QStringLiteral("Jón P. S"), FieldNafn, true);
    EXPECT_EQ(out.openNumber, a);
}

TEST_F(SearchTest, FlexibleSearchWithoutMatchFallsBackToThePrefixSearch)
{
    // A patient whose name index entries are missing (added before the index existed).
    const int n = addPatient(QStringLiteral("Þórdís Hrund"));
    // Emptying Leit.DB through a Table opened directly on the store removes every name-index entry
    // while the patient row stays.
    auto leit = std::unique_ptr<Table>(new Table(data().dataStore(), QStringLiteral("Leit.DB")));
    ASSERT_TRUE(leit->open());
    ASSERT_TRUE(leit->emptyTable());
    leit->close();
    // The flexible search finds nothing in the index and so falls back to the prefix search on the
    // patient table.
    const SaekjaOutcome out = search(QStringLiteral("Þórdís"), FieldNafn, true);
    EXPECT_EQ(out.openNumber, n);
}

TEST_F(SearchTest, FlexibleSearchShowsAPatientMissingFromThePatientTable)
{
    addPatient(QStringLiteral("Gísli Marteinn"));
    // Index entries are written for number 777, which has no row in the patient table.
    ASSERT_GE(Update_flex(data(), QStringLiteral("Gísli Horfinn"), 777), 0);
    const SaekjaOutcome out = search(QStringLiteral("Gísli"), FieldNafn, true);
    ASSERT_EQ(out.result.count, 2);
    // The test does not rely on row order, so the missing patient is picked out by its number.
    const PatientRow &gone = out.result.rows[0].number == 777 ? out.result.rows[0] : out.result.rows[1];
    EXPECT_EQ(gone.name, QStringLiteral("Gísli Horfinn"));
    // The name comes from the index entries, and fields that exist only in the patient table are
    // left empty.
    EXPECT_TRUE(gone.address.isEmpty());
}

TEST_F(SearchTest, BadInputFindsExactlyWhatItSays)
{
    const int quote = addPatient(QStringLiteral("O'Brien Patrick"));
    const int percent = addPatient(QStringLiteral("100% Hreinn"));
    const int under = addPatient(QStringLiteral("A_B Prófa"));
    // With "AxB" present, opening a single patient proves '_' matched only itself.
    addPatient(QStringLiteral("AxB Prófa"));
    const int oo = addPatient(QStringLiteral("Öö Öfgar"));
    addPatient(QStringLiteral("Ölvir Önundarson"));

    // Both the prefix and the flexible search must treat quotes, '%', '_' and non-ASCII letters as
    // literal text.
    for (bool flex : { false, true }) {
        EXPECT_EQ(search(QStringLiteral("O'Brien"), FieldNafn, flex).openNumber, quote) << flex;
        EXPECT_EQ(search(QStringLiteral("100%"), FieldNafn, flex).openNumber, percent) << flex;
        EXPECT_EQ(search(QStringLiteral("A_B"), FieldNafn, flex).openNumber, under) << flex;
        EXPECT_EQ(search(QStringLiteral("öö"), FieldNafn, flex).openNumber, oo) << flex;
        // Clearing the prompts makes the count below hold for one pass only.
        m_prompts->clear();
        // Wildcard characters, quote-and-SQL text and a 5000-character name each have to end with
        // no match.
        for (const QString &nothing :
            { QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("*"), QStringLiteral("' OR '1'='1"),
                QStringLiteral("\"; DROP TABLE Patient; --"), QString(5000, QLatin1Char('a')) }) {
            const SaekjaOutcome out = search(nothing, FieldNafn, flex);
            EXPECT_EQ(out.action, SaekjaOutcome::Nothing) << nothing.left(40).toStdString() << flex;
        }
        // Each of the six inputs shows the not-found prompt exactly once in this pass.
        EXPECT_EQ(m_prompts->texts().count(QStringLiteral("Enginn sjúklingur fannst!")), 6);
    }
    // Every patient is still there.
    EXPECT_EQ(countRows(QStringLiteral("Patient.DB")), 6);
    // Other fields too.
    EXPECT_EQ(search(QStringLiteral("'"), FieldHeimili).action, SaekjaOutcome::Nothing);
}

TEST_F(SearchTest, BrowseCacheKeepsSeventyRowsAroundTheWantedRow)
{
    {
        UnitOfWork bulk(data());
        for (int i = 0; i < 300; ++i)
            addPatient(QStringLiteral("Sjúkl %1").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(bulk.commit());
    }
    BrowseCache cache(data());
    SaekjaSInput in;
    in.text = QStringLiteral("Sjúkl");
    // start returns the total number of matches; rows are numbered from 1, and row r holds name
    // r-1.
    ASSERT_EQ(cache.start(saekjaSQuery(in)), 300);
    const BrowseRow *r = cache.row(1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, QStringLiteral("Sjúkl 000"));
    // The first read loads rows 1 to 70 in one load.
    EXPECT_EQ(cache.first(), 1);
    EXPECT_EQ(cache.last(), 70);
    EXPECT_EQ(cache.loads(), 1);
    for (int row = 2; row <= 60; ++row)
        ASSERT_TRUE(cache.row(row));
    // Rows 2 to 60 are already in the block, so no further load happens.
    EXPECT_EQ(cache.loads(), 1);
    // Scrolling on extends the ring forwards; a far jump reloads around the row.
    r = cache.row(65);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, QStringLiteral("Sjúkl 064"));
    // Row 65 costs one more load, and the block never holds more than kSize rows.
    EXPECT_EQ(cache.loads(), 2);
    EXPECT_LE(cache.last() - cache.first() + 1, BrowseCache::kSize);
    r = cache.row(250);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, QStringLiteral("Sjúkl 249"));
    // A far jump reloads with the block starting 50 rows before the wanted row (250 gives 200).
    EXPECT_EQ(cache.first(), 200);
    // Back again: every row read is the right one.
    for (int row = 300; row >= 1; row -= 7) {
        r = cache.row(row);
        ASSERT_TRUE(r) << row;
        EXPECT_EQ(r->name, QStringLiteral("Sjúkl %1").arg(row - 1, 3, 10, QLatin1Char('0'))) << row;
        EXPECT_LE(cache.last() - cache.first() + 1, BrowseCache::kSize);
    }
    // A row past the total gives nullptr.
    EXPECT_EQ(cache.row(301), nullptr);
}

TEST_F(SearchTest, SearchWindowQueries)
{
    addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int n = addPatient(QStringLiteral("Anna Björnsdóttir"));
    BrowseCache cache(data());
    SaekjaSInput in;
    // Field 5 with a number finds exactly that patient, and single() gives its number.
    in.field = 5;
    in.text = QString::number(n);
    EXPECT_EQ(cache.start(saekjaSQuery(in)), 1);
    EXPECT_EQ(cache.single(), n);
    in.text = QStringLiteral("x");
    // Text that is not a number sets invalidNumber, and the query finds 0 rows.
    EXPECT_TRUE(saekjaSQuery(in).invalidNumber);
    EXPECT_EQ(cache.start(saekjaSQuery(in)), 0);
    in.field = 0;
    in.text.clear(); // an empty name gives every patient
    EXPECT_EQ(cache.start(saekjaSQuery(in)), 2);
}

TEST_F(SearchTest, BrowseCacheLongJumpsUpAndDownShowEveryRow)
{
    {
        UnitOfWork bulk(data());
        for (int i = 0; i < 400; ++i)
            addPatient(QStringLiteral("Sjúkl %1").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(bulk.commit());
    }
    auto name = [](int row) { return QStringLiteral("Sjúkl %1").arg(row - 1, 3, 10, QLatin1Char('0')); };
    SaekjaSInput in;
    in.text = QStringLiteral("Sjúkl");
    BrowseCache cache(data());
    ASSERT_EQ(cache.start(saekjaSQuery(in)), 400);

    // A long jump down reads the block around the row and nothing before it.
    const BrowseRow *r = cache.row(350);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, name(350));
    EXPECT_EQ(cache.loads(), 1);
    EXPECT_EQ(cache.recordsRead(), BrowseCache::kSize);

    // Scrolled up 21 to 60 rows past the loaded block: every row from there to the block is
    // there and right, and no load reads more than the ring holds.
    for (int distance = 21; distance <= 60; ++distance) {
        ASSERT_EQ(cache.start(saekjaSQuery(in)), 400);
        ASSERT_TRUE(cache.row(300));
        const int blockStart = cache.first();
        const int wanted = blockStart - distance;
        const int readBefore = cache.recordsRead();
        const int loadsBefore = cache.loads();
        r = cache.row(wanted);
        ASSERT_TRUE(r) << distance;
        EXPECT_EQ(r->name, name(wanted)) << distance;
        // Each load may read at most kSize records, so a longer backward read would fail here.
        EXPECT_LE(cache.recordsRead() - readBefore, (cache.loads() - loadsBefore) * BrowseCache::kSize) << distance;
        // Thirty more rows upward must all be present and correct, whether they come from the
        // block or from new loads.
        for (int row = wanted; row >= qMax(1, wanted - 30); --row) {
            r = cache.row(row);
            ASSERT_TRUE(r) << "row " << row << " after scrolling up " << distance;
            EXPECT_EQ(r->name, name(row)) << distance;
        }
        EXPECT_LE(cache.last() - cache.first() + 1, BrowseCache::kSize);
    }

    // A long jump up, and down to the last row: each one load of at most 70 records.
    ASSERT_EQ(cache.start(saekjaSQuery(in)), 400);
    ASSERT_TRUE(cache.row(380));
    int loads = cache.loads(), read = cache.recordsRead();
    // A jump from row 380 to row 5 costs exactly one load of at most kSize records.
    r = cache.row(5);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, name(5));
    EXPECT_EQ(cache.loads(), loads + 1);
    EXPECT_LE(cache.recordsRead() - read, BrowseCache::kSize);
    loads = cache.loads();
    read = cache.recordsRead();
    // The same holds for the jump down to the last row.
    r = cache.row(400);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, name(400));
    EXPECT_EQ(cache.loads(), loads + 1);
    EXPECT_LE(cache.recordsRead() - read, BrowseCache::kSize);
    // Rows 400 down to 331 can all be read after that jump.
    for (int row = 400; row > 330; --row)
        ASSERT_TRUE(cache.row(row)) << row;
}

TEST_F(SearchTest, TheFieldGuessAppliesHoweverTheSearchStarts)
{
    NewPatient p;
    p.name = QStringLiteral("Ragnheiður Ósk");
    p.kennitala = QStringLiteral("150553-2029");
    p.gsm = QStringLiteral("690-1234");
    const int n = addPatient(p);
    addPatient(QStringLiteral("Ragnar Þór"));
    struct Case {
        QString text;
        int field; // what the page had chosen
        int searched;
    };
    // The second patient's name shares the "Ragn" start, so opening a single patient for
    // "Ragnheiður" shows the name search really filtered.
    const Case cases[] = {
        { QStringLiteral("150553-2029"), FieldNafn, FieldKennitala },
        { QStringLiteral("1505532029"), FieldNafn, FieldKennitala },
        { QString::number(n), FieldNafn, FieldNumer },
        { QStringLiteral("6901234"), FieldNafn, FieldSimanumer },
        { QStringLiteral("690-1234"), -1, FieldSimanumer },
        { QStringLiteral("Ragnheiður"), FieldKennitala, FieldNafn },
    };
    for (const Case &c : cases) {
        const SaekjaOutcome out = search(c.text, c.field);
        // out.field reports the field actually searched, which can differ from the field chosen
        // before the search.
        EXPECT_EQ(out.field, c.searched) << c.text.toStdString();
        EXPECT_EQ(out.action, SaekjaOutcome::OpenOne) << c.text.toStdString();
        EXPECT_EQ(out.openNumber, n) << c.text.toStdString();
    }
}
