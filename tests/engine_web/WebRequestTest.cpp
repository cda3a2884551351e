/*
 * Runs WebRequest against an HTTP server that lives in the test process and against files in the
 * fixture's temporary directory. A request is made with Get, started with Send and advanced by
 * frames or pumps; Finish is the usual loop for that, and body, status and error are read once the
 * request reports done. The handlers serve two bodies held by the fixture, so those must be filled
 * before the request that reads them is sent. Other tests check requests that end without frames:
 * rejected URLs, aborts, a world reset and the blocking call.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/PackageFormat.h"
#include "engine/platform/FileUtil.h"
#include "engine/web/WebRequest.h"
#include "support/EngineFixture.h"
#include "support/LocalHttpServer.h"

using namespace engine;

namespace {

class WebTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // 300000 bytes cannot arrive in one network packet, so this body exercises a response that
        // is put together from several pieces.
        big.assign(300000, 'z');
        http.server.Get("/hello", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("hello world", "text/plain");
        });
        http.server.Get("/big", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(big, "application/octet-stream");
        });
        // The handler reads the member when the request arrives, not when the route is registered.
        // A test can therefore build the package after the server has started, as long as it does
        // so before Send.
        http.server.Get("/package", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(package.begin(), package.end()), "application/octet-stream");
        });
        // The delay has to stay above the 1000 ms bound in the PumpOrWait test: a wait that ended
        // only with this answer would then break the bound.
        http.server.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            r.set_content("late", "text/plain");
        });
        http.server.Get("/redirect",
                        [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/hello"); });
        // A fatal failure here makes gtest skip the test body, so no test runs against a server
        // that did not start. TearDown is still called.
        ASSERT_TRUE(http.Start());
    }
    void TearDown() override {
        // The handlers reach the bodies through this. Members are destroyed in reverse order,
        // package and big before http, so the server is stopped here while both still exist.
        http.Stop();
        EngineTest::TearDown();
    }
    std::string Url(const std::string& path) const { return http.Url(path); }
    // Runs frames until the request is done; false after a generous limit.
    bool Finish(WebRequest& r) {
        // The steady clock keeps the limit right even if the system time is changed during a run.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!r.isDone() && std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            WebRequest::WaitForActivity(5);
        }
        // Asks again instead of returning true or false from the loop, so a request that finishes
        // in the last round before the deadline still counts as done.
        return r.isDone();
    }

    testsupport::LocalHttpServer http;
    std::string big;
    Bytes package;
};

TEST_F(WebTest, GetReturnsTheBodyAndProgressGoesFromZeroToOne) {
    auto r = WebRequest::Get(Url("/hello"));
    EXPECT_FLOAT_EQ(r->downloadProgress(), 0.0f);
    ASSERT_TRUE(r->Send());
    EXPECT_FALSE(r->isDone());  // never finishes inside Send: the frame advances it
    ASSERT_TRUE(Finish(*r));
    EXPECT_EQ(r->result(), WebRequest::Result::Success);
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->text(), "hello world");
    EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);

    auto b = WebRequest::Get(Url("/big"));
    b->Send();
    ASSERT_TRUE(Finish(*b));
    EXPECT_EQ(b->bytes().size(), big.size());

    // The answer to /redirect has no body of its own. Getting the text of /hello shows that the
    // redirect was followed and that its host-less target was resolved against the server's
    // address.
    auto redirected = WebRequest::Get(Url("/redirect"));
    redirected->Send();
    ASSERT_TRUE(Finish(*redirected));
    EXPECT_EQ(redirected->text(), "hello world");
}

TEST_F(WebTest, ErrorsAreReportedAsText) {
    auto missing = WebRequest::Get(Url("/nothing"));
    missing->Send();
    ASSERT_TRUE(Finish(*missing));
    EXPECT_EQ(missing->result(), WebRequest::Result::ProtocolError);
    EXPECT_EQ(missing->responseCode(), 404);
    // rfind with position 0 can match only at the start, so this is a prefix test: 0 on a match,
    // npos otherwise. The rest of the status line is left open.
    EXPECT_EQ(missing->error().rfind("HTTP/1.1 404", 0), 0u) << missing->error();

    // A port nobody listens on: bound once, then closed.
    int closedPort = 0;
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero initialisation leaves the port at 0, which asks the kernel for a free one;
        // getsockname then tells which it chose. As listen is not called, a later connection to
        // that port is refused.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        closedPort = ntohs(a.sin_port);
        ::close(fd);
    }
    auto refused = WebRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/x");
    refused->Send();
    ASSERT_TRUE(Finish(*refused));
    // No HTTP answer came back at all, which is what separates this result from the ProtocolError
    // of the 404 above.
    EXPECT_EQ(refused->result(), WebRequest::Result::ConnectionError);
    EXPECT_FALSE(refused->error().empty());

    // These URLs fail inside Send. It returns false and the request is already done with an error
    // text, so no frames are run here.
    for (const char* bad : {"ftp://127.0.0.1/x", "gopher://x", "not a url at all"}) {
        auto r = WebRequest::Get(bad);
        EXPECT_FALSE(r->Send()) << bad;
        EXPECT_TRUE(r->isDone());
        EXPECT_FALSE(r->error().empty());
    }
}

TEST_F(WebTest, FileUrlsAndPackagesAndBlockingGet) {
    // The space must survive the way into the URL and back to a path, or the file would not be
    // found.
    std::string path = (temp / "dir with space/file.bytes").string();
    ASSERT_TRUE(files::WriteText(path, "local"));
    auto f = WebRequest::Get(WebRequest::FileUrl(path));
    f->Send();
    ASSERT_TRUE(Finish(*f));
    EXPECT_EQ(f->text(), "local");
    auto gone = WebRequest::Get(WebRequest::FileUrl((temp / "gone.bytes").string()));
    gone->Send();
    ASSERT_TRUE(Finish(*gone));
    EXPECT_FALSE(gone->error().empty());

    package::PackageWriter w("net.assetbundle");
    // Fills the body that the /package route serves; this has to happen before the request below
    // is sent.
    w.Add("Assets/AssetsPackage/n.txt", "TextAsset", Bytes{'n'});
    package = *w.Build();
    auto p = WebRequest::Get(Url("/package"), WebRequest::Kind::AssetBundle);
    p->Send();
    ASSERT_TRUE(Finish(*p));
    AssetBundle* b = p->assetBundle();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bundleName(), "net.assetbundle");
    // A second call hands back the same bundle object instead of loading the bytes again.
    EXPECT_EQ(p->assetBundle(), b);

    auto blocking = WebRequest::BlockingGet(Url("/hello"), 10);
    EXPECT_TRUE(blocking.ok);
    EXPECT_EQ(std::string(blocking.body.begin(), blocking.body.end()), "hello world");
    // A 404 is a complete answer, yet ok is false; status is what tells the caller which answer it
    // was.
    auto blocked404 = WebRequest::BlockingGet(Url("/nothing"), 10);
    EXPECT_FALSE(blocked404.ok);
    EXPECT_EQ(blocked404.status, 404);
}

// Local files are read without libcurl, yet end like transfers: in a later Pump, counted in
// flight until then; what is not a plain readable file within the cap still gets libcurl's
// answer.
TEST_F(WebTest, LocalFilesEndLikeTransfers) {
    // A bare percent sign would start an escape in a URL, and "%1." is not a valid one, so the
    // name works only if FileUrl escapes it.
    const std::string path = (temp / "a dir/f%1.bytes").string();
    ASSERT_TRUE(files::WriteText(path, "0123456789"));
    const std::string escaped = WebRequest::FileUrl(path);
    struct Case {
        std::string url;
        uint64_t cap;
        bool ok;
        std::string textOrError;
    } cases[] = {
        {escaped, 0, true, "0123456789"},
        {"file://localhost" + escaped.substr(7), 10, true, "0123456789"},
        {"FILE://" + escaped.substr(7), 0, true, "0123456789"},
        {escaped, 4, false, "the response is larger than the limit of 4 bytes"},
        {WebRequest::FileUrl((temp / "gone").string()), 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = WebRequest::Get(c.url);
        r->SetMaxBytes(c.cap);
        r->Send();
        ASSERT_TRUE(Finish(*r));
        EXPECT_EQ(r->result() == WebRequest::Result::Success, c.ok) << r->error();
        if (c.ok)
            EXPECT_EQ(r->text(), c.textOrError);
        else if (!c.textOrError.empty())
            EXPECT_EQ(r->error(), c.textOrError);
        else
            EXPECT_FALSE(r->error().empty());
    }
    // No frame runs between Send and Abort, so the request is seen while still in flight; Abort
    // then takes it out of the count at once.
    auto pending = WebRequest::Get(escaped);
    EXPECT_TRUE(pending->Send());
    EXPECT_FALSE(pending->isDone());
    EXPECT_EQ(WebRequest::InFlightCount(), 1u);
    pending->Abort();
    EXPECT_EQ(pending->error(), "Request aborted");
    EXPECT_EQ(WebRequest::InFlightCount(), 0u);
    auto blocking = WebRequest::BlockingGet(escaped, 5);
    EXPECT_TRUE(blocking.ok);
    EXPECT_EQ(std::string(blocking.body.begin(), blocking.body.end()), "0123456789");
}

TEST_F(WebTest, AbortAndWorldResetStopRequestsInFlight) {
    auto r = WebRequest::Get(Url("/big"));
    r->Send();
    r->Abort();
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->error(), "Request aborted");
    auto s = WebRequest::Get(Url("/big"));
    s->Send();
    // The count is 1 and not 2 because the aborted request has already left it.
    EXPECT_EQ(WebRequest::InFlightCount(), 1u);
    PlayerLoop::ResetWorld();
    EXPECT_EQ(WebRequest::InFlightCount(), 0u);
    // The test's handle outlives the reset and must still answer, reporting done so that a loop
    // waiting on it ends.
    EXPECT_TRUE(s->isDone());
}

TEST_F(WebTest, PumpOrWaitWaitsOnlyWhenNothingFinishedOrIsPending) {
    using clock = std::chrono::steady_clock;
    auto slow = WebRequest::Get(Url("/slow"));
    slow->Send();
    auto fast = WebRequest::Get(Url("/hello"));
    fast->Send();
    // A request that finishes ends the wait at once; the slow one is still in flight.
    auto t0 = clock::now();
    while (!fast->isDone()) WebRequest::PumpOrWait(5000);
    // 1000 ms lies below both the 1500 ms of the slow route and the 5000 passed in, so staying
    // under it shows that the wait ended with the fast answer.
    EXPECT_LT(clock::now() - t0, std::chrono::milliseconds(1000));
    EXPECT_FALSE(slow->isDone());
    // Work still pending on the game's side: no wait either, though nothing arrives.
    WebRequest::SkipNextWait();
    // The clock restarts so that the bound covers this single call and not the time already spent
    // on the fast request.
    t0 = clock::now();
    WebRequest::PumpOrWait(5000);
    EXPECT_LT(clock::now() - t0, std::chrono::milliseconds(1000));
    EXPECT_FALSE(slow->isDone());
    // Otherwise it waits for the network, here until the slow answer arrives.
    while (!slow->isDone()) WebRequest::PumpOrWait(5000);
    EXPECT_EQ(slow->text(), "late");
}

}  // namespace
