/*
 * Wraps one web request in a reusable pooled object. A handle goes through Get, Init, Start,
 * repeated Update calls and Dispose, which puts it back in the pool; limits must be set between
 * Init, which resets them, and Start, which copies them into the request. The handle's own done
 * flag turns true in Update, or in Start when sending fails, while error, TakeBytes and
 * assetbundle ask the request itself and can have a result slightly earlier.
 */
#include "framework/WebRequestHandle.h"

#include <utility>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "engine/core/HandlePool.h"
#include "engine/web/WebRequest.h"

namespace framework {

namespace {
using Pool = engine::HandlePool<WebRequestHandle>;
// What the process sets once for every handle: the byte package decoder and the listener told
// of handles disposed before they are done.
struct Hooks {
    WebRequestHandle::ByteBundleDecoder decoder;
    WebRequestHandle::DisposeListener onEarlyDispose = nullptr;
};
// Allocated once and never freed, so the hooks stay usable while static objects are destroyed at
// exit.
Hooks& RequestHooks() {
    static auto* h = new Hooks();
    return *h;
}
// bytes() returns a reference, so it needs a lasting empty vector to refer to when no request
// exists.
const WebRequestHandle::Bytes& NoBytes() {
    static const WebRequestHandle::Bytes empty;
    return empty;
}
}  // namespace

WebRequestHandle* WebRequestHandle::Get() {
    return Pool::Shared().Get([] { return new WebRequestHandle(); });
}

void WebRequestHandle::Recycle(WebRequestHandle* h) {
    Pool::Shared().Recycle(h);
}

size_t WebRequestHandle::PoolSize() {
    return Pool::Shared().freeCount();
}

void WebRequestHandle::SetByteBundleDecoder(ByteBundleDecoder decoder) {
    RequestHooks().decoder = std::move(decoder);
}

void WebRequestHandle::SetDisposeListener(DisposeListener listener) {
    RequestHooks().onEarlyDispose = listener;
}

void WebRequestHandle::Init(std::string name, std::string u, bool nc, bool bundle) {
    assetbundleName = std::move(name);
    url = std::move(u);
    noCache = nc;
    isAssetBundle = bundle;
    logFailure = true;
    limits = {};
    m_request.reset();
    m_isDone = m_started = m_bundleTaken = false;
    m_bundle.Reset();
}

void WebRequestHandle::Start() {
    if (m_started) return;
    m_started = true;
    m_request = engine::WebRequest::Get(
        url, isAssetBundle ? engine::WebRequest::Kind::AssetBundle : engine::WebRequest::Kind::Bytes);
    m_request->SetMaxBytes(limits.maxBytes);
    m_request->SetTimeouts(limits.connectSeconds, 0);
    m_request->SetStallLimit({limits.stallBytesPerSecond, limits.stallSeconds});
    if (!m_request->Send()) {
        engine::Debug::LogError("New uwr failed!!!");
        // Being done already, the handle makes Update return early, which keeps this failure from
        // being logged again there.
        m_isDone = true;
    }
}

void WebRequestHandle::Update() {
    if (m_isDone || !m_request) return;
    if (!m_request->isDone()) return;
    m_isDone = true;
    if (logFailure && !m_request->error().empty()) engine::Debug::LogError(m_request->error() + " " + url);
}

float WebRequestHandle::Progress() const {
    if (m_isDone) return 1.0f;
    return m_request ? m_request->downloadProgress() : 0.0f;
}

std::string WebRequestHandle::text() const {
    const Bytes& b = bytes();
    return std::string(b.begin(), b.end());
}

const WebRequestHandle::Bytes& WebRequestHandle::bytes() const {
    return m_request ? m_request->bytes() : NoBytes();
}

WebRequestHandle::Bytes WebRequestHandle::TakeBytes() {
    return m_request && m_request->isDone() ? m_request->TakeBytes() : Bytes();
}

std::optional<std::string> WebRequestHandle::error() const {
    if (!m_request || !m_request->isDone() || m_request->error().empty()) return std::nullopt;
    return m_request->error();
}

// Tries to build the package at most once per Init. Calls before the request finishes do not use
// up the attempt; later ones return what m_bundle holds, so a failed decode is not retried.
engine::AssetBundle* WebRequestHandle::assetbundle() {
    if (m_bundleTaken || !m_request || !m_request->isDone()) return m_bundle.As<engine::AssetBundle>();
    m_bundleTaken = true;
    if (isAssetBundle) {
        m_bundle = engine::Ref<engine::Object>(m_request->assetBundle());
        return m_bundle.As<engine::AssetBundle>();
    }
    if (!m_request->error().empty() || m_request->bytes().empty()) return nullptr;
    // The caller's handle keeps its bytes readable; the manager's own handles hand them over.
    Bytes data = noCache ? m_request->bytes() : m_request->TakeBytes();
    try {
        if (!RequestHooks().decoder) throw std::runtime_error("no byte package decoder is set");
        // Deciphers data in place; for a noCache handle that is a copy, so bytes() and text() keep
        // showing the undeciphered body.
        RequestHooks().decoder(data);
    } catch (const std::exception& e) {
        engine::Debug::LogError("Byte package " + assetbundleName + " cannot be deciphered (" + e.what() +
                                ")");
        return nullptr;
    }
    m_bundle =
        engine::Ref<engine::Object>(engine::AssetBundle::LoadFromMemory(std::move(data), assetbundleName));
    return m_bundle.As<engine::AssetBundle>();
}

void WebRequestHandle::Dispose() {
    if (m_inPool) return;
    // Runs before the fields are cleared, so the listener can still read the name and URL. It
    // tests the handle's flag: a request that has finished but has not been seen by Update still
    // counts as early, as does a handle never started.
    if (!m_isDone && RequestHooks().onEarlyDispose) RequestHooks().onEarlyDispose(this);
    if (m_request && !m_request->isDone()) m_request->Abort();
    m_request.reset();
    assetbundleName.clear();
    url.clear();
    noCache = false;
    isAssetBundle = true;
    limits = {};
    m_isDone = m_started = m_bundleTaken = false;
    m_bundle.Reset();
    // Comes last, since the pool may hand the handle out again from here on.
    Recycle(this);
}

}  // namespace framework
