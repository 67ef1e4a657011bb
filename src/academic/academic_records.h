#pragma once

#include "../store/json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvint {

// The five examinations of the year in their fixed order, with the subject field holding each
// one's maximum and the maximum a subject gets when none is given.
struct ExamMaximum {
    const char* label; // "FA1"
    const char* field; // "mm_fa1"
    int fallback;      // 10
};
constexpr std::array<ExamMaximum, 5> kExamMaxima{{
    {"FA1", "mm_fa1", 10},
    {"FA2", "mm_fa2", 10},
    {"SA1", "mm_sa1", 70},
    {"FA3", "mm_fa3", 10},
    {"SA2", "mm_sa2", 100},
}};

constexpr size_t kClassCodeLength = 8;
constexpr size_t kSubjectCodeLength = 6;
constexpr int kUnorderedActivity = 99; // where an activity without a display order goes

// Reading the fields of a form: text as typed, numbers given as numbers or as text.
std::string trimmedText(const Json& value);
std::optional<double> numberOf(const Json& value);          // nothing when empty or not a number
std::optional<std::int64_t> recordKeyOf(const Json& value); // a record id, also from its text
std::string upperCode(const Json& value, size_t maxLength); // trimmed, upper case, cut to length

// Each builds the record a form describes, with exactly the fields that record kind holds (and
// `id` when the form edits a stored record), without judging whether it may be saved.
Json normaliseClass(const Json& form);
Json normaliseSubject(const Json& form);
Json normaliseOASubject(const Json& form);

// Each throws RefusedError with the message the user sees when a normalised record may not be
// saved, checking in the order the form asks its questions.
void validateClass(const Json& record);
void validateSubject(const Json& record);
void validateOASubject(const Json& record);

} // namespace sorvint
