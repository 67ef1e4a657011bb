// Engine-only times of the six reports and the register's CSV over the benchmark school (2,000
// students in 20 classes with 40 KB photos, a year of marks in five main subjects per class, 6,000
// fee payments), with 600 transport assignments and 6,000 transport payments beside them.
//   reports_compute                  run the benchmarks on a fresh temporary school
//   reports_compute --seed <dir>     write that school into <dir> and stop (bench/reports_bench.js)
#include "api/dispatcher.h"
#include "store_seed.h"
#include "wire_request.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace sorvint;

namespace {

Dispatcher* door = nullptr;

const char* const kCastes[] = {"General", "OBC", "SC", "ST", "EWS", ""};

void seedReportsSchool(RecordStore& store) {
    bench::seedBenchSchool(store);
    store.transaction([&] {
        // The benchmark school's subjects become main subjects with all five maxima.
        for (auto subject : store.getAll("subjects")) {
            subject["type"] = "Main";
            subject["mm_fa1"] = 10;
            subject["mm_fa2"] = 10;
            subject["mm_sa1"] = 70;
            subject["mm_fa3"] = 10;
            subject["mm_sa2"] = 100;
            store.put("subjects", subject);
        }
        int n = 0;
        for (auto student : store.getAll("students")) {
            student["casteCategory"] = kCastes[n % 6];
            student["phone"] = "98290" + std::to_string(10000 + n);
            student["srNo"] = "SR-" + std::to_string(n + 1);
            store.put("students", student);
            ++n;
        }
        std::vector<std::int64_t> routes;
        for (int r = 1; r <= 6; ++r)
            routes.push_back(
                store.add("transportRoutes", {{"name", "Route " + std::to_string(r)}, {"fee", 400}}));
        for (int i = 0; i < 600; ++i) {
            const std::int64_t sid = i * 3 + 1;
            const auto route = routes[static_cast<size_t>(i % 6)];
            store.add("studentTransport", {{"studentId", sid},
                                           {"routeId", route},
                                           {"fee", 400},
                                           {"pickup", "Stop " + std::to_string(i % 30)},
                                           {"joinMonth", 3},
                                           {"joinYear", 2025}});
            for (int m = 0; m < 10; ++m)
                store.add("transportPayments", {{"studentId", sid},
                                                {"month", (3 + m) % 12},
                                                {"year", m < 9 ? 2025 : 2026},
                                                {"amount", 400},
                                                {"date", "2025-06-10"},
                                                {"receiptNo", "TR-" + std::to_string(i * 10 + m + 1)},
                                                {"routeId", route}});
        }
    });
}

void run(benchmark::State& state, const char* request) {
    timeWireRequest(state, *door, request);
}

void studentRegister(benchmark::State& s) {
    run(s, R"({"command":"getStudentRegisterReport","args":[null,330]})");
}
// Students are listed once and kept until one changes: the first report after a change reads them
// all again.
void studentRegisterAfterAStudentChanged(benchmark::State& state) {
    Json student = *door->engine().store().get("students", 1);
    for (auto _ : state) {
        state.PauseTiming();
        door->engine().store().put("students", student);
        state.ResumeTiming();
        auto answer = door->invokeWire(R"({"command":"getStudentRegisterReport","args":[null,330]})");
        benchmark::DoNotOptimize(answer);
    }
}
void studentRegisterOneClass(benchmark::State& s) {
    run(s, R"({"command":"getStudentRegisterReport","args":[7,330]})");
}
void classStrength(benchmark::State& s) {
    run(s, R"({"command":"getClassStrengthReport","args":[]})");
}
void feeDue(benchmark::State& s) {
    run(s, R"({"command":"getFeeDueReport","args":[null]})");
}
void feeCollection(benchmark::State& s) {
    run(s, R"({"command":"getFeeCollectionSummary","args":[]})");
}
void casteCategory(benchmark::State& s) {
    run(s, R"({"command":"getCasteCategoryReport","args":[null]})");
}
void marksSummary(benchmark::State& s) {
    run(s, R"({"command":"getMarksSummary","args":[7]})");
}
// The CSV of a run of the whole register: the page sends back the run's student ids.
void registerCsv(benchmark::State& s) {
    const Json run = door->invoke("getStudentRegisterReport", {nullptr, 330});
    const std::string request =
        Json{{"command", "exportReportCsv"}, {"args", {run["studentIds"], "student-list", 330}}}.dump();
    timeWireRequest(s, *door, request.c_str());
}

} // namespace

BENCHMARK(studentRegister)->Unit(benchmark::kMillisecond);
BENCHMARK(studentRegisterAfterAStudentChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(studentRegisterOneClass)->Unit(benchmark::kMillisecond);
BENCHMARK(classStrength)->Unit(benchmark::kMillisecond);
BENCHMARK(feeDue)->Unit(benchmark::kMillisecond);
BENCHMARK(feeCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(casteCategory)->Unit(benchmark::kMillisecond);
BENCHMARK(marksSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(registerCsv)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--seed") == 0) {
        Engine engine(argv[2]);
        seedReportsSchool(engine.store());
        return 0;
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("sorvint-reports-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        Engine engine(dir.string());
        seedReportsSchool(engine.store());
        Dispatcher d(engine);
        registerAllCommands(d);
        door = &d;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::filesystem::remove_all(dir);
    return 0;
}
