#pragma once
// A database of its own on the test PostgreSQL server for one test, dropped afterwards, so that
// tests run in parallel. The server is the one GLIMRA_PG_URL names
// (postgresql://postgres@127.0.0.1:PORT/postgres; scripts/test.sh starts a throwaway cluster and
// sets it). Without it the PostgreSQL tests are skipped with a message saying so.
#include "datastore/pgserver.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QString>
#include <atomic>
#include <gtest/gtest.h>

namespace glimra::test {

inline QString pgServerUrl() { return qEnvironmentVariable("GLIMRA_PG_URL"); }
inline bool pgServerAvailable() { return !pgServerUrl().isEmpty(); }

#define GLIMRA_SKIP_WITHOUT_PG()                                                                                       \
    do {                                                                                                               \
        if (!::glimra::test::pgServerAvailable())                                                                      \
            GTEST_SKIP() << "GLIMRA_PG_URL is not set: the PostgreSQL tests need a server "                            \
                            "(scripts/test.sh starts one; or bash scripts/pgcluster.sh start DIR)";                    \
    } while (0)

class PgTestDatabase {
public:
    // name: empty for a fresh unique one; a given name joins (and does not drop) that database.
    explicit PgTestDatabase(const QString &name = QString())
    {
        ServerAddress server;
        if (!parseServerAddress(pgServerUrl(), &server, &m_error))
            return;
        static std::atomic<int> counter { 0 };
        m_owner = name.isEmpty();
        m_address = server.withDatabase(m_owner
                ? QStringLiteral("glimra_t_%1_%2_%3")
                      .arg(QCoreApplication::applicationPid())
                      .arg(++counter)
                      .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'))
                : name);
        m_ok = true;
        if (m_owner) {
            bool exists = false;
            m_ok = serverDatabaseExists(m_address, &exists, &m_error) && !exists
                && createServerDatabase(m_address, &m_error);
        }
    }
    ~PgTestDatabase()
    {
        if (m_owner && m_ok) {
            QString err;
            dropServerDatabase(m_address, &err);
        }
    }
    PgTestDatabase(const PgTestDatabase &) = delete;
    PgTestDatabase &operator=(const PgTestDatabase &) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString url() const { return m_address.display(); }
    const ServerAddress &address() const { return m_address; }

private:
    ServerAddress m_address;
    bool m_ok = false;
    bool m_owner = true;
    QString m_error;
};

} // namespace glimra::test
