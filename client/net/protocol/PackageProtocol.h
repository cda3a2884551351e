// Packages of the game-server protocol: 1 byte type, 3 bytes big-endian body length, body.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace client {

using Bytes = std::vector<uint8_t>;

enum class PackageType : uint8_t {
    PKG_HANDSHAKE = 1,
    PKG_HANDSHAKE_ACK = 2,
    PKG_HEARTBEAT = 3,
    PKG_DATA = 4,
    PKG_KICK = 5,
};

struct Package {
    uint8_t type = 0;  // as received; may be a value PackageType does not name
    Bytes body;
};

class PackageProtocol {
public:
    static constexpr size_t HEADER_LENGTH = 4;
    static constexpr size_t MAX_BODY_LENGTH = 0xFFFFFF;  // 16 777 215

    // Header and body in one array. A body longer than MAX_BODY_LENGTH gives an empty array.
    static Bytes Encode(PackageType type, std::span<const uint8_t> body = {});
};

// Cuts a byte stream into packages. Partial headers and bodies carry over between calls;
// packages come out whole and in order. A body is collected as its bytes arrive, so a header
// that announces a large body costs nothing until the body is really there.
class PackageCutter {
public:
    using Sink = std::function<void(Package&&)>;
    // Feeds one read. The sink may call Reset (the rest of the read is then dropped). False
    // when a header announces a body over the limit of its type (error() says so); nothing
    // of that body is kept and the cutter takes no more until Reset.
    bool Feed(std::span<const uint8_t> data, const Sink& sink);
    void Reset();
    // The most a handshake body and any other body may announce (0: no limit).
    void SetLimits(size_t handshakeMax, size_t bodyMax) {
        m_handshakeMax = handshakeMax;
        m_bodyMax = bodyMax;
    }
    const std::string& error() const { return m_error; }
    // Bytes of the package under way (header and body so far).
    size_t buffered() const { return m_headerFill + m_body.size(); }

private:
    uint8_t m_header[PackageProtocol::HEADER_LENGTH] = {};
    size_t m_headerFill = 0;
    size_t m_bodyLength = 0;
    Bytes m_body;
    bool m_reset = false;
    size_t m_handshakeMax = 0, m_bodyMax = 0;
    std::string m_error;
};

}  // namespace client
