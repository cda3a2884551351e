// Translation against a local peer that checks the signature and answers like the service.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "support/EngineFixture.h"
#include "support/LocalHttpServer.h"
#include "util/WebClientUtils.h"

namespace {

using client::WebClientUtils;

// The client and the peer both use this pair, which lets the peer work out the expected signature
// by itself.
const std::string kAppId = "20240101000000001";
const std::string kSecret = "Sx4lZ7jPn2Jq1Ym0Jt3F";

// Returns lower-case hex, two digits per byte with the high half first, so byte 0xaf becomes "af"
// and the 16 byte digest gives 32 characters.
std::string Md5Hex(const std::string& s) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_Digest(s.data(), s.size(), md, &n, EVP_md5(), nullptr);
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) out += d[md[i] >> 4], out += d[md[i] & 15];
    return out;
}

class TranslateTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        peer.server.Get("/api/trans/vip/translate", [this](const httplib::Request& req,
                                                           httplib::Response& res) {
            // The handler runs on a server thread, so the recorded fields are guarded by the mutex
            // that the test body also takes before reading them.
            std::lock_guard lock(mutex);
            ++requests;
            // The raw query is kept beside the decoded parameters because only it shows the order
            // of the keys and everything that was sent.
            query = req.target.substr(req.target.find('?') + 1);
            q = req.get_param_value("q"), from = req.get_param_value("from"), to = req.get_param_value("to");
            std::string sign = req.get_param_value("sign"), salt = req.get_param_value("salt");
            // The salt must be made of digits before stoi reads it, and at most 99999.
            saltOk = !salt.empty() && salt.find_first_not_of("0123456789") == std::string::npos &&
                     std::stoi(salt) <= 99999;
            // The expected sign is the MD5 of app id, text, salt and secret joined in that order,
            // with the text in its decoded form.
            if (req.get_param_value("appid") != kAppId || sign != Md5Hex(kAppId + q + salt + kSecret)) {
                res.set_content(R"({"error_code":"54001","error_msg":"Invalid Sign"})", "application/json");
                return;
            }
            if (delaySeconds) std::this_thread::sleep_for(std::chrono::seconds(delaySeconds));
            // The default answer has two results, "first" and then the text in brackets, so a test
            // can tell that the last one was picked. The text is pasted into the JSON without
            // escaping, so test texts must hold no quotes or backslashes.
            res.set_content(answer.empty()
                                ? R"({"from":")" + from + R"(","to":")" + to +
                                      R"(","trans_result":[{"src":"x","dst":"first"},{"src":"y","dst":"[)" +
                                      q + R"(]"}]})"
                                : answer,
                            "application/json");
        });
        // The handler is registered before the start, and the port is read for the host only after
        // it.
        ASSERT_TRUE(peer.Start());
        WebClientUtils::appId = kAppId;
        WebClientUtils::secretKey = kSecret;
        WebClientUtils::host = "http://127.0.0.1:" + std::to_string(peer.port());
        WebClientUtils::timeoutSeconds = 10;
    }
    void TearDown() override {
        // The peer stops before the fields its handler uses go away. The client settings are
        // static and are cleared so that they do not carry over to other tests.
        peer.Stop();
        WebClientUtils::appId.clear();
        WebClientUtils::secretKey.clear();
        WebClientUtils::host.clear();
        EngineTest::TearDown();
    }
    testsupport::LocalHttpServer peer;
    std::mutex mutex;
    int requests = 0;
    // While answer is empty the handler builds its default reply; any other text is sent as it
    // stands, once the signature has matched.
    std::string query, q, from, to, answer;
    bool saltOk = false;
    int delaySeconds = 0;
};

TEST_F(TranslateTest, SignedRequestReturnsTheLastLinesTranslation) {
    EXPECT_EQ(WebClientUtils::BaiduTranslate("a & b = c 修", "auto", "auto"), "[a & b = c 修]");
    std::lock_guard lock(mutex);
    EXPECT_EQ(q, "a & b = c 修");  // reaches the peer unchanged; the sign is over the raw text
    EXPECT_EQ(from, "auto");
    // The target language was given as "auto", yet the peer must receive "en" for this text.
    EXPECT_EQ(to, "en");
    EXPECT_TRUE(saltOk);
    // Keys in order, the secret never sent.
    EXPECT_EQ(query.rfind("q=", 0), 0u);
    // find gives npos, the largest value, for a missing key. Each of the first four keys stands on
    // the left of a comparison once, so its absence fails there.
    EXPECT_LT(query.find("&from="), query.find("&to="));
    EXPECT_LT(query.find("&to="), query.find("&appid="));
    EXPECT_LT(query.find("&appid="), query.find("&salt="));
    EXPECT_LT(query.find("&salt="), query.find("&sign="));
    EXPECT_EQ(query.find(kSecret), std::string::npos);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(TranslateTest, ErrorAnswersGarbageAndFailuresGiveAnEmptyTextAndOneLine) {
    struct Case {
        const char* what;
        std::string answer;
        const char* line;
    };
    const Case cases[] = {
        {"service error code", R"({"error_code":"54003","error_msg":"Invalid Access Limit"})",
         "BaiduTranslate failed: the service answered error 54003 (Invalid Access Limit)"},
        {"garbage", "<html>busy</html>", "BaiduTranslate failed: the answer is not a JSON object"},
        {"no dst", R"({"trans_result":[{"src":"x"}]})", "BaiduTranslate failed: the answer has no dst"},
        {"no result", R"({"from":"en"})", "BaiduTranslate failed: the answer has no trans_result"},
    };
    // These requests are signed correctly, so the peer sends the prepared answer. Every bad answer
    // must give an empty string and its own line exactly once.
    for (const Case& c : cases) {
        answer = c.answer;
        log.Clear();
        EXPECT_EQ(WebClientUtils::BaiduTranslate("hello", "en", "zh"), "") << c.what;
        EXPECT_EQ(log.Count(c.line), 1) << c.what;
    }
    // A wrong secret: the peer refuses the signature.
    answer.clear();
    // Only the client's secret changes. The peer still signs with kSecret, so the two signatures
    // differ and it replies with error 54001.
    WebClientUtils::secretKey = "WrongSecretKey000000";
    log.Clear();
    EXPECT_EQ(WebClientUtils::BaiduTranslate("hello", "en", "zh"), "");
    EXPECT_EQ(log.Count("BaiduTranslate failed: the service answered error 54001 (Invalid Sign)"), 1);
    // The failure must not put the secret into the log.
    for (const auto& l : log.lines()) EXPECT_EQ(l.text.find("WrongSecretKey000000"), std::string::npos);
}

TEST_F(TranslateTest, ASlowServiceTimesOutAndNoServiceFailsAtOnce) {
    // The peer waits 3 s and the client only 1 s. Returning in under 3 s shows that the client
    // gave up by itself and did not wait for the answer.
    delaySeconds = 3;
    WebClientUtils::timeoutSeconds = 1;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WebClientUtils::BaiduTranslate("hello", "en", "zh"), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(log.Contains("BaiduTranslate failed: "));
    peer.Stop();
    log.Clear();
    EXPECT_EQ(WebClientUtils::BaiduTranslate("hello", "en", "zh"), "");  // connection refused
    EXPECT_EQ(log.errors().size(), 1u);
    // With no host set, the failure is reported as missing configuration, not as a connection
    // error.
    WebClientUtils::host.clear();
    log.Clear();
    EXPECT_EQ(WebClientUtils::BaiduTranslate("hello", "en", "zh"), "");
    EXPECT_TRUE(log.Contains("the translation service is not configured"));
}

}  // namespace
