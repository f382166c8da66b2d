#pragma once
// Table verification: reads the practice's tables record by record and reports every defect,
// in the report format the administrators know ("Sannprófar Patient.db (Sjúklingaskrá)", one
// line per defect keyed by the record, the totals of each table and of the run). After the
// record tests it checks what only the store can tell: the store file's own integrity, every
// table, column, collation and index of the catalogue, the counters above every number in use,
// and card lines, postings and bookings that point at no patient.
//
// Verification only reads: the store is opened read-only and nothing is written. It runs
// without a screen; the window (TVerifyForm) and the command line (/verify) call it.
#include "datastore/engine.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

namespace glimra {

class TDataForm;

// The tables verified record by record, in the order they are verified.
enum class VerifyTable { Patient, Rec, Faerslur, Dagbok, Fylgiskj, Texti, Ltexti };

struct VerifyTableInfo {
    VerifyTable table;
    QString menuCaption; // "&Sjúklingaskrá"
    QString reportName; // "Patient.db": the name the report and the command line use
    QString catalogueName; // the catalogue's file name
    QString description; // "(Sjúklingaskrá)"
};
const QList<VerifyTableInfo> &verifyTableList();
// A table by the name typed on the command line ("patient", "Rec.db", "dagbok"); nullptr when none.
const VerifyTableInfo *findVerifyTable(const QString &name);

// The tests of the menu "&Prófanir", with their defaults.
struct VerifyTests {
    bool patientNumber = true;
    bool name = true;
    bool kennitala = true;
    bool age = true;
    bool guardian = true;
    bool address = false;
    bool postcode = false;
    bool phone = false;
    bool missingMobile = false;
    bool email = true;
    bool dates = false;
};

struct VerifyOptions {
    QString folder; // as the report names it
    QList<VerifyTable> tables = { VerifyTable::Patient }; // chosen; verified in the list's order
    VerifyTests tests;
    bool storeChecks = true; // the store's own integrity, schema, counters and orphans
    // The post codes of the registry's post-code table; absent: post codes are not tested.
    std::optional<QSet<QString>> postcodes;
    int today = 0; // day number; 0: today
    // Called as each report line is added (the window shows the report as it grows).
    std::function<void(const QString &line)> onLine;
    // "Les færslu #" every 100 records, and the table being read.
    std::function<void(const QString &status)> onStatus;
    const std::atomic<bool> *stop = nullptr; // set from outside: the run ends after the record being read
};

struct VerifyReport {
    QStringList lines;
    qint64 errors = 0;
    qint64 records = 0;
    bool stopped = false;
    bool couldNotRun = false; // the store could not be opened or read at all (also a defect)
    QString text() const; // lines joined with CR LF
};

// Verifies an open data store (read-only use).
VerifyReport verifyStore(Store &store, const VerifyOptions &options);

// Opens the store of a data folder or server address read-only and verifies it. A folder
// without a store, or a store that cannot be opened, is reported as a defect. The post codes
// come from the local store beside the data folder (LocalDB) when the post-code test is on.
VerifyReport verifyFolder(const QString &folderOrAddress, VerifyOptions options);

// Where the local store with the post-code table is for a data folder (empty when none).
QString findPostcodeStore(const QString &dataFolder);
// The post codes of a local store; absent when it cannot be read.
std::optional<QSet<QString>> readPostcodes(const QString &localStoreFile);

// The highest patient number used in any table, and the highest invoice number of the postings
// (0 when none); false with *error when a table cannot be read.
bool highestNumbersInUse(Store &store, qint64 *patient, qint64 *invoice, QString *error);

// Registers the verification as the migration's check of the store it built.
void registerMigrationVerifier();

// Numbers for the report: "1.234.567"; rates with three decimals "1.234,500".
QString verifyRate(qint64 records, qint64 ms);

} // namespace glimra
