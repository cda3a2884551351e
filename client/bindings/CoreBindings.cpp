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
    lua::Class<Setting>(L, "Game", "Setting")
        .StaticField("SERVER_RESOURCE_ADDR", &Setting::SERVER_RESOURCE_ADDR)
        .StaticField("REPORT_ERROR_URL", &Setting::REPORT_ERROR_URL);

    // Deployment settings the scripts read (ad placement ids and the like); read only.
    lua::Class<ClientSettings>(L, "Game", "ClientSettings")
        .Static("GetString", [](std::string key, std::optional<std::string> def) {
            return ClientSettings::GetString(key, def.value_or(""));
        });

    lua::Enum(L, "Game", "ChannelType", kChannelTypeNames);

    lua::Class<BaseChannel>(L, "Game", "BaseChannel")
        .Method("GetBundleID", &BaseChannel::GetBundleID)
        .Method("GetPackageName", &BaseChannel::GetPackageName)
        .Method("IsInternalChannel", &BaseChannel::IsInternalChannel)
        .Method("IsGooglePlay", &BaseChannel::IsGooglePlay)
        .Property("type", &BaseChannel::type);

    lua::Class<ChannelManager>(L, "Game", "ChannelManager")
        .StaticProperty("instance", [] { return ChannelManager::instance(); })
        .Field("channel", &ChannelManager::channel)
        .Field("packageName", &ChannelManager::packageName)
        .Field("appVersion", &ChannelManager::appVersion)
        .Field("resVersion", &ChannelManager::resVersion)
        .Method("Init", [](ChannelManager& m, const std::string& packageName) { m.Init(packageName); })
        .Method("CreateChannel", &ChannelManager::CreateChannel)
        .Method("IsInternalVersion", &ChannelManager::IsInternalVersion)
        .Method("Dispose", &ChannelManager::Dispose);

    lua::Class<CustomDataStructHelper, engine::MonoBehaviour>(L, "Game", "CustomDataStructHelper")
        .StaticProperty("Instance", [] { return CustomDataStructHelper::Instance(); })
        .StaticProperty("HasInstance", [] { return CustomDataStructHelper::HasInstance(); })
        .Method("Startup", &CustomDataStructHelper::Startup)
        .Static("ClearPools", [] { CustomDataStructHelper::ClearPools(); });
}

}  // namespace client::bindings
