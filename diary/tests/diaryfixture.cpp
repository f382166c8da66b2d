/*
 * Builds and tears down the practice store behind the diary tests, and gives helpers that write
 * and read the patient and diary tables directly. SetUp fixes the clock and prompts, creates a
 * fresh store in a temporary folder or on the PostgreSQL test server, opens the data module on it
 * and applies the diary settings. otherWorkstation opens a second module on the same config, so a
 * test can change the store the way another workstation would. The helpers report failures with
 * EXPECT rather than ASSERT, because they return values and gtest's fatal assertions need a void
 * function, so a failing helper lets the test continue with what it got.
 */
#include "diaryfixture.h"

#include "datastore/fields.h"
#include "datastore/unitofwork.h"
#include "foundation/dates.h"

#include <QDir>

namespace glimra::test {

// SQLite is always listed, and PostgreSQL only when a test server can be reached.
std::vector<std::string> diaryBackends()
{
    if (pgServerAvailable())
        return { "sqlite", "postgres" };
    return { "sqlite" };
}

// Start hour 8, final hour 18 and four slots an hour give the 44 slots the diary tests count on.
// Refresh 0 is the "refresh was off" that diarybook_test relies on. Practitioner 3 gets a name but
// no colour.
void setDiaryDefaults(Settings &s)
{
    s.setNumber(SettingKey::Scheduler_Start_hour, 8);
    s.setNumber(SettingKey::Scheduler_Final_hour, 18);
    s.setNumber(SettingKey::Scheduler_Slots_per_hour, 4);
    s.setNumber(SettingKey::Scheduler_Slot_encoding, 0);
    s.setNumber(SettingKey::Scheduler_Update_refresh, 0);
    s.setText(SettingKey::Options_Dagbfjoldi, QStringLiteral("1"));
    s.practitioner(1).Nafn = QStringLiteral("Þóra Björk Ásgeirsdóttir");
    s.practitioner(1).Litur = 0x80FFFF;
    s.practitioner(2).Nafn = QStringLiteral("Örn Ævarsson");
    s.practitioner(2).Litur = 0xFFC0C0;
    s.practitioner(3).Nafn = QStringLiteral("Guðrún Hólm");
}

// The same date as the fixed clock, so days counted from today() line up with what the code under
// test sees as now.
int DiaryStoreTest::today() { return Day_from_qdate(QDate(2024, 2, 15)); }

void DiaryStoreTest::SetUp()
{
    m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    m_prompts = std::make_unique<ScriptedPrompts>();
    ASSERT_TRUE(m_dir.isValid());
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("local"));
    m_config.dataDir = m_dir.filePath(QStringLiteral("data"));
    m_config.localDir = m_dir.filePath(QStringLiteral("local"));
    m_config.busyWaitMs = 2000;
    // For PostgreSQL the data folder is replaced by the server's URL, while the local folder stays
    // in the temporary directory.
    if (GetParam() == "postgres") {
        m_server = std::make_unique<PgTestDatabase>();
        ASSERT_TRUE(m_server->ok()) << m_server->error().toStdString();
        m_config.dataDir = m_server->url();
    }
    QString error;
    ASSERT_TRUE(createNewStore(m_config, &error)) << error.toStdString();
    m_data = openDataModule(m_config, &error);
    ASSERT_TRUE(m_data) << error.toStdString();
    setDiaryDefaults(m_settings);
}

void DiaryStoreTest::TearDown()
{
    // Teardown runs in the reverse order of SetUp: the data module is unset and released before
    // the prompts and the clock go.
    setDataModule(nullptr);
    m_data.reset();
    m_prompts.reset();
    m_clock.reset();
}

std::unique_ptr<TDataForm> DiaryStoreTest::otherWorkstation()
{
    auto other = std::make_unique<TDataForm>();
    QString error;
    // EXPECT rather than ASSERT, because the function returns a value; on failure the test gets a
    // module that did not open.
    EXPECT_TRUE(other->create(m_config, &error)) << error.toStdString();
    return other;
}

