/*
 * Downloads through libcurl, either without blocking, on one shared multi handle, or with blocking
 * calls that use an easy handle of their own. Send checks the URL, configures an easy handle and
 * enters the request in the active table; curl's callbacks then fill its body, status line and
 * expected size. Pump, run from a PlayerLoop hook, advances the transfers, removes finished ones
 * and has Finish record the outcome. Nothing here locks the shared state, so the non-blocking
 * calls belong on one thread.
 */
#include "engine/web/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "engine/assets/AssetBundle.h"
#include "engine/core/PlayerLoop.h"

namespace engine {

// The table's shared_ptr keeps a request alive while curl holds pointers to its members, even if
// the caller has dropped its own.
struct WebMulti {
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<WebRequest>> active;
    bool hooked = false;

    static WebMulti& Get() {
        static auto* m = [] {
            // Runs once, before any easy handle is created. The blocking calls use Get just for
            // this.
            curl_global_init(CURL_GLOBAL_DEFAULT);
            auto* w = new WebMulti();
            w->multi = curl_multi_init();
            return w;
        }();
        return *m;
    }
    void Hook() {
        if (hooked) return;
        hooked = true;
        // Before anything of the frame runs, so Update sees the newest state.
        PlayerLoop::AddHook(LoopPhase::Input, -1000, [] { WebRequest::Pump(); });
        PlayerLoop::onReset().Add([] { WebRequest::AbortAll(); });
    }
    void Remove(CURL* easy) {
        // The handle must leave the multi before the erase, which may drop the last reference and
        // so run the destructor that cleans the handle up.
        curl_multi_remove_handle(multi, easy);
        active.erase(easy);
    }
};

namespace {

// The body as it is decoded; a body that grows past its cap ends the transfer.
size_t OnBody(char* data, size_t size, size_t n, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t len = size * n;
    // A maxBytes of 0 means no cap. With a cap of 100 and 90 bytes stored, a chunk of 20 is
    // refused whole, and the body stays at 90.
    if (sink->maxBytes && sink->body->size() + len > sink->maxBytes) {
        sink->overCap = true;
        return 0;  // CURLE_WRITE_ERROR
    }
    sink->body->insert(sink->body->end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + len);
    return len;
}

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
    std::string line(data, size * n);
    // Each response in a redirect chain brings its own status line; the later one overwrites the
    // earlier, so the final response's line remains.
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        *static_cast<std::string*>(user) = line;
    }
    return size * n;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t) {
    *static_cast<uint64_t*>(user) = dltotal > 0 ? uint64_t(dltotal) : 0;
    // Any other value would make curl abort the transfer.
    return 0;
}

std::string Lower(std::string s) {
    // The cast matters: passing a negative char to tolower is undefined.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The scheme of a well-formed URL, or empty.
std::string SchemeOf(const std::string& url) {
    CURLU* u = curl_url();
    std::string scheme;
    // Without flags curl assumes no default scheme, so "host/file" fails to parse and the result
    // is empty.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* s = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK && s) scheme = Lower(s);
        curl_free(s);
    }
    curl_url_cleanup(u);
    return scheme;
}

// Curl keeps the pointers to body, statusLine, expected and errbuf, so they must outlive the
// transfer. Send passes members of the request, BlockingGet its own locals.
void Configure(CURL* e, const std::string& url, BodySink* body, std::string* statusLine, uint64_t* expected,
               char* errbuf, long connectTimeout, long totalTimeout, const WebRequest::StallLimit& stall) {
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the list above: a URL given by the caller may name a local file, but a
    // server's redirect may not lead to one.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Vornix");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, body);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, statusLine);
    // Curl leaves the progress callback off by default; without this line the expected size would
    // stay 0.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, expected);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, totalTimeout);
    // A transfer that stalls (under the limit's rate for its time) fails instead of hanging.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, std::max(stall.bytesPerSecond, 1L));
    // Both limits are at least 1, because curl takes 0 as switching the stall check off.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(stall.seconds, 1L));
}

// The error text of a finished transfer, empty on success.
std::string ErrorOf(CURL* e, CURLcode code, const char* errbuf, const std::string& statusLine, const BodySink& sink,
                    long& status, WebRequest::Result& result) {
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    // Tested first, since curl itself would report only a generic write error here.
    if (code != CURLE_OK && sink.overCap) {
        result = WebRequest::Result::ConnectionError;
        return "the response is larger than the limit of " + std::to_string(sink.maxBytes) + " bytes";
    }
    if (code != CURLE_OK) {
        result = WebRequest::Result::ConnectionError;
        return errbuf && errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(code));
    }
    // Curl counts a transfer that delivers a 404 page as successful, so HTTP failures are told
    // apart by status. The body received with them is kept.
    if (status >= 400) {
        result = WebRequest::Result::ProtocolError;
        return statusLine.empty() ? "HTTP error " + std::to_string(status) : statusLine;
    }
    result = WebRequest::Result::Success;
    return {};
}

}  // namespace

