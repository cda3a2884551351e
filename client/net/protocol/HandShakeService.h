// The handshake answer: {"code": 200, "sys": {"heartbeat": seconds, "dict": {route: code}}}.
#pragma once

#include <span>
#include <string>

#include "net/protocol/RouteDictionary.h"

namespace client {

class HandShakeService {
public:
    static constexpr const char* INVALID_JSON = "Invalid JSON string";
    static constexpr const char* HANDSHAKE_ERROR = "Handshake error! Please check your handshake config.";

    struct Result {
        std::string error;  // empty on success
        int heartbeat = 0;  // seconds; 0 when absent
        RouteDictionary dict;
        bool ok() const { return error.empty(); }
    };

    // Text that is not a JSON object fails with INVALID_JSON; a missing "code" or "sys", a
    // code other than 200, or a "heartbeat" or "dict" of the wrong shape with HANDSHAKE_ERROR.
    static Result Parse(std::span<const uint8_t> body);
};

}  // namespace client
