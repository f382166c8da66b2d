#pragma once
// The life of the Vorp process that needs no window: the one-instance rule, the process-wide
// values set during start-up, the start-up checks with their messages, and the hooks through
// which later subsystems join the start-up.
#include "settings/settings.h"
#include "shell/storecheck.h"

#include <QDateTime>
#include <QLockFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace glimra {

// ---- One instance per logged-on session -------------------------------------------------
// A lock file named after the program in the user's session folder (the run-time folder, else
// the temporary folder). The lock is held for the life of the object; a lock left by a process
// that no longer runs (a crash) is taken over.
class InstanceGuard {
public:
    // lockFolder empty: the user's session folder.
    explicit InstanceGuard(const QString &applicationTitle, const QString &lockFolder = QString());
    bool isFirst() const { return m_first; }
    QString lockPath() const { return m_path; }
    static QString defaultLockFolder();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = false;
};

// True when the command line lets a second instance start: its first argument is exactly "/M".
bool allowsSecondInstance(const QStringList &arguments);

// ---- Messages of the start --------------------------------------------------------------
namespace startup_text {
inline const QString alreadyRunning
    = QStringLiteral("Glimra er þegar í gangi!\r\nNotaðu rofa /M á skipanalínu til að ræsa mörg eintök.");
inline const QString noVorpIni
    = QStringLiteral("Stillingaskráin Vorp.ini finnst ekki!  Athugið að setja inn nýjustu útgáfu.");
inline const QString oldIniFormat = QStringLiteral("Úrelt INI-format (Prentarar)");
inline const QString noTables
    = QStringLiteral("Gagnagrunnstöflurnar finnast ekki!  Athugið nettengingar og skilgreiningar í Vorp.ini");
inline const QString noNameIndex
    = QStringLiteral("Ef sveigjanleg leit er notuð, þarf fyrst að byggja upp nafna-index í VorpTool");
// A store the program can read but not write: the cause, then the folder or server.
inline const QString readOnlyStore
    = QStringLiteral("Ekki er hægt að skrifa í gagnagrunninn: %1.\r\nGögnin sjást, en ekkert verður vistað fyrr en "
                     "þetta hefur verið lagað.\r\n\r\n%2");
// Sealed credentials that could not be opened; the lines with the reasons follow.
inline const QString sealedUnreadable
    = QStringLiteral("Ekki tókst að opna dulkóðuð aðgangsorð í stillingunum. Þau eru geymd óbreytt og opnast aftur "
                     "þegar lykilskráin Glimra.key er aðgengileg.");
inline const QString missingFile = QStringLiteral("Mikilvæg skrá fannst ekki!  Athugið uppsetningu forritsins.");
inline const QString patientChanged = QStringLiteral("Upplýsingar um sjúklinginn hafa breyst! Viltu vista þær?");
inline const QString closeGlimra = QStringLiteral("Viltu loka Glimra núna?");
inline const QString noPatient = QStringLiteral("Enginn sjúklingur inni!");
} // namespace startup_text

// ---- Process-wide values ----------------------------------------------------------------
struct ProgramState {
    QString ProgramDir; // with a trailing delimiter
    QString programFolder; // without it
    QString DataDir; // a folder, or a server address (postgresql://...)
    QString LocalDir; // always a folder
    QString tempDir;
    QString logFile;
    bool StartupFailed = false;
    int OpenPatient = -1;
    bool StofnModified = false;
    bool dataStoreReady = false;
    bool closingForUpdate = false;
    // The printer control texts and the four character tables (resources/), as lines, for the
    // print engine; a missing file leaves its list empty.
    QStringList ctrlLines;
    QMap<QString, QStringList> charTables; // "Latin1", "PC861", "Roman8", "PC850"
};

// The session values that depend only on the program folder.
void initProgramState(ProgramState &session, const QString &programDir);
// Temp, Afrit and Prent in the program folder, with all missing parents.
bool makeProgramFolders(const ProgramState &session);
QString resourcePath(const ProgramState &session, const QString &file);

// ---- Hooks of later subsystems ------------------------------------------------------------
struct StartupHooks {
    // Creates and opens the data module (aliases, upgrade, opna) at its place in the start, after
    // the windows before it; false ends the program (the hook has shown its message; *error
    // repeats it for the event log).
    std::function<bool(Settings &settings, ProgramState &session, QString *error)> createDataModule;
    // Whether the data folder (a folder or a server) holds the practice's patient table, why not,
    // and whether it can be written. Without a data store the file "patient.db" (any letter
    // case) is looked for in the folder.
    std::function<DataLocationCheck(const QString &dataDir)> checkDataStore;
    // Run before the data folder is checked: a new installation may get its empty store here.
    std::function<void(const QString &dataDir, const QString &localDir, const QString &programFolder)>
        prepareDataFolder;
    // Whether the data folder holds the name index of the flexible search.
    std::function<bool(const QString &dataDir)> hasNameIndex;
};
StartupHooks &startupHooks();

// ---- Start-up steps that need no window ---------------------------------------------------
// The drive mapping: when the shared file is named but missing and a mapping program is named,
// start it through the shell and wait DriveMapDelay milliseconds when 0 < delay < 10000.
void mapSharedDrive(const Settings &settings);
// A file of a folder, whatever the letter case of its name (the empty text when missing).
QString findFileNoCase(const QString &folder, const QString &name);
// The data-folder check; the message (with the folder and the cause) when it fails, and when it
// does not fail but nothing can be written there, the warning that says so.
bool checkDataFolder(const QString &dataDir, QString *message, QString *readOnlyWarning = nullptr);
// The data folder as messages show it: a folder in the system's form, a server without secrets.
QString displayLocation(const QString &dataDir);
// The folders of the credential key file, in order: for a folder practice the data folder, for
// a server practice the folder of the shared settings file (which every workstation reads);
// then the program folder.
QStringList credentialKeyFolders(const ProgramState &state, const Settings &settings);
bool nameIndexMissing(const QString &dataDir);
// Why the printer-section format stops the start, read from the file (empty image, not a
// settings file, the section or key missing, not a number, an older format).
QString iniFormatCause(const IniFile &vorpIni);
// The two chart pictures; the message with the path of the missing one.
bool checkJawPictures(const ProgramState &session, QString *message);
void loadPrintResources(ProgramState &session);

// The phone look-up button's caption: "Sækja símanúmer" with the phone web service, else "Skoða"
// and the name of the public phone directory's site (the host of Get_phone_URL).
QString phoneButtonCaption(bool webService, const QString &directoryUrl);

// Milliseconds from a time to now (the clock seam's now).
qint64 Elapsed_ms(const QDateTime &from);

} // namespace glimra
