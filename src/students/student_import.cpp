/*
 * Imports students from CSV text. Each data row is mapped through the chosen columns to student
 * fields and planned as an add, an update of a student already in the register, a skip, or a bad
 * line with its reason. planImport does all the checking against the register without writing.
 * previewStudentImport summarises the plan inside a read transaction. importStudents plans again
 * inside a write transaction, creates the ticked new classes, adds or updates students and saves
 * an undo change in the import slot. Preview and import agree as long as the file, the choice and
 * the register are the same between the two calls.
 */
#include "student_import.h"

#include "../common/csv_text.h"
#include "../common/errors.h"
#include "../common/field_problems.h"
#include "../common/form_text.h"
#include "../common/json_depth.h"
#include "../common/record_id.h"
#include "../common/roll_order.h"
#include "../store/undo_change.h"
#include "import_columns.h"
#include "student_record.h"

#include <map>

namespace sorvint {

namespace {

constexpr std::size_t kListedRows = 500; // errors and duplicates the preview lists
constexpr std::size_t kFirstRows = 8;    // students the preview shows as they will be stored
// Stands for a class the import will create until it has its id.
constexpr std::int64_t kNewClassId = kMaxRecordId;

// Trimmed, ASCII letters in lower case: how names and classes are compared.
std::string folded(std::string_view text) {
    // Only the bytes A to Z are lowered, and other bytes pass unchanged. For example, "  Class 5A
    // " becomes "class 5a".
    std::string out = trimmed(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string inQuotes(std::string_view text) {
    return "\u201C" + std::string(text) + "\u201D";
}

std::string labelOf(const std::string& field) {
    for (const auto& f : importFields())
        if (f.name == field)
            return f.label;
    // A field with no import label is shown by its own name.
    return field;
}

// One planned data row. row points into the plan's csv rows. kind starts as Bad, and reason holds
// the fault for Bad or the explanation for Skip.
struct PlannedRow {
    enum Kind { Add, Update, Skip, Bad };
    const CsvRow* row = nullptr;
    Kind kind = Bad;
    std::string reason;
    Json record;                 // the student as checked, all form fields
    std::int64_t existingId = 0; // Update and Skip: the student already in the register
    // "#" and the id for an existing class, "new:" and the folded name for a class the file
    // introduces, or empty when the row names no class.
    std::string classKey;        // the class as compared
};

struct NewClass {
    std::string name; // as the file first writes it
    // Counts every row that names this class once its name has been read, including rows later
    // found bad. sections collects only the rows that pass every check up to the ticked test.
    std::size_t rows = 0;
    bool create = false;
    std::vector<std::string> sections;
};

struct Plan {
    std::vector<std::string> headings;
    std::vector<std::string> columns;
    std::vector<CsvRow> csv;
    std::vector<PlannedRow> rows;
    std::map<std::string, NewClass> newClasses; // by folded name
    // Folded names in the order the file first names them, so the preview lists new classes as
    // they appear.
    std::vector<std::string> newClassOrder;
    std::map<std::int64_t, std::string> classNames;
    // Labels of required fields that no column feeds. They are reported, and the rows then fail
    // validation one by one.
    std::vector<std::string> missing;
};

bool hasColumn(const Plan& plan, const std::string& field) {
    for (const auto& c : plan.columns)
        if (c == field)
            return true;
    return false;
}

// Spreadsheets write choices in their own case, and "M" / "F" for the gender.
std::string choiceAsListed(const std::string& field, const std::string& text) {
    // For example, "m" or "Boy" becomes "Male", and "female" becomes a listed "Female" choice.
    // Text matching no choice is returned as written, so validation judges it.
    const std::string f = folded(text);
    if (field == "gender") {
        if (f == "m" || f == "boy")
            return "Male";
        if (f == "f" || f == "girl")
            return "Female";
    }
    for (const auto& sf : studentFormFields())
        if (field == sf.name)
            for (const auto& c : sf.choices)
                if (!c.empty() && folded(c) == f)
                    return c;
    return text;
}

std::string personKey(const Json& r) {
    // The parts are joined by the unit-separator byte so that different splits of the same letters
    // give different keys. Name and father's name are folded; the date of birth is only trimmed.
    return folded(fieldAsWritten(r, "name")) + '\x1f' + folded(fieldAsWritten(r, "fatherName")) + '\x1f' +
           trimmed(fieldAsWritten(r, "dob"));
}

std::string seatKey(const std::string& classKey, const Json& r) {
    return classKey + '\x1f' + folded(fieldAsWritten(r, "rollNo"));
}

std::string classKeyOf(std::int64_t id) {
    // For example, class 12 gives "#12".
    return "#" + std::to_string(id);
}

// Reads the file and checks every row against the register as it stands.
Plan planImport(RecordStore& store, std::string_view text, const ImportChoice& choice,
                std::optional<CalendarDay> today) {
    Plan plan;
    // Only a file with no rows at all is refused here. A file with a heading line and no data
    // yields a plan with no rows.
    plan.csv = readCsv(text);
    if (plan.csv.empty())
        throw RefusedError("The file is empty");
    for (const auto& h : plan.csv.front().cells)
        plan.headings.push_back(trimmed(h));
    // The page's own column choice is used when one is given, and matchColumns guesses otherwise.
    // Either way there must be exactly one entry per heading.
    plan.columns = choice.columns.empty() ? matchColumns(plan.headings) : choice.columns;
    if (plan.columns.size() != plan.headings.size())
        throw RefusedError("The column choice does not fit the file: choose the file again");
    std::set<std::string> fed;
    // An empty entry means the column is left out. Any other entry must be an import field, and
    // fed by one column only.
    for (const auto& c : plan.columns) {
        if (c.empty())
            continue;
        if (!isImportField(c))
            throw RefusedError("Unknown field " + inQuotes(c));
        if (!fed.insert(c).second)
            throw RefusedError(labelOf(c) + " is fed by two columns: leave one of them out");
    }
    for (const auto& f : studentFormFields()) {
        // The class is fed by the className column, so the required classId field counts as fed
        // when that column is.
        const std::string field = f.name == std::string("classId") ? "className" : f.name;
        if (f.required && !fed.count(field))
            plan.missing.push_back(labelOf(field));
    }

    std::map<std::string, std::int64_t> classByName;
    for (const auto& c : store.getAllFields("classes", {"name"})) {
        const auto id = c.at("id").get<std::int64_t>();
        plan.classNames[id] = fieldAsWritten(c, "name");
        // emplace keeps the first class met for a folded name, so two classes whose names differ
        // only in case resolve to the first one read.
        classByName.emplace(folded(fieldAsWritten(c, "name")), id);
    }
    std::set<std::string> ticked;
    for (const auto& n : choice.createClasses)
        ticked.insert(folded(n));

    // The register as it stands, by person and by seat (lowest id first).
    std::map<std::string, std::int64_t> byPerson, bySeat;
    std::map<std::int64_t, std::string> names;
    for (const auto& s : store.getAllFields("students", {"name", "fatherName", "dob", "classId", "rollNo"})) {
        const auto id = s.at("id").get<std::int64_t>();
        names[id] = fieldAsWritten(s, "name");
        // emplace keeps the first student met for each key. Students without a readable classId
        // have no seat.
        byPerson.emplace(personKey(s), id);
        if (auto cls = recordIdOf(s.value("classId", Json())))
            bySeat.emplace(seatKey(classKeyOf(*cls), s), id);
    }
    // personLine and seatLine hold the line of the earlier accepted file row with that key.
    // updatedLine maps an existing student to the line that will update it.
    std::map<std::string, std::size_t> personLine, seatLine;
    std::map<std::int64_t, std::size_t> updatedLine;

    // Starts at 1 to pass over the heading row.
    for (std::size_t r = 1; r < plan.csv.size(); ++r) {
        const CsvRow& row = plan.csv[r];
        PlannedRow p;
        p.row = &row;
        // p is moved into the plan, so every call is followed at once by continue.
        auto bad = [&](std::string reason) {
            p.kind = PlannedRow::Bad;
            p.reason = std::move(reason);
            plan.rows.push_back(std::move(p));
        };
        Json form = Json::object();
        std::string className;
        std::string dateProblem;
        for (std::size_t i = 0; i < plan.columns.size(); ++i) {
            const std::string& field = plan.columns[i];
            if (field.empty())
                continue;
            // Cells missing at the end of a short row read as empty.
            std::string cell = i < row.cells.size() ? row.cells[i] : std::string();
            if (field == "className") {
                className = trimmed(cell);
                continue;
            }
            if (field == "dob" || field == "admissionDate") {
                // Only the first unreadable date is kept for the message. The cell becomes empty
                // either way.
                auto day = readDayFirstDate(cell);
                if (!day && dateProblem.empty())
                    dateProblem = labelOf(field) + " " + inQuotes(trimmed(cell)) +
                                  " is not a date that can be read (write it as 05/04/2015)";
                cell = day.value_or("");
            } else {
                cell = choiceAsListed(field, cell);
            }
            form[field] = cell;
        }
        if (trimmed(fieldAsWritten(form, "nationality")).empty())
            form["nationality"] = "Indian"; // as a new form starts
        std::int64_t classId = 0;
        if (!className.empty()) {
            const std::string key = folded(className);
            if (auto it = classByName.find(key); it != classByName.end()) {
                classId = it->second;
                p.classKey = classKeyOf(classId);
            } else {
                // operator[] creates the entry on first sight. An empty name marks that first
                // sight, when the file's spelling and the tick are recorded.
                auto& nc = plan.newClasses[key];
                if (nc.name.empty()) {
                    nc.name = className;
                    nc.create = ticked.count(key) > 0;
                    plan.newClassOrder.push_back(key);
                }
                ++nc.rows;
                // The placeholder id lets validation find a class. importStudents swaps in the
                // created class's real id.
                classId = kNewClassId;
                p.classKey = "new:" + key;
            }
        }
        // A row without a class name gets an empty classId, so validation reports the missing
        // class.
        form["classId"] = classId ? Json(classId) : Json("");
        // An unreadable date is told as it stands, before the rules find the field empty.
        if (!dateProblem.empty()) {
            bad(dateProblem);
            continue;
        }
        try {
            p.record = normaliseStudent(form);
            validateStudent(p.record, 0, today);
        } catch (const RefusedError& e) {
            // A line tells its first fault, as the file's other checks do.
            const auto* fields = dynamic_cast<const FieldsRefusedError*>(&e);
            // Only the first problem's message is kept. "Please select gender" is reworded because
            // a file has no selector.
            const std::string why = fields ? fields->problems.front().message : e.what();
            bad(why == "Please select gender" ? "Gender is missing" : why);
            continue;
        }
        // Validation runs before the tick test, so a row with other faults reports those first.
        if (classId == kNewClassId && !plan.newClasses[folded(className)].create) {
            bad("Class " + inQuotes(className) + " is not in the school: tick it to create it");
            continue;
        }
        if (classId == kNewClassId)
            if (auto& nc = plan.newClasses[folded(className)];
                !p.record["section"].get<std::string>().empty()) {
                // Sections are collected in first-seen order without repeats, and later become the
                // class's sections.
                bool known = false;
                for (const auto& s : nc.sections)
                    known = known || s == p.record["section"];
                if (!known)
                    nc.sections.push_back(p.record["section"]);
            }

        const std::string person = personKey(p.record);
        const std::string seat = seatKey(p.classKey, p.record);
        const std::string roll = fieldAsWritten(p.record, "rollNo");
        // Only rows already accepted are in these maps, so a bad row never makes a later row a
        // duplicate.
        if (auto it = personLine.find(person); it != personLine.end()) {
            bad("The same student as on line " + std::to_string(it->second));
            continue;
        }
        if (auto it = seatLine.find(seat); it != seatLine.end()) {
            bad("Roll No. " + roll + " is given twice in class " + className + " (also on line " +
                std::to_string(it->second) + ")");
            continue;
        }
        const auto samePerson = byPerson.find(person);
        const auto sameSeat = bySeat.find(seat);
        // The row matches one stored student by person and a different one by seat, so it could
        // update neither safely.
        if (samePerson != byPerson.end() && sameSeat != bySeat.end() &&
            samePerson->second != sameSeat->second) {
            bad("Roll No. " + roll + " is already used in class " + className + " by " +
                names[sameSeat->second]);
            continue;
        }
        personLine[person] = row.line;
        seatLine[seat] = row.line;
        // When both keys match, the person match chooses the student. updatedLine stops two file
        // rows with different keys from updating the same student.
        if (samePerson != byPerson.end() || sameSeat != bySeat.end()) {
            p.existingId = samePerson != byPerson.end() ? samePerson->second : sameSeat->second;
            if (auto it = updatedLine.find(p.existingId); it != updatedLine.end()) {
                bad("The same student as on line " + std::to_string(it->second));
                continue;
            }
            updatedLine[p.existingId] = row.line;
            // With updating off, the row is skipped and the reason names the key that matched.
            p.kind = choice.updateExisting ? PlannedRow::Update : PlannedRow::Skip;
            if (!choice.updateExisting)
                p.reason = "Already in the register as " + names[p.existingId] + " (" +
                           (samePerson != byPerson.end() ? "same name, father's name and date of birth"
                                                         : "same class and roll number") +
                           ")";
        } else {
            p.kind = PlannedRow::Add;
        }
        plan.rows.push_back(std::move(p));
    }
    return plan;
}

std::string classNameOf(const Plan& plan, const PlannedRow& p) {
    // A new class is named as the file first wrote it, an existing class by its stored name, and
    // anything else gives an empty name.
    if (p.classKey.starts_with("new:"))
        return plan.newClasses.at(p.classKey.substr(4)).name;
    auto id = p.record.value("classId", Json());
    auto it = id.is_number() ? plan.classNames.find(id.get<std::int64_t>()) : plan.classNames.end();
    return it == plan.classNames.end() ? std::string() : it->second;
}

} // namespace

Json previewStudentImport(RecordStore& store, std::string_view csv, const ImportChoice& choice,
                          std::optional<CalendarDay> today) {
    // Plans inside a read transaction and writes nothing.
    return store.readTransaction([&] {
        const Plan plan = planImport(store, csv, choice, today);
        Json fields = Json::array();
        for (const auto& f : importFields())
            fields.push_back({{"name", f.name}, {"label", f.label}});
        Json errors = Json::array(), duplicates = Json::array(), first = Json::array();
        std::size_t adding = 0, updating = 0, skipping = 0, errorCount = 0;
        for (const auto& p : plan.rows) {
            if (p.kind == PlannedRow::Bad) {
                // Every bad row is counted, but only the first 500 are listed.
                if (++errorCount <= kListedRows)
                    errors.push_back({{"line", p.row->line}, {"reason", p.reason}});
                continue;
            }
            // Updated and skipped rows are both listed as duplicates, up to 500 in all.
            if (p.kind == PlannedRow::Skip || p.kind == PlannedRow::Update) {
                if (duplicates.size() < kListedRows)
                    duplicates.push_back({{"line", p.row->line},
                                          {"name", fieldAsWritten(p.record, "name")},
                                          {"reason", p.kind == PlannedRow::Skip
                                                         ? p.reason
                                                         : "Already in the register: will be updated"}});
            }
            if (p.kind == PlannedRow::Skip) {
                ++skipping;
                continue;
            }
            // The ternary picks which counter the increment goes to.
            ++(p.kind == PlannedRow::Add ? adding : updating);
            // Only the first 8 rows to be added or updated are shown as they will be stored.
            if (first.size() < kFirstRows) {
                Json shown = {{"line", p.row->line},
                              {"action", p.kind == PlannedRow::Add ? "add" : "update"},
                              {"className", classNameOf(plan, p)}};
                for (const char* f : {"name", "section", "rollNo", "gender", "dob", "phone", "fatherName",
                                      "motherName", "address"})
                    shown[f] = p.record[f];
                first.push_back(std::move(shown));
            }
        }
        Json newClasses = Json::array();
        for (const auto& key : plan.newClassOrder) {
            const auto& nc = plan.newClasses.at(key);
            newClasses.push_back({{"name", nc.name}, {"rows", nc.rows}, {"create", nc.create}});
        }
        return Json{{"headings", plan.headings},
                    {"columns", plan.columns},
                    {"fields", fields},
                    {"sample", plan.csv.size() > 1 ? Json(plan.csv[1].cells) : Json::array()},
                    {"rows", plan.rows.size()},
                    {"adding", adding},
                    {"updating", updating},
                    {"skipping", skipping},
                    {"errorCount", errorCount},
                    {"errors", errors},
                    {"duplicates", duplicates},
                    {"newClasses", newClasses},
                    {"missing", plan.missing},
                    {"first", first}};
    });
}

Json importStudents(RecordStore& store, std::string_view csv, const ImportChoice& choice,
                    std::optional<CalendarDay> today, const std::string& now,
                    const ImportProgress& progress) {
    // The plan is made again inside the write transaction, so it reflects the register at write
    // time. Any throw below undoes the created classes and every student written.
    return store.transaction([&] {
        Plan plan = planImport(store, csv, choice, today);
        std::size_t total = 0;
        for (const auto& p : plan.rows)
            total += p.kind == PlannedRow::Add || p.kind == PlannedRow::Update;
        if (total == 0)
            throw RefusedError("No row of the file can be imported");

        UndoChange undo;
        // The import is identified by its moment in milliseconds, or 0 when "now" cannot be read.
        undo.historyId = parseMomentMillis(now, 0).value_or(0);
        // The ticked classes that rows go into, in the order the file names them.
        std::map<std::string, std::int64_t> created;
        // A class is created only for a row that will be written, so a ticked class whose rows all
        // failed is not created. The classes are created before any student, so the real ids are
        // known when the students are stored.
        for (const auto& p : plan.rows)
            if ((p.kind == PlannedRow::Add || p.kind == PlannedRow::Update) &&
                p.classKey.starts_with("new:") && !created.count(p.classKey)) {
                const auto& nc = plan.newClasses.at(p.classKey.substr(4));
                std::string sections;
                for (const auto& s : nc.sections)
                    sections += (sections.empty() ? "" : ", ") + s;
                const auto id =
                    store.add("classes", {{"name", nc.name}, {"code", ""}, {"sections", sections}});
                created[p.classKey] = id;
                undo.records.push_back({"classes", id, std::nullopt, store.getRaw("classes", id)});
            }

        std::size_t done = 0, added = 0, updated = 0;
        std::string skippedCsv;
        // Bad and skipped rows go into a CSV that carries the file's headings plus Line and
        // Reason. Each row's cells are padded or cut to the heading count. The text stays empty
        // when every row is written.
        for (auto& p : plan.rows) {
            if (p.kind == PlannedRow::Bad || p.kind == PlannedRow::Skip) {
                if (skippedCsv.empty()) {
                    auto headings = plan.headings;
                    headings.push_back("Line");
                    headings.push_back("Reason");
                    appendCsvLine(skippedCsv, headings);
                }
                auto cells = p.row->cells;
                cells.resize(plan.headings.size());
                cells.push_back(std::to_string(p.row->line));
                cells.push_back(p.reason);
                appendCsvLine(skippedCsv, cells);
                continue;
            }
            // Called with the count done so far, before each student is written.
            if (progress)
                progress(done, total, fieldAsWritten(p.record, "name"));
            ++done;
            if (auto it = created.find(p.classKey); it != created.end())
                p.record["classId"] = it->second;
            // A new student gets createdAt. The empty "before" in the undo marks it as added.
            if (p.kind == PlannedRow::Add) {
                p.record["createdAt"] = now;
                const auto id = store.add("students", std::move(p.record));
                undo.records.push_back({"students", id, std::nullopt, store.getRaw("students", id)});
                ++added;
                continue;
            }
            auto before = store.getRaw("students", p.existingId);
            Json stored = parseJsonText(*before);
            // Only the fields that have a column overwrite the stored student, and all its other
            // fields stay. classId changes only when the file has a class column.
            for (const auto& f : plan.columns)
                if (!f.empty() && f != "className")
                    stored[f] = p.record[f];
            if (hasColumn(plan, "className"))
                stored["classId"] = p.record["classId"];
            stored["updatedAt"] = now;
            store.put("students", std::move(stored));
            undo.records.push_back(
                {"students", p.existingId, before, store.getRaw("students", p.existingId)});
            ++updated;
        }
        // Saved in the import slot.
        saveUndoChange(store, undo, UndoSlot::Import);
        if (progress)
            progress(total, total, "");
        // "skipped" counts every planned row that was not written, bad lines included. For
        // example, 10 data rows with 6 added and 2 updated give 2.
        return Json{{"added", added},
                    {"updated", updated},
                    {"skipped", plan.rows.size() - added - updated},
                    {"classesCreated", created.size()},
                    {"importId", undo.historyId},
                    {"skippedCsv", skippedCsv},
                    {"skippedFileName", "students_skipped_" + now.substr(0, 10) + ".csv"}};
    });
}

} // namespace sorvint
