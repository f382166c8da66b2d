#pragma once
// Small helpers of the patient register over the data module: a table component made for one
// unit of work. The unit of work itself is the data store's (datastore/unitofwork.h).
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/unitofwork.h"

#include <QString>
#include <memory>

namespace glimra {

// A fresh table component on the store that holds the catalogue table (data or local folder);
// nullptr when the store is not open.
std::unique_ptr<Table> patientsTable(TDataForm &data, const QString &tableName);

} // namespace glimra
