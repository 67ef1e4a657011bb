#include "field_rows.h"

#include "../common/errors.h"
#include "sql_names.h"
#include "statement.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <sqlite3.h>

namespace sorvint {

namespace {

// Reads the top-level fields of one stored record out of its text, without building the record:
// the wanted ones are taken, every other value is stepped over. Stored records are the engine's own
// JSON objects; a text that is not one is reported as a damaged record, never guessed at.
class TopFields {
  public:
    TopFields(std::string_view text, std::int64_t id)
        : p_(text.data()), end_(text.data() + text.size()), id_(id) {}

    void read(const std::vector<std::string>& names, std::vector<FieldValue>& values,
              std::vector<std::string>& decoded) {
        for (auto& v : values)
            v = FieldValue();
        space();
        expect('{');
        space();
        if (peek() == '}')
            return;
        for (;;) {
            space();
            expect('"');
            std::string_view key = string(keyBuffer_);
            space();
            expect(':');
            space();
            std::size_t at = names.size();
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == key && values[i].kind == FieldValue::Kind::Missing) {
                    at = i;
                    break;
                }
            if (at < names.size())
                take(values[at], decoded[at]);
            else
                skip();
            space();
            if (peek() == ',') {
                ++p_;
                continue;
            }
            expect('}');
            return;
        }
    }

  private:
    [[noreturn]] void damaged() const {
        throw StoreError("The stored record " + std::to_string(id_) + " is not readable JSON");
    }
    char peek() const { return p_ < end_ ? *p_ : '\0'; }
    void expect(char c) {
        if (peek() != c)
            damaged();
        ++p_;
    }
    void space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
    unsigned codeUnit() {
        if (end_ - p_ < 4)
            damaged();
        unsigned u = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex(*p_++);
            if (h < 0)
                damaged();
            u = u * 16 + static_cast<unsigned>(h);
        }
        return u;
    }
    static void utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // A text after its opening quote: a view of the stored bytes when it has no escapes, else
    // decoded into buffer.
    std::string_view string(std::string& buffer) {
        const char* start = p_;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\')
            ++p_;
        if (p_ >= end_)
            damaged();
        if (*p_ == '"')
            return std::string_view(start, static_cast<std::size_t>(p_++ - start));
        buffer.assign(start, p_);
        while (p_ < end_ && *p_ != '"') {
            if (*p_ != '\\') {
                buffer += *p_++;
                continue;
            }
            if (++p_ >= end_)
                damaged();
            const char e = *p_++;
            switch (e) {
            case '"':
                buffer += '"';
                break;
            case '\\':
                buffer += '\\';
                break;
            case '/':
                buffer += '/';
                break;
            case 'b':
                buffer += '\b';
                break;
            case 'f':
                buffer += '\f';
                break;
            case 'n':
                buffer += '\n';
                break;
            case 'r':
                buffer += '\r';
                break;
            case 't':
                buffer += '\t';
                break;
            case 'u': {
                unsigned cp = codeUnit();
                if (cp >= 0xD800 && cp < 0xDC00 && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                    p_ += 2;
                    const unsigned low = codeUnit();
                    if (low >= 0xDC00 && low < 0xE000)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else {
                        utf8(buffer, 0xFFFD);
                        cp = low;
                    }
                }
                utf8(buffer, cp >= 0xD800 && cp < 0xE000 ? 0xFFFD : cp);
                break;
            }
            default:
                damaged();
            }
        }
        expect('"');
        return buffer;
    }

    void take(FieldValue& v, std::string& buffer) {
        const char c = peek();
        if (c == '"') {
            ++p_;
            v.kind = FieldValue::Kind::Text;
            v.text = string(buffer);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const char* start = p_;
            while (p_ < end_ && (std::isdigit(static_cast<unsigned char>(*p_)) || *p_ == '-' || *p_ == '+' ||
                                 *p_ == '.' || *p_ == 'e' || *p_ == 'E'))
                ++p_;
            auto [ptr, ec] = std::from_chars(start, p_, v.number);
            if (ptr != p_ || (ec != std::errc() && ec != std::errc::result_out_of_range))
                damaged();
            if (ec == std::errc::result_out_of_range) // beyond a double: infinity or zero, as SQLite reads it
                v.number = std::strtod(std::string(start, p_).c_str(), nullptr);
            v.kind = FieldValue::Kind::Number;
        } else {
            skip();
            v.kind = FieldValue::Kind::Other;
        }
    }

    // Steps over one value of any kind.
    void skip() {
        const char c = peek();
        if (c == '"') {
            ++p_;
            string(skipBuffer_);
            return;
        }
        if (c == '{' || c == '[') {
            int depth = 0;
            while (p_ < end_) {
                const char d = *p_;
                if (d == '"') {
                    ++p_;
                    string(skipBuffer_);
                    continue;
                }
                ++p_;
                if (d == '{' || d == '[')
                    ++depth;
                else if ((d == '}' || d == ']') && --depth == 0)
                    return;
            }
            damaged();
        }
        const char* start = p_;
        while (p_ < end_ && *p_ != ',' && *p_ != '}' && *p_ != ']' && *p_ != ' ' && *p_ != '\n' &&
               *p_ != '\t' && *p_ != '\r')
            ++p_;
        if (p_ == start)
            damaged();
    }

    const char* p_;
    const char* end_;
    std::int64_t id_;
    std::string keyBuffer_, skipBuffer_;
};

} // namespace

void forEachFieldRow(RecordStore& store, std::string_view storeName, const std::vector<std::string>& fields,
                     const std::function<void(std::int64_t id, const std::vector<FieldValue>& values)>& fn) {
    const StoreDef* def = findStore(storeName);
    if (!def)
        throw RefusedError("Unknown store " + std::string(storeName));
    // One pass over each record's text in the engine costs less than asking SQLite for each field,
    // which reads the whole text again for every field asked.
    Statement q(store.handle(), "SELECT id, data FROM " + sqlName(def->name) + " ORDER BY id");
    std::vector<FieldValue> values(fields.size());
    std::vector<std::string> decoded(fields.size());
    while (q.step()) {
        const std::int64_t id = q.integer(0);
        TopFields(q.text(1), id).read(fields, values, decoded);
        fn(id, values);
    }
}

} // namespace sorvint
