/*
 * Drives the TCP client against a local packet server and checks its results, the bytes sent each
 * way and how a connection ends. The fixture's handlers append connect and close results to
 * `events` and received packets to `packets`. They run inside UpdateNetwork, so a test sees
 * nothing new until it pumps. A test that needs a live link starts with ConnectToServer, which
 * leaves `events` empty. A packet starts with a two-byte length, low byte first, that counts
 * itself. The last two tests exercise the semaphore and the message queue without a network.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "datastruct/StreamBufferPool.h"
#include "net/HjSemaphore.h"
#include "net/HjTcpNetwork.h"
#include "support/EngineFixture.h"
#include "support/TestServers.h"

using namespace client;
using namespace nettest;

namespace {

// One handler call. `handler` is "connect" or "closed"; `result` is 0 for a successful connect and
// negative for a failure or a close.
struct Evt {
    std::string handler;
    int result;
    std::string msg;
};

class HjTcpNetworkTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The pool is shared static state. Emptying it here lets a test read bufferCount() as the
        // result of its own traffic.
        StreamBufferPool::Clear();
        net = std::make_unique<HjTcpNetwork>(1024, 1024);
        Hook(*net);
    }
    void TearDown() override {
        // These limits are static, so the values the flood test lowers would carry over into later
        // tests. 8 << 20 is 8,388,608 bytes.
        HjNetworkBase::maxQueuedBytes = 8 << 20;
        HjNetworkBase::maxPacketsPerUpdate = 1000;
        // The client goes first, while the lists its handlers append to still exist. The pool is
        // cleared after client and server, so arrays given back during their shutdown are dropped
        // too.
        net.reset();
        server.Stop();
        StreamBufferPool::Clear();
        EngineTest::TearDown();
    }
    void Hook(HjTcpNetwork& n) {
        n.OnConnect = [this](HjNetworkBase* s, int r, const std::string& m) {
            EXPECT_EQ(s, net.get());
            events.push_back({"connect", r, m});
        };
        n.OnClosed = [this](HjNetworkBase*, int r, const std::string& m) {
            events.push_back({"closed", r, m});
        };
        // push_back stores a copy, so the recorded bytes stay valid whatever becomes of the array
        // passed in.
        n.ReceivePkgHandle = [this](const Bytes& p) { packets.push_back(p); };
    }
    // Calls UpdateNetwork while waiting, so the handlers run on the test's own thread. Use plain
    // WaitFor where the client must not be pumped. False means that `cond` did not hold in time.
    bool Pump(const std::function<bool()>& cond, double seconds = 10.0) {
        return WaitFor(cond, seconds, [this] { net->UpdateNetwork(); });
    }
    void ConnectToServer() {
        server.Start();
        net->SetHostPort("127.0.0.1", server.port());
        net->Connect();
        ASSERT_TRUE(Pump([&] { return !events.empty(); }));
        ASSERT_EQ(events[0].result, 0);
        EXPECT_EQ(events[0].handler, "connect");
        EXPECT_EQ(events[0].msg, "Connect successfully");
        EXPECT_TRUE(net->IsConnect());
        // The connect completes once the kernel queued it; wait for the server to take it too.
        ASSERT_TRUE(WaitFor([&] { return server.accepted() >= 1; }));
        // Drops the connect event so that events[0] in a test is the first thing that happened
        // after connecting.
        events.clear();
    }
    // Byte i is seed + i cut to eight bits: seed 254 with n = 4 gives 254, 255, 0, 1. Different
    // seeds make swapped packets show up in a comparison.
    static Bytes Payload(size_t n, uint8_t seed) {
        Bytes b(n);
        for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i);
        return b;
    }

    PacketServer server;
    std::unique_ptr<HjTcpNetwork> net;
    std::vector<Evt> events;
    std::vector<Bytes> packets;
};

TEST_F(HjTcpNetworkTest, SendsArraysAsTheyAreAndReceivesEchoedPacketsInOrder) {
    ConnectToServer();
    std::vector<Bytes> sent;
    for (int i = 0; i < 50; ++i) {
        // The payload size is 2 + (i * 13) % 500: 2 for i = 0, 496 for i = 38, then 9 for i = 39.
        // With its header, each packet fits well inside 1024 bytes.
        Bytes p = PacketServer::Packet(Payload(size_t(2 + i * 13 % 500), uint8_t(i)));
        sent.push_back(p);
        // SendMessage takes the array over by move, so it gets a pooled copy while `sent` keeps
        // the original for the comparisons.
        Bytes pooled = StreamBufferPool::DeepCopy(p);
        net->SendMessage(std::move(pooled));
    }
    ASSERT_TRUE(Pump([&] { return packets.size() == sent.size(); }));
    EXPECT_EQ(packets, sent);
    EXPECT_EQ(server.packets(), sent);
    EXPECT_TRUE(events.empty());
    EXPECT_GT(StreamBufferPool::bufferCount(), 0);  // both directions went back to the pool
}

TEST_F(HjTcpNetworkTest, CuttingKeepsPartialPacketsBufferedAcrossReads) {
    // DoReceive on its own, read by read.
    HjTcpNetwork cutter(1024, 64);
    StreamBuffer buf(64, false, true);
    int filled = 0;
    // Acts as one socket read: appends after the bytes left over from the last call, then lets
    // DoReceive cut whole packets. DoReceive changes `filled` to the number of bytes still uncut,
    // which must lie at the front of the buffer for the next append to fit on.
    auto feed = [&](const Bytes& bytes) {
        buf.CopyFrom(bytes, 0, filled, int(bytes.size()));
        filled += int(bytes.size());
        std::string err;
        EXPECT_TRUE(cutter.DoReceive(buf, filled, err)) << err;
    };
    std::vector<Bytes> got;
    cutter.ReceivePkgHandle = [&](const Bytes& p) { got.push_back(p); };
    Bytes a = PacketServer::Packet(ToBytes("abc")), b = PacketServer::Packet(ToBytes("de"));
    Bytes two = a;
    two.insert(two.end(), b.begin(), b.end());
    feed(two);  // two packets in one read
    EXPECT_EQ(filled, 0);
    feed({8, 0, 'x'});  // three bytes, length field complete: stays
    EXPECT_EQ(filled, 3);
    feed({'y', 'z'});  // five of eight
    EXPECT_EQ(filled, 5);
    // 5 bytes waiting plus 5 new make 10. The packet of 8 is cut and the 2 left are the next
    // length field.
    feed({'w', 'v', 'u', 6, 0});  // the rest, and the start of the next
    EXPECT_EQ(filled, 2);
    // Cut packets reach the handler through UpdateNetwork, which works here on a client that never
    // connected.
    cutter.UpdateNetwork();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], a);
    EXPECT_EQ(got[1], b);
    EXPECT_EQ(got[2], (Bytes{8, 0, 'x', 'y', 'z', 'w', 'v', 'u'}));
}

TEST_F(HjTcpNetworkTest, APacketLongerThanTheBufferEndsTheConnectionWithMinus4) {
    ConnectToServer();
    // 0xD0 + 0x07 * 256 = 208 + 1792 = 2000. Just 600 bytes are sent, so the refusal must come
    // from the announced length and not from a full buffer.
    Bytes head{0xD0, 0x07};  // 2000 bytes announced, the buffer holds 1024
    head.resize(600, 'q');
    server.SendRaw(head);
    ASSERT_TRUE(Pump([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].handler, "closed");
    EXPECT_EQ(events[0].result, -4);
    EXPECT_EQ(events[0].msg.rfind("Receive from sever no enough buff size:", 0), 0u) << events[0].msg;
    EXPECT_EQ(log.errors(), std::vector<std::string>{events[0].msg});
    EXPECT_FALSE(net->IsConnect());
    EXPECT_TRUE(WaitFor([&] { return server.peerClosed(); }));  // the connection was closed
}

// A server flooding 8-byte packets at a main thread that is busy: the queue stays within its
// bound, the connection ends with one line, and each pump hands over a bounded batch.
TEST_F(HjTcpNetworkTest, AFloodOfPacketsStaysBoundedAndEndsTheConnectionWithOneLine) {
    // Set before connecting, so the limits hold from the first byte received. At 8 bytes a packet,
    // 64 KB is 8192 packets.
    HjNetworkBase::maxQueuedBytes = 64 * 1024;
    HjNetworkBase::maxPacketsPerUpdate = 100;
    ConnectToServer();
    Bytes chunk;
    for (int i = 0; i < 512; ++i) {
        Bytes p = PacketServer::Packet(Payload(6, uint8_t(i)));
        chunk.insert(chunk.end(), p.begin(), p.end());
    }
    std::atomic<bool> stop{false};
    // Sends until told to stop, until a write fails or for 20 seconds, so a broken client cannot
    // keep it running for good.
    std::thread flood([&] {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stop && std::chrono::steady_clock::now() < end && server.SendRaw(chunk)) {
        }
    });
    EXPECT_TRUE(WaitFor([&] { return !net->IsConnect(); }, 10.0));  // nobody pumps meanwhile
    EXPECT_LE(net->peakQueuedBytes(), 64 * 1024);
    // A peak above half the bound shows that the queue really filled up and that the connection
    // did not end early for another reason.
    EXPECT_GT(net->peakQueuedBytes(), 32 * 1024);
    net->UpdateNetwork();
    EXPECT_EQ(packets.size(), 100u);
    // The close is reported in the same pump that stops at 100 packets; it does not wait for the
    // rest of the queue.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].handler, "closed");
    EXPECT_EQ(events[0].result, -4);
    EXPECT_EQ(events[0].msg,
              "HjTcpNetwork: the received packets waiting for UpdateNetwork passed 65536 bytes "
              "(tcpMaxQueuedBytes); the connection is closed");
    EXPECT_EQ(log.errors(), std::vector<std::string>{events[0].msg});
    // 8192 packets at 100 a pump take 82 pumps, so 100 more are enough to empty the queue.
    for (int pump = 0; pump < 100 && net->queuedBytes() > 0; ++pump) {
        size_t before = packets.size();
        net->UpdateNetwork();
        EXPECT_LE(packets.size() - before, 100u);
    }
    EXPECT_EQ(net->queuedBytes(), 0);
    EXPECT_EQ(packets.front(), PacketServer::Packet(Payload(6, 0)));
    net->Close();  // the server's writes fail from here on
    stop = true;
    // The thread refers to `chunk` and `stop` on this stack, so it must end before they go.
    flood.join();
}

TEST_F(HjTcpNetworkTest, ALengthFieldBelowFourEndsTheConnectionInsteadOfLooping) {
    ConnectToServer();
    // The length field reads 2, less than the six bytes that follow from it on, so this is refused
    // for its value and not for missing data.
    server.SendRaw({2, 0, 0, 0, 9, 9});
    ASSERT_TRUE(Pump([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].result, -4);
    EXPECT_EQ(events[0].msg, "Receive from sever invalid packet length:2");
    EXPECT_EQ(log.Count("Receive from sever invalid packet length:2"), 1);
    EXPECT_FALSE(net->IsConnect());
}

TEST_F(HjTcpNetworkTest, TheServerClosingGivesMinus3AndIsConnectFalse) {
    ConnectToServer();
    server.SendRaw(PacketServer::Packet(ToBytes("last words")));
    server.CloseClient();
    ASSERT_TRUE(Pump([&] { return !events.empty(); }));
    // Pump returned as soon as the close event was there, so the packet was handed over no later
    // than the close.
    ASSERT_EQ(packets.size(), 1u);  // what came before the close still arrives
    EXPECT_EQ(events[0].handler, "closed");
    EXPECT_EQ(events[0].result, -3);
    EXPECT_NE(events[0].msg.find("receive from server 0 bytes,closed it"), std::string::npos);
    EXPECT_FALSE(net->IsConnect());
    // A close by the server is an ordinary end: it reaches OnClosed but leaves no error in the
    // log.
    EXPECT_TRUE(log.errors().empty());
    // Sending afterwards neither blocks nor reports again.
    net->SendMessage(StreamBufferPool::DeepCopy(PacketServer::Packet(ToBytes("late"))));
    net->UpdateNetwork();
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(HjTcpNetworkTest, CloseDeliversMinus5OnTheNextPumpAndReconnectWorks) {
    ConnectToServer();
    net->Close();
    EXPECT_FALSE(net->IsConnect());
    EXPECT_EQ(net->ClientSocket(), nullptr);
    EXPECT_TRUE(events.empty());  // only on the pump
    net->UpdateNetwork();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].result, -5);
    EXPECT_EQ(events[0].msg, "Disconnected!");
    ASSERT_TRUE(WaitFor([&] { return server.peerClosed(); }));

    events.clear();
    net->Connect();  // no socket: nothing to close, straight to connecting
    ASSERT_TRUE(Pump([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].result, 0);
    events.clear();
    net->Connect();  // connected: closes first
    // One Connect on a live link gives two events, and their order matters: the old connection's
    // -5 comes before the new one's 0.
    ASSERT_TRUE(Pump([&] { return events.size() == 2; }));
    EXPECT_EQ(events[0].result, -5);
    EXPECT_EQ(events[1].result, 0);
    net->SendMessage(StreamBufferPool::DeepCopy(PacketServer::Packet(ToBytes("again"))));
    ASSERT_TRUE(Pump([&] { return packets.size() == 1; }));
    // One from ConnectToServer and two from the reconnects. The echo above shows that the server
    // has already taken the third.
    EXPECT_EQ(server.accepted(), 3);
}

TEST_F(HjTcpNetworkTest, AFailedConnectIsReportedToOnConnect) {
    int port;
    {
        // The listener is destroyed at the end of this block, which leaves a port number nobody
        // listens on.
        Listener l;
        port = l.port();
    }
    net->SetHostPort("127.0.0.1", port);
    net->Connect();
    ASSERT_TRUE(Pump([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].handler, "connect");
    EXPECT_LT(events[0].result, 0);
    EXPECT_EQ(events[0].msg, "Connection refused");
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_FALSE(net->IsConnect());
    EXPECT_EQ(net->status(), SOCKSTAT::CLOSED);
}

TEST_F(HjTcpNetworkTest, CloseReturnsAtOnceWhileTheNameLookupHangs) {
    // A resolver that answers only when released, as one waiting on a dead name server.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    // The lookup holds its counter and future by shared ownership, as its thread may still run
    // after Close has returned.
    auto finished = std::make_shared<std::atomic<int>>(0);
    HjTcpNetwork::SetNameLookup([released, finished](const std::string&, int port, std::string&) {
        released.wait();
        ++*finished;
        return std::optional<asio::ip::tcp::endpoint>(
            asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), uint16_t(port)));
    });
    server.Start();
    net->SetHostPort("game.server.test", server.port());
    net->Connect();
    EXPECT_EQ(net->status(), SOCKSTAT::CONNECTING);
    auto t0 = std::chrono::steady_clock::now();
    net->Close();
    // `release` is set further down by this same thread, so a Close that waited for the lookup
    // would hang here.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.0);
    EXPECT_EQ(net->status(), SOCKSTAT::CLOSED);

    // The lookup ends later on its own thread; the closed client ignores its answer.
    release->set_value();
    ASSERT_TRUE(WaitFor([&] { return finished->load() == 1; }));
    HjTcpNetwork::SetNameLookup(nullptr);
    ASSERT_TRUE(Pump([&] { return !events.empty(); }));
    // One more pump gives a late connect result the chance to appear; the single -5 shows there
    // was none.
    net->UpdateNetwork();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].result, -5);
    EXPECT_EQ(server.accepted(), 0);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(HjTcpNetworkTest, HandlerExceptionsAreLoggedAndTheArraysStillGoBack) {
    ConnectToServer();
    int calls = 0;
    net->ReceivePkgHandle = [&](const Bytes&) {
        // Counted before the throw, so Pump's condition sees the call although the handler fails.
        ++calls;
        throw std::runtime_error("bad packet");
    };
    net->SendMessage(StreamBufferPool::DeepCopy(PacketServer::Packet(ToBytes("12"))));
    ASSERT_TRUE(Pump([&] { return calls == 1; }));
    EXPECT_EQ(log.Count("Got the fucking exception :bad packet"), 1);
    net->OnClosed = [](HjNetworkBase*, int, const std::string&) { throw std::runtime_error("in closed"); };
    net->Close();
    net->UpdateNetwork();
    EXPECT_EQ(log.Count("Got the fucking exception :in closed"), 1);
}

TEST(HjSemaphoreTest, HandsUnitsFromProducersToAWaiter) {
    HjSemaphore sem;
    std::atomic<int> taken{0};
    std::thread waiter([&] {
        for (int i = 0; i < 1000; ++i) {
            sem.WaitResource();
            ++taken;
        }
        sem.WaitResource(3);
        taken += 3;
    });
    std::thread p1([&] {
        for (int i = 0; i < 500; ++i) sem.ProduceResrouce();
    });
    std::thread p2([&] {
        for (int i = 0; i < 500; ++i) sem.ProduceResrouce();
    });
    p1.join();
    p2.join();
    // The producers made 2 * 500 units for the 1000 single waits. These three serve the final
    // WaitResource(3), so nothing is left over.
    sem.ProduceResrouce(3);
    waiter.join();
    EXPECT_EQ(taken.load(), 1003);
    EXPECT_EQ(sem.available(), 0);
}

TEST(MessageQueueTest, MovesInOrderAndReturnsLeftoversToThePool) {
    StreamBufferPool::Clear();
    MessageQueue q(10);
    q.Add(Bytes{1});
    q.Add(Bytes{2, 2});
    EXPECT_FALSE(q.Empty());
    std::vector<Bytes> out;
    q.MoveTo(out);
    EXPECT_EQ(out, (std::vector<Bytes>{{1}, {2, 2}}));
    EXPECT_TRUE(q.Empty());
    q.Add(Bytes(7, 1));
    q.Dispose();
    // Only the seven-byte array counts: the two moved out belong to `out` and did not go to the
    // pool.
    EXPECT_EQ(StreamBufferPool::bufferCount(), 1);
    q.Add(Bytes(7, 1));  // after Dispose: straight back to the pool
    EXPECT_TRUE(q.Empty());
    EXPECT_EQ(StreamBufferPool::bufferCount(), 2);
    StreamBufferPool::Clear();
}

}  // namespace
