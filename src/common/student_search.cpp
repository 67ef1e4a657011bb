/*
 * Holds the typed text in capitals once, then looks for it as a substring of each student's
 * capitalized name and father's name.
 */
#include "student_search.h"

#include "document_text.h"
#include "field_text.h"

namespace sorvint {

StudentSearch::StudentSearch(std::string_view typed) : needle_(upperCased(typed)) {}

bool StudentSearch::matchesName(const Json& student) const {
    if (needle_.empty())
        return true;
    for (const char* field : {"name", "fatherName"})
        if (upperCased(fieldText(student, field)).find(needle_) != std::string::npos)
            return true;
    return false;
}

} // namespace sorvint
