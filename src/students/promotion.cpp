/*
 * Moves ticked students from one class to another inside a single store transaction, writes a
 * history entry and keeps the before and after text of every record it touched as an undo change,
 * so that the newest promotion can be taken back. checkPromotion holds the refusals made before
 * anything is read, and promoteStudents runs it again inside its transaction before rewriting
 * students and deleting their marks, their own working days and their activity records.
 * promoteStudentsKept wraps that in a snapshot and a kept action. undoLastPromotion reads the
 * saved change back, refuses when the records have moved on since, and puts it back.
 * promotionHistoryView and promotionClass only read.
 */
#include "promotion.h"

#include "../common/errors.h"
#include "../common/form_limits.h"
#include "../common/form_text.h"
#include "../common/iso_moment.h"
#include "../common/json_depth.h"
#include "../common/record_id.h"
#include "../common/roll_order.h"
#include "../store/accessors.h"
#include "../store/risky_steps.h"
#include "../store/undo_change.h"

#include <algorithm>
#include <map>
#include <set>

namespace sorvint {

namespace {

// A class's name as the history writes it: "?" when the class is not found.
std::string classNameOr(RecordStore& store, std::int64_t classId, const std::string& missing) {
    auto cls = store.get("classes", classId);
    if (!cls)
        return missing;
    auto it = cls->find("name");
    // The fallback text is returned both when the class record is gone and when its name is absent
    // or not a string, so history entries and messages always get some text.
    return it != cls->end() && it->is_string() ? it->get<std::string>() : missing;
}

// The students of a class in natural roll order (equal roll numbers in key order).
Json studentsInRollOrder(RecordStore& store, std::int64_t classId) {
    Json students = store.getByIndex("students", "by_class", Json(classId));
    // The sort is stable, so students whose roll numbers compare equal keep the order the by_class
    // index returned them in.
    std::stable_sort(students.begin(), students.end(), [](const Json& a, const Json& b) {
        return compareRollNo(rollNoOf(a), rollNoOf(b)) < 0;
    });
    return students;
}

// The activity records of each of the given students, whatever their class. The store has no index
// on the student, so it is read once for all of them.
std::map<std::int64_t, std::vector<std::int64_t>> activityRecordsOf(RecordStore& store,
                                                                    const std::set<std::int64_t>& students) {
    std::map<std::int64_t, std::vector<std::int64_t>> out;
    // Only the studentId field is fetched. Records without a numeric studentId, or whose student
    // is not in the set, are passed over. The map gets an entry only for a student with at least
    // one record.
    for (const auto& r : store.getAllFields("otherActivities", {"studentId"})) {
        auto sid = r.find("studentId");
        if (sid == r.end() || !sid->is_number())
            continue;
        auto id = recordIdOf(*sid);
        if (id && students.count(*id))
            out[*id].push_back(r.at("id").get<std::int64_t>());
    }
    return out;
}

std::vector<std::int64_t> idsOf(const Json& records) {
    std::vector<std::int64_t> out;
    for (const auto& r : records)
        out.push_back(r.at("id").get<std::int64_t>());
    return out;
}

// Deletes records of a store, saving each as it stood for the undo.
void deleteForUndo(RecordStore& store, const char* name, const std::vector<std::int64_t>& ids,
                   UndoChange& undo) {
    for (auto id : ids) {
        // The raw text is saved before the record is removed, because it cannot be read
        // afterwards. An empty "after" marks the record as deleted, so putting the change back
        // re-creates it with the same id and text.
        undo.records.push_back({name, id, store.getRaw(name, id), std::nullopt});
        store.remove(name, id);
    }
}

} // namespace

void checkPromotion(RecordStore& store, const PromotionRequest& request) {
    // The checks run in this order and the first that fails throws, so nothing has been read or
    // written at that point. The source class is not looked up here: a missing one only shows as
    // "?" in the names.
    if (request.fromClassId == request.toClassId)
        throw RefusedError("From and To class cannot be the same");
    if (!store.get("classes", request.toClassId))
        throw RefusedError("The To class no longer exists: choose the class again");
    if (request.studentIds.empty())
        throw RefusedError("No student is selected");
    // Copied into every promoted student: a session such as "2025-26", with room to spare.
    refuseTooLong(request.session, "New Session", kMaxSessionLength);
}

Json promoteStudents(RecordStore& store, const PromotionRequest& request, const std::string& now,
                     const PromotionProgress& progress) {
    // Every read and write below runs inside this transaction, so a throw at any step, including
    // from progress or the store, leaves the store as it was.
    return store.transaction([&] {
        // Checked again inside the transaction so that the checks and the writes see the same
        // state of the store, even when the page already called checkPromotion.
        checkPromotion(store, request);
        const std::string fromName = classNameOr(store, request.fromClassId, "?");
        const std::string toName = classNameOr(store, request.toClassId, "?");
        // The set drops repeated ids, and "skipped" is counted from it. For example, 5 ticked ids
        // with one repeated give 4; if 3 are still in the class, 1 is skipped.
        const std::set<std::int64_t> ticked(request.studentIds.begin(), request.studentIds.end());

        // Only students still in the class the page loaded: one moved away meanwhile stays where it is.
        std::vector<Json> chosen;
        // Walking the class in roll order makes the progress calls and the history list follow
        // roll order. Ticked ids that are not in the class are left out here.
        for (auto& s : studentsInRollOrder(store, request.fromClassId))
            if (auto id = recordIdOf(s.value("id", Json())); id && ticked.count(*id))
                chosen.push_back(std::move(s));
        if (chosen.empty())
            throw RefusedError("None of the selected students is in class " + fromName +
                               " any more: load the students again");

        std::set<std::int64_t> chosenIds;
        for (const auto& s : chosen)
            chosenIds.insert(s.at("id").get<std::int64_t>());
        // Activity records are read once for all chosen students, before any is deleted, because
        // that store has to be scanned in full.
        auto activities = activityRecordsOf(store, chosenIds);

        UndoChange undo;
        Json entry = {{"date", now},
                      {"fromClass", fromName},
                      {"toClass", toName},
                      {"session", request.session},
                      {"students", Json::array()}};
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const std::int64_t id = chosen[i].at("id").get<std::int64_t>();
            const std::string name = textOnlyField(chosen[i], "name");
            // Called with the count done so far before each student. The final call, with done
            // equal to total and an empty name, marks the end.
            if (progress)
                progress(i, chosen.size(), name);

            // The stored text is kept untouched for the undo, and the new record is parsed from
            // that same text, so every field the student had survives. The record is read back
            // after put so that the saved "after" is what the store holds.
            auto before = store.getRaw("students", id);
            Json student = parseJsonText(*before);
            student["classId"] = request.toClassId;
            student["prevClassId"] = request.fromClassId;
            student["prevClass"] = fromName;
            student["promotedFrom"] = fromName;
            student["promotedTo"] = toName;
            student["promotedAt"] = now;
            student["session"] = request.session;
            store.put("students", std::move(student));
            undo.records.push_back({"students", id, before, store.getRaw("students", id)});

            deleteForUndo(store, "marks", idsOf(store.getByIndex("marks", "by_student", Json(id))), undo);
            // Only the student's own working days: the class-level record has no student.
            deleteForUndo(store, "workingDays",
                          idsOf(store.getByIndex("workingDays", "by_student", Json(id))), undo);
            // operator[] gives an empty list for a student with no activity records, so nothing is
            // deleted for them.
            deleteForUndo(store, "otherActivities", activities[id], undo);

            // The history lists each student with the name and roll number read before the move.
            entry["students"].push_back({{"id", id}, {"name", name}, {"rollNo", rollNoOf(chosen[i])}});
        }
        // The history entry is added after all student changes, and its record is pushed last.
        // undoLastPromotion relies on this, reading the entry from undo.records.back().
        const std::int64_t historyId = store.add("promotionHistory", entry);
        undo.historyId = historyId;
        undo.records.push_back(
            {"promotionHistory", historyId, std::nullopt, store.getRaw("promotionHistory", historyId)});
        saveUndoChange(store, undo);
        if (progress)
            progress(chosen.size(), chosen.size(), "");
        // For example, 4 distinct ticked ids with 3 promoted answer promoted 3, skipped 1.
        return Json{{"promoted", chosen.size()},
                    {"skipped", ticked.size() - chosen.size()},
                    {"historyId", historyId},
                    {"fromClass", fromName},
                    {"toClass", toName}};
    });
}

