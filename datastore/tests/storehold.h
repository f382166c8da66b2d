#pragma once
// Another workstation holding a table of a store so that no one else can read it: a second
// connection in a unit of work (SQLite: an exclusive transaction, which keeps readers out of
// the whole file; PostgreSQL: an exclusive lock on the table). Reads of the other connections
// wait their busy time-out and then fail, as they do when a workstation holds the store too
// long, a share is lost or a server is gone. The hold ends when the returned store is dropped.
// Header only, so that the tests of later subsystems can use it too.
#include "datastore/engine.h"
#include "datastore/pgserver.h"

#include <gtest/gtest.h>
#include <memory>

namespace glimra::test {

inline std::unique_ptr<Store> holdTable(const StoreLocation &where, const QString &tableName)
{
    QString err;
    std::unique_ptr<Store> s = Store::open(where, Folder::Data, Store::OpenMode::Existing, &err);
    EXPECT_TRUE(s) << err.toStdString();
    const TableDef *def = findTable(tableName);
    EXPECT_TRUE(def) << tableName.toStdString();
    if (!s || !def)
        return s;
    if (s->dialect().backend() == Backend::SQLite) {
        EXPECT_TRUE(s->execDirect(QStringLiteral("BEGIN EXCLUSIVE"), &err)) << err.toStdString();
    } else {
        EXPECT_EQ(s->begin(false, &err), Store::BeginResult::Ok) << err.toStdString();
        EXPECT_TRUE(s->execDirect(
            QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(s->dialect().quoteName(def->sqlName())), &err))
            << err.toStdString();
    }
    return s;
}

} // namespace glimra::test
