#pragma once
// A practice store for the appointment-book tests, once per engine (SQLite always, PostgreSQL
// when GLIMRA_PG_URL names a test server): the data module opened on it, the Scheduler settings
// at their defaults (08:00-18:59, four slots an hour, encoding 0), three practitioners, a clock
// that stands still on Thursday 15 February 2024 at 10:00, and the scripted prompts. A second
// data module on the same store stands for another workstation.
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/tests/pg_testdb.h"
#include "diary/diarystore.h"
#include "settings/settings.h"
#include "testsupport/fakes.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace glimra::test {

std::vector<std::string> diaryBackends();

struct DiaryPatient {
    QString name;
    QString kennitala;
    QString guardian;
    QString gsm;
    int gender = 0;
    int warnFlag = 0x400;
};

class DiaryStoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;
    void TearDown() override;

    TDataForm &data() { return *m_data; }
    Store &store() { return *m_data->dataStore(); }
    // Another workstation on the same store.
    std::unique_ptr<TDataForm> otherWorkstation();

    int addPatient(const DiaryPatient &p);
    int addPatient(const QString &name, const QString &kennitala = QString());
    // A record written straight into the table, as stored data of any kind can be.
    void putRecord(const diary::StoredBooking &b);
    void putRecord(TDataForm &on, const diary::StoredBooking &b);
    // The table's records in key order.
    QList<diary::StoredBooking> records();
    // next_date of a patient.
    int nextDate(int uniq);
    qint64 stamp();

    diary::SchedulerConfig config() const { return diary::SchedulerConfig::fromSettings(m_settings); }
    // The test day (Thursday 15 February 2024) and days from it.
    static int today();

    QTemporaryDir m_dir;
    DataConfig m_config;
    Settings m_settings;
    std::unique_ptr<PgTestDatabase> m_server;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TDataForm> m_data;
};

// The Scheduler settings and practitioners of the tests on a Settings.
void setDiaryDefaults(Settings &settings);

} // namespace glimra::test
