#include <gtest/gtest.h>

#include "net/GameServerClient.h"
#include "net/GameServerExample.h"
#include "net/protocol/HeartBeatService.h"
#include "net/protocol/Protocol.h"
#include "support/EngineFixture.h"
#include "support/TestServers.h"

using namespace client;
using namespace nettest;

namespace {

// A client of a case's own, beside the fixture's: the states it reported and a pump of its updates.
struct CaseClient {
    std::vector<NetWorkState> seen;
    bool connected = false, shaken = false;
    GameServerClient gc;  // last: gone before what its callbacks write

    CaseClient() {
        gc.NetWorkStateChangedEvent.Add([this](NetWorkState st) { seen.push_back(st); });
    }
    CaseClient(const CaseClient&) = delete;
    CaseClient& operator=(const CaseClient&) = delete;
    bool Pump(const std::function<bool()>& cond) {
        return WaitFor(cond, 10, [this] { gc.UpdateEvent(); });
    }
    bool Reached(NetWorkState st) {
        return Pump([&] { return !seen.empty() && seen.back() == st; });
    }
    // Opens the socket to 127.0.0.1:port; true once it is connected.
    bool Open(int port) {
        gc.Init("127.0.0.1", port, [this] { connected = true; });
        return Pump([this] { return connected; });
    }
    bool Shake() {
        return gc.Connect([this](const Bytes&) { shaken = true; });
    }
};

class GameServerClientTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        client = std::make_unique<GameServerClient>();
        client->NetWorkStateChangedEvent.Add([this](NetWorkState s) { states.push_back(s); });
    }
    void TearDown() override {
        client.reset();
        server.Stop();
        HeartBeatService::secondMilliseconds = 1000;
        Protocol::handshakeTimeoutSeconds = 10.0;
        EngineTest::TearDown();
    }
    bool Pump(const std::function<bool()>& cond, double seconds = 10.0) {
        return WaitFor(cond, seconds, [this] { client->UpdateEvent(); });
    }
    bool Has(NetWorkState s) const { return std::find(states.begin(), states.end(), s) != states.end(); }
    // Connects and completes the handshake; returns the handshake answer the callback got.
    std::string ConnectAndShake() {
        server.Start();
        bool connected = false;
        client->Init("127.0.0.1", server.port(), [&] { connected = true; });
        EXPECT_TRUE(Pump([&] { return connected; }));
        std::string answer;
        bool shaken = false;
        EXPECT_TRUE(client->Connect([&](const Bytes& b) {
            answer = ToText(b);
            shaken = true;
        }));
        EXPECT_TRUE(Pump([&] { return shaken; }));
        return answer;
    }

    FramedServer server;
    std::unique_ptr<GameServerClient> client;
    std::vector<NetWorkState> states;
};

