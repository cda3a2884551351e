/*
 * Fetches http, https and file URLs, using libcurl, which is opened at run time when first needed.
 * Send either reads a plain local file at once or adds an easy handle to one shared multi handle;
 * WebMulti then keeps the request alive until Pump, hooked into the player loop, marks it done.
 * Callbacks fill the request's buffers while libcurl runs, and Finish turns the outcome into a
 * result and error text. BlockingGet and BlockingPost bypass the shared handle and hold up their
 * caller. The shared state has no locking, so the non-blocking calls belong on one thread.
 */
#include "engine/web/WebRequest.h"

// Plain functions, not the type-checking macros: they are called through the table below.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_map>

#include "engine/assets/AssetBundle.h"
#include "engine/core/FunctionTable.h"
#include "engine/core/PlayerLoop.h"

namespace engine {

namespace {

// libcurl, opened by the first request: the functions used, bound at run time.
// clang-format off
#define VORNIX_CURL_FUNCTIONS(X) \
    X(curl_global_init) \
    X(curl_multi_init) \
    X(curl_multi_add_handle) \
    X(curl_multi_remove_handle) \
    X(curl_multi_perform) \
    X(curl_multi_info_read) \
    X(curl_multi_poll) \
    X(curl_easy_init) \
    X(curl_easy_cleanup) \
    X(curl_easy_setopt) \
    X(curl_easy_getinfo) \
    X(curl_easy_perform) \
    X(curl_easy_strerror) \
    X(curl_slist_append) \
    X(curl_slist_free_all) \
    X(curl_url) \
    X(curl_url_set) \
    X(curl_url_get) \
    X(curl_url_cleanup) \
    X(curl_free)
// clang-format on

struct CurlApi {
// Each member takes its exact pointer type from the curl header, so a call through the table is
// checked like a direct one.
#define VORNIX_CURL_MEMBER(f) decltype(&::f) f = nullptr;
    VORNIX_CURL_FUNCTIONS(VORNIX_CURL_MEMBER)
#undef VORNIX_CURL_MEMBER
};

const CurlApi* g_curl = nullptr;  // set once the library is loaded

// Only called once LoadCurl succeeded (every caller holds a handle made through it).
const CurlApi& Api() {
    return *g_curl;
}

}  // namespace

// The shared transfer state. `active` and `local` hold the references that keep a request alive
// after its caller has let go of it, until Pump or an abort takes it out.
struct WebMulti {
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<WebRequest>> active;
    std::vector<std::shared_ptr<WebRequest>> local;  // file:// bodies read, finished by the next Pump
    bool hooked = false;

