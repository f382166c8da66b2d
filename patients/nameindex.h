#pragma once
// The name index Leit.DB of the flexible name search: for every patient a few variants of the
// full name (Name, Uniq), so that a patient is found by any word order or initial of the name.
// Update_flex keeps one patient's entries up to date; rebuildNameIndex makes the whole index
// from the patient table (VorpTool's rebuild calls the same code).
#include <QString>
#include <QStringList>
#include <functional>

namespace glimra {

class TDataForm;
class Table;

// The variants of a full name, where first is the text before the first space, last the text
// after the last space and middle what lies between (its inner spaces kept):
// the full name; last + " " + first; when middle is longer than one character,
// first + " " + initial + " " + last and first + " " + initial + ". " + last; when middle is not
// empty, first + " " + last and middle + " " + last. A one-word name gives itself only; an
// empty name none; a variant equal to an earlier one is not repeated.
QStringList nameVariants(const QString &fullName);

// Within the caller's unit of work: replaces the entries of patient n by the variants of name,
// with the display fields given. Gives the number of entries added, -1 on failure (*error).
int writeNameEntries(Table &leit, const QString &name, int n, const QString &address, const QString &postcode,
    const QString &kennitala, QString *error);
// Within the caller's unit of work: deletes every entry of patient n; false on failure.
bool deleteNameEntries(Table &leit, int n, QString *error);

// Update_flex: its own unit of work under the folder lock. A failure shows "Villa: " and the
// message. Returns the number of entries added, -1 on failure.
int Update_flex(TDataForm &data, const QString &name, int n);
// The same inside a unit of work the caller holds (saving a patient); no message shown.
int Update_flex_in_unit(TDataForm &data, const QString &name, int n, QString *error);

// Empties Leit.DB and writes the entries of every patient of the patient table, in one unit of
// work. progress (optional) gets the patients done and the total every 100 patients and may
// answer false to stop (nothing is then changed). Returns the number of entries written, or -1
// (*error) when the rebuild failed or was stopped.
int rebuildNameIndex(TDataForm &data, QString *error, const std::function<bool(int done, int total)> &progress = {});

} // namespace glimra
