// The threaded TCP client's 16-bit packet cutter: packets come out contiguous from the
// start, each between 4 bytes and the capacity; an impossible length stops the cut.
#include <cstdlib>

#include "net/TcpPacketCutter.h"

using namespace client;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    int capacity = 4 + ((data[0] | (data[1] << 8)) % 4096);
    std::span<const uint8_t> buffered(data + 2, std::min(size - 2, size_t(capacity)));
    int expected = 0;
    auto r = CutTcpPackets(buffered, capacity, [&](int offset, int length) {
        if (offset != expected || length < 4 || length > capacity) std::abort();
        if (size_t(offset + length) > buffered.size()) std::abort();
        expected = offset + length;
    });
    if (r.consumed != expected || r.consumed > int(buffered.size())) std::abort();
    if (r.ok && int(buffered.size()) - r.consumed >= 4) {
        int next = int16_t(uint16_t(buffered[size_t(r.consumed)] | (buffered[size_t(r.consumed) + 1] << 8)));
        if (next <= int(buffered.size()) - r.consumed) std::abort();  // a whole packet was left behind
    }
    if (!r.ok && r.error.empty()) std::abort();
    return 0;
}
