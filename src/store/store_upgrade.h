#pragma once

struct sqlite3;

namespace sorvint {

// Brings a store file up to the program's schema: refuses a file written by a newer program, then
// runs every upgrade step that an older file still needs, all in one transaction, and records the
// schema version. Each step adds what is missing and never deletes or changes a record, so running
// it twice changes nothing.
void upgradeStoreFile(sqlite3* db);

} // namespace sorvint
