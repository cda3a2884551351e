// The web request handle the asset bundle manager creates and drives: a pooled wrapper
// of one web request with the name it was requested under, its kind (asset bundle or
// raw bytes) and whether the manager keeps its result (noCache false) or leaves it to
// the caller (noCache true). Waitable: a routine can co_await it until it is done.
//
// Its done flag moves only in Update(), which the manager calls once per frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Waitable.h"

namespace engine {
class AssetBundle;
template <class>
class HandlePool;
class WebRequest;
}  // namespace engine

namespace framework {

class WebRequestHandle : public engine::IWaitable {
public:
    template <class M>
    static void Describe(M& m) {
        m.Property("isDone", &WebRequestHandle::IsDone)
            .Property("progress", &WebRequestHandle::Progress)
            .Property("text", &WebRequestHandle::text)
            .Property("bytes", &WebRequestHandle::bytes)
            .Property("error", &WebRequestHandle::error)
            .Property("hasError", &WebRequestHandle::hasError)
            .Method("Dispose", &WebRequestHandle::Dispose);
    }

    using Bytes = std::vector<uint8_t>;
    // Deciphers the bytes of a raw (byte package) request in place; throws on failure.
    using ByteBundleDecoder = std::function<void(Bytes&)>;

    // The oldest pooled handle, or a new one.
    static WebRequestHandle* Get();
    static void Recycle(WebRequestHandle* handle);
    static size_t PoolSize();
    static void SetByteBundleDecoder(ByteBundleDecoder decoder);
    // Told when a handle is disposed before it is done, before it returns to the pool (the
    // queue that drives it forgets it).
    using DisposeListener = void (*)(WebRequestHandle*);
    static void SetDisposeListener(DisposeListener listener);

    void Init(std::string name, std::string url, bool noCache = false, bool isAssetBundle = true);

    std::string assetbundleName;
    std::string url;
    bool noCache = false;
    bool isAssetBundle = true;  // the kind: asset bundle, else raw bytes
    bool logFailure = true;     // a failed request logs its error and URL (the caller may report it itself)
    int Sequence = 0;           // creation number (kept when reused)
    // Limits of the transfer, applied when it starts (reset by Init and Dispose).
    struct Limits {
        uint64_t maxBytes = 0;     // decoded body cap, 0: none
        long connectSeconds = 15;  // connect timeout
        long stallBytesPerSecond = 1;
        long stallSeconds = 60;
    };
    Limits limits;

    // Sends the request; an immediate failure logs "New uwr failed!!!" and the handle is done.
    void Start();
    // Marks the handle done once the request has finished; an error logs the error text,
    // a space and the URL.
    void Update();
    bool IsDone() const { return m_isDone; }
    // 1 when done, else the download fraction, 0 before the request is sent.
    float Progress() const;
    std::string text() const;
    const Bytes& bytes() const;
    // Moves the body out of the finished request (bytes() is empty afterwards).
    Bytes TakeBytes();
    // The error text, none on success (or while not done).
    std::optional<std::string> error() const;
    bool hasError() const { return error().has_value(); }
    // The package: for the asset-bundle kind the decoded body; for the raw kind a package
    // built in memory from the deciphered bytes (none when there are no bytes or they
    // cannot be deciphered, after one error line naming the package).
    engine::AssetBundle* assetbundle();
    // Returns the handle to its pool (stops a request still in flight).
    void Dispose();

    bool keepWaiting() override { return !IsDone(); }

private:
    template <class>
    friend class engine::HandlePool;
    WebRequestHandle() = default;
    std::shared_ptr<engine::WebRequest> m_request;
    bool m_isDone = false;
    bool m_started = false;
    bool m_bundleTaken = false;
    engine::Ref<engine::Object> m_bundle;
    bool m_inPool = false;
};

}  // namespace framework
