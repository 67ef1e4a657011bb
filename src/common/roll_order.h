#pragma once

#include "json.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// Natural order of roll numbers: runs of digits compare by their value ("2" before "10"), other
// characters alphabetically (letters without regard to case first); an empty roll number first.
// Returns <0, 0 or >0; 0 only for equal texts.
int compareRollNo(std::string_view a, std::string_view b);

// The roll number of a student record as text ("" when missing; a number as its decimal text).
std::string rollNoOf(const Json& student);

// Students in register order: by their class's name in plain text order (a class not in the map
// counts as empty text), then by roll number in natural order; equal ones keep their order.
void sortForRegister(Json& students, const std::map<std::int64_t, std::string>& classNames);
// The same order for records held elsewhere, without copying them.
void sortForRegister(std::vector<const Json*>& students,
                     const std::map<std::int64_t, std::string>& classNames);

} // namespace sorvint
