// Engine-only read times of the benchmark school, and its seeding for the browser benchmark.
//   store_reads                 run the engine read benchmarks on a fresh temporary school
//   store_reads --seed <dir> [photoKB]   write the benchmark school into <dir> and stop
#include "store_seed.h"

#include "api/dispatcher.h"
#include "wire_request.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

using namespace sorvint;

namespace {

Dispatcher* door = nullptr;

// Through the dispatcher's wire form, as the door answers a page (the answer text included).
void run(benchmark::State& state, const char* request) {
    timeWireRequest(state, *door, request);
}

void getAllStudents(benchmark::State& s) {
    run(s, R"({"command":"getAllStudents","args":[]})");
}
// The list is kept between reads; after a write to a student the next read walks every record.
void getAllStudentsAfterAChange(benchmark::State& state) {
    Json student = *door->engine().store().get("students", 1);
    for (auto _ : state) {
        state.PauseTiming();
        door->engine().store().put("students", student);
        state.ResumeTiming();
        auto answer = door->invokeWire(R"({"command":"getAllStudents","args":[]})");
        benchmark::DoNotOptimize(answer);
    }
}
void getStudentsByClass(benchmark::State& s) {
    run(s, R"({"command":"getStudentsByClass","args":[7]})");
}
void getMarksByClass(benchmark::State& s) {
    run(s, R"({"command":"getMarksByClass","args":[7]})");
}
// The dashboard's figures: every student's due fees from 6,000 payments and 20 fee structures.
void getDashboardSummary(benchmark::State& s) {
    run(s, R"({"command":"getDashboardSummary","args":["2026-01-20",330]})");
}
// The payment totals are kept between reads; the first summary after a payment sums them again.
void getDashboardSummaryAfterAPayment(benchmark::State& state) {
    Json payment = *door->engine().store().get("feePayments", 1);
    for (auto _ : state) {
        state.PauseTiming();
        door->engine().store().put("feePayments", payment);
        state.ResumeTiming();
        auto answer = door->invokeWire(R"({"command":"getDashboardSummary","args":["2026-01-20",330]})");
        benchmark::DoNotOptimize(answer);
    }
}
// The fee page's collection table for every class: 2,000 rows with their instalments and the summary.
void getFeeCollection(benchmark::State& s) {
    run(s, R"({"command":"getFeeCollection","args":[null,"2026-01-20"]})");
}
void getFeeCollectionAfterAPayment(benchmark::State& state) {
    Json payment = *door->engine().store().get("feePayments", 1);
    for (auto _ : state) {
        state.PauseTiming();
        door->engine().store().put("feePayments", payment);
        state.ResumeTiming();
        auto answer = door->invokeWire(R"({"command":"getFeeCollection","args":[null,"2026-01-20"]})");
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(getAllStudents)->Unit(benchmark::kMillisecond);
BENCHMARK(getAllStudentsAfterAChange)->Unit(benchmark::kMillisecond);
BENCHMARK(getStudentsByClass)->Unit(benchmark::kMillisecond);
BENCHMARK(getMarksByClass)->Unit(benchmark::kMillisecond);
BENCHMARK(getDashboardSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(getDashboardSummaryAfterAPayment)->Unit(benchmark::kMillisecond);
BENCHMARK(getFeeCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(getFeeCollectionAfterAPayment)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--seed") == 0) {
        Engine engine(argv[2]);
        bench::seedBenchSchool(engine.store(), argc == 4 ? std::atoi(argv[3]) : 40);
        return 0;
    }
    auto dir = std::filesystem::temp_directory_path() / "sorvint-bench-reads";
    std::filesystem::remove_all(dir);
    {
        Engine engine(dir.string());
        bench::seedBenchSchool(engine.store());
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
