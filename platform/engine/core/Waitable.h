#pragma once

namespace engine {

// Anything a routine can wait on: loaders, web requests, dialogs. The routine resumes
// on the first frame (after the one it started waiting in) where keepWaiting() is false.
class IWaitable {
public:
    virtual ~IWaitable() = default;
    virtual bool keepWaiting() = 0;
};

}  // namespace engine
