// Lua bindings of the network clients and the stream buffers (client/net, client/datastruct).
#pragma once

#include <lua.hpp>

namespace client::bindings {
// Game.NetWorkState, Game.GameServerClient, Game.HjTcpNetwork, Game.StreamBuffer,
// Game.BinaryReader, Game.BinaryWriter, Game.StreamBufferPool.
void RegisterNet(lua_State* L);
}  // namespace client::bindings
