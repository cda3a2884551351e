// The protocol engine of one game-server connection: receiving and cutting packages, the
// handshake, the heartbeat, and encoding requests and notifies. Every member runs on the
// client's socket thread; results go to the owner (ProtocolOwner), which queues them for
// the main thread.
#pragma once

#include <array>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <deque>
#include <string>
#include <unordered_map>

#include "net/GameServerEvt.h"
#include "net/NetWorkState.h"
#include "net/protocol/HandShakeService.h"
#include "net/protocol/HeartBeatService.h"
#include "net/protocol/MessageProtocol.h"
#include "net/protocol/PackageProtocol.h"

namespace client {

enum class ProtocolState { start = 1, handshaking = 2, working = 3, closed = 4 };

class ProtocolOwner {
public:
    virtual ~ProtocolOwner() = default;
    virtual void ReportState(NetWorkState state) = 0;
    virtual void EnqueueEvent(GameServerEvt evt) = 0;
    virtual void QueueError(std::string line) = 0;
};

class Protocol {
public:
    static constexpr size_t READ_BUFFER_SIZE = 1024;
    // How long the server may take to answer the handshake before the connection fails
    // with ERROR (the client's deployment setting "handshakeTimeoutSeconds"; 0 waits forever).
    static inline std::atomic<double> handshakeTimeoutSeconds{10.0};
    // The largest handshake answer and the largest other package body taken from the server
    // (deployment settings "handshakeMaxBytes" and "messageMaxBytes"; 0: the format's own
    // 16 MiB). A larger one ends the connection with ERROR and one line before it is read.
    static inline std::atomic<size_t> maxHandshakeBytes{64 * 1024};
    static inline std::atomic<size_t> maxMessageBytes{4 * 1024 * 1024};

    Protocol(ProtocolOwner& owner, asio::io_context& io, asio::ip::tcp::socket& socket);
    Protocol(const Protocol&) = delete;
    Protocol& operator=(const Protocol&) = delete;

    // Starts receiving and sends the handshake; the callback gets the raw handshake answer.
    void Start(GameServerAction handshakeCallback);
    // Requests (with id) and notifies; nothing is sent unless working.
    void Send(MessageType type, uint32_t id, const std::string& route, Bytes body);
    // Stops the heartbeat and receiving; nothing is sent afterwards.
    void Close();

    // Any thread may read it (GameServerClient takes it when a request is made).
    ProtocolState state() const { return m_state.load(); }
    const RouteDictionary& dict() const { return m_dict; }
    size_t pendingResponses() const { return m_routeById.size(); }

    // Handles one whole package (public for the codec tests and the fuzzer).
    void ProcessPackage(Package&& pkg);

private:
    void ReadMore();
    void WritePackage(Bytes pkg);
    void WriteNext();
    void LoseConnection();
    void OnHandshake(const Bytes& body);
    void HandshakeTimedOut();
    void OnData(const Bytes& body);

    ProtocolOwner& m_owner;
    asio::ip::tcp::socket& m_socket;
    std::atomic<ProtocolState> m_state{ProtocolState::start};
    PackageCutter m_cutter;
    std::array<uint8_t, READ_BUFFER_SIZE> m_readBuffer{};
    std::deque<Bytes> m_writeQueue;
    bool m_writing = false;
    bool m_lost = false;
    RouteDictionary m_dict;
    std::unordered_map<uint32_t, std::string> m_routeById;
    GameServerAction m_handshakeCallback;
    HeartBeatService m_heartbeat;
    asio::steady_timer m_handshakeTimer;
};

}  // namespace client
