// The table engine on every backend: order, searches, ranges, filters, edits, blobs, metadata.
#include "storefixture.h"

#include "datastore/engine.h"
#include "testsupport/fakes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {

// Fixture run once for each backend name from testBackends(). Each test gets a new TestStore and a
// Session whose alias VORP points at that store's data location, so every Table a test builds goes
// through the alias. A test body can also reach the store directly through session.store() or the
// raw sql() helper.
class EngineTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        // A failed store stops the test here, before any alias points at a location that does not
        // exist.
        store = std::make_unique<TestStore>(GetParam());
        ASSERT_TRUE(store->ok()) << store->error().toStdString();
        QString err;
        // The alias has to exist before any Table names VORP; tables only carry the alias and file
        // name and look it up through the session when they open.
        ASSERT_TRUE(session.defineAlias(QStringLiteral("VORP"), store->dataLocation(), Folder::Data, &err))
            << err.toStdString();
    }

    // Adds a patient with the given number, name and kennitala.
    void addPatient(int punique, const QString &name, const QString &id = QString())
    {
        // A Table of its own, opened, posted and closed for each row, so callers may keep other
        // Tables open on the same file. The ASSERTs here return from this helper only, and the
        // calling test goes on.
        Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
        QString err;
        ASSERT_TRUE(t.open(&err)) << err.toStdString();
        ASSERT_TRUE(t.append(&err));
        t.setValue(QStringLiteral("punique"), punique);
        t.setValue(QStringLiteral("name"), name);
        t.setValue(QStringLiteral("id"), id);
        ASSERT_TRUE(t.post(&err)) << err.toStdString();
        t.close();
    }

    // Walks from first() until eof() in whatever index, range and filter the table has at the
    // time. The cursor is left at eof, so callers must reposition before reading a field.
    QStringList names(Table &t)
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.text(QStringLiteral("name"));
        return out;
    }

    // Declared before session, so session is destroyed first and its tables never outlive the
    // store they read from.
    std::unique_ptr<TestStore> store;
    Session session;
};

// Alias and file name are given in other letter case than in SetUp, so the session matches both
// without regard to case. On an empty table the cursor is already at eof after open, with no
// record to read.
TEST_P(EngineTest, OpensByAliasAndCountsRecords)
{
    Table t(&session, QStringLiteral("vorp"), QStringLiteral("patient.db"));
    EXPECT_FALSE(t.isOpen());
    ASSERT_TRUE(t.open());
    EXPECT_TRUE(t.isOpen());
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.eof());
    t.close();
    // addPatient uses Tables of its own; t is closed meanwhile and sees both rows once it opens
    // again.
    addPatient(1, QStringLiteral("Anna"));
    addPatient(2, QStringLiteral("Björn"));
    ASSERT_TRUE(t.open());
    EXPECT_EQ(t.recordCount(), 2);

    // An alias the session never defined makes open fail and return a message, rather than
    // yielding an empty table.
    Table unknown(&session, QStringLiteral("NOALIAS"), QStringLiteral("Patient.DB"));
    QString err;
    EXPECT_FALSE(unknown.open(&err));
    EXPECT_FALSE(err.isEmpty());
}

// Rows are added out of order so that only the namex index can give the expected list. It puts Á
// after A, Ð after D, É after E and Ý after Y, then Þ, Æ and Ö after Z.
TEST_P(EngineTest, IcelandicOrderOnTextIndexes)
{
    const QStringList input
        = { "Örn", "Þóra", "Ásta", "Anna", "Ævar", "Bjarni", "Davíð", "Ðanni", "Eva", "Éva", "Zoe", "Ýr", "Yrsa" };
    int n = 1;
    for (const QString &s : input)
        addPatient(n++, s);
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    ASSERT_TRUE(t.setIndexName(QStringLiteral("namex")));
    ASSERT_TRUE(t.open());
    const QStringList expected
        = { "Anna", "Ásta", "Bjarni", "Davíð", "Ðanni", "Eva", "Éva", "Yrsa", "Ýr", "Zoe", "Þóra", "Ævar", "Örn" };
    EXPECT_EQ(names(t), expected);
    // backwards from the end
    QStringList back;
    // The walk goes from last() until bof(), and prepending turns it back into forward order, so
    // both directions must agree on the same collation.
    for (t.last(); !t.bof(); t.prior())
        back.prepend(t.text(QStringLiteral("name")));
    EXPECT_EQ(back, expected);
}

// An end key of the prefix plus "öö" sorts after any name that goes on from the prefix, since ö
// sorts last. "Jon" falls before "Jón" (o before ó) and "Jómfrú" falls before it too (m before n).
// "Jóo" and "Jöm" fall past the end, while "Jónþór" stays in because þ comes before ö.
TEST_P(EngineTest, PrefixRangeWithOo)
{
    const QStringList input
        = { "Jón Jónsson", "Jóna Sif", "Jónas Örn", "Jón", "Jónþór", "Jóo", "Jöm", "Jon", "Jómfrú" };
    int n = 1;
    for (const QString &s : input)
        addPatient(n++, s);
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    t.setIndexName(QStringLiteral("namex"));
    t.setRange({ QStringLiteral("Jón") }, { QStringLiteral("Jónöö") });
    ASSERT_TRUE(t.open());
    EXPECT_EQ(names(t), (QStringList { "Jón", "Jón Jónsson", "Jóna Sif", "Jónas Örn", "Jónþór" }));
    EXPECT_EQ(t.recordCount(), 5);
    // A range can be dropped while the table is open, and the count goes back to all 9 rows
    // without reopening.
    t.cancelRange();
    EXPECT_EQ(t.recordCount(), 9);
}

