#pragma once
// Stores for the data-store tests. Every engine test runs once per backend in testBackends();
// another backend joins the list by adding its name here and a case to makeTestStore.
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/pgserver.h"
#include "storehold.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace glimra::test {

// "sqlite" always; more when their test environment is available.
std::vector<std::string> testBackends();

// A fresh, empty practice store (data and local folder) for one test.
class TestStore {
public:
    explicit TestStore(const std::string &backend);
    ~TestStore();
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    DataConfig config() const { return m_config; }
    QString dataDir() const { return m_config.dataDir; }
    QString localDir() const { return m_config.localDir; }
    QString root() const { return m_dir.path(); }
    StoreLocation dataLocation() const { return storeLocationFor(m_config.dataDir, Folder::Data); }
    // A second connection to the same data store (another workstation).
    std::unique_ptr<Store> openData(QString *error = nullptr) const;

private:
    QTemporaryDir m_dir;
    DataConfig m_config;
    bool m_ok = false;
    QString m_error;
    std::shared_ptr<void> m_server; // the test database on the PostgreSQL server, if any
};

// A raw SQL statement on a store, failing the test when it fails.
void sql(Store &store, const QString &statement, const QVariantList &values = {});

} // namespace glimra::test