    static WebMulti& Get() {
        static auto* m = new WebMulti();
        return *m;
    }
    // Loads libcurl and starts the shared transfer handle, once; false, with `error` saying
    // what is missing, when the library cannot be loaded.
    static bool Start(std::string* error) {
        static const auto* table = FunctionTable<CurlApi>::Load(
            "libcurl.so.4", [](const SharedLibrary& lib, CurlApi& api, std::string* e) {
// One unresolved function fails the whole load, so a table in use has no null entries.
#define VORNIX_CURL_BIND(f) \
    if (!lib.Bind(api.f, #f, e)) return false;
                VORNIX_CURL_FUNCTIONS(VORNIX_CURL_BIND)
#undef VORNIX_CURL_BIND
                api.curl_global_init(CURL_GLOBAL_DEFAULT);
                Get().multi = api.curl_multi_init();
                if (!Get().multi) {
                    *e = "libcurl cannot start (curl_multi_init)";
                    return false;
                }
                // Published last, once the functions are bound and the multi handle exists,
                // because Api() dereferences it without a check.
                g_curl = &api;
                return true;
            });
        return table->Get(error) != nullptr;
    }
    void Hook() {
        // The loop callbacks are registered once, by the first request that needs pumping.
        if (hooked) return;
        hooked = true;
        // Before anything of the frame runs, so Update sees the newest state.
        PlayerLoop::AddHook(LoopPhase::Input, -1000, [] { WebRequest::Pump(); });
        PlayerLoop::onReset().Add([] { WebRequest::AbortAll(); });
    }
    void Remove(CURL* easy) {
        // The handle leaves libcurl first: erasing the map entry may release the last reference,
        // and the destructor then cleans up the handle.
        Api().curl_multi_remove_handle(multi, easy);
        active.erase(easy);
    }
};

namespace {

// The body as it is decoded; a body that grows past its cap ends the transfer.
size_t OnBody(char* data, size_t size, size_t n, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t len = size * n;
    // A cap of 0 means none. With a cap of 100 and 90 bytes held, a chunk of 20 is refused whole,
    // and the flag lets ErrorOf name the real cause.
    if (sink->maxBytes && sink->body->size() + len > sink->maxBytes) {
        sink->overCap = true;
        return 0;  // CURLE_WRITE_ERROR
    }
    sink->body->insert(sink->body->end(), reinterpret_cast<uint8_t*>(data),
                       reinterpret_cast<uint8_t*>(data) + len);
    return len;
}

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
    std::string line(data, size * n);
    // Each response of a redirect chain brings its own status line; a later one overwrites the
    // earlier, so the final one remains.
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        *static_cast<std::string*>(user) = line;
    }
    // A count other than the full length would make libcurl abort the transfer.
    return size * n;
}

// libcurl reports a total of 0 while the length is unknown, and downloadProgress reads 0 the same
// way. Returning 0 lets the transfer go on.
int OnProgress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t) {
    *static_cast<uint64_t*>(user) = dltotal > 0 ? uint64_t(dltotal) : 0;
    return 0;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The scheme of a well-formed URL, or empty.
std::string SchemeOf(const std::string& url) {
    // libcurl's own parser decides what is well formed. The scheme is lowered so that the callers'
    // comparisons ignore case.
    CURLU* u = Api().curl_url();
    std::string scheme;
    if (Api().curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* s = nullptr;
        if (Api().curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK && s) scheme = Lower(s);
        Api().curl_free(s);
    }
    Api().curl_url_cleanup(u);
    return scheme;
}

// The body of a plain local file URL ("file:///path" or "file://localhost/path", %-escapes
// decoded, no query or fragment) that names a readable regular file within `maxBytes` (0: no
// cap), read without libcurl; nothing for anything else, which goes through libcurl (and
// gets its errors).
std::optional<std::vector<uint8_t>> ReadLocalFile(const std::string& url, uint64_t maxBytes,
                                                  std::string* where = nullptr) {
    const std::string lower = Lower(url.substr(0, std::min<size_t>(url.size(), 17)));
    size_t at = lower.rfind("file://localhost/", 0) == 0 ? 16 : lower.rfind("file:///", 0) == 0 ? 7 : 0;
    if (!at || url.find_first_of("?#", at) != std::string::npos) return std::nullopt;
    std::string path;
    for (size_t i = at; i < url.size(); ++i) {
        const char c = url[i];
        if (c != '%') {
            path += c;
            continue;
        }
        // Two hex digits must follow the percent sign; "%2" at the end or "%zz" is left to
        // libcurl.
        if (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(url[i + 2])))
            return std::nullopt;
        const char hex[3] = {url[i + 1], url[i + 2], 0};
        // For example "%41" becomes 0x41, the letter A, and `i` then skips the two digits. A
        // decoded zero byte is refused because it would end the path early in system calls.
        const char d = char(std::strtol(hex, nullptr, 16));
        if (d == 0) return std::nullopt;
        path += d;
        i += 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || (maxBytes && size > maxBytes)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> body(static_cast<size_t>(size));
    // The read must deliver exactly the size asked for and then meet the end, so a file that
    // shrinks or grows meanwhile is not returned in part.
    if (!in || !in.read(reinterpret_cast<char*>(body.data()), std::streamsize(body.size())) ||
        in.peek() != std::char_traits<char>::eof())
        return std::nullopt;
    if (where) *where = path;
    return body;
}

// Applies the settings that both kinds of GET share. libcurl copies the URL but keeps the other
// pointers, so the sink, status line, counter and error buffer must outlive the transfer.
void Configure(CURL* e, const std::string& url, BodySink* body, std::string* statusLine, uint64_t* expected,
               char* errbuf, long connectTimeout, long totalTimeout, const WebRequest::StallLimit& stall) {
    Api().curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    Api().curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A file URL may be asked for directly but not reached by a redirect, so a server cannot point
    // the client at a local path.
    Api().curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Api().curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    Api().curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for timeouts, which do not suit a multi-threaded program.
    Api().curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    Api().curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    Api().curl_easy_setopt(e, CURLOPT_USERAGENT, "Vornix");
    Api().curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    Api().curl_easy_setopt(e, CURLOPT_WRITEDATA, body);
    Api().curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    Api().curl_easy_setopt(e, CURLOPT_HEADERDATA, statusLine);
    Api().curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    Api().curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    Api().curl_easy_setopt(e, CURLOPT_XFERINFODATA, expected);
    Api().curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
    // To libcurl a connect timeout of 0 means its default, and a total timeout of 0 means no
    // limit.
    Api().curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    Api().curl_easy_setopt(e, CURLOPT_TIMEOUT, totalTimeout);
    // A transfer that stalls (under the limit's rate for its time) fails instead of hanging.
    Api().curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, std::max(stall.bytesPerSecond, 1L));
    // Zero would switch the stall check off, hence the floor of 1 for both values.
    Api().curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(stall.seconds, 1L));
}

