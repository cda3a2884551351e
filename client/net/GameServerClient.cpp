/*
 * Runs one TCP connection to the game server on a background thread and hands what happens there
 * to the thread that calls UpdateEvent. Calls from the owner become jobs posted to m_io; the
 * socket thread puts states, connect callbacks and error lines into lists guarded by
 * _NetworkEvtLock, and UpdateEvent swaps the lists out and works through them. Responses and
 * pushes take a separate path through EventManager, pumped at the end of the same call. The order
 * of use is Init, Connect once the connection is up, Request and Notify once the handshake has
 * ended, and Dispose, after which the client cannot be started again.
 */
#include "net/GameServerClient.h"

#include <asio/connect.hpp>
#include <asio/post.hpp>

#include "framework/Logger.h"

namespace client {

namespace {
constexpr int kMaxPumpRounds = 16;  // work queued by callbacks runs in the same pump, within reason
}

// --- state subscribers ---

int NetWorkStateEvent::Add(Handler h) {
    // Ids count up from 1, so 0 tells the caller that an empty handler was not added.
    if (!h) return 0;
    int id = ++m_nextId;
    m_handlers.emplace_back(id, std::move(h));
    // The size is mirrored in an atomic because ReportState asks for it on the socket thread,
    // where the handler list itself must not be touched.
    ++m_count;
    return id;
}

bool NetWorkStateEvent::Remove(int id) {
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
        if (it->first == id) {
            m_handlers.erase(it);
            --m_count;
            return true;
        }
    }
    return false;
}

void NetWorkStateEvent::Clear() {
    // m_nextId keeps its value, so an id handed out before Clear cannot remove a later subscriber.
    m_handlers.clear();
    m_count = 0;
}

void NetWorkStateEvent::Invoke(NetWorkState s) {
    auto handlers = m_handlers;  // subscribers may come and go during the delivery
    // Running over the copy means that a handler removed during the delivery still gets this
    // state, and one added gets only the next.
    for (auto& [id, h] : handlers) h(s);
}

// --- client ---

GameServerClient::GameServerClient() : m_io(1), socket(m_io), m_resolver(m_io) {}

GameServerClient::~GameServerClient() {
    Dispose();
}

// Runs on the main thread (Init, Disconnect) and on the socket thread. m_state changes at once
// while the event waits for UpdateEvent, so netWorkState() can be ahead of what subscribers have
// heard. Without a subscriber the state is not queued, and one added later does not get it
// afterwards.
void GameServerClient::ReportState(NetWorkState state) {
    std::lock_guard lock(_NetworkEvtLock);
    m_state = state;
    if (NetWorkStateChangedEvent.Count() > 0) _StateChangeList.push_back(state);
}

void GameServerClient::EnqueueEvent(GameServerEvt evt) {
    if (eventManager) eventManager->EnqueueEvent(std::move(evt));
}

void GameServerClient::QueueError(std::string line) {
    std::lock_guard lock(_NetworkEvtLock);
    m_errorLines.push_back(std::move(line));
}

void GameServerClient::Init(const std::string& host, int port, ConnectCallback callback) {
    if (m_disposed || m_inited) {
        framework::Logger::LogError(
            "GameServerClient.Init: a client serves one connection; create a new one");
        return;
    }
    m_inited = true;
    // An EventManager made by On is kept, with its handlers. It has to exist before the thread
    // starts, because EnqueueEvent reads the pointer without a lock.
    if (!eventManager) eventManager = std::make_unique<EventManager>();
    ReportState(NetWorkState::CONNECTING);
    // The guard keeps run() from returning while no socket work is pending; Dispose resets it to
    // let the thread end.
    m_work.emplace(asio::make_work_guard(m_io));
    m_ioThread = std::thread([this] {
        // An exception from a handler leaves run() but not the queued work, so the loop records
        // the error and enters run() again. The thread ends only when run() returns normally.
        for (;;) {
            try {
                m_io.run();
                return;
            } catch (const std::exception& e) {
                QueueError(std::string("GameServerClient socket thread: ") + e.what());
            }
        }
    });
    asio::post(m_io, [this, host, port, callback = std::move(callback)]() mutable {
        StartConnect(std::move(host), port, std::move(callback));
    });
}

