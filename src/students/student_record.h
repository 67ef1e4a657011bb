#pragma once

#include "../common/calendar.h"
#include "../common/field_problems.h"
#include "../common/iso_moment.h"
#include "../common/phone_number.h"
#include "../store/record_store.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvint {

// One field of the registration form as the engine checks it.
struct StudentField {
    const char* name;
    const char* label;     // as the form shows it, for messages
    std::size_t maxLength; // in characters; 0 for fields that are not text
    bool required;
    std::vector<std::string> choices; // empty: any text
};

// Every field the registration form holds, in form order (photo and classId included).
const std::vector<StudentField>& studentFormFields();

// The form's record as it is stored: every form field present, typed text trimmed, a missing field
// empty text, `classId` a number, `specialAttention` "No" unless "Yes". Fields the form does not
// know are left out. Throws RefusedError for a value of the wrong kind.
Json normaliseStudent(const Json& form);

// Throws FieldsRefusedError naming every field that breaks a rule (required, length, choice, date,
// phone and Aadhar form, e-mail form, photo), each with the first rule it breaks, in form order. `ownId` is
// the id of the student being edited (0 for a new one): only that student's own photo address is accepted in
// place of an image. `today` is the page's calendar day: a date of birth after it is refused (no check when
// it is not given).
void validateStudent(const Json& record, std::int64_t ownId, std::optional<CalendarDay> today = std::nullopt);

// The save of the registration form. Without `id` it adds a new student with `createdAt`; with one
// it writes the form's fields over the stored student (keeping every field the form does not hold)
// and sets `updatedAt`. Refuses an id that names no student. Returns the student's id. Stored
// records are checked only when they are saved again.
std::int64_t saveStudentRegistration(RecordStore& store, const Json& form,
                                     std::chrono::system_clock::time_point now,
                                     std::optional<CalendarDay> today = std::nullopt);

// 12 digits, spaces allowed between them ("1234 5678 9012").
bool isAadharNumber(std::string_view text);

// A well-formed e-mail address, in the sense of the e-mail field of a web form.
bool isEmailAddress(std::string_view text);

// A calendar day written YYYY-MM-DD that exists.
bool isCalendarDay(std::string_view text);

} // namespace sorvint