// Names are zero-padded ("Sjúkl 01" to "Sjúkl 30") so text order matches number order. "Annar"
// sorts outside the range, so positions count the 30 range rows only. Every third row gets id "x".
TEST_P(EngineTest, MoveToPositionWithinRangeAndFilter)
{
    for (int n = 1; n <= 30; ++n)
        addPatient(n, QStringLiteral("Sjúkl %1").arg(n, 2, 10, QLatin1Char('0')), n % 3 == 0 ? "x" : "");
    addPatient(31, QStringLiteral("Annar"));
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    t.setIndexName(QStringLiteral("namex"));
    t.setRange({ QStringLiteral("Sjúkl") }, { QStringLiteral("Sjúklöö") });
    t.setPageSizes(4, 4); // the walk on from there crosses pages
    ASSERT_TRUE(t.open());
    // Positions start at 0 within the range: position 12 is the 13th row, "Sjúkl 13".
    ASSERT_TRUE(t.moveToPosition(12));
    EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("Sjúkl 13"));
    QStringList on;
    for (int i = 0; i < 6 && !t.eof(); ++i, t.next())
        on << t.text(QStringLiteral("name"));
    EXPECT_EQ(on, (QStringList { "Sjúkl 13", "Sjúkl 14", "Sjúkl 15", "Sjúkl 16", "Sjúkl 17", "Sjúkl 18" }));
    // backwards from a position: before it lies the rest of the order
    ASSERT_TRUE(t.moveToPosition(5));
    ASSERT_TRUE(t.prior());
    EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("Sjúkl 05"));
    ASSERT_TRUE(t.moveToPosition(0));
    EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("Sjúkl 01"));
    EXPECT_TRUE(t.moveToPosition(29));
    EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("Sjúkl 30"));
    EXPECT_FALSE(t.next());
    // Position 30 is one past the last row. The move fails and leaves the cursor at eof.
    EXPECT_FALSE(t.moveToPosition(30));
    EXPECT_TRUE(t.eof());
    // with a filter: positions count the matching records only
    Filter f;
    f.where(QStringLiteral("id"), FilterOp::Eq, QStringLiteral("x"));
    t.setFilter(f);
    t.setFiltered(true);
    // With id = "x" the matches are rows 3, 6 and so on up to 30, ten in all. Position 3 is the
    // fourth match, 12, and position 10 would be an eleventh match.
    ASSERT_TRUE(t.moveToPosition(3));
    EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("Sjúkl 12"));
    EXPECT_FALSE(t.moveToPosition(10));
}

// A prefix range finds the same names whatever the letter case of the text typed, also when the
// text is a whole name (it then differs from the stored name in case only).
TEST_P(EngineTest, PrefixRangeIgnoresTheCaseOfTheTextTyped)
{
    // Three rows differ from each other in case only. "Ingibjörg Snorradóttir Hansen" extends the
    // name, while "Sveinsdóttir" and "Inga" must stay out of the range.
    const QStringList input = { "Ingibjörg Snorradóttir", "ingibjörg snorradóttir", "INGIBJÖRG SNORRADÓTTIR",
        "Ingibjörg Snorradóttir Hansen", "Ingibjörg Sveinsdóttir", "Inga Snorradóttir" };
    int n = 1;
    for (const QString &s : input)
        addPatient(n++, s);
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    t.setIndexName(QStringLiteral("namex"));
    ASSERT_TRUE(t.open());
    // The order holds the case variants in a fixed tie order, lower case first, and names() checks
    // that order exactly.
    const QStringList expected = { "ingibjörg snorradóttir", "Ingibjörg Snorradóttir", "INGIBJÖRG SNORRADÓTTIR",
        "Ingibjörg Snorradóttir Hansen" };
    // The last entry is a cut-off prefix; the others are the whole name in four mixes of case.
    // Each must give the same four rows.
    for (const char *typed : { "INGIBJÖRG SNORRADÓTTIR", "ingibjörg snorradóttir", "Ingibjörg Snorradóttir",
             "iNGIBJÖRG sNORRADÓTTIR", "INGIBJÖRG SNORRAD" }) {
        SCOPED_TRACE(typed);
        const PrefixRange r = prefixRange(QString::fromUtf8(typed));
        // Range and filter are set and cleared in turn on the open table. A range left in place
        // would narrow the filter count in the same round.
        t.setRange({ r.start }, { r.end });
        EXPECT_EQ(names(t), expected);
        t.cancelRange();
        // the same as a filter on the field
        t.setFilter(Filter()
                        .where(QStringLiteral("name"), FilterOp::Ge, r.start)
                        .where(QStringLiteral("name"), FilterOp::Le, r.end));
        t.setFiltered(true);
        // Only the count is compared here, since a filter keeps the table's own order and does not
        // add one of its own.
        EXPECT_EQ(t.recordCount(), expected.size());
        t.clearFilter();
    }
}

TEST_P(EngineTest, RangeWithEqualEndsYieldsExactlyThatKey)
{
    // Rows go in by raw SQL through the store, not through Table, so the engine has to read rows
    // it never wrote. rsum is p*100 + line, so p = 2 gives 201 to 204.
    Store *s = session.store(QStringLiteral("VORP"));
    for (int p = 1; p <= 3; ++p)
        for (int line = 1; line <= 4; ++line)
            sql(*s, QStringLiteral("INSERT INTO rec (punique, num, rdate, rsum) VALUES (?, ?, ?, ?)"),
                { p, line, 45000 + line, p * 100 + line });
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("rec.db"));
    // With four matching rows and pages of 2 and 3, the walk has to fetch a further page inside
    // the range.
    t.setPageSizes(2, 3); // cross page boundaries
    // Equal ends on the first key field select every line of patient 2, not a single row.
    t.setRange({ 2 }, { 2 });
    ASSERT_TRUE(t.open());
    QList<int> sums;
    for (t.first(); !t.eof(); t.next())
        sums << t.integer(QStringLiteral("rsum"));
    EXPECT_EQ(sums, (QList<int> { 201, 202, 203, 204 }));
    // two leading key fields
    t.setRange({ 2, 2 }, { 2, 3 });
    sums.clear();
    for (t.first(); !t.eof(); t.next())
        sums << t.integer(QStringLiteral("rsum"));
    EXPECT_EQ(sums, (QList<int> { 202, 203 }));
}

TEST_P(EngineTest, ExactAndNearestSearch)
{
    addPatient(10, QStringLiteral("Gunnar"), QStringLiteral("010203-2990"));
    addPatient(20, QStringLiteral("Helga"), QStringLiteral("020304-3070"));
    addPatient(30, QStringLiteral("Ingi"), QStringLiteral("030405-2380"));
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    // Pages of one row, so every move and every search goes to the store.
    t.setPageSizes(1, 1);
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.findKey({ 20 }));
    EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("Helga"));
    // Key 25 lies between 20 and 30 and has no row. findKey reports that without moving the
    // cursor.
    EXPECT_FALSE(t.findKey({ 25 }));
    EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("Helga")) << "a failed search keeps the position";
    // findNearest picks the first key at or above 25, which is 30. It is the last row, so next()
    // fails and sets eof.
    ASSERT_TRUE(t.findNearest({ 25 }));
    EXPECT_EQ(t.integer(QStringLiteral("punique")), 30);
    ASSERT_TRUE(t.next() == false);
    EXPECT_TRUE(t.eof());
    // A key above every row gives the last row, not eof. A key below every row gives the first
    // row, and from there prior() fails and sets bof.
    ASSERT_TRUE(t.findNearest({ 99 }));
    EXPECT_EQ(t.integer(QStringLiteral("punique")), 30) << "nearest past the end is the last record";
    ASSERT_TRUE(t.findNearest({ 0 }));
    EXPECT_EQ(t.integer(QStringLiteral("punique")), 10);
    EXPECT_TRUE(t.next());
    EXPECT_EQ(t.integer(QStringLiteral("punique")), 20);
    EXPECT_TRUE(t.prior());
    EXPECT_TRUE(t.prior() == false);
    EXPECT_TRUE(t.bof());

    // The index is switched on the open table. On idx, findKey needs the whole id: a leading part
    // of it finds nothing, so findKey does not search by prefix.
    t.setIndexName(QStringLiteral("idx"));
    ASSERT_TRUE(t.findKey({ QStringLiteral("030405-2380") }));
    EXPECT_EQ(t.integer(QStringLiteral("punique")), 30);
    EXPECT_FALSE(t.findKey({ QStringLiteral("030405") }));
}

