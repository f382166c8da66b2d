#pragma once
// Small helpers of the patient register over the data module: a table component made for one
// unit of work, and the folder lock as an object that gives the unit up unless it is committed.
#include "datastore/dataform.h"
#include "datastore/engine.h"

#include <QString>
#include <memory>

namespace glimra {

// A fresh table component on the store that holds the catalogue table (data or local folder);
// nullptr when the store is not open.
std::unique_ptr<Table> patientsTable(TDataForm &data, const QString &tableName);

// laesa on construction; aflaesa on commit(); afturkalla when it goes out of scope uncommitted.
class UnitOfWork {
public:
    explicit UnitOfWork(TDataForm &data) : m_data(data), m_active(data.laesa()) {}
    ~UnitOfWork()
    {
        if (m_active)
            m_data.afturkalla();
    }
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    bool locked() const { return m_active; }
    // Stores what the unit wrote; false when the store refused (the data module said why).
    bool commit()
    {
        if (!m_active)
            return false;
        m_active = false;
        return m_data.aflaesa();
    }
    void rollback()
    {
        if (m_active) {
            m_active = false;
            m_data.afturkalla();
        }
    }

private:
    TDataForm &m_data;
    bool m_active;
};

} // namespace glimra
