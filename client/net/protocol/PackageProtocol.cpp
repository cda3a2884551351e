/*
 * Builds packages for sending and cuts received bytes back into packages. Feed fills the header
 * first, checks the announced length against the limit, then collects the body and hands the
 * package to the sink; the fill counts live in members, so a package may be spread over many
 * reads.
 */
#include "net/protocol/PackageProtocol.h"

#include <algorithm>

namespace client {

Bytes PackageProtocol::Encode(PackageType type, std::span<const uint8_t> body) {
    if (body.size() > MAX_BODY_LENGTH) return {};
    Bytes out(HEADER_LENGTH + body.size());
    out[0] = uint8_t(type);
    // The length goes out high byte first: a body of 70000 bytes gives 0x01, 0x11, 0x70.
    out[1] = uint8_t(body.size() >> 16);
    out[2] = uint8_t(body.size() >> 8);
    out[3] = uint8_t(body.size());
    std::copy(body.begin(), body.end(), out.begin() + HEADER_LENGTH);
    return out;
}

void PackageCutter::Reset() {
    m_headerFill = 0;
    m_bodyLength = 0;
    m_body.clear();
    // Tells a Feed further up the call stack that its sink has reset the cutter.
    m_reset = true;
    m_error.clear();
}

bool PackageCutter::Feed(std::span<const uint8_t> data, const Sink& sink) {
    if (!m_error.empty()) return false;
    m_reset = false;
    size_t i = 0;
    while (i < data.size()) {
        if (m_headerFill < PackageProtocol::HEADER_LENGTH) {
            size_t n = std::min(PackageProtocol::HEADER_LENGTH - m_headerFill, data.size() - i);
            std::copy_n(data.begin() + ptrdiff_t(i), n, m_header + m_headerFill);
            m_headerFill += n;
            i += n;
            if (m_headerFill < PackageProtocol::HEADER_LENGTH) break;
            m_bodyLength = (size_t(m_header[1]) << 16) | (size_t(m_header[2]) << 8) | size_t(m_header[3]);
            const bool handshake = m_header[0] == uint8_t(PackageType::PKG_HANDSHAKE);
            const size_t limit = handshake ? m_handshakeMax : m_bodyMax;
            if (limit > 0 && m_bodyLength > limit) {
                m_error =
                    std::string(handshake ? "Refused a handshake package of " : "Refused a package of ") +
                    std::to_string(m_bodyLength) + " bytes from the server (" +
                    (handshake ? "handshakeMaxBytes" : "messageMaxBytes") + " is " + std::to_string(limit) +
                    "); the connection is closed";
                m_headerFill = 0;
                m_bodyLength = 0;
                return false;
            }
            m_body.clear();
            // Grow with the data, not with the announced length.
            m_body.reserve(std::min<size_t>(m_bodyLength, 64 * 1024));
        }
        // Runs in the same pass as the end of the header, so a package without a body is delivered
        // at once and does not wait for another byte.
        size_t need = m_bodyLength - m_body.size();
        size_t n = std::min(need, data.size() - i);
        m_body.insert(m_body.end(), data.begin() + ptrdiff_t(i), data.begin() + ptrdiff_t(i + n));
        i += n;
        if (m_body.size() == m_bodyLength) {
            Package p{m_header[0], std::move(m_body)};
            // The members are made ready for the next header before the sink runs, since the sink
            // may call Reset.
            m_body = Bytes();
            m_headerFill = 0;
            m_bodyLength = 0;
            sink(std::move(p));
            if (m_reset) return true;
        }
    }
    return true;
}

}  // namespace client
