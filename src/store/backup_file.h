#pragma once

#include "record_store.h"

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

constexpr int kBackupVersion = 3;
constexpr const char* kBackupApp = "Sorvint School Management";

// One check box of the export: a group of stores, written in this order.
struct BackupGroup {
    std::string key; // what the page sends: "school", "students", ...
    std::vector<std::string> stores;
};
const std::vector<BackupGroup>& backupGroups();

// The stores of the chosen groups, in group order (never in the order chosen). Unknown keys are
// refused; no group gives an empty list.
std::vector<std::string> backupStoresOf(const std::vector<std::string>& groupKeys);

// Every UTF-16 code unit of the name that is not an ASCII letter or digit or in the Devanagari block
// becomes "_" (a character beyond the basic plane is two units, so "__").
std::string safeSchoolName(std::string_view name);

// "Sorvint_Backup_<safe school>_<yyyy-mm-dd>.json", the date being the UTC day of exportedAt.
std::string backupFileName(std::string_view school, std::string_view exportedAt);

// The name the backup carries: the first school profile's name, or "Sorvint".
std::string backupSchoolName(RecordStore& store);

// Writes the backup text of those stores: the members in their order, two-space indentation, every
// record whole as the store holds it (photos included), each store in key order. onStore(i, name)
// is called before store i (from 0) is written. A store that cannot be read, or a record whose text
// is not valid JSON (named by store and id), throws StoreError:
// the caller drops the half-written text rather than hand out a backup that lacks a store.
void writeBackup(RecordStore& store, const std::vector<std::string>& stores, const std::string& exportedAt,
                 const std::string& school, std::ostream& out,
                 const std::function<void(std::size_t, const std::string&)>& onStore = {});

} // namespace sorvint
