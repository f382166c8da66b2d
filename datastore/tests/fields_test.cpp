// The names of the catalogue as constants, and what a name the catalogue does not know does:
// a program fault (a failing test, the event log, a message), never an empty value.
#include "storefixture.h"

#include "datastore/fields.h"
#include "testsupport/fakes.h"

#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {

template <std::size_t N>
QStringList namesOf(const Name (&names)[N])
{
    QStringList out;
    for (const Name &n : names)
        out << n;
    return out;
}

// Every table's constants name its stored fields in the catalogue's order and spelling, and its
// table, computed fields and indexes exist there.
TEST(FieldNames, ConstantsAreTheCataloguesNames)
{
    struct Case {
        Name table;
        QStringList stored;
    };
    const std::vector<Case> cases = {
        { db::patient::table, namesOf(db::patient::all) },
        { db::puniq::table, namesOf(db::puniq::all) },
        { db::rec::table, namesOf(db::rec::all) },
        { db::fee::table, namesOf(db::fee::all) },
        { db::effect::table, namesOf(db::effect::all) },
        { db::texti::table, namesOf(db::texti::all) },
        { db::ltexti::table, namesOf(db::ltexti::all) },
        { db::aetlun::table, namesOf(db::aetlun::all) },
        { db::simar::table, namesOf(db::simar::all) },
        { db::dagbok::table, namesOf(db::dagbok::all) },
        { db::faerslur::table, namesOf(db::faerslur::all) },
        { db::gironum::table, namesOf(db::gironum::all) },
        { db::hold::table, namesOf(db::hold::all) },
        { db::fylgiskj::table, namesOf(db::fylgiskj::all) },
        { db::bidlisti::table, namesOf(db::bidlisti::all) },
        { db::lyf::table, namesOf(db::lyf::all) },
        { db::laesing::table, namesOf(db::laesing::all) },
        { db::leit::table, namesOf(db::leit::all) },
        { db::sms_send::table, namesOf(db::sms_send::all) },
        { db::diarystamp::table, namesOf(db::diarystamp::all) },
        { db::aldurbarna::table, namesOf(db::aldurbarna::all) },
        { db::barnataxti::table, namesOf(db::barnataxti::all) },
        { db::aldradir::table, namesOf(db::aldradir::all) },
        { db::pnum::table, namesOf(db::pnum::all) },
        { db::tjodskra::table, namesOf(db::tjodskra::all) },
        { db::girolist::table, namesOf(db::girolist::all) },
    };
    EXPECT_EQ(int(cases.size()), int(catalogue().size())) << "a namespace for every table";
    for (const Case &c : cases) {
        const QString table = c.table;
        SCOPED_TRACE(table.toStdString());
        const TableDef *def = findTable(table);
        ASSERT_TRUE(def);
        EXPECT_EQ(def->fileName, table);
        QStringList stored;
        for (const FieldDef &f : def->fields)
            if (!f.name.startsWith(QLatin1String("tooth_strukt")))
                stored << f.name;
        EXPECT_EQ(c.stored, stored);
    }
    for (const QString &computed : { QString(db::rec::tooth), QString(db::rec::fletir), QString(db::rec::kostn),
             QString(db::rec::greitt), QString(db::rec::marg), QString(db::rec::TRalagpr), QString(db::rec::TRalag) })
        EXPECT_TRUE(findTable(db::rec::table)->computedField(computed)) << computed.toStdString();
    EXPECT_TRUE(findTable(db::aetlun::table)->computedField(db::aetlun::alls));
    EXPECT_TRUE(findTable(db::girolist::table)->computedField(db::girolist::dags));
    const struct {
        Name table, index;
    } indexes[] = { { db::patient::table, db::patient::ix::namex }, { db::patient::table, db::patient::ix::idx },
        { db::patient::table, db::patient::ix::recallx }, { db::rec::table, db::rec::ix::rdatex2 },
        { db::fee::table, db::fee::ix::feenumx }, { db::simar::table, db::simar::ix::namex },
        { db::dagbok::table, db::dagbok::ix::uniqx }, { db::dagbok::table, db::dagbok::ix::uniq2x },
        { db::faerslur::table, db::faerslur::ix::uniq2x }, { db::gironum::table, db::gironum::ix::uniqx },
        { db::hold::table, db::hold::ix::uniqx }, { db::fylgiskj::table, db::fylgiskj::ix::uniqx },
        { db::bidlisti::table, db::bidlisti::ix::dagsx }, { db::leit::table, db::leit::ix::Name },
        { db::leit::table, db::leit::ix::Uniq }, { db::barnataxti::table, db::barnataxti::ix::lykillx },
        { db::aldradir::table, db::aldradir::ix::lykillx }, { db::pnum::table, db::pnum::ix::sveitx },
        { db::tjodskra::table, db::tjodskra::ix::nafnix }, { db::tjodskra::table, db::tjodskra::ix::fnrix },
        { db::girolist::table, db::girolist::ix::uniqx } };
    for (const auto &i : indexes) {
        const QString index = i.index;
        const IndexDef *found = findTable(i.table)->index(index);
        ASSERT_TRUE(found) << index.toStdString();
        EXPECT_EQ(found->name, index);
    }
}

class UnknownNameTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        store = std::make_unique<TestStore>(GetParam());
        ASSERT_TRUE(store->ok()) << store->error().toStdString();
        QString err;
        ASSERT_TRUE(session.defineAlias(QStringLiteral("VORP"), store->dataLocation(), Folder::Data, &err));
        sql(*session.store(QStringLiteral("VORP")),
            QStringLiteral("INSERT INTO Patient (punique, name) VALUES (1, 'Anna')"));
    }
    std::unique_ptr<TestStore> store;
    Session session;
    ScriptedPrompts prompts;
};

// A misspelled field, table or index: each use is a program fault, the value is no value, and a
// write that lacks a value is not made.
TEST_P(UnknownNameTest, MisspelledNamesAreFaultsNeverEmptyValues)
{
    RecordedFaults faults;
    Table t(&session, QStringLiteral("VORP"), db::patient::table);
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.findKey({ 1 }));
    // The seeded row reads back through a known constant with no fault recorded, so every fault
    // counted below comes from a misspelling.
    EXPECT_EQ(t.text(db::patient::name), QStringLiteral("Anna"));
    EXPECT_TRUE(faults.texts.isEmpty());

    // Both reads of the unknown field "nafn" raise a fault: the value is an invalid QVariant and
    // the text an empty QString, and the count of two shows that each use is reported, not once
    // per name.
    EXPECT_FALSE(t.value(QStringLiteral("nafn")).isValid());
    EXPECT_EQ(t.text(QStringLiteral("nafn")), QString());
    EXPECT_EQ(faults.texts.size(), 2);
    EXPECT_TRUE(faults.texts.first().contains(QStringLiteral("nafn"))) << faults.texts.first().toStdString();
    // The fault text and the table's lastError both carry the misspelled name, so the message
    // points at the wrong spelling.
    EXPECT_TRUE(t.lastError().contains(QStringLiteral("nafn")));

    // A write with a misspelled field fails, and its post too: nothing half-set is stored.
    QString err;
    ASSERT_TRUE(t.edit(&err));
    EXPECT_TRUE(t.setValue(db::patient::address0, QStringLiteral("Gata 1"), &err));
    // The known field takes its value, the unknown one is refused, and post then fails because the
    // record lacks that value; err ends up naming "hphon".
    EXPECT_FALSE(t.setValue(QStringLiteral("hphon"), QStringLiteral("5551234"), &err));
    EXPECT_FALSE(t.post(&err));
    EXPECT_TRUE(err.contains(QStringLiteral("hphon"))) << err.toStdString();
    // Cancelling drops the edit; the row is found again and its address0 is still empty, which
    // shows the refused write stored nothing, not even the field that was set.
    t.cancel();
    ASSERT_TRUE(t.findKey({ 1 }));
    EXPECT_EQ(t.text(db::patient::address0), QString()) << "nothing of the refused write";
    ASSERT_TRUE(t.edit(&err));
    EXPECT_TRUE(t.setValue(db::patient::address0, QStringLiteral("Gata 1"), &err));
    // The same edit without the misspelling posts, so the failure did not outlive the cancel.
    EXPECT_TRUE(t.post(&err)) << "a cancelled fault does not stay: " << err.toStdString();

    // An index the table does not have: the table does not open on another order instead.
    t.close();
    // Faults counted up to here are set aside, so the check at the end counts only the index and
    // table steps.
    const int before = int(faults.texts.size());
    // After the unknown index is refused, open fails and names it instead of opening on some other
    // order; a valid index makes the table open again.
    EXPECT_FALSE(t.setIndexName(QStringLiteral("namx")));
    EXPECT_FALSE(t.open(&err));
    EXPECT_TRUE(err.contains(QStringLiteral("namx"))) << err.toStdString();
    ASSERT_TRUE(t.setIndexName(db::patient::ix::namex));
    EXPECT_TRUE(t.open());

    // A table the catalogue does not know.
    Table none(&session, QStringLiteral("VORP"), QStringLiteral("Patinet.DB"));
    EXPECT_FALSE(none.open(&err));
    EXPECT_TRUE(err.contains(QStringLiteral("Patinet.DB"))) << err.toStdString();
    // The bad index and the unknown table steps together add exactly two fault texts.
    EXPECT_EQ(int(faults.texts.size()), before + 2);
}

// Without a handler (the program itself) a fault is shown to the user once per text.
TEST_P(UnknownNameTest, TheProgramShowsAFaultOnce)
{
    // setFaultHandler returns the handler it replaces, so the test's own recording handler is put
    // back before the checks; with none set, a fault goes to the user's prompts.
    const FaultHandler testHandler = setFaultHandler(nullptr);
    Table t(&session, QStringLiteral("VORP"), db::patient::table);
    ASSERT_TRUE(t.open() && t.findKey({ 1 }));
    // The shown-once rule is keyed on the text, so each backend run uses its own spelling; the
    // same text in a later run would not be shown again.
    const QString misspelled = QStringLiteral("adress0_") + QString::fromStdString(GetParam()); // new in this run
    // Three reads of one misspelling give a single prompt.
    for (int i = 0; i < 3; ++i)
        t.text(misspelled);
    setFaultHandler(testHandler);
    EXPECT_EQ(prompts.texts().size(), 1);
    EXPECT_TRUE(prompts.last().startsWith(QString::fromUtf8("Villa í forritinu: "))) << prompts.last().toStdString();
}

// Each backend from testBackends gets its own instance, named by the backend string.
INSTANTIATE_TEST_SUITE_P(Backends, UnknownNameTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
