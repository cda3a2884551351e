#include "net/EventManager.h"

#include "framework/Logger.h"

namespace client {

void EventManager::AddCallBack(uint32_t reqId, GameServerAction callback) {
    if (m_disposed || !callback) return;
    callBackMap[reqId] = std::move(callback);
}

void EventManager::AddOnEvent(const std::string& eventName, GameServerAction handler) {
    if (m_disposed || !handler) return;
    eventMap[eventName].push_back(std::move(handler));
}

void EventManager::EnqueueEvent(GameServerEvt evt) {
    std::lock_guard lock(_NetworkEvtLock);
    if (m_disposed) return;
    _NetworkEvtList.push_back(std::move(evt));
}

size_t EventManager::pendingEventCount() {
    std::lock_guard lock(_NetworkEvtLock);
    return _NetworkEvtList.size();
}

void EventManager::InvokeEvents() {
    std::vector<GameServerEvt> batch;
    {
        // The lock covers only the hand-over: handlers run without it, so a handler may
        // call back into the client (even Dispose it) without waiting on the socket thread.
        std::lock_guard lock(_NetworkEvtLock);
        batch.swap(_NetworkEvtList);
    }
    try {
        for (auto& evt : batch) {
            if (m_disposed) break;
            if (evt.handler) {
                evt.handler(evt.data);
            } else if (evt.reqId != 0) {
                auto it = callBackMap.find(evt.reqId);
                if (it == callBackMap.end()) continue;
                // A request id is answered once (the protocol forgets it with its response),
                // so the callback goes with it.
                GameServerAction cb = std::move(it->second);
                callBackMap.erase(it);
                cb(evt.data);
            } else if (!evt.evName.empty()) {
                auto it = eventMap.find(evt.evName);
                if (it == eventMap.end()) continue;
                auto handlers = it->second;  // a handler may register more
                for (auto& h : handlers) h(evt.data);
            }
        }
    } catch (const std::exception& e) {
        framework::Logger::LogError(std::string("Got the fucking exception :") + e.what());
    } catch (...) {
        framework::Logger::LogError("Got the fucking exception :unknown exception");
    }
}

void EventManager::Dispose() {
    {
        std::lock_guard lock(_NetworkEvtLock);
        m_disposed = true;
        _NetworkEvtList.clear();
    }
    callBackMap.clear();
    eventMap.clear();
}

}  // namespace client
