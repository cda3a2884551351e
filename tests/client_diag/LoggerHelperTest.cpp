/*
 * Tests how log lines travel: from worker threads through a queue to the logger on the next frame,
 * from engine errors back into the logger with their stack trace, and from the report list to an
 * HTTP address. A small server in the process receives the reports, and frames stand in for
 * elapsed time. Posting runs in the background, so the tests call WaitForReport before they look
 * at results. The logger's report list and address are static and are reset after each test.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "core/Setting.h"
#include "diag/LoggerHelper.h"
#include "framework/Logger.h"
#include "support/EngineFixture.h"

using namespace client;

namespace {

class LoggerHelperTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        // Waiting comes first, because a failing post puts its lines back and would refill a list
        // cleared too early.
        framework::Logger::WaitForReport();
        Setting::REPORT_ERROR_URL.reset();
        framework::Logger::ClearReports();
        EngineTest::TearDown();
    }
};

// A report sink on 127.0.0.1 in the test process.
class ReportServer {
public:
    ReportServer() {
        m_server.Post("/report", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread while the test reads the lists, so both sides
            // take this lock. One request adds an entry to each list, which keeps their indexes
            // matching.
            std::lock_guard l(m_lock);
            bodies.push_back(req.body);
            versions.push_back(req.get_header_value("X-Client-Version"));
            res.set_content("ok", "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });  // bound: connections queue
    }
    ~ReportServer() {
        // Stopping makes the listening call return. The thread must then be joined, as destroying
        // a joinable std::thread ends the process.
        m_server.stop();
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/report"; }
    std::vector<std::string> bodies, versions;
    std::mutex m_lock;

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST_F(LoggerHelperTest, QueuedLinesReachTheLoggerOnTheNextFrameInOrder) {
    // The helper must exist before the frame runs, since it empties the queue.
    LoggerHelper::Instance();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                LoggerHelper::LogToMainThread(LOG_TYPE::LOG_ERR,
                                              "t" + std::to_string(t) + " " + std::to_string(i));
                LoggerHelper::LogToMainThread(LOG_TYPE::LOG, "plain " + std::to_string(t));
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_TRUE(log.errors().empty());  // nothing before the frame
    Frames(1);
    auto errors = log.errors();
    // Four threads with 50 error lines each make 200; the 200 plain lines queued between them
    // don't show up here.
    ASSERT_EQ(errors.size(), 200u);
    for (int t = 0; t < 4; ++t) {  // each thread's lines keep their order
        int next = 0;
        // Lines of different threads may mix, so each pass picks out one thread by its prefix and
        // expects its numbers from 0 to 49 without a gap.
        for (auto& e : errors) {
            if (e.rfind("t" + std::to_string(t) + " ", 0) == 0) {
                EXPECT_EQ(e, "t" + std::to_string(t) + " " + std::to_string(next++));
            }
        }
        EXPECT_EQ(next, 50);
    }
    EXPECT_FALSE(log.Contains("plain"));
    EXPECT_EQ(LoggerHelper::queuedCount(), 0u);

    // No frame follows this line, so Dispose itself has to empty the queue.
    LoggerHelper::LogToMainThread(LOG_TYPE::LOG_ERR, "left");
    LoggerHelper::Instance()->Dispose();
    EXPECT_EQ(LoggerHelper::queuedCount(), 0u);
}

TEST_F(LoggerHelperTest, EngineErrorsAreReissuedWithTheirStackTraceOnce) {
    LoggerHelper::Instance();
    // Drops whatever creating the helper logged, as the full list is compared below.
    log.Clear();
    engine::Debug::LogError("disk full", "at Save()\nat Main()");
    engine::Debug::LogException("bad cast");
    engine::Debug::Write(engine::LogType::Assert, "assert failed", "at Check()");
    engine::Debug::LogWarning("just a warning");
    engine::Debug::Log("plain line");
    framework::Logger::LogError("from the logger");  // went through the logger already
    std::vector<std::string> texts;
    for (auto& l : log.lines()) texts.push_back(l.text);
    // Errors, exceptions and asserts appear twice: as logged, then as message, space, newline and
    // trace, where the trace may be empty. The second copy isn't reissued again, which would go on
    // without end.
    EXPECT_EQ(texts, (std::vector<std::string>{"disk full", "disk full \nat Save()\nat Main()", "bad cast",
                                               "bad cast \n", "assert failed", "assert failed \nat Check()",
                                               "just a warning", "plain line", "from the logger"}));
}

TEST_F(LoggerHelperTest, TheReportTickPostsCollectedLinesEverySecond) {
    ReportServer sink;
    Setting::REPORT_ERROR_URL = sink.url();
    framework::Logger::SetClientVersion("1.2.3");
    LoggerHelper::Instance();
    framework::Logger::AddReportError("first");
    framework::Logger::AddReportError("second");
    Frames(59);  // 59/60 s: not yet
    // Waits before counting, so that a post sent too early would have finished and shown up as
    // missing lines.
    framework::Logger::WaitForReport();
    EXPECT_EQ(framework::Logger::pendingReportCount(), 2u);
    // 61 frames of 1/60 s take the clock past the full second.
    Frames(2);
    EXPECT_EQ(framework::Logger::WaitForReport(), 200);
    {
        std::lock_guard l(sink.m_lock);
        ASSERT_EQ(sink.bodies.size(), 1u);
        // Both lines go out in one body, joined by " | " and a newline.
        EXPECT_EQ(sink.bodies[0], "first | \nsecond");
        EXPECT_EQ(sink.versions[0], "1.2.3");
    }
    EXPECT_EQ(framework::Logger::pendingReportCount(), 0u);
    // Two more seconds pass with an empty list, and the sink must still hold a single body.
    Frames(120);  // nothing new: nothing posted
    framework::Logger::WaitForReport();
    std::lock_guard l(sink.m_lock);
    EXPECT_EQ(sink.bodies.size(), 1u);
}

TEST_F(LoggerHelperTest, ReportsWaitForAUsableAddress) {
    framework::Logger::AddReportError("kept");
    // Without an address the line stays in the list.
    framework::Logger::CheckReportError(std::nullopt);
    EXPECT_EQ(framework::Logger::pendingReportCount(), 1u);
    // Called twice on purpose: the refusal of the same address is logged once, and the line is
    // still kept.
    framework::Logger::CheckReportError(std::string("file:///etc/passwd"));
    framework::Logger::CheckReportError(std::string("file:///etc/passwd"));
    EXPECT_EQ(log.Count("Error reports need an http or https address, not: file:///etc/passwd"), 1);
    EXPECT_EQ(framework::Logger::pendingReportCount(), 1u);

    int port;
    {
        httplib::Server s;  // a port nobody listens on any more
        port = s.bind_to_any_port("127.0.0.1");
        // The loop below waits until the server runs. Stopping it earlier could leave the thread
        // listening and the join waiting for good.
        std::thread t([&] { s.listen_after_bind(); });
        while (!s.is_running()) std::this_thread::yield();
        s.stop();
        t.join();
    }
    framework::Logger::CheckReportError("http://127.0.0.1:" + std::to_string(port) + "/report");
    // -1 stands for no answer at all, where the test above got the HTTP status 200.
    EXPECT_EQ(framework::Logger::WaitForReport(), -1);
    EXPECT_EQ(framework::Logger::pendingReportCount(), 1u);  // back for the next tick
}

}  // namespace
