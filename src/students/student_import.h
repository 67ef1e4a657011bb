#pragma once

#include "../common/calendar.h"
#include "../store/record_store.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// What the clerk chose for an import of students from a CSV file.
struct ImportChoice {
    // The field each column feeds ("" leaves it out), one per heading; empty: matched by the headings.
    std::vector<std::string> columns;
    // Classes named in the file that do not exist yet and are to be created, as the file writes them.
    std::set<std::string> createClasses;
    // A student already in the register (same name, father's name and date of birth, or same class
    // and roll number): left as it is, or its record written over with what the file says.
    bool updateExisting = false;
};

// The choice as the page sends it (import_columns.cpp): {"columns": [...], "createClasses": [...],
// "duplicates": "skip" | "update"}; anything missing takes its default. Throws RefusedError for a malformed
// one.
ImportChoice importChoiceOf(const Json& choice);

// What importing the file would do, without writing anything: {"headings", "columns" (the field each
// column feeds), "fields" [{name, label}], "sample" (the first row's cells), "rows" (data rows),
// "adding", "updating", "skipping" (students already in the register left alone), "errors" [{line,
// reason}] (at most 500; "errorCount" counts all), "duplicates" [{line, name, reason}] (at most
// 500), "newClasses" [{name, rows, create}], "missing" (labels of required fields no column feeds),
// "first" (the first students as they will be stored)}. Each row is checked by the registration
// form's own rules; `today` bounds the date of birth.
Json previewStudentImport(RecordStore& store, std::string_view csv, const ImportChoice& choice,
                          std::optional<CalendarDay> today);

// Told before each row is written: rows done, rows in all, the student's name.
using ImportProgress = std::function<void(std::size_t done, std::size_t total, const std::string& name)>;

// Imports in one transaction: creates the ticked classes, adds the new students, writes over or
// leaves the ones already in the register as chosen, and keeps the change for an undo in place of
// the last import's. A failure anywhere changes nothing. Answers {"added", "updated", "skipped"
// (bad rows and students left alone), "classesCreated", "importId", "skippedCsv" (the skipped rows
// with their line and reason, empty text when none), "skippedFileName"}.
Json importStudents(RecordStore& store, std::string_view csv, const ImportChoice& choice,
                    std::optional<CalendarDay> today, const std::string& now,
                    const ImportProgress& progress = {});

// importStudents after a snapshot "Before import of students" in snapshotsDir (a failed one stops
// it, nothing changed), kept as the newest action ("Import of students") so that undoLastAction can
// take it back; its answer gains {"undo"}. `at` is the import's moment.
Json importStudentsKept(RecordStore& store, std::string_view csv, const ImportChoice& choice,
                        std::optional<CalendarDay> today, std::chrono::system_clock::time_point at,
                        const std::string& snapshotsDir, const ImportProgress& progress = {});

// The last import while it can still be undone: {"importId", "added", "updated", "classes"}, or
// null.
Json lastStudentImport(RecordStore& store);

// Undoes the last import in one transaction: the students it added and the classes it created go,
// the students it wrote over come back as they were. Refused (RefusedError) when a later import took
// its place, when a restore or reset came after it, when one of those students or classes was
// changed since, or when marks, fees, transport or other records were entered for them since.
// Answers {"removed", "restored", "classes"}.
Json undoLastStudentImport(RecordStore& store, std::int64_t importId);

} // namespace sorvint