// Requests must be owned by a shared_ptr, because Send and Abort call shared_from_this.
std::shared_ptr<WebRequest> WebRequest::Get(std::string url, Kind kind) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), kind));
}

WebRequest::~WebRequest() {
    // The handle lives as long as the request, not just the transfer. The active table's reference
    // ensures this does not run while the transfer is still in the multi handle.
    if (m_easy) curl_easy_cleanup(static_cast<CURL*>(m_easy));
}

void WebRequest::SetMaxBytes(uint64_t maxBytes) { m_sink.maxBytes = maxBytes; }

void WebRequest::SetStallLimit(StallLimit limit) { m_stall = limit; }

void WebRequest::SetTimeouts(long connectSeconds, long totalSeconds) {
    // Negative values become 0, which curl reads as its default connect timeout and, for the
    // total, as no limit.
    m_connectTimeout = std::max(connectSeconds, 0L);
    m_totalTimeout = std::max(totalSeconds, 0L);
}

bool WebRequest::Send() {
    // A request is sent once. Further calls start nothing and return true while it runs or after
    // success, false after a failure or abort.
    if (m_sent) return !m_done || m_result == Result::Success;
    m_sent = true;
    auto failNow = [&](const std::string& why) {
        m_done = true;
        m_result = Result::ConnectionError;
        m_error = why;
        return false;
    };
    std::string scheme = SchemeOf(m_url);
    if (scheme.empty()) return failNow("Malformed URL: " + m_url);
    if (scheme != "http" && scheme != "https" && scheme != "file") return failNow("Unsupported protocol: " + scheme);
    WebMulti& w = WebMulti::Get();
    w.Hook();
    CURL* e = curl_easy_init();
    if (!e) return failNow("Cannot create a request");
    // Stored before the next step that can fail, so the destructor frees the handle in that case
    // too.
    m_easy = e;
    m_sink.body = &m_body;
    Configure(e, m_url, &m_sink, &m_statusLine, &m_expected, m_errbuf, m_connectTimeout, m_totalTimeout, m_stall);
    if (curl_multi_add_handle(w.multi, e) != CURLM_OK) return failNow("Cannot start the request");
    w.active[e] = shared_from_this();
    // Start at once: connection set-up begins in this frame; completion is seen by Pump.
    int running = 0;
    // A transfer that already ends in this call still returns true here, since its result is read
    // only in Pump.
    curl_multi_perform(w.multi, &running);
    return true;
}

void WebRequest::Finish(int code) {
    CURL* e = static_cast<CURL*>(m_easy);
    m_error = ErrorOf(e, CURLcode(code), m_errbuf, m_statusLine, m_sink, m_status, m_result);
    m_done = true;
}

void WebRequest::Abort() {
    if (!m_sent || m_done) {
        // Marking an unsent request as sent and done makes a later Send return false. A finished
        // request keeps its result.
        m_sent = true;
        if (!m_done) m_done = true, m_result = Result::ConnectionError, m_error = "Request aborted";
        return;
    }
    WebMulti& w = WebMulti::Get();
    // Remove may drop the last other reference; without this one the object could be destroyed
    // before the lines below write to it.
    auto keep = shared_from_this();
    w.Remove(static_cast<CURL*>(m_easy));
    m_done = true;
    m_result = Result::ConnectionError;
    m_error = "Request aborted";
}

float WebRequest::downloadProgress() const {
    if (!m_sent) return 0.0f;
    if (m_done) return 1.0f;
    if (m_expected == 0) return 0.0f;
    // 300 of 1200 expected bytes give 0.25. The body is counted after decoding but the expected
    // size before it, so a compressed reply can pass 1 and is capped.
    return std::min(1.0f, float(double(m_body.size()) / double(m_expected)));
}

engine::AssetBundle* WebRequest::assetBundle() {
    if (!m_bundleOpened && m_done && m_result == Result::Success && m_kind == Kind::AssetBundle) {
        // Set before loading, so a failed load is not tried again. The body is moved into the
        // loader, which leaves it empty after the first successful call.
        m_bundleOpened = true;
        m_bundle = Ref<Object>(AssetBundle::LoadFromMemory(std::move(m_body), m_url));
        m_body.clear();
    }
    return m_bundle.As<engine::AssetBundle>();
}

