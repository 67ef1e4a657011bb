#pragma once

#include "../common/json.h"
#include "write_bar.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sorvint {

// Told as the work goes: how many items are done, how many in all, and the one being worked on.
using JobProgress = std::function<void(std::size_t done, std::size_t total, const std::string& name)>;

// Long work (a promotion, an import, a backup's export or restore) runs as a job on its own thread,
// and its own connection to the store, so that the door stays free for the page to ask how far it
// has come. A job's writes stay invisible to everyone else until it commits as a whole.
//
// Every job answers one status shape: {"state": "running" | "done" | "failed", "seen" (what to
// pass as `seen` next time), "result" when done, "error" when failed}, with its progress in one of
// two forms: counted ({"done", "total", "name"}: the item being worked on) or a log ({"events":
// the events after the first `seen`}).
class Jobs {
  public:
    enum class Tells { Count, Events };

    // `what` names the jobs in messages ("Unknown promotion job"). Counted jobs are forgotten once
    // their end has been told; logged ones stay until discarded or replaced (a file is fetched
    // from them afterwards).
    Jobs(std::string what, Tells tells);
    ~Jobs(); // waits for running jobs
    Jobs(const Jobs&) = delete;
    Jobs& operator=(const Jobs&) = delete;

    // What the work is handed: where it tells its progress, and what it leaves to do once its end
    // has been reported (tidying that nobody waits for).
    class Report {
      public:
        virtual ~Report() = default;
        virtual void count(std::size_t done, std::size_t total, const std::string& name) = 0;
        virtual void tell(Json event) = 0;
        virtual void afterwards(std::function<void()> tidy) = 0;
        JobProgress progress() {
            return [this](std::size_t done, std::size_t total, const std::string& name) {
                count(done, total, name);
            };
        }
    };
    using Work = std::function<Json(Report& report)>;

    struct Start {
        std::string kind;                 // jobs of one kind
        std::string alone;                // when set, refused with this while one of its kind runs
        bool replacesEnded = false;       // ended jobs of its kind go when it starts
        WriteBar* bar = nullptr;          // raised from the start until the work has ended
        std::shared_ptr<const void> hold; // kept with the job (its file)
    };
    std::string start(Start how, Work work);

    // While the job runs and has told no more than `seen`, waits up to `wait` for news first.
    Json status(const std::string& jobId, std::size_t seen,
                std::chrono::milliseconds wait = std::chrono::milliseconds(1000));

    // A job as it stands; an unknown one is refused.
    struct View {
        std::string kind;
        std::string state;
        Json result;
        std::shared_ptr<const void> hold;
    };
    View view(const std::string& jobId);

    // Forgets an ended job; a running one goes when it is replaced, or with the program.
    void discard(const std::string& jobId);

  private:
    struct Job;
    std::shared_ptr<Job> find(const std::string& jobId);
    void forget(const std::string& jobId);

    std::string what_;
    Tells tells_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Job>> jobs_;
};

// A text of twenty hex digits nobody can guess, naming a job or an upload.
std::string newJobId();

} // namespace sorvint
