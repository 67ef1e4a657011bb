#include "restore.h"

#include "../common/errors.h"
#include "json_text.h"
#include "undo_change.h"

#include <algorithm>

namespace sorvint {

namespace {

// The id of a record when it is a plain integer literal from 1 to 2^53 - 1, else 0.
std::int64_t plainId(std::string_view value) {
    if (value.empty() || value.size() > 16 || value.front() < '1' || value.front() > '9')
        return 0;
    std::int64_t id = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return 0;
        id = id * 10 + (c - '0');
    }
    return id <= kMaxRecordId ? id : 0;
}

// Writes one record of the file; false when it is counted as a failure. A store failure throws.
bool restoreRecord(RecordStore& store, RecordStore::RawWriter& writer, const std::string& storeName,
                   std::string_view record, std::string& scratch) {
    if (record.empty() || record.front() != '{')
        return false;
    // Most records (and every photo) go in as the text they are. Records whose id needs the store's
    // own rule (missing, null, 5.0, out of range), with repeated fields, or with a photo that is an
    // image address go through the ordinary write.
    std::vector<std::string> keys;
    std::string_view idText, photoText;
    bool repeated = false;
    forEachJsonMember(record, [&](const std::string& key, std::string_view value) {
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            repeated = true;
        keys.push_back(key);
        if (key == "id")
            idText = value;
        else if (key == "photo")
            photoText = value;
    });
    std::int64_t id = plainId(idText);
    if (id && !repeated && !photoText.starts_with("\"photo/")) {
        scratch.clear();
        appendCompactJson(record, scratch);
        writer.put(id, scratch);
        return true;
    }
    Json parsed;
    try {
        parsed = Json::parse(record);
    } catch (const Json::exception&) {
        return false;
    }
    try {
        store.put(storeName, std::move(parsed));
    } catch (const RefusedError&) {
        return false;
    }
    return true;
}

} // namespace

RestoreResult restoreBackup(RecordStore& store, std::string_view text, RestoreMode mode,
                            const RestoreListener& listener) {
    return restoreBackup(
        store, checkBackup(text),
        [text](const CheckedBackup::Span& s) { return text.substr(s.offset, s.size); }, mode, listener);
}

RestoreResult restoreBackup(RecordStore& store, const CheckedBackup& backup, const RecordText& recordText,
                            RestoreMode mode, const RestoreListener& listener) {
    if (backup.records.size() != backup.info.members.size())
        throw std::logic_error("a checked backup holds the records of every member");
    RestoreResult result;
    std::string scratch;
    store.transaction([&] {
        // The records saved for undoing the last promotion no longer fit what the restore writes.
        dropUndoChanges(store, "restore");
        if (mode == RestoreMode::Replace) {
            const auto& schema = storeSchema();
            for (std::size_t i = 0; i < schema.size(); ++i) {
                if (listener.clearing)
                    listener.clearing(i, schema[i].name);
                store.clear(schema[i].name);
            }
            if (listener.cleared)
                listener.cleared();
        }
        const std::size_t total = backup.info.members.size();
        for (std::size_t i = 0; i < total; ++i) {
            const std::string& name = backup.info.members[i].name;
            if (listener.storeStarted)
                listener.storeStarted(i, total, name);
            StoreOutcome outcome{name};
            const BackupMember& info = backup.info.members[i];
            if (!info.isList || info.records == 0) {
                outcome.skipped = true;
            } else if (!findStore(name)) {
                // Never a new table: every record of an unknown store is a failure.
                outcome.failed = info.records;
            } else {
                RecordStore::RawWriter writer(store, name);
                for (const auto& span : backup.records[i]) {
                    if (restoreRecord(store, writer, name, recordText(span), scratch))
                        ++outcome.written;
                    else
                        ++outcome.failed;
                }
                writer.finish();
            }
            result.written += outcome.written;
            result.failed += outcome.failed;
            result.stores.push_back(outcome);
            if (listener.storeDone)
                listener.storeDone(i, total, outcome);
        }
    });
    return result;
}

void resetAllData(RecordStore& store) {
    store.transaction([&] {
        dropUndoChanges(store, "reset");
        for (const auto& s : storeSchema())
            store.clear(s.name);
    });
}

Json storeSummary(RecordStore& store) {
    Json out = Json::array();
    for (const auto& s : storeSchema()) {
        try {
            out.push_back({{"store", s.name}, {"count", store.count(s.name)}});
        } catch (const StoreError& e) {
            out.push_back({{"store", s.name}, {"error", e.what()}});
        }
    }
    return out;
}

} // namespace sorvint
