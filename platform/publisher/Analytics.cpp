/*
 * Records events as JSON lines in a file and uploads them from one background thread. Configure
 * sets the targets and starts the thread when there is an endpoint; Send appends to the file on
 * the caller's thread, then queues the line; Work drains the queue into a batch and posts it
 * without holding the lock. Flush waits on the condition variable that also wakes the worker,
 * hence notify_all throughout.
 */
#include "publisher/Analytics.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/web/WebRequest.h"

namespace publisher {
namespace {

struct State {
    std::string file, endpoint;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::string> queue;  // lines not yet posted
    bool busy = false;              // the worker holds a batch
    std::thread worker;
    std::atomic<int> posted{0}, dropped{0};
};

State& AnalyticsQueue() {
    static auto* s = new State();  // never destroyed: the worker may outlive main
    return *s;
}

bool Post(const std::string& url, const std::string& body) {
    long status = engine::WebRequest::BlockingPost(url, body, {"Content-Type: application/x-ndjson"});
    return status >= 200 && status < 300;
}

// The uploader: takes what is queued as one batch, posts it with bounded retries.
void Work() {
    State& s = AnalyticsQueue();
    for (;;) {
        std::string url, body;
        {
            std::unique_lock l(s.lock);
            // Cleared only after the finished batch has been counted, so a Flush that waited for
            // it sees the updated counters.
            s.busy = false;
            s.wake.notify_all();
            s.wake.wait(l, [&] { return !s.queue.empty() && !s.endpoint.empty(); });
            url = s.endpoint;
            while (!s.queue.empty()) {
                body += s.queue.front();
                body += '\n';
                s.queue.pop_front();
            }
            // Set under the same lock that emptied the queue; otherwise Flush could see an empty
            // queue while the batch is still unsent.
            s.busy = true;
        }
        bool ok = false;
        for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
            if (attempt) std::this_thread::sleep_for(std::chrono::seconds(attempt));
            ok = Post(url, body);
        }
        (ok ? s.posted : s.dropped)++;
        if (!ok)
            engine::Debug::LogWarning("Analytics: " + url + " does not take events; they stay in " + s.file);
    }
}

}  // namespace

void Analytics::Configure(const std::string& file, const std::string& endpoint) {
    State& s = AnalyticsQueue();
    std::string url = endpoint;
    if (!url.empty() && url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        engine::Debug::LogError(
            "Analytics: the endpoint must be an http(s) address; events are kept in the file only");
        url.clear();
    }
    // With an error code a folder that cannot be made does not throw here; Send logs an error when
    // it cannot append.
    std::error_code ec;
    if (!file.empty()) std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    std::lock_guard l(s.lock);
    s.file = file;
    s.endpoint = url;
    s.posted = 0;
    s.dropped = 0;
    // The thread is never joined, so it stays joinable and later calls reuse it instead of
    // starting a second one.
    if (!url.empty() && !s.worker.joinable()) s.worker = std::thread(Work);
    s.wake.notify_all();
}

const std::string& Analytics::file() {
    return AnalyticsQueue().file;
}

void Analytics::Send(const std::string& label, const std::string& paramsJson) {
    State& s = AnalyticsQueue();
    nlohmann::ordered_json line;
    line["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    line["event"] = label;
    // Parsing without exceptions yields a discarded value on bad input: {"level":3} is stored as
    // an object, while the text level 3 is stored as a string.
    auto params = nlohmann::ordered_json::parse(paramsJson, nullptr, false);
    line["params"] = params.is_discarded() ? nlohmann::ordered_json(paramsJson) : params;
    // No indentation keeps an event on one line, and invalid UTF-8 is replaced instead of
    // throwing.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!s.file.empty()) {
        std::ofstream out(s.file, std::ios::binary | std::ios::app);
        if (!(out << text << '\n')) engine::Debug::LogError("Analytics: cannot append to " + s.file);
    }
    std::lock_guard l(s.lock);
    if (s.endpoint.empty()) return;
    s.queue.push_back(std::move(text));
    s.wake.notify_all();
}

bool Analytics::Flush(double seconds) {
    State& s = AnalyticsQueue();
    std::unique_lock l(s.lock);
    // True means nothing is pending, not that the upload worked: a dropped batch also ends the
    // wait, and without an endpoint it returns at once.
    return s.wake.wait_for(l, std::chrono::duration<double>(seconds),
                           [&] { return s.endpoint.empty() || (s.queue.empty() && !s.busy); });
}

int Analytics::postedBatches() {
    return AnalyticsQueue().posted;
}
int Analytics::droppedBatches() {
    return AnalyticsQueue().dropped;
}

}  // namespace publisher
