// A counting semaphore: WaitResource takes units (waiting until there are enough),
// ProduceResrouce adds them and wakes one waiter.
#pragma once

#include <condition_variable>
#include <mutex>

namespace client {

class HjSemaphore {
public:
    void WaitResource(int count = 1);
    void ProduceResrouce(int count = 1);
    int available();

private:
    int mResource = 0;
    std::mutex mResourceObj;
    std::condition_variable m_signal;
};

}  // namespace client
