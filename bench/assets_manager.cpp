// LoadAsset of an already cached asset, and building the sample content with the packer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "assets/AssetBundleManager.h"
#include "assets/ContentBuilder.h"
#include "assets/CryptorUtils.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileUtil.h"

namespace fs = std::filesystem;

namespace {

fs::path SourceRoot() { return fs::path(__FILE__).parent_path().parent_path(); }

fs::path TempDir(const char* name) {
    fs::path p = fs::temp_directory_path() / (std::string("vornix-bench-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void BM_PackSampleContent(benchmark::State& state) {
    fs::path out = TempDir("pack");
    client::ContentBuildOptions o;
    o.source = (SourceRoot() / "content").string();
    o.out = out.string();
    for (auto _ : state) {
        auto r = client::BuildContent(o);
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            break;
        }
    }
    fs::remove_all(out);
}
BENCHMARK(BM_PackSampleContent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadAssetCached(benchmark::State& state) {
    using namespace engine;
    fs::path root = TempDir("load");
    client::ContentBuildOptions o;
    o.source = (SourceRoot() / "content").string();
    o.out = root.string();
    auto r = client::BuildContent(o);
    if (!r.ok) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    Application::SetBuiltinPath((root / "builtin").string());
    Application::SetPersistentDataPath((root / "data").string());
    client::AssetBundleManager::ManifestBundleName = "Test";
    auto* mgr = client::AssetBundleManager::Instance();
    auto h = routines::Start(mgr->Initialize(), nullptr, "init");
    for (int i = 0; i < 1000 && routines::IsRunning(h); ++i) PlayerLoop::Step(1.0f / 60.0f);
    const std::string path = "Configs/name.json";
    if (!mgr->LoadAsset(path)) {
        state.SkipWithError("the sample content did not load");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(mgr->LoadAsset(path));
    PlayerLoop::ResetWorld();
    fs::remove_all(root);
}
BENCHMARK(BM_LoadAssetCached);

}  // namespace

int main(int argc, char** argv) {
    engine::Debug::SetConsoleLevel(engine::LogType::Warning);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
