// Pools of released stream buffers and byte arrays, keyed by exact size. Every operation
// may be called from any thread: stream buffers and byte arrays have one lock each.
// Byte arrays are plain values (Bytes): a recycled array's storage is handed out again by
// a later GetBuffer of the same size, zeroed when it was released.
#pragma once

#include <memory>
#include <span>

#include "datastruct/StreamBuffer.h"

namespace client {

class StreamBufferPool {
public:
    // Byte arrays are no longer kept once more than this many are pooled (so at most 501).
    static constexpr int BUFFER_POOL_SIZE = 500;

    // The streams are handed to Lua as handles that check for recycling (bound beside).
    template <class M>
    static void Describe(M& m) {
        m.Constant("BUFFER_POOL_SIZE", BUFFER_POOL_SIZE)
            .StaticProperty("streamCount", [] { return streamCount(); })
            .StaticProperty("bufferCount", [] { return bufferCount(); });
    }

    // expectedSize <= 0 raises "expectedSize must > 0!" (std::invalid_argument).
    static std::unique_ptr<StreamBuffer> GetStream(int expectedSize, bool canWrite, bool canRead);
    // Clears the buffer, rewinds its stream and keeps it (no limit). None, or a disposed
    // buffer, is not kept.
    static void RecycleStream(std::unique_ptr<StreamBuffer> stream);

    // An array of exactly expectedSize bytes; <= 0 raises "expectedSize must > 0!".
    static Bytes GetBuffer(int expectedSize);
    // A pooled copy of the whole buffer, or of length bytes from start (out of range raises).
    static Bytes GetBuffer(const StreamBuffer& streamBuffer);
    static Bytes GetBuffer(const StreamBuffer& streamBuffer, int start, int length);
    // A pooled copy; an empty array gives a new empty array.
    static Bytes DeepCopy(std::span<const uint8_t> bytes);
    // Zeroes the array and keeps it; empty arrays are ignored.
    static void RecycleBuffer(Bytes buffer);

    static int streamCount();
    static int bufferCount();
    // Drops everything pooled (tests, memory pressure).
    static void Clear();
};

}  // namespace client
