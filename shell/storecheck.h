#pragma once
// The start's look at the data folder before the data module opens it: is the practice's store
// there, and if not, why not (so that the message names the real cause); can it be written.
//
// The data folder is a location: a folder holding the SQLite store (vorp.sqlite), or a
// PostgreSQL server address. Nothing here creates or writes anything.
#include <QByteArray>
#include <QString>

namespace glimra {

// What the file system says of a data folder and its store file (gathered in one place, so that
// the reading of them can be tested also for what a test cannot make, such as a file its
// owner may not read when the tests run as the administrator).
struct StoreFileFacts {
    QString folder, file; // the data folder and its store file
    bool folderExists = false, folderIsDir = false, folderReadable = false, folderWritable = false;
    bool fileExists = false, fileIsDir = false, fileReadable = false, fileWritable = false;
    qint64 size = 0;
    QByteArray head; // the first 100 bytes (the SQLite header)
};
StoreFileFacts storeFileFacts(const QString &folder);

// Why the store file cannot be a practice's store, judged from the facts alone (the folder, the
// file, the header); empty when nothing is wrong with it that far.
QString storeFileFault(const StoreFileFacts &facts);
// Why a store that can be written is read-only here; empty when it can be written.
QString storeReadOnlyCause(const StoreFileFacts &facts);

struct DataLocationCheck {
    bool ok = false; // the practice's patient table is there
    QString cause; // why not (Icelandic, for the start-up message)
    QString readOnly; // when ok: why nothing can be written, or empty
};
// Opens the store of the location read-only (a server: connects) and looks for the patient table.
DataLocationCheck checkDataLocation(const QString &location);
// Whether the store of the location holds a table (the name index "Leit"); false when it cannot
// be opened.
bool dataLocationHasTable(const QString &location, const QString &table);

// An Icelandic reading of a server's refusal (not reached, login refused, no such database).
QString serverFailureCause(const QString &driverMessage);

} // namespace glimra
