/*
 * Builds a Table on the local or data store that a catalogue table's definition names, and gives
 * it the definition's component name; an unknown table name or an unopened store gives nullptr.
 */
#include "patients/unitofwork.h"

namespace glimra {

std::unique_ptr<Table> patientsTable(TDataForm &data, const QString &tableName)
{
    const TableDef *def = findTable(tableName);
    if (!def)
        return nullptr;
    Store *store = def->folder == Folder::Local ? data.localStore() : data.dataStore();
    if (!store)
        return nullptr;
    auto t = std::make_unique<Table>(store, def->fileName);
    t->setComponentName(def->componentName);
    return t;
}

} // namespace glimra
