#pragma once

#include "../common/activity_order.h"
#include "../common/json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvint {

constexpr size_t kClassCodeLength = 8;
constexpr size_t kSubjectCodeLength = 6;
// The largest maximum the forms take: of one examination of a subject, and of a marks activity.
constexpr int kMaxExamMaximum = 200;
constexpr int kMaxActivityMaximum = 1000;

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
