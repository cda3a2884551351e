// Request/response round trips over loopback with a 100-byte body: the game-server client
// (request, socket thread, main-thread pump) against a plain blocking ping-pong that writes
// the same bytes on one thread. The ratio of their rates is the figure to watch (>= 0.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "net/GameServerClient.h"
#include "net/protocol/MessageProtocol.h"
#include "net/protocol/PackageProtocol.h"
#include "net_Servers.h"

using namespace client;

namespace {

const std::string kRoute = "bench.echo";
const Bytes kBody(100, 'b');

void BM_BlockingSocketPingPong(benchmark::State& state) {
    netbench::GameServer server;
    server.Start();
    int fd = netbench::ConnectLoopback(server.port());
    // The same request the client would send for id 300 (two id bytes).
    RouteDictionary none;
    Bytes pkg = PackageProtocol::Encode(
        PackageType::PKG_DATA, *MessageProtocol::Encode(MessageType::MSG_REQUEST, 300, kRoute, kBody, none));
    Bytes reply(4 + 1 + 2 + kBody.size());
    for (auto _ : state) {
        if (!netbench::SendAll(fd, pkg.data(), pkg.size()) ||
            !netbench::RecvAll(fd, reply.data(), reply.size())) {
            state.SkipWithError("socket failed");
            break;
        }
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlockingSocketPingPong)->UseRealTime()->MinTime(2.0);

void BM_GameServerClientRoundTrip(benchmark::State& state) {
    netbench::GameServer server;
    server.Start();
    GameServerClient gc;
    bool connected = false, shaken = false;
    gc.Init("127.0.0.1", server.port(), [&] { connected = true; });
    auto wait = [&](bool& flag) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!flag && std::chrono::steady_clock::now() < end) gc.UpdateEvent();
        return flag;
    };
    if (!wait(connected) || !gc.Connect([&](const Bytes&) { shaken = true; }) || !wait(shaken)) {
        state.SkipWithError("no connection");
        return;
    }
    for (int i = 0; i < 300; ++i) {  // warm up, and reach two-byte ids like the ping-pong
        bool done = false;
        gc.Request(kRoute, kBody, [&](const Bytes&) { done = true; });
        wait(done);
    }
    for (auto _ : state) {
        bool done = false;
        gc.Request(kRoute, kBody, [&](const Bytes&) { done = true; });
        while (!done) gc.UpdateEvent();  // the main thread's per-frame pump, called back to back
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameServerClientRoundTrip)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