// User text that means something in SQL or LIKE is found exactly as typed and nothing else.
TEST_P(EngineTest, AwkwardTextIsFoundAsTyped)
{
    // Each entry can be misread by a layer below. There are a quote, LIKE wildcards (% and _),
    // Ö-letters, backslashes, an embedded NUL (kept because the length 5 is given), double quotes
    // and text shaped like SQL statements.
    QStringList awkward = { QStringLiteral("O'Brien"), QStringLiteral("100%"), QStringLiteral("a_b"),
        QStringLiteral("öö"), QStringLiteral("C:\\dir\\"), QString::fromUtf16(u"nul\u0000x", 5),
        QStringLiteral("\"quoted\""), QStringLiteral("x'); DROP TABLE Patient; --") };
    // For postgres the NUL entry is taken out of the list by takeAt, so the list is one shorter
    // and later entries move down one place before the rows are added.
    if (GetParam() == "postgres") {
        // The server keeps no NUL in text: refused with a clear message, nothing stored.
        Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
        QString err;
        ASSERT_TRUE(t.open() && t.append());
        t.setValue(QStringLiteral("punique"), 99);
        t.setValue(QStringLiteral("name"), awkward.takeAt(5));
        // The refused post must say why, in a message containing this word. cancel() then drops
        // the pending row, so nothing is left behind.
        EXPECT_FALSE(t.post(&err));
        EXPECT_TRUE(err.contains(QString::fromUtf8("núlltákn"))) << err.toStdString();
        t.cancel();
        EXPECT_EQ(t.recordCount(), 0);
    }
    // Entries are added in list order, so awkward[i] gets punique i + 1, which the checks below
    // rely on.
    int n = 1;
    for (const QString &s : awkward)
        addPatient(n++, s);
    // Decoys that a query would wrongly match if it cut text at the NUL, read _ or % as wildcards,
    // or matched a prefix: "nul", "axb" and "100".
    addPatient(n++, QStringLiteral("nul"));
    addPatient(n++, QStringLiteral("axb"));
    addPatient(n++, QStringLiteral("100"));
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    t.setIndexName(QStringLiteral("namex"));
    ASSERT_TRUE(t.open());
    for (int i = 0; i < awkward.size(); ++i) {
        SCOPED_TRACE(i);
        // Each entry is found four ways: index key, locate on the field, an equality filter and a
        // range with equal ends. Every way must find exactly one row.
        ASSERT_TRUE(t.findKey({ awkward[i] }));
        EXPECT_EQ(t.text(QStringLiteral("name")), awkward[i]);
        EXPECT_EQ(t.integer(QStringLiteral("punique")), i + 1);
        ASSERT_TRUE(t.locate(QStringLiteral("name"), awkward[i]));
        EXPECT_EQ(t.integer(QStringLiteral("punique")), i + 1);
        t.setFilter(Filter().where(QStringLiteral("name"), FilterOp::Eq, awkward[i]));
        t.setFiltered(true);
        EXPECT_EQ(t.recordCount(), 1);
        // The filter is still on while the range is set, so this count covers range and filter
        // together. Both narrow to the same single row.
        t.setRange({ awkward[i] }, { awkward[i] });
        EXPECT_EQ(t.recordCount(), 1);
        t.cancelRange();
        t.clearFilter();
    }
    EXPECT_EQ(t.recordCount(), awkward.size() + 3) << "nothing was dropped";
}

// The store keeps text without its trailing spaces; a key, range, filter or locate value with
// them finds the same records as without.
TEST_P(EngineTest, TrailingSpacesInKeyValuesFindTheRecord)
{
    // The second name begins with the first, so a spaced key read as a prefix would find two rows.
    // Each check below must find one.
    addPatient(1, QStringLiteral("Sigríður"), QStringLiteral("010203-2990"));
    addPatient(2, QStringLiteral("Sigríður Jóns"));
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    t.setIndexName(QStringLiteral("namex"));
    ASSERT_TRUE(t.open());
    const QString spaced = QStringLiteral("Sigríður   ");
    ASSERT_TRUE(t.findKey({ spaced }));
    EXPECT_EQ(t.integer(QStringLiteral("punique")), 1);
    ASSERT_TRUE(t.locate(QStringLiteral("id"), QStringLiteral("010203-2990 ")));
    EXPECT_EQ(t.integer(QStringLiteral("punique")), 1);
    // A range with equal spaced ends must give 1, not the 2 rows that share the prefix.
    t.setRange({ spaced }, { spaced });
    EXPECT_EQ(t.recordCount(), 1);
    t.cancelRange();
    t.setFilter(Filter().where(QStringLiteral("name"), FilterOp::Eq, spaced));
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 1);
    t.clearFilter();
    // The id search on idx carries two trailing spaces; it still has to reach the row stored
    // without them.
    t.setIndexName(QStringLiteral("idx"));
    ASSERT_TRUE(t.findKey({ QStringLiteral("010203-2990  ") }));
    EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("Sigríður"));
}