Json promoteStudentsKept(RecordStore& store, const PromotionRequest& request,
                         std::chrono::system_clock::time_point at, const std::string& snapshotsDir,
                         const PromotionProgress& progress) {
    // The class names are read outside the transaction, only to label the snapshot and the kept
    // action.
    const std::string pair =
        classNameOr(store, request.fromClassId, "?") + " → " + classNameOr(store, request.toClassId, "?");
    // The snapshot comes first. If it throws, the promotion never starts.
    snapshotBefore(store, snapshotsDir, "Before promotion " + pair, at);
    Json answer;
    // The same moment text is used for the kept action and for the promotion's "now". The answer
    // is filled through the captured reference while the lambda runs.
    const auto undo = keepRecordsAction(
        store, "Promotion " + pair, isoMoment(at),
        [&] { answer = promoteStudents(store, request, isoMoment(at), progress); }, ActionKind::Promotion);
    answer["undo"] = undoJson(undo);
    return answer;
}

Json promotionHistoryView(RecordStore& store) {
    return store.readTransaction([&] {
        Json entries = getAllPromotionHistory(store);
        Json undoId = nullptr;
        auto undo = undoChange(store);
        // The front entry is taken as the newest. undoId stays null when the history is empty or
        // when the kept change belongs to another entry.
        if (undo && !entries.empty() && entries.front().value("id", Json()) == Json(undo->historyId))
            undoId = undo->historyId;
        return Json{{"entries", std::move(entries)}, {"undoId", undoId}};
    });
}