int DiaryStoreTest::addPatient(const DiaryPatient &p)
{
    // The patient number is taken and the row written under one unit of work, which must hold its
    // lock. Patient n gets the address "Laugavegi n", so the first patient lives at "Laugavegi 1".
    UnitOfWork unit(*m_data);
    EXPECT_TRUE(unit.locked());
    const int n = m_data->Next_patient_number();
    Table t(m_data->dataStore(), db::patient::table);
    QString error;
    EXPECT_TRUE(t.open(&error) && t.append(&error)) << error.toStdString();
    // Gender is stored as a one-byte array holding the int's value.
    EXPECT_TRUE(t.setValue(db::patient::punique, n, &error) && t.setValue(db::patient::name, p.name, &error)
        && t.setValue(db::patient::id, p.kennitala, &error) && t.setValue(db::patient::guardian, p.guardian, &error)
        && t.setValue(db::patient::gsm, p.gsm, &error) && t.setValue(db::patient::warn_flag, p.warnFlag, &error)
        && t.setValue(db::patient::gender, QByteArray(1, char(p.gender)), &error)
        && t.setValue(db::patient::address0, QStringLiteral("Laugavegi %1").arg(n), &error) && t.post(&error))
        << error.toStdString();
    EXPECT_TRUE(unit.commit());
    return n;
}

int DiaryStoreTest::addPatient(const QString &name, const QString &kennitala)
{
    DiaryPatient p;
    p.name = name;
    p.kennitala = kennitala;
    return addPatient(p);
}

void DiaryStoreTest::putRecord(const diary::StoredBooking &b) { putRecord(*m_data, b); }

void DiaryStoreTest::putRecord(TDataForm &on, const diary::StoredBooking &b)
{
    // The row goes straight into the table without DiaryStore or a unit of work. diarybook_test
    // notes that such a write does not move the book's stamp.
    Table t(on.dataStore(), db::dagbok::table);
    QString error;
    EXPECT_TRUE(t.open(&error) && t.append(&error)) << error.toStdString();
    EXPECT_TRUE(t.setValue(db::dagbok::Dags, b.dags, &error) && t.setValue(db::dagbok::Slot, b.slot, &error)
        && t.setValue(db::dagbok::Uniq, b.uniq, &error) && t.setValue(db::dagbok::Flags, b.flags, &error)
        && t.setValue(db::dagbok::Len, b.len, &error) && t.setValue(db::dagbok::Texti, b.text, &error)
        && t.setValue(db::dagbok::gefid, b.gefid, &error) && t.post(&error))
        << error.toStdString();
}

QList<diary::StoredBooking> DiaryStoreTest::records()
{
    QList<diary::StoredBooking> out;
    Table t(m_data->dataStore(), db::dagbok::table);
    QString error;
    EXPECT_TRUE(t.open(&error)) << error.toStdString();
    // Reads every row from first to eof; failure is checked only once the loop ends.
    for (t.first(); !t.eof(); t.next()) {
        diary::StoredBooking b;
        b.dags = t.integer(db::dagbok::Dags);
        b.slot = t.integer(db::dagbok::Slot);
        b.uniq = t.integer(db::dagbok::Uniq);
        b.flags = t.integer(db::dagbok::Flags);
        b.len = t.integer(db::dagbok::Len);
        b.text = t.text(db::dagbok::Texti);
        b.gefid = t.integer(db::dagbok::gefid);
        out << b;
    }
    EXPECT_FALSE(t.failed()) << t.lastError().toStdString();
    return out;
}

int DiaryStoreTest::nextDate(int uniq)
{
    Table t(m_data->dataStore(), db::patient::table);
    QString error;
    EXPECT_TRUE(t.open(&error)) << error.toStdString();
    // Looks up the patient row by uniq before reading next_date.
    EXPECT_TRUE(t.findKey({ uniq }, &error)) << error.toStdString();
    return t.integer(db::patient::next_date);
}

qint64 DiaryStoreTest::stamp()
{
    const Result<qint64> s = diary::DiaryStore(*m_data).stamp();
    EXPECT_TRUE(s.ok()) << s.error().toStdString();
    // Gives -1 when the stamp could not be read, after the failure has been reported.
    return s.valueOr(-1);
}

} // namespace glimra::test
