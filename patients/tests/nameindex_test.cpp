// The name index: the variants of a name, Update_flex and the rebuild from the patient table.
#include "patientfixture.h"
#include "patients/nameindex.h"
#include "patients/unitofwork.h"

#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {

// Tests the name index kept in Leit.DB: the search variants nameVariants makes of a name, how
// Update_flex replaces one patient's entries, and how rebuildNameIndex remakes the whole table
// from the patient table. The helpers read back one patient's entries through the "Uniq" index
// over a one-number range and sort them. Sorting lets the tests compare sets rather than the order
// nameVariants returns. Patients added through the fixture already have their variants written, as
// the first Update_flex case checks. The rebuild cases spoil the index or stop midway, then check
// the rows, the row count and that both indexes exist.
QStringList entriesOf(TDataForm &data, int n)
{
    QStringList out;
    auto t = patientsTable(data, QStringLiteral("Leit.DB"));
    t->setIndexName(QStringLiteral("Uniq"));
    t->setRange({ n }, { n });
    EXPECT_TRUE(t->open());
    for (bool more = t->first(); more; more = t->next())
        out << t->text(QStringLiteral("Name"));
    t->close();
    out.sort();
    return out;
}

// Takes the list by value, so the caller's list keeps its own order.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

TEST(NameVariants, FollowTheWordsOfTheName)
{
    struct Case {
        const char *name;
        QStringList variants;
    };
    // Blanks before and after the name are dropped, but the blanks inside stay in the full-name
    // variant while the shorter variants are joined with single spaces; an empty name yields no
    // variant at all.
    const std::vector<Case> cases = {
        { "", {} },
        { "Jón", { "Jón" } },
        { "Jón Jónsson", { "Jón Jónsson", "Jónsson Jón" } },
        { "Anna K Jónsdóttir", { "Anna K Jónsdóttir", "Jónsdóttir Anna", "Anna Jónsdóttir", "K Jónsdóttir" } },
        { "Jón Páll Einar Jónsson",
            { "Jón Páll Einar Jónsson", "Jónsson Jón", "Jón P Jónsson", "Jón P. Jónsson", "Jón Jónsson",
                "Páll Einar Jónsson" } },
        { "  Guðrún   Ósk Þórsdóttir ",
            { "Guðrún   Ósk Þórsdóttir", "Þórsdóttir Guðrún", "Guðrún Ó Þórsdóttir", "Guðrún Ó. Þórsdóttir",
                "Guðrún Þórsdóttir", "Ósk Þórsdóttir" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(nameVariants(QString::fromUtf8(c.name)), c.variants) << c.name;
}

class NameIndexTest : public PatientStoreTest {
protected:
    // The rebuild writes without the name index's indexes and makes them again: both are there.
    void expectIndexes()
    {
        Table leit(data().dataStore(), QStringLiteral("Leit.DB"));
        TableMeta meta;
        QString err;
        ASSERT_TRUE(leit.metadata(&meta, &err)) << err.toStdString();
        EXPECT_TRUE(meta.index(QStringLiteral("Name")));
        EXPECT_TRUE(meta.index(QStringLiteral("Uniq")));
    }
};

TEST_F(NameIndexTest, UpdateFlexReplacesThePatientsEntriesOnly)
{
    const int a = addPatient(QStringLiteral("Jón Páll Jónsson"));
    const int b = addPatient(QStringLiteral("Anna Jónsdóttir"));
    EXPECT_EQ(entriesOf(data(), a), sorted(nameVariants(QStringLiteral("Jón Páll Jónsson"))));

    // A two-word name yields two variants, as the "Jón Jónsson" case above shows, and the call
    // returns that count; the six entries the three-word name had are gone.
    EXPECT_EQ(Update_flex(data(), QStringLiteral("Jón Pálsson"), a), 2);
    EXPECT_EQ(entriesOf(data(), a), sorted({ QStringLiteral("Jón Pálsson"), QStringLiteral("Pálsson Jón") }));
    EXPECT_EQ(entriesOf(data(), b), sorted({ QStringLiteral("Anna Jónsdóttir"), QStringLiteral("Jónsdóttir Anna") }));
    EXPECT_TRUE(m_prompts->shown().empty());
}

TEST_F(NameIndexTest, RebuildMakesTheIndexFromThePatientTable)
{
    const int a = addPatient(QStringLiteral("Jón Páll Jónsson"));
    const int b = addPatient(QStringLiteral("Sigríður Ýr Björnsdóttir"));
    // A stale index: entries of a patient that is gone and wrong entries of another.
    ASSERT_GE(Update_flex(data(), QStringLiteral("Gamalt Nafn"), 999), 0);
    ASSERT_GE(Update_flex(data(), QStringLiteral("Rangt Nafn"), a), 0);

    QString error;
    int reported = 0;
    // The callback gets the patients done and the total; returning true lets the rebuild go on.
    const int written = rebuildNameIndex(data(), &error, [&](int done, int total) {
        reported = done;
        EXPECT_EQ(total, 2);
        return true;
    });
    // Six variants for each of the two three-word names; the rows for 999 and the wrong rows for a
    // are not counted.
    ASSERT_EQ(written, 6 + 6) << error.toStdString();
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(entriesOf(data(), a), sorted(nameVariants(QStringLiteral("Jón Páll Jónsson"))));
    EXPECT_EQ(entriesOf(data(), b), sorted(nameVariants(QStringLiteral("Sigríður Ýr Björnsdóttir"))));
    EXPECT_TRUE(entriesOf(data(), 999).isEmpty());
    // Twelve rows in all shows that nothing of the stale index survived the rebuild.
    EXPECT_EQ(countRows(QStringLiteral("Leit.DB")), 12);
    expectIndexes();
}

TEST_F(NameIndexTest, StoppedRebuildChangesNothing)
{
    {
        // The 101 additions share one unit of work and are committed together before the rebuild
        // starts.
        UnitOfWork bulk(data());
        for (int i = 0; i < 101; ++i)
            addPatient(QStringLiteral("Sjúklingur %1 Prófsson").arg(i));
        ASSERT_TRUE(bulk.commit());
    }
    const int before = countRows(QStringLiteral("Leit.DB"));
    QString error;
    // A callback that returns false stops the rebuild, which then returns -1 and leaves the rows
    // of Leit.DB as they were.
    EXPECT_EQ(rebuildNameIndex(data(), &error, [](int, int) { return false; }), -1);
    EXPECT_EQ(countRows(QStringLiteral("Leit.DB")), before);
    expectIndexes();
}
