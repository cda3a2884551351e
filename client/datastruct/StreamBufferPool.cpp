/*
 * Hands out stream buffers and byte arrays by exact size, reusing the one released longest ago and
 * allocating when that size has none waiting. Contents are zeroed on release, so pooled and new
 * storage look the same to the caller. What is taken belongs to the caller, and dropping it
 * instead of recycling it costs only a later allocation. The two pools have separate locks, and no
 * method holds both at once.
 */
#include "datastruct/StreamBufferPool.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace client {
namespace {

struct StreamPool {
    std::mutex lock;
    std::unordered_map<int, std::deque<std::unique_ptr<StreamBuffer>>> fifo;
    // Total of all queue lengths, changed under the lock together with fifo.
    int streamCount = 0;
};
struct BufferPool {
    std::mutex lock;
    std::unordered_map<int, std::deque<Bytes>> fifo;
    std::atomic<int> bufferCount{0};  // written under the lock; read without it for the early out
};

// Never destroyed: threads may still recycle while the program exits.
StreamPool& streamPool() {
    static auto* p = new StreamPool();
    return *p;
}
BufferPool& bufferPool() {
    static auto* p = new BufferPool();
    return *p;
}

}  // namespace

std::unique_ptr<StreamBuffer> StreamBufferPool::GetStream(int expectedSize, bool canWrite, bool canRead) {
    if (expectedSize <= 0) throw std::invalid_argument("expectedSize must > 0!");
    std::unique_ptr<StreamBuffer> taken;
    {
        StreamPool& p = streamPool();
        std::lock_guard lock(p.lock);
        // operator[] adds an empty queue for a size not seen before, and the request then ends in
        // a new allocation.
        auto& q = p.fifo[expectedSize];
        if (!q.empty()) {
            --p.streamCount;
            taken = std::move(q.front());
            q.pop_front();
        }
    }
    if (taken) {
        // A reused buffer still has its last user's flags, so they are set again here.
        taken->SetOperate(canWrite, canRead);
        return taken;
    }
    return std::make_unique<StreamBuffer>(expectedSize, canWrite, canRead);
}

void StreamBufferPool::RecycleStream(std::unique_ptr<StreamBuffer> stream) {
    // A disposed buffer's stream, if it was created, stays closed, so the next user could not work
    // with it.
    if (!stream || stream->size() == 0 || stream->disposed()) return;
    // The caller gave the buffer up, so it can be cleared before the lock is taken.
    stream->ClearBuffer();
    stream->ResetStream();
    StreamPool& p = streamPool();
    std::lock_guard lock(p.lock);
    ++p.streamCount;
    p.fifo[stream->size()].push_back(std::move(stream));
}

Bytes StreamBufferPool::GetBuffer(int expectedSize) {
    if (expectedSize <= 0) throw std::invalid_argument("expectedSize must > 0!");
    {
        BufferPool& p = bufferPool();
        std::lock_guard lock(p.lock);
        auto& q = p.fifo[expectedSize];
        if (!q.empty()) {
            --p.bufferCount;
            Bytes b = std::move(q.front());
            q.pop_front();
            return b;
        }
    }
    return Bytes(size_t(expectedSize), 0);
}

Bytes StreamBufferPool::GetBuffer(const StreamBuffer& streamBuffer) {
    Bytes b = GetBuffer(streamBuffer.size());
    streamBuffer.CopyTo(b, 0, 0, streamBuffer.size());
    return b;
}

Bytes StreamBufferPool::GetBuffer(const StreamBuffer& streamBuffer, int start, int length) {
    auto src = streamBuffer.GetBuffer();
    // For size 10 and start 8, length 3 exceeds the 2 bytes left and raises. A length of 0 or less
    // gives invalid_argument even when start is bad as well.
    if (start < 0 || length <= 0 || size_t(start) > src.size() ||
        size_t(length) > src.size() - size_t(start)) {
        if (length <= 0) throw std::invalid_argument("expectedSize must > 0!");
        throw std::out_of_range("GetBuffer range out of bounds: start " + std::to_string(start) +
                                ", length " + std::to_string(length) + ", size " +
                                std::to_string(src.size()));
    }
    Bytes b = GetBuffer(length);
    std::memcpy(b.data(), src.data() + start, size_t(length));
    return b;
}

Bytes StreamBufferPool::DeepCopy(std::span<const uint8_t> bytes) {
    // GetBuffer refuses size 0, so an empty input is answered before it.
    if (bytes.empty()) return Bytes();
    Bytes b = GetBuffer(int(bytes.size()));
    std::memcpy(b.data(), bytes.data(), bytes.size());
    return b;
}

void StreamBufferPool::RecycleBuffer(Bytes buffer) {
    if (buffer.empty() || buffer.size() > size_t(INT32_MAX)) return;
    BufferPool& p = bufferPool();
    // Saves zeroing and locking when the pool is full. The count may change meanwhile, so it is
    // tested again under the lock. At 500 an array is still taken, making 501; the next is
    // dropped.
    if (p.bufferCount.load(std::memory_order_relaxed) > BUFFER_POOL_SIZE) return;
    std::memset(buffer.data(), 0, buffer.size());  // outside the lock: the array is ours now
    std::lock_guard lock(p.lock);
    if (p.bufferCount > BUFFER_POOL_SIZE) return;
    ++p.bufferCount;
    p.fifo[int(buffer.size())].push_back(std::move(buffer));
}

int StreamBufferPool::streamCount() {
    std::lock_guard lock(streamPool().lock);
    return streamPool().streamCount;
}

int StreamBufferPool::bufferCount() {
    return bufferPool().bufferCount.load();
}

void StreamBufferPool::Clear() {
    {
        std::lock_guard lock(streamPool().lock);
        streamPool().fifo.clear();
        streamPool().streamCount = 0;
    }
    // The stream lock is already released here, so streams recycled meanwhile may remain after
    // Clear.
    std::lock_guard lock(bufferPool().lock);
    bufferPool().fifo.clear();
    bufferPool().bufferCount = 0;
}

}  // namespace client
