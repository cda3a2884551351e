// One connection event of the threaded TCP client, waiting for the main thread.
#pragma once

#include <functional>
#include <string>

namespace client {

class HjNetworkBase;
using HjNetworkCallback = std::function<void(HjNetworkBase* sender, int result, const std::string& msg)>;

struct HjNetworkEvt {
    // Which of the client's handlers runs it: looked up on the main thread when the event
    // is delivered, so the handlers are only ever touched there.
    enum class Handle { OnConnect, OnClosed };

    HjNetworkBase* sender = nullptr;
    int result = 0;
    std::string msg;
    Handle evtHandle = Handle::OnClosed;
};

}  // namespace client
