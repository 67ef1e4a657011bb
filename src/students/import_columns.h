#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// A field a column of an imported file can feed: a field of the registration form, or "className",
// the class by its name. The label is the form's own.
struct ImportField {
    std::string name;
    std::string label;
};

// Every field an import can feed, the class first, then the form's fields in form order (no photo).
const std::vector<ImportField>& importFields();

// Whether `name` is one of importFields().
bool isImportField(std::string_view name);

// The field each heading feeds by its own words, or "" for a column left out: the register's own
// export headings, the form's labels and the usual variants ("Roll Number", "Student Name", "DOB",
// "Mobile", ...), compared without regard to case, spaces and punctuation. A field goes to the
// first column that names it.
std::vector<std::string> matchColumns(const std::vector<std::string>& headings);

// A calendar day as spreadsheets write it, read day first as Indian offices write it: "05/04/2015",
// "5-4-2015", "5.4.2015", "2015-04-05", "05 Apr 2015", "5-April-2015", with or without a time after
// it. Empty text and the "—" of an exported empty date give empty text; nothing when unreadable.
std::optional<std::string> readDayFirstDate(std::string_view text);

} // namespace sorvint
