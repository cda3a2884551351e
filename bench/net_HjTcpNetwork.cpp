// The threaded TCP client receiving 512-byte packets from an echo server, with a window of
// packets in flight; packets per second as seen through UpdateNetwork on the main thread.
#include <benchmark/benchmark.h>

#include <chrono>

#include "datastruct/StreamBufferPool.h"
#include "net/HjTcpNetwork.h"
#include "net_Servers.h"

using namespace client;

namespace {

Bytes Packet512() {
    Bytes p(512, 'p');
    p[0] = 512 & 0xFF;
    p[1] = 512 >> 8;
    return p;
}

void BM_HjTcpNetworkReceive512(benchmark::State& state) {
    const int window = int(state.range(0));
    netbench::EchoServer server;
    server.Start();
    HjTcpNetwork net(4096, 64 * 1024);
    bool connected = false;
    int64_t received = 0;
    net.OnConnect = [&](HjNetworkBase*, int r, const std::string&) { connected = r == 0; };
    net.ReceivePkgHandle = [&](const Bytes& p) {
        if (p.size() == 512) ++received;
    };
    net.SetHostPort("127.0.0.1", server.port());
    net.Connect();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!connected && std::chrono::steady_clock::now() < end) net.UpdateNetwork();
    if (!connected) {
        state.SkipWithError("no connection");
        return;
    }
    const Bytes proto = Packet512();
    for (int i = 0; i < window; ++i) net.SendMessage(StreamBufferPool::DeepCopy(proto));
    int64_t sent = window;
    const int64_t start = received;
    for (auto _ : state) {
        // One iteration: pump until at least one more packet is in (it may bring several),
        // then top the window up again.
        int64_t target = received + 1;
        while (received < target) net.UpdateNetwork();
        while (sent < received + window) {
            net.SendMessage(StreamBufferPool::DeepCopy(proto));
            ++sent;
        }
    }
    state.SetItemsProcessed(received - start);  // packets, not iterations
    state.SetBytesProcessed((received - start) * 512);
    net.Close();
}
BENCHMARK(BM_HjTcpNetworkReceive512)->Arg(1)->Arg(32)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
