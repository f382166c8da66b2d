#pragma once
// A practice store on each test backend (SQLite, and PostgreSQL when GLIMRA_PG_URL names a
// server) with the program's data module, its folder lock and one patient, for the tests of
// the card's store and windows.
#include "card/cardstore.h"
#include "chart/tooth/gagnatenging.h"
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/fields.h"
#include "datastore/tests/storefixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace glimra::test {

class CardBackend : public ::testing::TestWithParam<std::string> {
protected:
    static constexpr int kPatient = 7;

    void SetUp() override
    {
        store = std::make_unique<TestStore>(GetParam());
        ASSERT_TRUE(store->ok()) << store->error().toStdString();
        data = std::make_unique<TDataForm>();
        QString err;
        ASSERT_TRUE(data->create(store->config(), &err)) << err.toStdString();
        tenging = tengingFraGagnaeiningu(*data);
        addPatient(kPatient, QStringLiteral("Guðrún Ósk Jónsdóttir"));
    }

    void addPatient(int punique, const QString &name, int recDate = 0, int recRepeat = 0)
    {
        QString err;
        Table p(tenging.session, tenging.alias, db::patient::table);
        ASSERT_TRUE(p.open(&err) && p.append(&err)) << err.toStdString();
        p.setValue(db::patient::punique, punique);
        p.setValue(db::patient::name, name);
        p.setValue(db::patient::id, QStringLiteral("120156-3389"));
        p.setValue(db::patient::warn_flag, 0x100 | 0x400);
        p.setValue(db::patient::rec_date, recDate);
        p.setValue(db::patient::rec_repeat, recRepeat);
        ASSERT_TRUE(p.post(&err)) << err.toStdString();
    }

    // A value of the patient's row.
    QVariant patientValue(int punique, const QString &field)
    {
        Table p(tenging.session, tenging.alias, db::patient::table);
        EXPECT_TRUE(p.open());
        EXPECT_TRUE(p.findKey({ punique }));
        return p.value(field);
    }

    std::vector<RecLine> rows(int punique = kPatient)
    {
        std::vector<RecLine> out;
        QString err;
        EXPECT_TRUE(lesaKortLinur(tenging, punique, &out, &err)) << err.toStdString();
        return out;
    }

    // Another workstation: a second connection to the same store.
    std::unique_ptr<Store> other()
    {
        QString err;
        std::unique_ptr<Store> s = store->openData(&err);
        EXPECT_TRUE(s) << err.toStdString();
        return s;
    }

    std::unique_ptr<TestStore> store;
    std::unique_ptr<TDataForm> data;
    GagnaTenging tenging;
};

} // namespace glimra::test
