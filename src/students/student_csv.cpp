#include "student_csv.h"

#include "../common/csv_text.h"
#include "../common/format.h"
#include "student_record.h"

#include <cstdio>
#include <map>

namespace sorvint {

namespace {

std::string textOf(const Json& record, const char* field) {
    auto it = record.find(field);
    if (it == record.end() || it->is_null())
        return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace

const std::vector<std::string>& studentRegisterCsvHeadings() {
    static const std::vector<std::string> headings = {"Roll No", "Name",   "Class",   "Section",
                                                      "Gender",  "DOB",    "Phone",   "Email",
                                                      "Father",  "Mother", "Address", "Admission Date"};
    return headings;
}

std::string studentRegisterCsv(RecordStore& store, int utcOffsetMinutes) {
    std::map<std::int64_t, std::string> classNames;
    for (const auto& c : store.getAll("classes"))
        classNames[c.at("id").get<std::int64_t>()] = textOf(c, "name");

    std::string csv;
    appendCsvLine(csv, studentRegisterCsvHeadings());
    for (const auto& s : store.getAll("students")) {
        std::string className;
        if (auto cls = s.find("classId"); cls != s.end())
            if (auto id = recordIdOf(*cls))
                if (auto found = classNames.find(*id); found != classNames.end())
                    className = found->second;
        std::string address = textOf(s, "address");
        for (char& c : address)
            if (c == ',')
                c = ' ';
        auto date = [&](const char* field) {
            return formatDate(s.contains(field) ? s.at(field) : Json(), utcOffsetMinutes);
        };
        appendCsvLine(csv,
                      {textOf(s, "rollNo"), textOf(s, "name"), className, textOf(s, "section"),
                       textOf(s, "gender"), date("dob"), textOf(s, "phone"), textOf(s, "email"),
                       textOf(s, "fatherName"), textOf(s, "motherName"), address, date("admissionDate")});
    }
    return csv;
}

std::string studentRegisterCsvName(std::chrono::system_clock::time_point now) {
    return "students_" + isoMoment(now).substr(0, 10) + ".csv";
}

} // namespace sorvint
