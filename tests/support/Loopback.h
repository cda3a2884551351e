// Plain POSIX socket helpers for peers on 127.0.0.1 in the tests and benchmarks: a listening
// socket on an ephemeral port, whole-buffer send and receive, and the 4-byte game frame header.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace loopback {

using Bytes = std::vector<uint8_t>;

inline void NoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A listening socket on 127.0.0.1 with an ephemeral port.
class Listener {
public:
    Listener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 16) != 0)
            throw std::runtime_error("listen failed");
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~Listener() { Close(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int port() const { return m_port; }
    // Waits up to `seconds` for a connection (TCP_NODELAY set); -1 on time-out or when closed.
    int Accept(double seconds = 10.0) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, int(seconds * 1000)) <= 0) return -1;
        int c = ::accept(m_fd, nullptr, nullptr);
        if (c >= 0) NoDelay(c);
        return c;
    }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

inline bool SendAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Reads exactly n bytes; false on close or error.
inline bool RecvAll(int fd, uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

// Reads one game frame (type byte, 24-bit big-endian body length, body); false on close or error.
inline bool RecvFrame(int fd, int& type, Bytes& body) {
    uint8_t h[4];
    if (!RecvAll(fd, h, 4)) return false;
    size_t len = (size_t(h[1]) << 16) | (size_t(h[2]) << 8) | h[3];
    body.resize(len);
    if (len && !RecvAll(fd, body.data(), len)) return false;
    type = h[0];
    return true;
}

}  // namespace loopback
