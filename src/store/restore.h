#pragma once

#include "checked_file.h"
#include "record_store.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

constexpr const char* kNotABackup = "This is not a valid Sorvint backup file";
constexpr const char* kNotParsed = "The file could not be parsed: ";

// One member of the file's `stores`, in file order.
struct BackupMember {
    std::string name;
    bool isList = false;
    std::size_t records = 0; // elements of the list; 0 when it is not a list
};

// What the page shows of a file before restoring it.
struct BackupInfo {
    Json exportedAt; // as the file has it, or null
    Json school;     // as the file has it, or null
    std::size_t records = 0;
    std::vector<BackupMember> members;
};

// Reads and checks a backup text: one JSON object whose `version` and `stores` are both present
// and neither null, false, zero nor empty text, and whose `stores` is an object. Throws
// RefusedError with kNotParsed and the reason, or with kNotABackup.
BackupInfo readBackupInfo(std::string_view text);

// A checked file and where each record lies in its bytes, so that restoring those same bytes later
// need neither check them again nor hold them all at once.
struct CheckedBackup {
    BackupInfo info;
    struct Span {
        std::uint64_t offset = 0; // from the start of the text (a byte order mark included)
        std::uint64_t size = 0;
    };
    std::vector<std::vector<Span>> records; // per member of info.members, each record's text
};

// readBackupInfo, keeping the positions as well.
CheckedBackup checkBackup(std::string_view text);

// The same for a file, read a block at a time and never held whole, with the prints of its blocks.
// Nothing when the file is not a backup that checkBackup would accept: checkBackup of its whole text
// then decides and words the refusal.
struct CheckedFile {
    CheckedBackup backup;
    FilePrints prints;
};
std::optional<CheckedFile> checkPlainBackupFile(const std::string& path);

enum class RestoreMode { Merge, Replace };

struct StoreOutcome {
    std::string name;
    bool skipped = false; // not a list, or an empty one
    std::size_t written = 0;
    std::size_t failed = 0;
};

// What a restore reports while it runs, so that the page can show it store by store.
struct RestoreListener {
    std::function<void(std::size_t index, const std::string& store)> clearing; // Replace All, 0..14
    std::function<void()> cleared;
    std::function<void(std::size_t index, std::size_t total, const std::string& name)> storeStarted;
    std::function<void(std::size_t index, std::size_t total, const StoreOutcome&)> storeDone;
};

struct RestoreResult {
    std::vector<StoreOutcome> stores;
    std::size_t written = 0;
    std::size_t failed = 0;
};

// Restores a checked backup text in one transaction. Replace All first clears all fifteen stores.
// Each record of each member, in file order, is written whole, keeping its id (one without id gets
// a new one) and moving the numbering past it; a record that cannot be written (not an object, an
// id that is not a whole number from 1 to 2^53 - 1, a store name the store does not have) is
// counted and skipped. A store failure undoes the whole restore and throws StoreError.
RestoreResult restoreBackup(RecordStore& store, std::string_view text, RestoreMode mode,
                            const RestoreListener& listener = {});

// The same for a file that checkBackup has already checked: recordText answers the text of a
// record at its span, taken from the very bytes that were checked (the caller makes sure of that,
// and throws when it cannot, which undoes the restore as any failure does).
using RecordText = std::function<std::string_view(const CheckedBackup::Span&)>;
RestoreResult restoreBackup(RecordStore& store, const CheckedBackup& checked, const RecordText& recordText,
                            RestoreMode mode, const RestoreListener& listener = {});

// Deletes every record of all fifteen stores in one transaction; the numbering is kept.
void resetAllData(RecordStore& store);

// Per store of the schema, in order: {"store", "count"} or {"store", "error"}.
Json storeSummary(RecordStore& store);

} // namespace sorvint
