/*
 * Maps the headings of an imported spreadsheet onto student fields, reads dates written day first,
 * and reads the import choice. importFields lists the class plus the registration form's fields,
 * leaving out photo and classId. fieldsByHeading combines those fields, the export's headings and
 * usualHeadings into one lookup, keyed by headingKey; matchColumns looks up each column there and
 * gives each field only to the first column that names it. readDayFirstDate splits a date into
 * three parts and checks them against the calendar. importChoiceOf checks the JSON shape of the
 * choice. Both lookups are function statics, built once on first use.
 */
#include "import_columns.h"

#include "../common/calendar.h"
#include "../common/errors.h"
#include "../common/form_text.h"
#include "student_csv.h"
#include "student_import.h"
#include "student_record.h"

#include <map>

namespace sorvint {

namespace {

// Lower case ASCII letters and digits, everything else but non-ASCII text left out: "Father's
// Name" and "FATHER NAME" both read "fathername".
std::string headingKey(std::string_view heading) {
    // For example, "Roll No." and "ROLLNO" both give "rollno", and "S.R. No." gives "srno". Bytes
    // of 0x80 and above are kept, so a heading in non-ASCII script is not reduced to empty text.
    std::string key;
    for (char c : heading) {
        const auto u = static_cast<unsigned char>(c);
        if (c >= 'A' && c <= 'Z')
            key += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || u >= 0x80)
            key += c;
    }
    return key;
}

// Words people head these columns with, besides the export's headings, the form's labels and the
// field names.
const std::map<std::string, std::vector<const char*>>& usualHeadings() {
    // These words are added to the lookup last and with emplace, so they never take a key already
    // claimed by a field's own name, label or an export heading.
    static const std::map<std::string, std::vector<const char*>> words = {
        {"className", {"Class", "Class Name", "Std", "Standard", "Grade"}},
        {"name",
         {"Student Name", "Student's Name", "Name of Student", "Name of the Student", "Student",
          "Full Name"}},
        {"section", {"Sec", "Division", "Div"}},
        {"rollNo", {"Roll", "Roll No.", "Roll Number", "Roll No", "RollNo"}},
        {"srNo",
         {"SR No", "SR Number", "S.R. No.", "Enrollment No", "Enrolment No", "Enrollment Number",
          "Admission No", "Admission Number", "Scholar No", "Registration No"}},
        {"gender", {"Sex"}},
        {"dob", {"DOB", "D.O.B.", "Date of Birth", "Birth Date", "Birthdate", "Birth Day"}},
        {"casteCategory", {"Category", "Caste"}},
        {"aadhar", {"Aadhaar", "Aadhar No", "Aadhaar No", "Aadhar Number", "Aadhaar Number", "UID"}},
        {"lastClass", {"Last Class", "Previous Class"}},
        {"lastSchool", {"Last School", "Previous School"}},
        {"tcNo", {"TC No", "TC No.", "TC"}},
        {"admissionDate", {"Admission Date", "Date of Admission", "DOA", "Admitted On"}},
        {"phone",
         {"Phone", "Phone No", "Phone Number", "Mobile", "Mobile No", "Mobile Number", "Contact",
          "Contact No", "Contact Number", "Parent Mobile", "Parents Phone"}},
        {"email", {"Email", "E-mail", "Email ID", "Email Address", "Mail"}},
        {"address", {"Residential Address", "Full Address", "Home Address"}},
        {"fatherName", {"Father", "Father Name", "Fathers Name", "Father's Full Name", "Name of Father"}},
        {"fatherEdu", {"Father Education", "Father's Qualification", "Father Qualification"}},
        {"fatherOccupation", {"Father Occupation"}},
        {"fatherPhone", {"Father Phone", "Father Mobile", "Father's Mobile"}},
        {"motherName", {"Mother", "Mother Name", "Mothers Name", "Mother's Full Name", "Name of Mother"}},
        {"motherEdu", {"Mother Education", "Mother's Qualification", "Mother Qualification"}},
        {"motherOccupation", {"Mother Occupation"}},
        {"motherPhone", {"Mother Phone", "Mother Mobile", "Mother's Mobile"}},
        {"healthCondition", {"Health", "Health Condition"}},
        {"specialAttention", {"Special Attention"}},
        {"specialDetails", {"Special Details", "Special Requirements"}},
        {"medicalRemarks", {"Medical Remarks", "Medical Notes"}},
    };
    return words;
}

const std::map<std::string, std::string>& fieldsByHeading() {
    // The order of insertion decides conflicts. emplace keeps the first field given a key, so
    // field names and labels are entered first. The export headings are assigned with [], so they
    // overwrite whatever those set. The usual words only fill keys that are still free.
    static const std::map<std::string, std::string> byKey = [] {
        std::map<std::string, std::string> out;
        for (const auto& f : importFields()) {
            out.emplace(headingKey(f.name), f.name);
            out.emplace(headingKey(f.label), f.name);
        }
        // The export's headings read back to the fields it wrote them from.
        const char* exported[] = {"rollNo", "name",  "className",  "section",    "gender",  "dob",
                                  "phone",  "email", "fatherName", "motherName", "address", "admissionDate"};
        const auto& headings = studentRegisterCsvHeadings();
        for (std::size_t i = 0; i < headings.size(); ++i)
            out[headingKey(headings[i])] = exported[i];
        for (const auto& [field, words] : usualHeadings())
            for (const char* w : words)
                out.emplace(headingKey(w), field);
        return out;
    }();
    return byKey;
}

// The word must have at least three letters and be the start of a month name. The first match in
// calendar order wins: "mar" gives 3, "jun" gives 6, "sept" gives 9, and "ma" gives 0.
int monthOf(std::string_view word) {
    std::string w;
    for (char c : word)
        w += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    static const char* names[] = {"january", "february", "march",     "april",   "may",      "june",
                                  "july",    "august",   "september", "october", "november", "december"};
    if (w.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m)
        if (std::string_view(names[m]).starts_with(w) || (m == 8 && w == "sept"))
            return m + 1;
    return 0;
}

// Only 1 to maxDigits ASCII digits are accepted, so four digits cannot overflow an int. "" and
// "+5" give nothing.
std::optional<int> wholeNumber(std::string_view digits, std::size_t maxDigits) {
    if (digits.empty() || digits.size() > maxDigits)
        return std::nullopt;
    int v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

// "className" comes first, labelled "Class". photo and classId are left out, since the class
// arrives by its name.
const std::vector<ImportField>& importFields() {
    static const std::vector<ImportField> fields = [] {
        std::vector<ImportField> out = {{"className", "Class"}};
        for (const auto& f : studentFormFields()) {
            const std::string name = f.name;
            if (name != "photo" && name != "classId")
                out.push_back({name, f.label});
        }
        return out;
    }();
    return fields;
}

bool isImportField(std::string_view name) {
    for (const auto& f : importFields())
        if (f.name == name)
            return true;
    return false;
}

std::vector<std::string> matchColumns(const std::vector<std::string>& headings) {
    std::vector<std::string> out;
    std::vector<std::string> taken;
    for (const auto& h : headings) {
        // A heading with no entry in the lookup gives "", which means the column is left out.
        auto it = fieldsByHeading().find(headingKey(trimmed(h)));
        std::string field = it == fieldsByHeading().end() ? "" : it->second;
        // A field already given to an earlier column is blanked here. With "Phone" then "Mobile",
        // the second column gets "".
        for (const auto& t : taken)
            if (t == field)
                field.clear();
        if (!field.empty())
            taken.push_back(field);
        out.push_back(field);
    }
    return out;
}

std::optional<std::string> readDayFirstDate(std::string_view raw) {
    std::string text = trimmed(raw);
    // A blank or a dash gives empty text, meaning "no date". This is kept apart from nullopt,
    // which means the text could not be read.
    if (text.empty() || text == "—" || text == "-")
        return std::string();
    // A time after the day ("05/04/2015 00:00", "2015-04-05T00:00:00") is left out.
    if (auto t = text.find_first_of(" T", 6);
        t != std::string::npos && text.find(':', t) != std::string::npos)
        text = trimmed(text.substr(0, t));
    // A run of separators gives one break, so "05 - Apr - 2015" has three parts. A trailing
    // separator such as in "05/04/2015," leaves a fourth, empty part, and the text is refused.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '/' || c == '-' || c == '.' || c == ' ' || c == ',') {
            if (!parts.back().empty())
                parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    if (parts.size() != 3)
        return std::nullopt;
    std::optional<int> d, m, y;
    // A four-character first part is read as year, month, day, and in that order the month must be
    // a number.
    if (parts[0].size() == 4) { // year first: 2015-04-05
        y = wholeNumber(parts[0], 4);
        m = wholeNumber(parts[1], 2);
        d = wholeNumber(parts[2], 2);
    } else {
        d = wholeNumber(parts[0], 2);
        m = wholeNumber(parts[1], 2);
        if (!m && monthOf(parts[1]))
            m = monthOf(parts[1]);
        // Two-digit years are refused: "05/04/15" gives nothing.
        y = parts[2].size() == 4 ? wholeNumber(parts[2], 4) : std::nullopt;
    }
    // isValidDay rejects days outside the month, so "31/04/2015" gives nothing.
    if (!d || !m || !y || *y < 1 || !isValidDay(*y, *m, *d))
        return std::nullopt;
    return CalendarDay{*y, *m, *d}.text();
}

namespace {

// A list of texts in the choice (none when missing or null), each given to `take`.
template <typename Take>
void forEachText(const Json& choice, const char* key, const char* whatEach, Take take) {
    // find needs an object, which importChoiceOf checks before calling this. A key that is missing
    // or null adds nothing; a value that is not a list, or an element that is not a string, is
    // refused.
    auto it = choice.find(key);
    if (it == choice.end() || it->is_null())
        return;
    if (!it->is_array())
        throw RefusedError(std::string(key) + " must be a list");
    for (const auto& c : *it) {
        if (!c.is_string())
            throw RefusedError(std::string(key) + " must be a list of " + whatEach);
        take(c.get<std::string>());
    }
}

} // namespace

ImportChoice importChoiceOf(const Json& choice) {
    if (!choice.is_object())
        throw RefusedError("The import choice must be an object");
    ImportChoice out;
    // Columns keep their order and any repeats; class names are handed to createClasses through
    // insert.
    forEachText(choice, "columns", "field names",
                [&](std::string c) { out.columns.push_back(std::move(c)); });
    forEachText(choice, "createClasses", "class names",
                [&](std::string c) { out.createClasses.insert(std::move(c)); });
    // When the key is missing or null, updateExisting keeps its default. A non-string value
    // matches neither "skip" nor "update", so it is refused.
    if (auto it = choice.find("duplicates"); it != choice.end() && !it->is_null()) {
        if (*it != "skip" && *it != "update")
            throw RefusedError("duplicates must be \"skip\" or \"update\"");
        out.updateExisting = *it == "update";
    }
    return out;
}

} // namespace sorvint
