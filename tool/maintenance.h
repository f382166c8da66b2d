#pragma once
// The maintenance commands beside the verification: the index rebuild of one table, the name
// index rebuild with its report, finding the settings file and data folder, and the reset of
// Vorp's window placements. Logic without a screen; the window and the command line call it.
#include "tool/verification.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace glimra {

// The table file a typed answer names: "Rec" -> "Rec.db", "fee.db" stays (no second extension),
// a path is reduced to its file name. Empty for an empty answer.
QString reindexFileName(const QString &answer);

// Regenerates every index of one table of the store (the primary key's and the named ones of
// the catalogue, a missing one made again), in one unit of work that holds the store against
// every other workstation: all or nothing. False with *error (nothing changed).
bool reindexTable(Store &store, const TableDef &table, QString *error);
// The same for a data folder or server address and a typed table name; the messages are the
// ones the administrator sees ("Taflan \"…\" finnst ekki - Hætt við verkið!").
bool reindexTableIn(const QString &folderOrAddress, const QString &answer, QString *error);

// The name-index rebuild with its report lines (as the window shows them).
struct NameIndexRun {
    QStringList lines;
    bool ok = false;
    bool stopped = false;
    qint64 patients = 0;
    qint64 entries = 0;
};
NameIndexRun rebuildNameIndexIn(const QString &folderOrAddress,
    const std::function<void(const QString &line)> &onLine = {},
    const std::function<void(const QString &status)> &onStatus = {}, const std::atomic<bool> *stop = nullptr);

// Vorp.ini: the first that exists and is larger than 100 bytes of the working folder's and the
// program folder's; empty when none.
QString findVorpIni();
// The data folder: Path/DB of the settings file, else the first of the usual folders that holds
// a store; empty when none.
QString findDataFolder();
// Erases the section "Gluggar" of the settings file; false with *error.
bool resetWindowPlacements(const QString &iniPath, QString *error);

// The command line: "/verify" FOLDER [TABLE ...|/all], "/reindex" TABLE [FOLDER],
// "/S" FOLDER (the name index). Writes the report to standard output; exit code 0 when no defect
// was found and the command did its work, 1 on a defect or failure, 2 for wrong arguments.
bool isMaintenanceCommand(const QStringList &arguments);
int runMaintenanceCommand(const QStringList &arguments);

} // namespace glimra
