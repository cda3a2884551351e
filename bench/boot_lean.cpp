// The headless boot against its floors, in one run: the `vornix` of this build (or VORNIX_BIN)
// started headless with the built-in content and a fresh data folder, timed to the line
// "GameMain.Start: the game has started"; beside it, in alternation, a hello-world linked to
// the shared libraries the client links (the floor) and one linked to those plus the window,
// rendering, sound and web libraries (SDL2, GLES, EGL, libsndfile, libcurl: what a headless
// run loaded when they were linked). Medians of the paired runs. Then the client's resident
// memory after its 600 headless frames (read when it prints "GameMain.OnApplicationQuit",
// stopped there; its peak when it could not be stopped in time) against the floor's at its
// line, and how many shared libraries each had mapped.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path BenchDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

std::string VornixPath() {
    if (const char* p = std::getenv("VORNIX_BIN"); p && *p) return p;
    return (BenchDir().parent_path() / "bin" / "vornix").string();
}

struct Sample {
    double seconds = -1;  // to the marker line
    double rssMiB = -1;   // VmRSS when the marker was seen (-1: the process was gone)
    double fileMiB = -1;  // RssFile then
    double peakMiB = -1;  // ru_maxrss at exit
    int libraries = -1;   // shared libraries mapped then
};

double StatusMiB(const std::string& status, const char* key) {
    size_t at = status.find(key);
    if (at == std::string::npos) return -1;
    return std::strtod(status.c_str() + at + std::strlen(key), nullptr) / 1024.0;
}

int MappedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libs;
    for (std::string line; std::getline(maps, line);) {
        size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos) libs.insert(path);
    }
    return maps.eof() ? int(libs.size()) : -1;
}

// Starts `args`, waits for a stdout line holding `marker`, stops the process there and reads
// its memory, then kills it.
Sample Run(const std::vector<std::string>& args, const std::string& marker) {
    Sample s;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return s;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> a = args;
    std::vector<char*> argv;
    for (auto& x : a) argv.push_back(x.data());
    argv.push_back(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, a[0].c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return s;
    }
    std::string buf;
    char chunk[4096];
    while (true) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) break;
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0) break;
        buf.append(chunk, size_t(n));
        if (buf.find(marker) != std::string::npos) {
            s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            kill(pid, SIGSTOP);
            std::ifstream f("/proc/" + std::to_string(pid) + "/status");
            std::stringstream status;
            status << f.rdbuf();
            s.rssMiB = StatusMiB(status.str(), "VmRSS:");
            s.fileMiB = StatusMiB(status.str(), "RssFile:");
            s.libraries = MappedLibraries(pid);
            break;
        }
    }
    kill(pid, SIGKILL);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    s.peakMiB = double(ru.ru_maxrss) / 1024.0;
    close(fds[0]);
    return s;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Client {
    fs::path dir = fs::temp_directory_path() / ("vornix-bench-lean-" + std::to_string(getpid()));
    ~Client() { fs::remove_all(dir); }
    Sample Boot(const std::string& marker) {
        fs::remove_all(dir);
        return Run({VornixPath(), "--headless", "--frames", "600", "--data-dir", dir.string()}, marker);
    }
};

void BM_LeanHeadlessBoot(benchmark::State& state) {
    const std::string lean = (BenchDir() / "bench_boot_hello").string();
    const std::string full = (BenchDir() / "bench_boot_hello_full").string();
    const std::string start = "GameMain.Start: the game has started";
    Client client;
    for (auto _ : state) {
        std::vector<double> boot, floorLean, floorFull;
        Sample clientAtStart, leanAtStart, fullAtStart;
        for (int i = 0; i < 15; ++i) {
            Sample c = client.Boot(start), l = Run({lean}, start), f = Run({full}, start);
            if (c.seconds < 0 || l.seconds < 0 || f.seconds < 0)
                return state.SkipWithError(
                    ("no start line from " + VornixPath() + " or a floor program").c_str());
            boot.push_back(c.seconds), floorLean.push_back(l.seconds), floorFull.push_back(f.seconds);
            clientAtStart = c, leanAtStart = l, fullAtStart = f;
        }
        std::vector<double> rss, file, peak;
        for (int i = 0; i < 3; ++i) {
            Sample q = client.Boot("GameMain.OnApplicationQuit");
            if (q.seconds < 0) return state.SkipWithError("the client did not end its 600 frames");
            if (q.rssMiB > 0) rss.push_back(q.rssMiB), file.push_back(q.fileMiB);
            peak.push_back(q.peakMiB);
        }
        const double ms = 1000.0;
        state.counters["boot_ms"] = Median(boot) * ms;
        state.counters["floor_ms"] = Median(floorLean) * ms;
        state.counters["floor_full_ms"] = Median(floorFull) * ms;
        state.counters["boot_vs_floor"] = Median(boot) / Median(floorLean);
        state.counters["libs_client"] = clientAtStart.libraries;
        state.counters["libs_floor"] = leanAtStart.libraries;
        state.counters["libs_floor_full"] = fullAtStart.libraries;
        state.counters["rss600_MiB"] = Median(rss);
        state.counters["rss600_file_MiB"] = Median(file);
        state.counters["peak600_MiB"] = Median(peak);
        state.counters["floor_rss_MiB"] = leanAtStart.rssMiB;
        state.counters["floor_full_rss_MiB"] = fullAtStart.rssMiB;
        state.counters["rss_vs_floor"] = Median(rss) / leanAtStart.rssMiB;
    }
}
BENCHMARK(BM_LeanHeadlessBoot)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
