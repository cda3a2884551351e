/*
 * Drives one game-server connection through the states start, handshaking, working and closed.
 * Start sends the handshake and keeps one read pending; the bytes read go through the cutter to
 * ProcessPackage, which passes answers and pushes to the owner as events. Outgoing packages share
 * one queue, written one at a time. No lock guards this state, so the calls have to come from the
 * thread that runs the io_context.
 */
#include "net/protocol/Protocol.h"

#include <asio/read.hpp>
#include <asio/write.hpp>
#include <cstdio>

namespace client {

Protocol::Protocol(ProtocolOwner& owner, asio::io_context& io, asio::ip::tcp::socket& socket)
    : m_owner(owner),
      m_socket(socket),
      m_heartbeat(
          io, [this] { WritePackage(PackageProtocol::Encode(PackageType::PKG_HEARTBEAT)); },
          [this] { m_owner.ReportState(NetWorkState::DISCONNECTED); }),
      m_handshakeTimer(io) {}

void Protocol::Start(GameServerAction handshakeCallback) {
    if (m_state != ProtocolState::start) return;
    m_handshakeCallback = std::move(handshakeCallback);
    m_cutter.SetLimits(maxHandshakeBytes.load(), maxMessageBytes.load());
    // The handler cannot run inside this call, so the state is already handshaking when the first
    // bytes are processed.
    ReadMore();
    WritePackage(PackageProtocol::Encode(PackageType::PKG_HANDSHAKE));
    m_state = ProtocolState::handshaking;
    const double timeout = handshakeTimeoutSeconds.load();
    if (timeout > 0) {
        m_handshakeTimer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(timeout)));
        m_handshakeTimer.async_wait([this](const std::error_code& ec) {
            // Cancelling cannot call back a handler that is already queued with a clear ec, so the
            // state is checked as well.
            if (!ec && m_state == ProtocolState::handshaking) HandshakeTimedOut();
        });
    }
}

void Protocol::HandshakeTimedOut() {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", handshakeTimeoutSeconds.load());
    m_owner.QueueError(std::string("Handshake timeout: the server did not answer the handshake within ") +
                       seconds + " s");
    m_owner.ReportState(NetWorkState::ERROR);
    Close();
}

void Protocol::Close() {
    if (m_state == ProtocolState::closed) return;
    // Set first, because the handlers of cancelled operations still run later and return when they
    // see it.
    m_state = ProtocolState::closed;
    m_heartbeat.Stop();
    m_handshakeTimer.cancel();
    std::error_code ec;
    m_socket.cancel(ec);  // ends the pending read (and write)
    m_writeQueue.clear();
    // When Close is called from inside the sink, this also makes the running Feed drop the rest of
    // its read.
    m_cutter.Reset();
}

void Protocol::ReadMore() {
    m_socket.async_read_some(asio::buffer(m_readBuffer), [this](const std::error_code& ec, size_t n) {
        if (m_state == ProtocolState::closed) return;
        if (ec || n == 0) {
            LoseConnection();
            return;
        }
        if (!m_cutter.Feed(std::span<const uint8_t>(m_readBuffer.data(), n),
                           [this](Package&& p) { ProcessPackage(std::move(p)); })) {
            // The text is passed on before Close, whose reset of the cutter clears it.
            m_owner.QueueError(m_cutter.error());
            m_owner.ReportState(NetWorkState::ERROR);
            Close();
            return;
        }
        // The next read starts only after the cutter is done with this one, as both use
        // m_readBuffer. A package just processed may have closed the connection.
        if (m_state != ProtocolState::closed) ReadMore();
    });
}

void Protocol::LoseConnection() {
    // A failed read and a failed write both end here; the flag keeps it to one DISCONNECTED
    // report.
    if (m_lost) return;
    m_lost = true;
    m_owner.ReportState(NetWorkState::DISCONNECTED);
    Close();
}

void Protocol::WritePackage(Bytes pkg) {
    if (m_state == ProtocolState::closed || pkg.empty()) return;
    m_writeQueue.push_back(std::move(pkg));
    // While a write is under way the package only joins the queue, and the handler in WriteNext
    // gets to it. Two overlapping async_write calls could mix their bytes on the stream.
    if (!m_writing) WriteNext();
}