// The error text of a finished transfer, empty on success.
std::string ErrorOf(CURL* e, CURLcode code, const char* errbuf, const std::string& statusLine,
                    const BodySink& sink, long& status, WebRequest::Result& result) {
    Api().curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    // Tested first because libcurl itself would report only a write error when OnBody refuses
    // data.
    if (code != CURLE_OK && sink.overCap) {
        result = WebRequest::Result::ConnectionError;
        return "the response is larger than the limit of " + std::to_string(sink.maxBytes) + " bytes";
    }
    if (code != CURLE_OK) {
        result = WebRequest::Result::ConnectionError;
        return errbuf && errbuf[0] ? std::string(errbuf) : std::string(Api().curl_easy_strerror(code));
    }
    // libcurl counts a 404 as a completed transfer, so HTTP errors are told apart here by status;
    // the text is then the status line, such as "HTTP/1.1 404 Not Found".
    if (status >= 400) {
        result = WebRequest::Result::ProtocolError;
        return statusLine.empty() ? "HTTP error " + std::to_string(status) : statusLine;
    }
    result = WebRequest::Result::Success;
    return {};
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, Kind kind) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), kind));
}

WebRequest::~WebRequest() {
    if (m_easy) Api().curl_easy_cleanup(static_cast<CURL*>(m_easy));
}

// Set this before Send, which checks a local file against it at once.
void WebRequest::SetMaxBytes(uint64_t maxBytes) {
    m_sink.maxBytes = maxBytes;
}

void WebRequest::SetStallLimit(StallLimit limit) {
    m_stall = limit;
}

// Negative values become 0. Send hands both to libcurl, so a later change does not reach a
// transfer already started.
void WebRequest::SetTimeouts(long connectSeconds, long totalSeconds) {
    m_connectTimeout = std::max(connectSeconds, 0L);
    m_totalTimeout = std::max(totalSeconds, 0L);
}

bool WebRequest::Send() {
    // A second call starts nothing; it returns false only if the request has already failed or
    // been aborted.
    if (m_sent) return !m_done || m_result == Result::Success;
    m_sent = true;
    auto failNow = [&](const std::string& why) {
        m_done = true;
        m_result = Result::ConnectionError;
        m_error = why;
        return false;
    };
    WebMulti& w = WebMulti::Get();
    // A local file is read at once, without libcurl; like a transfer, it ends in Pump.
    if (auto body = ReadLocalFile(m_url, m_sink.maxBytes, &m_localPath)) {
        w.Hook();
        m_body = std::move(*body);
        m_expected = m_body.size();
        // Queued instead of marked done, so callers see the same sequence of states as for a
        // download.
        w.local.push_back(shared_from_this());
        return true;
    }
    if (std::string missing; !WebMulti::Start(&missing)) return failNow(missing);
    std::string scheme = SchemeOf(m_url);
    if (scheme.empty()) return failNow("Malformed URL: " + m_url);
    if (scheme != "http" && scheme != "https" && scheme != "file")
        return failNow("Unsupported protocol: " + scheme);
    w.Hook();
    CURL* e = Api().curl_easy_init();
    if (!e) return failNow("Cannot create a request");
    m_easy = e;
    m_sink.body = &m_body;
    Configure(e, m_url, &m_sink, &m_statusLine, &m_expected, m_errbuf, m_connectTimeout, m_totalTimeout,
              m_stall);
    if (Api().curl_multi_add_handle(w.multi, e) != CURLM_OK) return failNow("Cannot start the request");
    // This reference lets the caller drop its own while the transfer runs.
    w.active[e] = shared_from_this();
    // Start at once: connection set-up begins in this frame; completion is seen by Pump.
    int running = 0;
    Api().curl_multi_perform(w.multi, &running);
    return true;
}

