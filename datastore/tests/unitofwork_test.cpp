// The one unit of work of the tree: stored only when committed, given back otherwise, nested
// in an outer unit, and run() for a piece of work, on both engines.
#include "storefixture.h"

#include "datastore/unitofwork.h"
#include "testsupport/fakes.h"

#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {

// Each test gets a fresh store for its backend and a data module opened on it; patients() counts
// rows through a second connection, so it sees only what has been committed.
class UnitOfWorkTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        store = std::make_unique<TestStore>(GetParam());
        ASSERT_TRUE(store->ok()) << store->error().toStdString();
        DataConfig c = store->config();
        // A short busy wait, so that a test meeting a store held by another connection fails fast
        // instead of waiting long.
        c.busyWaitMs = 100;
        QString err;
        data = openDataModule(c, &err);
        ASSERT_TRUE(data) << err.toStdString();
        setDataModule(nullptr);
    }
    void add(int n)
    {
        sql(*data->dataStore(), QStringLiteral("INSERT INTO Patient (punique, name) VALUES (?, 'P')"), { n });
    }
    int patients()
    {
        auto s = store->openData();
        QList<QVariantList> rows;
        QString err;
        EXPECT_TRUE(s->exec(QStringLiteral("SELECT COUNT(*) FROM Patient"), {}, &err, &rows));
        // -1 when nothing could be read, so a failed count never passes for zero patients.
        return rows.isEmpty() ? -1 : rows.first().value(0).toInt();
    }
    std::unique_ptr<TestStore> store;
    std::unique_ptr<TDataForm> data;
    ScriptedPrompts prompts;
};

TEST_P(UnitOfWorkTest, StoredOnlyWhenCommitted)
{
    {
        // The unit takes the folder lock; leaving the scope without a commit gives the insert back
        // and releases the lock.
        UnitOfWork unit(*data);
        ASSERT_TRUE(unit.locked());
        EXPECT_TRUE(data->folderLocked());
        add(1);
    } // out of scope uncommitted
    EXPECT_FALSE(data->folderLocked());
    EXPECT_EQ(patients(), 0);
    {
        UnitOfWork unit(*data);
        add(2);
        // After rollback the unit is over: a later commit returns false and stores nothing.
        unit.rollback();
        EXPECT_FALSE(unit.commit()) << "a unit given back stores nothing afterwards";
    }
    EXPECT_EQ(patients(), 0);
    {
        UnitOfWork unit(*data);
        add(3);
        EXPECT_TRUE(unit.commit());
        EXPECT_FALSE(unit.locked());
    }
    EXPECT_EQ(patients(), 1);
}

TEST_P(UnitOfWorkTest, NestedUnitsStoreOnceWithTheOuter)
{
    UnitOfWork outer(*data);
    {
        // The inner commit ends only its part; the row stays uncommitted until the outer unit
        // commits.
        UnitOfWork inner(*data);
        add(1);
        EXPECT_TRUE(inner.commit());
    }
    EXPECT_TRUE(data->folderLocked()) << "the outer unit still holds";
    EXPECT_EQ(patients(), 0) << "nothing stored before the outer unit ends";
    EXPECT_TRUE(outer.commit());
    EXPECT_EQ(patients(), 1);
}

TEST_P(UnitOfWorkTest, RunStoresGivesBackOrEndsAReadThatFailed)
{
    EXPECT_TRUE(UnitOfWork::run(
        *data,
        [&] {
            add(1);
            return true;
        },
        true));
    // The work returns false, so run gives its unit back and patient 2 is never stored.
    EXPECT_FALSE(UnitOfWork::run(
        *data,
        [&] {
            add(2);
            return false;
        },
        true));
    EXPECT_EQ(patients(), 1) << "a unit that wrote and failed is given back";
    // A read that fails inside an outer unit only ends its part: the outer unit goes on.
    UnitOfWork outer(*data);
    add(3);
    // With the last argument false the failed work is a read: only its part ends, and the outer
    // unit, holding patient 3, still commits, giving 1 and 3.
    EXPECT_FALSE(UnitOfWork::run(
        *data, [] { return false; }, false));
    EXPECT_TRUE(data->folderLocked());
    EXPECT_TRUE(outer.commit());
    EXPECT_EQ(patients(), 2);
}

TEST_P(UnitOfWorkTest, RefusedLockRunsNothing)
{
    auto other = store->openData();
    QString err;
    // Another connection holds a unit, so the data module cannot take its lock: run returns false
    // without calling the work, and a UnitOfWork made now is not locked and cannot commit.
    ASSERT_EQ(other->begin(true, &err), Store::BeginResult::Ok);
    bool ran = false;
    EXPECT_FALSE(UnitOfWork::run(
        *data,
        [&] {
            ran = true;
            return true;
        },
        true));
    EXPECT_FALSE(ran);
    UnitOfWork unit(*data);
    EXPECT_FALSE(unit.locked());
    EXPECT_FALSE(unit.commit());
    other->rollback();
    // A lock of the caller's own (a part with no data module): without take the work runs.
    int stored = 0;
    // A UnitLock with no data module and no take function: the work runs and the one function
    // given is called once, as stored shows.
    EXPECT_TRUE(UnitOfWork::run(
        UnitLock { nullptr, [&] { return ++stored > 0; }, nullptr }, [] { return true; }, true));
    EXPECT_EQ(stored, 1);
}

// One instance per backend in testBackends(), the backend's name naming each test.
INSTANTIATE_TEST_SUITE_P(Backends, UnitOfWorkTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
