#pragma once
// Building a new store file (used by createNewStore and, for a missing local store, by the data
// module): the tables of the folder, puniq's one record or the post codes, in one unit, written
// under a temporary name and renamed when complete. An existing store file is never touched.
#include "datastore/catalogue.h"

#include <QString>

namespace glimra {

bool buildStoreFile(const QString &folder, Folder which, QString *error);

} // namespace glimra
