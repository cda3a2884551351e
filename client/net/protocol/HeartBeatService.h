// Keeps the connection alive: every interval it sends a heartbeat, or reports DISCONNECTED
// when nothing has arrived for more than twice the interval. Runs on the socket thread.
#pragma once

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <chrono>
#include <functional>

namespace client {

class HeartBeatService {
public:
    // Length of one protocol second. Tests and tools shorten it; the game leaves it at 1000.
    static inline std::atomic<int> secondMilliseconds{1000};

    HeartBeatService(asio::io_context& io, std::function<void()> sendHeartbeat,
                     std::function<void()> onTimeout);

    // An interval below 1 second disables the heartbeat.
    void Start(int intervalSeconds);
    void Stop();
    // A heartbeat or data package arrived.
    void ResetTimeout() { m_lastReceive = std::chrono::steady_clock::now(); }
    bool running() const { return m_running; }

private:
    void Arm();
    void Tick();
    asio::steady_timer m_timer;
    std::function<void()> m_send, m_timeout;
    std::chrono::steady_clock::duration m_interval{};
    std::chrono::steady_clock::time_point m_lastReceive{};
    bool m_running = false;
};

}  // namespace client
