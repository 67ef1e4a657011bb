#include "student_csv.h"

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

std::string csvCell(std::string_view cell) {
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

void appendLine(std::string& csv, const std::vector<std::string>& cells) {
    if (!csv.empty())
        csv += '\n';
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i)
            csv += ',';
        csv += csvCell(cells[i]);
    }
}

} // namespace

std::string displayDate(const Json& value) {
    if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty()))
        return "—";
    if (!value.is_string())
        return value.dump();
    const std::string& text = value.get_ref<const std::string&>();
    const std::string day = text.substr(0, 10);
    if (!isCalendarDay(day) || (text.size() > 10 && text[10] != 'T'))
        return text;
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return day.substr(8, 2) + " " + months[std::stoi(day.substr(5, 2)) - 1] + " " + day.substr(0, 4);
}

std::string studentRegisterCsv(RecordStore& store) {
    std::map<std::int64_t, std::string> classNames;
    for (const auto& c : store.getAll("classes"))
        classNames[c.at("id").get<std::int64_t>()] = textOf(c, "name");

    std::string csv;
    appendLine(csv, {"Roll No", "Name", "Class", "Section", "Gender", "DOB", "Phone", "Email", "Father",
                     "Mother", "Address", "Admission Date"});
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
        auto date = [&](const char* field) { return displayDate(s.contains(field) ? s.at(field) : Json()); };
        appendLine(csv, {textOf(s, "rollNo"), textOf(s, "name"), className, textOf(s, "section"),
                         textOf(s, "gender"), date("dob"), textOf(s, "phone"), textOf(s, "email"),
                         textOf(s, "fatherName"), textOf(s, "motherName"), address, date("admissionDate")});
    }
    return csv;
}

std::string studentRegisterCsvName(std::chrono::system_clock::time_point now) {
    return "students_" + isoMoment(now).substr(0, 10) + ".csv";
}

} // namespace sorvint