void Protocol::WriteNext() {
    if (m_writeQueue.empty() || m_state == ProtocolState::closed) {
        m_writing = false;
        return;
    }
    m_writing = true;
    asio::async_write(m_socket, asio::buffer(m_writeQueue.front()),
                      [this](const std::error_code& ec, size_t) {
                          if (m_state == ProtocolState::closed) {
                              m_writing = false;
                              return;
                          }
                          if (ec) {
                              m_writing = false;
                              LoseConnection();
                              return;
                          }
                          // Popped only now, because the write reads from the front array until it
                          // completes.
                          m_writeQueue.pop_front();
                          WriteNext();
                      });
}

void Protocol::Send(MessageType type, uint32_t id, const std::string& route, Bytes body) {
    if (m_state != ProtocolState::working) return;
    auto msg = MessageProtocol::Encode(type, id, route, body, m_dict);
    if (!msg) {
        m_owner.QueueError("Route is too long!");
        return;
    }
    // Encode would return an empty array for this size and WritePackage would drop it silently, so
    // the error is raised here.
    if (msg->size() > PackageProtocol::MAX_BODY_LENGTH) {
        m_owner.QueueError("Message too long for one package: " + std::to_string(msg->size()) +
                           " bytes on route " + route);
        return;
    }
    // A response carries only the id, so the route is kept for OnData to find. Sending an id again
    // replaces its route.
    if (type == MessageType::MSG_REQUEST) m_routeById[id] = route;
    WritePackage(PackageProtocol::Encode(PackageType::PKG_DATA, *msg));
}

void Protocol::ProcessPackage(Package&& pkg) {
    switch (PackageType(pkg.type)) {
        case PackageType::PKG_HANDSHAKE:
            if (m_state == ProtocolState::handshaking) OnHandshake(pkg.body);
            break;
        case PackageType::PKG_HEARTBEAT:
            if (m_state == ProtocolState::working) m_heartbeat.ResetTimeout();
            break;
        case PackageType::PKG_DATA:
            if (m_state == ProtocolState::working) {
                m_heartbeat.ResetTimeout();
                OnData(pkg.body);
            }
            break;
        case PackageType::PKG_KICK:
            if (m_state == ProtocolState::closed) break;
            m_owner.ReportState(NetWorkState::DISCONNECTED);
            Close();
            break;
        default:
            break;  // unknown types are ignored
    }
}

void Protocol::OnHandshake(const Bytes& body) {
    m_handshakeTimer.cancel();
    HandShakeService::Result r = HandShakeService::Parse(body);
    if (!r.ok()) {
        // The owner learns of it: one error line and the ERROR state; the engine stops.
        m_owner.QueueError(r.error);
        m_owner.ReportState(NetWorkState::ERROR);
        Close();
        return;
    }
    // The dictionary is in place before the state becomes working, because from then on Send and
    // OnData use it to compress and read back routes.
    m_dict = std::move(r.dict);
    m_heartbeat.Start(r.heartbeat);
    WritePackage(PackageProtocol::Encode(PackageType::PKG_HANDSHAKE_ACK));
    m_state = ProtocolState::working;
    if (m_handshakeCallback) m_owner.EnqueueEvent(GameServerEvt{0, {}, m_handshakeCallback, body});
}

void Protocol::OnData(const Bytes& body) {
    std::string error;
    auto msg = MessageProtocol::Decode(body, m_dict, error);
    if (!msg) {
        m_owner.QueueError("Dropped an invalid data package: " + error);
        return;
    }
    if (msg->type == MessageType::MSG_RESPONSE) {
        auto it = m_routeById.find(msg->id);
        if (it == m_routeById.end()) return;  // no request waits for it
        // The route is moved out before its entry is erased, so a second response with the same id
        // finds nothing and is dropped.
        GameServerEvt evt{msg->id, std::move(it->second), nullptr, std::move(msg->body)};
        m_routeById.erase(it);
        m_owner.EnqueueEvent(std::move(evt));
    } else if (msg->type == MessageType::MSG_PUSH) {
        if (msg->route.empty()) return;  // nothing could be registered for it
        m_owner.EnqueueEvent(GameServerEvt{0, std::move(msg->route), nullptr, std::move(msg->body)});
    }
}

}  // namespace client
