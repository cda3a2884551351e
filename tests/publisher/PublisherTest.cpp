/*
 * Drives the scripted Simulator and the Analytics sender through their static interfaces, on a
 * fresh engine world with a temporary folder. Simulator callbacks run only as the test steps
 * frames, so delays are measured in simulated time. Analytics events go to a JSON-lines file and,
 * in the background, to an HTTP endpoint, so the test must flush before looking at what arrived.
 * As both keep static state, the fixture resets them after each test.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/PlayerLoop.h"
#include "publisher/Analytics.h"
#include "publisher/Simulator.h"
#include "support/EngineFixture.h"

using publisher::Analytics;
using publisher::Simulator;

namespace {

class PublisherTest : public testsupport::EngineTest {
protected:
    // The reset comes before the base teardown, and the temporary folder, a fixture member, is
    // removed later still, so Analytics has let go of its file path by then.
    void TearDown() override {
        Simulator::Reset();
        Analytics::Configure({});
        EngineTest::TearDown();
    }
    std::vector<nlohmann::json> Events() const {
        std::vector<nlohmann::json> out;
        // If the file doesn't exist the loop doesn't run and the result is empty. A line that is
        // not valid JSON throws and fails the test.
        std::ifstream in(temp / "data/publisher/analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

TEST_F(PublisherTest, ScriptEntriesAnswerCallsInOrderAndTheLastOneRepeats) {
    auto path = temp / "sim.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadScript reads it.
    std::ofstream(path)
        << R"({"delay": 0.5, "init": [{"ok": false}, {"ok": true, "delay": 0}], "adShow": {"outcome": "skipped"}})";
    ASSERT_TRUE(Simulator::LoadScript(path.string()));
    EXPECT_EQ(Simulator::Next("init")["ok"], false);
    EXPECT_EQ(Simulator::Next("init")["ok"], true);
    EXPECT_EQ(Simulator::Next("init")["ok"], true);
    EXPECT_EQ(Simulator::CallCount("init"), 3);
    EXPECT_EQ(Simulator::Next("adShow")["outcome"], "skipped");
    EXPECT_EQ(Simulator::Next("adShow")["outcome"], "skipped");
    EXPECT_TRUE(Simulator::Next("adLoad").empty());
    // Entry 0 has no delay of its own and takes the script-wide 0.5; entry 1 overrides it with an
    // explicit 0.
    EXPECT_EQ(Simulator::DelayOf(Simulator::Entry("init", 0)), 0.5);
    EXPECT_EQ(Simulator::DelayOf(Simulator::Entry("init", 1)), 0.0);

    // A file that is no JSON object: one error line, every call succeeds.
    std::ofstream(path) << "[1, 2";
    EXPECT_FALSE(Simulator::LoadScript(path.string()));
    EXPECT_FALSE(Simulator::LoadScript((temp / "missing.json").string()));
    EXPECT_EQ(log.errors().size(), 2u);
    // The entries loaded before are gone too: a failed load leaves no old answers behind.
    EXPECT_TRUE(Simulator::Next("init").empty());
}

TEST_F(PublisherTest, ResultsArriveOnALaterFrameAfterTheirDelay) {
    std::vector<std::string> got;
    // A callback queued from inside a callback waits for the next frame, even with no delay, so a
    // chain can't run to its end within one frame.
    Simulator::After(0, [&] {
        got.push_back("now");
        Simulator::After(0, [&] { got.push_back("chained"); });
    });
    Simulator::After(0.5, [&] { got.push_back("later"); });
    EXPECT_TRUE(got.empty());  // never inside the call
    Frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"now"}));
    Frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"now", "chained"}));
    // With the two frames above this makes 30 frames of 1/60 s, the 0.5 s that "later" asked for.
    Frames(28);
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(Simulator::PendingCount(), 0u);
    Simulator::After(1, [&] { got.push_back("dropped"); });
    // Resetting the world drops waiting callbacks. This one holds a reference to the local `got`,
    // so it must not run after the test returns.
    engine::PlayerLoop::ResetWorld();
    EXPECT_EQ(Simulator::PendingCount(), 0u);
}

// The endpoint: a loopback server takes the events; one that is down costs the game nothing.
TEST_F(PublisherTest, AnalyticsArePostedInTheBackgroundAndKeptWhenTheEndpointIsDown) {
    httplib::Server server;
    std::mutex lock;
    std::vector<std::string> bodies;
    server.Post("/events", [&](const httplib::Request& req, httplib::Response& res) {
        // The handler runs on the server's threads. The test reads `bodies` without the lock only
        // after the server thread has been joined.
        std::lock_guard l(lock);
        bodies.push_back(req.body);
        res.set_content("ok", "text/plain");
    });
    // Binding before the thread starts makes the port known in time for the endpoint address.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    auto file = (temp / "data/publisher/analytics.jsonl").string();
    Analytics::Configure(file, "http://127.0.0.1:" + std::to_string(port) + "/events");
    Analytics::Send("one", R"({"n": 1})");
    Analytics::Send("two", R"({"n": 2})");
    EXPECT_TRUE(Analytics::Flush(20));
    server.stop();
    t.join();
    // The events may come in one request or in two, so the bodies are joined before searching.
    std::string all;
    for (const auto& b : bodies) all += b;
    EXPECT_NE(all.find(R"("event":"one")"), std::string::npos) << all;
    EXPECT_NE(all.find(R"("event":"two")"), std::string::npos) << all;

    // Nobody listens on the port now: three tries, then the batch is dropped; the file keeps it.
    Analytics::Configure(file, "http://127.0.0.1:" + std::to_string(port) + "/events");
    auto before = std::chrono::steady_clock::now();
    Analytics::Send("three", "{}");
    // Send must return without waiting for the dead endpoint.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    // Flush succeeds although nothing was delivered: a dropped batch counts as finished.
    EXPECT_TRUE(Analytics::Flush(30));
    EXPECT_EQ(Analytics::droppedBatches(), 1);
    auto events = Events();
    // The file still holds the first two events, since configuring the same path again appends to
    // it.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2]["event"], "three");

    Analytics::Configure(file, "ftp://example.invalid/");
    // The log covers the whole test, so the batch dropped earlier must not have logged an error;
    // only the unsupported scheme does.
    EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
