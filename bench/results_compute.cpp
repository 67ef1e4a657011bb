// Engine-only times of the results of a class of 60 students with 10 subjects (8 Main, 2
// Optional), marks in all five examinations, two activities and the working days: the class read
// from the store and computed for the year, the computation alone, and the marksheet document of
// one student (the preview) and of the whole class.
#include "exams/marksheet_document.h"
#include "exams/result_class.h"
#include "store/record_store.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

using namespace sorvint;

namespace {

// Shared by seed, main and the three benchmarks: store is created and later reset by main, while
// classId and studentIds are filled by seed and only read afterwards, so seed must run before any
// benchmark.
std::unique_ptr<RecordStore> store;
std::int64_t classId = 0;
std::vector<std::int64_t> studentIds;

// Writes the whole class in one transaction, and each record's ids come from the add calls rather
// than from counters.
void seed(RecordStore& s) {
    s.transaction([&] {
        s.add("school", {{"name", "Saraswati Vidya Mandir"}, {"address", "Station Road, Kota"}});
        classId = s.add("classes", {{"name", "Class 8"}});
        std::vector<std::int64_t> subjects;
        // The first eight subjects (j = 0 to 7) are Main and the last two are Optional, all with
        // the same five maxima.
        for (int j = 0; j < 10; ++j)
            subjects.push_back(s.add("subjects", {{"classId", classId},
                                                  {"name", "Subject " + std::to_string(j + 1)},
                                                  {"type", j < 8 ? "Main" : "Optional"},
                                                  {"mm_fa1", 10},
                                                  {"mm_fa2", 10},
                                                  {"mm_sa1", 70},
                                                  {"mm_fa3", 10},
                                                  {"mm_sa2", 100}}));
        // The activity's returned id becomes part of each student's grade key, for example
        // "act_12" if the add returned 12.
        const auto art = s.add("oaSubjects", {{"classId", classId}, {"name", "Art"}, {"type", "grade"}});
        // The row with a null studentId holds the class's total of 220 working days, and each
        // student's own row further down holds only totalPresent.
        s.add("workingDays", {{"classId", classId}, {"studentId", nullptr}, {"totalWorkingDays", 220}});
        for (int i = 0; i < 60; ++i) {
            const auto id =
                s.add("students", {{"name", "Student " + std::to_string(i + 1)},
                                   {"classId", classId},
                                   {"rollNo", std::to_string(i + 1)},
                                   {"photo", "data:image/jpeg;base64," + std::string(30000, 'Q')}});
            studentIds.push_back(id);
            // sa1 cycles with the student, for example student i = 25 gets 39.4 + 5 = 44.4, and
            // sa2 grows with the subject from 60 to 69. fa3_ab is true where i is a multiple of
            // 13, which covers students 0, 13, 26, 39 and 52, five of the sixty.
            for (std::size_t j = 0; j < subjects.size(); ++j)
                s.add("marks", {{"studentId", id},
                                {"subjectId", subjects[j]},
                                {"classId", classId},
                                {"fa1", 7.5},
                                {"fa2", 6.7},
                                {"sa1", 39.4 + static_cast<double>(i % 20)},
                                {"fa3", 5.8},
                                {"sa2", 60 + static_cast<int>(j)},
                                {"fa1_ab", false},
                                {"fa3_ab", i % 13 == 0}});
            s.add("otherActivities",
                  {{"studentId", id}, {"classId", classId}, {"act_" + std::to_string(art), "A"}});
            s.add("workingDays", {{"studentId", id}, {"classId", classId}, {"totalPresent", 200}});
        }
    });
}

// Each iteration loads the class from the store again, so the time covers reading the records as
// well as computing the annual results.
void loadAndCompute(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(classResults(ResultClass::load(*store, classId), requireTerm("annual")));
}

void computeOnly(benchmark::State& state) {
    // Loaded once outside the timed loop, so only classResults is measured.
    const ResultClass cls = ResultClass::load(*store, classId);
    for (auto _ : state)
        benchmark::DoNotOptimize(classResults(cls, requireTerm("annual")));
}

void document(benchmark::State& state) {
    // state.range(0) is 1 or 60 from the registration below, which selects the first student alone
    // (the preview) or the whole class.
    const std::vector<std::int64_t> ids(studentIds.begin(), studentIds.begin() + state.range(0));
    MarksheetOptions o;
    o.session = "2025-26";
    o.today = {2026, 1, 10};
    for (auto _ : state) {
        // The load sits inside the loop, so each document's time includes reading the class.
        const ResultClass cls = ResultClass::load(*store, classId);
        benchmark::DoNotOptimize(marksheetDocument(cls, requireTerm("annual"), ids, Json(nullptr), o));
    }
}

} // namespace

BENCHMARK(loadAndCompute)->Unit(benchmark::kMillisecond);
BENCHMARK(computeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(document)->Arg(1)->Arg(60)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // A random number in the folder name keeps concurrent runs apart.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("sorvint-results-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    store = std::make_unique<RecordStore>((dir / "results.db").string());
    seed(*store);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Closes the store before its folder is deleted.
    store.reset();
    std::filesystem::remove_all(dir);
    return 0;
}
