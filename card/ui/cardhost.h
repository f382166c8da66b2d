#pragma once
// Joins the procedure register and the tooth model to Vorp's start: once the data module is
// open, the tooth texts and the default connection are set, a register without rows gets the
// starter register, and the main window gets the register's menu items. Programs call
// registerProcedureRegister() once before the start.
#include <QString>

namespace glimra {

class TMainform;
class CardController;

// Also installs the card (installCard) once the data module is open.
void registerProcedureRegister();
// What the start-up step does; separate so that tests can run it on a main window of their own.
// resourcesFolder holds the starter register (the program folder's resources/).
void installProcedureRegister(TMainform &mainform, const QString &resourcesFolder);

// The card in the main window: the page "Kort" with its windows, the card's menu items, the open
// patient's hooks (the card read when a patient is opened, the fee class, the debt), the pick
// list's number, the computed surcharge of rec.db and the settings the card reads. The controller
// lives as long as the window.
CardController *installCard(TMainform &mainform);

} // namespace glimra
