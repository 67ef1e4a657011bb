/*
 * Turns a registration form into a stored student record and checks it against the form's rules.
 * studentFormFields lists each field with its label, length limit, required flag and allowed
 * choices. normaliseStudent walks that list to build a record with every field present as text,
 * except classId. validateStudent walks the list again and collects the first broken rule of each
 * field. saveStudentRegistration runs both, then inside a transaction confirms the class exists
 * and either adds the student or merges the fields over the stored one.
 */
#include "student_record.h"

#include "../common/base64.h"
#include "../common/errors.h"
#include "../common/field_problems.h"
#include "../common/form_text.h"
#include "../common/phone_number.h"
#include "../common/photo_address.h"

#include <cstdio>

namespace sorvint {

namespace {

// Allowed values for both education fields. The leading empty string lets either field stay blank,
// which fits their required flag being false.
const std::vector<std::string> kEducation = {
    "",          "Below 8th", "8th Pass",      "10th Pass",
    "12th Pass", "Graduate",  "Post Graduate", "Professional Degree"};

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiAlnum(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A label is one dot-separated part of a domain: 1 to 63 ASCII letters, digits or hyphens, neither
// starting nor ending with a hyphen. "mail-1" passes; "-mail" and "" fail.
bool isDomainLabel(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    for (char c : label)
        if (!isAsciiAlnum(c) && c != '-')
            return false;
    return true;
}

[[noreturn]] void refuse(const std::string& message) {
    throw RefusedError(message);
}

// Throws a FieldsRefusedError naming just one field and its message, unlike refuse, which carries
// no field.
[[noreturn]] void refuseField(const std::string& field, const std::string& message) {
    throw FieldsRefusedError(std::vector<FieldProblem>{{field, message}});
}

// A data URL of a JPEG or PNG image whose bytes really are one.
bool isImageDataUrl(std::string_view text) {
    struct Kind {
        std::string_view prefix;
        std::string_view signature;
    };
    // Each kind pairs a data URL prefix with the leading bytes of that image format.
    static const Kind kinds[] = {{"data:image/jpeg;base64,", "\xFF\xD8\xFF"},
                                 {"data:image/png;base64,", "\x89PNG\r\n\x1A\n"}};
    for (const auto& k : kinds) {
        if (!text.starts_with(k.prefix))
            continue;
        // The first matching prefix decides the answer. A payload that is not valid base64, or
        // that lacks those leading bytes, fails even though its prefix matched.
        auto bytes = base64Decode(text.substr(k.prefix.size()));
        return bytes && std::string_view(*bytes).starts_with(k.signature);
    }
    return false;
}

// The stored image, not the file it came from: the page re-encodes every photo to 500 x 500 first.
constexpr std::size_t kMaxPhotoBytes = 512000;
// Base64 writes every 3 bytes as 4 characters: 512000 / 3 = 170666 (integer), times 4 = 682664,
// plus 64 = 682728. The extra 64 leaves room for the 23-character JPEG prefix and the last partial
// group.
constexpr std::size_t kMaxPhotoText = kMaxPhotoBytes / 3 * 4 + 64;

bool isPhoneField(const std::string& name) {
    return name == "phone" || name == "fatherPhone" || name == "motherPhone";
}

} // namespace

// Field order is the order in which validateStudent reports problems. A maxLength of 0 skips the
// length check, as for photo, classId and the choice fields. A non-empty choices list limits the
// value to exactly those strings.
const std::vector<StudentField>& studentFormFields() {
    static const std::vector<StudentField> fields = {
        {"photo", "Photo", 0, false, {}},
        {"name", "Full Name", 100, true, {}},
        {"classId", "Class", 0, true, {}},
        {"section", "Section", 20, false, {}},
        {"rollNo", "Roll No.", 20, true, {}},
        {"srNo", "SR / Enrollment No.", 40, false, {}},
        {"gender", "Gender", 0, true, {"Male", "Female", "Other"}},
        {"dob", "Date of Birth", 10, true, {}},
        {"nationality", "Nationality", 50, false, {}},
        {"motherTongue", "Mother Tongue", 50, false, {}},
        {"casteCategory", "Caste Category", 0, false, {"", "General", "OBC", "SC", "ST", "EWS"}},
        {"aadhar", "Aadhar No.", 14, false, {}},
        {"lastClass", "Last Class Attended", 50, false, {}},
        {"lastSchool", "Last School Attended", 150, false, {}},
        {"tcNo", "TC Number", 40, false, {}},
        {"admissionDate", "Admission Date", 10, false, {}},
        {"phone", "Parent Phone", 16, true, {}},
        {"email", "Parent Email", 254, false, {}},
        {"address", "Address", 500, true, {}},
        {"fatherName", "Father's Name", 100, true, {}},
        {"fatherEdu", "Father's Education", 0, false, kEducation},
        {"fatherOccupation", "Father's Occupation", 100, false, {}},
        {"fatherPhone", "Father's Phone", 16, false, {}},
        {"motherName", "Mother's Name", 100, true, {}},
        {"motherEdu", "Mother's Education", 0, false, kEducation},
        {"motherOccupation", "Mother's Occupation", 100, false, {}},
        {"motherPhone", "Mother's Phone", 16, false, {}},
        {"healthCondition", "General Health Condition", 0, false, {"", "Good", "Average", "Poor"}},
        {"bloodGroup", "Blood Group", 0, false, {"", "A+", "A-", "B+", "B-", "AB+", "AB-", "O+", "O-"}},
        {"specialAttention", "Special attention", 0, false, {"No", "Yes"}},
        {"specialDetails", "Special requirements", 1000, false, {}},
        {"medicalRemarks", "Medical Remarks", 1000, false, {}},
    };
    return fields;
}

bool isEmailAddress(std::string_view text) {
    auto at = text.find('@');
    if (at == std::string_view::npos || at == 0)
        return false;
    static const std::string_view localExtra = ".!#$%&'*+/=?^_`{|}~-";
    for (char c : text.substr(0, at))
        if (!isAsciiAlnum(c) && localExtra.find(c) == std::string_view::npos)
            return false;
    std::string_view domain = text.substr(at + 1);
    while (true) {
        auto dot = domain.find('.');
        // With no dot left, substr(0, npos) is the rest of the domain, checked as the final label.
        // A single label such as "a@host" is accepted.
        if (!isDomainLabel(domain.substr(0, dot)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        domain.remove_prefix(dot + 1);
    }
}

bool isAadharNumber(std::string_view text) {
    auto digits = groupedDigits(text, false);
    return digits && digits->size() == 12;
}

// The shape is checked first, then the numbers. "2024-02-29" passes. "2023-02-29" fails ok()
// because that February has 28 days. "0000-01-01" fails the year >= 1 test.
bool isCalendarDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isAsciiDigit(text[i]))
            return false;
    auto num = [&](int from, int len) {
        int v = 0;
        for (int i = from; i < from + len; ++i)
            v = v * 10 + (text[i] - '0');
        return v;
    };
    std::chrono::year_month_day day{std::chrono::year(num(0, 4)),
                                    std::chrono::month(static_cast<unsigned>(num(5, 2))),
                                    std::chrono::day(static_cast<unsigned>(num(8, 2)))};
    return num(0, 4) >= 1 && day.ok();
}

Json normaliseStudent(const Json& form) {
    if (!form.is_object())
        refuse("The student must be an object");
    Json out = Json::object();
    for (const auto& f : studentFormFields()) {
        const std::string name = f.name;
        auto it = form.find(name);
        const Json value = it == form.end() ? Json(nullptr) : *it;
        if (name == "classId") {
            // A form control gives text; links hold numbers.
            if (value.is_string()) {
                std::string t = trimmed(value.get<std::string>());
                if (t.empty()) {
                    out[name] = "";
                    continue;
                }
                // When recordIdOf accepts the number, it replaces it with the id. Otherwise the
                // number is kept, and fieldProblem later refuses it because recordIdOf rejects it
                // there too.
                const auto d = numberOf(Json(t));
                if (!d)
                    refuseField("classId", "Class must be chosen from the list");
                out[name] = *d;
                if (auto id = recordIdOf(out[name]))
                    out[name] = *id;
            } else if (value.is_number()) {
                out[name] = value;
                if (auto id = recordIdOf(value))
                    out[name] = *id;
            } else if (value.is_null()) {
                // Empty text, not null, so that fieldProblem reports "Class is required".
                out[name] = "";
            } else {
                refuseField("classId", "Class must be chosen from the list");
            }
            continue;
        }
        if (value.is_null()) {
            out[name] = name == "specialAttention" ? "No" : "";
        } else if (value.is_string()) {
            // The photo is kept untrimmed, byte for byte. Every other text is trimmed.
            out[name] = name == "photo" ? value.get<std::string>() : trimmed(value.get<std::string>());
        } else if (value.is_number() && name != "photo") {
            // A number sent for a text field, such as a roll number 12, is stored as its JSON text
            // "12". A number for photo falls through to the refusal.
            out[name] = trimmed(value.dump());
        } else {
            refuseField(name, std::string(f.label) + " must be text");
        }
        // Any value other than exactly "Yes", including "yes", becomes "No", so this field's
        // choice check never fails.
        if (name == "specialAttention" && out[name] != "Yes")
            out[name] = "No";
    }
    return out;
}

namespace {

// The first rule that a field's value breaks, or nothing.
std::optional<std::string> fieldProblem(const StudentField& f, const Json& value, std::int64_t ownId,
                                        std::optional<CalendarDay> today) {
    const std::string name = f.name;
    const std::string label = f.label;
    if (name == "classId") {
        if (value == "")
            return "Class is required";
        if (!recordIdOf(value))
            return "Class must be chosen from the list";
        return std::nullopt;
    }
    // get_ref needs a string. normaliseStudent leaves every field except classId as text, so a
    // record must pass through it first.
    const auto& text = value.get_ref<const std::string&>();
    // Gender is tested before the generic required rule so that it gets its own message.
    if (name == "gender" && text.empty())
        return "Please select gender";
    if (f.required && text.empty())
        return label + " is required";
    if (f.maxLength && characterCount(text) > f.maxLength)
        return label + " is too long (at most " + std::to_string(f.maxLength) + " characters)";
    if (!f.choices.empty()) {
        bool listed = false;
        for (const auto& c : f.choices)
            listed = listed || c == text;
        if (!listed)
            return label + " must be one of the listed choices";
    }
    if ((name == "dob" || name == "admissionDate") && !text.empty() && !isCalendarDay(text))
        return label + " must be a date (YYYY-MM-DD)";
    // Reached only with a well-formed date, since an empty dob returns at the required rule and a
    // malformed one at the date rule above.
    if (name == "dob" && today && CalendarDay::parse(text).value_or(CalendarDay{}) > *today)
        return "Date of Birth cannot be in the future";
    if (isPhoneField(name) && !text.empty() && !isPhoneNumber(text))
        return notPhoneNumberMessage(label);
    if (name == "aadhar" && !text.empty() && !isAadharNumber(text))
        return "Aadhar No. must be 12 digits";
    if (name == "email" && !text.empty() && !isEmailAddress(text))
        return "Parent Email is not a valid e-mail address";
    if (name == "photo" && !text.empty()) {
        // A photo address belonging to this same student is accepted as is, with no size or image
        // check. Any other text must be a JPEG or PNG data URL within kMaxPhotoText. A new
        // student's ownId is 0.
        const bool ownAddress = isOwnPhotoAddress(text, ownId);
        if (!ownAddress && text.size() > kMaxPhotoText)
            return "Photo is too large (at most 500 KB once resized)";
        if (!ownAddress && !isImageDataUrl(text))
            return "Photo must be a JPEG or PNG image";
    }
    return std::nullopt;
}

} // namespace

// record.at throws when a form field is absent, so the record must come from normaliseStudent.
// Problems are gathered for every field before throwing, so one error lists them all.
void validateStudent(const Json& record, std::int64_t ownId, std::optional<CalendarDay> today) {
    std::vector<FieldProblem> problems;
    for (const auto& f : studentFormFields())
        if (auto why = fieldProblem(f, record.at(f.name), ownId, today))
            problems.push_back({f.name, std::move(*why)});
    if (!problems.empty())
        throw FieldsRefusedError(std::move(problems));
}

std::int64_t saveStudentRegistration(RecordStore& store, const Json& form,
                                     std::chrono::system_clock::time_point now,
                                     std::optional<CalendarDay> today) {
    if (!form.is_object())
        refuse("The student must be an object");
    std::int64_t editId = 0;
    // An absent or null id means a new student. Any other value must be a valid record id.
    if (auto it = form.find("id"); it != form.end() && !it->is_null()) {
        auto id = recordIdOf(*it);
        if (!id)
            refuse("A student id must be a whole number from 1 to 9007199254740991");
        editId = *id;
    }
    Json fields = normaliseStudent(form);
    // Both steps run before the transaction opens, so a refused form touches nothing in the store.
    validateStudent(fields, editId, today);
    return store.transaction([&] {
        // Validation proved only that classId is a well-formed id, which makes this get safe, not
        // that the class exists. The lookup settles that inside the same transaction as the write.
        if (!store.get("classes", fields["classId"].get<std::int64_t>()))
            refuseField("classId", "The chosen class no longer exists; choose the class again");
        if (editId == 0) {
            fields["createdAt"] = isoMoment(now);
            return store.add("students", std::move(fields));
        }
        auto stored = store.get("students", editId);
        if (!stored)
            refuse("No student with id " + std::to_string(editId) + " exists; it may have been deleted");
        // Fields the form does not hold, such as createdAt, survive the merge. id and updatedAt
        // are then set over whatever the stored record had.
        for (auto& [key, value] : fields.items())
            (*stored)[key] = value;
        (*stored)["id"] = editId;
        (*stored)["updatedAt"] = isoMoment(now);
        return store.put("students", std::move(*stored));
    });
}

} // namespace sorvint
