/*
 * Checks form input against the limits a form sets. refuseTooLong counts characters through
 * characterCount, so a multi-byte letter counts once, and throws RefusedError with the shared
 * tooLongMessage. optionalDateField turns null or blank text into empty text and refuses every
 * other value that is not a date.
 */
#include "form_limits.h"

#include "calendar.h"
#include "errors.h"
#include "form_text.h"

namespace sorvint {

std::string tooLongMessage(std::string_view label, std::size_t maxLength) {
    return std::string(label) + " is too long (at most " + std::to_string(maxLength) + " characters)";
}

void refuseTooLong(std::string_view text, std::string_view label, std::size_t maxLength) {
    if (characterCount(text) > maxLength)
        throw RefusedError(tooLongMessage(label, maxLength));
}

std::string optionalDateField(const Json& value, std::string_view label) {
    const std::string text = value.is_string() ? trimmed(value.get_ref<const std::string&>()) : "";
    if (value.is_null() || (value.is_string() && text.empty()))
        return "";
    // Any value that is not text reaches this point and is refused, and so is text that
    // CalendarDay::parse does not accept, such as "2025-13-01".
    if (!value.is_string() || !CalendarDay::parse(text))
        throw RefusedError(std::string(label) + " must be a date (YYYY-MM-DD)");
    return text;
}

} // namespace sorvint