TEST_P(EngineTest, FiltersJoinTermsWithAnd)
{
    Store *s = session.store(QStringLiteral("VORP"));
    // Dags runs from 45001 to 45010 and Uniq is d % 3. The filter keeps d from 3 to 8 with d % 3
    // == 1, which is d = 4 and 7, texts "t4" and "t7".
    for (int d = 1; d <= 10; ++d)
        sql(*s, QStringLiteral("INSERT INTO dagbok (Dags, Slot, Uniq, Texti) VALUES (?, ?, ?, ?)"),
            { 45000 + d, d, d % 3, QStringLiteral("t%1").arg(d) });
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("dagbok.DB"));
    t.setFilter(Filter()
                    .where(QStringLiteral("Dags"), FilterOp::Ge, 45003)
                    .where(QStringLiteral("Dags"), FilterOp::Le, 45008)
                    .where(QStringLiteral("Uniq"), FilterOp::Eq, 1));
    // A filter set before open has no effect until setFiltered(true); until then the count is
    // every row.
    ASSERT_TRUE(t.open());
    EXPECT_EQ(t.recordCount(), 10) << "filter not on";
    t.setFiltered(true);
    QStringList got;
    for (t.first(); !t.eof(); t.next())
        got << t.text(QStringLiteral("Texti"));
    EXPECT_EQ(got, (QStringList { "t4", "t7" }));
    RecordedFaults faults;
    // The filter is replaced while filtering is on. A field the table lacks makes the count -1
    // with a message, and exactly one fault is recorded, so it cannot be taken for an empty
    // result.
    t.setFilter(Filter().where(QStringLiteral("nosuchfield"), FilterOp::Eq, 1));
    QString err;
    EXPECT_EQ(t.recordCount(&err), -1);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(faults.texts.size(), 1) << "a program fault, not an empty result";
}

TEST_P(EngineTest, AppendEditPostCancelDelete)
{
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    ASSERT_TRUE(t.open());
    QString err;
    ASSERT_TRUE(t.append(&err));
    t.setValue(QStringLiteral("punique"), 5);
    t.setValue(QStringLiteral("name"), QStringLiteral("Sigríður   "));
    // "31" is two characters in a one-character field. After post the row keeps "3", and the name
    // loses its trailing spaces.
    t.setValue(QStringLiteral("type"), QStringLiteral("31")); // wider than Text(1)
    ASSERT_TRUE(t.post(&err)) << err.toStdString();
    EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("Sigríður")) << "trailing spaces are not kept";
    EXPECT_EQ(t.text(QStringLiteral("type")), QStringLiteral("3"));
    EXPECT_EQ(t.integer(QStringLiteral("punique")), 5);

    ASSERT_TRUE(t.edit(&err));
    t.setValue(QStringLiteral("name"), QStringLiteral("Sigga"));
    // cancel() ends the edit and puts back the values the row had before the edit began.
    t.cancel();
    EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("Sigríður"));

    ASSERT_TRUE(t.edit(&err));
    t.setValue(QStringLiteral("name"), QStringLiteral("Sigga"));
    ASSERT_TRUE(t.post(&err));
    // Closing and reopening reads the row from the store again, so the new name is shown to have
    // been written, not just kept in the cursor.
    t.close();
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.findKey({ 5 }));
    EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("Sigga"));

    // a duplicate primary key is refused
    ASSERT_TRUE(t.append(&err));
    t.setValue(QStringLiteral("punique"), 5);
    // After the refused post the table is still appending; cancel() leaves that state before the
    // next search.
    EXPECT_FALSE(t.post(&err));
    EXPECT_FALSE(err.isEmpty());
    t.cancel();

    ASSERT_TRUE(t.findKey({ 5 }));
    ASSERT_TRUE(t.deleteRecord(&err)) << err.toStdString();
    EXPECT_EQ(t.recordCount(), 0);

    t.close();
    // Read-only is set while the table is closed and takes effect on the next open. Any later
    // append fails with a message.
    t.setReadOnly(true);
    ASSERT_TRUE(t.open());
    EXPECT_FALSE(t.append(&err));
    EXPECT_FALSE(err.isEmpty());
}

// A short read list makes walks cheap but never changes what a caller sees or writes: fields
// outside it are fetched on demand, and an edit reads and keeps the whole record.
TEST_P(EngineTest, ReadListLeavesEveryFieldReadableAndEditsWhole)
{
    Store *s = session.store(QStringLiteral("VORP"));
    // Every row has name, address0, postcode and id set; the read list below names only name.
    for (int p = 1; p <= 5; ++p)
        sql(*s, QStringLiteral("INSERT INTO Patient (punique, name, address0, postcode, id) VALUES (?, ?, ?, ?, ?)"),
            { p, QStringLiteral("Nafn %1").arg(p), QStringLiteral("Gata %1").arg(p), QStringLiteral("10%1").arg(p),
                QStringLiteral("01010%1-0000").arg(p) });
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    t.setFieldsToRead({ QStringLiteral("name") });
    t.setIndexName(QStringLiteral("namex"));
    // Pages of 2 in namex order, so each new page is fetched by name and key, with address0 and
    // postcode left out of the list.
    t.setPageSizes(2, 2); // the walk crosses pages keyed on fields the list leaves out
    ASSERT_TRUE(t.open());
    // A new list while open is ignored, and fieldsToRead() still reports the list given before
    // open.
    t.setFieldsToRead({}); // ignored while open
    EXPECT_EQ(t.fieldsToRead(), QStringList { QStringLiteral("name") });
    int p = 0;
    for (t.first(); !t.eof(); t.next()) {
        ++p;
        SCOPED_TRACE(p);
        EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("Nafn %1").arg(p));
        EXPECT_EQ(t.integer(QStringLiteral("punique")), p) << "key fields always come";
        // address0 and postcode lie outside the list, yet they read their stored values.
        EXPECT_EQ(t.text(QStringLiteral("address0")), QStringLiteral("Gata %1").arg(p)) << "fetched on demand";
        EXPECT_FALSE(t.isNull(QStringLiteral("postcode")));
    }
    EXPECT_EQ(p, 5);
    // Another order while open: its fields come along, and the walk pages on them.
    ASSERT_TRUE(t.setIndexName(QStringLiteral("idx")));
    QStringList ids;
    for (t.last(); !t.bof(); t.prior())
        ids.prepend(t.text(QStringLiteral("id")));
    EXPECT_EQ(ids, (QStringList { "010101-0000", "010102-0000", "010103-0000", "010104-0000", "010105-0000" }));
    ASSERT_TRUE(t.setIndexName(QStringLiteral("namex")));

    // Someone else changes a field outside the list; an edit works on the record as stored.
    sql(*s, QStringLiteral("UPDATE Patient SET postcode = '999' WHERE punique = 3"));
    ASSERT_TRUE(t.findKey({ QStringLiteral("Nafn 3") }));
    QString err;
    ASSERT_TRUE(t.edit(&err)) << err.toStdString();
    // edit() reads the whole row afresh, so the change made outside shows, and the post below
    // writes back a full row, not just the listed fields.
    EXPECT_EQ(t.text(QStringLiteral("postcode")), QStringLiteral("999"));
    t.setValue(QStringLiteral("address1"), QStringLiteral("Efri hæð"));
    ASSERT_TRUE(t.post(&err)) << err.toStdString();
    EXPECT_EQ(t.text(QStringLiteral("address0")), QStringLiteral("Gata 3"));
    EXPECT_EQ(t.text(QStringLiteral("address1")), QStringLiteral("Efri hæð"));

    // A second table with no read list checks every field as stored: the fields set at insert, the
    // outside change and the new address1.
    Table whole(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    ASSERT_TRUE(whole.open());
    ASSERT_TRUE(whole.findKey({ 3 }));
    EXPECT_EQ(whole.text(QStringLiteral("name")), QStringLiteral("Nafn 3"));
    EXPECT_EQ(whole.text(QStringLiteral("address0")), QStringLiteral("Gata 3"));
    EXPECT_EQ(whole.text(QStringLiteral("address1")), QStringLiteral("Efri hæð"));
    EXPECT_EQ(whole.text(QStringLiteral("postcode")), QStringLiteral("999"));
    EXPECT_EQ(whole.text(QStringLiteral("id")), QStringLiteral("010103-0000"));
}

