#pragma once
// Joins the procedure register and the tooth model to Vorp's start: once the data module is
// open, the tooth texts and the default connection are set, a register without rows gets the
// starter register, and the main window gets the register's menu items. Programs call
// registerProcedureRegister() once before the start.
#include <QString>

namespace glimra {

class TMainform;

void registerProcedureRegister();
// What the start-up step does; separate so that tests can run it on a main window of their own.
// resourcesFolder holds the starter register (the program folder's resources/).
void installProcedureRegister(TMainform &mainform, const QString &resourcesFolder);

} // namespace glimra
