// Engine-only times of the Transport page's collection: 600 students each assigned to one of six
// routes from January 2024, and 12,000 transport payments over 2024 and 2025 (twenty per student),
// read on 20 January 2026, so every row's overdue walk covers 25 months.
//   transport_table        run the benchmarks on a fresh temporary school
#include "api/dispatcher.h"
#include "wire_request.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace sorvint;

namespace {

// 600 students with 20 payments each make the 12,000 payment records.
constexpr int kStudents = 600;
constexpr int kPaymentsEach = 20;

// Points at main's stack Dispatcher and is valid only while the benchmarks run inside main's inner
// scope.
Dispatcher* door = nullptr;

void seed(RecordStore& store) {
    store.transaction([&] {
        // One class holds every student, and the six routes carry only a name.
        const auto cls = store.add("classes", {{"name", "Class 5"}});
        std::vector<std::int64_t> routes;
        for (int r = 1; r <= 6; ++r)
            routes.push_back(store.add("transportRoutes", {{"name", "Route " + std::to_string(r)}}));
        int receipt = 0;
        for (int i = 0; i < kStudents; ++i) {
            const auto sid = store.add("students", {{"name", "Student " + std::to_string(i)},
                                                    {"classId", cls},
                                                    {"rollNo", std::to_string(i + 1)}});
            // Routes are assigned round-robin, 100 students per route. The monthly fee cycles
            // through 300, 350, 400, 450 and 500.
            const auto route = routes[static_cast<size_t>(i % 6)];
            store.add("studentTransport", {{"studentId", sid},
                                           {"routeId", route},
                                           {"fee", 300 + (i % 5) * 50},
                                           {"pickup", "Stop " + std::to_string(i % 30)},
                                           {"joinMonth", 0},
                                           {"joinYear", 2024}});
            // Payment p covers month p % 12 of year 2024 + p / 12: p = 0 to 11 fill 2024, and p =
            // 12 to 19 cover months 0 to 7 of 2025. Where p % 4 == 3 (p = 3, 7, 11, 15, 19) only
            // 100 is paid instead of the full fee, so five months per student are paid in part.
            for (int p = 0; p < kPaymentsEach; ++p) {
                char no[16];
                // The counter runs from 1 to 12,000 across all students. It is padded to four
                // digits, so the last receipts are five digits wide ("TR-12000"), which still fits
                // the buffer.
                std::snprintf(no, sizeof no, "TR-%04d", ++receipt);
                store.add("transportPayments", {{"studentId", sid},
                                                {"month", p % 12},
                                                {"year", 2024 + p / 12},
                                                {"amount", p % 4 == 3 ? 100 : 300 + (i % 5) * 50},
                                                {"date", "2025-06-10"},
                                                {"receiptNo", no},
                                                {"mode", "Cash"},
                                                {"remarks", ""},
                                                {"routeId", route}});
            }
        }
    });
}

void run(benchmark::State& state, const char* request) {
    timeWireRequest(state, *door, request);
}

// The first page of the table for January 2026 with the summary of all 600 assignments.
void getTransportCollection(benchmark::State& s) {
    run(s, R"({"command":"getTransportCollection","args":[0,2026,null,"","all","2026-01-20",1]})");
}
// The index of payments is kept between reads; the first table after a payment builds it again.
void getTransportCollectionAfterAPayment(benchmark::State& state) {
    // Payment 1 exists because seed has run. Writing it back unchanged is enough to trigger the
    // rebuild, and that write happens while timing is paused, so only the read after it is
    // measured.
    Json payment = *door->engine().store().get("transportPayments", 1);
    for (auto _ : state) {
        state.PauseTiming();
        door->engine().store().put("transportPayments", payment);
        state.ResumeTiming();
        auto answer = door->invokeWire(
            R"({"command":"getTransportCollection","args":[0,2026,null,"","all","2026-01-20",1]})");
        // Keeps the answer alive so the call is not optimised away.
        benchmark::DoNotOptimize(answer);
    }
}
// "Due Only" over every route: all 600 rows kept and paged.
void getTransportCollectionDueOnly(benchmark::State& s) {
    run(s, R"({"command":"getTransportCollection","args":[0,2026,null,"","due","2026-01-20",3]})");
}
void getTransportCollectState(benchmark::State& s) {
    run(s, R"({"command":"getTransportCollectState","args":[300,0,2026,"2026-01-20"]})");
}
void nextTrReceiptNo(benchmark::State& s) {
    run(s, R"({"command":"nextTrReceiptNo","args":[]})");
}

} // namespace

BENCHMARK(getTransportCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(getTransportCollectionAfterAPayment)->Unit(benchmark::kMillisecond);
BENCHMARK(getTransportCollectionDueOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(getTransportCollectState)->Unit(benchmark::kMillisecond);
BENCHMARK(nextTrReceiptNo)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The process id in the folder name keeps concurrent runs apart.
    const auto dir =
        std::filesystem::temp_directory_path() / ("sorvint-transport-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        Engine engine(dir.string());
        // The commands are registered before seed writes, and seeding goes straight to the
        // engine's store, not through the dispatcher.
        Dispatcher d(engine);
        registerAllCommands(d);
        seed(engine.store());
        // Must be set before the benchmarks start, because every benchmark dereferences it.
        door = &d;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    // The inner scope has ended, so the dispatcher and engine are destroyed before their folder is
    // removed.
    std::filesystem::remove_all(dir);
    return 0;
}
