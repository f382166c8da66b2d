#pragma once
// Copying a whole practice store from one engine to the other: from the SQLite store of a data
// folder to a PostgreSQL server when a practice grows to several workstations, and back.
//
// Every table of the data folder's catalogue is copied, record by record with its row identity
// (bookmarks and AutoInc numbers stay), inside one unit of work on the target that holds the
// target exclusively; the source is read as one consistent snapshot. Before the unit commits,
// the records of every table are counted on both sides; any difference, or any failure, leaves
// the target as it was. A target that already holds data is refused unless the caller asks to
// replace it. A new store file is written under a name of its own beside it and takes its name
// only when complete, so that a copy that fails or is killed leaves no store behind.
//
//   VorpTool /copy FROM TO [/replace]
// FROM and TO: a data folder (its store file vorp.sqlite), a store file, or a server address
// postgresql://user@host:port/dbname (the password from the PostgreSQL password file).
#include "datastore/engine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace glimra {

struct StoreCopyOptions {
    QString from;
    QString to;
    bool replace = false;
    // One line per table as it is copied (for the window's report and the command line).
    std::function<void(const QString &line)> progress;
};

struct StoreCopyTable {
    QString table; // file name ("Patient.DB")
    qint64 source = 0; // records in the source (0 when the source lacks the table)
    qint64 target = 0; // records in the target after the copy, counted before the commit
    bool inSource = true;
};

struct StoreCopyReport {
    bool ok = false;
    QString fromDisplay, toDisplay; // the two stores, without secrets
    QList<StoreCopyTable> tables;
    QString error; // why nothing was copied (empty when ok)
    qint64 milliseconds = 0;
    qint64 totalRecords() const;
    // The report as the window and the command line show it.
    QString text() const;
};

// The store a FROM or TO text names.
StoreLocation storeCopyLocation(const QString &text);

StoreCopyReport copyStore(const StoreCopyOptions &options);

// The command-line form: "/copy" FROM TO [/replace]. Writes the report to standard output and
// returns the process's exit code (0 copied, 1 refused or failed, 2 wrong arguments).
bool isStoreCopyCommand(const QStringList &arguments);
int runStoreCopyCommand(const QStringList &arguments);

} // namespace glimra
