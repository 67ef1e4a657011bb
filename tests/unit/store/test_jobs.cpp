#include "common/errors.h"
#include "store/jobs.h"

#include <gtest/gtest.h>

#include <future>

using namespace sorvint;

namespace {

// Asks until the job has ended, as the page's followJob does: each answer's "seen" is passed back.
Json followToEnd(Jobs& jobs, const std::string& id, std::vector<Json>* answers = nullptr) {
    std::size_t seen = 0;
    for (;;) {
        Json s = jobs.status(id, seen);
        if (answers)
            answers->push_back(s);
        seen = s["seen"];
        if (s["state"] != "running")
            return s;
    }
}

std::string refusalOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RefusedError& e) {
        return e.what();
    }
    return "(not refused)";
}

} // namespace

// A counted job (a promotion, an import) tells how many items are done and the one being worked
// on; its end is told once, then it is forgotten.
TEST(Jobs, ACountedJobTellsItsCountAndIsForgottenOnceItsEndIsTold) {
    Jobs jobs("promotion", Jobs::Tells::Count);
    std::promise<void> go;
    auto released = go.get_future().share();
    const std::string id = jobs.start({"promotion", "", true, nullptr, nullptr}, [released](Jobs::Report& r) {
        r.progress()(0, 2, "Asha");
        released.wait();
        r.progress()(1, 2, "Ravi");
        r.progress()(2, 2, "");
        return Json{{"promoted", 2}};
    });
    const Json first = jobs.status(id, 0, std::chrono::milliseconds(0));
    EXPECT_EQ(first["state"], "running");
    EXPECT_FALSE(first.contains("events"));
    go.set_value();
    std::vector<Json> answers;
    const Json end = followToEnd(jobs, id, &answers);
    EXPECT_EQ(end, Json({{"state", "done"},
                         {"seen", 2},
                         {"done", 2},
                         {"total", 2},
                         {"name", ""},
                         {"result", {{"promoted", 2}}}}));
    for (std::size_t i = 1; i < answers.size(); ++i)
        EXPECT_GE(answers[i]["done"], answers[i - 1]["done"]);
    EXPECT_EQ(refusalOf([&] { jobs.status(id, 0); }), "Unknown promotion job");
}

// A logged job (a backup's export or restore) tells each event once, in order; it stays after its
// end (its file is fetched from it) until discarded.
TEST(Jobs, ALoggedJobTellsEachEventOnceAndStaysUntilDiscarded) {
    Jobs jobs("backup", Jobs::Tells::Events);
    const std::string id = jobs.start({"export", "", false, nullptr, nullptr}, [](Jobs::Report& r) {
        for (int i = 0; i < 5; ++i)
            r.tell({{"index", i}});
        return Json{{"fileName", "b.json"}};
    });
    std::vector<Json> answers;
    const Json end = followToEnd(jobs, id, &answers);
    std::vector<int> told;
    for (const Json& a : answers) {
        EXPECT_FALSE(a.contains("done"));
        for (const Json& e : a["events"])
            told.push_back(e["index"]);
    }
    EXPECT_EQ(told, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(end["result"]["fileName"], "b.json");
    EXPECT_EQ(jobs.status(id, 5)["state"], "done") << "still there after its end was told";
    EXPECT_EQ(jobs.view(id).kind, "export");
    jobs.discard(id);
    EXPECT_EQ(refusalOf([&] { jobs.view(id); }), "Unknown backup job");
}

TEST(Jobs, AFailedJobTellsItsError) {
    Jobs jobs("import", Jobs::Tells::Count);
    const std::string id = jobs.start({"import", "", true, nullptr, nullptr},
                                      [](Jobs::Report&) -> Json { throw RefusedError("Line 3: no name"); });
    const Json end = followToEnd(jobs, id);
    EXPECT_EQ(end["state"], "failed");
    EXPECT_EQ(end["error"], "Line 3: no name");
    EXPECT_FALSE(end.contains("result"));
}

// A job that runs alone refuses a second of its kind while it runs (another kind may start); a
// write bar is up from its start until its work has ended, and down before its end is told.
TEST(Jobs, AloneAndTheWriteBar) {
    Jobs jobs("backup", Jobs::Tells::Events);
    WriteBar bar;
    std::promise<void> go;
    auto released = go.get_future().share();
    const std::string id = jobs.start({"restore", "A restore is already running", false, &bar, nullptr},
                                      [released](Jobs::Report&) {
                                          released.wait();
                                          return Json{{"written", 1}};
                                      });
    EXPECT_TRUE(bar.raised()) << "raised before start answers";
    EXPECT_EQ(refusalOf([&] {
                  jobs.start({"restore", "A restore is already running", false, &bar, nullptr},
                             [](Jobs::Report&) { return Json(); });
              }),
              "A restore is already running");
    const std::string other =
        jobs.start({"export", "", false, nullptr, nullptr}, [](Jobs::Report&) { return Json(); });
    EXPECT_EQ(followToEnd(jobs, other)["state"], "done");
    go.set_value();
    EXPECT_EQ(followToEnd(jobs, id)["state"], "done");
    EXPECT_FALSE(bar.raised());
}

// Ended jobs of a kind whose end nobody asked for go when the next of that kind starts.
TEST(Jobs, EndedJobsGoWhenTheNextOfTheirKindStarts) {
    Jobs jobs("backup", Jobs::Tells::Events);
    const std::string first =
        jobs.start({"export", "", true, nullptr, nullptr}, [](Jobs::Report&) { return Json(); });
    EXPECT_EQ(followToEnd(jobs, first)["state"], "done");
    const std::string restore =
        jobs.start({"restore", "", false, nullptr, nullptr}, [](Jobs::Report&) { return Json(); });
    EXPECT_EQ(followToEnd(jobs, restore)["state"], "done");
    const std::string second =
        jobs.start({"export", "", true, nullptr, nullptr}, [](Jobs::Report&) { return Json(); });
    EXPECT_EQ(refusalOf([&] { jobs.view(first); }), "Unknown backup job");
    EXPECT_EQ(jobs.view(restore).kind, "restore") << "another kind stays";
    followToEnd(jobs, second);
}
