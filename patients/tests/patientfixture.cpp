/*
 * Gives each patient test a newly created store in a temporary folder, plus two helpers over it.
 * SetUp creates the data and local folders, creates the store and opens the data module, stopping
 * at the first failure; TearDown releases them again. addPatient writes one patient row and its
 * name-index entries in one unit of work, so tests can wrap many calls in an outer unit; countRows
 * gives a table's size, optionally limited to one patient number.
 */
#include "patientfixture.h"

#include "patients/nameindex.h"
#include "patients/unitofwork.h"

#include <QDir>

namespace glimra::test {

void PatientStoreTest::SetUp()
{
    m_clock = std::make_unique<FakeClock>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    ASSERT_TRUE(m_dir.isValid());
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("local"));
    m_config.dataDir = m_dir.filePath(QStringLiteral("data"));
    m_config.localDir = m_dir.filePath(QStringLiteral("local"));
    QString error;
    ASSERT_TRUE(createNewStore(m_config, &error)) << error.toStdString();
    m_data = openDataModule(m_config, &error);
    ASSERT_TRUE(m_data) << error.toStdString();
}

void PatientStoreTest::TearDown()
{
    setDataModule(nullptr);
    m_data.reset();
    m_prompts.reset();
    m_clock.reset();
}

int PatientStoreTest::addPatient(const NewPatient &p)
{
    UnitOfWork unit(*m_data);
    EXPECT_TRUE(unit.locked());
    // The number is taken inside the unit and serves both as punique and as the key of the
    // name-index entries written below.
    const int n = m_data->Next_patient_number();
    auto t = patientsTable(*m_data, QStringLiteral("Patient.DB"));
    QString error;
    EXPECT_TRUE(t->open(&error)) << error.toStdString();
    EXPECT_TRUE(t->append(&error)) << error.toStdString();
    t->setValue(QStringLiteral("punique"), n);
    t->setValue(QStringLiteral("name"), p.name);
    t->setValue(QStringLiteral("id"), p.kennitala);
    t->setValue(QStringLiteral("address0"), p.address);
    t->setValue(QStringLiteral("postcode"), p.postcode);
    t->setValue(QStringLiteral("gsm"), p.gsm);
    t->setValue(QStringLiteral("hphone"), p.hphone);
    t->setValue(QStringLiteral("wphone"), p.wphone);
    t->setValue(QStringLiteral("last_date"), p.lastDate);
    t->setValue(QStringLiteral("reference"), p.reference);
    t->setValue(QStringLiteral("type"), QStringLiteral("0"));
    t->setValue(QStringLiteral("warn_flag"), 0x400);
    EXPECT_TRUE(t->post(&error)) << error.toStdString();
    t->close();
    // A negative result means the index update failed; because it runs in the same unit, it
    // commits together with the row.
    EXPECT_GE(Update_flex_in_unit(*m_data, p.name, n, &error), 0) << error.toStdString();
    EXPECT_TRUE(unit.commit());
    return n;
}

int PatientStoreTest::addPatient(const QString &name, const QString &kennitala)
{
    NewPatient p;
    p.name = name;
    p.kennitala = kennitala;
    return addPatient(p);
}

int PatientStoreTest::countRows(const QString &table, const QString &index, int punique)
{
    auto t = patientsTable(*m_data, table);
    // -1 marks a missing table or a failed open, so callers can tell it apart from an empty table
    // (0).
    if (!t)
        return -1;
    // A negative punique counts the whole table; otherwise the index range with equal ends keeps
    // only that number's rows.
    if (punique >= 0) {
        t->setIndexName(index);
        t->setRange({ punique }, { punique });
    }
    if (!t->open())
        return -1;
    const int n = t->recordCount();
    t->close();
    return n;
}

} // namespace glimra::test
