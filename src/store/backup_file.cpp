/*
 * Turns the export page's choices into backup text and a file name. Chosen groups map to an
 * ordered list of stores, and the school name is made safe for use in the file name. writeBackup
 * then streams the chosen stores, record by record, into one indented JSON document.
 * backupSchoolName gives the name that goes both into the file's "school" member and into
 * backupFileName. Output is buffered and written out in steps of about one megabyte, and any
 * stream failure throws StoreError.
 */
#include "backup_file.h"

#include "../common/errors.h"
#include "../common/json_depth.h"
#include "json_text.h"

namespace sorvint {

const std::vector<BackupGroup>& backupGroups() {
    // The promotion history goes with the students: a backup restored with "Replace All" would
    // otherwise lose it, since that mode clears every store.
    static const std::vector<BackupGroup> groups = {
        {"school", {"school"}},
        {"students", {"students", "promotionHistory"}},
        {"academic", {"classes", "subjects", "oaSubjects"}},
        {"exams", {"marks", "otherActivities", "workingDays"}},
        {"fees", {"fees", "feePayments", "receipts"}},
        {"transport", {"transportRoutes", "studentTransport", "transportPayments"}},
    };
    return groups;
}

std::vector<std::string> backupStoresOf(const std::vector<std::string>& groupKeys) {
    // Every key is checked before any store is gathered, so one unknown key refuses the whole
    // request.
    for (const auto& k : groupKeys) {
        bool known = false;
        for (const auto& g : backupGroups())
            known = known || g.key == k;
        if (!known)
            throw RefusedError("Unknown backup group: " + k);
    }
    std::vector<std::string> stores;
    // Groups in the outer loop give group order, and the break adds each group once even when its
    // key is chosen twice: {"fees","school","fees"} gives school, fees, feePayments, receipts.
    for (const auto& g : backupGroups())
        for (const auto& k : groupKeys)
            if (g.key == k) {
                stores.insert(stores.end(), g.stores.begin(), g.stores.end());
                break;
            }
    return stores;
}

std::string safeSchoolName(std::string_view name) {
    std::string out;
    std::size_t i = 0;
    while (i < name.size()) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            out.push_back(keep ? static_cast<char>(c) : '_');
            ++i;
            continue;
        }
        // The sequence length comes from the lead byte: 0xC3 gives 2, 0xE0 gives 3, 0xF0 gives 4.
        // A sequence cut off by the end of the name is taken as one stray byte.
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (i + len > name.size())
            len = 1;
        std::uint32_t cp = 0;
        if (len == 1) {
            out.push_back('_'); // a stray byte
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits; for len 3 it is 0x0F. Bytes E0 A4 95 give
        // 0x915, inside 0x900–0x97F, and are copied as they are, while C3 A0 gives 0xE0 and
        // becomes "_".
        cp = c & (0xFF >> (len + 1));
        for (std::size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        if (cp >= 0x900 && cp <= 0x97F)
            out.append(name.substr(i, len));
        else
            out.append(cp > 0xFFFF ? "__" : "_");
        i += len;
    }
    return out;
}

std::string backupFileName(std::string_view school, std::string_view exportedAt) {
    // The date is the first ten characters of exportedAt, or all of it when it is shorter.
    return "Sorvint_Backup_" + safeSchoolName(school) + "_" + std::string(exportedAt.substr(0, 10)) + ".json";
}

std::string backupSchoolName(RecordStore& store) {
    std::string name;
    store.forEachRaw("school", [&](std::int64_t, std::string_view text) {
        // Only the first readable profile names the school: an empty name is set to "Sorvint"
        // there, so later records are skipped. A record that does not parse is passed over and the
        // next one is tried.
        if (!name.empty())
            return;
        Json rec;
        try {
            rec = parseJsonText(text);
        } catch (const std::exception&) {
            return; // a damaged profile names no school; the export itself reports the record
        }
        auto it = rec.find("name");
        name = it != rec.end() && it->is_string() ? it->get<std::string>() : std::string();
        if (name.empty())
            name = "Sorvint";
    });
    // No readable profile at all, including an empty store, also gives "Sorvint".
    return name.empty() ? "Sorvint" : name;
}

void writeBackup(RecordStore& store, const std::vector<std::string>& stores, const std::string& exportedAt,
                 const std::string& school, std::ostream& out,
                 const std::function<void(std::size_t, const std::string&)>& onStore) {
    std::string buf;
    buf.reserve(1 << 20);
    auto flush = [&] {
        out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
        if (!out)
            throw StoreError("The backup file could not be written");
        buf.clear();
    };
    buf += "{\n  \"version\": " + std::to_string(kBackupVersion) +
           ",\n  \"app\": " + Json(kBackupApp).dump() + ",\n  \"exportedAt\": " + Json(exportedAt).dump() +
           ",\n  \"school\": " + Json(school).dump(-1, ' ', false, Json::error_handler_t::replace) +
           ",\n  \"stores\": {";
    for (std::size_t i = 0; i < stores.size(); ++i) {
        if (onStore)
            onStore(i, stores[i]);
        buf += i == 0 ? "\n    " : ",\n    ";
        buf += Json(stores[i]).dump() + ": [";
        bool first = true;
        store.forEachRaw(stores[i], [&](std::int64_t id, std::string_view text) {
            // The layout below walks the text as JSON; a record damaged on disk would come out as
            // a file that no restore accepts. Stop instead, naming the record.
            try {
                checkJsonText(text);
            } catch (const JsonTextError& e) {
                throw StoreError("Record " + std::to_string(id) + " of store " + stores[i] +
                                 " is damaged and cannot be written to a backup (" + e.what() + ")");
            }
            buf += first ? "\n      " : ",\n      ";
            first = false;
            appendIndentedJson(text, 3, buf);
            // The buffer is written out whenever it reaches 1 MiB (1 << 20 bytes), so the output
            // text held in memory stays near one buffer.
            if (buf.size() >= (1 << 20))
                flush();
        });
        // An empty store ends as "[]", while a store with records closes its list on its own line.
        if (!first)
            buf += "\n    ";
        buf += "]";
    }
    // With no stores, the member is written as "stores": {} and the document closes right after
    // it.
    buf += stores.empty() ? "}\n}" : "\n  }\n}";
    flush();
    // The stream is flushed and checked once more, so a failure at that last write still throws.
    out.flush();
    if (!out)
        throw StoreError("The backup file could not be written");
}

} // namespace sorvint
