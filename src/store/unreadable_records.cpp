#include "unreadable_records.h"

#include "../common/json_depth.h"
#include "json_text.h"
#include "photo_listing.h"
#include "schema.h"

namespace sorvint {

std::string unreadableRecordMessage(const UnreadableRecord& record) {
    return "Record " + std::to_string(record.id) + " of " + record.store +
           " cannot be read and is left out; restore a backup or remove it from the Backup page";
}

std::optional<Json> listedRecord(bool photos, std::int64_t id, std::string_view text) {
    try {
        // The photo is cut out by walking the text, which holds only for checked JSON.
        if (photos)
            checkJsonText(text);
        Json record = parseJsonText(photos ? std::string_view(listedStudentText(id, text)) : text);
        if (record.is_object())
            return record;
    } catch (const std::exception&) {
        // Not a record this program reads.
    }
    return std::nullopt;
}

namespace {

std::vector<std::int64_t> unreadableIds(RecordStore& store, const StoreDef& def) {
    std::vector<std::int64_t> ids;
    store.forEachRaw(def.name, [&](std::int64_t id, std::string_view text) {
        if (!listedRecord(def.photos, id, text))
            ids.push_back(id);
    });
    return ids;
}

} // namespace

std::vector<UnreadableRecord> unreadableRecords(RecordStore& store) {
    std::vector<UnreadableRecord> out;
    // A file found damaged says so on every page already; its pages are not walked again here.
    if (store.damaged())
        return out;
    for (const auto& def : storeSchema()) {
        try {
            // The stores that count their changes (the students with their photos above all) are
            // walked again only after a change.
            const auto ids = store.cached<std::vector<std::int64_t>>(
                def.name, "unreadable", [&] { return unreadableIds(store, def); });
            for (auto id : *ids)
                out.push_back({def.name, id});
        } catch (const std::exception&) {
            // A store SQLite cannot walk is a damaged file, which the lists themselves report.
        }
    }
    return out;
}

} // namespace sorvint
