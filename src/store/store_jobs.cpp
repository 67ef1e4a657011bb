/*
 * Runs long store work on a thread of its own, each job with its own RecordStore opened on
 * dbPath_, and lets pages poll it by a random id. start registers the job under mutex_ and
 * launches the thread. The thread reports progress through a callback and finally sets the state
 * to "done" or "failed" under the job's mutex, waking any waiters. status waits until progress
 * passes `seen`, the job ends, or `wait` elapses. Once it has answered an ended job it joins the
 * thread and forgets the job. Ended jobs nobody asked about are reaped at the next start, and the
 * destructor joins the rest.
 */
#include "store_jobs.h"

#include "../common/errors.h"

#include <random>
#include <thread>

namespace sorvint {

// state is "running", "done" or "failed"; the job's mutex guards the progress, outcome and state
// fields.
struct StoreJobs::Job {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::string state = "running";
    std::size_t done = 0;
    std::size_t total = 0;
    std::string name;
    Json result;
    std::string error;
};

StoreJobs::StoreJobs(std::string dbPath, std::string what)
    : dbPath_(std::move(dbPath)), what_(std::move(what)) {}

StoreJobs::~StoreJobs() {
    for (auto& [id, job] : jobs_)
        if (job->thread.joinable())
            job->thread.join();
}

std::string StoreJobs::start(Work work) {
    static const char* hex = "0123456789abcdef";
    std::random_device rd;
    std::string id;
    // 20 hex digits, 4 random bits each.
    for (int i = 0; i < 20; ++i)
        id += hex[rd() & 15];
    auto job = std::make_shared<Job>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Ended jobs whose end nobody asked for (a page left midway) go now.
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            std::unique_lock<std::mutex> jl(it->second->mutex);
            const bool ended = it->second->state != "running";
            jl.unlock();
            if (ended) {
                // A job marked ended has already passed its last use of the lock, so this join
                // does not wait on any work.
                it->second->thread.join();
                it = jobs_.erase(it);
            } else {
                ++it;
            }
        }
        jobs_[id] = job;
    }
    // The thread holds its own shared_ptr to the job, so the Job outlives its removal from jobs_.
    job->thread = std::thread([this, job, work = std::move(work)] {
        Json result;
        std::string error;
        try {
            // The store is opened inside the try, so a store that cannot be opened also ends as a
            // failed job.
            RecordStore store(dbPath_);
            // Only the latest progress values are kept; waiters see the newest done, total and
            // name.
            result = work(store, [&](std::size_t done, std::size_t total, const std::string& name) {
                std::lock_guard<std::mutex> lock(job->mutex);
                job->done = done;
                job->total = total;
                job->name = name;
                job->changed.notify_all();
            });
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The store has been destroyed by this point, so "done" is announced only after its
        // connection is closed.
        std::lock_guard<std::mutex> lock(job->mutex);
        job->state = error.empty() ? "done" : "failed";
        job->result = std::move(result);
        job->error = std::move(error);
        job->changed.notify_all();
    });
    return id;
}

Json StoreJobs::status(const std::string& jobId, std::size_t seen, std::chrono::milliseconds wait) {
    std::shared_ptr<Job> job;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = jobs_.find(jobId);
        if (it == jobs_.end())
            throw RefusedError("Unknown " + what_ + " job");
        job = it->second;
    }
    Json out;
    {
        std::unique_lock<std::mutex> lock(job->mutex);
        // Returns at once when the job has ended or done already exceeds seen; for example, seen 3
        // with done 5 does not wait.
        job->changed.wait_for(lock, wait, [&] { return job->state != "running" || job->done > seen; });
        out = {{"state", job->state}, {"done", job->done}, {"total", job->total}, {"name", job->name}};
        if (job->state == "done")
            out["result"] = job->result;
        else if (job->state == "failed")
            out["error"] = job->error;
        if (job->state == "running")
            return out;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Another status call may have reaped the job between the two locks, so only the first one to
    // get here joins and erases it.
    if (jobs_.count(jobId)) {
        job->thread.join();
        jobs_.erase(jobId);
    }
    return out;
}

} // namespace sorvint
