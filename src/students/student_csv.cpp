/*
 * Builds the whole school's register as CSV text. Class names are read once into a map by id. Then
 * each student from getAll becomes one line: its cells come from fieldAsWritten and its dates from
 * formatDate at the given offset. The cell order on each line must match
 * studentRegisterCsvHeadings, which the importer also reads.
 */
#include "student_csv.h"

#include "../common/csv_text.h"
#include "../common/field_text.h"
#include "../common/format.h"
#include "student_record.h"

#include <cstdio>
#include <map>

namespace sorvint {

const std::vector<std::string>& studentRegisterCsvHeadings() {
    static const std::vector<std::string> headings = {"Roll No", "Name",   "Class",   "Section",
                                                      "Gender",  "DOB",    "Phone",   "Email",
                                                      "Father",  "Mother", "Address", "Admission Date"};
    return headings;
}

std::string studentRegisterCsv(RecordStore& store, int utcOffsetMinutes) {
    // A student whose classId is missing, unreadable or names no stored class gets an empty Class
    // cell.
    std::map<std::int64_t, std::string> classNames;
    for (const auto& c : store.getAll("classes"))
        classNames[c.at("id").get<std::int64_t>()] = fieldAsWritten(c, "name");

    std::string csv;
    appendCsvLine(csv, studentRegisterCsvHeadings());
    for (const auto& s : store.getAll("students")) {
        std::string className;
        if (auto cls = s.find("classId"); cls != s.end())
            if (auto id = recordIdOf(*cls))
                if (auto found = classNames.find(*id); found != classNames.end())
                    className = found->second;
        std::string address = fieldAsWritten(s, "address");
        // Every comma in the address becomes a space. For example, "12, Main Rd" becomes "12  Main
        // Rd".
        for (char& c : address)
            if (c == ',')
                c = ' ';
        auto date = [&](const char* field) {
            // An absent field is passed to formatDate as a null Json.
            return formatDate(s.contains(field) ? s.at(field) : Json(), utcOffsetMinutes);
        };
        // The cells are in the same order as the headings, so a change to one list must be matched
        // in the other.
        appendCsvLine(csv, {fieldAsWritten(s, "rollNo"), fieldAsWritten(s, "name"), className,
                            fieldAsWritten(s, "section"), fieldAsWritten(s, "gender"), date("dob"),
                            fieldAsWritten(s, "phone"), fieldAsWritten(s, "email"),
                            fieldAsWritten(s, "fatherName"), fieldAsWritten(s, "motherName"), address,
                            date("admissionDate")});
    }
    return csv;
}

std::string studentRegisterCsvName(std::chrono::system_clock::time_point now) {
    // The first ten characters of the ISO moment are its YYYY-MM-DD date.
    return "students_" + isoMoment(now).substr(0, 10) + ".csv";
}

} // namespace sorvint