TEST_F(GameServerClientTest, HandshakeRequestsNotifiesAndPushesOverTheWire) {
    server.handshakeAnswer = R"({"code":200,"sys":{"heartbeat":0,"dict":{"area.chat":5,"onChat":9}}})";
    // The server gets the same table that its answer announces. It needs this to turn code 5 back
    // into the route name that it echoes.
    server.codes = {{5, "area.chat"}, {9, "onChat"}};
    EXPECT_EQ(ConnectAndShake(), server.handshakeAnswer);
    EXPECT_EQ(states, (std::vector<NetWorkState>{NetWorkState::CONNECTING, NetWorkState::CONNECTED}));
    ASSERT_TRUE(WaitFor([&] { return server.Count(2) == 1; }));  // the handshake ack

    std::vector<std::string> answers;
    client->Request("area.chat", R"({"m":1})",
                    [&](const Bytes& b) { answers.push_back("chat " + ToText(b)); });
    client->Request("user.info", "x", [&](const Bytes& b) { answers.push_back("info " + ToText(b)); });
    client->Notify("area.chat", "n1");
    client->Notify("log.send", "n2");
    // Four messages go out but two answers come back, since notifies are not answered.
    ASSERT_TRUE(Pump([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[0], R"(chat echo:area.chat:{"m":1})");
    EXPECT_EQ(answers[1], "info echo:user.info:x");

    // No callback tells when the notifies have arrived, so the server's own list is polled.
    ASSERT_TRUE(WaitFor([&] { return server.messages().size() == 4; }));
    auto m = server.messages();
    EXPECT_EQ(m[0].flag, 0x01);  // request, compressed
    EXPECT_EQ(m[0].routeCode, 5);
    EXPECT_EQ(m[0].id, 1u);
    EXPECT_EQ(m[1].flag, 0x00);  // request, route as text
    EXPECT_EQ(m[1].route, "user.info");
    EXPECT_EQ(m[1].id, 2u);
    EXPECT_EQ(m[2].flag, 0x03);  // notify, compressed, no id
    EXPECT_EQ(ToText(m[2].body), "n1");
    EXPECT_EQ(m[3].flag, 0x02);
    EXPECT_EQ(m[3].route, "log.send");
    // reqId() is the id the next request will use. The requests took 1 and 2, and the notifies
    // took none.
    EXPECT_EQ(client->reqId(), 3u);

    std::vector<std::string> pushes;
    client->On("onChat", [&](const Bytes& b) { pushes.push_back("a:" + ToText(b)); });
    // A second handler for a route is added to the first rather than replacing it, and they run in
    // the order of registration.
    client->On("onChat", [&](const Bytes& b) { pushes.push_back("b:" + ToText(b)); });
    client->On("onKick", [&](const Bytes& b) { pushes.push_back("k:" + ToText(b)); });
    // This push carries code 9, which the client looks up as onChat; the next one carries its
    // route as text. Handlers are registered by name and see no difference.
    server.SendPackage(4, PushBody("", ToBytes("hi"), 9));
    server.SendPackage(4, PushBody("onKick", ToBytes("bye")));
    ASSERT_TRUE(Pump([&] { return pushes.size() == 3; }));
    EXPECT_EQ(pushes, (std::vector<std::string>{"a:hi", "b:hi", "k:bye"}));
}

TEST_F(GameServerClientTest, RequestIdsUseTheVarintOnTheWire) {
    ConnectAndShake();
    std::vector<uint32_t> seen;
    // If notifies used up ids, the last request below would carry 600 instead of 300.
    for (int i = 0; i < 300; ++i) client->Notify("warm", "");  // notifies use no id
    for (int i = 0; i < 300; ++i)
        client->Request("r", "", [&, i](const Bytes&) { seen.push_back(uint32_t(i + 1)); });
    ASSERT_TRUE(Pump([&] { return seen.size() == 300; }));
    auto msgs = server.messages();
    ASSERT_EQ(msgs.size(), 600u);
    auto last = server.received().back();
    // The 300th request: flag, then 300 as 0xAC 0x02, then the route.
    EXPECT_EQ(Bytes(last.body.begin(), last.body.begin() + 3), (Bytes{0x00, 0xAC, 0x02}));
    EXPECT_EQ(msgs.back().id, 300u);
    EXPECT_EQ(client->GetEventManager()->callBackCount(), 0u);  // answered callbacks are released
}

TEST_F(GameServerClientTest, PackagesSplitOverReadsOrSharingOneReadArriveWholeAndInOrder) {
    ConnectAndShake();
    std::vector<std::string> got;
    client->On("p", [&](const Bytes& b) { got.push_back(ToText(b)); });
    // The frame has 4 header bytes, 3 for the flag, route length and route, and 5000 of body.
    // These 5007 bytes go out as seven pieces of 700 and one of 107.
    Bytes big = Frame(4, PushBody("p", Bytes(5000, 'x')));
    for (size_t i = 0; i < big.size(); i += 700) {  // split well across the 1024-byte reads
        server.SendRaw(Bytes(big.begin() + long(i), big.begin() + long(std::min(big.size(), i + 700))));
        // The pause makes it likely that the pieces arrive in separate reads. The expected result
        // does not depend on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Bytes three;
    for (const char* s : {"one", "two", "three"}) {
        Bytes f = Frame(4, PushBody("p", ToBytes(s)));
        three.insert(three.end(), f.begin(), f.end());
    }
    // The three frames go out in one send, so a single read can hold several packages and the
    // client has to go on cutting after the first.
    server.SendRaw(three);
    ASSERT_TRUE(Pump([&] { return got.size() == 4; }));
    EXPECT_EQ(got[0], std::string(5000, 'x'));
    EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()),
              (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(GameServerClientTest, ARequestBeforeTheHandshakeIsNeverSent) {
    server.answerHandshake = false;  // answered below, once both early requests are made
    server.Start();
    bool connected = false;
    client->Init("127.0.0.1", server.port(), [&] { connected = true; });
    ASSERT_TRUE(Pump([&] { return connected; }));
    bool early = false;
    client->Request("early.req", "", [&](const Bytes&) { early = true; });
    bool shaken = false;
    client->Connect([&](const Bytes&) { shaken = true; });
    client->Request("also.early", "", [&](const Bytes&) { early = true; });  // still handshaking
    ASSERT_TRUE(Pump([&] { return server.Count(1) == 1; }));
    server.SendPackage(1, ToBytes(server.handshakeAnswer));
    ASSERT_TRUE(Pump([&] { return shaken; }));
    bool late = false;
    client->Request("late.req", "", [&](const Bytes&) { late = true; });
    ASSERT_TRUE(Pump([&] { return late; }));
    client->UpdateEvent();
    EXPECT_FALSE(early);
    auto msgs = server.messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].route, "late.req");
    EXPECT_EQ(msgs[0].id, 3u);  // the unsent requests used their ids up
}

TEST_F(GameServerClientTest, MissedHeartbeatsReportDisconnectedOnEveryTick) {
    HeartBeatService::secondMilliseconds = 40;  // a protocol second of 40 ms: interval 120 ms
    server.handshakeAnswer = R"({"code":200,"sys":{"heartbeat":3}})";
    server.answerHeartbeats = false;
    auto shaken = std::chrono::steady_clock::now();
    ConnectAndShake();
    // Waits for two reports, since the state is raised again on each tick after the time-out.
    // Listeners must cope with repeated DISCONNECTED events.
    ASSERT_TRUE(
        Pump([&] { return std::count(states.begin(), states.end(), NetWorkState::DISCONNECTED) >= 2; }));
    auto elapsed = std::chrono::steady_clock::now() - shaken;
    // Two intervals of 3 * 40 ms make 240 ms. There is no upper bound, because a busy machine may
    // run the ticks late.
    EXPECT_GE(elapsed, std::chrono::milliseconds(240));  // never before twice the interval
    EXPECT_GE(server.Count(3), 1);                       // heartbeats went out before that
    EXPECT_EQ(client->netWorkState(), NetWorkState::DISCONNECTED);
}

TEST_F(GameServerClientTest, AnsweredHeartbeatsKeepTheConnection) {
    // Set before the handshake, which starts the heartbeat. With a heartbeat of 1 the interval is
    // 40 ms, so six beats take about a quarter of a second.
    HeartBeatService::secondMilliseconds = 40;
    server.handshakeAnswer = R"({"code":200,"sys":{"heartbeat":1}})";
    ConnectAndShake();
    // Without the answers resetting the timeout, the third tick onwards would only report
    // DISCONNECTED and send nothing.
    ASSERT_TRUE(Pump([&] { return server.Count(3) >= 6; }));
}

TEST_F(GameServerClientTest, KickAndServerCloseReportDisconnected) {
    ConnectAndShake();
    server.SendPackage(5, {});
    ASSERT_TRUE(Pump([&] { return Has(NetWorkState::DISCONNECTED); }));
    client->Request("after.kick", "", nullptr);  // the engine is closed: nothing goes out
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(server.messages().empty());

    CaseClient second;
    server.CloseClient();
    ASSERT_TRUE(WaitFor([&] { return server.peerClosed(); }));
    ASSERT_TRUE(second.Open(server.port()));
    second.Shake();
    ASSERT_TRUE(second.Pump([&] { return second.shaken; }));
    server.CloseClient();
    ASSERT_TRUE(second.Reached(NetWorkState::DISCONNECTED));
}

TEST_F(GameServerClientTest, AFailedConnectReportsErrorWithOneLine) {
    int port;
    {
        Listener l;  // a port that nobody listens on any more
        port = l.port();
    }
    bool called = false;
    client->Init("127.0.0.1", port, [&] { called = true; });
    ASSERT_TRUE(Pump([&] { return Has(NetWorkState::ERROR); }));
    EXPECT_FALSE(called);
    // Without a connection, Connect returns false at once instead of waiting for a handshake.
    EXPECT_FALSE(client->Connect(nullptr));
    auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GameServerClient: connect to 127.0.0.1:" + std::to_string(port) + " failed"),
              std::string::npos);
}

TEST_F(GameServerClientTest, AFailedHandshakeLogsItsLineAndReportsError) {
    struct Case {
        std::string answer;
        const char* line;
    } cases[] = {
        {R"({"code":500,"sys":{}})", "Handshake error! Please check your handshake config."},
        {"<html>", "Invalid JSON string"},
    };
    for (auto& c : cases) {
        FramedServer s;
        s.handshakeAnswer = c.answer;
        s.Start();
        CaseClient own;
        ASSERT_TRUE(own.Open(s.port()));
        own.Shake();
        ASSERT_TRUE(own.Reached(NetWorkState::ERROR));
        EXPECT_FALSE(own.shaken);
        EXPECT_EQ(log.Count(c.line), 1) << c.answer;
        EXPECT_EQ(s.Count(2), 0);  // no handshake ack
    }
}

// Oversized packages are refused on their header, before any of the body is kept.
TEST_F(GameServerClientTest, HandshakeAndMessageSizesAreCapped) {
    struct Case {
        bool shakeFirst;
        Bytes header;
        const char* line;
    };
    const Case cases[] = {
        {false,
         {1, 0xFF, 0xFF, 0xFF},
         "Refused a handshake package of 16777215 bytes from the server (handshakeMaxBytes is 65536); the "
         "connection "
         "is closed"},
        {true,
         {4, 0x40, 0x00, 0x01},
         "Refused a package of 4194305 bytes from the server (messageMaxBytes is 4194304); the connection is "
         "closed"},
    };
    for (const Case& c : cases) {
        FramedServer s;
        s.answerHandshake = c.shakeFirst;
        s.Start();
        CaseClient own;
        GameServerClient& gc = own.gc;
        ASSERT_TRUE(own.Open(s.port()));
        ASSERT_TRUE(own.Shake());
        if (c.shakeFirst)
            ASSERT_TRUE(own.Pump([&] { return own.shaken; }));
        else
            ASSERT_TRUE(WaitFor([&] { return s.Count(1) == 1; }));
        log.Clear();
        Bytes pkg = c.header;
        pkg.resize(4 + 1000, 'x');  // the start of the body: never collected
        ASSERT_TRUE(s.SendRaw(pkg));
        ASSERT_TRUE(own.Reached(NetWorkState::ERROR));
        EXPECT_EQ(log.errors(), std::vector<std::string>{c.line});
        EXPECT_EQ(own.shaken, c.shakeFirst);
        gc.Request("after.error", "", [](const Bytes&) {});
        gc.UpdateEvent();
        EXPECT_TRUE(s.messages().empty());
        gc.Dispose();
        s.Stop();
    }
}

TEST_F(GameServerClientTest, AServerThatNeverAnswersTheHandshakeEndsInErrorAfterTheTimeout) {
    Protocol::handshakeTimeoutSeconds = 0.3;
    server.answerHandshake = false;
    server.Start();
    bool connected = false, shaken = false;
    client->Init("127.0.0.1", server.port(), [&] { connected = true; });
    ASSERT_TRUE(Pump([&] { return connected; }));
    ASSERT_TRUE(client->Connect([&](const Bytes&) { shaken = true; }));
    ASSERT_TRUE(Pump([&] { return Has(NetWorkState::ERROR); }));
    EXPECT_EQ(states, (std::vector<NetWorkState>{NetWorkState::CONNECTING, NetWorkState::CONNECTED,
                                                 NetWorkState::ERROR}));
    EXPECT_EQ(log.Count("Handshake timeout: the server did not answer the handshake within 0.3 s"), 1);
    EXPECT_FALSE(shaken);
    EXPECT_EQ(server.Count(1), 1);  // the handshake went out
    EXPECT_EQ(server.Count(2), 0);  // and was never acknowledged
}

TEST_F(GameServerClientTest, InvalidBodiesAndUnknownResponsesAreDropped) {
    server.onRequest = [](const Msg&) { return std::optional<Bytes>(); };  // the test answers itself
    ConnectAndShake();
    std::vector<std::string> got;
    client->On("p", [&](const Bytes& b) { got.push_back(ToText(b)); });
    // The route length says 40, but one byte follows.
    server.SendPackage(4, Bytes{0x06, 40, 'p'});                // route longer than the body
    server.SendPackage(4, Bytes{0x07, 0x00, 0x01});             // compressed code never announced
    server.SendPackage(4, ResponseBody(77, ToBytes("stray")));  // no such request
    server.SendPackage(9, ToBytes("unknown type"));
    // Packages are handled in order, so the arrival of this push shows that the four before it
    // have been dealt with and that the connection survived them.
    server.SendPackage(4, PushBody("p", ToBytes("still fine")));
    ASSERT_TRUE(Pump([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0], "still fine");
    auto errors = log.errors();
    // Bodies that cannot be decoded are logged as errors. The answer to the unknown request 77 and
    // the package of type 9 are dropped without an error line.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Dropped an invalid data package: truncated route");
    EXPECT_EQ(errors[1], "Dropped an invalid data package: unknown route code 1");
}

TEST_F(GameServerClientTest, CallbackExceptionsAreLoggedAndTheNextPumpGoesOn) {
    ConnectAndShake();
    int calls = 0;
    client->On("p", [&](const Bytes& b) {
        // Counted before the throw, so that the wait below can see the failing call too.
        ++calls;
        if (ToText(b) == "boom") throw std::runtime_error("boom!");
    });
    server.SendPackage(4, PushBody("p", ToBytes("boom")));
    ASSERT_TRUE(Pump([&] { return calls == 1; }));
    EXPECT_EQ(log.Count("Got the fucking exception :boom!"), 1);
    server.SendPackage(4, PushBody("p", ToBytes("ok")));
    // The handler stays registered after its exception, and a later pump calls it again.
    ASSERT_TRUE(Pump([&] { return calls == 2; }));

    client->NetWorkStateChangedEvent.Add([](NetWorkState) { throw std::runtime_error("state"); });
    client->Disconnect();
    client->UpdateEvent();
    EXPECT_EQ(log.Count("Got the fucking exception :state"), 1);
    // The state changes even though a listener threw while being told about it.
    EXPECT_EQ(client->netWorkState(), NetWorkState::DISCONNECTED);
}

TEST_F(GameServerClientTest, TooLongRoutesFailTheCallAndDisposeIsSafeFromACallback) {
    ConnectAndShake();
    EXPECT_FALSE(client->Request(std::string(256, 'r'), "", nullptr));
    EXPECT_FALSE(client->Notify(std::string(300, 'r'), ""));
    EXPECT_EQ(log.Count("Route is too long!"), 2);
    // A route that is too long is refused before an id is taken, unlike a request made before the
    // handshake, which uses one up.
    EXPECT_EQ(client->reqId(), 1u);

    bool answered = false;
    client->Request("bye", "", [&](const Bytes&) {
        answered = true;
        // The client is taken down while its own UpdateEvent is still on the stack, so the pump
        // must not rely on state that Dispose has released when the callback returns.
        client->Dispose();  // from inside the pump
    });
    client->On("never", [&](const Bytes&) { ADD_FAILURE(); });
    ASSERT_TRUE(Pump([&] { return answered; }));
    EXPECT_TRUE(client->disposed());
    // After Dispose, both another pump and a second Dispose must do nothing.
    client->UpdateEvent();
    client->Dispose();
}

TEST_F(GameServerClientTest, ExampleComponentTalksToALocalServer) {
    // Returning nullopt leaves a request unanswered. Only the login gets a reply.
    server.onRequest = [](const Msg& m) -> std::optional<Bytes> {
        if (m.route == "BindService.Login") return ToBytes(R"({"code":200,"user":"test001"})");
        return std::nullopt;
    };
    server.Start();
    auto* go = engine::GameObject::Create("Example");
    auto* ex = go->AddComponent<GameServerExample>();
    EXPECT_EQ(ex->port, 34590);
    // Set before the first frame runs, so that the component connects to this server and not to
    // its default port.
    ex->port = server.port();
    ASSERT_TRUE(
        WaitFor([&] { return log.Contains("BindService.Login response: "); }, 10, [&] { Frames(1); }));
    EXPECT_TRUE(ex->connected());
    EXPECT_EQ(log.Count("status: CONNECTING"), 1);
    EXPECT_EQ(log.Count("status: CONNECTED"), 1);
    EXPECT_EQ(log.Count(R"(Connect response: {"code":200,"sys":{"heartbeat":0,"dict":{}}})"), 1);
    EXPECT_EQ(log.Count(R"(BindService.Login response: {"code":200,"user":"test001"})"), 1);
    ASSERT_TRUE(WaitFor([&] { return server.messages().size() == 2; }));
    auto msgs = server.messages();
    EXPECT_EQ(msgs[0].route, "BindService.Login");
    EXPECT_EQ(ToText(msgs[0].body), R"({"nickname": "test001"})");
    EXPECT_EQ(msgs[1].route, "RankingService.QueryRanking");
    // Type 1 is a notify, so the ranking query expects no response. Its result comes as the
    // onRankingList push below.
    EXPECT_EQ(msgs[1].type, 1);
    EXPECT_EQ(ToText(msgs[1].body), R"({"stageid": "stage_1"})");

    server.SendPackage(4, PushBody("onRankingList", ToBytes("[1,2]")));
    ASSERT_TRUE(
        WaitFor([&] { return log.Contains("onRankingList message: [1,2]"); }, 10, [&] { Frames(1); }));
    engine::Destroy(go);
    // The destruction takes effect in a frame. The server then sees the connection close, which
    // shows that the component released its client.
    Frames(1);
    ASSERT_TRUE(WaitFor([&] { return server.peerClosed(); }));
}

}  // namespace
