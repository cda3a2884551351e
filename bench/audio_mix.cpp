// The mixer's cost for one second of 48 kHz stereo with 32 sources playing (half of them
// resampled from 44.1 and 22.05 kHz, mono and stereo, looping), in blocks of 512 frames as
// the audio device asks for them. "realtime_%" is that cost as a share of the second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"

namespace {

void BM_Mix32SourcesOneSecond(benchmark::State& state) {
    engine::Mixer mixer(48000);
    const int rates[] = {48000, 44100, 22050, 48000};
    for (int i = 0; i < 32; ++i) {
        int channels = i % 2 + 1, rate = rates[i % 4];
        std::vector<float> s(size_t(rate) * size_t(channels) * 2);
        for (size_t k = 0; k < s.size(); ++k) s[k] = 0.03f * std::sin(float(k) * 0.01f * float(i + 1));
        int v = mixer.AllocVoice();
        mixer.Start(v, std::make_shared<const std::vector<float>>(std::move(s)), channels, rate, 0, 0.8f,
                    true);
    }
    std::vector<float> out(512 * 2);
    for (auto _ : state) {
        for (int f = 0; f < 48000; f += 512) {
            mixer.Render(out.data(), 512);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["realtime_%"] = benchmark::Counter(
        double(state.iterations()) / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix32SourcesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
