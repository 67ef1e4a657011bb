/*
 * Derives roll-number text from students' stored roll numbers and proposes the next one for a
 * class. The class id is first normalised into the key the "by_class" index holds. Each student in
 * that class is then reduced to the leading digits of its roll number. The largest is picked by
 * length and then by text, and one is added by a decimal carry on the string. leadingRollNumber
 * gives the same leading number as an integer, held at a cap so it cannot overflow.
 */
#include "roll_number.h"

#include "../common/errors.h"
#include "../common/form_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace sorvint {

// A float is truncated toward zero when it lies in [0, 9e15) and gives 0 otherwise. Null, booleans
// and other types leave the text empty and give 0.
long long leadingRollNumber(const Json& rollNo) {
    std::string text;
    if (rollNo.is_string())
        text = rollNo.get<std::string>();
    else if (rollNo.is_number_integer())
        text = rollNo.dump();
    else if (rollNo.is_number_float())
        return rollNo.get<double>() >= 0 && rollNo.get<double>() < 9e15
                   ? static_cast<long long>(rollNo.get<double>())
                   : 0;
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    long long n = 0;
    // Once n reaches the cap, further digits keep it there; below the cap, n * 10 + 9 stays under
    // the long long maximum.
    const long long cap = std::numeric_limits<long long>::max() / 10 - 10;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        n = n >= cap ? cap : n * 10 + (text[i] - '0');
    return n;
}

namespace {

// The class id as the index holds it: a number (numeric text converted), or nothing for "no class".
std::optional<Json> classKey(const Json& classId) {
    // Null and the number 0 mean no class, as does empty text. Text of spaces alone becomes the
    // key 0.
    if (classId.is_null())
        return std::nullopt;
    if (classId.is_number()) {
        if (classId.get<double>() == 0)
            return std::nullopt;
        return classId;
    }
    if (classId.is_string()) {
        // Blank text means no class; other text must read as a number.
        if (trimmed(classId.get_ref<const std::string&>()).empty())
            return classId.get_ref<const std::string&>().empty() ? std::nullopt
                                                                 : std::optional<Json>(Json(0));
        // Numeric text becomes a whole record id when recordIdOf accepts it ("12" gives 12),
        // otherwise the double itself. Other text, booleans, arrays and objects reach the
        // RefusedError below.
        if (const auto d = numberOf(classId)) {
            if (auto id = recordIdOf(Json(*d)))
                return Json(*id);
            return Json(*d);
        }
    }
    throw RefusedError("suggestRollNo: classId must be a class id");
}

} // namespace

// A float is floored and printed without an exponent; 400 bytes hold any finite double. Leading
// zeros are dropped, so "000" gives "".
std::string leadingRollDigits(const Json& rollNo) {
    std::string text;
    if (rollNo.is_string())
        text = rollNo.get<std::string>();
    else if (rollNo.is_number_integer())
        text = rollNo.dump();
    else if (rollNo.is_number_float()) {
        const double d = rollNo.get<double>();
        if (!std::isfinite(d) || d < 0)
            return "";
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", std::floor(d));
        text = buf;
    }
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    while (i < end && text[i] == '0')
        ++i;
    return text.substr(i, end - i);
}

std::string suggestRollNo(RecordStore& store, const Json& classId) {
    const auto key = classKey(classId);
    if (!key)
        return "";
    // Compared and counted as digit strings, so a roll number of any length is followed exactly.
    std::string largest;
    for (const auto& s : store.getByIndex("students", "by_class", *key)) {
        const std::string n = leadingRollDigits(s.value("rollNo", Json()));
        // With no leading zeros, a longer string is the larger number ("10" beats "9"); at equal
        // length the text order matches numeric order.
        if (n.size() > largest.size() || (n.size() == largest.size() && n > largest))
            largest = n;
    }
    // An empty class, or one whose roll numbers have no leading digits, starts from "0" and so
    // yields "1".
    std::string next = largest.empty() ? "0" : largest;
    // Adds one from the right: "199" gives "200"; an all-nines "99" becomes "00" and the loop
    // ends, giving "100".
    for (size_t i = next.size(); i-- > 0;) {
        if (next[i] != '9') {
            ++next[i];
            return next;
        }
        next[i] = '0';
    }
    return "1" + next;
}

} // namespace sorvint
