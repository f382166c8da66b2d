#pragma once
// The PostgreSQL server as the shared store of a practice with several workstations.
//
// The data-folder setting (Path/DB) names a server with an address of the form
//     postgresql://user@host:port/dbname[?sslmode=require&...]
// instead of a folder; the local folder stays an SQLite store. The address never carries a
// password: libpq reads it from the standard PostgreSQL password file (~/.pgpass, on Windows
// %APPDATA%\postgresql\pgpass.conf, or the file PGPASSFILE / the option passfile names), or
// the program registers a provider that gives it from the protected settings.
//
//   QString err;
//   StoreLocation where = storeLocationFor(settingText, Folder::Data);   // folder or server
//   auto store = Store::open(where, Folder::Data, Store::OpenMode::Existing, &err);
#include "datastore/engine.h"

#include <QMap>
#include <QString>
#include <functional>

namespace glimra {

struct ServerAddress {
    QString host;
    int port = 5432;
    QString user; // empty: libpq's default (the system user)
    QString database;
    // Connection options from the address's query, only the known ones (sslmode, sslrootcert,
    // sslcert, sslkey, passfile, connect_timeout, application_name).
    QMap<QString, QString> options;

    // The address as text, without any secret: for messages, the log and the settings file.
    QString display() const;
    // The same address with another database name (the maintenance database, copies).
    ServerAddress withDatabase(const QString &name) const;
};

// True when the setting names a server ("postgresql://" or "postgres://", any letter case).
bool isServerAddress(const QString &setting);

// Reads an address. Refused with a clear Icelandic message: a password in the address (it
// would sit in the settings file in the clear), an unknown option, an option value that could
// change the connection string, no host or no database name. The message never repeats a
// password.
bool parseServerAddress(const QString &text, ServerAddress *out, QString *error);

// The store of a folder setting: a server address gives a PostgreSQL location (the data folder
// only: the local folder is always an SQLite store), anything else the SQLite store file inside
// the folder.
StoreLocation storeLocationFor(const QString &setting, Folder which);

// The password of a server connection when the program keeps it in its protected settings;
// an empty answer leaves it to the password file. nullptr removes the provider.
using ServerPasswordProvider = std::function<QString(const ServerAddress &address)>;
void setServerPasswordProvider(ServerPasswordProvider provider);

// Opens a connection (Qt's QPSQL) under the given Qt connection name. The caller removes it.
bool openServerConnection(const ServerAddress &address, const QString &connectionName, QString *error);

// Makes the database of the address on its server (UTF-8; the text columns carry the Icelandic
// collation themselves). False with the message when it cannot; true when it already exists.
bool createServerDatabase(const ServerAddress &address, QString *error);
// Drops the database of the address, ending other connections to it (tests, the replace form of
// the store copy never uses it).
bool dropServerDatabase(const ServerAddress &address, QString *error);
bool serverDatabaseExists(const ServerAddress &address, bool *exists, QString *error);

// A new, empty practice store on a server: the database is made when missing, then every table
// of the data folder and puniq's one record, in one unit. A database that already holds the
// practice's tables is never touched: false with a message.
bool createServerStore(const QString &address, QString *error);

// The message when another workstation has the record under edit.
extern const char *const kRecordHeldByOther;

// The PostgreSQL dialect.
std::unique_ptr<SqlDialect> makePostgresDialect();

} // namespace glimra
