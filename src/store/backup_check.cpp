#include "restore.h"

#include "../common/errors.h"
#include "json_text.h"

#include <algorithm>
#include <optional>

namespace sorvint {

namespace {

// JavaScript's truthiness of a checked JSON value: null, false, zero and "" are false.
bool truthy(std::string_view value) {
    if (value.empty())
        return false;
    char c = value.front();
    if (c == '{' || c == '[' || c == 't')
        return true;
    if (c == 'n' || c == 'f')
        return false;
    if (c == '"')
        return value.size() > 2;
    for (char d : value) { // a number: zero whatever its spelling (0, -0, 0.0, 0e5)
        if (d == 'e' || d == 'E')
            break;
        if (d >= '1' && d <= '9')
            return true;
    }
    return false;
}

// A scalar as the page may show it; lists and objects show nothing.
Json shownValue(std::string_view value) {
    if (value.empty() || value.front() == '{' || value.front() == '[')
        return nullptr;
    try {
        return Json::parse(value);
    } catch (const Json::exception&) {
        return nullptr;
    }
}

// Members of an object as JavaScript keeps them: a repeated name keeps its first place and its
// last value.
std::vector<std::pair<std::string, std::string_view>> membersOf(std::string_view object) {
    std::vector<std::pair<std::string, std::string_view>> out;
    forEachJsonMember(object, [&](const std::string& key, std::string_view value) {
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& m) { return m.first == key; });
        if (it != out.end())
            it->second = value;
        else
            out.emplace_back(key, value);
    });
    return out;
}

} // namespace

CheckedBackup checkBackup(std::string_view file) {
    std::string_view text = file;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    try {
        checkJsonText(text);
    } catch (const JsonTextError& e) {
        throw RefusedError(std::string(kNotParsed) + e.what());
    }
    std::string_view top = text.substr(skipJsonSpace(text, 0));
    if (top.empty() || top.front() != '{')
        throw RefusedError(kNotABackup);
    std::string_view version, stores, exportedAt, school;
    for (const auto& [key, value] : membersOf(top)) {
        if (key == "version")
            version = value;
        else if (key == "stores")
            stores = value;
        else if (key == "exportedAt")
            exportedAt = value;
        else if (key == "school")
            school = value;
    }
    // `stores` must be an object: anything else would restore nothing, and with "Replace All"
    // wipe the school first.
    if (!truthy(version) || !truthy(stores) || stores.front() != '{')
        throw RefusedError(kNotABackup);
    CheckedBackup out;
    out.info.exportedAt = shownValue(exportedAt);
    out.info.school = shownValue(school);
    for (const auto& [name, value] : membersOf(stores)) {
        BackupMember m{name, value.front() == '[', 0};
        std::vector<CheckedBackup::Span> spans;
        if (m.isList)
            forEachJsonElement(value, [&](std::string_view record) {
                spans.push_back({static_cast<std::uint64_t>(record.data() - file.data()), record.size()});
            });
        m.records = spans.size();
        out.info.records += m.records;
        out.info.members.push_back(std::move(m));
        out.records.push_back(std::move(spans));
    }
    return out;
}

namespace {

// The streamed check met something other than a backup that the whole-text check accepts.
struct NotPlain {};

// Walks a backup file's two outer levels by hand and checks every value below them (each record
// whole) with the ordinary checker, on a window of the file: the same text is accepted as by
// checkBackup, at the same nesting depths.
class StreamedCheck {
  public:
    explicit StreamedCheck(BlockWindow& window) : w_(window) {}

    CheckedBackup run() {
        while (w_.loadedEnd() < 3 && w_.more()) {
        }
        if (w_.from(0).starts_with("\xEF\xBB\xBF"))
            pos_ = 3;
        skipSpace();
        expect('{');
        skipSpace();
        std::string version, exportedAt, school;
        bool haveStores = false;
        CheckedBackup out;
        for (;;) {
            if (peek() != '"')
                throw NotPlain{};
            const std::string key = decodeJsonString(value(1));
            skipSpace();
            expect(':');
            skipSpace();
            if (key == "stores") {
                if (peek() != '{')
                    throw NotPlain{};
                out = CheckedBackup{};
                readStores(out);
                haveStores = true;
            } else {
                std::string_view v = value(1);
                if (key == "version")
                    version = v;
                else if (key == "exportedAt")
                    exportedAt = v;
                else if (key == "school")
                    school = v;
            }
            if (!nextMember('}'))
                break;
        }
        skipSpace();
        if (peek() != -1 || !haveStores || !truthy(version))
            throw NotPlain{};
        out.info.exportedAt = shownValue(exportedAt);
        out.info.school = shownValue(school);
        for (const auto& m : out.info.members)
            out.info.records += m.records;
        return out;
    }

