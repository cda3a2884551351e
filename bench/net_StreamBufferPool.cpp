// StreamBufferPool GetBuffer/RecycleBuffer from 1 and 8 threads against plain allocation of
// the same zeroed 512-byte arrays.
#include <benchmark/benchmark.h>

#include "datastruct/StreamBufferPool.h"

using namespace client;

namespace {

void BM_PoolGetRecycle512(benchmark::State& state) {
    // The benchmark loop starts behind a barrier shared by the threads, so this clear finishes
    // before a buffer is taken.
    if (state.thread_index() == 0) StreamBufferPool::Clear();
    for (auto _ : state) {
        Bytes b = StreamBufferPool::GetBuffer(512);
        b[7] = 1;
        benchmark::DoNotOptimize(b.data());
        StreamBufferPool::RecycleBuffer(std::move(b));
    }
    state.SetItemsProcessed(state.iterations());
}
// Wall time is the base of the rates: CPU time would leave out time a thread spends blocked.
BENCHMARK(BM_PoolGetRecycle512)->Threads(1)->Threads(8)->UseRealTime();

void BM_PlainAllocation512(benchmark::State& state) {
    for (auto _ : state) {
        // Freed at the end of the iteration, so a pass pays for allocation, zero fill and release.
        Bytes b(512, 0);
        b[7] = 1;
        benchmark::DoNotOptimize(b.data());
    }
    // Iterations are counted per thread and summed by the library.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainAllocation512)->Threads(1)->Threads(8)->UseRealTime();

void BM_StreamGetRecycle4096(benchmark::State& state) {
    for (auto _ : state) {
        auto s = StreamBufferPool::GetStream(4096, true, true);
        s->binaryWriter().WriteInt32(42);
        StreamBufferPool::RecycleStream(std::move(s));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StreamGetRecycle4096)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
