#pragma once

#include "json.h"

#include <string>
#include <string_view>

namespace sorvint {

// What a clerk types into a student search: part of the student's name or of the father's name,
// without regard to case, so namesakes are found by their father ("suresh" finds Ramesh, son of
// Suresh Kumar, as well as a student named Suresh).
class StudentSearch {
  public:
    explicit StudentSearch(std::string_view typed);

    // Nothing typed: every student is kept.
    bool empty() const { return needle_.empty(); }

    // Whether the student's name or father's name holds the typed text (true when nothing is typed).
    bool matchesName(const Json& student) const;

  private:
    std::string needle_;
};

} // namespace sorvint
