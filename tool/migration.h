#pragma once
// Bringing a practice over from the old program: every table of its old data folder (and of the
// old local folder) read with the Paradox reader and written, through the catalogue, into a new
// store: an SQLite data folder or a PostgreSQL server.
//
// The new store is built whole beside the target first (a hidden folder inside an SQLite target;
// a temporary folder for a server), then the data module's upgrade (TDataForm::uppfaera) runs on
// it, the counters are set above every number in use, the name index is built, and the
// verification registered by the table verification runs. Only then is it put in place in one
// step: the store file renamed into the target folder, or copied to the server in one unit of
// work (tool/storecopy.h). A failure or a stop leaves the target as it was. The old folders are
// only read: their files are opened read-only, never locked, rewritten or deleted.
//
// A record that cannot be read or stored (a damaged record, a value the new layout cannot hold,
// a key used twice, a block of records the file has lost) is skipped and reported with its
// position and cause. Unless skips are accepted, a migration that would skip any record writes
// nothing, so that the practice decides with the report in hand.
//
//   VorpTool /migrate OLDFOLDER TARGET [/local OLDLOCALFOLDER] [/localtarget FOLDER] [/accept-skips]
#include "datastore/catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace glimra {

class TDataForm;

struct MigrationOptions {
    QString oldFolder; // the old data folder (Patient.DB and the other tables)
    // The old local folder (PNUM.DB, tjodskra.db, girolist.db); empty: those tables are taken
    // from the old data folder when they are there.
    QString oldLocalFolder;
    QString target; // a data folder (the store file vorp.sqlite goes there) or postgresql://...
    // Where the local store (local.sqlite) goes; empty: the target folder (an SQLite target).
    // Needed with a server target when the old folders have local tables.
    QString localTarget;
    bool acceptSkips = false;
    // A line of progress and the percent done; answering false stops the migration (nothing is
    // written to the target).
    std::function<bool(const QString &line, int percent)> progress;
};

struct MigrationTable {
    QString table; // the catalogue's file name ("Patient.DB")
    Folder folder = Folder::Data;
    QString oldFile; // the old table's path; empty when the old folder lacks it
    qint64 read = 0, written = 0, skipped = 0;
    bool unreadable = false; // the old table could not be opened at all (its records are all lost)
    QStringList reasons; // each skipped record or lost block, with its position and cause
    QStringList notes; // what else the practice should know (fields added or left, texts shortened)
};

struct MigrationReport {
    bool ok = false; // the target now holds the migrated practice
    bool stopped = false;
    QString error; // why nothing was written (empty when ok)
    QString from, to, localTo;
    QList<MigrationTable> tables;
    QStringList otherFiles; // tables of the old folders that are not the program's
    QString upgrade; // what the upgrade of older tables did ("Skrár uppfærðar:" lines)
    int nameEntries = -1; // entries of the name index built (-1: not built)
    QString verification; // the verification's report (empty when none is registered)
    qint64 milliseconds = 0;

    qint64 read() const { return sum(&MigrationTable::read); }
    qint64 written() const { return sum(&MigrationTable::written); }
    qint64 skipped() const { return sum(&MigrationTable::skipped); }
    // The report as the window and the command line show it.
    QString text() const;

private:
    qint64 sum(qint64 MigrationTable::*count) const;
};

MigrationReport migrateOldFolder(const MigrationOptions &options);

// The verification of the migrated store, which the table verification registers: it runs on the
// new store before it is put in place and gives its report; false when it could not run.
using MigrationVerifier = std::function<bool(TDataForm &data, QString *report)>;
void setMigrationVerifier(MigrationVerifier verifier);

// The command line: "/migrate" OLDFOLDER TARGET [/local OLDLOCALFOLDER] [/localtarget FOLDER]
// [/accept-skips]. Writes progress and the report; the exit code is 0 when migrated, 1 when
// nothing was written (a failure, a stop, or records that would be skipped without
// /accept-skips), 2 for wrong arguments.
bool isMigrateCommand(const QStringList &arguments);
int runMigrateCommand(const QStringList &arguments);

} // namespace glimra
