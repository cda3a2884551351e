// Connection states of the game-server client, as the scripts see them.
#pragma once

#include <utility>

namespace client {

// Gives the connection states fixed numbers and ties them to their names twice, in a table that
// can be walked and in a switch for a single value. A new state has to be added to the enum, the
// table and the switch.
enum class NetWorkState {
    CLOSED = 0,
    CONNECTING = 1,
    CONNECTED = 2,
    DISCONNECTED = 3,
    TIMEOUT = 4,
    ERROR = 5
};
inline constexpr std::pair<const char*, NetWorkState> kNetWorkStateNames[] = {
    {"CLOSED", NetWorkState::CLOSED},       {"CONNECTING", NetWorkState::CONNECTING},
    {"CONNECTED", NetWorkState::CONNECTED}, {"DISCONNECTED", NetWorkState::DISCONNECTED},
    {"TIMEOUT", NetWorkState::TIMEOUT},     {"ERROR", NetWorkState::ERROR},
};

inline const char* NetWorkStateName(NetWorkState s) {
    switch (s) {
        case NetWorkState::CLOSED:
            return "CLOSED";
        case NetWorkState::CONNECTING:
            return "CONNECTING";
        case NetWorkState::CONNECTED:
            return "CONNECTED";
        case NetWorkState::DISCONNECTED:
            return "DISCONNECTED";
        case NetWorkState::TIMEOUT:
            return "TIMEOUT";
        case NetWorkState::ERROR:
            return "ERROR";
    }
    // Reached by a number cast to the enum that matches no state, such as 6.
    return "UNKNOWN";
}

}  // namespace client
