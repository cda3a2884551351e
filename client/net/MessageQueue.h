// A lock-protected queue of byte arrays handed between a network thread and the main thread.
// Arrays left in it go back to StreamBufferPool when it is cleared or disposed.
#pragma once

#include <mutex>
#include <vector>

#include "datastruct/BinaryStream.h"

namespace client {

class IMessageQueue {
public:
    virtual ~IMessageQueue() = default;
    virtual void Add(Bytes o) = 0;
    virtual void MoveTo(std::vector<Bytes>& list) = 0;
    virtual bool Empty() = 0;
    virtual void Dispose() = 0;
};

class MessageQueue : public IMessageQueue {
public:
    explicit MessageQueue(int capacity = 10);
    ~MessageQueue() override;

    // After Dispose an added array goes straight back to the pool.
    void Add(Bytes o) override;
    void MoveTo(std::vector<Bytes>& list) override;
    bool Empty() override;
    size_t Count();
    // Moves at most `max` arrays, the oldest first.
    void MoveTo(std::vector<Bytes>& list, size_t max);
    // Returns every queued array to the pool (the queue stays usable).
    void Clear();
    // Once: Clear, and no longer keeps arrays.
    void Dispose() override;

private:
    std::mutex mMutex;
    std::vector<Bytes> mMessageList;
    bool disposedValue = false;
};

}  // namespace client
