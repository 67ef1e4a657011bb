#pragma once

#include "../common/calendar.h"
#include "../common/json.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

namespace sorvint {

// The clerk's second folder (a USB drive, another disk) that receives a copy of each daily snapshot
// in a subfolder of its own, kept by the same rotation as the data folder's snapshots. The setting
// and how the last copy went live in a small file in the data folder, never in the records: a
// restore or a reset leaves them alone and no backup file carries them.

constexpr const char* kSecondFolderSubfolder = "Sorvint School snapshots";

struct SecondFolderState {
    std::string folder;                     // "" when none is set
    std::string lastCopyAt;                 // ISO moment of the last copy made there, "" when none
    std::optional<CalendarDay> lastCopyDay; // the page's day of that copy
    std::string problem;                    // why the latest copy could not be made, "" when it was
};

class SecondFolder {
  public:
    explicit SecondFolder(std::string settingsFile) : file_(std::move(settingsFile)) {}

    SecondFolderState state() const;

    // Sets the folder ("" clears it), forgetting how copies to the one before went. The folder must
    // be given as an absolute path and exist; RefusedError otherwise, with the setting unchanged.
    void set(const std::string& folder);

    // Copies the snapshot file into the folder's "Sorvint School snapshots" subfolder (under a work
    // name, renamed once whole), then rotates the copies there, and records how it went: a missing
    // or read-only folder is a problem recorded, not thrown. Answers whether the copy was made; no
    // folder set: nothing done, false.
    bool copyIn(const std::string& snapshotFile, const CalendarDay& today,
                std::chrono::system_clock::time_point now);

    // {folder, lastCopyAt, daysAgo, warning, problem} as of the page's `today`; see safety_commands.
    Json status(const CalendarDay& today) const;

  private:
    SecondFolderState read() const;
    void write(const SecondFolderState& s) const;

    std::string file_;
    mutable std::mutex mutex_;
};

} // namespace sorvint
