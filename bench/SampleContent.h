// Shared by the benchmarks that run on the sample content (content/): a fresh temporary
// folder, the content built into it, the asset bundle manager started on it, and main().
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "assets/AssetBundleManager.h"
#include "assets/ContentBuilder.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace bench {

inline std::filesystem::path SourceRoot() {
    return std::filesystem::path(__FILE__).parent_path().parent_path();
}

// An empty folder "vornix-bench-<name>-<pid>" in the system's temporary folder.
inline std::filesystem::path TempDir(const char* name) {
    namespace fs = std::filesystem;
    fs::path p =
        fs::temp_directory_path() / (std::string("vornix-bench-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// The options that build the sample content into `out`.
inline client::ContentBuildOptions SampleContentOptions(const std::filesystem::path& out) {
    client::ContentBuildOptions o;
    o.source = (SourceRoot() / "content").string();
    o.out = out.string();
    return o;
}

// Points the application at the content built in `root` (builtin/, and data/ for the
// persistent data) and runs the asset bundle manager's initialization (at most 1000 frames).
inline client::AssetBundleManager* StartAssetManager(const std::filesystem::path& root) {
    using namespace engine;
    Application::SetBuiltinPath((root / "builtin").string());
    Application::SetPersistentDataPath((root / "data").string());
    client::AssetBundleManager::ManifestBundleName = "Test";
    auto* mgr = client::AssetBundleManager::Instance();
    auto h = routines::Start(mgr->Initialize(), nullptr, "init");
    for (int i = 0; i < 1000 && routines::IsRunning(h); ++i) PlayerLoop::Step(1.0f / 60.0f);
    return mgr;
}

// Runs the registered benchmarks with the console showing warnings and errors only.
inline int RunBenchmarks(int argc, char** argv) {
    engine::Debug::SetConsoleLevel(engine::LogType::Warning);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
