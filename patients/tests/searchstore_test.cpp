// The search on both store engines: what it finds whatever the case of the text typed, what it
// does with characters that cannot be seen, and a store that cannot be read, which is an error
// and never "not found".
#include "datastore/tests/pg_testdb.h"
#include "datastore/tests/storehold.h"
#include "patients/nameindex.h"
#include "patients/search.h"
#include "patients/unitofwork.h"
#include "testsupport/fakes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {

// SQLite always, PostgreSQL only when a test server answers, so a machine without a server still
// runs every test once.
std::vector<std::string> backends()
{
    if (pgServerAvailable())
        return { "sqlite", "postgres" };
    return { "sqlite" };
}

// Each test runs once per engine name from backends(); SetUp makes a new store in a temporary
// folder, or in a test database for postgres, and opens the data module the helpers use.
class SearchStoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
        QDir(m_dir.path()).mkpath(QStringLiteral("local"));
        m_config.dataDir = m_dir.filePath(QStringLiteral("data"));
        m_config.localDir = m_dir.filePath(QStringLiteral("local"));
        // A short busy wait keeps the searches against a held table from waiting long before they
        // fail.
        m_config.busyWaitMs = 100;
        if (GetParam() == "postgres") {
            m_server = std::make_unique<PgTestDatabase>();
            ASSERT_TRUE(m_server->ok()) << m_server->error().toStdString();
            // On PostgreSQL the data location is the server's URL instead of the folder, so
            // createNewStore and openDataModule reach the test database.
            m_config.dataDir = m_server->url();
        }
        QString error;
        ASSERT_TRUE(createNewStore(m_config, &error)) << error.toStdString();
        m_data = openDataModule(m_config, &error);
        ASSERT_TRUE(m_data) << error.toStdString();
    }
    void TearDown() override
    {
        // The program-wide data module is cleared before m_data is freed, so no global pointer
        // outlives it.
        setDataModule(nullptr);
        m_data.reset();
    }

    // Adds one patient within a single unit of work: takes the next number, appends the row with
    // number, name and kennitala, updates the name index and commits, returning the number.
    int addPatient(const QString &name, const QString &kennitala = QString())
    {
        UnitOfWork unit(*m_data);
        EXPECT_TRUE(unit.locked());
        const int n = m_data->Next_patient_number();
        auto t = patientsTable(*m_data, QStringLiteral("Patient.DB"));
        QString error;
        EXPECT_TRUE(t->open(&error) && t->append(&error)) << error.toStdString();
        EXPECT_TRUE(t->setValue(QStringLiteral("punique"), n, &error)
            && t->setValue(QStringLiteral("name"), name, &error) && t->setValue(QStringLiteral("id"), kennitala, &error)
            && t->post(&error))
            << error.toStdString();
        t->close();
        // A negative return is a failure; the index is updated inside the same unit as the row.
        EXPECT_GE(Update_flex_in_unit(*m_data, name, n, &error), 0) << error.toStdString();
        EXPECT_TRUE(unit.commit());
        return n;
    }

    // Runs a search as the search page does; flex chooses the flexible name search, and the
    // outcome carries the action, the rows, the count and any error.
    SaekjaOutcome search(const QString &text, int field, bool flex = false)
    {
        PatientSearch s(*m_data);
        SaekjaInput in;
        in.text = text;
        in.field = field;
        SearchOptions o;
        o.flexSearch = flex;
        return s.SaekjaClick(in, o);
    }

    // Names in the order the search returned them, so tests can compare the order too.
    QStringList names(const SaekjaOutcome &out)
    {
        QStringList list;
        for (const PatientRow &r : out.result.rows)
            list << r.name;
        return list;
    }

    // Where the data store lies, for holdTable to lock Patient.DB as another workstation would.
    StoreLocation dataLocation() const { return storeLocationFor(m_config.dataDir, Folder::Data); }

    FakeClock m_clock;
    // Records every message shown, so tests check both the last prompt and that certain texts
    // never appeared.
    ScriptedPrompts m_prompts;
    QTemporaryDir m_dir;
    DataConfig m_config;
    std::unique_ptr<PgTestDatabase> m_server;
    std::unique_ptr<TDataForm> m_data;
};

