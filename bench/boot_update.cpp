// Content update throughput: 200 changed packages of 16 KiB each, downloaded by the
// client's updater (the whole boot with client mode off, a release channel, below the
// size prompt) from an HTTP server on 127.0.0.1, against libcurl fetching the same files
// five at a time from the same server in the same run. The figures are packages per
// second; "ratio" is updater / curl dropping the bodies, "ratio_vs_curl5_files" against curl
// writing each file as `curl -o` does. The updater's time runs from its first download
// pass until every package is checked, staged and installed with the new manifest and
// version (flushed, then moved into place through the journal), when the updater restarts
// the content; "version_file_ms" is when that installed set is on disk.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "assets/AssetBundleManager.h"
#include "assets/ContentBuilder.h"
#include "core/Channels.h"
#include "core/ClientSettings.h"
#include "core/Setting.h"
#include "engine/core/Engine.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/web/WebRequest.h"
#include "framework/Logger.h"
#include "framework/WebRequestHandle.h"
#include "launch/Bootstrap.h"
#include "launch/GameLaunch.h"
#include "update/AssetbundleUpdater.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPackages = 200;
constexpr size_t kBytes = 16 * 1024;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
void WriteFile(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

// The sample content plus kPackages packages of kBytes random bytes (seeded).
fs::path MakeSource(const fs::path& dst, int seed) {
    fs::path repo = fs::path(__FILE__).parent_path().parent_path();
    if (const char* s = std::getenv("VORNIX_SOURCE_DIR"); s && *s) repo = s;
    fs::create_directories(dst);
    fs::copy(repo / "content", dst, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string rules = ReadFile(dst / "pack.json");
    std::string entries;
    std::mt19937 rng{unsigned(seed)};
    for (int i = 0; i < kPackages; ++i) {
        std::string body(kBytes, '\0');
        for (auto& c : body) c = char(rng());
        WriteFile(dst / "Assets/AssetsPackage/Bench" / ("P" + std::to_string(i)) / "data.bytes", body);
        entries += ",\n    {\"path\": \"Bench/P" + std::to_string(i) + "\"}";
    }
    rules.insert(rules.rfind('}', rules.rfind(']')) + 1, entries);
    WriteFile(dst / "pack.json", rules);
    return dst;
}

struct Server {
    httplib::Server svr;
    std::thread th;
    int port = 0;
    explicit Server(const fs::path& root) {
        svr.set_keep_alive_timeout(1);
        svr.set_tcp_nodelay(true);
        svr.set_mount_point("/", root.string());
        port = svr.bind_to_any_port("127.0.0.1");
        th = std::thread([this] { svr.listen_after_bind(); });
        while (!svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        svr.stop();
        th.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

struct Setup {
    fs::path root;
    fs::path builtin, server;
    std::vector<std::string> changed;
    std::unique_ptr<Server> http;
    Setup() {
        root = fs::temp_directory_path() / ("vornix-bench-update-" + std::to_string(getpid()));
        fs::remove_all(root);
        for (int v = 2; v >= 1; --v) {  // the served build first: the built-in one names its server
            if (v == 1) http = std::make_unique<Server>(root / "v2" / "server");
            client::ContentBuildOptions o;
            o.source = MakeSource(root / ("src" + std::to_string(v)), v).string();
            o.out = (root / ("v" + std::to_string(v))).string();
            o.channel = "Quillo";
            o.appVersion = "1.0.1";
            o.resVersion = v == 1 ? "1.0.0" : "1.0.1";
            if (v == 1) o.serverUrl = http->url();
            auto r = client::BuildContent(o);
            if (!r.ok) throw std::runtime_error(r.error);
            if (v == 2)
                for (auto& p : r.packages)
                    if (p.rfind("bench/", 0) == 0) changed.push_back(p);
        }
        builtin = root / "v1" / "builtin";
        server = root / "v2" / "server";
    }
    ~Setup() {
        http.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// libcurl, `parallel` transfers at a time over reused connections; returns seconds. With
// `outDir` each body goes to a file of its own there, as `curl -o` writes it (no flush);
// without, the bodies are dropped.
double CurlFetchAll(const std::string& base, const std::vector<std::string>& names, size_t parallel = 5,
                    const fs::path& outDir = {}) {
    if (!outDir.empty()) fs::create_directories(outDir);
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, long(parallel));
    auto sink = +[](char*, size_t s, size_t n, void*) -> size_t { return s * n; };
    auto toFile =
        +[](char* d, size_t s, size_t n, void* f) -> size_t { return std::fwrite(d, s, n, (FILE*)f) * s; };
    std::unordered_map<CURL*, FILE*> files;
    size_t next = 0, done = 0;
    auto add = [&] {
        CURL* e = curl_easy_init();
        std::string url = base + names[next];
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        if (outDir.empty()) {
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, sink);
        } else {
            FILE* f = std::fopen((outDir / ("f" + std::to_string(next))).c_str(), "wb");
            files[e] = f;
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, toFile);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, f);
        }
        ++next;
        curl_multi_add_handle(multi, e);
    };
    auto t0 = std::chrono::steady_clock::now();
    while (next < names.size() && next < parallel) add();
    while (done < names.size()) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            if (auto it = files.find(m->easy_handle); it != files.end()) {
                std::fclose(it->second);
                files.erase(it);
            }
            curl_multi_remove_handle(multi, m->easy_handle);
            curl_easy_cleanup(m->easy_handle);
            ++done;
            if (next < names.size()) add();
        }
        if (done < names.size()) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    curl_multi_cleanup(multi);
    if (!outDir.empty()) fs::remove_all(outDir);
    return s;
}

struct UpdateTimes {
    double seconds = -1;      // first download pass to every package stored and the version recorded
    double fileSeconds = -1;  // first download pass to the version file written (packages durable)
    int frames = 0;           // frames of the download passes
    double frameSeconds = 0;  // their total time
};
// One boot with the update.
UpdateTimes UpdateOnce(const Setup& s, int run) {
    using namespace engine;
    PlayerLoop::ResetWorld();
    fs::path data = s.root / ("data" + std::to_string(run));
    fs::remove_all(data);
    fs::create_directories(data);
    Application::SetBuiltinPath(s.builtin.string());
    Application::SetPersistentDataPath(data.string());
    Application::ResetQuit();
    PlayerPrefs::Reload();
    client::ClientSettings::Clear();
    client::ClientSettings::Load((s.builtin / "settings.json").string());
    client::ClientSettings::Set("bClientMode", false);
    client::ChannelManager::Release();
    client::GameLaunch::ClearLanguageCfg();
    client::Setting::SERVER_RESOURCE_ADDR.reset();
    client::AssetBundleManager::ManifestBundleName.clear();
    client::RegisterClientScenes();
    SceneManager::LoadSceneImmediate("Launch");

    using clock = std::chrono::steady_clock;
    const clock::time_point none{};
    clock::time_point start{}, end{}, written{};
    UpdateTimes t;
    engine::Ref<client::AssetbundleUpdater> updater;
    // The frame loop of `vornix --headless`: no sleeping, but waiting for the network.
    int netWait = PlayerLoop::AddHook(LoopPhase::EndOfFrame, 1000, [] { WebRequest::PumpOrWait(16); });
    auto deadline = clock::now() + std::chrono::seconds(120);
    while (clock::now() < deadline) {
        auto frameStart = clock::now();
        PlayerLoop::Step(1.0f / 60.0f);
        if (start != none && end == none) {
            ++t.frames;
            t.frameSeconds += std::chrono::duration<double>(clock::now() - frameStart).count();
        }
        if (!updater) {
            auto* l = FindObjectOfType<client::GameLaunch>();
            updater = l ? l->updater : nullptr;
        }
        client::AssetbundleUpdater* u = updater.get();
        if (!u) continue;
        if (u->isDownloading && start == none) start = clock::now();
        if (start != none && end == none && u->totalDownloadCount > 0 &&
            u->finishedDownloadCount == u->totalDownloadCount && u->clientResVersion == u->serverResVersion)
            end = clock::now();
        if (end != none && written == none && u->versionFileWritten()) written = clock::now();
        if (u->gameStarted() && written != none) break;
    }
    PlayerLoop::RemoveHook(netWait);
    if (end != none && written != none) {
        t.seconds = std::chrono::duration<double>(end - start).count();
        t.fileSeconds = std::chrono::duration<double>(written - start).count();
    }
    PlayerLoop::ResetWorld();
    fs::remove_all(data);
    return t;
}

// The asset bundle manager alone: the same 200 files as plain server requests, five
// outstanding, nothing stored (where the updater's time goes).
double ManagerFetchAll(const Setup& s) {
    using namespace engine;
    PlayerLoop::ResetWorld();
    client::Setting::SERVER_RESOURCE_ADDR = s.http->url();
    auto* mgr = client::AssetBundleManager::Instance();
    std::vector<framework::WebRequestHandle*> inFlight;
    size_t next = 0, done = 0;
    auto t0 = std::chrono::steady_clock::now();
    while (done < s.changed.size()) {
        while (inFlight.size() < 5 && next < s.changed.size())
            inFlight.push_back(mgr->DownloadAssetFileAsync(s.changed[next++]));
        PlayerLoop::Step(1.0f / 60.0f);
        for (size_t i = inFlight.size(); i-- > 0;) {
            if (!inFlight[i]->IsDone()) continue;
            inFlight[i]->Dispose();
            inFlight.erase(inFlight.begin() + std::ptrdiff_t(i));
            ++done;
        }
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    PlayerLoop::ResetWorld();
    return secs;
}

void BM_UpdateChangedPackages(benchmark::State& state) {
    engine::Debug::SetConsoleLevel(engine::LogType::Error);
    static std::unique_ptr<Setup> setup;
    if (!setup) setup = std::make_unique<Setup>();
    double curlTotal = 0, curlFilesTotal = 0, curl3Total = 0, updTotal = 0, fileTotal = 0, mgrTotal = 0,
           frameSeconds = 0;
    int run = 0, frames = 0;
    for (auto _ : state) {
        double c = CurlFetchAll(setup->http->url(), setup->changed);
        curlFilesTotal +=
            CurlFetchAll(setup->http->url(), setup->changed, 5, setup->root / ("curl" + std::to_string(run)));
        curl3Total += CurlFetchAll(setup->http->url(), setup->changed, 3);
        mgrTotal += ManagerFetchAll(*setup);
        UpdateTimes u = UpdateOnce(*setup, run++);
        if (u.seconds < 0) {
            state.SkipWithError("the update did not finish");
            break;
        }
        curlTotal += c;
        updTotal += u.seconds;
        fileTotal += u.fileSeconds;
        frames += u.frames;
        frameSeconds += u.frameSeconds;
        state.SetIterationTime(u.seconds);
    }
    if (run > 0 && updTotal > 0) {
        double n = double(setup->changed.size()) * run;
        state.counters["updater_pkg_per_s"] = n / updTotal;
        state.counters["curl5_pkg_per_s"] = n / curlTotal;
        state.counters["ratio"] = (n / updTotal) / (n / curlTotal);
        // Against curl writing each file as `curl -o` does.
        state.counters["curl5_files_pkg_per_s"] = n / curlFilesTotal;
        state.counters["ratio_vs_curl5_files"] = (n / updTotal) / (n / curlFilesTotal);
        // The asset bundle manager keeps at most three requests in flight: curl at three.
        state.counters["ratio_vs_curl3"] = (n / updTotal) / (n / curl3Total);
        state.counters["manager_pkg_per_s"] = n / mgrTotal;
        state.counters["packages"] = double(setup->changed.size());
        state.counters["frames"] = double(frames) / run;
        state.counters["frame_us"] = 1e6 * frameSeconds / frames;
        // The version file follows once the packages are durable, while the game restarts.
        state.counters["version_file_ms"] = 1000.0 * fileTotal / run;
    }
}
BENCHMARK(BM_UpdateChangedPackages)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
