/*
 * Passes byte arrays between threads under one mutex and gives those nobody takes back to
 * StreamBufferPool. A consumer empties the whole list at once with MoveTo, and after Dispose an
 * Add recycles its array.
 */
#include "net/MessageQueue.h"

#include "datastruct/StreamBufferPool.h"

namespace client {

MessageQueue::MessageQueue(int capacity) {
    mMessageList.reserve(size_t(capacity > 0 ? capacity : 0));
}

MessageQueue::~MessageQueue() {
    Dispose();
}

void MessageQueue::Add(Bytes o) {
    {
        std::lock_guard lock(mMutex);
        if (!disposedValue) {
            mMessageList.push_back(std::move(o));
            return;
        }
    }
    // Done after the lock is released, so the pool does not hold up other users of the queue.
    StreamBufferPool::RecycleBuffer(std::move(o));
}

void MessageQueue::MoveTo(std::vector<Bytes>& list) {
    std::lock_guard lock(mMutex);
    for (auto& b : mMessageList) list.push_back(std::move(b));
    mMessageList.clear();
}

bool MessageQueue::Empty() {
    std::lock_guard lock(mMutex);
    return mMessageList.empty();
}

size_t MessageQueue::Count() {
    std::lock_guard lock(mMutex);
    return mMessageList.size();
}

void MessageQueue::Clear() {
    std::vector<Bytes> taken;
    MoveTo(taken);
    for (auto& b : taken) StreamBufferPool::RecycleBuffer(std::move(b));
}

void MessageQueue::Dispose() {
    {
        std::lock_guard lock(mMutex);
        if (disposedValue) return;
        // Set before Clear, so no Add can slip in an array afterwards. The lock ends first because
        // Clear takes the same non-recursive mutex.
        disposedValue = true;
    }
    Clear();
}

}  // namespace client
