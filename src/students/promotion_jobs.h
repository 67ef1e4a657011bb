#pragma once

#include "promotion.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace sorvint {

// A promotion runs as a job on its own thread and its own connection to the store, so that the door
// stays free for the page to ask how far it has come. Its writes stay invisible to everyone else
// until it commits as a whole.
class PromotionJobs {
  public:
    explicit PromotionJobs(std::string dbPath);
    ~PromotionJobs(); // waits for running jobs
    PromotionJobs(const PromotionJobs&) = delete;
    PromotionJobs& operator=(const PromotionJobs&) = delete;

    std::string start(PromotionRequest request, std::string now);

    // {"state": "running" | "done" | "failed", "done", "total", "name" (the student being promoted),
    //  "result" when done, "error" when failed}. While the job runs and has done no more than `seen`
    // students, waits up to `wait` for news first. A job that has ended is forgotten once told.
    Json status(const std::string& jobId, std::size_t seen, std::chrono::milliseconds wait);

  private:
    struct Job;
    std::string dbPath_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Job>> jobs_;
};

} // namespace sorvint