void GameServerClient::StartConnect(std::string host, int port, ConnectCallback callback) {
    std::string where = host + ":" + std::to_string(port);
    // Checked before the cast to uint16_t, which would turn 65536 into 0. The failure goes through
    // OnConnected, so it is reported like a failed connect.
    if (port < 0 || port > 65535) {
        OnConnected(asio::error::invalid_argument, where, std::move(callback));
        return;
    }
    std::error_code ec;
    auto address = asio::ip::make_address_v4(host, ec);
    if (!ec) {
        socket.async_connect(asio::ip::tcp::endpoint(address, uint16_t(port)),
                             [this, where, callback = std::move(callback)](const std::error_code& e) mutable {
                                 OnConnected(e, where, std::move(callback));
                             });
        return;
    }
    m_resolver.async_resolve(
        asio::ip::tcp::v4(), host, std::to_string(port),
        [this, where, callback = std::move(callback)](const std::error_code& e,
                                                      asio::ip::tcp::resolver::results_type results) mutable {
            if (e) {
                OnConnected(e, where, std::move(callback));
                return;
            }
            // Tries the resolved endpoints one after another; e2 is an error only when none of
            // them accepted.
            asio::async_connect(socket, results,
                                [this, where, callback = std::move(callback)](
                                    const std::error_code& e2, const asio::ip::tcp::endpoint&) mutable {
                                    OnConnected(e2, where, std::move(callback));
                                });
        });
}

void GameServerClient::OnConnected(const std::error_code& ec, const std::string& where,
                                   ConnectCallback callback) {
    if (ec == asio::error::operation_aborted) return;  // disposed while connecting
    if (ec) {
        QueueError("GameServerClient: connect to " + where + " failed: " + ec.message());
        ReportState(NetWorkState::ERROR);
        return;
    }
    std::error_code ignored;
    // Small packages go out at once instead of waiting to be merged. The connection works without
    // the option, so a failure is ignored.
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    ProtocolOwner& owner = *this;
    protocol = std::make_unique<Protocol>(owner, m_io, socket);
    // Set after protocol, so a main thread that reads true also sees the finished object, and
    // before the callback is queued, so that callback can already call Connect.
    m_protocolReady = true;
    ReportState(NetWorkState::CONNECTED);
    if (callback) {
        std::lock_guard lock(_NetworkEvtLock);
        _CallbackList.push_back(std::move(callback));
    }
}

bool GameServerClient::Connect(GameServerAction handshakeCallback) {
    // True means only that the start was posted, not that the handshake succeeded.
    if (m_disposed || !m_protocolReady || m_started) return false;
    m_started = true;
    asio::post(m_io, [this, cb = std::move(handshakeCallback)]() mutable {
        if (protocol) protocol->Start(std::move(cb));
    });
    return true;
}

bool GameServerClient::CheckSend(const std::string& route, size_t bodySize, const char* what) {
    if (route.size() > MessageProtocol::MAX_ROUTE_LENGTH) {
        framework::Logger::LogError("Route is too long!");
        return false;
    }
    if (bodySize + route.size() + 8 > PackageProtocol::MAX_BODY_LENGTH) {
        framework::Logger::LogError(std::string("GameServerClient.") + what +
                                    ": body too long for one package (" + std::to_string(bodySize) +
                                    " bytes)");
        return false;
    }
    if (m_disposed || !eventManager) {
        framework::Logger::LogError(std::string("GameServerClient.") + what +
                                    ": the client is not connected (call Init)");
        return false;
    }
    return true;
}

bool GameServerClient::Working() const {
    // protocol is set on the socket thread before m_protocolReady, and only reset by Dispose.
    return !m_disposed && m_protocolReady.load() && protocol && protocol->state() == ProtocolState::working;
}

// Example: after id 4 was used, with 5 and 6 still waiting for answers, the next id is 7. After
// 4294967295 the counter wraps to 0, which is skipped, and goes on at 1.
void GameServerClient::AdvanceReqId() {
    // Ids stay unique among the callbacks still registered, and 0 means "no id".
    for (int guard = 0; guard < 1 << 20; ++guard) {
        ++m_reqId;
        if (m_reqId != 0 && !eventManager->HasCallBack(m_reqId)) return;
    }
}

bool GameServerClient::Request(const std::string& route, std::span<const uint8_t> body,
                               GameServerAction action) {
    // A refused call returns before anything is registered, so the current id stays free for the
    // next request.
    if (!CheckSend(route, body.size(), "Request")) return false;
    uint32_t id = m_reqId;
    eventManager->AddCallBack(id, std::move(action));
    // Sent only when the handshake has ended at the moment of the call: the jobs of the
    // socket thread may run in another order than the calls were made.
    if (Working()) {
        // The job runs after this call has returned: the body is copied because the span may be
        // gone by then, and the id because AdvanceReqId moves m_reqId on.
        asio::post(m_io, [this, id, route, data = Bytes(body.begin(), body.end())]() mutable {
            if (protocol) protocol->Send(MessageType::MSG_REQUEST, id, route, std::move(data));
        });
    }
    AdvanceReqId();
    return true;
}

