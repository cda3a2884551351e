// Cuts the threaded TCP client's packets out of its receive buffer: each packet starts with a
// signed 16-bit little-endian length that counts the whole packet, those two bytes included.
// A packet is only cut while at least 4 bytes are buffered.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace client {

struct TcpCutResult {
    int consumed = 0;   // bytes taken by whole packets, from the start
    bool ok = true;     // false: a length field below 4 or above the buffer's capacity
    std::string error;  // the reason when not ok
};

// buffered: the filled part of the buffer; capacity: the buffer's size. The sink gets the
// offset and length of each whole packet, in order.
TcpCutResult CutTcpPackets(std::span<const uint8_t> buffered, int capacity,
                           const std::function<void(int offset, int length)>& sink);

}  // namespace client
