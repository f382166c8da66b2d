#pragma once
// The table engine: stores reached through aliases, and a cursor-style Table over them.
//
//   Session session;
//   session.defineAlias("VORP", StoreLocation::sqliteFolder(dataDir), Folder::Data, &err);
//   Table t(&session, "VORP", "Patient.DB");
//   t.setIndexName("namex");
//   t.setRange({"Jón"}, {"Jónöö"});          // both ends included: a prefix match
//   if (t.open(&err)) { for (t.first(); !t.eof(); t.next()) use(t.text("name")); t.close(); }
//
// Writes: t.edit(); t.setValue("name", "..."); t.post(&err)  /  t.append(); ...; t.post(&err).
// Every statement is generated from the catalogue (names) with bound parameters (values); a
// filter is a structured value. Reads page through the index with keyset queries, so a table
// left open holds no lock on the store.
#include "datastore/store.h"
#include "datastore/table.h"
