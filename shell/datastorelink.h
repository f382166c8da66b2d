#pragma once
// Joins the data store to the start: registers the start-up hooks that look for the patient
// table and the name index in the store, and the one that creates and opens the data module
// (TDataForm) at its place in the start. Programs call installDataStoreHooks() once.
#include "shell/startup.h"

namespace glimra {

class TDataForm;

void installDataStoreHooks();
// The data module opened by the start (nullptr before).
TDataForm *startedDataModule();
// Closes the data module (at the end of the program).
void closeDataModule();

} // namespace glimra
