#pragma once

#include "record_store.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace sorvint {

// Told as the work goes: how many items are done, how many in all, and the one being worked on.
using JobProgress = std::function<void(std::size_t done, std::size_t total, const std::string& name)>;

// A long change (a promotion, an import) runs as a job on its own thread and its own connection to
// the store, so that the door stays free for the page to ask how far it has come. Its writes stay
// invisible to everyone else until it commits as a whole.
class StoreJobs {
  public:
    using Work = std::function<Json(RecordStore& store, const JobProgress& progress)>;

    // `what` names the jobs in messages ("promotion").
    StoreJobs(std::string dbPath, std::string what);
    ~StoreJobs(); // waits for running jobs
    StoreJobs(const StoreJobs&) = delete;
    StoreJobs& operator=(const StoreJobs&) = delete;

    std::string start(Work work);

    // {"state": "running" | "done" | "failed", "done", "total", "name" (the item being worked on),
    //  "result" when done, "error" when failed}. While the job runs and has done no more than `seen`
    // items, waits up to `wait` for news first. A job that has ended is forgotten once told.
    Json status(const std::string& jobId, std::size_t seen, std::chrono::milliseconds wait);

  private:
    struct Job;
    std::string dbPath_;
    std::string what_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Job>> jobs_;
};

} // namespace sorvint
