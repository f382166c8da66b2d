#pragma once
// A fresh data folder store for a test: every catalogue table, the folder lock as a store
// transaction, and the starter register when asked.
#include "chart/tooth/gagnatenging.h"
#include "datastore/engine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace glimra::test {

class CardStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString err;
        ASSERT_TRUE(session.defineAlias(
            "VORP", StoreLocation::sqliteFolder(dir.path(), Folder::Data), Folder::Data, &err, Store::OpenMode::Create))
            << err.toStdString();
        ASSERT_TRUE(session.store("VORP")->createMissingTables(&err)) << err.toStdString();
        tenging.session = &session;
        tenging.laesa = [this] {
            ++locks;
            if (depth++ > 0)
                return true;
            return session.store("VORP")->begin(true, nullptr) == Store::BeginResult::Ok;
        };
        tenging.aflaesa = [this] { return --depth > 0 ? true : session.store("VORP")->commit(nullptr); };
        tenging.afturkalla = [this] {
            if (--depth == 0)
                session.store("VORP")->rollback();
        };
    }

    QTemporaryDir dir;
    Session session;
    GagnaTenging tenging;
    int locks = 0;
    int depth = 0;
};

} // namespace glimra::test
