/*
 * Each typed read calls Take, which checks the bounds and advances the shared cursor, then decodes
 * the bytes at the position it returned; until StartRead supplies an array, reads throw.
 */
#include "util/ByteUtils.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace client {

void ByteUtils::StartRead(std::vector<uint8_t> buffs) {
    rbytes = std::move(buffs);
    curReadIndex = 0;
}

size_t ByteUtils::Take(size_t size) {
    size_t at = size_t(std::max(curReadIndex, 0));
    // Testing the position first keeps the subtraction from wrapping. With 10 bytes and position
    // 8, a 4-byte read throws because 2 < 4, and the cursor stays at 8.
    if (at > rbytes.size() || rbytes.size() - at < size)
        throw std::out_of_range("ByteUtils: reading " + std::to_string(size) + " bytes at position " +
                                std::to_string(at) + " passes the end of the " +
                                std::to_string(rbytes.size()) + "-byte array");
    curReadIndex = int(at + size);
    return at;
}

namespace {
uint32_t LittleEndian(const uint8_t* p, size_t n) {
    uint32_t v = 0;
    // Shifting makes the result independent of the host's byte order: 0x34 0x12 gives 0x1234. n
    // must not exceed 4, or the shift reaches 32 bits.
    for (size_t i = 0; i < n; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}
}  // namespace

uint8_t ByteUtils::ReadByte() {
    return rbytes[Take(1)];
}
uint16_t ByteUtils::ReadUInt16() {
    return uint16_t(LittleEndian(&rbytes[Take(2)], 2));
}
int32_t ByteUtils::ReadInt() {
    return int32_t(LittleEndian(&rbytes[Take(4)], 4));
}
uint32_t ByteUtils::ReadUInt32() {
    return LittleEndian(&rbytes[Take(4)], 4);
}
float ByteUtils::ReadFloat() {
    return std::bit_cast<float>(LittleEndian(&rbytes[Take(4)], 4));
}

}  // namespace client
