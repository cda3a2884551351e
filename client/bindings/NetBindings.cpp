// Game.GameServerClient and Game.HjTcpNetwork for the scripts; their packets are stream
// buffers (DatastructBindings.cpp):
//
//   local sb = Game.StreamBufferPool.GetStream(64, true, true)
//   sb.binaryWriter:WriteInt16(8) ; sb.binaryWriter:WriteInt32(42)
//   net:SendMessage(sb:ToArray(0, sb:Position()))      -- byte arrays are Lua strings
//   Game.StreamBufferPool.RecycleStream(sb)             -- sb is dead from here on
//
// Clients are owned by Lua (shared); Dispose them when done: a disposed client lets go of
// its Lua callbacks, so the environment can be disposed.
#include <memory>
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "datastruct/StreamBufferPool.h"
#include "lua/Class.h"
#include "net/GameServerClient.h"
#include "net/HjTcpNetwork.h"

namespace client::bindings {

namespace {

std::span<const uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// OnConnect / OnClosed from Lua: (sender, result, msg), sender being the owning handle.
HjNetworkCallback WrapNetworkHandler(lua::Function fn) {
    if (!fn.valid()) return nullptr;
    return [fn = std::move(fn)](HjNetworkBase* sender, int result, const std::string& msg) {
        if (!fn.valid()) return;
        std::shared_ptr<HjTcpNetwork> self;
        if (sender) self = std::dynamic_pointer_cast<HjTcpNetwork>(sender->weak_from_this().lock());
        lua::Status s = fn.Invoke(self, result, msg);
        if (!s) lua::LogLuaException(s);
    };
}

void RegisterGameServerClient(lua_State* L) {
    lua::Enum(L, "Game", "NetWorkState", kNetWorkStateNames);

    // The state changes arrive as integers (Game.NetWorkState).
    lua::Class<GameServerClient>(L, "Game", "GameServerClient")
        .Describe()
        .Method(
            "AddNetWorkStateChanged",
            [](GameServerClient& c, std::function<void(int)> fn) {
                return c.NetWorkStateChangedEvent.Add([fn = std::move(fn)](NetWorkState s) { fn(int(s)); });
            })
        .Method("RemoveNetWorkStateChanged",
                [](GameServerClient& c, int id) { return c.NetWorkStateChangedEvent.Remove(id); });
}

void RegisterHjTcpNetwork(lua_State* L) {
    lua::Class<HjNetworkBase>(L, "Game", "HjNetworkBase")
        .Describe()
        // Handlers are set like fields; reading one tells whether it is set.
        .Property(
            "OnConnect", [](HjNetworkBase& n) { return bool(n.OnConnect); },
            [](HjNetworkBase& n, lua::Function fn) { n.OnConnect = WrapNetworkHandler(std::move(fn)); })
        .Property(
            "OnClosed", [](HjNetworkBase& n) { return bool(n.OnClosed); },
            [](HjNetworkBase& n, lua::Function fn) { n.OnClosed = WrapNetworkHandler(std::move(fn)); })
        // The packet arrives as a Lua string (a copy: the pooled array goes back after the call).
        .Property(
            "ReceivePkgHandle", [](HjNetworkBase& n) { return bool(n.ReceivePkgHandle); },
            [](HjNetworkBase& n, std::function<void(const Bytes&)> fn) {
                n.ReceivePkgHandle = std::move(fn);
            })
        .Method("SendMessage",
                [](HjNetworkBase& n, const std::string& bytes) {
                    n.SendMessage(StreamBufferPool::DeepCopy(AsBytes(bytes)));
                })
        .Method("Dispose", [](HjNetworkBase& n) {
            n.Dispose();
            // Nothing is delivered to a disposed client's script: let the handlers go.
            n.OnConnect = nullptr;
            n.OnClosed = nullptr;
            n.ReceivePkgHandle = nullptr;
        });

    lua::Class<HjTcpNetwork, HjNetworkBase>(L, "Game", "HjTcpNetwork").Describe();
}

}  // namespace

void RegisterNet(lua_State* L) {
    RegisterGameServerClient(L);
    RegisterHjTcpNetwork(L);
}

}  // namespace client::bindings