size_t WebRequest::Pump() {
    WebMulti& w = WebMulti::Get();
    if (w.active.empty()) return 0;
    size_t finished = 0;
    int running = 0;
    curl_multi_perform(w.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(w.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* e = msg->easy_handle;
        // Copied out now, because msg is no longer valid once Remove takes the handle off the
        // multi.
        CURLcode code = msg->data.result;
        auto it = w.active.find(e);
        if (it == w.active.end()) continue;
        // Holds the request through Finish, after Remove has erased the table's reference.
        std::shared_ptr<WebRequest> r = it->second;
        w.Remove(e);
        r->Finish(code);
        ++finished;
    }
    return finished;
}

namespace {
bool g_skipNextWait = false;
}

void WebRequest::SkipNextWait() { g_skipNextWait = true; }

void WebRequest::PumpOrWait(int timeoutMs) {
    // Reads and clears the flag in one step, so a skip counts for this call only, even when
    // nothing is in flight.
    const bool skip = std::exchange(g_skipNextWait, false);
    if (InFlightCount() == 0) return;
    // Waits only if no request finished in this pump; otherwise the caller gets to handle the
    // result first.
    if (Pump() == 0 && !skip && InFlightCount() > 0) WaitForActivity(timeoutMs);
}

void WebRequest::WaitForActivity(int timeoutMs) {
    WebMulti& w = WebMulti::Get();
    if (w.active.empty()) return;
    int n = 0;
    // Returns early on network activity. Unlike curl_multi_wait, it also sleeps when curl has no
    // sockets to watch yet, which avoids a busy loop.
    curl_multi_poll(w.multi, nullptr, 0, std::max(timeoutMs, 0), &n);
}

size_t WebRequest::InFlightCount() { return WebMulti::Get().active.size(); }

void WebRequest::AbortAll() {
    WebMulti& w = WebMulti::Get();
    std::vector<std::shared_ptr<WebRequest>> all;
    // Collected first, because Abort erases from the active table and would invalidate this loop's
    // iterator.
    for (auto& [e, r] : w.active) all.push_back(r);
    for (auto& r : all) r->Abort();
}

std::string WebRequest::FileUrl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') out += char(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

WebRequest::BlockingResult WebRequest::BlockingGet(const std::string& url, long timeoutSeconds) {
    BlockingResult r;
    std::string scheme = SchemeOf(url);
    if (scheme != "http" && scheme != "https" && scheme != "file") {
        r.error = scheme.empty() ? "Malformed URL: " + url : "Unsupported protocol: " + scheme;
        return r;
    }
    WebMulti::Get();  // global initialisation
    CURL* e = curl_easy_init();
    if (!e) {
        r.error = "Cannot create a request";
        return r;
    }
    std::string statusLine;
    uint64_t expected = 0;
    char errbuf[CURL_ERROR_SIZE] = {};
    BodySink sink{&r.body};
    // Connecting may take at most 15 seconds of the total: a timeout of 60 gives 15, one of 10
    // gives 10.
    Configure(e, url, &sink, &statusLine, &expected, errbuf, std::min(timeoutSeconds, 15L), timeoutSeconds, {});
    CURLcode code = curl_easy_perform(e);
    Result result = Result::InProgress;
    r.error = ErrorOf(e, code, errbuf, statusLine, sink, r.status, result);
    r.ok = result == Result::Success;
    curl_easy_cleanup(e);
    return r;
}

// Returns the HTTP status of whatever reply arrives, including 404 or 500, and -1 if the request
// could not be made or the transfer failed. Redirects are not followed, so a 302 is returned as it
// is.
long WebRequest::BlockingPost(const std::string& url, const std::string& body, const std::vector<std::string>& headers,
                              long timeoutSeconds) {
    std::string scheme = SchemeOf(url);
    if (scheme != "http" && scheme != "https") return -1;
    WebMulti::Get();  // global initialisation
    CURL* e = curl_easy_init();
    if (!e) return -1;
    curl_slist* list = nullptr;
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, std::min(timeoutSeconds, 5L));
    curl_easy_setopt(e, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // Curl does not copy the body, which must therefore last until the transfer ends. The explicit
    // size on the next line lets it contain zero bytes.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    // Discards the reply, which curl would otherwise print to standard output. The plus turns the
    // lambda into the plain function pointer this variadic call needs.
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t n, void*) { return size * n; });
    long status = -1;
    if (curl_easy_perform(e) == CURLE_OK) curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    // The header list is only referenced by the handle, so it may be freed no earlier than here,
    // after the transfer.
    curl_slist_free_all(list);
    curl_easy_cleanup(e);
    return status;
}

}  // namespace engine
