/*
 * Runs the start-up steps in a fixed order and gathers what to tell the user in a StartupOutcome
 * instead of showing it at once. A blocking fault adds its notice, marks the outcome failed and
 * returns, keeping any warnings gathered before it. showStartupNotices later shows the notices in
 * the order they were added.
 */
#include "shell/startupsequence.h"
#include "foundation/displaytexts.h"
#include "foundation/eventlog.h"

#include <QDir>

namespace glimra {

namespace {
StartupOutcome &fail(StartupOutcome &out, MsgKind kind, const QString &text)
{
    // Returning out lets each step end the run with "return fail(...)".
    out.notices.append({ kind, text });
    out.failed = true;
    return out;
}
} // namespace

StartupOutcome runStartupSteps(Settings &settings, ProgramState &s)
{
    StartupOutcome out;
    out.applicationTitle = QStringLiteral("Glimra");

    // 2. Folders.
    makeProgramFolders(s);

    // 3. Display texts: the program-wide list, with the settings' own texts (status marks) first.
    settings.loadDisplayTexts(resourcePath(s, QStringLiteral("Text.txt")));
    Load_display_texts(resourcePath(s, QStringLiteral("Text.txt")));

    // 5. Vorp.ini.
    const QString vorpIni = findFileNoCase(s.programFolder, QStringLiteral("Vorp.ini"));
    if (vorpIni.isEmpty())
        return fail(out, MsgKind::Error, startup_text::noVorpIni);

    // 6. The shared settings file, after mapping its drive when needed.
    settings.openLocal(vorpIni);
    // readCommon must come before mapSharedDrive, which reads the shared path and the mapping
    // program from the settings; the shared file is opened only after its drive may have been
    // mapped.
    settings.readCommon();
    mapSharedDrive(settings);
    settings.openShared(settings.sharedSettingsPath());

    // 7. The printer-section format, then the settings in their order.
    if (settings.readIniFormat() <= 1)
        return fail(out, MsgKind::Warning,
            startup_text::oldIniFormat + QStringLiteral("\r\n\r\nOrsök: ") + iniFormatCause(*settings.localFile()));
    // Only a printer format above 1 reaches here; an older one ends the start, reported as a
    // warning with its cause.
    settings.readFirstPart(s.programFolder, resourcePath(s, QStringLiteral("takkar.txt")));
    // DataDir and LocalDir are known only after readFirstPart, so every data-folder step below
    // must follow it.
    s.DataDir = settings.dataDir();
    s.LocalDir = settings.localDir();

    // 8. The data folder.
    if (startupHooks().prepareDataFolder)
        startupHooks().prepareDataFolder(s.DataDir, s.LocalDir, s.programFolder);
    QString message, readOnly;
    // message is reused by the chart-picture check further down.
    if (!checkDataFolder(s.DataDir, &message, &readOnly))
        return fail(out, MsgKind::Error, message);
    // A read-only store does not stop the start; its warning is kept and the steps go on.
    if (!readOnly.isEmpty())
        out.notices.append({ MsgKind::Warning, readOnly });

    // 9. The name index of the flexible search.
    if (settings.flag(SettingKey::Options_Flex_search) && nameIndexMissing(s.DataDir))
        out.notices.append({ MsgKind::Warning, startup_text::noNameIndex });

    // 10. The rest of the settings; write Vorp.ini back.
    settings.vault().setKeyFolders(credentialKeyFolders(s, settings));
    // The key folders depend on DataDir and are set just before readSecondPart, which opens the
    // sealed credentials.
    settings.readSecondPart();
    if (const QStringList problems = settings.credentialProblems(); !problems.isEmpty())
        out.notices.append({ MsgKind::Warning,
            startup_text::sealedUnreadable + QStringLiteral("\r\n\r\n") + problems.join(QStringLiteral("\r\n")) });
    const QString siPath = settings.text(SettingKey::Insurer_SIpath);
    if (!siPath.isEmpty())
        QDir().mkpath(siPath);
    QString writeError;
    // A failed write of Vorp.ini is only logged, and the start goes on.
    if (!settings.closeFiles(&writeError))
        Log_event(QStringLiteral("FormCreate"), QStringLiteral("Vorp.ini: ") + writeError);

    // 11. The application title.
    if (!settings.ownerName().isEmpty())
        out.applicationTitle = settings.ownerName();

    // 13. Printer control texts and character tables.
    loadPrintResources(s);

    // 14. The chart pictures.
    if (!checkJawPictures(s, &message))
        return fail(out, MsgKind::Error, message);
    // Both pictures are loaded only after the check found both.
    out.upperJaw.load(resourcePath(s, QStringLiteral("ef8.bmp")));
    out.lowerJaw.load(resourcePath(s, QStringLiteral("ne8.bmp")));
    return out;
}

void showStartupNotices(const QList<StartupNotice> &notices)
{
    for (const StartupNotice &n : notices) {
        switch (n.kind) {
        case MsgKind::Warning:
            Show_warning(n.text);
            break;
        case MsgKind::Info:
            Show_info(n.text);
            break;
        // Error and any other kind are shown as errors.
        default:
            Show_error(n.text);
            break;
        }
    }
}

} // namespace glimra
