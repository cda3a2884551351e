// The client core for the scripts: Setting (the two global addresses), ChannelManager and the
// channels, CustomDataStructHelper.
#include <string>

#include "bindings/Bindings.h"
#include "core/Channels.h"
#include "core/ClientSettings.h"
#include "core/CustomDataStructHelper.h"
#include "core/Setting.h"
#include "lua/Class.h"

namespace client::bindings {

void RegisterCore(lua_State* L) {
    lua::Class<Setting>(L, "Game", "Setting").Describe();
    lua::Class<ClientSettings>(L, "Game", "ClientSettings").Describe();
    lua::Enum(L, "Game", "ChannelType", kChannelTypeNames);
    lua::Class<BaseChannel>(L, "Game", "BaseChannel").Describe();
    lua::Class<ChannelManager>(L, "Game", "ChannelManager").Describe();
    lua::Class<CustomDataStructHelper, engine::MonoBehaviour>(L, "Game", "CustomDataStructHelper").Describe();
}

}  // namespace client::bindings