TEST_P(EngineTest, DeleteWhileScanningKeepsTheWalk)
{
    for (int i = 1; i <= 7; ++i)
        addPatient(i, QStringLiteral("P%1").arg(i));
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    t.setPageSizes(2, 2);
    ASSERT_TRUE(t.open());
    // deleteRecord() leaves the cursor on the row that followed the deleted one, so the loop calls
    // next() only after keeping a row. Calling next() after a delete would skip every row that
    // follows an even one.
    for (t.first(); !t.eof();) {
        if (t.integer(QStringLiteral("punique")) % 2 == 0) {
            ASSERT_TRUE(t.deleteRecord());
        } else if (!t.next()) {
            break;
        }
    }
    QList<int> left;
    for (t.first(); !t.eof(); t.next())
        left << t.integer(QStringLiteral("punique"));
    EXPECT_EQ(left, (QList<int> { 1, 3, 5, 7 }));
}

// A read that fails part way (another workstation holds the table past the time-out) is never
// the end of the data or "no record": the walk ends, failed() says so with the engine's message,
// and every search says it could not read. When the hold ends, the same reads work again.
TEST_P(EngineTest, ReadThatFailsPartWayIsNeverTheEndOrNoRecord)
{
    for (int i = 1; i <= 7; ++i)
        addPatient(i, QStringLiteral("P%1").arg(i));
    // With a short busy time-out, reads give up soon after the table is held rather than waiting.
    session.store(QStringLiteral("VORP"))->setBusyTimeout(100);
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    t.setPageSizes(2, 2);
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.first());
    // With pages of 2, rows 1 and 2 are already loaded before the table is held, so this move
    // needs no read.
    ASSERT_TRUE(t.next()) << "the second record comes with the first page";
    // Held from here on; holder.reset() below releases it.
    auto holder = holdTable(store->dataLocation(), QStringLiteral("Patient.DB"));
    int steps = 0;
    // The cap of 20 ends the loop even if eof never comes.
    for (; !t.eof() && steps < 20; ++steps)
        t.next();
    // One next() asks for the page after row 2, the read fails, and the walk stops at once with
    // both eof and bof set.
    EXPECT_EQ(steps, 1) << "the walk ends at the page it cannot read";
    EXPECT_TRUE(t.failed());
    EXPECT_TRUE(t.bof());
    EXPECT_TRUE(t.lastError().contains(QString::fromUtf8("læst"))) << t.lastError().toStdString();
    EXPECT_FALSE(t.prior()) << "failed() stays for the rest of the walk";
    EXPECT_TRUE(t.failed());

    QString err;
    // first() and last() fail too and keep failed() set, so a caller must check failed() to tell
    // this from an empty table.
    EXPECT_FALSE(t.first());
    EXPECT_TRUE(t.failed());
    EXPECT_TRUE(t.eof());
    EXPECT_FALSE(t.last());
    EXPECT_TRUE(t.failed());
    // Each search fails with a message, never a plain "not found".
    EXPECT_FALSE(t.findKey({ 3 }, &err));
    EXPECT_TRUE(t.failed());
    EXPECT_FALSE(err.isEmpty());
    err.clear();
    EXPECT_FALSE(t.findNearest({ 3 }, &err));
    EXPECT_FALSE(err.isEmpty());
    err.clear();
    EXPECT_FALSE(t.locate(QStringLiteral("name"), QStringLiteral("P3"), &err));
    EXPECT_FALSE(err.isEmpty());
    err.clear();
    EXPECT_EQ(t.recordCount(&err), -1);
    EXPECT_FALSE(err.isEmpty());
    QList<QVariantList> rows;
    Store *s = session.store(QStringLiteral("VORP"));
    // The same hold blocks raw SQL through the store, which returns no rows.
    EXPECT_FALSE(s->exec(QStringLiteral("SELECT punique FROM Patient"), {}, &err, &rows));
    EXPECT_TRUE(rows.isEmpty());

    holder.reset();
    // Key 99 has no row. After the hold ends this is a plain miss, and it clears failed().
    EXPECT_FALSE(t.findKey({ 99 }, &err)) << "not there";
    EXPECT_FALSE(t.failed()) << "and that is not a failure";
    ASSERT_TRUE(t.findKey({ 3 }));
    EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("P3"));
    int seen = 0;
    // All 7 rows come back in a full walk, so the earlier failure left no lasting mark.
    for (t.first(); !t.eof(); t.next())
        ++seen;
    EXPECT_EQ(seen, 7);
    EXPECT_FALSE(t.failed());
}

TEST_P(EngineTest, AutoIncRisesAndIsNeverReused)
{
    // Ref is filled in by post(); the test never sets it.
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("gironum.DB"));
    ASSERT_TRUE(t.open());
    QList<int> refs;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t.append());
        t.setValue(QStringLiteral("Uniq"), 7);
        ASSERT_TRUE(t.post());
        refs << t.integer(QStringLiteral("Ref"));
    }
    EXPECT_EQ(refs, (QList<int> { 1, 2, 3 }));
    // Deleting the row with Ref 3, the highest given so far, must not make 3 free again; the next
    // post gets 4.
    ASSERT_TRUE(t.last());
    ASSERT_TRUE(t.deleteRecord());
    ASSERT_TRUE(t.append());
    ASSERT_TRUE(t.post());
    EXPECT_EQ(t.integer(QStringLiteral("Ref")), 4);
}

