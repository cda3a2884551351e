/*
 * Holds byte arrays under one mutex until a consumer moves them out in the order they were added.
 * Both MoveTo forms append to the caller's list and leave what is already in it.
 */
#include "net/MessageQueue.h"

#include <algorithm>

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
    // Reached only when disposed; the lock is already released, so recycling does not hold up
    // other threads.
    StreamBufferPool::RecycleBuffer(std::move(o));
}

void MessageQueue::MoveTo(std::vector<Bytes>& list) {
    std::lock_guard lock(mMutex);
    for (auto& b : mMessageList) list.push_back(std::move(b));
    mMessageList.clear();
}

void MessageQueue::MoveTo(std::vector<Bytes>& list, size_t max) {
    std::lock_guard lock(mMutex);
    size_t n = std::min(max, mMessageList.size());
    for (size_t i = 0; i < n; ++i) list.push_back(std::move(mMessageList[i]));
    mMessageList.erase(mMessageList.begin(), mMessageList.begin() + ptrdiff_t(n));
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
        // Set before Clear, so an Add running in between recycles its array instead of leaving it
        // in the queue.
        disposedValue = true;
    }
    Clear();
}

}  // namespace client
