#include "storefixture.h"

#include <QDir>

namespace glimra::test {

std::vector<std::string> testBackends() { return {"sqlite"}; }

TestStore::TestStore(const std::string &backend)
{
    if (backend != "sqlite") {
        m_error = QStringLiteral("unknown backend");
        return;
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("local"));
    m_config.dataDir = m_dir.filePath(QStringLiteral("data"));
    m_config.localDir = m_dir.filePath(QStringLiteral("local"));
    m_ok = createNewStore(m_config, &m_error);
}

TestStore::~TestStore() = default;

std::unique_ptr<Store> TestStore::openData(QString *error) const
{
    return Store::open(StoreLocation::sqliteFolder(m_config.dataDir, Folder::Data), Folder::Data,
                       Store::OpenMode::Existing, error);
}

void sql(Store &store, const QString &statement, const QVariantList &values)
{
    QString err;
    EXPECT_TRUE(store.exec(statement, values, &err)) << statement.toStdString() << ": " << err.toStdString();
}

} // namespace glimra::test
