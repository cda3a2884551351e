// A sequential little-endian reader over one byte array at a time (class-wide state, for
// the scripts). Reads past the end raise std::out_of_range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace client {

class ByteUtils {
public:
    template <class M>
    static void Describe(M& m) {
        m.Static("StartRead", [](std::vector<uint8_t> bytes) { StartRead(std::move(bytes)); })
            .Static("ReadByte", &ByteUtils::ReadByte)
            .Static("ReadUInt16", &ByteUtils::ReadUInt16)
            .Static("ReadInt", &ByteUtils::ReadInt)
            .Static("ReadUInt32", &ByteUtils::ReadUInt32)
            .Static("ReadFloat", &ByteUtils::ReadFloat)
            .StaticProperty("curReadIndex", [] { return curReadIndex; });
    }

    static inline std::vector<uint8_t> rbytes;
    static inline int curReadIndex = 0;

    // Starts reading `buffs` at position 0 (the array read before is dropped).
    static void StartRead(std::vector<uint8_t> buffs);
    static uint8_t ReadByte();
    static uint16_t ReadUInt16();
    static int32_t ReadInt();
    static uint32_t ReadUInt32();
    static float ReadFloat();

private:
    // The position of the next `size` bytes, advancing past them.
    static size_t Take(size_t size);
};

}  // namespace client
