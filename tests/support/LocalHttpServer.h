// A cpp-httplib server on 127.0.0.1 with an ephemeral port, listening on its own thread.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

class LocalHttpServer {
public:
    httplib::Server server;  // routes are added before Start

    LocalHttpServer() = default;
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Binds and waits until the server listens; false when it could not.
    bool Start() {
        server.set_keep_alive_max_count(1);  // no idle keep-alive connection delays stop()
        m_port = server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0) return false;
        m_thread = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 5000 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return server.is_running();
    }
    void Stop() {
        server.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    std::thread m_thread;
    int m_port = 0;
};

}  // namespace testsupport
