#pragma once

#include "../common/calendar.h"
#include "../store/record_store.h"
#include "../store/second_folder.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sorvint {

// Runs the day's snapshot housekeeping (see daily_snapshot.h) on a thread of its own, on a read
// connection of its own, so that the page that asked for it never waits: one run at a time.
class Housekeeping {
  public:
    using Reader = std::function<std::unique_ptr<RecordStore>()>;
    Housekeeping(Reader reader, std::string snapshotsDir, SecondFolder& second);
    ~Housekeeping(); // waits for a run in progress

    struct Started {
        bool started = false;  // a run began now
        bool snapshot = false; // and it takes the day's snapshot
    };
    // Starts the day's run when there is something left to do and none is running.
    Started start(const CalendarDay& today, std::chrono::system_clock::time_point now);
    // Waits until no run is in progress.
    void wait();
    // Why the latest run could not take the day's snapshot; "" when it could.
    std::string problem() const;

    Housekeeping(const Housekeeping&) = delete;
    Housekeeping& operator=(const Housekeeping&) = delete;

  private:
    Reader reader_;
    std::string dir_;
    SecondFolder& second_;
    mutable std::mutex mutex_;
    bool running_ = false;
    std::string problem_;
    std::thread thread_;
};

} // namespace sorvint
