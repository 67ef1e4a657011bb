/*
 * Orders students for the register. compareRollNo walks two roll numbers together, comparing digit
 * runs by value and other bytes with ASCII case folded. It keeps a tie-breaker based on leading
 * zeros and case for texts that are otherwise equal. registerOrder precomputes a class name and
 * roll number for each record and stable-sorts those keys. The two sortForRegister overloads then
 * rearrange a JSON array or a vector of pointers in that order.
 */
#include "roll_order.h"

#include "text_order.h"

#include "record_id.h"

#include <algorithm>
#include <vector>

namespace sorvint {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
char folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

// Compares two runs of digits by value, however long they are.
int compareDigitRuns(std::string_view a, std::string_view b) {
    auto strip = [](std::string_view s) {
        // At least one digit is kept, so "000" becomes "0".
        while (s.size() > 1 && s.front() == '0')
            s.remove_prefix(1);
        return s;
    };
    std::string_view x = strip(a), y = strip(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return sign(x.compare(y));
}

std::string_view digitRun(std::string_view s, std::size_t from) {
    std::size_t end = from;
    while (end < s.size() && isDigit(s[end]))
        ++end;
    return s.substr(from, end - from);
}

} // namespace

int compareRollNo(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    int tie = 0; // leading zeros, then case: decides only between texts that are otherwise alike
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            auto x = digitRun(a, i), y = digitRun(b, j);
            if (int c = compareDigitRuns(x, y))
                return c;
            if (!tie && x.size() != y.size())
                tie = x.size() < y.size() ? -1 : 1;
            i += x.size();
            j += y.size();
            continue;
        }
        const unsigned char x = static_cast<unsigned char>(folded(a[i]));
        // Only ASCII letters are folded. Bytes compare as unsigned, so UTF-8 bytes sort after all
        // ASCII.
        const unsigned char y = static_cast<unsigned char>(folded(b[j]));
        if (x != y)
            return x < y ? -1 : 1;
        if (!tie && a[i] != b[j])
            tie = static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return tie;
}

std::string rollNoOf(const Json& student) {
    auto it = student.find("rollNo");
    // A null roll number counts as missing.
    if (it == student.end() || it->is_null())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    // A value that is not text is written as JSON text: 12 becomes "12" and true becomes "true".
    return it->dump();
}

namespace {

std::string classNameOf(const Json& s, const std::map<std::int64_t, std::string>& classNames) {
    auto cls = s.find("classId");
    if (cls != s.end())
        if (auto id = recordIdOf(*cls))
            if (auto found = classNames.find(*id); found != classNames.end())
                return found->second;
    return {};
}

// The positions 0..n-1 of the records in register order.
template <typename At>
std::vector<size_t> registerOrder(size_t n, At at, const std::map<std::int64_t, std::string>& classNames) {
    // The keys are built once, so comparisons do not read the JSON again at each step of the sort.
    struct Key {
        std::string className;
        std::string rollNo;
        size_t at;
    };
    std::vector<Key> keys;
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i)
        keys.push_back({classNameOf(at(i), classNames), rollNoOf(at(i)), i});
    // A stable sort keeps students with equal class names and roll numbers in their input order.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) {
        if (int c = compareText(x.className, y.className))
            return c < 0;
        return compareRollNo(x.rollNo, y.rollNo) < 0;
    });
    std::vector<size_t> order;
    order.reserve(n);
    for (const auto& k : keys)
        order.push_back(k.at);
    return order;
}

} // namespace

void sortForRegister(Json& students, const std::map<std::int64_t, std::string>& classNames) {
    const auto order = registerOrder(
        students.size(), [&](size_t i) -> const Json& { return students[i]; }, classNames);
    Json out = Json::array();
    for (size_t i : order)
        out.push_back(std::move(students[i]));
    students = std::move(out);
}

void sortForRegister(std::vector<const Json*>& students,
                     const std::map<std::int64_t, std::string>& classNames) {
    const auto order = registerOrder(
        students.size(), [&](size_t i) -> const Json& { return *students[i]; }, classNames);
    std::vector<const Json*> out;
    out.reserve(order.size());
    // Only the pointers are rearranged. The records they point to are not touched.
    for (size_t i : order)
        out.push_back(students[i]);
    students = std::move(out);
}

} // namespace sorvint
