#pragma once

#include "../common/decimal_text.h"
#include "../common/json.h"
#include "../store/record_store.h"

#include <string>
#include <vector>

namespace sorvint {

// What every report reads the same way.

// A class of the school as the reports list it.
struct ReportClass {
    Json id;
    std::string name;
};

// Every class record, by name in the one order of names; equal names keep key order.
std::vector<ReportClass> classesByName(RecordStore& store);

// Whether a student is in the report's class filter: null for every class, else a class id, which
// the student's classId matches by type and value (3 is not "3").
bool inClassFilter(const Json& student, const Json& classFilter);

// The student's classId, null when missing.
const Json& classIdOf(const Json& record);

// round(part ÷ whole × 100), halves up on the exact value (113 of 200 is 57); 0 when whole is 0.
long long roundedPercent(const Decimal& part, const Decimal& whole);
// The same for counts and amounts of whole rupees.
long long roundedPercent(double part, double whole);

} // namespace sorvint
