#pragma once
// Files the tool makes whole under a name of their own and then moves to the name readers use,
// so that a run stopped or killed at any moment leaves either the finished file or none.
#include <QString>

namespace glimra {

// Writes the file's data from the system's cache to the disk.
bool syncFile(const QString &path, QString *error);

// Moves a finished file (synced first) to a name that must be free; the folder entry is synced
// after the move. False with *error when the name is taken or the move fails: the file then stays
// where it was.
bool moveIntoPlace(const QString &from, const QString &to, QString *error);

// A name beside `path` that no other file has: path + "." + random letters + "." + suffix.
QString uniqueNameBeside(const QString &path, const QString &suffix);

} // namespace glimra