TEST_P(EngineTest, MemoAndBlobFields)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.bin")), out = dir.filePath(QStringLiteral("out.bin"));
    QByteArray payload;
    // 300000 bytes, each the low eight bits of i*7, so every byte value occurs and the blob is far
    // larger than a text field.
    for (int i = 0; i < 300000; ++i)
        payload.append(char(i * 7));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(payload);
    }
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("FylgiSkj.DB"));
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.append());
    t.setValue(QStringLiteral("Uniq"), 3);
    QString err;
    ASSERT_TRUE(t.loadBlobFromFile(QStringLiteral("Blob"), in, &err)) << err.toStdString();
    // 5000 copies of þ and then a CR LF line break, so the memo must keep its length, a letter
    // outside ASCII and line breaks.
    const QString longText = QString(5000, QChar(u'þ')) + QStringLiteral("\r\nlok");
    t.setValue(QStringLiteral("Skyring"), longText);
    ASSERT_TRUE(t.post(&err)) << err.toStdString();
    // The bookmark is taken after post and used after the table is closed and reopened, so it has
    // to outlast the open table.
    const Bookmark mark = t.bookmark();
    t.close();
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.gotoBookmark(mark));
    EXPECT_EQ(t.text(QStringLiteral("Skyring")), longText);
    ASSERT_TRUE(t.saveBlobToFile(QStringLiteral("Blob"), out, &err));
    QFile f(out);
    {
        // No record: nothing written, and said so.
        Table none(&session, QStringLiteral("VORP"), QStringLiteral("FylgiSkj.DB"));
        // Range and index are both set before open, in either order. No row has Uniq 999, so the
        // table opens empty.
        none.setRange({ 999 }, { 999 });
        none.setIndexName(QStringLiteral("uniqx"));
        ASSERT_TRUE(none.open());
        const QString nothing = dir.filePath(QStringLiteral("nothing.bin"));
        err.clear();
        // With no current row the save fails with a message and does not create the target file.
        EXPECT_FALSE(none.saveBlobToFile(QStringLiteral("Blob"), nothing, &err));
        EXPECT_FALSE(err.isEmpty());
        EXPECT_FALSE(QFile::exists(nothing));
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), payload);
    // editing another field keeps the blob
    ASSERT_TRUE(t.edit());
    t.setValue(QStringLiteral("Lys"), QStringLiteral("mynd"));
    ASSERT_TRUE(t.post());
    t.close();
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.gotoBookmark(mark));
    EXPECT_EQ(t.bytes(QStringLiteral("Blob")), payload);
}

TEST_P(EngineTest, BookmarksOnThePatientTable)
{
    for (int i = 1; i <= 5; ++i)
        addPatient(i, QStringLiteral("P%1").arg(i));
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    ASSERT_TRUE(t.open());
    // The bookmark is taken on row 4 and used after the cursor has moved to first(). next() after
    // the jump gives 5, so the cursor really sits on row 4 in the order.
    ASSERT_TRUE(t.findKey({ 4 }));
    const Bookmark b = t.bookmark();
    ASSERT_TRUE(b.isValid());
    t.first();
    ASSERT_TRUE(t.gotoBookmark(b));
    EXPECT_EQ(t.integer(QStringLiteral("punique")), 4);
    EXPECT_TRUE(t.next());
    EXPECT_EQ(t.integer(QStringLiteral("punique")), 5);
    ASSERT_TRUE(t.gotoBookmark(b));
    ASSERT_TRUE(t.deleteRecord());
    // The row has been deleted, so the jump fails rather than landing on a neighbouring row.
    EXPECT_FALSE(t.gotoBookmark(b)) << "a bookmark of a deleted record leads nowhere";
}

TEST_P(EngineTest, EmptyTable)
{
    for (int i = 1; i <= 5; ++i)
        addPatient(i, QStringLiteral("P%1").arg(i));
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    ASSERT_TRUE(t.open());
    // emptyTable() removes every row while the table stays open, and the cursor is at eof
    // afterwards.
    ASSERT_TRUE(t.emptyTable());
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_TRUE(t.eof());
}

TEST_P(EngineTest, MetadataGivesFieldsIndexesAndLanguage)
{
    // metadata() is called without open(); it reads fields and indexes on its own.
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    TableMeta m;
    QString err;
    ASSERT_TRUE(t.metadata(&m, &err)) << err.toStdString();
    // The field count must match the schema that findTable() gives for the same file.
    ASSERT_EQ(m.fields.size(), findTable(QStringLiteral("Patient.DB"))->fields.size());
    EXPECT_EQ(m.fields[0].name, QStringLiteral("name"));
    EXPECT_EQ(m.fields[0].type, FieldType::Text);
    EXPECT_EQ(m.fields[0].width, 36);
    // Field lookup ignores case: the same field is asked for in upper and lower case.
    ASSERT_TRUE(m.field(QStringLiteral("TOOTH_STRUKT51")));
    EXPECT_EQ(m.field(QStringLiteral("tooth_strukt51"))->type, FieldType::Bytes);
    EXPECT_EQ(m.field(QStringLiteral("tooth_strukt51"))->width, 11);
    EXPECT_EQ(m.field(QStringLiteral("kost"))->type, FieldType::Float);
    EXPECT_EQ(m.field(QStringLiteral("rec_duration"))->type, FieldType::Short);
    EXPECT_EQ(m.language, QStringLiteral("iceland"));
    // The primary index is looked up by an empty name, and its options must come out as the
    // letters "PU".
    ASSERT_TRUE(m.index(QString()));
    EXPECT_EQ(indexOptionLetters(m.index(QString())->options), QStringLiteral("PU"));
    ASSERT_TRUE(m.index(QStringLiteral("namex")));
    EXPECT_EQ(m.index(QStringLiteral("namex"))->fields, QStringList { QStringLiteral("name") });

    Table leit(&session, QStringLiteral("VORP"), QStringLiteral("Leit.DB"));
    ASSERT_TRUE(leit.metadata(&m, &err));
    // The Name index of Leit has the "C" option; CaseInsensitiveNameIndex below relies on this
    // index.
    EXPECT_EQ(indexOptionLetters(m.index(QStringLiteral("Name"))->options), QStringLiteral("C"));
    Table fylgi(&session, QStringLiteral("VORP"), QStringLiteral("FylgiSkj.DB"));
    ASSERT_TRUE(fylgi.metadata(&m, &err));
    EXPECT_EQ(m.field(QStringLiteral("Ser"))->type, FieldType::AutoInc);
    EXPECT_EQ(m.field(QStringLiteral("Blob"))->type, FieldType::Blob);
    EXPECT_EQ(m.field(QStringLiteral("Skyring"))->type, FieldType::Memo);
}

