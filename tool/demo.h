#pragma once
// The demo practice: a complete, realistic practice written into a new store, for people to try
// the programs on and for the benchmarks to measure. Everything follows from the seed: the same
// options give the same rows.
//
// What a practice holds: patients with Icelandic names (genders as Gender_from_name reads them),
// valid kennitölur over a realistic age spread, guardians for children, addresses with real post
// codes, phones and e-mail; years of treatment-card lines priced from the procedure register for
// the fee class of the patient's age, discounts, payments and the insurer's share, the postings
// of the invoices with their numbers; tooth statuses that agree with the card's chart effects,
// older statuses, notes and warnings, recall dates; the appointment book of several practitioners
// in the past months and the coming weeks, the waiting list, documents, periodontal charts, the
// name index, the local registry copy, and the practice's settings in Vorp.ini.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;

namespace glimra {

struct DemoOptions {
    QString folder; // the practice's program folder: DB/, LocalDB/ and Vorp.ini
    int patients = 2000;
    quint32 seed = 1;
    int years = 20; // years of history
    int today = 0; // day number of "today"; 0: today by the clock
    QString resourcesFolder; // Adgerdaskra.txt and Effect.txt; empty: the program's resources/
    QString iniTemplate; // the Vorp.ini to start from when the folder has none; empty: the program's
    int patientsPerUnit = 2000; // patients written per unit of work
};

struct DemoPractitioner {
    QString name, title, number, kennitala;
    quint32 colour = 0xFFFFFF; // 0x00BBGGRR
    qint32 specialties = 0;
    qint32 flags = 0;
};

struct DemoPractice {
    QString owner, ownerKennitala, kennitala, address, postLine, phone, bank;
};

struct DemoReport {
    QList<QPair<QString, qint64>> rows; // table file name, rows written
    qint64 milliseconds = 0;
    QString dataDir, localDir, iniPath;
    int invoices = 0;
    QStringList setAside; // stores moved aside (renamed, never deleted) to make room
};

// Progress: a line of text and the percent done; answering false stops the run.
using DemoProgress = std::function<bool(const QString &line, int percent)>;

// "Hætt við: engin gögn vistuð." — the run was stopped and what it had made removed.
extern const char *const kDemoStopped;

// A file of the program folder: beside the running program, or in the build tree's program/.
QString programFile(const QString &name);

// The store folders of a practice folder.
QString demoDataDir(const DemoOptions &options); // folder/DB
QString demoLocalDir(const DemoOptions &options); // folder/LocalDB

// Holds a practice folder while a demo practice is made there, against every other run of
// VorpTool /demo or the window (a lock file in the folder; one left by a run that was killed is
// taken over).
class DemoFolderLock {
public:
    explicit DemoFolderLock(const QString &folder);
    ~DemoFolderLock();
    DemoFolderLock(const DemoFolderLock &) = delete;
    DemoFolderLock &operator=(const DemoFolderLock &) = delete;
    // False with *error naming the other run when the folder is held.
    bool tryLock(QString *error);

private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
};

// Writes the practice, holding the folder (DemoFolderLock). The data store must not exist yet (an
// existing one is never touched). Both stores are built in a folder of their own inside the
// practice folder and move to DB/ and LocalDB/ only when complete, the data store last: a run that
// fails, is stopped or is killed at any moment leaves the folder without a data store, never with
// a half-made one. A local store found without a data store beside it (an empty one of a first
// start, or one of a run killed between the two moves) is set aside then, renamed, never deleted.
// The settings go into folder/Vorp.ini (created from the template when missing; other sections
// kept) before the stores move in.
bool makeDemoPractice(const DemoOptions &options, const DemoProgress &progress, DemoReport *report, QString *error);

// The practitioners and practice settings alone, into folder/Vorp.ini.
bool writeDemoSettings(const DemoOptions &options, QString *iniPath, QString *error);
QList<DemoPractitioner> demoPractitioners(const DemoOptions &options);
DemoPractice demoPractice(const DemoOptions &options);

// ---- VorpTool's command line ---------------------------------------------------------------
// "/demo FOLDER [/patients N] [/seed S] [/years Y] [/today D.M.YYYY] [/keep]". With /keep a
// complete existing practice (one with patients, its patient counter above every patient's number)
// is kept and only its missing settings are written; a store that is empty, half-made or damaged is
// set aside (renamed, never deleted) and a new practice made in its place. Without /keep an
// existing store is refused.
bool isDemoCommand(const QStringList &arguments);
// Runs it, reporting on standard output; the process exit code.
int runDemoCommand(const QStringList &arguments);

} // namespace glimra
