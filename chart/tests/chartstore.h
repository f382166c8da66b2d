#pragma once
// A practice store for the chart's tests on each engine (SQLite, and PostgreSQL when
// GLIMRA_PG_URL names a server): the data module, its tenging, patients with tooth records, and a
// second workstation on the same store.
#include "chart/tooth/gagnatenging.h"
#include "chart/tooth/toothmodel.h"
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/tests/pg_testdb.h"
#include "datastore/unitofwork.h"
#include "testsupport/fakes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace glimra::test {

inline std::vector<std::string> chartBackends()
{
    if (pgServerAvailable())
        return { "sqlite", "postgres" };
    return { "sqlite" };
}

class ChartStore : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
        QDir(m_dir.path()).mkpath(QStringLiteral("local"));
        m_config.dataDir = m_dir.filePath(QStringLiteral("data"));
        m_config.localDir = m_dir.filePath(QStringLiteral("local"));
        m_config.busyWaitMs = 100;
        if (GetParam() == "postgres") {
            m_server = std::make_unique<PgTestDatabase>();
            ASSERT_TRUE(m_server->ok()) << m_server->error().toStdString();
            m_config.dataDir = m_server->url();
        }
        QString error;
        ASSERT_TRUE(createNewStore(m_config, &error)) << error.toStdString();
        m_data = openDataModule(m_config, &error);
        ASSERT_TRUE(m_data) << error.toStdString();
        m_tenging = tengingFraGagnaeiningu(*m_data);
    }
    void TearDown() override
    {
        setDataModule(nullptr);
        m_other.reset();
        m_data.reset();
    }

    // A patient with the given tooth fields (empty ones are left out) and tooth_format.
    int addPatient(
        const QString &name, const std::array<TannFaersla, kTennur> &teeth = {}, qint32 toothFormat = kTannsnidNytt)
    {
        int n = -1;
        const bool ok = UnitOfWork::run(
            *m_data,
            [&] {
                n = m_data->Next_patient_number();
                Table t(&m_data->session(), m_data->config().dataAlias, QStringLiteral("Patient.DB"));
                QString error;
                bool done = t.open(&error) && t.append(&error) && t.setValue(QStringLiteral("punique"), n, &error)
                    && t.setValue(QStringLiteral("name"), name, &error)
                    && t.setValue(QStringLiteral("tooth_format"), toothFormat, &error);
                for (int i = 0; done && i < kTennur; ++i)
                    if (teeth[size_t(i)] != TannFaersla {})
                        done = t.setValue(toothFieldName(i), teeth[size_t(i)].baeti(), &error);
                done = done && t.post(&error);
                EXPECT_TRUE(done) << error.toStdString();
                return done;
            },
            true);
        EXPECT_TRUE(ok);
        return n;
    }

    // The stored bytes of one tooth field, read afresh.
    QByteArray storedTooth(int punique, int tooth)
    {
        Table t(&m_data->session(), m_data->config().dataAlias, QStringLiteral("Patient.DB"));
        t.setReadOnly(true);
        EXPECT_TRUE(t.open() && t.findKey({ punique }));
        return t.bytes(toothFieldName(tooth));
    }

    // Another workstation on the same store.
    GagnaTenging otherWorkstation()
    {
        QString error;
        m_other = openDataModule(m_config, &error);
        EXPECT_TRUE(m_other) << error.toStdString();
        setDataModule(m_data.get());
        return m_other ? tengingFraGagnaeiningu(*m_other) : GagnaTenging {};
    }

    // The tenging with a folder lock that is refused (a failed write).
    GagnaTenging refusingLock() const
    {
        GagnaTenging t = m_tenging;
        t.laesa = [] { return false; };
        return t;
    }

    FakeClock m_clock;
    ScriptedPrompts m_prompts;
    QTemporaryDir m_dir;
    DataConfig m_config;
    std::unique_ptr<PgTestDatabase> m_server;
    std::unique_ptr<TDataForm> m_data;
    std::unique_ptr<TDataForm> m_other;
    GagnaTenging m_tenging;
};

} // namespace glimra::test
