#pragma once

#include "../store/record_store.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sorvint {

// A promotion as the page starts it: the class whose list it loaded, the class chosen to move into,
// the ticked students (in any order) and the "New Session" text as typed.
struct PromotionRequest {
    std::int64_t fromClassId = 0;
    std::int64_t toClassId = 0;
    std::vector<std::int64_t> studentIds;
    std::string session;
};

// Told before each student is promoted: how many are done, how many in all, and the student's name.
using PromotionProgress = std::function<void(std::size_t done, std::size_t total, const std::string& name)>;

// The "New Session" text holds at most this many characters ("2025-26" and room to spare).
constexpr std::size_t kMaxSessionLength = 20;

// The refusals a promotion meets before it touches anything (RefusedError): the same class on both
// sides, a target class that no longer exists, no student ticked, a session text over its limit.
void checkPromotion(RecordStore& store, const PromotionRequest& request);

// Promotes, in one transaction, the ticked students that are still in the source class, in roll
// order: each keeps every field and gains classId, prevClassId, prevClass, promotedFrom, promotedTo,
// promotedAt (now) and session; its marks, its own working-days records and its activity records in
// any class are deleted (the class-level working-days record, fee payments and transport stay). The
// history entry is added, and the records as they stood before are kept for an undo in place of
// those kept by the last promotion. A failure anywhere changes nothing. Answers {"promoted",
// "skipped" (ticked students no longer in the class), "historyId", "fromClass", "toClass"}.
Json promoteStudents(RecordStore& store, const PromotionRequest& request, const std::string& now,
                     const PromotionProgress& progress = {});

// promoteStudents after a snapshot "Before promotion Class 5 → Class 6" in snapshotsDir (a failed
// one stops it, nothing changed), kept as the newest action ("Promotion Class 5 → Class 6") so that
// undoLastAction can take it back; its answer gains {"undo"}. `at` is the promotion's moment.
Json promoteStudentsKept(RecordStore& store, const PromotionRequest& request,
                         std::chrono::system_clock::time_point at, const std::string& snapshotsDir,
                         const PromotionProgress& progress = {});

// The promotion history newest first, and the id of the entry whose promotion can still be undone
// (the newest, when its records are kept), or null: {"entries": [...], "undoId"}.
Json promotionHistoryView(RecordStore& store);

// Undoes the last promotion, whose history entry is historyId, in one transaction: every promoted
// student and every deleted marks, working-days and activity record comes back with its id and its
// text, and the history entry goes. Refused (RefusedError) when anything was kept no longer is,
// when marks, working days or activity grades were entered for those students since, when one of
// them was changed or deleted since, or when the class they came from is gone. Answers
// {"restored", "fromClass", "toClass"}.
Json undoLastPromotion(RecordStore& store, std::int64_t historyId);

// A class as the promotion page lists it: {"class": {id, name} or null, "students": [{id, name,
// rollNo, section, photo}]} in natural roll order, photos as their addresses.
Json promotionClass(RecordStore& store, std::int64_t classId);

} // namespace sorvint
