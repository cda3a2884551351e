// Web requests: GET of http, https and file URLs on libcurl's multi interface. Requests in
// flight are advanced once per frame (at the start of the frame, before Update) without
// blocking it; a request is done when the transfer has finished or failed.
//
//   auto r = engine::WebRequest::Get(url);
//   r->Send();
//   ... each frame: r->isDone(), r->downloadProgress()
//   r->error() (empty on success), r->bytes(), r->text(), r->assetBundle()
//
// Main thread only. A blocking GET (BlockingGet) serves utilities outside the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class AssetBundle;

// Where a transfer writes its decoded body, and its cap (0: none).
struct BodySink {
    std::vector<uint8_t>* body = nullptr;
    uint64_t maxBytes = 0;
    bool overCap = false;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Kind { Bytes, AssetBundle };
    enum class Result { InProgress, Success, ConnectionError, ProtocolError };

    static std::shared_ptr<WebRequest> Get(std::string url, Kind kind = Kind::Bytes);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Starts the transfer. False, with the request done and error() set, when the URL is
    // malformed or its scheme is not http, https or file.
    bool Send();
    // Stops the transfer; the request is done with the error "Request aborted".
    void Abort();

    const std::string& url() const { return m_url; }
    Kind kind() const { return m_kind; }
    bool isSent() const { return m_sent; }
    bool isDone() const { return m_done; }
    Result result() const { return m_result; }
    // 0 before sending, the downloaded fraction while running (0 while the size is
    // unknown), 1 when done.
    float downloadProgress() const;
    uint64_t downloadedBytes() const { return uint64_t(m_body.size()); }
    long responseCode() const { return m_status; }
    // Empty on success; else the transport error or the HTTP status line ("HTTP/1.1 404 Not Found").
    const std::string& error() const { return m_error; }

    const std::vector<uint8_t>& bytes() const { return m_body; }
    std::string text() const { return std::string(m_body.begin(), m_body.end()); }
    // Takes the body out of the request (bytes() is empty afterwards).
    std::vector<uint8_t> TakeBytes() { return std::move(m_body); }
    // For the asset-bundle kind: the body opened as a package, on first call (none when
    // the request failed or the body is no package). The package belongs to the engine's
    // package registry, not to the request.
    engine::AssetBundle* assetBundle();

    // Timeouts in seconds (0: none). Defaults: connect 15 s, whole transfer none.
    void SetTimeouts(long connectSeconds, long totalSeconds);
    // The most bytes the decoded body may have (0: no cap); a larger body fails the request
    // with "the response is larger than the limit of N bytes".
    void SetMaxBytes(uint64_t maxBytes);
    // A transfer slower than `bytesPerSecond` for `seconds` fails. Default: 1 byte/s, 60 s.
    struct StallLimit {
        long bytesPerSecond = 1;
        long seconds = 60;
    };
    void SetStallLimit(StallLimit limit);

    // Advances every request in flight (called by the frame loop; safe to call more);
    // returns how many finished.
    static size_t Pump();
    // Between the frames of a loop that does not sleep (headless): advances the requests in
    // flight and, when none finished, waits up to timeoutMs for network activity, so the
    // frames neither outrun the network nor hold back a finished request.
    static void PumpOrWait(int timeoutMs);
    // Tells PumpOrWait not to wait before the next frame: finished requests are still to be
    // taken up, or queued ones to be started (a request queue that works one per frame).
    static void SkipNextWait();
    // Waits up to timeoutMs for network activity of requests in flight (tests and
    // headless loops that would otherwise spin); returns at once when none is in flight.
    static void WaitForActivity(int timeoutMs);
    static size_t InFlightCount();
    // Aborts every request in flight (world reset).
    static void AbortAll();

    // "file://" URL of an absolute path, with the characters URLs do not allow escaped.
    static std::string FileUrl(const std::string& absolutePath);

    struct BlockingResult {
        bool ok = false;
        long status = 0;
        std::vector<uint8_t> body;
        std::string error;
    };
    // A GET that blocks until done or `timeoutSeconds` passed.
    static BlockingResult BlockingGet(const std::string& url, long timeoutSeconds = 30);
    // A POST of `body` to an http(s) address (no redirects) that blocks until done; for
    // background threads (it logs nothing). `headers` are "Name: value" lines. Gives the HTTP
    // status, or -1 when there was no answer.
    static long BlockingPost(const std::string& url, const std::string& body,
                             const std::vector<std::string>& headers, long timeoutSeconds = 10);

private:
    WebRequest(std::string url, Kind kind) : m_url(std::move(url)), m_kind(kind) {}
    friend struct WebMulti;
    void Finish(int curlCode);

    std::string m_url;
    Kind m_kind;
    std::string m_localPath;  // the file a local request read
    void* m_easy = nullptr;   // CURL*
    bool m_sent = false, m_done = false;
    Result m_result = Result::InProgress;
    long m_status = 0;
    std::string m_error;
    std::string m_statusLine;
    std::vector<uint8_t> m_body;
    uint64_t m_expected = 0;
    long m_connectTimeout = 15, m_totalTimeout = 0;
    StallLimit m_stall;
    BodySink m_sink;
    bool m_bundleOpened = false;
    Ref<Object> m_bundle;
    char m_errbuf[256] = {};
};

}  // namespace engine