TEST_P(EngineTest, CaseInsensitiveNameIndex)
{
    Store *s = session.store(QStringLiteral("VORP"));
    // Three names differ only in case from "jón" or extend it; "Ari" and "ásta" sort outside the
    // range.
    for (const char *n : { "jón", "Jóna", "JÓN", "Ari", "ásta" })
        sql(*s, QStringLiteral("INSERT INTO Leit (Name, Uniq) VALUES (?, 1)"), { QString::fromUtf8(n) });
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Leit.DB"));
    t.setIndexName(QStringLiteral("Name"));
    // Bounds typed in upper case must still match rows in any case, so the count is 3 (jón, Jóna,
    // JÓN).
    t.setRange({ QStringLiteral("JÓN") }, { QStringLiteral("JÓNÖÖ") });
    ASSERT_TRUE(t.open());
    EXPECT_EQ(t.recordCount(), 3);
    ASSERT_TRUE(t.findKey({ QStringLiteral("jón") }));
    // Two rows match "jón" in case-insensitive order, and either may be found, so the test
    // compares lower case only.
    EXPECT_EQ(t.text(QStringLiteral("Name")).toLower(), QStringLiteral("jón"));
}

// Computed fields of the card lines.
TEST_P(EngineTest, CardLineComputedFields)
{
    Store *s = session.store(QStringLiteral("VORP"));
    // The first row packs the tooth number into flags from bit 16 and the surfaces from bit 24;
    // tooth reads "5" and fletir reads "MO".
    const int tooth = 5, surfaces = 0x3;
    sql(*s, QStringLiteral("INSERT INTO rec (punique, num, flags, rsum, flagsb) VALUES (1, 1, ?, 4500, NULL)"),
        { (surfaces << 24) | (tooth << 16) });
    sql(*s, QStringLiteral("INSERT INTO rec (punique, num, flags, rsum, flagsb) VALUES (1, 2, ?, 3000, ?)"),
        { 0x300, QByteArray::fromHex("03000F0000000000") });
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("rec.db"));
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.findKey({ 1, 1 }));
    EXPECT_EQ(t.value(QStringLiteral("marg")).toInt(), 0);
    EXPECT_EQ(t.value(QStringLiteral("TRalagpr")).toInt(), 0);
    EXPECT_EQ(t.value(QStringLiteral("kostn")).toInt(), 4500);
    EXPECT_TRUE(t.value(QStringLiteral("greitt")).isNull());
    EXPECT_EQ(t.text(QStringLiteral("tooth")), QStringLiteral("5"));
    EXPECT_EQ(t.text(QStringLiteral("fletir")), QStringLiteral("MO"));
    ASSERT_TRUE(t.findKey({ 1, 2 }));
    EXPECT_EQ(t.value(QStringLiteral("marg")).toInt(), 3);
    EXPECT_EQ(t.value(QStringLiteral("TRalagpr")).toInt(), 15);
    EXPECT_EQ(t.value(QStringLiteral("greitt")).toInt(), 3000);
    EXPECT_TRUE(t.value(QStringLiteral("kostn")).isNull());
    EXPECT_TRUE(t.text(QStringLiteral("tooth")).isEmpty());
    EXPECT_TRUE(t.text(QStringLiteral("fletir")).isEmpty());
    // The hook changes how tooth is shown, so the same row now reads "T5".
    setToothTextHook([](int v) { return QStringLiteral("T%1").arg(v); });
    ASSERT_TRUE(t.findKey({ 1, 1 }));
    EXPECT_EQ(t.text(QStringLiteral("tooth")), QStringLiteral("T5"));
    // The hook is set back to nullptr so that it does not outlast this test.
    setToothTextHook(nullptr);

    Table a(&session, QStringLiteral("VORP"), QStringLiteral("AETLUN.DB"));
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(a.append());
    // alls is V times Fj: 1200 * 3 = 3600, read after post without setting it.
    a.setValue(QStringLiteral("V"), 1200);
    a.setValue(QStringLiteral("Fj"), 3);
    ASSERT_TRUE(a.post());
    EXPECT_EQ(a.integer(QStringLiteral("alls")), 3600);
}

