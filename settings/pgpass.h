#pragma once
// The server password of a practice on a PostgreSQL server comes from the PostgreSQL password
// file of the workstation's user, never from Vorp.ini or the address: the file the address's
// option passfile names, else PGPASSFILE, else %APPDATA%\postgresql\pgpass.conf on Windows and
// ~/.pgpass elsewhere. Lines are host:port:database:username:password; "*" matches anything and
// "\" escapes ":" and "\"; the first matching line counts. As libpq does, a file that others than
// its owner may read is not used on the systems that have such permissions.
#include "datastore/pgserver.h"

#include <QString>

namespace glimra {

// The password file that applies to an address.
QString serverPasswordFile(const ServerAddress &address);
// The password of the first line of the file's text that matches the address (user: the
// address's, else PGUSER, else the system user); false when no line matches.
bool findServerPassword(const QString &fileText, const ServerAddress &address, QString *password);
// The password from the password file; empty (and *why, for the event log) when there is none.
QString serverPasswordFromFile(const ServerAddress &address, QString *why = nullptr);
// Registers the password file as the data store's server-password provider (both programs, at
// start). A missing password is logged once per address, never the password.
void installServerPasswordFile();

} // namespace glimra
