/*
 * Runs the day's snapshot work on at most one background thread at a time. start checks, under the
 * mutex, whether a run is going and whether anything is due. The thread reads through a connection
 * of its own, stores any failure text in problem_ and clears running_. wait and the destructor
 * join it.
 */
#include "housekeeping.h"

#include "../common/errors.h"
#include "../store/daily_snapshot.h"

#include <iostream>

namespace sorvint {

Housekeeping::Housekeeping(Reader reader, std::string snapshotsDir, SecondFolder& second)
    : reader_(std::move(reader)), dir_(std::move(snapshotsDir)), second_(second) {}

Housekeeping::~Housekeeping() {
    wait();
}

Housekeeping::Started Housekeeping::start(const CalendarDay& today,
                                          std::chrono::system_clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A running or needless run returns {false, false}, so repeated calls in one day start nothing
    // new.
    if (running_)
        return {};
    const DailyWork work = dailyWorkDue(dir_, second_, today);
    if (!work.any())
        return {};
    // A finished thread must still be joined before thread_ is assigned again, because assigning
    // onto a joinable std::thread terminates the program.
    if (thread_.joinable())
        thread_.join(); // the last run has ended: running_ is false
    running_ = true;
    thread_ = std::thread([this, today, now] {
        std::string problem;
        try {
            auto from = reader_();
            // A damaged file is not copied: its copies would push the good ones out of the rotation.
            if (from->damaged())
                throw StoreError("The daily snapshot is not taken while the records are damaged");
            takeDailySnapshot(*from, dir_, second_, today, now);
        } catch (const std::exception& e) {
            problem = e.what();
            std::cerr << "Daily snapshot: " << problem << std::endl;
        }
        // problem_ is overwritten on every run, so a successful run clears an earlier message.
        std::lock_guard<std::mutex> done(mutex_);
        problem_ = problem;
        running_ = false;
    });
    return {true, work.snapshot};
}

void Housekeeping::wait() {
    // The thread is moved out under the lock and joined outside it, because the run needs the same
    // mutex to finish.
    std::thread ending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending = std::move(thread_);
    }
    if (ending.joinable())
        ending.join();
}

std::string Housekeeping::problem() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return problem_;
}

} // namespace sorvint