Json undoLastPromotion(RecordStore& store, std::int64_t historyId) {
    return store.transaction([&] {
        const std::string lead = "The promotion cannot be undone: ";
        // Fetches the change kept in the promotion slot for this history id. Everything below
        // works from its saved records.
        const UndoChange undo = undoChangeToTakeBack(store, UndoSlot::Promotion, historyId, "promotion");

        // The students as they were before it, by id.
        std::map<std::int64_t, Json> before;
        // Only student records with a saved "before" are promoted students. Deleted marks, working
        // days and activities are stored under other names, and the history entry has no "before".
        for (const auto& r : undo.records)
            if (r.store == "students" && r.before)
                before[r.id] = parseJsonText(*r.before);
        std::set<std::int64_t> ids;
        for (const auto& [id, s] : before)
            ids.insert(id);

        // The refusals are checked in this order (marks, working days, activity grades, then any
        // other change) and the first one found is the message given.
        for (const auto& [id, s] : before) {
            const std::string name = textOnlyField(s, "name");
            if (!store.getByIndex("marks", "by_student", Json(id)).empty())
                throw RefusedError(lead + "marks have been entered for " + name + " since");
            if (!store.getByIndex("workingDays", "by_student", Json(id)).empty())
                throw RefusedError(lead + "working days have been entered for " + name + " since");
        }
        for (const auto& [id, records] : activityRecordsOf(store, ids))
            if (!records.empty())
                throw RefusedError(lead + "activity grades have been entered for " +
                                   textOnlyField(before[id], "name") + " since");
        // When a kept record has been changed since, the message depends on the store it belongs
        // to: a student is named, a cleared history entry is told as such, and anything else gets
        // a general message.
        if (auto changed = firstChangedSince(store, undo)) {
            if (changed->store == "students")
                throw RefusedError(lead + "the record of " + textOnlyField(before[changed->id], "name") +
                                   " has been changed since");
            if (changed->store == "promotionHistory")
                throw RefusedError(lead + "its history entry has been cleared");
            throw RefusedError(lead + "its records have been changed since");
        }
        // The last kept record is the history entry's "after", because promoteStudents pushes it
        // last. It supplies the class names for the messages and the answer.
        Json entry = parseJsonText(*undo.records.back().after);
        // Every promoted student came from the same class, so the first student's saved classId
        // stands for all of them.
        const auto& first = before.begin()->second;
        if (auto from = recordIdOf(first.value("classId", Json())); !from || !store.get("classes", *from))
            throw RefusedError(lead + "class " + textOnlyField(entry, "fromClass") + " no longer exists");

        // Restores every kept record. A throw here rolls back the whole transaction along with the
        // checks.
        putBackUndoChange(store, undo);
        return Json{{"restored", before.size()},
                    {"fromClass", textOnlyField(entry, "fromClass")},
                    {"toClass", textOnlyField(entry, "toClass")}};
    });
}

Json promotionClass(RecordStore& store, std::int64_t classId) {
    return store.readTransaction([&] {
        Json cls = nullptr;
        // The class stays null when it is missing, but its students are still listed from the
        // by_class index.
        if (auto c = store.get("classes", classId))
            cls = {{"id", classId}, {"name", textOnlyField(*c, "name")}};
        Json students = Json::array();
        for (const auto& s : studentsInRollOrder(store, classId))
            students.push_back({{"id", s.value("id", Json())},
                                {"name", textOnlyField(s, "name")},
                                {"rollNo", rollNoOf(s)},
                                {"section", textOnlyField(s, "section")},
                                {"photo", textOnlyField(s, "photo")}});
        return Json{{"class", cls}, {"students", students}};
    });
}

} // namespace sorvint
