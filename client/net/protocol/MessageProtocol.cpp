/*
 * Converts between messages and their byte form. HasId and HasRoute decide for both directions
 * which fields are present, so Encode and Decode must keep the same field order: flag, id, route,
 * body. Both sides also depend on the same dictionary contents, since a compressed route travels
 * only as its code. Decode checks the remaining length before each read and stops at the first
 * malformed field.
 */
#include "net/protocol/MessageProtocol.h"

namespace client {

void MessageProtocol::WriteVarint(Bytes& out, uint32_t value) {
    while (value >= 0x80) {
        // Low seven bits go first, and the cast drops the higher ones: 300 is written as AC 02.
        out.push_back(uint8_t(value | 0x80));
        value >>= 7;
    }
    out.push_back(uint8_t(value));
}

bool MessageProtocol::ReadVarint(std::span<const uint8_t> in, size_t& pos, uint32_t& value) {
    uint32_t v = 0;
    for (int i = 0; i < 5; ++i) {
        if (pos >= in.size()) return false;
        uint8_t b = in[pos++];
        // The fifth byte supplies bits 28 to 31, so only its low four bits may be set. This
        // refuses a continuation bit as well, so no sixth byte is read.
        if (i == 4 && (b & 0xF0)) return false;  // more than 32 bits
        v |= uint32_t(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) {
            value = v;
            return true;
        }
    }
    return false;
}

std::optional<Bytes> MessageProtocol::Encode(MessageType type, uint32_t id, const std::string& route,
                                             std::span<const uint8_t> body, const RouteDictionary& dict) {
    // The length of an uncompressed route is written as a single byte.
    if (route.size() > MAX_ROUTE_LENGTH) return std::nullopt;
    Bytes out;
    out.reserve(1 + 5 + 1 + route.size() + body.size());
    out.push_back(uint8_t(uint8_t(type) << 1));
    if (HasId(type)) WriteVarint(out, id);
    if (HasRoute(type)) {
        if (auto code = dict.CodeOf(route)) {
            // The flag byte is already written, so the compression bit is patched in: a notify
            // goes from 2 to 3.
            out[0] |= 1;
            out.push_back(uint8_t(*code >> 8));
            out.push_back(uint8_t(*code));
        } else {
            out.push_back(uint8_t(route.size()));
            out.insert(out.end(), route.begin(), route.end());
        }
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::optional<Message> MessageProtocol::Decode(std::span<const uint8_t> in, const RouteDictionary& dict,
                                               std::string& error) {
    if (in.empty()) {
        error = "empty message";
        return std::nullopt;
    }
    uint8_t flag = in[0];
    if (flag & 0xF0) {
        error = "bad message flag " + std::to_string(flag);
        return std::nullopt;
    }
    uint8_t t = (flag >> 1) & 0x07;
    // Three bits can also hold 4 to 7, which no message type uses.
    if (t > uint8_t(MessageType::MSG_PUSH)) {
        error = "unknown message type " + std::to_string(t);
        return std::nullopt;
    }
    Message m;
    m.type = MessageType(t);
    m.compressed = flag & 1;
    size_t pos = 1;
    if (HasId(m.type) && !ReadVarint(in, pos, m.id)) {
        error = "bad message id";
        return std::nullopt;
    }
    if (HasRoute(m.type)) {
        if (m.compressed) {
            // The subtraction cannot wrap, because pos never moves past the end of in.
            if (in.size() - pos < 2) {
                error = "truncated route code";
                return std::nullopt;
            }
            uint16_t code = uint16_t((in[pos] << 8) | in[pos + 1]);
            pos += 2;
            const std::string* r = dict.RouteOf(code);
            if (!r) {
                error = "unknown route code " + std::to_string(code);
                return std::nullopt;
            }
            // Copied, so the message does not depend on the dictionary's storage.
            m.route = *r;
        } else {
            if (pos >= in.size()) {
                error = "truncated route";
                return std::nullopt;
            }
            size_t n = in[pos++];
            if (in.size() - pos < n) {
                error = "truncated route";
                return std::nullopt;
            }
            m.route.assign(reinterpret_cast<const char*>(in.data() + pos), n);
            pos += n;
        }
    }
    // Whatever follows the header fields is the body; it may be empty.
    m.body.assign(in.begin() + ptrdiff_t(pos), in.end());
    return m;
}

}  // namespace client
