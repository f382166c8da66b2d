#pragma once
// An old program's data folder and local folder, generated: every table of the catalogue as a
// Paradox table written with pxlib (memo and blob values, Icelandic text in the old code pages,
// the extremes of each type, bytes beginning with 0), with the rows kept so that a test can
// compare what arrives field by field. Used by the migration tests and the benchmark.
#include "tool/tests/pxwriter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace glimra::test {

struct OldFolderOptions {
    int patients = 60;
    int cardLinesPerPatient = 4;
    int otherRows = 40; // rows of each of the other tables
    // Fields of a later version left out, as a folder of an older version lacks them
    // ("Patient.DB:email", ...), and tables it does not have at all ("LTexti.db").
    QStringList omitFields;
    QStringList omitTables;
    bool withLocalFolder = true; // the local tables in a folder of their own (else in the data folder)
};

struct OldTable {
    QString path;
    QList<PxFieldSpec> layout; // as written (the catalogue's fields less the omitted ones)
    QList<QVariantList> rows; // as written, a value per field of layout (a null QVariant is blank)
    int codePage = 1252;
};

struct OldFolder {
    QString dataDir, localDir;
    QHash<QString, OldTable> tables; // by catalogue file name
    qint64 records() const;
};

// Writes the folders under root ("DB" and "LocalDB"). False with *error on failure.
bool writeOldFolder(const QString &root, const OldFolderOptions &options, OldFolder *out, QString *error);

} // namespace glimra::test
