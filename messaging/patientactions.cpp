/*
 * Starts external programs for patient actions and reports the outcome as a Status. sendClaim
 * needs a positive balance and builds the claim program and arguments from templates with the
 * patient's values. sendSiQuery and sendPatientEmail build a mailto address and have the launcher
 * open it. Each failure is returned with a message for the user instead of being shown here.
 */
#include "messaging/patientactions.h"

#include "foundation/eventlog.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "settings/settingkeys.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace glimra {

// The address is the setting's default value, not a value read from the stored settings.
QString siGeneralAddress() { return settingDefault(SettingKey::Insurer_SImail); }

Status sendClaim(const ClaimRequest &r)
{
    // Charges minus payments must be positive: charges 5000 and payments 5000 give 0 and fail
    // before any program is started.
    if (r.sources.charges - r.sources.payments <= 0)
        return Status::failure(QStringLiteral("Sjúklingurinn skuldar ekkert!"));
    QString program = Replace_variables(r.pathTemplate, r.idText, r.sources).trimmed();
    const QStringList arguments = claimArguments(r.parameterTemplate, r.idText, r.sources);
    // Logged before the empty check, so an undefined program still leaves a CreateClaim entry.
    Log_event(QStringLiteral("CreateClaim"),
        QStringLiteral("cstr=") + program + QStringLiteral(" pstr=") + arguments.join(u' '));
    if (program.isEmpty())
        return Status::failure(
            QStringLiteral("Innheimtuforritið hefur ekki verið skilgreint (Claim/Create_claim_path)."));
    // A program named without a folder is the one beside this program, as the shell would find it.
    if (QFileInfo(program).isRelative() && !r.programFolder.isEmpty()) {
        // The folder's copy is used only if it exists; otherwise the bare name goes to the
        // launcher unchanged.
        const QString beside = QDir(r.programFolder).filePath(program);
        if (QFileInfo::exists(beside))
            program = beside;
    }
    if (!launcher().start(program, arguments, false))
        return Status::failure(QStringLiteral("Ekki tókst að ræsa innheimtuforritið:\r\n") + program);
    return Status();
}

QString siQueryAddress(const QString &mailtoTemplate, const QString &siMailFilled)
{
    // A filled address that is empty or only spaces falls back to the general insurer address.
    const QString to = siMailFilled.trimmed().isEmpty() ? siGeneralAddress() : siMailFilled.trimmed();
    return mailtoAddress(mailtoTemplate, to);
}

Status sendSiQuery(bool patientOpen, const QString &mailtoTemplate, const QString &siMailFilled)
{
    if (!patientOpen)
        return Status::failure(QStringLiteral("Enginn sjúklingur inni!"));
    const QString address = siQueryAddress(mailtoTemplate, siMailFilled);
    if (!launcher().open(QUrl(address)))
        return Status::failure(QStringLiteral("Ekki tókst að opna póstforritið með:\r\n") + address);
    return Status();
}

Status sendPatientEmail(const QString &email, const QString &mailtoTemplate)
{
    // Empty and malformed addresses get separate messages, and the emptiness test ignores
    // surrounding spaces.
    if (email.trimmed().isEmpty())
        return Status::failure(QStringLiteral("Netfang vantar fyrir þennan sjúkling!"));
    if (!Email_valid(email))
        return Status::failure(QStringLiteral("Netfangið er ógilt!"));
    const QString address = mailtoAddress(mailtoTemplate, email);
    if (!launcher().open(QUrl(address)))
        return Status::failure(QStringLiteral("Ekki tókst að opna póstforritið með:\r\n") + address);
    return Status();
}

} // namespace glimra
