#pragma once
// The menu commands that fill a template with the open patient's data and hand the result to
// another program: the debt-collection claim ("&Senda kröfu í innheimtu ..."), the message to SÍ
// ("Senda fyrirspurn til SÍ ...") and the e-mail to the patient ("Senda tölvupóst"). Each gives
// the refusal or failure as a message for the window to show; nothing here has a screen.
//
//   const Status s = sendClaim(claimRequest(...));   if (!s) Show_error(s.error());
#include "foundation/result.h"
#include "messaging/templatevars.h"

#include <QString>

namespace glimra {

struct ClaimRequest {
    QString pathTemplate; // Claim/Create_claim_path
    QString parameterTemplate; // Claim/Create_claim_parm
    QString idText; // the patient number, four digits at least
    TemplateSources sources; // charges and payments: the open card's totals
    QString programFolder; // a program named without a folder is looked for here first
};

// "Sjúklingurinn skuldar ekkert!" when the card's balance is 0 or less; otherwise the program and
// its arguments filled (each argument on its own: a patient's data is never a command), the event
// log's "CreateClaim", and the program started with the arguments (never through a shell).
Status sendClaim(const ClaimRequest &r);

// The address of the message to SÍ: SImail filled (or, when empty, the insurer's general address)
// in place of the first "#MAIL" of Mailto_URL; opened through the launcher.
QString siQueryAddress(const QString &mailtoTemplate, const QString &siMailFilled);
// The insurer's general address: the built-in value of SImail.
QString siGeneralAddress();
Status sendSiQuery(bool patientOpen, const QString &mailtoTemplate, const QString &siMailFilled);

// The e-mail to the patient: "Netfang vantar fyrir þennan sjúkling!" for an empty address,
// "Netfangið er ógilt!" for one that fails the e-mail test, else the mail address opened.
Status sendPatientEmail(const QString &email, const QString &mailtoTemplate);

} // namespace glimra
