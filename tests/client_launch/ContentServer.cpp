/*
 * Serves the files below a root folder over HTTP, notes every request and spoils chosen answers on
 * demand. Each GET ends up in Handle, which runs on the HTTP server's threads while the test
 * changes the root, plans failures or reads the record from its own thread. One mutex guards those
 * three, and the load counters are atomic. Handle takes what it needs under the lock and does its
 * sleeping and file reading outside it, so requests can overlap.
 */
#include "ContentServer.h"

#include <zlib.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// 64 MiB of zeros, gzip-compressed (about 64 KiB on the wire).
const std::string& GzipBomb() {
    // Built at the first use and then kept; the language makes concurrent first calls wait for one
    // initialization.
    static const std::string bomb = [] {
        z_stream z{};
        // Window bits of 15 plus 16 ask zlib for a gzip wrapper instead of its own format.
        deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        std::string zeros(1 << 20, '\0'), out;
        char buf[1 << 16];
        for (int i = 0; i < 64; ++i) {
            z.next_in = reinterpret_cast<Bytef*>(zeros.data());
            z.avail_in = uInt(zeros.size());
            const int flush = i == 63 ? Z_FINISH : Z_NO_FLUSH;
            // A full output buffer means deflate may hold more, so it is called again until room
            // is left over. Only the 64th block finishes the stream, so all blocks form one gzip
            // member.
            do {
                z.next_out = reinterpret_cast<Bytef*>(buf);
                z.avail_out = sizeof buf;
                deflate(&z, flush);
                out.append(buf, sizeof buf - z.avail_out);
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        return out;
    }();
    return bomb;
}

// The path of a request target: no leading "/", no query.
std::string PathOf(const std::string& target) {
    // For "/a/b.bytes?v=1" the '?' is at index 10, so 9 characters from index 1 are taken:
    // "a/b.bytes". Percent escapes are not decoded.
    return target.substr(1, target.find('?') == std::string::npos ? std::string::npos : target.find('?') - 1);
}

}  // namespace

ContentServer::ContentServer(fs::path root) : m_root(std::move(root)) {
    // Registered before Start, so that no request can arrive without a handler.
    m_http.server.Get(R"(/(.*))",
                      [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    m_http.Start();
}

std::string ContentServer::url() const {
    return m_http.Url("/");
}

void ContentServer::SetRoot(fs::path root) {
    std::lock_guard lock(m_mutex);
    m_root = std::move(root);
}

void ContentServer::Fail(const std::string& path, Failure how, int times) {
    std::lock_guard lock(m_mutex);
    // The key has no leading slash. A new call replaces what was planned for the path, and a count
    // of 0 or less spoils nothing.
    m_failures[path] = {how, times};
}

void ContentServer::ClearFailures() {
    std::lock_guard lock(m_mutex);
    m_failures.clear();
}

std::vector<std::string> ContentServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::string> ContentServer::requestsOf(const std::string& path) const {
    std::vector<std::string> out;
    for (auto& r : requests())
        if (PathOf(r) == path) out.push_back(r);
    return out;
}

std::set<std::string> ContentServer::requestedPackages() const {
    std::set<std::string> out;
    for (auto& r : requests()) {
        std::string p = PathOf(r);
        // Matches anywhere in the path, so a name that continues after ".assetbundle" counts too;
        // repeated requests fall together in the set.
        if (p.find(".assetbundle") != std::string::npos) out.insert(p);
    }
    return out;
}

void ContentServer::ClearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    // Only the peak is reset. The current count belongs to handlers that may still be running and
    // will lower it themselves.
    m_maxInFlight = 0;
}

void ContentServer::Handle(const httplib::Request& req, httplib::Response& res) {
    int now = ++m_inFlight;
    // Raises the peak without a lock. A failed exchange reloads seen, so the loop ends once this
    // thread has stored its count or another has stored one at least as high.
    for (int seen = m_maxInFlight; now > seen && !m_maxInFlight.compare_exchange_weak(seen, now);) {
    }
    // Lowers the count on every return path. Bodies sent by a provider go out after Handle has
    // returned and are not counted.
    struct Leave {
        std::atomic<int>& n;
        ~Leave() { --n; }
    } leave{m_inFlight};

    // Sleeps after being counted and before locking, so delayed requests overlap and show in the
    // peak.
    if (int ms = m_delayMs; ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const std::string path = req.matches[1];
    std::optional<Failure> failure;
    fs::path root;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(req.target);
        root = m_root;
        auto it = m_failures.find(path);
        if (it != m_failures.end() && it->second.second > 0) {
            failure = it->second.first;
            // Each matching request uses up one planned failure, even if the file does not exist;
            // with times at 2, the third request is answered normally.
            if (--it->second.second == 0) m_failures.erase(it);
        }
    }
    fs::path file = root / path;
    if (path.empty() || path.find("..") != std::string::npos || !fs::is_regular_file(file) ||
        failure == Failure::NotFound) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string body = ss.str();
    if (failure == Failure::Corrupt) {
        // Flips bits in bytes 0, 97, 194 and so on. The length stays the same, so only a look at
        // the content reveals the damage; an empty body has no byte to flip and gets one instead.
        for (size_t i = 0; i < body.size(); i += 97) body[i] = char(body[i] ^ 0x5A);
        if (body.empty()) body = "x";
    }
    if (failure == Failure::GzipBomb) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(GzipBomb(), "application/octet-stream");
        return;
    }
    if (failure == Failure::Endless) {  // chunked, never ending
        res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
            static const std::string block(64 * 1024, 'x');
            // A failed write, as when the client has gone, returns false and ends the otherwise
            // endless body.
            return sink.write(block.data(), block.size());
        });
        return;
    }
    if (failure == Failure::Trickle) {  // one byte per second, until the client gives up
        // The provider runs after Handle has returned, so the body moves into shared ownership
        // that the lambda keeps alive.
        auto data = std::make_shared<std::string>(std::move(body));
        res.set_content_provider(data->size(), "application/octet-stream",
                                 [data](size_t offset, size_t, httplib::DataSink& sink) {
                                     std::this_thread::sleep_for(std::chrono::seconds(1));
                                     return sink.write(data->data() + offset, 1);
                                 });
        return;
    }
    if (failure == Failure::CloseConnection) {
        // Announce the whole body, send half of it, then drop the connection.
        auto data = std::make_shared<std::string>(std::move(body));
        res.set_content_provider(data->size(), "application/octet-stream",
                                 [data](size_t offset, size_t, httplib::DataSink& sink) {
                                     // With 10 bytes announced, the first call sends 5; the next
                                     // comes with offset 5 and returns false, which makes the
                                     // server give up the connection. A one-byte body is dropped
                                     // without sending any of it.
                                     if (offset == 0 && data->size() > 1) {
                                         sink.write(data->data(), data->size() / 2);
                                         return true;
                                     }
                                     return false;
                                 });
        return;
    }
    res.set_content(body, "application/octet-stream");
}

}  // namespace testsupport
