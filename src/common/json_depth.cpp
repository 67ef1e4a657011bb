/*
 * Guards JSON parsing against deep nesting. jsonNesting scans the raw text once, skipping string
 * contents, and counts open brackets and braces. parseJsonText refuses text deeper than
 * kMaxJsonDepth before the recursive library parser sees it.
 */
#include "json_depth.h"

#include <cstring>

namespace sorvint {

std::size_t jsonNesting(std::string_view text, std::size_t limit) {
    const char* p = text.data();
    const char* end = p + text.size();
    std::size_t depth = 0, deepest = 0;
    while (p < end) {
        char c = *p++;
        if (c == '"') {
            // Skip the string: the next quote not escaped by an odd run of backslashes.
            for (;;) {
                const char* q =
                    static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
                if (!q)
                    return deepest;
                std::size_t back = 0;
                // Counts the backslashes just before the quote, but not beyond the start of the
                // string. In "a\\" two backslashes escape each other, so the quote closes the
                // string.
                while (q - back > p && q[-1 - static_cast<std::ptrdiff_t>(back)] == '\\')
                    ++back;
                p = q + 1;
                if (back % 2 == 0)
                    break;
            }
        } else if (c == '{' || c == '[') {
            if (++depth > deepest) {
                deepest = depth;
                // Stops as soon as the limit is passed, so the answer is then limit + 1 and the
                // rest of the text is not read.
                if (deepest > limit)
                    return deepest;
            }
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::string tooDeepMessage() {
    return "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
}

JsonTooDeep::JsonTooDeep() : std::runtime_error(tooDeepMessage()) {}

Json parseJsonText(std::string_view text) {
    if (jsonNesting(text) > kMaxJsonDepth)
        throw JsonTooDeep();
    return Json::parse(text.begin(), text.end());
}

} // namespace sorvint
