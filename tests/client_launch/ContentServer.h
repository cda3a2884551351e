// A content server on 127.0.0.1 for the boot tests: serves a folder (vornix-pack's
// server output) over HTTP with a LocalHttpServer, records every request target, counts the
// requests in flight, and can fail chosen paths (404, a connection closed mid-body, altered
// bytes, a gzip bomb, an endless body, or a body sent at one byte per second).
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "support/LocalHttpServer.h"

namespace testsupport {

class ContentServer {
public:
    enum class Failure { NotFound, CloseConnection, Corrupt, GzipBomb, Endless, Trickle };

    explicit ContentServer(std::filesystem::path root);
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // "http://127.0.0.1:<port>/"
    std::string url() const;
    int port() const { return m_http.port(); }
    void SetRoot(std::filesystem::path root);

    // The next `times` requests of `path` (no leading "/", no query) fail this way.
    void Fail(const std::string& path, Failure how, int times = 1);
    // Every request of `path` fails this way.
    void FailAlways(const std::string& path, Failure how) { Fail(path, how, 1 << 30); }
    void ClearFailures();
    // Every response waits this long first (0: none).
    void SetResponseDelay(std::chrono::milliseconds delay) { m_delayMs = int(delay.count()); }

    // Request targets ("/name?v=..." as sent), in arrival order.
    std::vector<std::string> requests() const;
    std::vector<std::string> requestsOf(const std::string& path) const;  // targets whose path is `path`
    std::set<std::string> requestedPackages() const;  // the paths of the ".assetbundle" requests
    int maxInFlight() const { return m_maxInFlight; }
    void ClearRequests();

private:
    void Handle(const httplib::Request& req, httplib::Response& res);

    mutable std::mutex m_mutex;
    std::filesystem::path m_root;
    std::vector<std::string> m_requests;
    std::map<std::string, std::pair<Failure, int>> m_failures;
    std::atomic<int> m_inFlight{0};
    std::atomic<int> m_maxInFlight{0};
    std::atomic<int> m_delayMs{0};
    LocalHttpServer m_http;  // last: stopped before the state its handler uses goes away
};

}  // namespace testsupport
