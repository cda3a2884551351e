// Small peers on 127.0.0.1 for the network tests, on plain POSIX sockets and with their own
// framing code (independent of the client's codecs).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/Loopback.h"

namespace nettest {

using loopback::Bytes;

inline Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
inline std::string ToText(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Waits (polling) for a condition; generous by default. Returns whether it became true.
inline bool WaitFor(const std::function<bool()>& cond, double seconds = 10.0,
                    const std::function<void()>& pump = nullptr) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (pump) pump();
        if (cond()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

using loopback::Listener;
using loopback::RecvAll;
using loopback::RecvFrame;
using loopback::SendAll;

// ---- the game server's framing, written independently of the client ----

struct Pkg {
    int type;
    Bytes body;
};

inline Bytes Frame(int type, const Bytes& body) {
    Bytes out{uint8_t(type), uint8_t(body.size() >> 16), uint8_t(body.size() >> 8), uint8_t(body.size())};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

struct Msg {
    int flag = 0;
    int type = 0;
    bool compressed = false;
    uint32_t id = 0;
    std::string route;
    int routeCode = -1;
    Bytes body;
};

// Parses a request or notify as sent by the client.
inline Msg ParseClientMessage(const Bytes& b, const std::map<int, std::string>& codes) {
    Msg m;
    size_t i = 0;
    m.flag = b.at(i++);
    m.type = (m.flag >> 1) & 7;
    m.compressed = m.flag & 1;
    if (m.type == 0) {
        int shift = 0;
        for (;;) {
            uint8_t x = b.at(i++);
            m.id |= uint32_t(x & 0x7F) << shift;
            shift += 7;
            if (!(x & 0x80)) break;
        }
    }
    if (m.compressed) {
        m.routeCode = (b.at(i) << 8) | b.at(i + 1);
        i += 2;
        auto it = codes.find(m.routeCode);
        m.route = it == codes.end() ? "?" : it->second;
    } else {
        size_t n = b.at(i++);
        m.route.assign(b.begin() + long(i), b.begin() + long(i + n));
        i += n;
    }
    m.body.assign(b.begin() + long(i), b.end());
    return m;
}

inline Bytes ResponseBody(uint32_t id, const Bytes& body) {
    Bytes out{0x04};
    do {
        uint8_t x = id & 0x7F;
        id >>= 7;
        if (id) x |= 0x80;
        out.push_back(x);
    } while (id);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes PushBody(const std::string& route, const Bytes& body, int code = -1) {
    Bytes out;
    if (code >= 0) {
        out = {0x07, uint8_t(code >> 8), uint8_t(code)};
    } else {
        out = {0x06, uint8_t(route.size())};
        out.insert(out.end(), route.begin(), route.end());
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Serves one connection at a time on its own thread, reading it with Serve. A derived server
// calls Stop() in its destructor, before its own members go.
class OneClientServer {
public:
    virtual ~OneClientServer() { Stop(); }

    int port() const { return m_listener.port(); }

    void Start() {
        m_thread = std::thread([this] { Run(); });
    }
    void Stop() {
        m_stop = true;
        CloseClient();
        if (m_thread.joinable()) m_thread.join();
        m_listener.Close();
    }
    void CloseClient() {
        std::lock_guard l(m_writeLock);
        if (m_client >= 0) ::shutdown(m_client, SHUT_RDWR);
    }
    bool SendRaw(const Bytes& b) {
        std::lock_guard l(m_writeLock);
        return m_client >= 0 && SendAll(m_client, b.data(), b.size());
    }
    // Connections accepted so far.
    int accepted() const { return m_accepted; }
    bool peerClosed() const { return m_peerClosed; }

protected:
    // Reads the connection until it closes or fails.
    virtual void Serve(int c) = 0;

private:
    void Run() {
        while (!m_stop) {
            int c = m_listener.Accept(0.02);
            if (c < 0) continue;
            if (m_stop) {
                ::close(c);
                break;
            }
            {
                std::lock_guard l(m_writeLock);
                m_client = c;
            }
            m_peerClosed = false;
            ++m_accepted;
            Serve(c);
            {
                std::lock_guard l(m_writeLock);
                m_client = -1;
            }
            ::close(c);
            m_peerClosed = true;
        }
    }

    Listener m_listener;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_peerClosed{false};
    std::mutex m_writeLock;
    int m_client = -1;
};

// A scripted game server for one connection at a time.
class FramedServer : public OneClientServer {
public:
    std::string handshakeAnswer = R"({"code":200,"sys":{"heartbeat":0,"dict":{}}})";
    bool answerHeartbeats = true;
    bool answerHandshake = true;       // false: a server that never answers the handshake
    std::map<int, std::string> codes;  // route codes the handshake announces (for parsing)
    // Answers a request: return the response body, or none for no answer.
    // Default: "echo:<route>:<body>".
    std::function<std::optional<Bytes>(const Msg&)> onRequest;

    FramedServer() {
        onRequest = [](const Msg& m) {
            Bytes r = ToBytes("echo:" + m.route + ":");
            r.insert(r.end(), m.body.begin(), m.body.end());
            return std::optional<Bytes>(r);
        };
    }
    ~FramedServer() override { Stop(); }

    bool SendPackage(int type, const Bytes& body) { return SendRaw(Frame(type, body)); }

    // What arrived so far, in order.
    std::vector<Pkg> received() {
        std::lock_guard l(m_lock);
        return m_received;
    }
    int Count(int type) {
        std::lock_guard l(m_lock);
        int n = 0;
        for (auto& p : m_received) n += p.type == type;
        return n;
    }
    std::vector<Msg> messages() {
        std::vector<Msg> out;
        for (auto& p : received())
            if (p.type == 4) out.push_back(ParseClientMessage(p.body, codes));
        return out;
    }
    bool connected() const { return accepted() > 0; }

private:
    void Serve(int c) override {
        int type = 0;
        Bytes body;
        while (RecvFrame(c, type, body)) {
            {
                std::lock_guard l(m_lock);
                m_received.push_back({type, body});
            }
            if (type == 1) {
                if (answerHandshake) SendPackage(1, ToBytes(handshakeAnswer));
            } else if (type == 3 && answerHeartbeats) {
                SendPackage(3, {});
            } else if (type == 4) {
                Msg m = ParseClientMessage(body, codes);
                if (m.type == 0 && onRequest) {
                    if (auto r = onRequest(m)) SendPackage(4, ResponseBody(m.id, *r));
                }
            }
        }
    }

    std::mutex m_lock;
    std::vector<Pkg> m_received;
};

// A peer for the threaded TCP client: echoes every whole packet (16-bit little-endian length
// that counts itself) back, unless `echo` is off; records what it got.
class PacketServer : public OneClientServer {
public:
    std::atomic<bool> echo{true};

    PacketServer() = default;
    ~PacketServer() override { Stop(); }
    std::vector<Bytes> packets() {
        std::lock_guard l(m_lock);
        return m_packets;
    }

    static Bytes Packet(const Bytes& payload) {
        size_t n = payload.size() + 2;
        Bytes p{uint8_t(n), uint8_t(n >> 8)};
        p.insert(p.end(), payload.begin(), payload.end());
        return p;
    }

private:
    void Serve(int c) override {
        for (;;) {
            uint8_t h[2];
            if (!RecvAll(c, h, 2)) break;
            size_t n = size_t(h[0] | (h[1] << 8));
            if (n < 2) break;
            Bytes p(n);
            p[0] = h[0];
            p[1] = h[1];
            if (n > 2 && !RecvAll(c, p.data() + 2, n - 2)) break;
            {
                std::lock_guard l(m_lock);
                m_packets.push_back(p);
            }
            if (echo) SendRaw(p);
        }
    }

    std::mutex m_lock;
    std::vector<Bytes> m_packets;
};

}  // namespace nettest
