// Boot of the sample content, from process start to "GameMain.Start()", headless: the
// `vornix` of this build is started with the built-in content of the build and a fresh
// data folder, and timed until it prints the line of GameMain.Start. Ten repetitions;
// the median is the figure.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string VornixPath() {
    if (const char* p = std::getenv("VORNIX_BIN"); p && *p) return p;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "vornix")
        .string();
}

// Starts vornix and returns the seconds until a stdout line holds `marker` (-1 on failure).
double TimeToMarker(const std::string& vornix, const std::string& dataDir, const std::string& marker) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {vornix, "--headless", "--frames", "600", "--data-dir", dataDir};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, vornix.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    std::string buf;
    double seconds = -1;
    char chunk[4096];
    while (true) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) break;
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0) break;
        buf.append(chunk, size_t(n));
        if (buf.find(marker) != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            break;
        }
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    return seconds;
}

void BM_BootToGameMainStart(benchmark::State& state) {
    const std::string vornix = VornixPath();
    for (auto _ : state) {
        auto dir = std::filesystem::temp_directory_path() / ("vornix-bench-boot-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        double s = TimeToMarker(vornix, dir.string(), "GameMain.Start");
        std::filesystem::remove_all(dir);
        if (s < 0) {
            state.SkipWithError(("no GameMain.Start line from " + vornix).c_str());
            return;
        }
        state.SetIterationTime(s);
    }
}
BENCHMARK(BM_BootToGameMainStart)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
