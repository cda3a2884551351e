// Loopback peers for the network benchmarks (POSIX sockets, their own framing code): a game
// server that answers every request with its body, and a 16-bit packet echo server.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/Loopback.h"

namespace netbench {

using loopback::Bytes;
using loopback::NoDelay;
using loopback::RecvAll;
using loopback::SendAll;

inline int ConnectLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    NoDelay(fd);
    return fd;
}

// Accepts connections on 127.0.0.1 and serves each on its own thread until stopped.
class LoopbackServer {
public:
    virtual ~LoopbackServer() { Stop(); }
    int port() const { return m_listener.port(); }
    void Start() {
        m_accept = std::thread([this] {
            while (!m_stop) {
                int c = m_listener.Accept(0.02);
                if (c < 0) continue;
                m_clients.push_back(c);
                m_threads.emplace_back([this, c] { Serve(c); });
            }
        });
    }
    void Stop() {
        if (m_stop.exchange(true)) return;
        if (m_accept.joinable()) m_accept.join();
        for (int c : m_clients) ::shutdown(c, SHUT_RDWR);
        for (auto& t : m_threads) t.join();
        for (int c : m_clients) ::close(c);
        m_listener.Close();
    }

protected:
    virtual void Serve(int c) = 0;

private:
    loopback::Listener m_listener;
    std::atomic<bool> m_stop{false};
    std::thread m_accept;
    std::vector<int> m_clients;
    std::vector<std::thread> m_threads;
};

// The framed game protocol: handshake answered, requests answered with their body.
class GameServer : public LoopbackServer {
protected:
    void Serve(int c) override {
        int type = 0;
        Bytes body;
        while (loopback::RecvFrame(c, type, body)) {
            if (type == 1) {
                std::string hs = R"({"code":200,"sys":{"heartbeat":0}})";
                Bytes out{1, 0, uint8_t(hs.size() >> 8), uint8_t(hs.size())};
                out.insert(out.end(), hs.begin(), hs.end());
                SendAll(c, out.data(), out.size());
            } else if (type == 4 && !body.empty() && ((body[0] >> 1) & 7) == 0) {
                size_t i = 1;
                size_t idStart = i;
                while (i < body.size() && (body[i] & 0x80)) ++i;
                ++i;
                size_t idEnd = i;
                if (body[0] & 1)
                    i += 2;
                else if (i < body.size())
                    i += 1 + body[i];
                if (i > body.size()) return;
                size_t resp = 1 + (idEnd - idStart) + (body.size() - i);
                Bytes out{4, uint8_t(resp >> 16), uint8_t(resp >> 8), uint8_t(resp), 0x04};
                out.insert(out.end(), body.begin() + long(idStart), body.begin() + long(idEnd));
                out.insert(out.end(), body.begin() + long(i), body.end());
                SendAll(c, out.data(), out.size());
            }
        }
    }
};

// 16-bit little-endian length-prefixed packets, echoed back whole.
class EchoServer : public LoopbackServer {
protected:
    void Serve(int c) override {
        std::vector<uint8_t> buf(65536);
        for (;;) {
            ssize_t n = ::recv(c, buf.data(), buf.size(), 0);
            if (n <= 0) return;
            if (!SendAll(c, buf.data(), size_t(n))) return;  // a byte echo keeps the packets whole
        }
    }
};

}  // namespace netbench