// Another workstation holds the patient table past the time-out: every way of searching tells
// the user that the store could not be read, never that nobody was found.
TEST_P(SearchStoreTest, StoreThatCannotBeReadIsAnErrorNotNotFound)
{
    // Two patients named Anna, so each name search on a readable store finds 2.
    addPatient(QStringLiteral("Anna Jónsdóttir"), QStringLiteral("010130-2049"));
    addPatient(QStringLiteral("Anna Sif Pétursdóttir"));
    struct Case {
        const char *name;
        QString text;
        int field;
        bool flex;
    };
    const std::vector<Case> cases = {
        { "name", QStringLiteral("Anna"), FieldNafn, false },
        { "flexible name", QStringLiteral("Anna"), FieldNafn, true },
        { "number", QStringLiteral("1"), FieldNumer, false },
        { "kennitala", QStringLiteral("010130-2049"), FieldKennitala, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts.clear();
        // The hold lasts only for the search; resetting it before the checks lets the searches
        // after the loop read the table.
        auto holder = holdTable(dataLocation(), QStringLiteral("Patient.DB"));
        const SaekjaOutcome out = search(c.text, c.field, c.flex);
        holder.reset();
        EXPECT_EQ(out.action, SaekjaOutcome::Nothing);
        // A failed read sets an error text and returns no rows at all, not a partial list.
        EXPECT_FALSE(out.result.error.isEmpty());
        EXPECT_TRUE(out.result.rows.isEmpty()) << "no part of a list";
        ASSERT_FALSE(m_prompts.shown().empty());
        const ShownPrompt &shown = m_prompts.shown().back();
        EXPECT_EQ(shown.kind, QStringLiteral("error"));
        // The last prompt must be an error containing the word læst.
        EXPECT_TRUE(shown.text.contains(QString::fromUtf8("læst"))) << shown.text.toStdString();
        for (const char *notFound : { "Enginn sjúklingur fannst!", "Sjúklingur fannst ekki" })
            EXPECT_FALSE(m_prompts.texts().contains(QString::fromUtf8(notFound)));
        for (const QString &t : m_prompts.texts())
            EXPECT_FALSE(t.contains(QString::fromUtf8("Viltu stofna nýjan sjúkling")))
                << "no offer to make a new patient of a kennitala that could not be looked for";
    }
    // The same searches find them once the store can be read.
    EXPECT_EQ(search(QStringLiteral("Anna"), FieldNafn).result.count, 2);
    EXPECT_EQ(search(QStringLiteral("Anna"), FieldNafn, true).result.count, 2);
    // Number 1 opens one patient directly rather than showing a list.
    EXPECT_EQ(search(QStringLiteral("1"), FieldNumer).action, SaekjaOutcome::OpenOne);
}

// A name finds the same patients whatever the letter case it is typed in, also a whole name,
// on the search page and in the search window.
TEST_P(SearchStoreTest, NameInAnyLetterCaseFindsTheSamePatients)
{
    // Only the two names beginning with the whole typed name must be found; the other two share
    // just one of its words.
    for (const char *n :
        { "Ingibjörg Snorradóttir", "Ingibjörg Snorradóttir Hansen", "Ingibjörg Sveinsdóttir", "Inga Snorradóttir" })
        addPatient(QString::fromUtf8(n));
    const QStringList expected = { "Ingibjörg Snorradóttir", "Ingibjörg Snorradóttir Hansen" };
    for (const char *typed :
        { "Ingibjörg Snorradóttir", "INGIBJÖRG SNORRADÓTTIR", "ingibjörg snorradóttir", "iNGIBJÖRG sNORRADÓTTIR" }) {
        SCOPED_TRACE(typed);
        const SaekjaOutcome out = search(QString::fromUtf8(typed), FieldNafn);
        EXPECT_EQ(out.action, SaekjaOutcome::ShowList);
        EXPECT_EQ(names(out), expected);
        // The search window's query through BrowseCache must give the same two names, with rows
        // numbered from 1.
        SaekjaSInput in;
        in.text = QString::fromUtf8(typed);
        BrowseCache cache(*m_data);
        ASSERT_EQ(cache.start(saekjaSQuery(in)), 2);
        ASSERT_TRUE(cache.row(1) && cache.row(2));
        EXPECT_EQ((QStringList { cache.row(1)->name, cache.row(2)->name }), expected);
    }
}

// NUL and characters that cannot be seen are no part of a search text, the same on both
// engines; a text of nothing else is refused with a message.
TEST_P(SearchStoreTest, InvisibleCharactersAreNoPartOfTheSearch)
{
    addPatient(QStringLiteral("Jón Jónsson"));
    addPatient(QStringLiteral("Jóna Sif"));
    addPatient(QStringLiteral("Anna Jónsdóttir"));
    // Built from QChar(0) because a string literal would end at the NUL.
    const QString nul(QChar(0));
    const struct {
        QString typed, searched;
        int count;
    } found[] = {
        { QStringLiteral("Jón") + nul, QStringLiteral("Jón"), 2 },
        { QString::fromUtf16(u"\u200bJ\u00f3n\u200d"), QStringLiteral("Jón"), 2 },
        { QString::fromUtf16(u"J\u00f3n\u00a0J\u00f3nsson\ufeff"), QStringLiteral("Jón Jónsson"), 1 },
    };
    for (const auto &c : found) {
        SCOPED_TRACE(c.searched.toStdString());
        m_prompts.clear();
        const SaekjaOutcome out = search(c.typed, FieldNafn);
        EXPECT_EQ(out.boxText, c.searched);
        EXPECT_EQ(out.result.count, c.count);
        // No message is shown when visible characters remain.
        EXPECT_TRUE(m_prompts.texts().isEmpty()) << m_prompts.texts().join(QLatin1Char('|')).toStdString();
        SaekjaSInput in;
        in.text = c.typed;
        const BrowseQuery q = saekjaSQuery(in);
        // The window's query takes the same text without refusal and finds the same count.
        EXPECT_TRUE(q.refusal.isEmpty());
        BrowseCache cache(*m_data);
        EXPECT_EQ(cache.start(q), c.count);
    }
    // Texts of only NUL, zero-width characters, soft hyphens or spaces leave nothing to search
    // for; each stops with one message and no rows, so an empty text never lists every patient.
    for (const QString &typed : { nul, nul + nul, QString::fromUtf16(u"\u200b\u00ad"), nul + QStringLiteral(" ") }) {
        m_prompts.clear();
        const SaekjaOutcome out = search(typed, FieldNafn);
        EXPECT_EQ(out.action, SaekjaOutcome::Stopped);
        EXPECT_TRUE(out.result.rows.isEmpty()) << "never every patient";
        EXPECT_EQ(m_prompts.texts(), QStringList { QString::fromUtf8("Leitartextinn inniheldur engin sýnileg tákn.") });
        SaekjaSInput in;
        in.text = typed;
        // The window's query refuses with the same message the search page shows.
        EXPECT_EQ(saekjaSQuery(in).refusal, QString::fromUtf8("Leitartextinn inniheldur engin sýnileg tákn."));
    }
}

// Each instance is named by its engine, "sqlite" or "postgres".
INSTANTIATE_TEST_SUITE_P(Backends, SearchStoreTest, ::testing::ValuesIn(backends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