bool GameServerClient::Request(const std::string& route, std::string_view body, GameServerAction action) {
    return Request(route,
                   std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()),
                   std::move(action));
}

bool GameServerClient::Notify(const std::string& route, std::span<const uint8_t> body) {
    if (!CheckSend(route, body.size(), "Notify")) return false;
    if (!Working()) return true;  // nothing is sent before the handshake has ended
    asio::post(m_io, [this, route, data = Bytes(body.begin(), body.end())]() mutable {
        // A notify carries id 0, which AdvanceReqId does not hand out, so it cannot be mixed up
        // with a request.
        if (protocol) protocol->Send(MessageType::MSG_NOTIFY, 0, route, std::move(data));
    });
    return true;
}

bool GameServerClient::Notify(const std::string& route, std::string_view body) {
    return Notify(route,
                  std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

void GameServerClient::On(const std::string& eventName, GameServerAction action) {
    if (!eventManager) eventManager = std::make_unique<EventManager>();  // handlers may come before Init
    eventManager->AddOnEvent(eventName, std::move(action));
}

void GameServerClient::Disconnect() {
    // Working looks at the protocol and not at m_state, so this alone does not stop Request and
    // Notify from sending.
    ReportState(NetWorkState::DISCONNECTED);
}

void GameServerClient::UpdateEvent() {
    // Each round takes what the callbacks of the round before have queued: a connect callback that
    // calls Disconnect gets DISCONNECTED delivered in round two of the same call. After 16 busy
    // rounds the rest waits for the next call.
    for (int round = 0; round < kMaxPumpRounds && !m_disposed; ++round) {
        std::vector<NetWorkState> states;
        std::vector<ConnectCallback> callbacks;
        std::vector<std::string> errors;
        {
            // The lock covers the hand-over only: callbacks run without it, so they may call
            // the client (even Dispose it) while the socket thread goes on queueing.
            std::lock_guard lock(_NetworkEvtLock);
            states.swap(_StateChangeList);
            callbacks.swap(_CallbackList);
            errors.swap(m_errorLines);
        }
        if (states.empty() && callbacks.empty() && errors.empty()) break;
        for (auto& line : errors) framework::Logger::LogError(line);
        try {
            for (auto s : states) {
                // An earlier handler may have disposed the client; the test before each delivery
                // keeps the rest of the batch from running.
                if (m_disposed) break;
                NetWorkStateChangedEvent.Invoke(s);
            }
            for (auto& cb : callbacks) {
                if (m_disposed) break;
                cb();
            }
        } catch (const std::exception& e) {
            framework::Logger::LogError(std::string("Got the fucking exception :") + e.what());
            // The lists were already swapped out, so the undelivered rest of this round is
            // dropped. Responses and pushes are still pumped below.
            break;
        } catch (...) {
            framework::Logger::LogError("Got the fucking exception :unknown exception");
            break;
        }
    }
    if (!m_disposed && eventManager) eventManager->InvokeEvents();
}

void GameServerClient::Dispose() {
    if (m_disposed) return;
    // Set first, so that the second call made by the destructor returns at once.
    m_disposed = true;
    if (m_ioThread.joinable()) {
        // The socket and resolver are used on the socket thread, so they are closed there too. A
        // connect still pending then ends with operation_aborted, which OnConnected drops without
        // a report.
        asio::post(m_io, [this] {
            if (protocol) protocol->Close();
            m_resolver.cancel();
            std::error_code ec;
            socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
            socket.close(ec);
        });
        // Must come before the join: with the guard in place run() would not return and the join
        // would wait forever.
        m_work.reset();
        m_ioThread.join();
    }
    // Destroyed only after the join, when no job can be using it any more.
    protocol.reset();
    m_protocolReady = false;
    if (eventManager) eventManager->Dispose();
    NetWorkStateChangedEvent.Clear();  // nothing is delivered any more: let the subscribers go
    std::lock_guard lock(_NetworkEvtLock);
    _CallbackList.clear();
    _StateChangeList.clear();
    m_errorLines.clear();
}

}  // namespace client
