#pragma once

// Times one request through the dispatcher's wire form, as the door answers a page (the answer
// text included), and reports the answer's size.
#include "api/dispatcher.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace sorvint {

inline void timeWireRequest(benchmark::State& state, Dispatcher& door, const char* request) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto answer = door.invokeWire(request);
        bytes = answer.body.size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["answer_KB"] = static_cast<double>(bytes) / 1024;
}

} // namespace sorvint
