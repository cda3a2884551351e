// One received event waiting for the main thread: a response (reqId), a push (evName), or
// the handshake answer (handler).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace client {

using Bytes = std::vector<uint8_t>;
// Callbacks of the game-server client get the message body (UTF-8 JSON for the scripts).
using GameServerAction = std::function<void(const Bytes& data)>;

struct GameServerEvt {
    uint32_t reqId = 0;
    std::string evName;
    GameServerAction handler;
    Bytes data;
};

}  // namespace client