// Two workstations edit the same record: the second post is refused, nothing is lost silently.
TEST_P(EngineTest, ConcurrentEditIsNeverLostSilently)
{
    addPatient(1, QStringLiteral("Upphaflegt"));
    // A second Session stands for another workstation, with its own alias on the same data
    // location.
    Session other;
    QString err;
    ASSERT_TRUE(other.defineAlias(QStringLiteral("VORP"), store->dataLocation(), Folder::Data, &err));
    Table a(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    Table b(&other, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(b.open());
    ASSERT_TRUE(a.findKey({ 1 }));
    ASSERT_TRUE(b.findKey({ 1 }));
    ASSERT_TRUE(a.edit());
    // Postgres refuses the second edit as soon as it starts. The other backends let both edits
    // begin and refuse the later post, which has to return kChangedByOther.
    if (GetParam() == "postgres") {
        // The server holds the record for A until A posts: B is told at once.
        EXPECT_FALSE(b.edit(&err));
        EXPECT_EQ(err, QString::fromUtf8(kRecordHeldByOther));
        a.setValue(QStringLiteral("name"), QStringLiteral("Frá A"));
        ASSERT_TRUE(a.post(&err)) << err.toStdString();
    } else {
        ASSERT_TRUE(b.edit());
        a.setValue(QStringLiteral("name"), QStringLiteral("Frá A"));
        b.setValue(QStringLiteral("hphone"), QStringLiteral("5551234"));
        ASSERT_TRUE(a.post(&err)) << err.toStdString();
        // A posted first, so B's post is refused even though B changed another field. cancel()
        // drops B's pending values.
        EXPECT_FALSE(b.post(&err));
        EXPECT_EQ(err, QString::fromUtf8(kChangedByOther));
        b.cancel();
    }
    // B fetches again and repeats: both changes are there.
    ASSERT_TRUE(b.edit());
    EXPECT_EQ(b.text(QStringLiteral("name")), QStringLiteral("Frá A"));
    b.setValue(QStringLiteral("hphone"), QStringLiteral("5551234"));
    ASSERT_TRUE(b.post(&err));
    // Reopening reads both changes from the store, not from A's cursor.
    a.close();
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(a.findKey({ 1 }));
    EXPECT_EQ(a.text(QStringLiteral("name")), QStringLiteral("Frá A"));
    EXPECT_EQ(a.text(QStringLiteral("hphone")), QStringLiteral("5551234"));
}

TEST_P(EngineTest, UnitOfWorkIsAllOrNothing)
{
    Store *s = session.store(QStringLiteral("VORP"));
    QString err;
    // The unit holds the tables that addPatient writes. rollback() must undo both rows it added.
    ASSERT_EQ(s->begin(true, &err), Store::BeginResult::Ok);
    addPatient(1, QStringLiteral("A"));
    addPatient(2, QStringLiteral("B"));
    s->rollback();
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    ASSERT_TRUE(t.open());
    EXPECT_EQ(t.recordCount(), 0);
    t.close();
    ASSERT_EQ(s->begin(true, &err), Store::BeginResult::Ok);
    addPatient(1, QStringLiteral("A"));
    // another workstation cannot start a unit meanwhile, and is told why
    auto second = store->openData(&err);
    ASSERT_TRUE(second);
    second->setBusyTimeout(50);
    EXPECT_EQ(second->begin(true, &err), Store::BeginResult::HeldByOther);
    ASSERT_TRUE(s->commit(&err));
    // Once the first unit is committed the second connection can begin. Its unit is rolled back at
    // once, since it was only a probe.
    EXPECT_EQ(second->begin(true, &err), Store::BeginResult::Ok);
    second->rollback();
    ASSERT_TRUE(t.open());
    // Only the row added in the committed unit is there.
    EXPECT_EQ(t.recordCount(), 1);
}

// A read gives each field in its own type straight from the statement: whole numbers, reals,
// logicals, Icelandic text, raw bytes; a field never set reads as empty, and a read list and the
// whole record give the same values.
TEST_P(EngineTest, ReadsEveryFieldInItsOwnType)
{
    QString err;
    Table p(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    ASSERT_TRUE(p.open(&err)) << err.toStdString();
    ASSERT_TRUE(p.append(&err));
    p.setValue(QStringLiteral("punique"), 7);
    p.setValue(QStringLiteral("name"), QStringLiteral("Þórður Ævarsson Öðlingur"));
    p.setValue(QStringLiteral("kost"), 1234.5);
    // A negative value for a Short field checks that the sign survives the round trip.
    p.setValue(QStringLiteral("rec_duration"), -3);
    p.setValue(QStringLiteral("gender"), QByteArray("\x02", 1));
    ASSERT_TRUE(p.post(&err)) << err.toStdString();
    p.close();
    Table r(&session, QStringLiteral("VORP"), QStringLiteral("rec.db"));
    ASSERT_TRUE(r.open(&err)) << err.toStdString();
    ASSERT_TRUE(r.append(&err));
    r.setValue(QStringLiteral("punique"), 7);
    r.setValue(QStringLiteral("num"), 1);
    // The largest 32-bit int, so that the round trip through the store has to keep its full width.
    r.setValue(QStringLiteral("rsum"), 2147483647);
    // The bytes include zeros and bytes above 0x7F, so they must be stored as raw bytes, not as
    // text.
    r.setValue(QStringLiteral("flagsb"), QByteArray("\x00\xFF\x01\x80\0\0\0\x7F", 8));
    r.setValue(QStringLiteral("marked"), true);
    ASSERT_TRUE(r.post(&err)) << err.toStdString();
    r.close();

    // The same checks run with no read list and then with one, which must give each field the same
    // type and value.
    for (const bool readList : { false, true }) {
        SCOPED_TRACE(readList ? "read list" : "whole record");
        Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
        if (readList)
            t.setFieldsToRead({ QStringLiteral("name"), QStringLiteral("kost"), QStringLiteral("rec_duration"),
                QStringLiteral("gender"), QStringLiteral("address0"), QStringLiteral("last_date") });
        ASSERT_TRUE(t.open(&err)) << err.toStdString();
        ASSERT_TRUE(t.findKey({ 7 }));
        EXPECT_EQ(t.value(QStringLiteral("name")).typeId(), QMetaType::QString);
        EXPECT_EQ(t.text(QStringLiteral("name")), QStringLiteral("Þórður Ævarsson Öðlingur"));
        EXPECT_EQ(t.value(QStringLiteral("kost")).typeId(), QMetaType::Double);
        EXPECT_DOUBLE_EQ(t.number(QStringLiteral("kost")), 1234.5);
        EXPECT_EQ(t.value(QStringLiteral("rec_duration")).typeId(), QMetaType::Int);
        EXPECT_EQ(t.integer(QStringLiteral("rec_duration")), -3);
        EXPECT_EQ(t.bytes(QStringLiteral("gender")), QByteArray("\x02", 1));
        EXPECT_TRUE(t.isNull(QStringLiteral("address0")));
        EXPECT_EQ(t.text(QStringLiteral("address0")), QString());
        EXPECT_EQ(t.integer(QStringLiteral("last_date")), 0);
        EXPECT_FALSE(t.failed());
    }
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("rec.db"));
    ASSERT_TRUE(t.open(&err)) << err.toStdString();
    ASSERT_TRUE(t.findKey({ 7, 1 }));
    EXPECT_EQ(t.integer(QStringLiteral("rsum")), 2147483647);
    EXPECT_EQ(t.value(QStringLiteral("marked")).typeId(), QMetaType::Bool);
    EXPECT_TRUE(t.logical(QStringLiteral("marked")));
    // TR is never set, and a logical that was never set reads as false.
    EXPECT_FALSE(t.logical(QStringLiteral("TR")));
    EXPECT_EQ(t.bytes(QStringLiteral("flagsb")), QByteArray("\x00\xFF\x01\x80\0\0\0\x7F", 8));
}

// A field asked for by a name in any storage, freed and made anew between the asks (so that a new
// name may sit where an old one was), or in another case, reads its own value.
TEST_P(EngineTest, FieldsAskedByAnyNameReadTheirOwnValue)
{
    addPatient(1, QStringLiteral("Anna"), QStringLiteral("0101302989"));
    Table t(&session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.first());
    const QString name = QStringLiteral("name");
    // Each round builds new temporary name strings that are freed after the call. Their storage
    // can be used again by the next name asked, and each must still read its own field. "NAME"
    // checks upper case.
    for (int round = 0; round < 50; ++round) {
        EXPECT_EQ(t.text(QString::fromLatin1("name")), QStringLiteral("Anna"));
        EXPECT_EQ(t.text(QString::fromLatin1("id")), QStringLiteral("0101302989"));
        EXPECT_EQ(t.integer(QString::fromLatin1("punique")), 1);
        EXPECT_EQ(t.text(QString::fromLatin1("NAME")), QStringLiteral("Anna"));
        EXPECT_EQ(t.text(name), QStringLiteral("Anna"));
    }
}

// Each backend name becomes the test-name suffix, so a failure shows which backend it came from.
INSTANTIATE_TEST_SUITE_P(Backends, EngineTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
