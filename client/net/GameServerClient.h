// Client of the game server's framed protocol over one TCP connection: connect, handshake,
// requests (answered by id), notifies, pushes by route, heartbeat. Socket work runs on one
// background thread of the client; every result (states, callbacks, responses, pushes,
// error lines) reaches the owner on the main thread inside UpdateEvent, called once a frame.
// One client serves one connection.
#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/EventManager.h"
#include "net/NetWorkState.h"
#include "net/protocol/Protocol.h"

namespace client {

// Subscribers to state changes (main thread). Add and Remove may run inside a delivery.
class NetWorkStateEvent {
public:
    using Handler = std::function<void(NetWorkState)>;
    int Add(Handler h);
    bool Remove(int id);
    int Count() const { return m_count.load(); }
    void Clear();

private:
    friend class GameServerClient;
    void Invoke(NetWorkState s);
    std::vector<std::pair<int, Handler>> m_handlers;
    int m_nextId = 0;
    std::atomic<int> m_count{0};
};

class GameServerClient : private ProtocolOwner {
public:
    using ConnectCallback = std::function<void()>;

    GameServerClient();
    ~GameServerClient() override;
    GameServerClient(const GameServerClient&) = delete;
    GameServerClient& operator=(const GameServerClient&) = delete;

    // The state-change event's handles are bound beside.
    template <class M>
    static void Describe(M& m) {
        using Action = std::function<void(const Bytes&)>;
        m.Constructor([] { return std::make_shared<GameServerClient>(); })
            .Method("Init",
                    [](GameServerClient& c, const std::string& host, int port,
                       std::optional<std::function<void()>> cb) { c.Init(host, port, cb.value_or(nullptr)); })
            .Method("Connect",
                    [](GameServerClient& c, Action handshake) { return c.Connect(std::move(handshake)); })
            .Method("Request",
                    [](GameServerClient& c, const std::string& route, const std::string& body,
                       Action action) { return c.Request(route, std::string_view(body), std::move(action)); })
            .Method("Notify", [](GameServerClient& c, const std::string& route,
                                 const std::string& body) { return c.Notify(route, std::string_view(body)); })
            .Method("On", [](GameServerClient& c, const std::string& name,
                             Action action) { c.On(name, std::move(action)); })
            .Method("UpdateEvent", &GameServerClient::UpdateEvent)
            .Method("Disconnect", &GameServerClient::Disconnect)
            .Method("Dispose", &GameServerClient::Dispose)
            .Property("netWorkState", [](GameServerClient& c) { return int(c.netWorkState()); })
            .Property("reqId", &GameServerClient::reqId)
            .Property("disposed", &GameServerClient::disposed);
    }

    NetWorkStateEvent NetWorkStateChangedEvent;

    // Reports CONNECTING and starts connecting over IPv4; callback (may be empty) runs on the
    // main thread once connected. A failure reports ERROR and logs one line.
    void Init(const std::string& host, int port, ConnectCallback callback = nullptr);
    // Starts the protocol: receiving and the handshake. False before the connection exists,
    // or when already started.
    bool Connect(GameServerAction handshakeCallback);
    // Registers action for the current request id, sends the request, moves to the next id.
    // A route of 256 bytes or more logs "Route is too long!": nothing registered or sent.
    // Requests and notifies are sent only when the handshake has ended at the moment of the
    // call; before that the request's callback stays registered and its id is used up.
    bool Request(const std::string& route, std::span<const uint8_t> body, GameServerAction action);
    bool Request(const std::string& route, std::string_view body, GameServerAction action);
    bool Notify(const std::string& route, std::span<const uint8_t> body);
    bool Notify(const std::string& route, std::string_view body);
    void On(const std::string& eventName, GameServerAction action);
    EventManager* GetEventManager() { return eventManager.get(); }

    void UpdateEvent();
    // Reports DISCONNECTED; the socket stays open.
    void Disconnect();
    void Dispose();

    NetWorkState netWorkState() const { return m_state.load(); }
    uint32_t reqId() const { return m_reqId; }
    bool disposed() const { return m_disposed; }

private:
    void ReportState(NetWorkState state) override;
    void EnqueueEvent(GameServerEvt evt) override;
    void QueueError(std::string line) override;

    void StartConnect(std::string host, int port, ConnectCallback callback);
    void OnConnected(const std::error_code& ec, const std::string& where, ConnectCallback callback);
    bool CheckSend(const std::string& route, size_t bodySize, const char* what);
    void AdvanceReqId();
    // Whether the protocol is working (the handshake has ended), as of now.
    bool Working() const;

    // Main-thread queues (guarded by _NetworkEvtLock).
    std::vector<ConnectCallback> _CallbackList;
    std::vector<NetWorkState> _StateChangeList;
    std::vector<std::string> m_errorLines;
    std::mutex _NetworkEvtLock;
    std::atomic<NetWorkState> m_state{NetWorkState::CLOSED};

    std::unique_ptr<EventManager> eventManager;
    asio::io_context m_io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> m_work;
    std::thread m_ioThread;
    asio::ip::tcp::socket socket;
    asio::ip::tcp::resolver m_resolver;
    std::unique_ptr<Protocol> protocol;  // socket thread only
    std::atomic<bool> m_protocolReady{false};
    bool m_started = false;
    bool m_inited = false;
    bool m_disposed = false;
    uint32_t m_reqId = 1;
};

}  // namespace client
