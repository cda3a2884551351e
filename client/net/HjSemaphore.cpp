/*
 * Keeps the unit count under a mutex, so units produced before anyone waits are kept and a later
 * WaitResource takes them without sleeping.
 */
#include "net/HjSemaphore.h"

namespace client {

void HjSemaphore::WaitResource(int count) {
    std::unique_lock lock(mResourceObj);
    m_signal.wait(lock, [&] { return mResource >= count; });
    mResource -= count;
}

void HjSemaphore::ProduceResrouce(int count) {
    {
        std::lock_guard lock(mResourceObj);
        mResource += count;
    }
    m_signal.notify_one();
}

int HjSemaphore::available() {
    std::lock_guard lock(mResourceObj);
    return mResource;
}

}  // namespace client
