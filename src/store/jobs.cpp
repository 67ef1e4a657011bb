/*
 * Runs each job's work on its own thread and keeps the job in a map under a random id, so that
 * status calls from other threads can read its progress while it runs. The work writes counts or
 * events into its Job under the job's mutex and wakes waiters; the thread then writes the result,
 * error and end state under that same mutex. start registers the job, raises the optional write
 * bar and launches the thread, and status waits on the condition variable for news. forget joins a
 * job's thread before erasing its entry, and the destructor joins whatever is left.
 */
#include "jobs.h"

#include "../common/errors.h"

#include <random>

namespace sorvint {

// The job is itself the Report handed to the work, so count and tell write straight into the
// fields that status reads.
struct Jobs::Job : Jobs::Report {
    std::string kind;
    std::shared_ptr<const void> hold;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    // Moves once from "running" to "done" or "failed", and only the job's thread sets it, under
    // mutex.
    std::string state = "running";
    std::size_t done = 0;
    std::size_t total = 0;
    std::string name;
    std::vector<Json> events;
    Json result;
    std::string error;
    // Set through afterwards; the job's thread runs it only after a successful end has been
    // published, then clears it.
    std::function<void()> tidy;

    void count(std::size_t d, std::size_t t, const std::string& n) override {
        std::lock_guard<std::mutex> lock(mutex);
        done = d;
        total = t;
        name = n;
        changed.notify_all();
    }
    void tell(Json event) override {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(std::move(event));
        changed.notify_all();
    }
    void afterwards(std::function<void()> t) override { tidy = std::move(t); }

    // Takes the job's mutex, because start and discard ask this while the thread may be writing
    // the end state.
    bool running() {
        std::lock_guard<std::mutex> lock(mutex);
        return state == "running";
    }
    void join() {
        if (thread.joinable())
            thread.join();
    }
};

std::string newJobId() {
    static const char* hex = "0123456789abcdef";
    std::random_device rd;
    std::string id;
    // Each character takes the low four bits of one random_device draw: 20 characters give 80
    // bits.
    for (int i = 0; i < 20; ++i)
        id += hex[rd() & 15];
    return id;
}

Jobs::Jobs(std::string what, Tells tells) : what_(std::move(what)), tells_(tells) {}

Jobs::~Jobs() {
    for (auto& [id, job] : jobs_)
        job->join();
}

std::string Jobs::start(Start how, Work work) {
    const std::string id = newJobId();
    auto job = std::make_shared<Job>();
    job->kind = how.kind;
    job->hold = std::move(how.hold);
    std::lock_guard<std::mutex> lock(mutex_);
    // One pass refuses a second running job of a kind that must run alone, and drops ended jobs of
    // the kind when replacesEnded is set. A running job is never erased here.
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        Job& other = *it->second;
        // Lock order is the map's mutex, then the job's. status lets go of the job's mutex before
        // forget takes the map's, so neither waits on the other.
        const bool running = other.running();
        if (other.kind == how.kind && running && !how.alone.empty())
            throw RefusedError(how.alone);
        // Ended jobs whose end nobody asked for (a page left midway) go now.
        if (other.kind == how.kind && !running && how.replacesEnded) {
            // An ended job's thread may still be running its tidy step, so this join can wait for
            // that.
            other.join();
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
    // The map holds one shared_ptr and the thread's lambda another, so the Job lives on after its
    // entry is erased while the thread still runs.
    jobs_[id] = job;
    // A write bar is raised before this answers and lowered once the work has ended, before its end
    // is reported: writes may go on before the page can see that they may.
    WriteBar* bar = how.bar;
    if (bar)
        bar->raise();
    try {
        job->thread = std::thread([job, bar, work = std::move(work)] {
            Json result;
            std::string error;
            bool done = false;
            try {
                result = work(*job);
                done = true;
            } catch (const std::exception& e) {
                error = e.what();
            }
            if (bar)
                bar->lower();
            {
                std::lock_guard<std::mutex> jl(job->mutex);
                job->result = std::move(result);
                job->error = std::move(error);
                job->state = done ? "done" : "failed";
                job->changed.notify_all();
            }
            // A failed job skips tidy; tidy runs after the end is visible, so a page may already
            // have its result.
            if (done && job->tidy)
                job->tidy();
            job->tidy = nullptr;
        });
    } catch (...) {
        if (bar)
            bar->lower();
        jobs_.erase(id);
        throw;
    }
    return id;
}

std::shared_ptr<Jobs::Job> Jobs::find(const std::string& jobId) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = jobs_.find(jobId);
    if (it == jobs_.end())
        throw RefusedError("Unknown " + what_ + " job");
    // A copy of the pointer, so the caller can use the job after the map's mutex is released, even
    // if it is forgotten meanwhile.
    return it->second;
}

Json Jobs::status(const std::string& jobId, std::size_t seen, std::chrono::milliseconds wait) {
    auto job = find(jobId);
    const bool counted = tells_ == Tells::Count;
    Json out;
    {
        std::unique_lock<std::mutex> lock(job->mutex);
        auto told = [&] { return counted ? job->done : job->events.size(); };
        // Example: a counted job with seen 3 and done 3 waits up to `wait` until done passes 3 or
        // the job ends; it returns at once if either already holds.
        job->changed.wait_for(lock, wait, [&] { return job->state != "running" || told() > seen; });
        // seen is the done count for counted jobs and the number of events for logged ones, which
        // is what the next call passes back.
        out = {{"state", job->state}, {"seen", told()}};
        if (counted) {
            out["done"] = job->done;
            out["total"] = job->total;
            out["name"] = job->name;
        } else {
            Json events = Json::array();
            // Only the events after `seen` are sent; if seen is past the end, the list is empty.
            for (std::size_t i = seen; i < job->events.size(); ++i)
                events.push_back(job->events[i]);
            out["events"] = std::move(events);
        }
        if (job->state == "done")
            out["result"] = job->result;
        else if (job->state == "failed")
            out["error"] = job->error;
        // A counted job that has ended is forgotten once its end has been returned here, so a
        // later status for that id is refused as unknown.
        if (job->state == "running" || !counted)
            return out;
    }
    // Called after the job's mutex is released, since forget joins the thread and takes the map's
    // mutex.
    forget(jobId);
    return out;
}

Jobs::View Jobs::view(const std::string& jobId) {
    auto job = find(jobId);
    std::lock_guard<std::mutex> lock(job->mutex);
    return {job->kind, job->state, job->result, job->hold};
}

void Jobs::forget(const std::string& jobId) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = jobs_.find(jobId);
    if (it == jobs_.end())
        return;
    // Joins while holding the map's mutex, so other calls on these jobs wait until the thread has
    // finished.
    it->second->join();
    jobs_.erase(it);
}

void Jobs::discard(const std::string& jobId) {
    std::shared_ptr<Job> job;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = jobs_.find(jobId);
        if (it == jobs_.end())
            return;
        job = it->second;
    }
    // A running job is left in place; it goes only when a later start with replacesEnded finds it
    // ended, or with the destructor.
    if (!job->running())
        forget(jobId);
}

} // namespace sorvint
