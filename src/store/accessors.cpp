/*
 * Typed reads and writes over the RecordStore: the save rule shared by the record accessors, the
 * single school profile, cached payment totals, promotion history ordered by its dates and moved
 * in from old JSON text, and cascading deletes of a student or a class. The functions keep no
 * state of their own; each works through the store passed in. Those that read before writing, or
 * that delete across several stores, do so inside one store transaction.
 */
#include "accessors.h"

#include "../common/calendar.h"
#include "../common/errors.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace sorvint {

namespace {

// Each record must carry an integer "id"; at() throws on one without it, and inside the cascades
// that throw ends their transaction.
void deleteAll(RecordStore& store, std::string_view storeName, const Json& records) {
    for (const auto& r : records)
        store.remove(storeName, r.at("id").get<std::int64_t>());
}

} // namespace

std::int64_t saveRecord(RecordStore& store, std::string_view storeName, Json record) {
    if (!record.is_object())
        throw RefusedError("A record must be an object");
    auto it = record.find("id");
    // {"id":7} puts over key 7, while {"id":0}, {"id":null} or no id adds under a new key; a
    // non-number id such as the string "0" counts as set.
    const bool idSet = it != record.end() && !it->is_null() && !(it->is_number() && it->get<double>() == 0);
    if (idSet)
        return store.put(storeName, std::move(record));
    if (it != record.end())
        record.erase(it); // an id of null or zero asks for a new one
    return store.add(storeName, std::move(record));
}

std::int64_t saveSchoolInfo(RecordStore& store, Json data) {
    if (!data.is_object())
        throw RefusedError("The school profile must be an object");
    return store.transaction([&] {
        Json all = store.getAll("school");
        if (!all.empty()) {
            // Any id the caller sent is overwritten with the first record's id, or erased below,
            // so a save replaces the existing profile rather than adding a second one.
            data["id"] = all.front().at("id");
            return store.put("school", std::move(data));
        }
        data.erase("id");
        return store.add("school", std::move(data));
    });
}

Json loadSchoolInfo(RecordStore& store) {
    Json all = store.getAll("school");
    return all.empty() ? Json(nullptr) : all.front();
}

std::shared_ptr<const PaymentTotals> paymentTotalsByStudent(RecordStore& store) {
    return store.cached<PaymentTotals>("feePayments", "paymentTotals", [&] {
        // Only studentId and amount are read from each payment; the totals are kept under
        // "paymentTotals" and shared by every caller until the cache tied to feePayments is
        // dropped.
        return PaymentTotals(store.getAllFields("feePayments", {"studentId", "amount"}));
    });
}

Json getAllPromotionHistory(RecordStore& store) {
    Json all = store.getAll("promotionHistory");
    // Entries from a restore or an earlier version write their moments in other forms
    // ("...T12:00:00+05:30", no milliseconds), so they are ordered by the moment each names, not by
    // their text. An entry whose date cannot be read comes after the others, in key order.
    std::vector<std::pair<std::optional<long long>, Json>> entries;
    entries.reserve(all.size());
    for (auto& e : all) {
        auto it = e.find("date");
        std::optional<long long> moment;
        if (it != e.end() && it->is_string())
            moment = parseMomentMillis(it->get_ref<const std::string&>(), 0);
        entries.emplace_back(moment, std::move(e));
    }
    // Readable moments sort later-first and come before unreadable ones; two unreadable ones
    // compare equal, so stable_sort keeps them in getAll's order. Moments 5, none, 9 come out as
    // 9, 5, none.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first && (!b.first || *a.first > *b.first);
    });
    Json out = Json::array();
    for (auto& [moment, e] : entries)
        out.push_back(std::move(e));
    return out;
}

std::int64_t savePromotionHistory(RecordStore& store, Json entry) {
    if (!entry.is_object())
        throw RefusedError("A promotion history entry must be an object");
    entry.erase("id");
    return store.add("promotionHistory", std::move(entry));
}

bool migratePromotionHistory(RecordStore& store, const std::string& text) {
    // Empty text means nothing to migrate and nothing to remove, hence false.
    if (text.empty())
        return false;
    Json list = Json::parse(text, nullptr, false);
    if (list.is_discarded())
        throw RefusedError("The stored promotion history is not valid JSON");
    // A list that is empty or not an array still returns true, so the caller removes the old text.
    if (!list.is_array() || list.empty())
        return true;
    // When the store already holds history, nothing is added and true is returned, so a second run
    // cannot add the entries twice.
    if (store.count("promotionHistory") > 0)
        return true;
    store.transaction([&] {
        // Entries are added from the last to the first, so the list's first entry gets the highest
        // key; an entry that is not an object throws and ends the transaction.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (!it->is_object())
                throw RefusedError("A stored promotion history entry is not an object");
            Json entry = *it;
            entry.erase("id");
            store.add("promotionHistory", std::move(entry));
        }
    });
    return true;
}

void deleteStudentCascade(RecordStore& store, std::int64_t studentId) {
    store.transaction([&] {
        deleteAll(store, "marks", store.getByIndex("marks", "by_student", studentId));
        deleteAll(store, "feePayments", store.getByIndex("feePayments", "by_student", studentId));
        // Transport payments go with the assignments; a student without one keeps his payments.
        for (const auto& assignment : store.getByIndex("studentTransport", "by_student", studentId)) {
            // These payments are found by student, not by assignment, so the first assignment's
            // pass removes all of them.
            deleteAll(store, "transportPayments",
                      store.getByIndex("transportPayments", "by_student", studentId));
            store.remove("studentTransport", assignment.at("id").get<std::int64_t>());
        }
        deleteAll(store, "workingDays", store.getByIndex("workingDays", "by_student", studentId));
        store.remove("students", studentId);
    });
}

void deleteClassCascade(RecordStore& store, std::int64_t classId) {
    store.transaction([&] {
        // Each student goes through the full student cascade first, before the by_class indexes of
        // the other stores are read.
        for (const auto& s : store.getByIndex("students", "by_class", classId))
            deleteStudentCascade(store, s.at("id").get<std::int64_t>());
        for (const char* name : {"subjects", "marks", "fees", "workingDays", "otherActivities", "oaSubjects"})
            deleteAll(store, name, store.getByIndex(name, "by_class", classId));
        // The class record itself is removed last, after everything indexed by it.
        store.remove("classes", classId);
    });
}

} // namespace sorvint
