// Messages inside data packages: flag (bits 1-3 type, bit 0 route compressed), a base-128
// varint request id (requests and responses), a route (requests, notifies, pushes: a 16-bit
// big-endian code when compressed, otherwise a length byte and the UTF-8 text), then the body.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/protocol/RouteDictionary.h"

namespace client {

using Bytes = std::vector<uint8_t>;

enum class MessageType : uint8_t { MSG_REQUEST = 0, MSG_NOTIFY = 1, MSG_RESPONSE = 2, MSG_PUSH = 3 };

struct Message {
    MessageType type = MessageType::MSG_REQUEST;
    uint32_t id = 0;
    std::string route;
    bool compressed = false;
    Bytes body;
};

class MessageProtocol {
public:
    static constexpr size_t MAX_ROUTE_LENGTH = 255;

    static void WriteVarint(Bytes& out, uint32_t value);
    // Reads a varint of at most 5 bytes that fits 32 bits; advances pos. False when malformed.
    static bool ReadVarint(std::span<const uint8_t> in, size_t& pos, uint32_t& value);

    // Encodes a request (with id) or notify. A route found in dict goes compressed.
    // Returns none when the route is 256 bytes or longer.
    static std::optional<Bytes> Encode(MessageType type, uint32_t id, const std::string& route,
                                       std::span<const uint8_t> body, const RouteDictionary& dict);

    // Decodes any message type; compressed routes are read back through dict. On a malformed
    // message returns none and says why in error.
    static std::optional<Message> Decode(std::span<const uint8_t> in, const RouteDictionary& dict,
                                         std::string& error);

    static bool HasId(MessageType t) {
        return t == MessageType::MSG_REQUEST || t == MessageType::MSG_RESPONSE;
    }
    static bool HasRoute(MessageType t) { return t != MessageType::MSG_RESPONSE; }
};

}  // namespace client
