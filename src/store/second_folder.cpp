/*
 * Keeps the second-folder setting and the outcome of the latest copy in a small JSON file, and
 * copies snapshot files into a subfolder of that folder. read and write touch the file directly
 * and are only called with mutex_ held; state, set, copyIn and status take that lock themselves.
 * copyIn reads the folder under the lock, makes the copy without it, then takes the lock again and
 * re-reads the file, recording the outcome only if the folder is still the same. write saves to a
 * ".part" file and renames it over the setting file.
 */
#include "second_folder.h"

#include "../common/errors.h"
#include "../common/iso_moment.h"
#include "snapshots.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sorvint {

namespace fs = std::filesystem;

namespace {

// Answers "" when the key is missing or holds a non-string, so a file with wrong types reads as
// unset fields rather than throwing.
std::string text(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Empty text becomes JSON null, so status answers null for "no copy yet" and "no problem".
Json textOrNull(const std::string& s) {
    return s.empty() ? Json(nullptr) : Json(s);
}

std::string couldNotCopy(const std::string& why) {
    return "The copy to the second folder could not be made: " + why;
}

} // namespace

SecondFolderState SecondFolder::read() const {
    SecondFolderState s;
    std::ifstream in(file_, std::ios::binary);
    // A missing or unopenable file reads as the default state: no folder set.
    if (!in)
        return s; // never set
    std::stringstream all;
    all << in.rdbuf();
    // Parsing with exceptions off turns malformed text into a non-object value, so a damaged file
    // also reads as never set.
    const Json j = Json::parse(all.str(), nullptr, false);
    if (!j.is_object())
        return s;
    s.folder = text(j, "folder");
    s.lastCopyAt = text(j, "lastCopyAt");
    // Stays empty when the stored text does not parse as a day, and status then leaves daysAgo
    // null.
    s.lastCopyDay = CalendarDay::parse(text(j, "lastCopyDay"));
    s.problem = text(j, "problem");
    return s;
}

void SecondFolder::write(const SecondFolderState& s) const {
    const Json j{{"folder", s.folder},
                 {"lastCopyAt", s.lastCopyAt},
                 {"lastCopyDay", s.lastCopyDay ? s.lastCopyDay->text() : std::string()},
                 {"problem", s.problem}};
    // Writing beside the file and renaming it afterwards means a crash midway leaves the previous
    // setting whole.
    const std::string work = file_ + ".part";
    {
        std::ofstream out(work, std::ios::binary | std::ios::trunc);
        out << j.dump(2);
        // Flushing before the check makes buffered write errors show in the stream state.
        out.flush();
        if (!out)
            throw StoreError("The second folder's setting could not be saved in " + file_);
    }
    std::error_code ec;
    fs::rename(work, file_, ec);
    if (ec)
        throw StoreError("The second folder's setting could not be saved in " + file_ + ": " + ec.message());
}

SecondFolderState SecondFolder::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return read();
}

void SecondFolder::set(const std::string& folder) {
    // A fresh state: choosing any folder, or clearing it, also drops lastCopyAt, lastCopyDay and
    // problem.
    SecondFolderState s;
    if (!folder.empty()) {
        const fs::path p(folder);
        if (!p.is_absolute())
            throw RefusedError("Give the second folder as a full path (such as E:\\Backups or /media/usb), "
                               "not " +
                               folder);
        std::error_code ec;
        // Errors in ec are not read separately: a path that cannot be checked is refused as not
        // existing.
        if (!fs::exists(p, ec))
            throw RefusedError("The folder " + folder + " does not exist");
        if (!fs::is_directory(p, ec))
            throw RefusedError(folder + " is not a folder");
        // Stored normalised, e.g. "/media//usb" becomes "/media/usb", so the comparison in copyIn
        // matches what set saved.
        s.folder = p.lexically_normal().string();
    }
    // Validation runs unlocked; only the write needs the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    write(s);
}

bool SecondFolder::copyIn(const std::string& snapshotFile, const CalendarDay& today,
                          std::chrono::system_clock::time_point now) {
    const std::string folder = state().folder;
    if (folder.empty())
        return false;
    // The copy runs without the setting's lock (a drive may be slow); it is recorded only for the
    // folder it went to.
    std::string problem;
    std::error_code ec;
    const fs::path sub = fs::path(folder) / kSecondFolderSubfolder;
    if (!fs::is_directory(folder, ec)) {
        problem = couldNotCopy("the folder " + folder + " is not there (is the drive plugged in?)");
    } else if (fs::create_directory(sub, ec), ec || !fs::is_directory(sub)) {
        problem = couldNotCopy("the folder " + sub.string() + " cannot be written" +
                               (ec ? " (" + ec.message() + ")" : std::string()));
    } else {
        const fs::path target = sub / fs::path(snapshotFile).filename();
        const fs::path work = target.string() + ".part";
        // overwrite_existing replaces any work file left by an earlier failed copy.
        fs::copy_file(snapshotFile, work, fs::copy_options::overwrite_existing, ec);
        if (!ec)
            fs::rename(work, target, ec);
        if (ec) {
            std::error_code ignored;
            // The work file is removed on failure, and errors from that removal are ignored.
            fs::remove(work, ignored);
            problem =
                couldNotCopy("the folder " + sub.string() + " cannot be written (" + ec.message() + ")");
        } else {
            // Rotation runs on the copies in the subfolder with the page's day; the list of
            // removed names is not used here.
            rotateSnapshots(sub.string(), today);
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Re-reading under the lock keeps a set() made during the copy from being overwritten.
    SecondFolderState s = read();
    if (s.folder != folder)
        return false; // the clerk chose another folder meanwhile
    // A failed copy keeps the previous lastCopyAt and lastCopyDay, so status still counts the days
    // since the last good copy.
    if (problem.empty()) {
        s.lastCopyAt = isoMoment(now);
        s.lastCopyDay = today;
    }
    s.problem = problem;
    write(s);
    return problem.empty();
}

Json SecondFolder::status(const CalendarDay& today) const {
    const SecondFolderState s = state();
    Json out{{"folder", s.folder},
             {"lastCopyAt", textOrNull(s.lastCopyAt)},
             {"daysAgo", nullptr},
             {"warning", nullptr},
             {"problem", textOrNull(s.problem)}};
    if (s.folder.empty())
        return out;
    if (s.lastCopyDay) {
        // Whole-day difference. For example, today 2026-12-16 and a last copy on 2026-12-08 give n
        // = 8 and a warning; on 2026-12-09, n = 7 gives no warning.
        const long long n = daysFromCivil(today.year, today.month, today.day) -
                            daysFromCivil(s.lastCopyDay->year, s.lastCopyDay->month, s.lastCopyDay->day);
        out["daysAgo"] = n;
        if (n > 7)
            out["warning"] = "Last copy to the second folder: " + std::to_string(n) + " days ago";
    }
    return out;
}

} // namespace sorvint