  private:
    // The members of `stores`, each list's records with their places.
    void readStores(CheckedBackup& out) {
        ++pos_;
        skipSpace();
        if (peek() == '}') {
            ++pos_;
            return;
        }
        for (;;) {
            if (peek() != '"')
                throw NotPlain{};
            BackupMember m{decodeJsonString(value(2)), false, 0};
            skipSpace();
            expect(':');
            skipSpace();
            std::vector<CheckedBackup::Span> spans;
            m.isList = peek() == '[';
            if (!m.isList) {
                value(2);
            } else {
                ++pos_;
                skipSpace();
                if (peek() == ']')
                    ++pos_;
                else
                    for (;;) {
                        w_.keepFrom(pos_);
                        const std::uint64_t at = pos_;
                        spans.push_back({at, value(3).size()});
                        if (!nextMember(']'))
                            break;
                    }
            }
            m.records = spans.size();
            // A repeated name keeps its first place and its last value, as JavaScript keeps it.
            auto it = std::find_if(out.info.members.begin(), out.info.members.end(),
                                   [&](const BackupMember& o) { return o.name == m.name; });
            if (it != out.info.members.end()) {
                out.records[static_cast<std::size_t>(it - out.info.members.begin())] = std::move(spans);
                *it = std::move(m);
            } else {
                out.info.members.push_back(std::move(m));
                out.records.push_back(std::move(spans));
            }
            if (!nextMember('}'))
                return;
        }
    }

    // After a member or element: true at a comma (and past it), false at the closing `close`.
    bool nextMember(char close) {
        skipSpace();
        if (peek() == ',') {
            ++pos_;
            skipSpace();
            return true;
        }
        expect(close);
        return false;
    }

    // The byte at pos_, or -1 at the end of the file.
    int peek() {
        while (pos_ >= w_.loadedEnd())
            if (!w_.more())
                return -1;
        return static_cast<unsigned char>(w_.from(pos_).front());
    }

    void skipSpace() {
        for (int c = peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = peek())
            ++pos_;
    }

    void expect(char c) {
        if (peek() != static_cast<unsigned char>(c))
            throw NotPlain{};
        ++pos_;
    }

    // Checks the value at pos_ (inside `depth` containers) and moves past it; its text, valid until
    // the window moves on. A value that runs past the bytes read so far is checked again with more.
    std::string_view value(std::size_t depth) {
        if (peek() < 0)
            throw NotPlain{};
        for (;;) {
            std::string_view view = w_.from(pos_);
            std::size_t end = 0;
            try {
                end = scanJsonValue(view, 0, depth);
            } catch (const JsonTextError& e) {
                if (w_.atEnd() || e.offset + 16 < view.size())
                    throw NotPlain{};
                readOn();
                continue;
            }
            if (end == view.size() && !w_.atEnd()) { // a number may go on in the next block
                readOn();
                continue;
            }
            pos_ += end;
            return view.substr(0, end);
        }
    }

    // Reads on until the bytes from pos_ on are twice as many: a value larger than the window is
    // checked again a few times, never once per block.
    void readOn() {
        const std::uint64_t had = w_.loadedEnd() - pos_;
        while (w_.more() && w_.loadedEnd() - pos_ < 2 * had) {
        }
    }

    BlockWindow& w_;
    std::uint64_t pos_ = 0;
};

} // namespace

std::optional<CheckedFile> checkPlainBackupFile(const std::string& path) {
    BlockWindow window(path);
    try {
        CheckedBackup backup = StreamedCheck(window).run();
        return CheckedFile{std::move(backup), window.prints()};
    } catch (const NotPlain&) {
        return std::nullopt;
    }
}

BackupInfo readBackupInfo(std::string_view text) {
    return checkBackup(text).info;
}

} // namespace sorvint
