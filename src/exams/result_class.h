#pragma once

#include "../store/record_store.h"
#include "result_rules.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sorvint {

// Everything the results of a class are computed and printed from, read once per request.
struct ResultClass {
    std::int64_t id = 0;
    Json classRecord;
    Json students; // roll order (natural; none first), photos as their addresses
    Json subjects; // the order they were created in (ascending id): the row order of every sheet
    MarksBySubject marks;
    Json activities; // by display order, equal orders by id
    std::map<std::int64_t, Json> activityRecords;
    std::map<std::int64_t, Json> workingDays;
    std::optional<Json> classLevel; // the class-level working-days record

    // Throws RefusedError when the class does not exist.
    static ResultClass load(RecordStore& store, std::int64_t classId);
    std::string className() const; // "" when it has none
};

// The whole class's results for a term, as the results page lists them:
// {"class": {id, name}, "students": [{id, rollNo, name, label ("3. Asha"), mainPct, mainGrade,
// pass}]} in roll order.
Json classResults(const ResultClass& cls, const ResultTerm& term);

// Lists give every stored photo as its address; a sheet shows only photos that are images. The
// given students' photos that are not (a web address, text) are taken out of the class's list.
void keepImagePhotos(RecordStore& store, ResultClass& cls, const std::vector<std::int64_t>& studentIds);

// A term value from a page, or RefusedError.
const ResultTerm& requireTerm(std::string_view value);

} // namespace sorvint
