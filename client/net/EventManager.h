// The game-server client's dispatcher: response callbacks by request id, push handlers by
// route, and the received events waiting for the main thread.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/GameServerEvt.h"

namespace client {

class EventManager {
public:
    // Main thread.
    void AddCallBack(uint32_t reqId, GameServerAction callback);
    bool HasCallBack(uint32_t reqId) const { return callBackMap.count(reqId) != 0; }
    size_t callBackCount() const { return callBackMap.size(); }
    void AddOnEvent(const std::string& eventName, GameServerAction handler);

    // Any thread.
    void EnqueueEvent(GameServerEvt evt);
    size_t pendingEventCount();

    // Main thread, once per frame: runs every received event in arrival order. A handler that
    // throws is logged ("Got the fucking exception :" and its message) and ends the batch.
    void InvokeEvents();

    void Dispose();

private:
    std::unordered_map<uint32_t, GameServerAction> callBackMap;
    std::unordered_map<std::string, std::vector<GameServerAction>> eventMap;
    std::vector<GameServerEvt> _NetworkEvtList;
    std::mutex _NetworkEvtLock;
    bool m_disposed = false;
};

}  // namespace client
