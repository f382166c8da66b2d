#pragma once
// A fresh practice store for the patient-register tests: the data and local folders in a
// temporary folder, created with createNewStore and opened by the data module, with the
// scripted prompts and a clock that stands still on 15 February 2024.
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "testsupport/fakes.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace glimra::test {

struct NewPatient {
    QString name;
    QString kennitala;
    QString address;
    QString postcode;
    QString gsm, hphone, wphone;
    int lastDate = 0;
    QString reference;
};

class PatientStoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TDataForm &data() { return *m_data; }
    // Adds a patient directly to the patient table (and its name-index entries); gives its number.
    int addPatient(const NewPatient &p);
    int addPatient(const QString &name, const QString &kennitala = QString());
    // Records of a table (within a patient's number when given).
    int countRows(const QString &table, const QString &index = QString(), int punique = -1);
    Store &store() { return *m_data->dataStore(); }

    QTemporaryDir m_dir;
    DataConfig m_config;
    std::unique_ptr<TDataForm> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

} // namespace glimra::test
