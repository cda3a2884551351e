// LoadAsset of an already cached asset, and building the sample content with the packer.
#include <filesystem>

#include "SampleContent.h"
#include "assets/CryptorUtils.h"
#include "engine/platform/FileUtil.h"

namespace fs = std::filesystem;

namespace {

using bench::TempDir;

void BM_PackSampleContent(benchmark::State& state) {
    fs::path out = TempDir("pack");
    // The options are made once, outside the timed loop, so each iteration builds into the same
    // folder and nothing here empties it in between.
    client::ContentBuildOptions o = bench::SampleContentOptions(out);
    for (auto _ : state) {
        auto r = client::BuildContent(o);
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            // SkipWithError doesn't leave the loop by itself; the break does, and the folder is
            // still removed below.
            break;
        }
    }
    fs::remove_all(out);
}
BENCHMARK(BM_PackSampleContent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadAssetCached(benchmark::State& state) {
    using namespace engine;
    fs::path root = TempDir("load");
    auto r = client::BuildContent(bench::SampleContentOptions(root));
    if (!r.ok) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    auto* mgr = bench::StartAssetManager(root);
    const std::string path = "Configs/name.json";
    // The first load happens before timing starts, so the loop measures only repeated loads of the
    // same path.
    if (!mgr->LoadAsset(path)) {
        state.SkipWithError("the sample content did not load");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(mgr->LoadAsset(path));
    // The world is reset before the folder its content was loaded from is deleted.
    PlayerLoop::ResetWorld();
    fs::remove_all(root);
}
BENCHMARK(BM_LoadAssetCached);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv);
}
