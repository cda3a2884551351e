/*
 * Walks the filled bytes from the front and hands each whole packet to the sink, stopping at the
 * first partial or invalid one.
 */
#include "net/TcpPacketCutter.h"

namespace client {

TcpCutResult CutTcpPackets(std::span<const uint8_t> buffered, int capacity,
                           const std::function<void(int offset, int length)>& sink) {
    TcpCutResult r;
    const int filled = int(buffered.size());
    int offset = 0;
    while (filled - offset >= 4) {
        // The int16_t cast keeps the sign: bytes FF FF give -1 and fail the next check instead of
        // reading as 65535.
        int length = int(int16_t(uint16_t(buffered[size_t(offset)] | (buffered[size_t(offset) + 1] << 8))));
        // A length of 0 would also leave offset unchanged and loop forever.
        if (length < 4) {
            r.ok = false;
            r.error = "Receive from sever invalid packet length:" + std::to_string(length);
            break;
        }
        if (length > capacity) {
            r.ok = false;
            r.error = "Receive from sever no enough buff size:" + std::to_string(filled);
            break;
        }
        // A partial packet is no error: its bytes stay unconsumed.
        if (filled - offset < length) break;
        sink(offset, length);
        offset += length;
    }
    r.consumed = offset;
    return r;
}

}  // namespace client
