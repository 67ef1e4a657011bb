#include "school_setup.h"

#include "../common/errors.h"
#include "../common/form_text.h"
#include "../common/iso_moment.h"
#include "../common/phone_number.h"
#include "../store/accessors.h"

#include <utility>

namespace sorvint {

namespace {

// The profile's fields are texts only (the form sends every one as text): anything else is empty.
std::string typedText(const Json& form, const char* name) {
    return trimmed(textOnlyField(form, name));
}

constexpr std::size_t kMaxContactLength = 16;

std::string imageField(const Json& form, const char* name) {
    auto it = form.find(name);
    return it != form.end() && it->is_string() ? it->get<std::string>() : "";
}

} // namespace

Json schoolProfileFromForm(const Json& form, std::chrono::system_clock::time_point now) {
    Json profile = {
        {"name", typedText(form, "name")},
        {"address", typedText(form, "address")},
        {"contact1", typedText(form, "contact1")},
        {"contact2", typedText(form, "contact2")},
        {"email", typedText(form, "email")},
        {"affiliation", typedText(form, "affiliation")},
        {"principal", typedText(form, "principal")},
        {"logo", imageField(form, "logo")},
        {"directorSign", imageField(form, "directorSign")},
        {"setupDate", isoMoment(now)},
    };
    if (profile["name"] == "" || profile["address"] == "" || profile["contact1"] == "")
        throw RefusedError("Name, Address and Contact are required");
    // Room for a landline with its STD code or a number after +91 ("+91 98290 12345"); a longer
    // value is refused, never cut short. What is printed on receipts and cards must be a number
    // that can be dialled.
    for (const auto& [field, label] :
         {std::pair{"contact1", "Primary Contact"}, std::pair{"contact2", "Alternate Contact"}}) {
        const std::string& text = profile[field].get_ref<const std::string&>();
        if (characterCount(text) > kMaxContactLength)
            throw RefusedError(std::string(label) + " is too long (at most " +
                               std::to_string(kMaxContactLength) + " characters)");
        if (!text.empty() && !isPhoneNumber(text))
            throw RefusedError(notPhoneNumberMessage(label));
    }
    return profile;
}

std::int64_t saveSchoolSetup(RecordStore& store, const Json& form,
                             std::chrono::system_clock::time_point now) {
    return saveSchoolInfo(store, schoolProfileFromForm(form, now));
}

} // namespace sorvint