void WebRequest::Finish(int code) {
    CURL* e = static_cast<CURL*>(m_easy);
    m_error = ErrorOf(e, CURLcode(code), m_errbuf, m_statusLine, m_sink, m_status, m_result);
    m_done = true;
}

void WebRequest::Abort() {
    // An unsent request is marked sent as well, so a later Send returns false instead of starting
    // it. One that is already done keeps its result.
    if (!m_sent || m_done) {
        m_sent = true;
        if (!m_done) m_done = true, m_result = Result::ConnectionError, m_error = "Request aborted";
        return;
    }
    WebMulti& w = WebMulti::Get();
    // Removal may drop the last other reference, and members are still written after it.
    auto keep = shared_from_this();
    if (m_easy)
        w.Remove(static_cast<CURL*>(m_easy));
    else
        std::erase(w.local, keep);
    m_done = true;
    m_result = Result::ConnectionError;
    m_error = "Request aborted";
}

float WebRequest::downloadProgress() const {
    if (!m_sent) return 0.0f;
    if (m_done) return 1.0f;
    if (m_expected == 0) return 0.0f;
    // The body is counted after decoding, so a compressed reply can pass its announced length: 400
    // bytes against 100 would give 4.0 without the cap.
    return std::min(1.0f, float(double(m_body.size()) / double(m_expected)));
}

engine::AssetBundle* WebRequest::assetBundle() {
    // Opens the bundle on the first call after success, and only once: a failed open is not
    // retried. The body is given up in the process and is empty afterwards.
    if (!m_bundleOpened && m_done && m_result == Result::Success && m_kind == Kind::AssetBundle) {
        m_bundleOpened = true;
        // A local package is opened from its file, which keeps its bytes out of memory.
        m_bundle = Ref<Object>(m_localPath.empty() ? AssetBundle::LoadFromMemory(std::move(m_body), m_url)
                                                   : AssetBundle::LoadFromFile(m_localPath));
        m_body.clear();
        m_body.shrink_to_fit();
    }
    return m_bundle.As<engine::AssetBundle>();
}

