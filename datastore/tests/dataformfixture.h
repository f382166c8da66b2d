/*
 * Gives each backend test a TestStore built for the backend named by the test parameter, checked
 * in SetUp, plus helpers over it. openModule creates a TDataForm on a config and returns nullptr
 * when create fails, discarding its message. raw opens a separate connection to the data store.
 * scalar runs one query on such a connection and returns the first column of the first row.
 */
#pragma once
// The fixture of the data module's tests: a store of each backend and a module opened on it.
#include "storefixture.h"

#include "datastore/dataform.h"
#include "testsupport/fakes.h"

#include <gtest/gtest.h>
#include <memory>

namespace glimra::test {

class DataFormFixture : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        store = std::make_unique<TestStore>(GetParam());
        ASSERT_TRUE(store->ok()) << store->error().toStdString();
    }
    std::unique_ptr<TDataForm> openModule(DataConfig c)
    {
        auto m = std::make_unique<TDataForm>();
        QString err;
        if (!m->create(c, &err))
            return nullptr;
        return m;
    }
    std::unique_ptr<TDataForm> openModule() { return openModule(store->config()); }
    std::unique_ptr<Store> raw()
    {
        QString err;
        auto s = store->openData(&err);
        EXPECT_TRUE(s) << err.toStdString();
        return s;
    }
    int scalar(const QString &sql)
    {
        auto s = raw();
        QList<QVariantList> rows;
        QString err;
        EXPECT_TRUE(s->exec(sql, {}, &err, &rows)) << err.toStdString();
        // When the query returns no rows, scalar gives -999, which no test expects as a real
        // value.
        return rows.isEmpty() ? -999 : rows.first().value(0).toInt();
    }

    std::unique_ptr<TestStore> store;
    ScriptedPrompts prompts;
    FakeClock clock;
};

} // namespace glimra::test
