/*
 * Runs one repeating timer: Start sets the interval, Arm waits, and Tick sends or reports and then
 * arms again until Stop clears m_running.
 */
#include "net/protocol/HeartBeatService.h"

namespace client {

HeartBeatService::HeartBeatService(asio::io_context& io, std::function<void()> sendHeartbeat,
                                   std::function<void()> onTimeout)
    : m_timer(io), m_send(std::move(sendHeartbeat)), m_timeout(std::move(onTimeout)) {}

void HeartBeatService::Start(int intervalSeconds) {
    Stop();
    if (intervalSeconds < 1) return;
    m_interval = std::chrono::milliseconds(int64_t(intervalSeconds) * secondMilliseconds.load());
    m_running = true;
    // Without this the first Tick would measure silence from a stale or zero time.
    ResetTimeout();
    m_timer.expires_after(m_interval);
    Arm();
}

void HeartBeatService::Stop() {
    m_running = false;
    m_timer.cancel();
}

void HeartBeatService::Arm() {
    m_timer.async_wait([this](const std::error_code& ec) {
        // A handler already queued when the timer is cancelled can arrive without an error, hence
        // the second test.
        if (ec || !m_running) return;
        Tick();
    });
}

void HeartBeatService::Tick() {
    auto now = std::chrono::steady_clock::now();
    // With a 10 s interval, 20 s of silence still sends; anything longer reports.
    if (now - m_lastReceive > 2 * m_interval)
        m_timeout();  // keeps ticking: reported every time
    else
        m_send();
    if (!m_running) return;  // the callback closed the engine
    m_timer.expires_at(m_timer.expiry() + m_interval);
    if (m_timer.expiry() < now) m_timer.expires_after(m_interval);  // the thread was held up: no burst
    Arm();
}

}  // namespace client
