#include "academic_records.h"

#include "../store/errors.h"
#include "../store/record_store.h"

#include <charconv>
#include <cmath>

namespace sorvint {

namespace {

bool isSpaceAt(std::string_view s, size_t i, size_t& len) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        len = 1;
        return true;
    }
    // No-break space and the byte-order mark arrive from pasted text.
    if (s.substr(i, 2) == "\xC2\xA0") {
        len = 2;
        return true;
    }
    if (s.substr(i, 3) == "\xEF\xBB\xBF") {
        len = 3;
        return true;
    }
    return false;
}

std::string trim(std::string_view s) {
    size_t len = 0;
    size_t begin = 0;
    while (begin < s.size() && isSpaceAt(s, begin, len))
        begin += len;
    size_t end = s.size();
    for (;;) {
        // Step back over one whole space character, whatever its length.
        bool found = false;
        for (size_t k = 1; k <= 3 && k <= end - begin; ++k)
            if (isSpaceAt(s, end - k, len) && len == k) {
                end -= k;
                found = true;
                break;
            }
        if (!found)
            break;
    }
    return std::string(s.substr(begin, end - begin));
}

// Cuts after maxLength characters, never inside one.
std::string cutToLength(const std::string& s, size_t maxLength) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            continue;
        if (chars == maxLength)
            return s.substr(0, i);
        ++chars;
    }
    return s;
}

// Whole numbers are stored as whole numbers, so the record reads 10 and not 10.0.
Json numberJson(double d) {
    if (d == std::floor(d) && std::fabs(d) <= static_cast<double>(kMaxRecordId))
        return Json(static_cast<std::int64_t>(d));
    return Json(d);
}

const Json& field(const Json& form, const char* name) {
    static const Json missing;
    if (!form.is_object())
        return missing;
    auto it = form.find(name);
    return it == form.end() ? missing : *it;
}

void copyId(const Json& form, Json& record) {
    if (auto id = recordKeyOf(field(form, "id")))
        record["id"] = *id;
}

bool emptyText(const Json& record, const char* name) {
    auto it = record.find(name);
    return it == record.end() || !it->is_string() || it->get_ref<const std::string&>().empty();
}

bool missing(const Json& record, const char* name) {
    auto it = record.find(name);
    return it == record.end() || it->is_null();
}

} // namespace

std::string trimmedText(const Json& value) {
    if (value.is_string())
        return trim(value.get_ref<const std::string&>());
    if (value.is_number())
        return value.dump();
    return {};
}

std::optional<double> numberOf(const Json& value) {
    if (value.is_number()) {
        const double d = value.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (!value.is_string())
        return std::nullopt;
    std::string text = trim(value.get_ref<const std::string&>());
    if (!text.empty() && text.front() == '+')
        text.erase(0, 1);
    if (text.empty())
        return std::nullopt;
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<std::int64_t> recordKeyOf(const Json& value) {
    if (value.is_string()) {
        auto d = numberOf(value);
        return d ? recordIdOf(Json(*d)) : std::nullopt;
    }
    return recordIdOf(value);
}

std::string upperCode(const Json& value, size_t maxLength) {
    std::string code = trimmedText(value);
    for (char& c : code)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return trim(cutToLength(code, maxLength));
}

Json normaliseClass(const Json& form) {
    Json record = {
        {"name", trimmedText(field(form, "name"))},
        {"code", upperCode(field(form, "code"), kClassCodeLength)},
        // Kept as one text exactly as typed; its readers split it at commas.
        {"sections", trimmedText(field(form, "sections"))},
    };
    copyId(form, record);
    return record;
}

Json normaliseSubject(const Json& form) {
    const auto classId = recordKeyOf(field(form, "classId"));
    const std::string type = trimmedText(field(form, "type"));
    Json record = {
        {"classId", classId ? Json(*classId) : Json(nullptr)},
        {"name", trimmedText(field(form, "name"))},
        {"code", upperCode(field(form, "code"), kSubjectCodeLength)},
        {"type", type == "Main" || type == "Optional" ? type : std::string()},
    };
    // A maximum of zero or less would make every mark of that examination meaningless.
    for (const auto& exam : kExamMaxima) {
        const auto given = numberOf(field(form, exam.field));
        record[exam.field] = given && *given > 0 ? numberJson(*given) : Json(exam.fallback);
    }
    copyId(form, record);
    return record;
}

Json normaliseOASubject(const Json& form) {
    const auto classId = recordKeyOf(field(form, "classId"));
    const std::string type = trimmedText(field(form, "type")) == "marks" ? "marks" : "grade";
    const auto max = numberOf(field(form, "max"));
    const auto order = numberOf(field(form, "order"));
    Json record = {
        {"classId", classId ? Json(*classId) : Json(nullptr)},
        {"name", trimmedText(field(form, "name"))},
        {"type", type},
        // A grade activity has no maximum, even when one was typed before the type was changed.
        {"max", type == "marks" && max && *max > 0 ? numberJson(*max) : Json(nullptr)},
        {"order", order && *order != 0 ? numberJson(*order) : Json(kUnorderedActivity)},
    };
    copyId(form, record);
    return record;
}

void validateClass(const Json& record) {
    if (emptyText(record, "name"))
        throw RefusedError("Class name required");
}

void validateSubject(const Json& record) {
    if (missing(record, "classId"))
        throw RefusedError("Please select a class");
    if (emptyText(record, "name"))
        throw RefusedError("Subject name required");
    if (emptyText(record, "type"))
        throw RefusedError("Please select subject type");
}

void validateOASubject(const Json& record) {
    if (missing(record, "classId"))
        throw RefusedError("Select any class");
    if (emptyText(record, "name"))
        throw RefusedError("Write Activity name");
    if (record.value("type", "") == "marks" && missing(record, "max"))
        throw RefusedError("Insert Max marks");
}

} // namespace sorvint
