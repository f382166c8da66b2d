/*
 * Makes the stores the data-store tests run on: a temporary folder with data and local subfolders
 * holding a newly created store, or for postgres a fresh server database as the data side, which
 * the TestStore keeps alive and which is dropped with it. sql() runs one statement and fails the
 * test on error, naming the statement.
 */
#include "storefixture.h"
#include "pg_testdb.h"

#include <QDir>

namespace glimra::test {

std::vector<std::string> testBackends()
{
    // The server backend when the test server is given (scripts/test.sh starts one).
    if (pgServerAvailable())
        return { "sqlite", "postgres" };
    return { "sqlite" };
}

TestStore::TestStore(const std::string &backend)
{
    if (backend != "sqlite" && backend != "postgres") {
        m_error = QStringLiteral("unknown backend");
        return;
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("local"));
    m_config.dataDir = m_dir.filePath(QStringLiteral("data"));
    if (backend == "postgres") {
        // A database of its own on the test server, dropped with the store.
        auto db = std::make_shared<PgTestDatabase>();
        if (!db->ok()) {
            m_error = db->error();
            return;
        }
        m_config.dataDir = db->url();
        // Kept here so the database outlives db and is dropped only when the TestStore is
        // destroyed; a failed creation returns above, leaving nothing to drop.
        m_server = db;
    }
    m_config.localDir = m_dir.filePath(QStringLiteral("local"));
    m_ok = createNewStore(m_config, &m_error);
}

TestStore::~TestStore() = default;

std::unique_ptr<Store> TestStore::openData(QString *error) const
{
    return Store::open(dataLocation(), Folder::Data, Store::OpenMode::Existing, error);
}

void sql(Store &store, const QString &statement, const QVariantList &values)
{
    QString err;
    EXPECT_TRUE(store.exec(statement, values, &err)) << statement.toStdString() << ": " << err.toStdString();
}

} // namespace glimra::test