size_t WebRequest::Pump() {
    WebMulti& w = WebMulti::Get();
    size_t finished = 0;
    for (std::shared_ptr<WebRequest>& r : std::exchange(w.local, {})) {
        r->m_done = true;
        r->m_result = Result::Success;
        ++finished;
    }
    // This also keeps Api() from being reached when only local files were used and libcurl was
    // never loaded.
    if (w.active.empty()) return finished;
    int running = 0;
    Api().curl_multi_perform(w.multi, &running);
    int left = 0;
    while (CURLMsg* msg = Api().curl_multi_info_read(w.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // The message is no longer valid once the handle is removed, so handle and code are copied
        // out first.
        CURL* e = msg->easy_handle;
        CURLcode code = msg->data.result;
        auto it = w.active.find(e);
        if (it == w.active.end()) continue;
        // Keeps the request alive through Remove, so that Finish can still use it.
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

void WebRequest::SkipNextWait() {
    g_skipNextWait = true;
}

void WebRequest::PumpOrWait(int timeoutMs) {
    // The skip lasts for one call and is used up even when nothing is in flight.
    const bool skip = std::exchange(g_skipNextWait, false);
    if (InFlightCount() == 0) return;
    // Waits only if this pump finished nothing, so completed requests reach their users without
    // delay.
    if (Pump() == 0 && !skip && InFlightCount() > 0) WaitForActivity(timeoutMs);
}

void WebRequest::WaitForActivity(int timeoutMs) {
    WebMulti& w = WebMulti::Get();
    // The next Pump finishes a local body without network activity, so waiting would only hold it
    // back.
    if (w.active.empty() || !w.local.empty()) return;
    int n = 0;
    Api().curl_multi_poll(w.multi, nullptr, 0, std::max(timeoutMs, 0), &n);
}

size_t WebRequest::InFlightCount() {
    return WebMulti::Get().active.size() + WebMulti::Get().local.size();
}

void WebRequest::AbortAll() {
    WebMulti& w = WebMulti::Get();
    // A copy, because Abort removes entries from both containers.
    std::vector<std::shared_ptr<WebRequest>> all;
    for (auto& [e, r] : w.active) all.push_back(r);
    all.insert(all.end(), w.local.begin(), w.local.end());
    for (auto& r : all) r->Abort();
}

std::string WebRequest::FileUrl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // Unsigned, so that bytes above 127 index the hex table correctly. A space, 0x20, becomes
    // "%20"; `?` and `#` are escaped too, which lets ReadLocalFile turn the URL back into the
    // path. The path should start with a slash, or its first part would stand where a host
    // belongs.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            out += char(c);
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
    if (auto body = ReadLocalFile(url, 0)) {
        r.body = std::move(*body);
        r.ok = true;
        return r;
    }
    if (!WebMulti::Start(&r.error)) return r;
    std::string scheme = SchemeOf(url);
    if (scheme != "http" && scheme != "https" && scheme != "file") {
        r.error = scheme.empty() ? "Malformed URL: " + url : "Unsupported protocol: " + scheme;
        return r;
    }
    CURL* e = Api().curl_easy_init();
    if (!e) {
        r.error = "Cannot create a request";
        return r;
    }
    std::string statusLine;
    uint64_t expected = 0;
    char errbuf[CURL_ERROR_SIZE] = {};
    BodySink sink{&r.body};
    // Connecting gets at most 15 seconds: a timeout of 60 gives 15, one of 10 gives 10.
    Configure(e, url, &sink, &statusLine, &expected, errbuf, std::min(timeoutSeconds, 15L), timeoutSeconds,
              {});
    // Runs on its own handle, so Pump, InFlightCount and AbortAll do not see this transfer.
    CURLcode code = Api().curl_easy_perform(e);
    Result result = Result::InProgress;
    r.error = ErrorOf(e, code, errbuf, statusLine, sink, r.status, result);
    r.ok = result == Result::Success;
    Api().curl_easy_cleanup(e);
    return r;
}

// Returns the HTTP status, error statuses such as 500 included. A result of -1 means the library
// is missing, the scheme is not http or https, or the transfer failed.
long WebRequest::BlockingPost(const std::string& url, const std::string& body,
                              const std::vector<std::string>& headers, long timeoutSeconds) {
    if (!WebMulti::Start(nullptr)) return -1;
    std::string scheme = SchemeOf(url);
    if (scheme != "http" && scheme != "https") return -1;
    CURL* e = Api().curl_easy_init();
    if (!e) return -1;
    curl_slist* list = nullptr;
    // libcurl copies each header string, but the list itself must last until the transfer has
    // ended.
    for (const std::string& h : headers) list = Api().curl_slist_append(list, h.c_str());
    Api().curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    Api().curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    Api().curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    Api().curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    Api().curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, std::min(timeoutSeconds, 5L));
    Api().curl_easy_setopt(e, CURLOPT_TIMEOUT, timeoutSeconds);
    Api().curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
    Api().curl_easy_setopt(e, CURLOPT_POST, 1L);
    // libcurl does not copy the body; it stays valid because the call blocks. The explicit size
    // lets it contain zero bytes.
    Api().curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
    Api().curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    // Accepts and drops the response, which libcurl would otherwise write to standard output.
    Api().curl_easy_setopt(
        e, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t n, void*) { return size * n; });
    long status = -1;
    if (Api().curl_easy_perform(e) == CURLE_OK) Api().curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    Api().curl_slist_free_all(list);
    Api().curl_easy_cleanup(e);
    return status;
}

}  // namespace engine
